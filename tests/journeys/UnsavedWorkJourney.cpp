// Work typed into a document is never lost to the package going bad or to the program's end: another program
// damages the open package and the program names it and saves the work whole elsewhere; the desktop's SIGTERM saves
// what it can and ends; a program killed with unsaved work offers it back at the next opening.

#include "journeys/JourneySteps.h"

#include "interface/views/VELMSheetService.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace journey;

namespace {

// Another program writes over the package's database.
void damagePackage(const QString& package)
{
    QFile file(package + QStringLiteral("/Accounts.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("This is not the accounts database any more.\n").repeated(200));
}

// The document opens straight into its window: no work is offered back (the offer comes before the window).
void expectNothingOffered(Journey& j)
{
    j.waitForWindow("Household");
    const QString shown = j.visibleTexts().join(" | ");
    EXPECT_FALSE(shown.contains("has changes that were not saved")) << shown.toStdString();
}

// The working copies ("workingDatabase.*") left anywhere in the home folder.
QStringList workingCopiesUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, { QStringLiteral("workingDatabase.*") }, QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

const QString damagedStatement
    = QStringLiteral("The document \"Household\" can't be saved because its database is damaged.");

// How many windows ask the damaged-package question now (looked at on the program's thread).
int damagedQuestionsShown()
{
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        if (std::any_of(labels.begin(), labels.end(), [](QLabel* label) { return label->text() == damagedStatement; }))
            ++shown;
    }
    return shown;
}

// The package is damaged while the document is open: the program says so, naming the package's database and the
// cause (once it named a scratch copy and refused every save, Quit included); Save As... writes the whole document
// to another place, which the document then lives in, and Quit goes through.
TEST(UnsavedWorkJourney, ADamagedPackageIsNamedAndSaveAsKeepsTheWork)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString elsewhere = j.documents() + QStringLiteral("/Household Saved.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        damagePackage(household);
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        j.waitForWindow(damagedStatement);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_TRUE(shown.contains(household + QStringLiteral("/Accounts.db"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("not a database"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Temporary Items"))) << shown.toStdString();
        j.button("Save As...");
        j.waitForWindowToClose(damagedStatement);
        j.waitForWindow("Save As...");
        j.field("File name:");
        // Saved there, the Quit goes on by itself.
        j.type(elsewhere);
        j.press(Qt::Key_Return);
        j.waitForQuit();
    });
    const Database saved = j.db(elsewhere);
    EXPECT_EQ(saved.value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(),
        QStringLiteral("Severn Trent Water"));
    EXPECT_EQ(saved.value("SELECT name FROM accounts").toString(), QStringLiteral("Nationwide Current Account"));
    // The damaged package is left for the person to look at.
    EXPECT_TRUE(QFileInfo(household + QStringLiteral("/Accounts.db")).size() > 0);
}

// The package is damaged from outside and the person quits: at once (the Quit's save and the merge the change starts
// both meet the damage), or once the merge has asked. One question is asked at a time (there were two, the one
// beneath still naming the old package, and its Cancel cancelled the Quit); Save As... in it puts the work in the new
// place, no other question follows, and the program quits with the work there.
void quitWithADamagedPackage(bool quitAtOnce)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString elsewhere = j.documents() + QStringLiteral("/Household Rescued.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "2450.00");
        enterEntry(j, "New Debit...", { { "Amount:", "1385.40" }, { "To:", "Yorkshire Water" } });
        // At once: the merge the damage starts waits while a sheet is up (one with nothing typed, which the Quit lets
        // go), so the Quit is given before the merge can ask, however slow the machine; the Quit is reached by its keys
        // under the sheet.
        if (quitAtOnce) {
            j.menu({ "Entry", "New Deposit..." });
            j.waitForWindow("Deposit");
        }
        damagePackage(household);
        if (quitAtOnce)
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        j.waitForWindow(damagedStatement);
        // Watched a while: the other one that meets the damage has by then, and asks nothing more.
        for (int look = 0; look < 10; ++look) {
            EXPECT_EQ(j.gui(damagedQuestionsShown), 1) << "look " << look;
            QTest::qWait(100);
        }
        j.button("Save As...");
        j.waitForWindowToClose(damagedStatement);
        j.waitForWindow("Save As...");
        EXPECT_EQ(j.gui(damagedQuestionsShown), 0);
        j.field("File name:");
        j.type(elsewhere);
        j.press(Qt::Key_Return);
        if (!quitAtOnce) {
            j.waitForWindowToClose("Save As...");
            j.waitForWindow("Household Rescued");
            EXPECT_EQ(j.gui(damagedQuestionsShown), 0);
            j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        }
        j.waitForQuit();
    });
    const Database saved = j.db(elsewhere);
    EXPECT_EQ(saved.value("SELECT toFrom FROM entries WHERE amount = -1385.4").toString(),
        QStringLiteral("Yorkshire Water"));
    EXPECT_EQ(saved.value("SELECT name FROM accounts").toString(), QStringLiteral("Nationwide Current Account"));
    EXPECT_EQ(j.packages().size(), 2) << j.packages().join(", ").toStdString();
}

} // namespace

TEST(UnsavedWorkJourney, TheDamageMetByTheMergeAndAQuitAtOnceIsAskedAboutOnce) { quitWithADamagedPackage(true); }

TEST(UnsavedWorkJourney, TheDamageAskedAboutByTheMergeLetsTheQuitThroughAfterSaveAs) { quitWithADamagedPackage(false); }

// SIGTERM (the desktop logging out, a service manager) with a damaged package ends the program without a question
// (once it stayed running); the next start offers the unsaved entry back, and Set Aside makes it a document of its
// own beside the damaged one.
TEST(UnsavedWorkJourney, TheEndBySignalKeepsUnsavedWorkForTheNextStart)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString setAside = j.documents() + QStringLiteral("/Household (Unsaved Work).lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        damagePackage(household);
        ::kill(::getpid(), SIGTERM);
        j.waitForQuit();
    });
    j.session([&] {
        j.waitForWindow("The document \"Household\" has changes that were not saved.");
        j.button("Set Aside");
        j.waitForWindow("The document \"Household\" is damaged and can't be repaired.");
        j.button("OK");
        // The errors the opening met, then the launch window, where the set-aside document is listed.
        const auto errorsShown
            = [&] { return j.visibleTexts().join(u'\n').contains("encountered the following error"); };
        j.waitUntil(errorsShown, "the error window of the opening");
        j.button("OK");
        j.waitUntil([&] { return !errorsShown(); }, "the error window to close");
        j.waitForWindow("New Accounts Document");
        const QString listed = j.visibleTexts().join(" | ");
        EXPECT_TRUE(listed.contains("Household (Unsaved Work).lwaccounts")) << listed.toStdString();
    });
    const Database kept = j.db(setAside);
    EXPECT_EQ(
        kept.value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(), QStringLiteral("Severn Trent Water"));
}

// Killed with an entry typed since the last save: the next start offers it back (again after a start that could
// not take it in), Restore puts it in the document, and it is stored in the package; a start after a clean Quit offers nothing, and once the program has quit no copy
// of the books is left in its temporary folder (once every working copy stayed until a later start swept it).
TEST(UnsavedWorkJourney, WorkLeftByAKilledProgramIsOfferedBackAndRestored)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        j.quit();
    });
    j.session([&] {
        j.waitForWindow("Household");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0) << "saved before the kill";
        j.endAbruptly();
    });
    // The package's database away for a start: the restore can't be taken in, and the work is said to stay kept
    // (once nothing said so).
    const QString database = j.documents() + QStringLiteral("/Household.lwaccounts/Accounts.db");
    const QString away = j.home() + QStringLiteral("/Accounts away.db");
    // (Each start's process runs the steps between the sessions again: moved only while it is there.)
    if (QFileInfo::exists(database))
        ASSERT_TRUE(QFile::rename(database, away));
    j.session([&] {
        j.waitForWindow("The document \"Household\" has changes that were not saved.");
        j.button("Restore");
        j.waitForWindow("Ledgerwick encountered the following error(s):");
        j.press(Qt::Key_Return);
        j.waitForWindow("The unsaved changes to the document \"Household\" can't be used now.");
        EXPECT_TRUE(j.visibleTexts().join(" | ").contains("are offered again the next time the document opens."))
            << j.visibleTexts().join(" | ").toStdString();
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("can't be used now.");
    });
    if (QFileInfo::exists(away))
        ASSERT_TRUE(QFile::rename(away, database));
    j.session([&] {
        j.waitForWindow("The document \"Household\" has changes that were not saved.");
        j.button("Restore");
        j.waitForWindow("Household");
        EXPECT_TRUE(j.showsText("Severn Trent Water")) << j.visibleTexts().join(" | ").toStdString();
    });
    EXPECT_EQ(j.db().value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(),
        QStringLiteral("Severn Trent Water"));
    j.session([&] { expectNothingOffered(j); });
    EXPECT_EQ(j.packages().size(), 1) << j.packages().join(", ").toStdString();
    EXPECT_EQ(workingCopiesUnder(j.home()), QStringList());
}

// SIGTERM with a sound package saves what was typed, as Quit does, and ends; the next start has nothing to offer.
TEST(UnsavedWorkJourney, TheEndBySignalSavesAsQuitDoes)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Deposit...", { { "Amount:", "1250.00" }, { "From:", "Salary" } });
        ::kill(::getpid(), SIGTERM);
        j.waitForQuit();
    });
    EXPECT_DOUBLE_EQ(j.db().value("SELECT amount FROM entries WHERE toFrom = 'Salary'").toDouble(), 1250.0);
    j.session([&] { expectNothingOffered(j); });
}

namespace {

// A newer version of the program writes the package's database, or a conflict copy of it beside that, made whole
// outside the package and renamed into it, as its save or a file-synchronising service puts them there.
void writeNewerDatabase(const QString& package, const QString& name, const char* appVersion = nullptr)
{
    const QString database = package + QStringLiteral("/Accounts.db");
    const QString written = QFileInfo(package).absolutePath() + QStringLiteral("/.newer-version.db");
    QFile::remove(written);
    ASSERT_TRUE(QFile::copy(database, written));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(written).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "UPDATE general SET dataVersion = dataVersion + 1", nullptr, nullptr, nullptr), SQLITE_OK);
    if (appVersion) {
        const QByteArray version
            = QStringLiteral("UPDATE general SET appVersion = '%1'").arg(QLatin1String(appVersion)).toUtf8();
        EXPECT_EQ(sqlite3_exec(db, version.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);
    ASSERT_EQ(
        std::rename(QFile::encodeName(written).constData(), QFile::encodeName(package + "/" + name).constData()), 0);
}

// Which database the newer version writes, the version it says it is (none: this major version), and the statement
// the alert opens with.
struct NewerWriting {
    const char* name;
    const char* appVersion;
    const char* statement;
};

class NewerVersionJourney : public ::testing::TestWithParam<NewerWriting> { };

} // namespace

// A document last written by the next major version, opened: the alert names that version as people call it
// ("Ledgerwick 3"; once the program's own name and version ran into it, "Ledgerwick 2 3").
TEST(UnsavedWorkJourney, ADocumentOfTheNextMajorVersionNamesThatVersion)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "2400.00");
        makeAnotherDocument(j, "Other", "Cash");
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(household + QStringLiteral("/Accounts.db")).constData(), &db),
                SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "UPDATE general SET dataVersion = dataVersion + 1, appVersion = '3.0.2'",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        j.menu({ "File", "Open..." });
        choosePath(j, "Open", household);
        j.waitForWindow("The document \"Household\" has been modified by Ledgerwick 3 and can't be opened.");
        EXPECT_TRUE(j.showsText("Upgrade to Ledgerwick 3, then try to open the document again."))
            << j.visibleTexts().join(" | ").toStdString();
        j.button("OK");
        j.waitForWindowToClose("has been modified by Ledgerwick 3");
    });
    EXPECT_EQ(Database(household + QStringLiteral("/Accounts.db")).value("SELECT appVersion FROM general").toString(),
        QStringLiteral("3.0.2"));
}

// A newer version writes into the open package while an entry is unsaved: the alert says what it wrote, naming
// another major version as the opening does ("Ledgerwick 3", once "a newer version of Ledgerwick 2" where the opening
// said "Ledgerwick 3"), and where the entry goes if the person closes. Close puts it in a document of its own beside
// the package (once Close dropped it, and the next start swept the working copy away) and leaves the program running
// with its launch window (once it ended the program). The newer version's database is left as it wrote it.
TEST_P(NewerVersionJourney, CloseKeepsTheUnsavedEntriesBesideThePackage)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString beside = j.documents() + QStringLiteral("/Household (Unsaved Work).lwaccounts");
    const NewerWriting writing = GetParam();
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        j.quit();
    });
    j.session([&] {
        j.waitForWindow("Household");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        j.waitUntil([&] { return j.showsText("Severn Trent Water"); }, "the entry in the register");
        writeNewerDatabase(household, QString::fromLatin1(writing.name), writing.appVersion);
        const auto asked = [&] { return j.visibleTexts().join(" ").contains("can't be synced."); };
        j.waitUntil(asked, "the newer-version question");
        const QString shown = j.visibleTexts().join(" | ");
        // The package's own database is not a version waiting to sync (once it was said to be one).
        EXPECT_TRUE(shown.contains(QString::fromLatin1(writing.statement))) << shown.toStdString();
        EXPECT_EQ(shown.contains("Upgrade to Ledgerwick 3, then try to open the document again."),
            writing.appVersion != nullptr)
            << shown.toStdString();
        EXPECT_TRUE(shown.contains("If you click Close, the changes not saved yet are kept in a new document beside "
                                   "this one, \"Household (Unsaved Work)\"."))
            << shown.toStdString();
        // Read, then answered on the keyboard itself: the alert came from the background, and it is answered only if
        // it took the keys when it came.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        j.pressOnKeyboard(Qt::Key_Escape);
        j.waitUntil([&] { return !asked(); }, "the newer-version question to close");
        j.waitForWindow("New Accounts Document");
        EXPECT_TRUE(j.running());
    });
    ASSERT_TRUE(QFileInfo::exists(beside)) << j.packages().join(", ").toStdString();
    const Database kept = j.db(beside);
    EXPECT_EQ(
        kept.value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(), QStringLiteral("Severn Trent Water"));
    EXPECT_EQ(kept.value("SELECT name FROM accounts").toString(), QStringLiteral("Nationwide Current Account"));
    const Database newer(household + QStringLiteral("/") + QString::fromLatin1(writing.name));
    EXPECT_EQ(newer.value("SELECT COUNT(*) FROM entries").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, NewerVersionJourney,
    ::testing::Values(NewerWriting { "Accounts.db", nullptr,
                          "The document \"Household\" has been modified by a newer version of Ledgerwick 2 in the "
                          "background and can't be synced." },
        NewerWriting { "Accounts 2.db", nullptr,
            "A version of the document \"Household\" waiting to sync has been modified by a newer version of "
            "Ledgerwick 2 and can't be synced." },
        NewerWriting { "Accounts 2.db", "3.0.2",
            "A version of the document \"Household\" waiting to sync has been modified by Ledgerwick 3 and can't be "
            "synced." }),
    [](const ::testing::TestParamInfo<NewerWriting>& info) {
        return std::string(info.index == 0 ? "PackageDatabase" : info.index == 1 ? "ConflictCopy" : "NextMajorVersion");
    });

// The titles Open Recent lists now.
QStringList openRecentTitles(Journey& j)
{
    QStringList titles;
    for (const Journey::MenuEntry& entry : j.menuEntries({ "File", "Open Recent" }))
        titles << entry.title;
    return titles;
}

// A newer version takes over the package of a document that was looked at but not typed in: Close makes no
// "(Unsaved Work)" document of the view settings and stamps the working copy holds, and Open Recent gains nothing
// (once such a copy was made and headed Open Recent). Typed work is still kept beside the package, as above.
TEST(UnsavedWorkJourney, ANewerVersionTakingOverWithNothingTypedLeavesNoCopy)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        addAccount(j, "Savings");
        j.quit();
    });
    j.session([&] {
        j.waitForWindow("Household:  Savings");
        // Looked around: another account and another view, which the window keeps in the working copy.
        showAccount(j, "Household", "Nationwide Current Account");
        j.menu({ "View", "Reconcile" });
        j.waitUntil([&] { return j.showsText("Statement Balance:"); }, "the Reconcile view");
        const QStringList recentBefore = openRecentTitles(j);
        writeNewerDatabase(household, QStringLiteral("Accounts.db"));
        const auto asked = [&] { return j.visibleTexts().join(" ").contains("can't be synced."); };
        j.waitUntil(asked, "the newer-version question");
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_FALSE(shown.contains("Unsaved Work")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("changes not saved yet")) << shown.toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        j.pressOnKeyboard(Qt::Key_Escape);
        j.waitUntil([&] { return !asked(); }, "the newer-version question to close");
        j.waitForWindow("New Accounts Document");
        EXPECT_EQ(openRecentTitles(j), recentBefore);
    });
    EXPECT_EQ(j.packages(), QStringList { household });
    EXPECT_FALSE(QFileInfo::exists(j.documents() + QStringLiteral("/Household (Unsaved Work).lwaccounts")));
}

// Killed with an entry unsaved, then the package is renamed into another folder before the next start: opening it
// there offers the work, saying where the document was, and Restore stores it in the moved package (once the kept
// work was looked for only at the old path, and nothing was offered or said).
TEST(UnsavedWorkJourney, KeptWorkIsOfferedToItsDocumentAfterTheDocumentMoved)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString moved = j.home() + QStringLiteral("/Finances/Household 2026.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        j.quit();
    });
    j.session([&] {
        j.waitForWindow("Household");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        j.endAbruptly();
    });
    if (QFileInfo::exists(household)) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
        ASSERT_TRUE(QDir().rename(household, moved));
    }
    j.session(
        [&] {
            j.waitForWindow("The document \"Household 2026\" has changes that were not saved.");
            const QString shown = j.visibleTexts().join(" | ");
            EXPECT_TRUE(shown.contains(QStringLiteral("The document was at \"%1\" then.").arg(household)))
                << shown.toStdString();
            j.button("Restore");
            j.waitForWindow("Household 2026");
            EXPECT_TRUE(j.showsText("Severn Trent Water")) << j.visibleTexts().join(" | ").toStdString();
        },
        Launch { { moved }, {}, {} });
    EXPECT_EQ(j.db(moved).value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(),
        QStringLiteral("Severn Trent Water"));
    EXPECT_EQ(workingCopiesUnder(j.home()), QStringList());
}

// Another program puts a folder where the package's database was. Move To... and Quit meet it as a damaged package
// (once: a list of errors naming a Save As... no menu has, and a Quit that was refused): the question names the
// folder, and its Save As... proposes a name it takes, refuses the document's own with words about the document,
// and saves the whole document elsewhere, after which the Quit goes through.
TEST(UnsavedWorkJourney, AFolderInPlaceOfTheDatabaseTakesTheDamagedPackageRoad)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString elsewhere = j.documents() + QStringLiteral("/Household Saved.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Current Account", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "48.20" }, { "To:", "Severn Trent Water" } });
        ASSERT_TRUE(QFile::remove(household + QStringLiteral("/Accounts.db")));
        ASSERT_TRUE(QDir().mkpath(household + QStringLiteral("/Accounts.db")));
        // The package's watcher may meet the folder before the person reaches the menu (a slow machine): its
        // question is the same one, answered the same way; File > Move To... then asks it again.
        QElapsedTimer looked;
        looked.start();
        while (looked.elapsed() < 1500 && !j.showsText(damagedStatement))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int asked = 0; asked < 2; ++asked) {
            if (!j.showsText(damagedStatement)) {
                j.menu({ "File", "Move To..." });
                j.waitForWindow(damagedStatement);
            }
            const QString shown = j.visibleTexts().join(" | ");
            EXPECT_TRUE(shown.contains(QStringLiteral("it is a folder, not a database file"))) << shown.toStdString();
            j.button("Cancel");
            j.waitForWindowToClose(damagedStatement);
        }

        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        j.waitForWindow(damagedStatement);
        j.button("Save As...");
        j.waitForWindowToClose(damagedStatement);
        j.waitForWindow("Save As...");
        EXPECT_TRUE(j.focusedText().startsWith(QStringLiteral("Household 1"))) << j.focusedText().toStdString();
        j.field("File name:");
        j.type(household);
        j.press(Qt::Key_Return);
        const QString refusal = QStringLiteral("You can't save the document over itself or inside itself.");
        j.waitForWindow(refusal);
        const QString shown = j.visibleTexts().join(" | ");
        EXPECT_FALSE(shown.contains(QStringLiteral("backup"))) << shown.toStdString();
        j.button("OK");
        j.waitForWindowToClose(refusal);
        j.waitForWindow("Save As...");
        j.field("File name:");
        j.type(elsewhere);
        j.press(Qt::Key_Return);
        j.waitForQuit();
    });
    EXPECT_EQ(j.db(elsewhere).value("SELECT toFrom FROM entries WHERE amount = -48.2").toString(),
        QStringLiteral("Severn Trent Water"));
    EXPECT_TRUE(QFileInfo(household + QStringLiteral("/Accounts.db")).isDir()) << "the package is left as it is";
}

namespace {

// A deposit typed by keys into its sheet and left unanswered: the Entry menu by the keyboard, Tab to the amount, Tab
// to the payee. With kit sheets the sheet is the kit's own.
void typeDepositAndLeaveItOpen(Journey& j, bool kitSheets, const QString& amount, const QString& from)
{
    if (kitSheets)
        j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
    j.menuByKeys({ "Entry", "New Deposit..." });
    j.waitForWindow("Deposit");
    EXPECT_EQ(j.gui([] { return !VELMSheetService::sheets().isEmpty(); }), kitSheets);
    typeWithTabs(j, QStringLiteral("\t%1\t%2").arg(amount, from));
}

} // namespace

// Quit while the Deposit sheet holds a typed amount and payee, the window system's sheet or the kit's own: the
// program stays with the sheet in front as it was (once the sheet was cancelled and the program quit, the typing
// gone); Return then stores the entry and Quit saves it.
TEST(UnsavedWorkJourney, QuitWaitsForASheetStillBeingFilled)
{
    for (const bool kitSheets : { false, true }) {
        SCOPED_TRACE(kitSheets ? "the kit's sheet" : "the window system's sheet");
        Journey j;
        j.session([&] {
            makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
            typeDepositAndLeaveItOpen(j, kitSheets, "2750.00", "Yorkshire Building Society");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            QTest::qWait(500);
            ASSERT_TRUE(j.running());
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Deposit"));
            EXPECT_TRUE(j.showsText("Yorkshire Building Society")) << j.visibleTexts().join(" | ").toStdString();
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Deposit");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        });
        EXPECT_DOUBLE_EQ(
            j.db().value("SELECT amount FROM entries WHERE toFrom = 'Yorkshire Building Society'").toDouble(), 2750.0);
    }
}

// The document window's close box, or File > Close, while the Deposit sheet holds a typed amount and payee (closing
// the window quits, as the preference is by default): the window stays with the sheet in front and nothing typed is
// lost.
TEST(UnsavedWorkJourney, TheWindowsCloseBoxWaitsForASheetStillBeingFilled)
{
    for (const bool kitSheets : { false, true }) {
        SCOPED_TRACE(kitSheets ? "the kit's sheet" : "the window system's sheet");
        Journey j;
        j.session([&] {
            makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
            typeDepositAndLeaveItOpen(j, kitSheets, "187500.00", "Knight Frank LLP");
            // File > Close is out of reach under the sheet, by its keys as by the menu.
            j.shortcut(QKeySequence::Close);
            QTest::qWait(500);
            ASSERT_TRUE(j.running()) << "File > Close's keys ended the program under the sheet";
            for (const Journey::MenuEntry& menu : j.menuBarEntries())
                EXPECT_FALSE(menu.title == QStringLiteral("File") && menu.enabled) << "File > Close in reach";
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Deposit"));
            j.close("Household");
            QTest::qWait(500);
            ASSERT_TRUE(j.running()) << "the close box ended the program under the sheet";
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Deposit"));
            EXPECT_TRUE(j.showsText("Knight Frank LLP")) << j.visibleTexts().join(" | ").toStdString();
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Deposit");
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
            j.waitForQuit();
        });
        EXPECT_DOUBLE_EQ(
            j.db().value("SELECT amount FROM entries WHERE toFrom = 'Knight Frank LLP'").toDouble(), 187500.0);
    }
}

// The session ends (a signal, or the session manager asking for the work to be kept with no one to answer) while the
// Deposit sheet holds typed work: what the sheet holds is kept, unstored, as the program keeps other unsaved work, and
// the next start's Restore offers the sheet back open as it was; its OK stores it (once it was gone without a word).
TEST(UnsavedWorkJourney, TheSessionsEndKeepsWhatASheetHoldsForTheNextStart)
{
    for (const bool bySignal : { true, false }) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "the session manager");
        Journey j;
        j.session([&] {
            makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
            enterEntry(j, "New Debit...", { { "Amount:", "1385.40" }, { "To:", "Yorkshire Water" } });
            typeDepositAndLeaveItOpen(j, !bySignal, "2750.00", "Yorkshire Building Society");
            if (bySignal)
                ::kill(::getpid(), SIGTERM);
            else
                j.gui([] { QGuiApplicationPrivate::instance()->commitData(); });
            j.waitForQuit();
        });
        // What was answered is saved; the sheet's work waits for the person.
        EXPECT_EQ(j.db().value("SELECT toFrom FROM entries").toString(), QStringLiteral("Yorkshire Water"));
        j.session([&] {
            j.waitForWindow("The document \"Household\" has changes that were not saved.");
            j.button("Restore");
            j.waitForWindow("Deposit");
            j.waitUntil([&] { return j.showsText("Yorkshire Building Society"); }, "the sheet as it was left");
            EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 1) << "the sheet stored at the end";
            j.button("OK");
            waitForSheetToClose(j, "Deposit");
            j.waitUntil([&] { return j.showsText("Yorkshire Building Society"); }, "the entry in the register");
        });
        EXPECT_DOUBLE_EQ(
            j.db().value("SELECT amount FROM entries WHERE toFrom = 'Yorkshire Building Society'").toDouble(), 2750.0);
    }
}
