// The household: a new document made from the launch window, accounts and entries put in through the menus and
// sheets, then the program started again and the stored rows read.

#include "journeys/JourneyHarness.h"

#include <QDate>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

using journey::Journey;

namespace {

// The launch window's New, the panel answered with the name, and the first account the new document asks for.
void makeHousehold(Journey& j)
{
    j.close("What's New in Ledgerwick 2");
    j.button("New Accounts Document");
    j.waitForWindow("Create Accounts Document");
    j.type("Household");
    j.press(Qt::Key_Return);
    j.waitForWindow("Account Settings");
    j.field("Name:");
    j.type("Checking");
    j.field("Starting Balance:");
    j.type("1000");
    j.button("OK");
    j.waitForWindowToClose("Account Settings");
}

} // namespace

TEST(HouseholdJourney, NewDocumentWithAnAccountIsKeptAndReopened)
{
    Journey j;
    j.session([&] { makeHousehold(j); });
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

// An entry through the Entry menu's sheet: the fields named by their labels, in the order a person fills them.
void enterEntry(Journey& j, const QStringList& menuItem, const QList<QPair<QString, QString>>& fields)
{
    j.menu(menuItem);
    j.waitForWindow(menuItem.last().contains("Deposit") || menuItem.last().contains("In") ? "Deposit" : "Debit");
    for (const auto& [label, text] : fields) {
        j.field(label);
        j.type(text);
    }
    j.button("OK");
}

TEST(HouseholdJourney, AccountsEntriesTransferEditAndRemovalAreStored)
{
    Journey j;
    j.session([&] {
        makeHousehold(j);
        j.menu({ "Account", "New Account..." });
        j.waitForWindow("Account Settings");
        j.field("Name:");
        j.type("Savings");
        j.button("OK");
        j.waitForWindowToClose("Account Settings");
        j.click("Checking");

        enterEntry(j, { "Entry", "New Deposit..." },
            { { "Amount:", "2500.00" }, { "From:", "Employer" }, { "Description:", "Salary" }, { "Category:", "Wages" } });
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.click("Check #:");
        j.field("Check #:");
        j.type("101");
        j.field("Amount:");
        j.type("45.50");
        j.field("To:");
        j.type("Grocer");
        j.field("Category:");
        j.type("Food");
        j.button("OK");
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
        enterEntry(j, { "Entry", "New Transfer Out..." }, { { "Amount:", "200.00" }, { "Description:", "Rainy day" } });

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

    const journey::Database db = j.db();
    const auto number = [&](const QString& account) {
        return db.value("SELECT number FROM accounts WHERE name = ?", { account }).toLongLong();
    };
    const qint64 checking = number("Checking");
    const qint64 savings = number("Savings");
    const auto category = [&](const QVariant& categoryNumber) {
        return db.value("SELECT name FROM categories WHERE number = ?", { categoryNumber }).toString();
    };
    const qint64 today = db.value("SELECT MAX(date) FROM entries").toLongLong();
    const auto rows = db.query("SELECT accountNumber, date, amount, checkNumber, description, toFrom, categoryNumber, "
                               "linkedAccountNumber FROM entries ORDER BY accountNumber, amount");
    ASSERT_EQ(rows.size(), 4);
    struct Expected {
        qint64 account;
        double amount;
        int check; // -1: none
        std::string description, toFrom, category;
        qint64 linkedAccount; // for the halves of a transfer
    };
    // Both halves of the transfer name the other account and are linked to it.
    const std::vector<Expected> expected {
        { checking, -200.00, -1, "Rainy day", "Savings", "", savings },
        { checking, -47.50, 101, "", "Grocer", "Food", 0 },
        { checking, 2500.00, -1, "Salary", "Employer", "Wages", 0 },
        { savings, 200.00, -1, "Rainy day", "Checking", "", checking },
    };
    std::vector<QVariantList> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end(), [&](const QVariantList& a, const QVariantList& b) {
        return std::make_pair(a[0].toLongLong() != checking, a[2].toDouble())
            < std::make_pair(b[0].toLongLong() != checking, b[2].toDouble());
    });
    for (size_t i = 0; i < sorted.size(); ++i) {
        const QVariantList& row = sorted[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(QVariant(row).toStringList().join(" | ").toStdString());
        EXPECT_EQ(row[0].toLongLong(), want.account);
        EXPECT_EQ(row[1].toLongLong(), today);
        EXPECT_DOUBLE_EQ(row[2].toDouble(), want.amount);
        EXPECT_EQ(row[3].toInt(), want.check);
        EXPECT_EQ(row[4].toString().toStdString(), want.description);
        EXPECT_EQ(row[5].toString().toStdString(), want.toFrom);
        if (want.linkedAccount == 0)
            EXPECT_EQ(category(row[6]).toStdString(), want.category);
        else
            EXPECT_EQ(row[7].toLongLong(), want.linkedAccount);
    }
    EXPECT_EQ(QDate::fromString(QString::number(today), "yyyyMMdd"), QDate::currentDate());
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 3252.50);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Savings'").toDouble(), 200.00);
}
