// What the program keeps between starts and what it refuses without ending: the next check number after a quit, a
// category name with a ':' typed into it, and the account shown after its own settings hide it.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

// Check 101 written, another account made and Checking chosen again, the program quit: started again, the debit
// sheet offers check 102, and the stored view preferences keep 101 as the last check number.
TEST(StoredRecordsJourney, TheNextCheckNumberFollowsTheLastOneAfterARestart)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Records", "Checking");
        enterCheck(j, "101", { { "Amount:", "45.50" } });
        // The register itself shows "Debit" (its button), so the sheet's end is the register coming to the front (its
        // title names no account while it has only one).
        j.waitUntil([&] { return j.frontWindowTitle() == "Records"; }, "the debit sheet closed");
        addAccount(j, "Savings");
        j.click("Checking");
        j.waitForWindow("Records:  Checking");
    });
    j.session([&] {
        j.waitForWindow("Records:  Checking");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.click("Check #:");
        j.field("Check #:");
        EXPECT_EQ(j.focusedText(), QStringLiteral("102"));
        j.button("Cancel");
        j.waitUntil([&] { return j.frontWindowTitle() == "Records:  Checking"; }, "the debit sheet closed");
    });
    EXPECT_EQ(j.db().value("SELECT checkNumber FROM entries WHERE amount = -45.5").toInt(), 101);
}

// Preferences > Categories: a ':' typed into a category's name is refused with the alert, which OK ends; the program
// goes on, and the name kept has no ':'.
TEST(StoredRecordsJourney, AColonInACategoryNameIsRefusedWithoutEndingTheProgram)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Records", "Checking");
        j.menu({ "Ledgerwick", "Preferences…" });
        j.waitForWindow("Preferences");
        j.click("Categories");
        j.doubleClick("Auto");
        j.type("a:");
        j.waitForWindow("The ':' character is reserved and can't be used in Category names.");
        j.button("OK");
        j.waitForWindowToClose("The ':' character is reserved and can't be used in Category names.");
        ASSERT_TRUE(j.running());
        j.waitForWindow("Preferences");
        j.button("OK");
        j.waitForWindowToClose("Preferences");
        ASSERT_TRUE(j.running());
    });
    const journey::Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM categories WHERE name LIKE '%:%'").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM categories WHERE name = 'Auto'").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM categories WHERE name = 'a'").toInt(), 1);
}

// The account shown hidden through its own settings: the first listed account is shown instead, and is the one the
// program shows when started again.
TEST(StoredRecordsJourney, HidingTheAccountShownShowsTheFirstListedOne)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Records", "Checking");
        addAccount(j, "Savings");
        j.waitForWindow("Records:  Savings");
        j.menu({ "Account", "Edit Account..." });
        j.waitForWindow("Account Settings");
        j.click("Show Account in the Accounts list");
        j.button("OK");
        j.waitForWindowToClose("Account Settings");
        j.waitForWindow("Records:  Checking");
    });
    j.session([&] { j.waitForWindow("Records:  Checking"); });
    EXPECT_EQ(j.db().value("SELECT hidden FROM accounts WHERE name = 'Savings'").toInt(), 1);
}
