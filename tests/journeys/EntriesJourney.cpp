// Entries as a person keeps them over days: the check numbers carried across a restart, a duplicated transfer, and
// entries made one after another with the sheets' rapid buttons.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKPopUpButton.h"
#include "interface/views/VELMAccountIconImages.h"
#include "model/LGRAccount.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace journey;

// The next check number survives a restart (once the sheet offered 1 after the program was started again).
TEST(EntriesJourney, CheckNumbersGoOnAfterARestart)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Checks", "Checking", "100.00");
        enterCheck(j, "101", { { "Amount:", "10.00" }, { "To:", "Baker" } });
    });
    j.session([&] {
        j.waitForWindow("Checks");
        j.click("Checking");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.click("Check #:");
        j.field("Check #:");
        EXPECT_EQ(j.focusedText(), "102");
        j.button("Cancel");
        enterCheck(j, QString(), { { "Amount:", "5.00" }, { "To:", "Butcher" } });
    });
    const QVariantList numbers = j.db().column("SELECT checkNumber FROM entries ORDER BY checkNumber");
    EXPECT_EQ(numbers, QVariantList({ 101, 102 }));
}

TEST(EntriesJourney, DuplicatedTransferStaysBetweenItsTwoAccounts)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Transfers", "Checking", "500.00");
        addAccount(j, "Savings");
        addAccount(j, "Holiday");
        j.click("Checking");
        j.menu({ "Entry", "New Transfer Out..." });
        j.waitForWindow("Debit");
        j.choose("To Account:", "Savings");
        j.field("Amount:");
        j.type("75.00");
        j.field("Description:");
        j.type("Monthly saving");
        j.button("OK");
        j.click("Monthly saving");
        // The copy opens in the sheet, to be changed or taken as it is.
        j.menu({ "Entry", "Duplicate Entry" });
        j.waitForWindow("Debit");
        EXPECT_TRUE(j.showsText("Savings")) << j.visibleTexts().join(" | ").toStdString();
        j.button("OK");
    });
    const Database db = j.db();
    const auto account = [&](const char* name) {
        return db.value("SELECT number FROM accounts WHERE name = ?", { name }).toLongLong();
    };
    const auto rows = db.query("SELECT accountNumber, amount, linkedAccountNumber, linkedEntryNumber, number FROM entries "
                               "WHERE description = 'Monthly saving'");
    ASSERT_EQ(rows.size(), 4);
    int out = 0, in = 0;
    for (const auto& row : rows) {
        if (row[0].toLongLong() == account("Checking")) {
            ++out;
            EXPECT_DOUBLE_EQ(row[1].toDouble(), -75.00);
            EXPECT_EQ(row[2].toLongLong(), account("Savings"));
        } else {
            ++in;
            EXPECT_EQ(row[0].toLongLong(), account("Savings"));
            EXPECT_DOUBLE_EQ(row[1].toDouble(), 75.00);
            EXPECT_EQ(row[2].toLongLong(), account("Checking"));
        }
        // Each half is linked to an entry that links back to it.
        const qint64 partner = row[3].toLongLong();
        EXPECT_EQ(db.value("SELECT linkedEntryNumber FROM entries WHERE number = ?", { partner }).toLongLong(),
            row[4].toLongLong());
    }
    EXPECT_EQ(out, 2);
    EXPECT_EQ(in, 2);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 350.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Savings'").toDouble(), 150.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Holiday'").toDouble(), 0.00);
}

// The sheets' rapid buttons: an untouched deposit sheet turned into a debit stores nothing; the debit typed into the
// sheet it opened (its amount a sum, "=12.50+7.25*2", worked out) is stored as the next sheet opens.
TEST(EntriesJourney, RapidEntryStoresOnlyWhatWasTypedWithASumWorkedOut)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Sums", "Checking");
        j.menu({ "Entry", "New Deposit..." });
        j.waitForWindow("Deposit");
        // Each rapid button says what it does, to the pointer and to a screen reader.
        const QStringList said = j.gui([] {
            QStringList texts;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == "Deposit")
                    for (auto* button : window->findChildren<QPushButton*>())
                        if (button->isVisible() && (button->text() == "Deposit" || button->text() == "Debit"))
                            texts << button->text() + ": " + button->toolTip() + " / " + button->accessibleName();
            return texts;
        });
        EXPECT_EQ(said,
            QStringList(
                { "Deposit: OK and new deposit / OK and new deposit", "Debit: OK and new debit / OK and new debit" }));
        j.button("Debit");
        j.waitUntil([&] { return j.frontWindowTitle() == "Debit"; }, "the debit sheet");
        j.field("Amount:");
        j.type("=12.50+7.25*2");
        j.field("To:");
        j.type("Market");
        j.button("Deposit");
        j.waitUntil([&] { return j.frontWindowTitle() == "Deposit"; }, "the next deposit sheet");
        j.button("Cancel");
        waitForSheetToClose(j, "Deposit");
    });
    const auto rows = j.db().query("SELECT amount, toFrom FROM entries");
    ASSERT_EQ(rows.size(), 1) << "only the debit typed is stored";
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), -27.00);
    EXPECT_EQ(rows[0][1].toString(), "Market");
}

// A transfer changed from its receiving side, with its Type left as the sheet offered it, stays a transfer: both
// halves linked to each other with the new amount, the receiving half still of the transfer type.
TEST(EntriesJourney, ATransferChangedFromItsReceivingSideStaysATransfer)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Transfers", "Bank of Ireland Current Account", "2,400.00");
        addAccount(j, "Credit Union Savings");
        j.click("Bank of Ireland Current Account");
        j.menu({ "Entry", "New Transfer Out..." });
        j.waitForWindow("Debit");
        // Each account of the To Account pop-up shows its icon beside its name.
        const QStringList pictured = j.gui([&j] {
            QStringList names;
            const QPointer<QWidget> sheet = j.frontWindowWidget();
            auto* popUp = sheet ? sheet->findChild<QKPopUpButton*>("Accounts_Button") : nullptr;
            for (int item = 0; popUp && item < popUp->count(); ++item) {
                const auto account = popUp->itemData(item).value<std::shared_ptr<LGRAccount>>();
                const QImage shown = popUp->itemIcon(item).pixmap(40, 20).toImage().convertToFormat(QImage::Format_ARGB32);
                const QImage matted = account ? VELMAccountIconImages::mattedIcon(account->icon()) : QImage();
                if (account && !matted.isNull() && shown == matted.convertToFormat(QImage::Format_ARGB32))
                    names << popUp->itemText(item);
            }
            return names;
        });
        EXPECT_EQ(pictured, QStringList { "Credit Union Savings" });
        j.choose("To Account:", "Credit Union Savings");
        j.field("Amount:");
        j.type("250.00");
        j.field("Description:");
        j.type("Monthly saving");
        j.button("OK");
        waitForSheetToClose(j, "Debit");

        showAccount(j, "Transfers", "Credit Union Savings");
        j.doubleClick("Monthly saving");
        j.waitForWindow("Deposit");
        j.field("Amount:");
        j.type("300.00");
        j.button("OK");
        waitForSheetToClose(j, "Deposit");
    });
    const Database db = j.db();
    const auto half = [&](const char* account) {
        return db.query("SELECT e.number, e.amount, e.linkedEntryNumber, e.typeNumber, e.typeCreator, e.entryFlags "
                        "FROM entries e JOIN accounts a ON a.number = e.accountNumber WHERE a.name = ? AND "
                        "e.description = 'Monthly saving'",
            { account });
    };
    const auto out = half("Bank of Ireland Current Account");
    const auto in = half("Credit Union Savings");
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(in.size(), 1);
    EXPECT_DOUBLE_EQ(out[0][1].toDouble(), -300.00);
    EXPECT_DOUBLE_EQ(in[0][1].toDouble(), 300.00);
    EXPECT_EQ(out[0][2].toLongLong(), in[0][0].toLongLong()) << "the sending half links to the receiving one";
    EXPECT_EQ(in[0][2].toLongLong(), out[0][0].toLongLong()) << "the receiving half links back";
    EXPECT_EQ(in[0][3].toLongLong(), 100) << "the receiving half keeps the transfer type";
    EXPECT_NE(in[0][4].toLongLong(), 0) << "the transfer type is the document's own";
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Credit Union Savings'").toDouble(), 300.00);
    EXPECT_DOUBLE_EQ(
        db.value("SELECT balance FROM accounts WHERE name = 'Bank of Ireland Current Account'").toDouble(), 2100.00);
}
