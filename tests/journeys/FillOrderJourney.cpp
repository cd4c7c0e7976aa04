// An entry typed the way people type one in every finance program: the date, Tab, the amount, Tab, the payee, Tab,
// the description, Return. In each sheet that takes an entry (debit, check, transfer, deposit, scheduled debit and the
// import preview's sheet), with one account and with several, by keys alone; each key is judged by where its text is
// stored once the program has quit.

#include "journeys/JourneySteps.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

using namespace journey;

namespace {

enum class Sheet { Debit, Check, Transfer, Deposit, Scheduled, ImportPreview };

struct Flow {
    const char* name;
    Sheet sheet;
    bool severalAccounts;
    // The date typed into the sheet's date field; none: left as the sheet offers it and passed by one Tab.
    const char* typedDate;
};

// The date of the flows, as the C locale's field shows it, and as stored.
constexpr const char* typedMay = "3 May 2025";
constexpr qint64 storedMay = 20250503;

const QByteArray previewQIF = "!Type:Bank\nD01/20/2025\nPCorner Shop\nT-9.99\n^\n";

class FillOrderJourney : public ::testing::TestWithParam<Flow> { };

std::string flowName(const ::testing::TestParamInfo<Flow>& info)
{
    return info.param.name;
}
void PrintTo(const Flow& flow, std::ostream* out)
{
    *out << flow.name;
}

} // namespace

TEST_P(FillOrderJourney, WhatIsTypedLandsInTheFieldItWasTypedFor)
{
    const Flow flow = GetParam();
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", "C" }, { "LANG", "C" } };
    const QString download
        = flow.sheet == Sheet::ImportPreview ? writeDownload(j, "statement.qif", previewQIF) : QString();
    j.session(
        [&] {
            makeDocument(j, "Household", "Checking");
            if (flow.severalAccounts) {
                // Brokerage comes first by name: a transfer to Savings has to be chosen, not taken as offered.
                addAccount(j, "Brokerage");
                addAccount(j, "Savings");
                showAccount(j, "Household", "Checking");
            }
            QString sheet = "Debit";
            switch (flow.sheet) {
            case Sheet::Debit:
            case Sheet::Check:
                j.menuByKeys({ "Entry", "New Debit..." });
                break;
            case Sheet::Transfer:
                j.menuByKeys({ "Entry", "New Transfer Out..." });
                break;
            case Sheet::Deposit:
                sheet = "Deposit";
                j.menuByKeys({ "Entry", "New Deposit..." });
                break;
            case Sheet::Scheduled:
                sheet = "Scheduled Debit";
                j.menuByKeys({ "Schedule", "New Scheduled Debit..." });
                break;
            case Sheet::ImportPreview:
                chooseImport(j, "QIF File...", download, "QIF Import Options");
                j.waitForWindow("Importing From:  statement.qif");
                // The previewed entry opens in its sheet by the window's Change button; the sheet starts in the amount,
                // and Shift+Tab goes back to the date.
                pressButtonByKeys(j, "Change");
                j.waitForWindow("Debit");
                j.press(Qt::Key_Tab, Qt::ShiftModifier);
                break;
            }
            j.waitForWindow(sheet);
            const int clicks = j.mousePresses();
            if (flow.sheet == Sheet::Check) {
                // Shift+Tab from the date reaches the type first; typing its name chooses it, the check box with it.
                j.press(Qt::Key_Tab, Qt::ShiftModifier);
                j.type("Check");
                j.press(Qt::Key_Tab);
            }
            if (flow.typedDate)
                j.type(flow.typedDate);
            j.press(Qt::Key_Tab);
            j.type("12.34");
            j.press(Qt::Key_Tab);
            if (flow.sheet == Sheet::Check) {
                // The check number follows the amount while the entry is a check; the offered number is typed over.
                j.type("4711");
                j.press(Qt::Key_Tab);
            }
            // A transfer names its account in the place of the payee, chosen by typing its name.
            j.type(flow.sheet == Sheet::Transfer ? "Savings" : "City Apartments");
            j.press(Qt::Key_Tab);
            j.type("Rent for May");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, sheet);
            if (flow.sheet == Sheet::ImportPreview) {
                // Return answers the preview's OK, and then the question's.
                j.waitForWindow("Importing From:  statement.qif");
                j.press(Qt::Key_Return);
                j.waitForWindow("Import the marked Entries?");
                j.press(Qt::Key_Return);
                j.waitForWindowToClose("Importing From:  statement.qif");
            }
            EXPECT_EQ(j.mousePresses(), clicks) << "the flow is typed, never clicked";
        },
        launch);

    const Database db = j.db();
    const qint64 date = flow.typedDate ? storedMay : QDate::currentDate().toString("yyyyMMdd").toLongLong();
    const qint64 checking = db.value("SELECT number FROM accounts WHERE name = 'Checking'").toLongLong();
    const QString table = flow.sheet == Sheet::Scheduled ? "schedules" : "entries";
    const auto rows = db.query("SELECT date, amount, toFrom, description, checkNumber, entryFlags, linkedAccountNumber "
                               "FROM "
            + table + " WHERE accountNumber = ? AND description <> ''",
        { checking });
    ASSERT_EQ(rows.size(), 1) << "one row holds what was typed";
    const QVariantList& row = rows.first();
    SCOPED_TRACE(QVariant(row).toStringList().join(" | ").toStdString());
    EXPECT_EQ(row[0].toLongLong(), date);
    EXPECT_DOUBLE_EQ(row[1].toDouble(), flow.sheet == Sheet::Deposit ? 12.34 : -12.34);
    EXPECT_EQ(row[3].toString(), "Rent for May");
    const bool check = flow.sheet == Sheet::Check;
    EXPECT_EQ(row[4].toInt(), check ? 4711 : -1);
    EXPECT_EQ((row[5].toLongLong() & 0x10) != 0, check) << "the check flag";
    if (flow.sheet == Sheet::Transfer) {
        EXPECT_EQ(row[2].toString(), "Savings");
        EXPECT_EQ(row[6].toLongLong(), db.value("SELECT number FROM accounts WHERE name = 'Savings'").toLongLong());
    } else {
        EXPECT_EQ(row[2].toString(), "City Apartments");
        EXPECT_EQ(row[5].toLongLong() & 0x4, 0) << "no transfer";
    }
    if (flow.sheet == Sheet::ImportPreview)
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 1) << "the previewed entry, changed, is imported";
}

INSTANTIATE_TEST_SUITE_P(EverySheet, FillOrderJourney,
    ::testing::Values(Flow { "Debit", Sheet::Debit, false, typedMay },
        Flow { "DebitSeveralAccounts", Sheet::Debit, true, typedMay },
        Flow { "DebitDateAsOffered", Sheet::Debit, true, nullptr }, Flow { "Check", Sheet::Check, false, typedMay },
        Flow { "CheckSeveralAccounts", Sheet::Check, true, typedMay },
        Flow { "Transfer", Sheet::Transfer, true, typedMay }, Flow { "Deposit", Sheet::Deposit, false, typedMay },
        Flow { "DepositSeveralAccounts", Sheet::Deposit, true, nullptr },
        Flow { "Scheduled", Sheet::Scheduled, false, typedMay },
        Flow { "ScheduledSeveralAccounts", Sheet::Scheduled, true, nullptr },
        Flow { "ImportPreview", Sheet::ImportPreview, false, typedMay },
        Flow { "ImportPreviewSeveralAccounts", Sheet::ImportPreview, true, typedMay }),
    flowName);
