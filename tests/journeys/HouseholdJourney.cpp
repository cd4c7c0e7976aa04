// The household: a new document made from the launch window, accounts and entries put in through the menus and
// sheets, then the program started again and the stored rows read.

#include "journeys/HouseholdBooks.h"
#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using journey::Journey;
using namespace journey;


TEST(HouseholdJourney, NewDocumentWithAnAccountIsKeptAndReopened)
{
    Journey j;
    j.session([&] { makeDocument(j, "Household", "Checking", "1000.00"); });
    ASSERT_EQ(j.packages().size(), 1);
    EXPECT_TRUE(j.packages().first().endsWith("/Documents/Household.lwaccounts")) << j.packages().first().toStdString();
    {
        const journey::Database db = j.db();
        const auto accounts = db.query("SELECT name, startingBalance FROM accounts");
        ASSERT_EQ(accounts.size(), 1);
        EXPECT_EQ(accounts[0][0].toString(), "Checking");
        EXPECT_DOUBLE_EQ(accounts[0][1].toDouble(), 1000.0);
    }
    // Started again, the program opens the document it had open when it quit.
    j.session([&] { j.waitForWindow("Household"); });
}

TEST(HouseholdJourney, AccountsEntriesTransferEditAndRemovalAreStored)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Checking", "1000.00");
        addAccount(j, "Savings");
        j.click("Checking");

        enterEntry(j, "New Deposit...",
            { { "Amount:", "2500.00" }, { "From:", "Employer" }, { "Description:", "Salary" }, { "Category:", "Wages" } });
        enterCheck(j, "101", { { "Amount:", "45.50" }, { "To:", "Grocer" }, { "Category:", "Food" } });
        // The payee typed again is completed from the first, its category with it; the next check number is offered.
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.click("Check #:");
        j.field("To:");
        j.type("Gro");
        j.press(Qt::Key_Tab);
        j.field("Amount:");
        j.type("30.25");
        j.button("OK");
        enterEntry(j, "New Transfer Out...", { { "Amount:", "200.00" }, { "Description:", "Rainy day" } });

        // An edit: the first grocer entry costs more.
        j.click("101");
        j.menu({ "Entry", "Change Entry..." });
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("47.50");
        j.button("OK");
        // A removal: the second grocer entry.
        j.click("-$ 30.25");
        j.menu({ "Entry", "Remove Entry" });
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove this Entry?");
    });
    // Started again, the program opens the document and the account it had open when it quit.
    j.session([&] {
        j.waitForWindow("Household:  Checking");
        EXPECT_TRUE(j.showsText("$ 3,252.50")) << j.visibleTexts().join(" | ").toStdString();
    });

    expectHouseholdBooks(j.db());
}
