// Folders and smart folders as a person keeps them: made from the Account menu, left for the whole account, chosen
// again by name, renamed and removed; then the register of every account together and its summary.

#include "journeys/JourneySteps.h"

#include <gtest/gtest.h>

using namespace journey;

TEST(FoldersJourney, FolderAndSmartFolderMadeLeftReachedEditedAndRemoved)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Folders", "Checking", "100.00");
        addAccount(j, "Savings", "40.00");
        enterEntry(j, "New Deposit...", { { "Amount:", "15.00" }, { "From:", "Interest" } });
        showAccount(j, "Folders", "Checking");
        enterEntry(j, "New Deposit...", { { "Amount:", "250.00" }, { "From:", "Employer" } });

        // A folder: made (the register then shows it), an entry filed in it, left, chosen again and renamed.
        makeFolder(j, "Bills");
        // The title names the folder shown, and names it no more once the whole account is shown again.
        j.waitForWindow("Folders:  Checking:  Bills");
        enterEntry(j, "New Debit...", { { "Amount:", "80.00" }, { "To:", "Power Company" } });
        EXPECT_FALSE(j.showsText("Employer")) << "the folder shows only its own entries";
        j.menu({ "Account", "Show Folder", "All Entries" });
        j.waitUntil([&] { return j.showsText("Employer"); }, "the whole account to show again");
        j.waitForWindow("Folders:  Checking");
        EXPECT_FALSE(j.menuItemEnabled({ "Account", "Edit Folder..." }));
        j.menu({ "Account", "Show Folder", "Bills" });
        j.waitUntil([&] { return !j.showsText("Employer"); }, "the folder to show alone");
        EXPECT_TRUE(j.showsText("Power Company"));
        j.menu({ "Account", "Edit Folder..." });
        j.waitForWindow("Folder Name:");
        j.field("Folder Name:");
        j.type("Utilities");
        j.button("OK");
        j.waitForWindowToClose("Folder Name:");
        j.waitForWindow("Folders:  Checking:  Utilities");

        // A smart folder (its condition as offered: dated today): made with its name, left, chosen again, renamed.
        j.menu({ "Account", "New Smart Folder..." });
        j.waitForWindow("Smart Folder");
        j.field("Smart Folder Name:");
        j.type("Today");
        j.button("OK");
        j.waitForWindowToClose("Smart Folder");
        j.menu({ "Account", "Show Folder", "All Entries" });
        EXPECT_FALSE(j.menuItemEnabled({ "Account", "Edit Smart Folder..." }));
        j.menu({ "Account", "Show Folder", "Today" });
        j.waitUntil([&] { return j.showsText("Employer"); }, "the smart folder to show today's entries");
        j.waitForWindow("Folders:  Checking:  Today");
        j.menu({ "Account", "Edit Smart Folder..." });
        j.waitForWindow("Smart Folder");
        j.field("Smart Folder Name:");
        j.type("Entered Today");
        j.button("OK");
        j.waitForWindowToClose("Smart Folder");
        EXPECT_GT(j.mousePresses(), 0) << "the clicks are counted, as the journey by keys alone expects none";
    });
    {
        const Database db = j.db();
        EXPECT_EQ(db.column("SELECT name FROM folders"), QVariantList({ QString("Utilities") }));
        EXPECT_EQ(db.column("SELECT name FROM filters WHERE name LIKE '%Today'"), QVariantList({ QString("Entered Today") }));
        EXPECT_EQ(db.value("SELECT e.toFrom FROM entries e JOIN folders f ON f.creator = e.folderCreator AND "
                           "f.number = e.folderNumber")
                      .toString(),
            "Power Company");
    }

    // Started again, both are still there to be chosen by their new names, and both are removed.
    j.session([&] {
        j.waitForWindow("Folders:  Checking");
        j.menu({ "Account", "Show Folder", "Utilities" });
        j.waitUntil([&] { return !j.showsText("Employer"); }, "the folder to show alone");
        j.menu({ "Account", "Remove Folder..." });
        j.waitForWindow("Are you sure you want to permanently remove the selected Folder?");
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove the selected Folder?");
        j.menu({ "Account", "Show Folder", "Entered Today" });
        j.menu({ "Account", "Remove Smart Folder..." });
        j.waitForWindow("Are you sure you want to permanently remove the selected Smart Folder?");
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove the selected Smart Folder?");
        EXPECT_FALSE(j.menuItemEnabled({ "Account", "Edit Smart Folder..." }));

        // Every account's entries together, and their summary.
        j.menu({ "Account", "All Accounts" });
        j.waitUntil([&] { return j.showsText("Employer") && j.showsText("Interest"); },
            "the all-accounts register to list both accounts' entries");
        EXPECT_FALSE(j.showsText("Power Company")) << "the removed folder's entry is gone";
        // The summary tab adds up every account: 100 + 250 in Checking, 40 + 15 in Savings.
        j.click("Summary");
        j.waitUntil([&] { return j.showsText("Deposits Total:"); }, "the all-accounts summary");
        const QStringList figures = j.visibleTexts();
        // A figure follows its label (an account's balance follows its name in the accounts list).
        const auto figure = [&](const QString& label) {
            for (qsizetype i = 0; i + 1 < figures.size(); ++i)
                if (figures[i].trimmed() == label)
                    return figures[i + 1].trimmed();
            return QString();
        };
        EXPECT_EQ(figure("Balance:"), "$ 405.00") << figures.join(" | ").toStdString();
        EXPECT_EQ(figure("Starting Balance:"), "$ 140.00");
        EXPECT_EQ(figure("Deposits Total:"), "$ 265.00");
        EXPECT_EQ(figure("Debits Total:"), "$ 0.00");
        EXPECT_EQ(figure("Entries:"), "2");
        EXPECT_EQ(figure("Checking"), "$ 350.00");
        EXPECT_EQ(figure("Savings"), "$ 55.00");
        j.click("Entries");
        showAccount(j, "Folders", "Savings");
    });
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM folders").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM filters WHERE name LIKE '%Today'").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM removedfilters").toInt(), 1);
    // The folder's entries go with it, each leaving its tombstone; the account's own entry stays.
    EXPECT_EQ(db.column("SELECT toFrom FROM entries ORDER BY toFrom"),
        QVariantList({ QString("Employer"), QString("Interest") }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM removedentries").toInt(), 1);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 350.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Savings'").toDouble(), 55.00);
}
