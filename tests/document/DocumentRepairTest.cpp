/*
 * Runs the restore, repair and alert code of LGRDocumentRepair against real SQLite files in a
 * temporary folder and compares return values, alerts and the files left behind. The fixture
 * builds an intact package with one account and three types. A test then damages the package, the
 * working copy or both, queues button indices in the scripted user interface, and calls the repair
 * code. In these tests 1 comes back when the database was replaced, -1 after Cancel or when there
 * is no backup, and 0 when the document could not be handled. A usable backup has to be made
 * before the damage, since makeBackup() works from the package.
 */
#include "UpgradeFixtures.h"

#include "document/LGRBackups.h"
#include "document/LGRDocumentRepair.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKFileArchives.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "support/CompressFormat.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

using namespace lwtest;

namespace {

// The backup folder's name ends in this ID, so the document, the backup request and backupFolder()
// must share the one value or the tests look in the wrong folder.
const QString kRepairID = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// The old content is truncated, so the bytes given become the whole file. A failed ASSERT only
// leaves this helper; the calling test goes on.
void writeRepairFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class DocumentRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The error list is shared by the whole process. An error left from an earlier test could
        // satisfy a later containsErrorNamed() check.
        QKErrors::removeAllErrors();
        DisplayedErrors::install();
        // The clock stands still during a test but starts at the real time, because the tests set
        // file dates relative to QDateTime::currentDateTime().
        LWClock::setFixedNow(QDateTime::currentDateTime());
        document.packagePath = dir.filePath("Home.lwaccounts");
        // Only the path is set here. A test that needs a working copy makes one with
        // damageDocument() or by copying the package's database.
        document.workingCopyPath = dir.filePath("workingDatabase.1234");
        document.displayName = "Home";
        document.documentID = kRepairID;
        document.backupsFolderPath = dir.filePath("Backups");
        // The document holds a bare pointer, so the interface must outlive its use. One test
        // points it at a local object instead.
        document.userInterface = &ui;
        ASSERT_TRUE(QDir().mkpath(document.packagePath));
        ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(packageDatabase()));
        // This connection closes when SetUp returns, so a test body begins with no open handle on
        // the package's database.
        TestDatabase f(packageDatabase());
        f.exec("INSERT INTO accounts (name,creator,number) VALUES ('Checking',1,10)");
        for (int i = 1; i <= 3; ++i) {
            // The types belong to the account through creator 1 and number 10. The single argument
            // fills both places: i = 2 stores the name 'type 2' and the number 2.
            f.exec(QStringLiteral("INSERT INTO types (accountCreator,accountNumber,name,creator,number) VALUES "
                                  "(1,10,'type %1',1,%1)")
                       .arg(i));
        }
    }
    void TearDown() override
    {
        // The fixed time and the display handler live outside the fixture and would carry over
        // into the next test if they were not reset here.
        LWClock::setFixedNow(std::nullopt);
        DisplayedErrors::uninstall();
        QKErrors::removeAllErrors();
    }

    QString packageDatabase() const { return document.packagePath + "/Accounts.db"; }
    // "Home" is written out and has to match the display name set in SetUp. A test that places
    // files here without calling makeBackup() must create the folder first.
    QString backupFolder() const { return document.backupsFolderPath + "/Home (" + kRepairID + ")"; }
    QString makeBackup() const
    {
        LGRBackups::BackupRequest request;
        request.packagePath = document.packagePath;
        request.documentID = kRepairID;
        request.recordedAppVersion = "2.0.0";
        request.backupsFolderPath = document.backupsFolderPath;
        request.shortVersion = "2.0.0";
        request.backupIntervalDays = 0;
        return LGRBackups::backup(request);
    }
    // The package and the working copy both damaged beyond opening.
    void damageDocument() const
    {
        // A SQLite file starts with a fixed header text, which a run of 'x' lacks, so neither file
        // opens as a database. Equal content lets one digest stand for both.
        writeRepairFile(packageDatabase(), QByteArray(8192, 'x'));
        writeRepairFile(document.workingCopyPath, QByteArray(8192, 'x'));
    }
    // A folder that does not exist gives an empty list, so this also works before a backup was
    // made.
    QStringList damagedCopies() const { return QDir(backupFolder()).entryList({ "*_Damaged*.db" }, QDir::Files); }
    static QString accounts(const QString& path)
    {
        // Read-only matters: the default flags would create an empty database where the file is
        // missing.
        TestDatabase f(path, SQLITE_OPEN_READONLY);
        return f.rows("SELECT name FROM accounts").join(',');
    }
    QStringList temporaryItems() const
    {
        return QDir(QKTemporaryDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order, so the document goes before the interface it points
    // to, and the folder with its files goes last.
    QTemporaryDir dir;
    ScriptedUserInterface ui;
    LGRDamagedDocument document;
};

// The restore keeps the damaged database in the document's backup folder, says so, and puts the backup in place
// of both the working copy and the package's database.
TEST_F(DocumentRepairTest, RestoreOfADamagedDocument)
{
    // The backup must come before damageDocument(); afterwards the package has no readable
    // database left to save.
    ASSERT_FALSE(makeBackup().isEmpty());
    damageDocument();
    const QStringList temporaryBefore = temporaryItems();

    // Cancel leaves everything as it was.
    ui.answers = { 1 };
    EXPECT_EQ(LGRDocumentRepair::restoreRecentAutomaticBackup(document), -1);
    EXPECT_EQ(fileDigest(packageDatabase()), QCryptographicHash::hash(QByteArray(8192, 'x'), QCryptographicHash::Sha1));
    // The package was just compared with the known bytes, so matching it proves the working copy
    // untouched as well.
    EXPECT_EQ(fileDigest(document.workingCopyPath), fileDigest(packageDatabase()));
    EXPECT_TRUE(damagedCopies().isEmpty());
    // Comparing the listing from before the call shows that cancelling leaves no unpacked files in
    // the temporary folder.
    EXPECT_EQ(temporaryItems(), temporaryBefore);

    // The alerts add up over calls. Without clearing, the size check below would count the
    // cancelled run too.
    ui.shown.clear();
    ui.answers = { 0 };
    EXPECT_EQ(LGRDocumentRepair::restoreRecentAutomaticBackup(document), 1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].statement.contains("is the most recent backup that can be restored"));
    EXPECT_TRUE(ui.shown[0].message.contains("kept"));
    EXPECT_EQ(accounts(packageDatabase()), QString("Checking"));
    EXPECT_EQ(accounts(document.workingCopyPath), QString("Checking"));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(packageDatabase()));
    const QStringList kept = damagedCopies();
    ASSERT_EQ(kept.size(), 1);
    // The digest shows that the file set aside is the damaged database byte for byte, not a copy
    // of the restored one.
    EXPECT_EQ(fileDigest(backupFolder() + "/" + kept[0]),
        QCryptographicHash::hash(QByteArray(8192, 'x'), QCryptographicHash::Sha1));
    // The kept database is no backup a later restore would offer.
    EXPECT_EQ(LGRBackups::backupFilePaths(document.backupsFolderPath, kRepairID).size(), 1);
    EXPECT_EQ(temporaryItems(), temporaryBefore);
}

// Unusable backups are passed over; a zipped loose database of an older version is upgraded and restored.
TEST_F(DocumentRepairTest, RestorePassesOverUnusableBackupsAndUpgrades)
{
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    const QString loose = dir.filePath("old/Accounts.db");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("old")));
    createDatabaseAtVersion(loose, 26);
    {
        TestDatabase f(loose);
        // The order text "1-10" is creator and number of the account inserted next, so the old
        // document is consistent in itself.
        insertRow(f.db, "general", { { "dataVersion", 26 }, { "accountsOrder", "1-10" }, { "smartFoldersOrder", "" } });
        insertRow(f.db, "accounts", { { "name", "Old savings" }, { "creator", 1 }, { "number", 10 } });
    }
    const QString older = backupFolder() + "/Home_1_1_2020_1.9.lwaccounts.zip";
    // The archive holds the bare database file rather than a package folder, which the restore has
    // to accept too.
    ASSERT_TRUE(QKArchives::zipItemAtPathToArchiveAtPath(loose, older));
    const QString broken = backupFolder() + "/Home_1_2_2020_1.9.lwaccounts.zip";
    // The name looks like a backup but the content is plain text, so it can only be found unusable
    // by trying to unpack it.
    writeRepairFile(broken, "not a zip archive");
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Ten days back makes this the older file, so the broken archive, written just now, is the
        // newer of the two. Qt can only set a file time on an open file.
        f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime);
    }
    damageDocument();
    ui.answers = { 0 };
    EXPECT_EQ(LGRDocumentRepair::restoreRecentAutomaticBackup(document), 1);
    EXPECT_EQ(accounts(packageDatabase()), QString("Old savings"));
    TestDatabase f(packageDatabase(), SQLITE_OPEN_READONLY);
    // The database went in as version 26. Reading 28 shows that it was upgraded on the way and not
    // merely copied.
    EXPECT_EQ(f.value("SELECT dataVersion FROM general"), QString("28"));
}

// A backup that would unpack to more than a document can be is passed over while it unpacks; the restore works off
// the main thread, which meanwhile only hears how far it has come.
TEST_F(DocumentRepairTest, RestoreIsBoundedAndReportsItsProgress)
{
    ASSERT_FALSE(makeBackup().isEmpty());
    const QString big = dir.filePath("big.db");
    ASSERT_TRUE(QFile::copy(packageDatabase(), big));
    {
        TestDatabase f(big);
        // The different account name tells at the end which of the two backups was restored.
        f.exec("UPDATE accounts SET name='Big'");
        f.exec("CREATE TABLE filler(x)");
        // Three million zero bytes take the file well over the 1,048,576 bytes allowed below, yet
        // compress to very little.
        f.exec("INSERT INTO filler VALUES (zeroblob(3000000))");
    }
    // The connection above is closed by now, so the bytes read are the finished database.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString newest = backupFolder() + "/Home_1_3_2030.db.Z";
    writeRepairFile(newest, lwtest::compressFormatOf(file.readAll()));
    ASSERT_LT(QFileInfo(newest).size(), 1024 * 1024) << "small, but unpacks to more than 3 MB";
    {
        QFile touch(newest);
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        // A date of tomorrow makes this file newer than the backup made at the start, so the
        // restore has to reject it before it takes the older one.
        touch.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
    }
    damageDocument();

    // Adds a record of the progress calls to the scripted answers: the done flag of each call, and
    // whether one arrived on another thread.
    struct ProgressInterface : ScriptedUserInterface {
        QList<bool> finished;
        bool offTheMainThread = false;
        void showProgress(const QString&, double, bool done) override
        {
            // The |= keeps a single wrong call on record, however many right ones follow. The
            // application object must exist, as its thread counts as the main one.
            offTheMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            finished.append(done);
        }
    } progress;
    progress.answers = { 0 };
    document.userInterface = &progress;
    document.maximumDatabaseSize = 1024 * 1024;
    EXPECT_EQ(LGRDocumentRepair::restoreRecentAutomaticBackup(document), 1);
    EXPECT_EQ(accounts(packageDatabase()), QString("Checking")) << "the older backup within the bound";
    EXPECT_FALSE(progress.offTheMainThread);
    EXPECT_GE(progress.finished.count(true), 2) << "the unpacking and the writing each ended";

    // Without the bound the newer backup would have been taken.
    progress.answers = { 0 };
    document.maximumDatabaseSize = LGRDocumentSchema::maximumDocumentSize;
    EXPECT_EQ(LGRDocumentRepair::restoreRecentAutomaticBackup(document), 1);
    // The first restore had put "Checking" into the package, so "Big" can only come from the newer
    // backup.
    EXPECT_EQ(accounts(packageDatabase()), QString("Big"));
}

// No backup was made, so the Backups folder does not even exist. The user gets one alert, and the
// result is -1, the same as for Cancel.
TEST_F(DocumentRepairTest, NoBackupToRestore)
{
    damageDocument();
    EXPECT_EQ(LGRDocumentRepair::restoreRecentAutomaticBackup(document), -1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].statement.contains("can't find a recent automatic backup"));
    EXPECT_EQ(ui.shown[0].message, QString("Try repairing the document or restoring your own backup instead."));
}

// The repair tells what cannot be kept; once the user agrees the repaired database goes into the package too, with
// the damaged one kept aside. Cancel leaves the package as it was.
TEST_F(DocumentRepairTest, RepairWithDataLoss)
{
    // Only the root page of "types" is overwritten. The accounts stay readable, which is why the
    // loss message names types and "Checking" survives the repair.
    corruptTable(packageDatabase(), "types");
    // The digest is taken after the corruption, so it identifies the damaged file that Cancel must
    // leave alone and that the repair must keep aside.
    const QByteArray damaged = fileDigest(packageDatabase());
    ASSERT_TRUE(QFile::copy(packageDatabase(), document.workingCopyPath));

    // Index 2 is Cancel in the button list checked below; the second run answers 0 for OK.
    ui.answers = { 2 };
    EXPECT_EQ(LGRDocumentRepair::repairDocument(document), -1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].message.startsWith("The following can't be preserved:\n\n• Types in each Account"));
    EXPECT_EQ(ui.shown[0].buttons, QStringList({ "OK", "Restore Backup...", "Cancel" }));
    EXPECT_EQ(fileDigest(packageDatabase()), damaged);

    // QFile::copy does not overwrite, so the old working copy has to go first. The second run then
    // starts from the damaged state, whatever the first one did to the file.
    ASSERT_TRUE(QFile::remove(document.workingCopyPath));
    ASSERT_TRUE(QFile::copy(packageDatabase(), document.workingCopyPath));
    ui.answers = { 0 };
    EXPECT_EQ(LGRDocumentRepair::repairDocument(document), 1);
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(packageDatabase()));
    // Equal digests show that the repaired database went into both places, not just the working
    // copy.
    EXPECT_EQ(fileDigest(packageDatabase()), fileDigest(document.workingCopyPath));
    EXPECT_EQ(accounts(packageDatabase()), QString("Checking"));
    ASSERT_EQ(damagedCopies().size(), 1);
    EXPECT_EQ(fileDigest(backupFolder() + "/" + damagedCopies()[0]), damaged);
}

TEST_F(DocumentRepairTest, RepairWithoutLossAndVersionsItCannotRepair)
{
    {
        TestDatabase f(packageDatabase());
        // The recursive query counts i from 1 to 300. The padded texts run to 32 to 34 characters,
        // about 10,000 bytes together, so with pages of 4096 bytes the table needs more than one.
        f.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) INSERT INTO "
               "modifications (clientID,modifiedDate) SELECT printf('client-%d-padding-padding-padding',i),i FROM n");
    }
    corruptTable(packageDatabase(), "modifications");
    ASSERT_TRUE(QFile::copy(packageDatabase(), document.workingCopyPath));
    // Damage to "modifications" is not reported as a loss: the repair goes straight to success,
    // with one alert that says so.
    EXPECT_EQ(LGRDocumentRepair::repairDocument(document), 1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].message, QString("No data was lost during the repair."));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(packageDatabase()));

    // 29 is one above the 28 of a new document, and 10 is far below it. Both must be refused with
    // 0 and named errors.
    for (int version : { 10, 29 }) {
        TestDatabase f(document.workingCopyPath);
        f.exec(QStringLiteral("UPDATE general SET dataVersion=%1").arg(version));
        // Without this, the errors from version 10 would make the checks for version 29 pass.
        QKErrors::removeAllErrors();
        EXPECT_EQ(LGRDocumentRepair::repairDocument(document), 0);
        EXPECT_TRUE(QKErrors::containsErrorNamed("unableToRepairDatabase"));
        EXPECT_TRUE(QKErrors::containsErrorNamed("unableToRepairDocument"));
    }
}

TEST_F(DocumentRepairTest, DamagedAlertOffersThreeWays)
{
    ASSERT_TRUE(QFile::copy(packageDatabase(), document.workingCopyPath));
    {
        TestDatabase f(document.workingCopyPath);
        // A recorded version other than the running one brings up the sentence about a different
        // version that the message must start with.
        f.exec("UPDATE general SET appVersion='1.9'");
    }
    ui.answers = { 2 };
    EXPECT_EQ(LGRDocumentRepair::presentDocumentIsDamaged(document), -1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].statement,
        QString("The document \"Home\" is damaged.  Would you like to try to repair the document?"));
    EXPECT_TRUE(ui.shown[0].message.startsWith("The damage in the document occurred while it was used with a "
                                               "different version of Ledgerwick."));
    EXPECT_TRUE(ui.shown[0].message.endsWith("the full path to the document is \"" + document.packagePath + "\"."));
    // Escape has to mean the third button, the same one the scripted answer 2 picked for the
    // result -1.
    EXPECT_EQ(ui.shown[0].escapeButton, 2);

    // With a working copy that is no database at all, the call gives up with 0 and asks nothing.
    writeRepairFile(document.workingCopyPath, "not a database at all, just text that is long enough");
    ui.shown.clear();
    EXPECT_EQ(LGRDocumentRepair::presentDocumentIsDamaged(document), 0);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(DocumentRepairTest, DiagnosticsForSupport)
{
    TestDatabase f(packageDatabase());
    // With "Checking" from SetUp this makes three accounts. Only 'B' has hidden set to 1, hence "3
    // (1 hidden)".
    f.exec("INSERT INTO accounts (name,creator,number,hidden) VALUES ('B',1,11,1),('C',1,12,0)");
    // Stored times are seconds since the reference date, so the millisecond difference is divided
    // by 1000. Local noon keeps the expected day, 20240502, well away from midnight.
    const double modified = (QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch()
                                - LWClock::referenceDate().toMSecsSinceEpoch())
        / 1000.0;
    // The first entry has both the later date and the later change, so the expected text needs the
    // maximum of each column. Fixed notation writes the seconds out without an exponent.
    f.exec(QStringLiteral("INSERT INTO entries (creator,number,date,modifiedDate) VALUES (1,1,20240430,%1),"
                          "(1,2,20240401,0)")
               .arg(modified, 0, 'f', 3));
    EXPECT_EQ(LGRDocumentRepair::diagnosticsStringForSupport(f.db),
        std::optional<QString>(
            "Accounts:  3 (1 hidden), Entries:  2, Last Entry Change:  20240502, Last Entry Date:  20240430"));
    // A missing connection gives no string at all, rather than one with zero counts.
    EXPECT_EQ(LGRDocumentRepair::diagnosticsStringForSupport(nullptr), std::nullopt);
}

} // namespace
