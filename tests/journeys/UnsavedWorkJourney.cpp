// Work typed into a document is never lost to the package going bad or to the program's end: another program
// damages the open package and the program names it and saves the work whole elsewhere; the desktop's SIGTERM saves
// what it can and ends; a program killed with unsaved work offers it back at the next opening.

#include "journeys/JourneySteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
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

const QString damagedStatement
    = QStringLiteral("The document \"Household\" can't be saved because its database is damaged.");

} // namespace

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

// Killed with an entry typed since the last save: the next start offers it back, Restore puts it in the document,
// and it is stored in the package; a start after a clean Quit offers nothing.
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
