// A document whose register table went missing while the program was not running (another program, a broken copy):
// opened again, the program says the document is damaged and offers the repair, which names what cannot come back
// before it writes, instead of showing empty registers as if nothing were wrong.

#include "journeys/JourneySteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace journey;

TEST(DamagedDocumentJourney, AMissingRegisterTableIsCalledDamageAndTheRepairNamesTheLoss)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Checking", "100");
        enterEntry(j, "New Deposit...", { { "Amount:", "75.25" }, { "From:", "Lodger" } });
        // Another document open last, so the program starts with it.
        makeAnotherDocument(j, "Other", "Cash");
    });

    // The table goes while the program is not running.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open(QFile::encodeName(household + QStringLiteral("/Accounts.db")).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE IF EXISTS entries", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    j.session([&] {
        j.waitForWindow("Other");
        j.menu({ "File", "Open..." });
        choosePath(j, "Open", household);
        j.waitForWindow("The document \"Household\" is damaged.  Would you like to try to repair the document?");
        j.button("Repair");
        j.waitForWindow(
            "The document \"Household\" can be repaired with some data loss.  Are you sure you want to continue?");
        EXPECT_TRUE(j.visibleTexts().join(" | ").contains("every Account's register will be empty"))
            << j.visibleTexts().join(" | ").toStdString();
        j.button("OK");
        j.waitForWindow("Household");
        EXPECT_FALSE(j.showsText("Lodger"));
    });
    const Database repaired(household + QStringLiteral("/Accounts.db"));
    EXPECT_EQ(
        repaired.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'").toInt(), 1);
    EXPECT_EQ(repaired.value("SELECT count(*) FROM accounts WHERE name = 'Checking'").toInt(), 1);
}

namespace {

// Where a conflict copy is damaged: its register pages (it still reads as a document, but no merge gets through it),
// or its first pages, where its tables are named (it still starts as a database does, but reads as no document).
// Or the pages of a long note of its entry: what a merge reads of the entry (its keys and stamps) still reads, but
// the entries can't be read whole.
enum class Damage { RegisterPages, FirstPages, EntryNotePages };

// A file-synchronising service leaves a conflict copy of the package's database beside it, from another computer
// (its own stamp; or, when `stamped` is false, no stamp at all, telling of no change), and the copy's pages are then
// overwritten.
QString placeDamagedConflictCopy(
    const QString& package, const QString& name, Damage damage = Damage::RegisterPages, bool stamped = true)
{
    const QString copy = package + QStringLiteral("/") + name;
    const QString staged = package + QStringLiteral("/../conflict-staging.db");
    QFile::remove(staged);
    if (!QFile::copy(package + QStringLiteral("/Accounts.db"), staged))
        return QString();
    sqlite3* db = nullptr;
    int pageSize = 0;
    QList<int> roots;
    if (sqlite3_open(QFile::encodeName(staged).constData(), &db) == SQLITE_OK) {
        sqlite3_exec(db,
            stamped ? "INSERT INTO modifications (clientID,modifiedDate) VALUES ('Work Laptop',900000000)"
                    : "DELETE FROM modifications",
            nullptr, nullptr, nullptr);
        if (damage == Damage::EntryNotePages)
            sqlite3_exec(db, "UPDATE entries SET notes = hex(zeroblob(100000))", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            pageSize = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        if (sqlite3_prepare_v2(
                db, "SELECT rootpage FROM sqlite_master WHERE name IN ('accounts','entries')", -1, &statement, nullptr)
            == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                roots << sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    QFile file(staged);
    if (pageSize <= 0 || roots.size() != 2 || !file.open(QIODevice::ReadWrite))
        return QString();
    if (damage == Damage::FirstPages) {
        // The file's own header (its first 100 bytes) stays.
        file.seek(100);
        file.write(QByteArray(2 * pageSize - 100, char(0xA5)));
    } else {
        // The note takes the last pages of the file; one among them is overwritten.
        if (damage == Damage::EntryNotePages)
            roots = { int(file.size() / pageSize) - 5 };
        for (const int root : roots) {
            file.seek(qint64(root - 1) * pageSize);
            file.write(QByteArray(pageSize, char(0xA5)));
        }
    }
    file.close();
    // Put in place in one step, as the service does.
    return QFile::rename(staged, copy) ? copy : QString();
}

} // namespace

// A damaged conflict copy in the open package once blocked every save, Quit included, with an error naming a scratch
// file. The alert names the copy and its cause; Cancel leaves it, Move Out puts it beside the document, bytes and all,
// and the Quit's save goes on with the entry typed.
TEST(DamagedDocumentJourney, ADamagedConflictCopyIsNamedAndMovedOutSoQuitSaves)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString copyName = QStringLiteral("Accounts (Work Laptop's conflicted copy 2026-12-16).db");
    const QString movedOut = j.documents() + QStringLiteral("/Household - ") + copyName;
    const QString statement
        = QStringLiteral("The document \"Household\" can't be saved because a conflict copy inside it is damaged.");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        const QString copy = placeDamagedConflictCopy(household, copyName);
        ASSERT_FALSE(copy.isEmpty());
        QByteArray damaged;
        {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            damaged = file.readAll();
        }
        // The program finds the new copy by itself and says so once; Cancel leaves it where it is.
        j.waitForWindow(statement);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(copy)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(movedOut)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Temporary Items"))) << shown.toStdString();
        j.button("Cancel");
        j.waitForWindowToClose(statement);
        EXPECT_TRUE(QFileInfo::exists(copy));

        // Quit asks again, and Move Out lets it save and end.
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        j.waitForWindow(statement);
        j.button("Move Out");
        j.waitForQuit();
        EXPECT_FALSE(QFileInfo::exists(copy));
        QFile moved(movedOut);
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(moved.readAll() == damaged) << "the copy moved out is the copy as it was";
    });
    EXPECT_EQ(j.db(household).value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(),
        QStringLiteral("Severn Trent Water"));
}

// A damaged conflict copy found when the document opens is moved into the document's backups, out of the way of
// the opening; the person is told what it is and where it went, SQLite's words only as a detail, and Show in Folder
// opens that folder (once only the log knew, and whatever the copy held was simply missing).
TEST(DamagedDocumentJourney, ADamagedConflictCopyFoundAtOpeningIsToldWithWhereItWent)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString copyName = QStringLiteral("Accounts (Work Laptop's conflicted copy 2026-12-16).db");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        j.quit();
    });
    if (!QFileInfo::exists(household + QStringLiteral("/") + copyName)) {
        ASSERT_FALSE(placeDamagedConflictCopy(household, copyName).isEmpty());
    }
    const QString statement
        = QStringLiteral("A conflict copy inside the document \"Household\" is damaged and can't be read.");
    j.session([&] {
        j.waitForWindow(statement);
        const QString shown = j.visibleTexts().join(" | ");
        const qsizetype where = shown.indexOf(QStringLiteral("It has been moved, whole, to \""));
        const qsizetype details = shown.indexOf(QStringLiteral("Details: "));
        EXPECT_TRUE(where >= 0 && details > where) << shown.toStdString();
        EXPECT_TRUE(shown.contains(copyName)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Temporary Items"))) << shown.toStdString();
        const QString kept = shown.mid(where).section(QLatin1Char('"'), 1, 1);
        EXPECT_TRUE(kept.endsWith(QStringLiteral("_Unreadable.db"))) << kept.toStdString();
        EXPECT_TRUE(QFileInfo(kept).isFile()) << kept.toStdString();
        const auto urls = catchOpenedFolders(j);
        j.button("Show in Folder");
        j.waitForWindowToClose(statement);
        EXPECT_EQ(*urls, QList<QUrl> { QUrl::fromLocalFile(QFileInfo(kept).absolutePath()) });
        j.waitForWindow("Household");
        EXPECT_TRUE(j.showsText("Severn Trent Water")) << j.visibleTexts().join(" | ").toStdString();
    });
    EXPECT_FALSE(QFileInfo::exists(household + QStringLiteral("/") + copyName));
    EXPECT_EQ(j.db(household).value("SELECT COUNT(*) FROM entries").toInt(), 1);
}

// A conflict copy damaged in its first pages, arriving while the document is open, was skipped by every save without
// a word until the next opening. It is said at once, as the opening says it, set aside whole into the document's
// backups, and not said again; the entries typed before and after are saved.
TEST(DamagedDocumentJourney, AConflictCopyDamagedInItsFirstPagesWhileOpenIsToldOnce)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString copyName = QStringLiteral("Accounts (Work Laptop's conflicted copy 2026-12-17).db");
    const QString statement
        = QStringLiteral("A conflict copy inside the document \"Household\" is damaged and can't be read.");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        const QString copy = placeDamagedConflictCopy(household, copyName, Damage::FirstPages);
        ASSERT_FALSE(copy.isEmpty());
        j.waitForWindow(statement);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(copyName)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Temporary Items"))) << shown.toStdString();
        const qsizetype where = shown.indexOf(QStringLiteral("It has been moved, whole, to \""));
        ASSERT_GE(where, 0) << shown.toStdString();
        const QString kept = shown.mid(where).section(QLatin1Char('"'), 1, 1);
        EXPECT_TRUE(QFileInfo(kept).isFile()) << kept.toStdString();
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(statement);
        EXPECT_FALSE(QFileInfo::exists(copy));

        // Saved again and again without another word: Quit ends the program at once.
        enterEntry(j, "New Deposit...", { { "Amount:", "2400.00" }, { "From:", "Acme Payroll" } });
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        j.waitForQuit();
    });
    EXPECT_EQ(j.db(household).value("SELECT COUNT(*) FROM entries").toInt(), 2);
    EXPECT_EQ(QDir(household).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Accounts.db") });
}

// A conflict copy whose stamps tell of no change and whose entries can't be read whole (a long note's pages damaged),
// arriving while the document is open: nothing of it needs merging by its stamps, but nobody can know what its
// damaged pages held. The save once deleted it as merged, without a word and without a trace in the backups; it is
// set aside whole into the document's backups and said, as the opening does, and the entry typed after is saved.
TEST(DamagedDocumentJourney, ADamagedConflictCopyWithNothingNewToReadIsSetAsideWhileOpen)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString copyName = QStringLiteral("Accounts (Work Laptop's conflicted copy 2026-12-18).db");
    const QString statement
        = QStringLiteral("A conflict copy inside the document \"Household\" is damaged and can't be read.");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        const QString copy = placeDamagedConflictCopy(household, copyName, Damage::EntryNotePages, false);
        ASSERT_FALSE(copy.isEmpty());
        QByteArray damaged;
        {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            damaged = file.readAll();
        }
        j.waitForWindow(statement);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(copyName)) << shown.toStdString();
        const qsizetype where = shown.indexOf(QStringLiteral("It has been moved, whole, to \""));
        ASSERT_GE(where, 0) << shown.toStdString();
        const QString kept = shown.mid(where).section(QLatin1Char('"'), 1, 1);
        QFile keptFile(kept);
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly)) << kept.toStdString();
        EXPECT_TRUE(keptFile.readAll() == damaged) << "the copy set aside is the copy as it was";
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(statement);
        EXPECT_FALSE(QFileInfo::exists(copy));

        // Another copy damaged the same way arrives under the same name: it is set aside beside the first, not over
        // it, and said as the first was (once nothing was said, it stayed in the package and no save went through).
        ASSERT_EQ(placeDamagedConflictCopy(household, copyName, Damage::EntryNotePages, false), copy);
        j.waitForWindow(statement);
        const QString again = j.visibleTexts().join(" | ");
        const qsizetype whereAgain = again.indexOf(QStringLiteral("It has been moved, whole, to \""));
        ASSERT_GE(whereAgain, 0) << again.toStdString();
        const QString keptAgain = again.mid(whereAgain).section(QLatin1Char('"'), 1, 1);
        EXPECT_NE(keptAgain, kept);
        EXPECT_EQ(QFileInfo(keptAgain).absolutePath(), QFileInfo(kept).absolutePath());
        EXPECT_TRUE(QFileInfo(kept).isFile() && QFileInfo(keptAgain).isFile());
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(statement);
        EXPECT_FALSE(QFileInfo::exists(copy));

        enterEntry(j, "New Deposit...", { { "Amount:", "2400.00" }, { "From:", "Acme Payroll" } });
        // Saved while the program runs, not only at the end.
        leaveForAnotherProgram(j);
        j.waitUntil([&] { return j.db(household).value("SELECT COUNT(*) FROM entries").toInt() == 2; },
            "the deposit saved into the package");
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        j.waitForQuit();
    });
    EXPECT_EQ(j.db(household).value("SELECT COUNT(*) FROM entries").toInt(), 2);
    EXPECT_EQ(QDir(household).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Accounts.db") });
}
