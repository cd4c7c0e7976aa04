// The Backups folder taken away while the program runs: replaced by a file, or its permissions withdrawn. The next
// backup (the automatic one of an opening, or File ▸ Backup into that folder) says so in the folder alert the launch
// shows, whose "Go to" opens the folder that holds it; the document opens and keeps what was typed.

#include "journeys/JourneySteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace journey;

namespace {

// Where the journey's folders and document lie.
struct Places {
    explicit Places(const Journey& j)
        : application(j.home() + QStringLiteral("/.local/share/Orlix Software, Inc./Ledgerwick 2"))
        , backups(application + QStringLiteral("/Backups"))
        , package(j.documents() + QStringLiteral("/Household.lwaccounts"))
    {
    }
    QString application;
    QString backups;
    QString package;
};

// The first start's document, with the water bill typed into it.
void makeHousehold(Journey& j)
{
    makeDocument(j, "Household", "Nationwide Building Society");
    enterEntry(j, "New Debit...", { { "Amount:", "42.50" }, { "To:", "Severn Trent Water" } });
    waitForSheetToClose(j, "Debit");
}

// File ▸ Open... answered with the package: the open document is saved and closed, then opened again, and its
// opening's backup is due.
void openAgain(Journey& j, const QString& package)
{
    j.menu({ "File", "Open..." });
    choosePath(j, "Open", package);
}

} // namespace

TEST(BackupFolderJourney, ABackupsFolderReplacedByAFileIsNamedAtTheNextBackupAndGoToOpensItsFolder)
{
    Journey j;
    const Places places(j);
    j.session([&] {
        const auto urls = catchOpenedFolders(j);
        makeHousehold(j);

        // The backups are moved elsewhere by hand, and a file is left under their folder's name.
        ASSERT_TRUE(QDir().rename(places.backups, places.application + QStringLiteral("/Backups (moved)")));
        writeFile(places.backups, "notes on the backups");
        openAgain(j, places.package);
        j.waitForWindow("The \"Backups\" folder can't be created.");
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(
            QStringLiteral("\"%1\" already exists but it's a file instead of a folder.").arg(places.backups)))
            << shown.toStdString();
        EXPECT_FALSE(j.showsText("Quit")) << "the program goes on without the backup";
        j.button("Go to Backups");
        j.waitForWindowToClose("The \"Backups\" folder can't be created.");
        EXPECT_EQ(*urls, QList<QUrl> { QUrl::fromLocalFile(places.application) });

        // The document opened all the same, with what was typed, and takes more.
        j.waitForWindow("Household");
        EXPECT_TRUE(j.showsText("Severn Trent Water")) << j.visibleTexts().join(" | ").toStdString();
        enterEntry(j, "New Debit...", { { "Amount:", "18.00" }, { "To:", "Thames Water" } });
        waitForSheetToClose(j, "Debit");

        // File ▸ Backup into the automatic backups' place meets the same alert, answered by Return on its OK.
        j.menu({ "File", "Backup..." });
        choosePath(j, "Backup...", places.backups + QStringLiteral("/Household Backup.lwaccounts"));
        j.waitForWindow("The \"Backups\" folder can't be created.");
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("The \"Backups\" folder can't be created.");
        EXPECT_EQ(urls->size(), 1);
    });

    EXPECT_EQ(j.db(places.package).query("SELECT toFrom, amount FROM entries ORDER BY amount"),
        (QList<QVariantList> {
            { QStringLiteral("Severn Trent Water"), -42.5 }, { QStringLiteral("Thames Water"), -18.0 } }));
    // The file is left as it was; the backup made at the document's first opening is where it was moved.
    QFile file(places.backups);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("notes on the backups"));
    const QStringList moved
        = QDir(places.application + QStringLiteral("/Backups (moved)")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(
        QDir(places.application + QStringLiteral("/Backups (moved)/") + moved[0]).entryList(QDir::Files).size(), 1);
}

// Root may write anywhere: the withdrawn permissions are seen only by an ordinary user.
TEST(BackupFolderJourney, ABackupsFolderWithoutPermissionsIsNamedAtTheNextBackup)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, which no folder permission stops";
    Journey j;
    const Places places(j);
    j.session([&] {
        const auto urls = catchOpenedFolders(j);
        makeHousehold(j);

        ASSERT_TRUE(QFile::setPermissions(places.backups, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        openAgain(j, places.package);
        j.waitForWindow("The \"Backups\" folder can't be written to.");
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(places.backups)) << shown.toStdString();
        j.button("Go to Ledgerwick 2");
        j.waitForWindowToClose("The \"Backups\" folder can't be written to.");
        EXPECT_EQ(*urls, QList<QUrl> { QUrl::fromLocalFile(places.application) });
        j.waitForWindow("Household");
        EXPECT_TRUE(j.showsText("Severn Trent Water")) << j.visibleTexts().join(" | ").toStdString();
    });
    QFile::setPermissions(places.backups, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(
        j.db(places.package).value("SELECT toFrom FROM entries").toString(), QStringLiteral("Severn Trent Water"));
}
