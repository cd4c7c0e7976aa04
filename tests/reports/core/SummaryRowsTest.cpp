#include "../../model/recurring/RecurringTestSupport.h"
#include "SummaryRowsTestSupport.h"

#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSummary.h"
#include "reports/core/LGRAccountSummaryReport.h"
#include "reports/core/LGRAccountSummaryRows.h"

#include <QCoreApplication>
#include <QHash>
#include <cmath>

using namespace recurringtest;

using namespace reportstest;

// The summary tests' household, with names that sort by their numbers, and entries listed.
class SummaryRowsTest : public HouseholdSummaryTest {
protected:
    void SetUp() override
    {
        HouseholdSummaryTest::SetUp();
        document.addEntry(checking, 20240412, -5, "Item 10", "Shop", "Home:Repairs:Roof");
        document.addEntry(checking, 20240413, -7, "Item 2", "Shop");
        takeEntries();
        summary->setShowStyle(1);
        report.setSummary(summary);
        report.setDocument(&document);
    }

    LGRAccountSummaryRowList rows()
    {
        return LGRAccountSummaryRows::rowsForSummaryData(*summary, summary->summary(), &document);
    }

    LGRAccountSummaryReport report;
};

// Monthly, entries listed, every subtotal, flat categories: the rows (kind, name, figure, bar length) as read off
// the register by hand. EUR amounts count at 2 USD; the void entry is listed but counts in no total; "Item 2" sorts
// before "Item 10".
const char* const kMonthlyFlat = R"(1 20240101-20240131
40 20240105 Rent -150.00
45 Rent
40 20240115 Salary 2000.00
45 Salary
40 20240125 Interest 50.00
45 Interest
-1
3
0 Interest 100.00 0.050
0 Rent -150.00 -0.075
0 Salary 2000.00 1.000
-1
4
0 Bank 100.00 0.050
0 Employer 2000.00 1.000
0 Landlord -150.00 -0.075
-1
5
0 [No Type] 1950.00 1.000
35 2100.00
30 -150.00
-1
6
8 Home 0.00 0.000
8 Home:Rent -150.00 -0.071
8 Income 2100.00 1.000
-1
150 3
102 -150.00
101 2100.00
105 2100.00
104 -150.00
106 0.00
107 1950.00
-1
108 1950.00
170 20240131 3150.00
-1
-1
1 20240201-20240229
40 20240210 Market run -100.00
45 Market run
60 Groceries -60.00
60  -40.00
-1
3
0 Groceries -60.00 -1.000
0 Market run -40.00 -0.667
-1
4
0 Market -100.00 -1.000
-1
5
0 [No Type] -100.00 -1.000
-1
6
8 Food -60.00 -1.000
8 Home 0.00 0.000
8 Home:Utilities -40.00 -0.667
-1
150 1
102 -100.00
101 0.00
105 -100.00
104 0.00
106 0.00
107 -100.00
-1
108 -100.00
170 20240229 3050.00
-1
-1
1 20240301-20240331
40 20240301 Charge -10.00
45 Charge
40 20240320 Dinner -30.00
45 Dinner
-1
3
0 Charge -20.00 -0.667
0 Dinner -30.00 -1.000
-1
4
0 Bank -20.00 -0.667
0 Cafe -30.00 -1.000
-1
5
0 [No Type] -50.00 -1.000
-1
6
8 Food -30.00 -1.000
8 Home 0.00 0.000
8 Home:Utilities -20.00 -0.667
-1
150 2
102 -50.00
101 0.00
105 -50.00
104 0.00
106 -30.00
107 -20.00
-1
108 -50.00
170 20240331 3000.00
-1
-1
1 20240401-20240430
40 20240405 Fee -20.00
45 Fee
40 20240412 Item 10 -5.00
45 Item 10
40 20240413 Item 2 -7.00
45 Item 2
-1
3
0 Item 2 -7.00 -1.000
0 Item 10 -5.00 -0.714
-1
4
0 Shop -12.00 -1.000
-1
5
0 [No Type] -12.00 -1.000
-1
6
8 [No Category] -7.00 -1.000
8 Home 0.00 0.000
8 Home:Repairs 0.00 0.000
8 Home:Repairs:Roof -5.00 -0.714
-1
150 3
102 -12.00
101 0.00
105 -12.00
104 0.00
106 0.00
107 -12.00
-1
108 -12.00
170 20240430 2988.00
-1
-1
-1
200
-1
3
0 Charge -20.00 -0.010
0 Dinner -30.00 -0.015
0 Groceries -60.00 -0.030
0 Interest 100.00 0.050
0 Item 2 -7.00 -0.004
0 Item 10 -5.00 -0.002
0 Market run -40.00 -0.020
0 Rent -150.00 -0.075
0 Salary 2000.00 1.000
-1
4
0 Bank 80.00 0.040
35 100.00
30 -20.00
0 Cafe -30.00 -0.015
0 Employer 2000.00 1.000
0 Landlord -150.00 -0.075
0 Market -100.00 -0.050
0 Shop -12.00 -0.006
-1
5
0 [No Type] 1788.00 1.000
35 2100.00
30 -312.00
-1
6
8 [No Category] -7.00 -0.003
8 Food -90.00 -0.043
8 Home 0.00 0.000
8 Home:Rent -150.00 -0.071
8 Home:Repairs 0.00 0.000
8 Home:Repairs:Roof -5.00 -0.002
8 Home:Utilities -60.00 -0.029
8 Income 2100.00 1.000
-1
150 9
102 -312.00
101 2100.00
105 1938.00
104 -150.00
106 -30.00
107 1818.00
-1
108 1788.00
170 20240430 2988.00)";

// Quarterly, entries grouped by category (a split entry under each of its categories; the void entry counts in its
// group's total only), extended categories whose parents carry their branch, no description or to/from lists.
const char* const kQuarterlyByCategoryExtended = R"(1 20240101-20240331
-1
300 Food -90.00
40 20240210 Market run -60.00
45 Market run
60 Groceries -60.00
40 20240320 Dinner -30.00
45 Dinner
-1
300 Home:Rent -150.00
40 20240105 Rent -150.00
45 Rent
-1
300 Home:Utilities -60.00
40 20240210 Market run -40.00
45 Market run
60  -40.00
40 20240301 Charge -10.00
45 Charge
-1
300 Income 2100.00
40 20240115 Salary 2000.00
45 Salary
40 20240125 Interest 50.00
45 Interest
-1
5
0 [No Type] 1800.00 1.000
35 2100.00
30 -300.00
-1
6
0 Food -90.00 -0.043
0 Home -210.00 -0.100
0 Income 2100.00 1.000
-1
7 Home
8 Rent -150.00 -0.071
8 Utilities -60.00 -0.029
-1
150 6
102 -300.00
101 2100.00
105 1950.00
104 -150.00
106 -30.00
107 1830.00
-1
108 1800.00
170 20240331 3000.00
-1
-1
1 20240401-20240430
-1
300 [No Category] -27.00
40 20240405 Fee -20.00
45 Fee
40 20240413 Item 2 -7.00
45 Item 2
-1
300 Home:Repairs:Roof -5.00
40 20240412 Item 10 -5.00
45 Item 10
-1
5
0 [No Type] -12.00 -1.000
-1
6
0 [No Category] -7.00 -1.000
0 Home -5.00 -0.714
-1
7 Home
8 Repairs -5.00 -0.714
-1
7 Home:Repairs
8 Roof -5.00 -0.714
-1
150 3
102 -12.00
101 0.00
105 -12.00
104 0.00
106 0.00
107 -12.00
-1
108 -12.00
170 20240430 2988.00
-1
-1
-1
200
-1
5
0 [No Type] 1788.00 1.000
35 2100.00
30 -312.00
-1
6
0 [No Category] -7.00 -0.003
0 Food -90.00 -0.043
0 Home -215.00 -0.102
0 Income 2100.00 1.000
-1
7 Home
8 Rent -150.00 -0.071
8 Repairs -5.00 -0.002
8 Utilities -60.00 -0.029
-1
7 Home:Repairs
8 Roof -5.00 -0.002
-1
150 9
102 -312.00
101 2100.00
105 1938.00
104 -150.00
106 -30.00
107 1818.00
-1
108 1788.00
170 20240430 2988.00)";

TEST_F(SummaryRowsTest, GoldenReports)
{
    summary->setSubtotalPeriodStyle(2);
    summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    EXPECT_EQ(render(rows()).toStdString(), kMonthlyFlat);

    summary->setSubtotalPeriodStyle(3);
    summary->setGroupEntriesStyle(5);
    summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(true);
    summary->setSubtotalDescriptions(false);
    summary->setSubtotalToFroms(false);
    EXPECT_EQ(render(rows()).toStdString(), kQuarterlyByCategoryExtended);
}

// Every grouping, both period lengths, both category styles, with and without the listed entries: each figure of the
// rows is the one an independent computation of the same summary gives for that section and name.
TEST_F(SummaryRowsTest, EveryFigureIsTheModels)
{
    for (int periodStyle : { 2, 3 })
        for (int grouping = 0; grouping <= 5; ++grouping)
            for (bool extended : { false, true })
                for (int showStyle : { 0, 1 }) {
                    SCOPED_TRACE(testing::Message() << "period " << periodStyle << " grouping " << grouping
                                                    << " extended " << extended << " show " << showStyle);
                    summary->setSubtotalPeriodStyle(periodStyle);
                    summary->setGroupEntriesStyle(grouping);
                    summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(extended);
                    summary->setShowStyle(showStyle);
                    const LGRAccountSummaryRowList built = rows();
                    expectFiguresAreTheModels(built, figuresOf(*summary->summary()), extended);

                    // Group headers appear exactly when the entries are listed and grouped.
                    const bool anyGroupHeader = std::any_of(
                        built.begin(), built.end(), [](const LGRAccountSummaryRow& row) { return row.kind() == 300; });
                    EXPECT_EQ(anyGroupHeader, showStyle == 1 && grouping != 0);
                    // Each listed entry appears once per group it belongs to; the split entry under by-description,
                    // to/from and category grouping once per line, as copies carrying only that group's lines.
                    int splitRows = 0;
                    for (const auto& row : built)
                        if (row.isEntry() && row.entry->idee() == split->idee())
                            ++splitRows;
                    EXPECT_EQ(splitRows, showStyle != 1 ? 0 : (grouping == 3 || grouping == 5 ? 2 : 1));
                }
}

TEST_F(SummaryRowsTest, SectionsFollowTheOptions)
{
    // Only categories subtotalled, unresolved tax-deductible debits: one blank before a period's categories, two
    // before the overall section's; an empty period shows the placeholder row and zero totals.
    summary->setSubtotalDescriptions(false);
    summary->setSubtotalToFroms(false);
    summary->setSubtotalTypes(false);
    summary->setShowStyle(0);
    summary->setShowDeposits(false);
    summary->setShowResolved(1);
    summary->setShowTaxDeductible(0);
    summary->setStartDate(20240201);
    summary->setEndDate(20240331);
    EXPECT_EQ(render(rows()).toStdString(), R"(1 20240201-20240229
-1
6
0 [No Entries] 0.00 0.000
-1
150 0
102 0.00
105 0.00
106 0.00
-1
108 0.00
170 20240229 3050.00
-1
-1
1 20240301-20240331
-1
6
0 Food -30.00 -1.000
-1
150 1
102 -30.00
105 -30.00
106 -30.00
-1
108 -30.00
170 20240331 3000.00
-1
-1
-1
200
-1
-1
6
0 Food -30.00 -1.000
-1
150 1
102 -30.00
105 -30.00
106 -30.00
-1
108 -30.00
170 20240331 3000.00)");
}

TEST_F(SummaryRowsTest, GroupHeadersAndTheirPlaceholders)
{
    // An entry with no description, to/from or category, so every grouping has a group without a value.
    document.addEntry(checking, 20240420, -3, QString(), QString());
    takeEntries();
    summary->setSubtotalPeriodStyle(5);
    struct Case {
        int grouping;
        bool oneAccount;
        const char* firstHeader; // nullptr: no group headers
    };
    const Case cases[] = {
        { 1, true, nullptr }, // by account, one account: entries listed flat
        { 1, false, "Checking" },
        { 2, false, "[No Type]" },
        { 3, false, "[No Description]" },
        { 4, false, "[No To/From]" },
        { 5, false, "[No Category]" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.grouping);
        summary->setGroupEntriesStyle(test.grouping);
        if (test.oneAccount)
            summary->setAccounts({ checking.get() });
        else
            summary->setAccounts({ checking.get(), savings.get() });
        const LGRAccountSummaryRowList built = rows();
        auto header = std::find_if(
            built.begin(), built.end(), [](const LGRAccountSummaryRow& row) { return row.kind() == 300; });
        if (!test.firstHeader) {
            EXPECT_EQ(header, built.end());
            continue;
        }
        ASSERT_NE(header, built.end());
        EXPECT_EQ(static_cast<const LGRAccountSummaryNamedItem*>(header->item.get())->name(),
            QString::fromUtf8(test.firstHeader));
        EXPECT_EQ((header - 1)->kind(), -1);
    }
}

namespace {

std::shared_ptr<LGRAccountSummaryCategorySubtotalItem> node(const char* name, double amount, double debits = 0,
    double deposits = 0, LGRAccountSummaryCategorySubtotalItemList children = {})
{
    auto item = std::make_shared<LGRAccountSummaryCategorySubtotalItem>();
    item->setName(QString::fromUtf8(name));
    item->setAmount(amount);
    item->setDebitsTotal(debits);
    item->setDepositsTotal(deposits);
    item->children() = std::move(children);
    return item;
}

QString categoryRows(const LGRAccountSummaryCategorySubtotalItemList& tree, bool extended)
{
    LGRAccountSummaryRowList rows;
    LGRAccountSummaryRows::processSummaryCategorySubtotals(rows, tree, extended);
    return render(rows);
}

} // namespace

// A tree whose parents both have subcategories, a node with deposits and debits, one without a category, and a
// subcategory larger than every top-level node (bars share one range for the whole tree).
TEST(SummaryCategoryRowsTest, FlatAndExtended)
{
    const LGRAccountSummaryCategorySubtotalItemList tree = {
        node("Home", -20, -20, 0, { node("Utilities", -10), node("Repairs", -400, 0, 0, { node("Roof", -400) }) }),
        node("", -5),
        node("Auto", 100, -50, 150, { node("Fuel", -50) }),
    };
    EXPECT_EQ(categoryRows(tree, false).toStdString(), R"(8 [No Category] -5.00 -0.013
8 Auto 100.00 0.250
35 150.00
30 -50.00
8 Auto:Fuel -50.00 -0.125
8 Home -20.00 -0.050
8 Home:Repairs -400.00 -1.000
8 Home:Repairs:Roof -400.00 -1.000
8 Home:Utilities -10.00 -0.025)");
    EXPECT_EQ(categoryRows(tree, true).toStdString(), R"(0 [No Category] -5.00 -0.013
0 Auto 100.00 0.250
35 150.00
30 -50.00
0 Home -20.00 -0.050
-1
7 Auto
8 Fuel -50.00 -0.125
-1
7 Home
8 Repairs -400.00 -1.000
8 Utilities -10.00 -0.025
-1
7 Home:Repairs
8 Roof -400.00 -1.000)");
    // The model's own order is left alone.
    EXPECT_EQ(tree.first()->name(), QStringLiteral("Home"));
    // Nothing to show, and only zeros (no bars rather than infinite ones).
    EXPECT_EQ(categoryRows({}, true).toStdString(), "0 [No Entries] 0.00 0.000");
    EXPECT_EQ(categoryRows({ node("A", 0), node("B", 0) }, false).toStdString(), "8 A 0.00 0.000\n8 B 0.00 0.000");
}

TEST_F(SummaryRowsTest, RefreshWithoutSummaryKeepsTheRows)
{
    report.refresh();
    const LGRAccountSummaryRowList before = report.summaryData();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(report.dateFormat().isEmpty());
    report.setSummary(nullptr);
    report.refresh();
    report.reloadData();
    ASSERT_EQ(report.summaryData().size(), before.size());
    EXPECT_EQ(report.summaryData().first().item, before.first().item);
}

// The reload computes on a worker while the main thread's timers run; what they change meanwhile neither crashes the
// reload nor reaches the rows, which are those of the snapshot taken when the reload began.
TEST_F(SummaryRowsTest, ReloadOnWorkerLetsTimersRun)
{
    report.refresh();
    const QString expected = render(report.summaryData());
    report.setSummaryData({});

    int begun = 0, ended = 0;
    bool timerRanDuringWait = false;
    LGRAccountSummaryReport::ReloadProgress progress;
    progress.begin = [&] {
        ++begun;
        // Posted before the worker starts, so it is handled inside the wait, ahead of the worker's signal.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                timerRanDuringWait = report.isReloading();
                checking->entries().clear();
                summary->setEntries(savings->entries());
            },
            Qt::QueuedConnection);
    };
    progress.end = [&] { ++ended; };
    report.reloadData(progress);
    EXPECT_TRUE(timerRanDuringWait);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(report.isReloading());
    EXPECT_EQ(render(report.summaryData()).toStdString(), expected.toStdString());
    report.refresh();
    EXPECT_NE(render(report.summaryData()), expected);
}

// A reload asked for while one waits (a sync's reload, say) runs once the first is done, with the state it sees
// then; the progress shows once for both.
TEST_F(SummaryRowsTest, ReloadAskedDuringTheWaitRunsAfter)
{
    int begun = 0, ended = 0;
    LGRAccountSummaryReport::ReloadProgress progress;
    progress.begin = [&] {
        ++begun;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                summary->setEntries(savings->entries());
                report.reloadData(progress);
            },
            Qt::QueuedConnection);
    };
    progress.end = [&] { ++ended; };
    report.reloadData(progress);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    const QString reloaded = render(report.summaryData());
    report.refresh();
    EXPECT_EQ(reloaded, render(report.summaryData()));
    EXPECT_FALSE(reloaded.contains(QStringLiteral("Salary")));
}
