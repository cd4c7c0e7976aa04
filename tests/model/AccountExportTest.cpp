/*
 * Builds one account with five awkward entries and checks the delimited text and the QIF it
 * exports. SetUp runs afresh for each TEST_F, so a test may rename the account without disturbing
 * the others, while a change to the shared entries can alter the bytes that the golden files must
 * match. The last test uses none of this: it exports a bare account against text spelled out in
 * place, with the clock pinned because today's date ends up in the output.
 */
#include "AccountTestDatabase.h"

#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountTextExport.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>

using namespace accounttest;

namespace {

class AccountExportTest : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        euro = std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), false,
            QStringLiteral("."), QStringLiteral(","), 1.1, 20200101);
        dollar = std::make_shared<LGRCurrency>(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
            true, QStringLiteral(","), QStringLiteral("."), 1.0, 20200101);
        // The two currencies use the point and the comma the opposite way round and carry
        // different figures, 1.1 and 1.0, so an export in the wrong one can show in the text.
        document->currencies() = { euro, dollar };

        auto food = LGRCategory::category();
        food->setName(QStringLiteral("Food"));
        food->setIdee(LGRMakeIdee(0, 900));
        auto groceries = LGRCategory::category();
        groceries->setName(QStringLiteral("Groceries"));
        groceries->setIdee(LGRMakeIdee(0, 901));
        food->addChild(groceries);
        auto rent = LGRCategory::category();
        rent->setName(QStringLiteral("Rent"));
        rent->setIdee(LGRMakeIdee(0, 902));
        document->categories() = { food, rent };

        account = std::make_shared<LGRAccount>();
        account->setIdee(LGRMakeIdee(0, 77));
        // The comma is also the default delimiter, so the name has to be quoted to stay in one
        // column.
        account->setName(QStringLiteral("Smith, Jones"));
        account->setCurrency(euro);
        account->setStartingBalance(1000.00);
        document->addAccount(account);
        auto check = std::make_shared<LGRAccountEntryType>();
        check->setIdee(LGRMakeIdee(0, 601));
        check->setName(QStringLiteral("Check"));
        check->setIsCheck(true);
        auto payroll = std::make_shared<LGRAccountEntryType>();
        payroll->setIdee(LGRMakeIdee(0, 602));
        payroll->setName(QStringLiteral("Payroll"));
        payroll->setIsDeposit(true);
        account->setTypes({ check, payroll });
        account->setEntries(LGRAccountEntryList());

        auto rentEntry = entry(11, 20200105, -700.00, QStringLiteral("Rent"), QStringLiteral("Landlord"));
        rentEntry->setIsCheck(true);
        rentEntry->setCheckNumber(101);
        rentEntry->setType(check->idee());
        rentEntry->setCategory(rent->idee());
        rentEntry->setCleared(true);
        auto salary
            = entry(12, 20200105, 2500.00, QStringLiteral("Salary, January"), QStringLiteral("Employer \"Big\""));
        salary->setType(payroll->idee());
        salary->setNotes(QStringLiteral("line1\r\nline2"));
        salary->setTaxDeductible(true);
        auto shopping = entry(13, 20200110, 0.0, QStringLiteral("Shopping"), QStringLiteral("Market"));
        shopping->addSplitLineItemWithCategoryDescriptionToFromAmount(
            groceries->idee(), QStringLiteral("Food"), QStringLiteral("Grocer"), -45.50);
        // This random identity matches no category and differs on every run, so the golden files
        // can match only if it stays out of the output.
        shopping->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), QString(), QString(), -4.50);
        shopping->setCategory(food->idee());
        shopping->setNotes(QStringLiteral("weekly"));
        auto coffee = entry(14, 20200112, -25.00, QStringLiteral("Coffee\r\nand cake"), QStringLiteral("Cafe"));
        coffee->setVoid(true);
        auto fee = entry(10, 20200105, -1.00, QStringLiteral("Fee"), QString());
        fee->setIsCheck(true);
        fee->setCheckNumber(-1);
        // Entries go in as 14, 13, 12, 11, 10, the reverse of number order and against date order,
        // and three of them share 2020-01-05. Output in insertion order is thus easy to tell from
        // sorted output.
        for (const auto& e : { coffee, shopping, salary, rentEntry, fee })
            account->addNewEntry(e);
        account->cacheRunningBalances();
    }

    std::shared_ptr<LGRAccountEntry> entry(
        int32_t number, int32_t date, double amount, const QString& description, const QString& toFrom)
    {
        auto made = LGRAccountEntry::entry();
        made->setIdee(LGRMakeIdee(0, number));
        made->setDate(date);
        // The sign picks the side, and zero counts as a debit: 0.0 for Shopping gives a debit,
        // 2500.00 for the salary a deposit.
        if (amount <= 0)
            made->setIsDebit(true);
        else
            made->setIsDeposit(true);
        made->setAmount(amount);
        made->setDescription(description);
        made->setToFrom(toFrom);
        return made;
    }

    static QByteArray golden(const char* name)
    {
        QFile file(lwtest::testDataPath(QStringLiteral("model/") + QString::fromLatin1(name)));
        // EXPECT is used because ASSERT needs a function that returns void. If the file can't be
        // opened, the read gives empty bytes and the caller's comparison fails as well. Without
        // the text flag, CR LF pairs arrive untouched.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    std::shared_ptr<LGRCurrency> euro;
    std::shared_ptr<LGRCurrency> dollar;
    std::shared_ptr<LGRAccount> account;
};

TEST_F(AccountExportTest, DelimitedTextMatchesTheGoldenFiles)
{
    struct Case {
        const char* golden;
        QVariantMap options;
        bool inDollars;
    };
    const Case cases[] = {
        { "export_comma.csv", { { "includeHeader", true } }, false },
        { "export_tab.txt", { { "includeHeader", true }, { "dataFormat", 10 } }, false },
        { "export_splits.csv", { { "includeHeader", true }, { "includeSplitLineItems", true } }, false },
        { "export_crlf.csv",
            { { "recordDelimiter", "\r\n" }, { "includeSplitLineItems", true }, { "includeParentEntryAmounts", true },
                { "dateFormat", "yyyy-MM-dd" } },
            false },
        { "export_dollars.csv", { { "includeHeader", true }, { "includeSplitLineItems", true } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const QString text = account->asTextStringWithOptions(c.options, c.inDollars ? dollar : nullptr);
        EXPECT_EQ(text.toUtf8(), golden(c.golden));
    }
}

TEST_F(AccountExportTest, QIFMatchesTheGoldenFiles)
{
    EXPECT_EQ(account->asQIFStringWithOptions({}).toUtf8(), golden("export.qif"));
    EXPECT_EQ(
        account->asQIFStringWithOptions({ { "resolvedMeansReconciled", true }, { "lineEnding", "\r\n" } }).toUtf8(),
        golden("export_crlf.qif"));
}

// A name holding the delimiter or a line break cannot shift the columns or lines of the starting row or block.
TEST_F(AccountExportTest, AccountNameIsQuotedAndCleaned)
{
    account->setName(QStringLiteral("Tab\there\r\nand there"));
    const QString tab = account->asTextStringWithOptions({ { "dataFormat", 10 } });
    // The cut is made at the first line feed, which lies inside the quoted name, so this piece of
    // the row ends in the carriage return.
    EXPECT_TRUE(tab.section(QLatin1Char('\n'), 0, 0).startsWith(QStringLiteral("1/5/2020\t\"Tab\there\r")));
    const QString qif = account->asQIFStringWithOptions({});
    // QIF gets no quotes: CR and LF each become a space, which gives the two spaces here, and the
    // tab stays.
    EXPECT_TRUE(qif.contains(QStringLiteral("\nNTab\there  and there\n")));
}

TEST(AccountEmptyExportTest, EmptyAccountHasOnlyTheStartingBalance)
{
    // With no entries to take a date from, the starting balance is dated today, so the clock must
    // stand still for 2/3/2021 to match.
    LWClock::setFixedNow(QDateTime(QDate(2021, 2, 3), QTime(9, 0)));
    LGRAccount account;
    account.setIdee(LGRMakeIdee(0, 5));
    account.setStartingBalance(-3.5);
    account.setEntries(LGRAccountEntryList());
    account.cacheRunningBalances();
    EXPECT_EQ(account.asTextStringWithOptions({}),
        QStringLiteral("2/3/2021,Account,,Starting Balance,,,,Yes,,-3.50,,,5,-3.50\n"));
    EXPECT_EQ(account.asQIFStringWithOptions({}),
        QStringLiteral(
            "!Account\nNAccount\nTBank\nB-3.50\n^\n!Type:Bank\nD2/3/2021\nMStarting Balance\nT-3.50\nC*\n^\n"));
    // The fixed time is static and would leak into later tests in the process. The EXPECT checks
    // above do not return early, so this line is reached even when they fail.
    LWClock::setFixedNow(std::nullopt);
}

} // namespace
