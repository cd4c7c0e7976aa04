#include "DocumentTestSupport.h"

#include "document/LGRBackups.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKFileArchives.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <sys/stat.h>

using namespace lwtest;

namespace {

const QString kID = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

class BackupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // File times are the file system's own, so the clock stays at the real present.
        LWClock::setFixedNow(QDateTime::currentDateTime());
        package = makePackage("Home");
        backups = dir.filePath("Backups");
    }
    void TearDown() override { LWClock::setFixedNow(std::nullopt); }

    QString makePackage(const QString& name)
    {
        const QString path = dir.filePath(name + ".lwaccounts");
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path + "/Accounts.db"));
        return path;
    }
    LGRBackups::BackupRequest request(const QString& recorded, int interval) const
    {
        LGRBackups::BackupRequest r;
        r.packagePath = package;
        r.documentID = kID;
        r.recordedAppVersion = recorded;
        r.backupsFolderPath = backups;
        r.shortVersion = "2.5";
        r.backupIntervalDays = interval;
        return r;
    }
    QString folder() const { return backups + "/Home (" + kID + ")"; }
    QStringList backupNames(const QString& in) const
    {
        return QDir(in).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString today() const
    {
        const QDate d = LWClock::today();
        return QStringLiteral("%1_%2_%3").arg(d.month()).arg(d.day()).arg(d.year());
    }

    QTemporaryDir dir;
    QString package;
    QString backups;
};

TEST_F(BackupsTest, Names)
{
    EXPECT_EQ(
        LGRBackups::backupName("/x/Home.lwaccounts", QDate(2024, 4, 3), "2.5", false), QString("Home_4_3_2024_2.5"));
    EXPECT_EQ(LGRBackups::backupName("/x/My.Home.lwaccounts", QDate(2024, 11, 23), "2.5", true),
        QString("My.Home_11_23_2024_Before_2.5"));
    EXPECT_EQ(LGRBackups::documentBackupFolderName("/x/Home.lwaccounts", "ID"), QString("Home (ID)"));
    const QStringList entries { "Home_4_3_2024_2.5.lwaccounts.zip", "Home_4_3_2024_2.5_1.lwaccounts.zip" };
    EXPECT_EQ(LGRBackups::uniqueName("Home_4_3_2024_2.5", entries), QString("Home_4_3_2024_2.5_2"));
    EXPECT_EQ(LGRBackups::uniqueName("Home_4_4_2024_2.5", entries), QString("Home_4_4_2024_2.5"));
}

// The archive holds the package folder as its top entry, and the unzipped copy is gone once the archive exists.
TEST_F(BackupsTest, FirstBackupIsAZippedPackage)
{
    const QString made = LGRBackups::backup(request("2.5", 7));
    const QString name = "Home_" + today() + "_2.5.lwaccounts";
    EXPECT_EQ(made, folder() + "/" + name + ".zip");
    EXPECT_EQ(backupNames(folder()), QStringList { name + ".zip" });
    const auto entries = QKArchives::entryNamesOfArchiveAtPath(made);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->value(0), name + "/");
    EXPECT_TRUE(entries->contains(name + "/Accounts.db"));
    for (const QString& entry : *entries)
        EXPECT_TRUE(entry.startsWith(name + "/")) << entry.toStdString();
}

// Backups are whole copies of the user's finances: every folder made for them is the owner's alone, the missing
// folders above the backups folder included.
TEST_F(BackupsTest, BackupFoldersAreReadableByTheirOwnerAlone)
{
    backups = dir.filePath("Support/Backups");
    ASSERT_FALSE(LGRBackups::backup(request("2.5", 7)).isEmpty());
    for (const QString& path : { dir.filePath("Support"), backups, folder() }) {
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path.toStdString();
    }
}

TEST_F(BackupsTest, TheIntervalAndTheBeforeBackup)
{
    ASSERT_FALSE(LGRBackups::backup(request("2.5", 1)).isEmpty());
    // Same day, same version: an interval of 1 makes no second backup; 0 makes one with "_1".
    EXPECT_TRUE(LGRBackups::backup(request("2.5", 1)).isEmpty());
    EXPECT_TRUE(LGRBackups::backup(request("2.5", 0)).endsWith("Home_" + today() + "_2.5_1.lwaccounts.zip"));
    // Another version wrote the database, or none is recorded: a "Before" backup whatever the interval.
    EXPECT_TRUE(LGRBackups::backup(request("2.4", 30)).endsWith("Home_" + today() + "_Before_2.5.lwaccounts.zip"));
    EXPECT_TRUE(
        LGRBackups::backup(request(QString(), 30)).endsWith("Home_" + today() + "_Before_2.5_1.lwaccounts.zip"));
    EXPECT_EQ(backupNames(folder()).size(), 4);
    // Two days on, an interval of 2 is over.
    LWClock::advance(qint64(2) * 24 * 3600 * 1000 + 60000);
    EXPECT_TRUE(LGRBackups::backup(request("2.5", 3)).isEmpty());
    EXPECT_FALSE(LGRBackups::backup(request("2.5", 2)).isEmpty());
}

// A document's opening holds its backup's zip until the opening is over; whoever waits for the backups meanwhile
// (the list of backups) gets them zipped at once.
TEST_F(BackupsTest, AHeldBackupIsZippedWhenTheHoldGoesOrWhenItIsWaitedFor)
{
    std::atomic<int> zips = 0;
    LGRBackups::setWillZipHookForTesting([&] { ++zips; });
    {
        const LGRBackups::BackgroundHold opening;
        const std::optional<LGRBackups::TakenBackup> taken = LGRBackups::takeBackup(request("2.5", 0));
        ASSERT_TRUE(taken.has_value());
        LGRBackups::finishBackupInBackground(*taken);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(zips.load(), 0) << "zipped while the opening holds it";
    }
    LGRBackups::waitForBackupsInProgress();
    EXPECT_EQ(zips.load(), 1);
    {
        const LGRBackups::BackgroundHold opening;
        const std::optional<LGRBackups::TakenBackup> taken = LGRBackups::takeBackup(request("2.5", 0));
        ASSERT_TRUE(taken.has_value());
        LGRBackups::finishBackupInBackground(*taken);
        LGRBackups::waitForBackupsInProgress();
        EXPECT_EQ(zips.load(), 2);
    }
    LGRBackups::setWillZipHookForTesting(nullptr);
    EXPECT_EQ(backupNames(folder()).size(), 2);
}

TEST_F(BackupsTest, TheFolderFollowsTheDocumentAndAFileInItsPlaceStopsBackups)
{
    ASSERT_FALSE(LGRBackups::backup(request("2.5", 7)).isEmpty());
    auto renamed = request("2.5", 0);
    renamed.packagePath = makePackage("Work");
    const QString made = LGRBackups::backup(renamed);
    EXPECT_TRUE(made.startsWith(backups + "/Work (" + kID + ")/Work_")) << made.toStdString();
    EXPECT_EQ(backupNames(backups), QStringList { "Work (" + kID + ")" });
    EXPECT_EQ(backupNames(backups + "/Work (" + kID + ")").size(), 2);

    auto other = request("2.5", 0);
    other.documentID = "11111111-2222";
    QFile blocker(backups + "/Home (11111111-2222)");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(LGRBackups::backup(other).isEmpty());
}

TEST_F(BackupsTest, RestorableBackupsNewestFirst)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QDateTime now = QDateTime::currentDateTime();
    const QList<std::pair<QString, int>> files { { "a.lwaccounts.zip", 3 }, { "b.Z", 1 }, { "c.gz", 2 },
        { ".hidden.zip", 0 }, { "d_Damaged.db", 0 }, { "e.lwaccounts", 0 } };
    for (const auto& [name, daysAgo] : files) {
        QFile f(folder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        f.setFileTime(now.addDays(-daysAgo), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(LGRBackups::backupFilePaths(backups, kID),
        QStringList({ folder() + "/b.Z", folder() + "/c.gz", folder() + "/a.lwaccounts.zip" }));
    EXPECT_TRUE(LGRBackups::backupFilePaths(backups, "").isEmpty());
    EXPECT_TRUE(LGRBackups::backupFilePaths(backups, "not-there").isEmpty());
}

} // namespace

// The program's end does not wait for a backup still to be zipped: its copy joins the others unzipped, whole, and a
// backup after the end is zipped again.
TEST_F(BackupsTest, TheEndKeepsABackupNotYetZippedUnzipped)
{
    // The worker is kept from its zip until the end has begun.
    LGRBackups::setWillZipHookForTesting([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    const std::optional<LGRBackups::TakenBackup> taken = LGRBackups::takeBackup(request("2.5", 0));
    ASSERT_TRUE(taken.has_value());
    LGRBackups::finishBackupInBackground(*taken);
    LGRBackups::endBackupsInProgress();
    LGRBackups::setWillZipHookForTesting(nullptr);
    const QStringList kept = backupNames(folder());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().endsWith(".lwaccounts")) << kept.first().toStdString();
    EXPECT_TRUE(QFileInfo(folder() + "/" + kept.first() + "/Accounts.db").isFile());
    EXPECT_TRUE(LGRBackups::backup(request("2.5", 0)).endsWith(".lwaccounts.zip"));
}
