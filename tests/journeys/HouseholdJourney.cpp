// The household: a new document made from the launch window, accounts and entries put in through the menus and
// sheets, then the program started again and the stored rows read.

#include "journeys/JourneyHarness.h"

#include <gtest/gtest.h>

using journey::Journey;

TEST(HouseholdJourney, NewDocumentWithAnAccountIsKeptAndReopened)
{
    Journey j;
    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        j.button("New Accounts Document");
        j.waitForWindow("Create Accounts Document");
        j.type("Household");
        j.press(Qt::Key_Return);
        // A new document asks for its first account at once.
        j.waitForWindow("Account Settings");
        j.field("Name:");
        j.type("Checking");
        j.field("Starting Balance:");
        j.type("1000");
        j.button("OK");
        j.waitForWindowToClose("Account Settings");
    });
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
