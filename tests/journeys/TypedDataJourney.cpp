// What a person types is what is kept: a date typed as the field shows it and a calculation in an amount, put in
// through the Entry menu's sheet, the program quit and started again.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace journey;

TEST(TypedDataJourney, ATypedDateAndACalculationAreKeptAsTyped)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Typed", "Checking");

        // The sheet opens with the date field's first element selected; the date is typed as the field shows it
        // (day, month by name, year), then the amount as a calculation.
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.type("9 Apr 2023");
        j.field("Amount:");
        j.type("=12.50*3+4");
        j.field("From:");
        j.type("Employer");
        j.button("OK");
    });
    j.session([&] { j.waitForWindow("Typed"); });

    const journey::Database db = j.db();
    const auto deposit = db.query("SELECT date, amount FROM entries WHERE amount > 0");
    ASSERT_EQ(deposit.size(), 1);
    EXPECT_EQ(deposit[0][0].toLongLong(), 20230409);
    EXPECT_DOUBLE_EQ(deposit[0][1].toDouble(), 41.50);
}

namespace {

// A person's paste of a text copied elsewhere, into whatever has the keyboard.
void paste(Journey& j, const QString& text)
{
    j.gui([text] { QApplication::clipboard()->setText(text); });
    j.shortcut(QKeySequence::Paste);
}

// The word an amount too large to keep brings up, answered; the field it was typed into has the keyboard again.
void answerTooLarge(Journey& j, const QString& typed)
{
    const QString statement = QStringLiteral("The amount \u201C%1\u201D is too large.").arg(typed);
    j.waitForWindow(statement);
    EXPECT_TRUE(j.showsText("Amounts are kept to the cent up to $ 9,999,999,999,999.99, either way. Correct it, or "
                            "type a smaller amount."));
    j.button("OK");
    j.waitForWindowToClose(statement);
}

// The entry sheet has gone and the register is in front again (the register shows a Deposit button of its own).
void sheetClosed(Journey& j)
{
    j.waitUntil([&] { return j.frontWindowTitle().startsWith("Typed"); }, "the sheet to close");
}

} // namespace

// What a person types is kept as typed or refused with a word, never changed: an amount beyond what is kept to the
// cent is refused by the entry sheet and by the account's starting balance, which takes keys as the sheet's amount
// does, and a long text pasted into an account's name, a payee, a description or the notes is kept whole.
TEST(TypedDataJourney, WhatCannotBeKeptIsRefusedAndLongTextsAreKeptWhole)
{
    struct Amount {
        QString typed;
        std::optional<double> kept; // none: refused
    };
    const Amount amounts[] = {
        { "99999999999999999.99", std::nullopt },
        { "=1e20", std::nullopt },
        { "10000000000000.00", std::nullopt },
        { "9999999999999.99", 9999999999999.99 },
        { "=2.5*4", 10.00 },
        { "1e308", std::nullopt }, // typed as the field filters it: the amount the starting balance is compared with
    };
    const QString name = QString(40000, QLatin1Char('N'));
    const QString payee = QString(40000, QLatin1Char('P'));
    const QString description = QString(33000, QLatin1Char('D'));
    const QString notes = QString(50000, QLatin1Char('n'));
    Journey j;
    j.session([&] {
        makeDocument(j, "Typed", "Checking");
        for (const Amount& amount : amounts) {
            SCOPED_TRACE(amount.typed.toStdString());
            j.menu({ "Entry", "New Deposit..." });
            j.waitForWindow("Deposit");
            j.field("Amount:");
            j.type(amount.typed);
            j.field("From:");
            j.type(amount.typed);
            const bool filtered = amount.typed == "1e308";
            if (amount.kept || filtered) {
                j.button("OK");
                sheetClosed(j);
                continue;
            }
            answerTooLarge(j, amount.typed);
            // The sheet's OK keeps the sheet and says it again; Cancel leaves it.
            j.button("OK");
            answerTooLarge(j, amount.typed);
            EXPECT_EQ(j.frontWindowTitle().toStdString(), "Deposit");
            j.button("Cancel");
            sheetClosed(j);
        }

        // The starting balance refuses what the sheet's amount refuses, and takes keys as it does.
        j.menu({ "Account", "New Account..." });
        j.waitForWindow("Account Settings");
        j.field("Starting Balance:");
        j.type("99999999999999999.99");
        j.button("OK");
        answerTooLarge(j, "99999999999999999.99");
        EXPECT_EQ(j.frontWindowTitle().toStdString(), "Account Settings");
        j.field("Starting Balance:");
        j.type("1e308");
        j.field("Name:");
        paste(j, name);
        j.button("OK");
        j.waitForWindowToClose("Account Settings");

        // Long texts, pasted.
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        j.field("Amount:");
        j.type("1.00");
        j.field("From:");
        paste(j, payee);
        j.field("Description:");
        paste(j, description);
        j.click("Notes");
        paste(j, notes);
        j.button("OK");
        sheetClosed(j);
    });

    const Database db = j.db();
    for (const Amount& amount : amounts) {
        SCOPED_TRACE(amount.typed.toStdString());
        const QVariantList kept = db.column("SELECT amount FROM entries WHERE toFrom = ?", { amount.typed });
        if (amount.typed == "1e308")
            continue;
        if (!amount.kept) {
            EXPECT_TRUE(kept.isEmpty()) << "a refused amount was stored as " << kept.value(0).toDouble();
            continue;
        }
        ASSERT_EQ(kept.size(), 1);
        EXPECT_DOUBLE_EQ(kept[0].toDouble(), *amount.kept);
    }
    const double filtered = db.value("SELECT amount FROM entries WHERE toFrom = '1e308'").toDouble();
    EXPECT_GT(filtered, 0);
    EXPECT_LE(filtered, 9999999999999.99);
    const auto account = db.query("SELECT name, startingBalance FROM accounts WHERE name <> 'Checking'");
    ASSERT_EQ(account.size(), 1);
    EXPECT_EQ(account[0][0].toString().size(), name.size());
    EXPECT_TRUE(account[0][0].toString() == name);
    EXPECT_EQ(account[0][1].toDouble(), filtered) << "the starting balance takes keys as the sheet's amount";
    const auto texts = db.query("SELECT toFrom, description, notes FROM entries WHERE amount = 1");
    ASSERT_EQ(texts.size(), 1);
    const QString pasted[] = { payee, description, notes };
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(texts[0][column].toString().size(), pasted[column].size()) << "column " << column;
        EXPECT_TRUE(texts[0][column].toString() == pasted[column]) << "column " << column;
    }
}

// Starting balances typed as large as a person can, "1e308" among them (the field takes its keys as every amount does),
// are stored within what is kept to the cent, and the drawer's Total shows their sum to the cent.
TEST(TypedDataJourney, TheDrawersTotalAddsTheLargestStartingBalances)
{
    const QStringList accounts { "Checking", "Savings", "Holiday", "Pension" };
    const QStringList typed { "1e308", "1e308", "9999999999999.99", "9999999999999.99" };
    // The digits of a figure as shown: "$ 1,234.56" is 123456 cents.
    const auto cents = [](QString shown) { return shown.remove(QRegularExpression(QStringLiteral("[^0-9]"))).toLongLong(); };
    Journey j;
    j.session([&] {
        makeDocument(j, "Large", accounts[0], typed[0]);
        for (int account = 1; account < accounts.size(); ++account)
            addAccount(j, accounts[account], typed[account]);
        showDrawer(j);
        // The figures the drawer shows after each account's name and after its Total label, once it has worked them out.
        QString total;
        QStringList texts;
        j.waitUntil([&] {
            texts = j.visibleTexts();
            const qsizetype label = texts.lastIndexOf("Total:");
            total = label >= 0 ? texts.value(label + 1) : QString();
            return !total.trimmed().isEmpty();
        }, "the drawer's Total");
        long long sum = 0;
        for (const QString& account : accounts) {
            const qsizetype row = texts.indexOf(QRegularExpression(QStringLiteral("\\s*%1").arg(account)));
            ASSERT_GE(row, 0) << account.toStdString();
            sum += cents(texts.value(row + 1));
        }
        EXPECT_EQ(cents(total), sum) << "the Total shows " << total.toStdString();
        EXPECT_EQ(cents(total), 2 * 999999999999999LL + 2 * cents(texts.value(texts.indexOf(QRegularExpression("\\s*Checking")) + 1)));
    });
    const Database db = j.db();
    for (int account = 0; account < accounts.size(); ++account) {
        SCOPED_TRACE(accounts[account].toStdString());
        const double stored = db.value("SELECT startingBalance FROM accounts WHERE name = ?", { accounts[account] }).toDouble();
        if (typed[account] == "1e308") {
            EXPECT_GT(stored, 0);
            EXPECT_LE(stored, 9999999999999.99);
        } else {
            EXPECT_EQ(stored, 9999999999999.99);
        }
    }
}
