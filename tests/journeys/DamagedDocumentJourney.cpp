// A document whose register table went missing while the program was not running (another program, a broken copy):
// opened again, the program says the document is damaged and offers the repair, which names what cannot come back
// before it writes, instead of showing empty registers as if nothing were wrong.

#include "journeys/JourneySteps.h"

#include <QFile>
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
    EXPECT_EQ(repaired.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'").toInt(), 1);
    EXPECT_EQ(repaired.value("SELECT count(*) FROM accounts WHERE name = 'Checking'").toInt(), 1);
}
