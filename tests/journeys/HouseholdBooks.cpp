/*
 * Builds a small set of accounts through the program's own menus and sheets, and checks the rows
 * and balances such a household leaves in the database. The two halves share fixed names and
 * amounts, so a figure changed in one must change in the other. The check reads only the database,
 * so a journey that enters the same household by another route can use it too.
 */
#include "journeys/HouseholdBooks.h"

#include "journeys/JourneySteps.h"

#include <QDate>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

namespace journey {

void makeHouseholdBooks(Journey& j, const QString& document)
{
    makeDocument(j, document, "Checking", "1000.00");
    addAccount(j, "Savings");
    // The entries below are expected under Checking, so it is shown again after Savings is added.
    showAccount(j, document, "Checking");
    enterEntry(j, "New Deposit...",
        { { "Amount:", "2500.00" }, { "From:", "Employer" }, { "Description:", "Salary" }, { "Category:", "Wages" } });
    enterCheck(j, "101", { { "Amount:", "47.50" }, { "To:", "Grocer" }, { "Category:", "Food" } });
    enterEntry(j, "New Transfer Out...", { { "Amount:", "200.00" }, { "Description:", "Rainy day" } });
    showDrawer(j);
}

void expectHouseholdBooks(const Database& db)
{
    const auto number = [&](const QString& account) {
        return db.value("SELECT number FROM accounts WHERE name = ?", { account }).toLongLong();
    };
    const qint64 checking = number("Checking");
    const qint64 savings = number("Savings");
    const auto category = [&](const QVariant& categoryNumber) {
        return db.value("SELECT name FROM categories WHERE number = ?", { categoryNumber }).toString();
    };
    // Dates are stored as yyyyMMdd numbers. Each row must equal this latest date, and the latest
    // must be the current day, which together put all four rows on today.
    const qint64 today = db.value("SELECT MAX(date) FROM entries").toLongLong();
    const auto rows = db.query("SELECT accountNumber, date, amount, checkNumber, description, toFrom, categoryNumber, "
                               "linkedAccountNumber FROM entries ORDER BY accountNumber, amount");
    // Stops here on a wrong count, since the loop below indexes expected by row.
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
    // Checking comes first whichever account number is lower, because false sorts before true;
    // then amounts ascend: -200.00, -47.50, 2500.00, and last the 200.00 in Savings.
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
        // Zero marks an ordinary entry, checked by its category; a transfer half is checked by its
        // link instead.
        if (want.linkedAccount == 0)
            EXPECT_EQ(category(row[6]).toStdString(), want.category);
        else
            EXPECT_EQ(row[7].toLongLong(), want.linkedAccount);
    }
    EXPECT_EQ(QDate::fromString(QString::number(today), "yyyyMMdd"), QDate::currentDate());
    // 1000.00 + 2500.00 - 47.50 - 200.00 = 3252.50.
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 3252.50);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Savings'").toDouble(), 200.00);
}

} // namespace journey
