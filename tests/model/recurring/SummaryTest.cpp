/*
 * Builds account summaries from a small set of household entries and checks their totals, periods,
 * groups and stored options. Setters on the shared summary choose what to include and how to cut
 * it, and summary() then computes a report from the options in force. Two tests turn the whole
 * report into text through the render functions and compare it with a fixed expected text, while
 * the others pick out single figures. Within a test the options add up, so an expectation depends
 * on the setters before it. The remaining tests cover running on a worker thread, date ranges,
 * storage and the lookup of subtotal rows.
 */
#include "RecurringTestSupport.h"

#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRAccountSummaryComputation.h"

#include <thread>

using namespace recurringtest;

namespace {

// Fixed notation with two decimals, so 1800 prints as 1800.00 and tiny binary rounding differences
// do not reach the compared text.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Writes a node before its children and indents by two spaces per depth: top categories, at depth
// 1, get two spaces and their children four. Siblings keep the order of the report, so the
// expected text pins that order too.
void renderCategories(QStringList& lines, const LGRAccountSummaryCategorySubtotalItemList& nodes, int depth)
{
    for (const auto& node : nodes) {
        // All five values go into one arg call, which fills the markers in a single pass. With
        // chained calls, a name containing something like %3 would itself be taken for a marker.
        lines.append(QStringLiteral("%1category %2 %3 (%4/%5)")
                         .arg(QString(depth * 2, QLatin1Char(' ')), node->name(), money(node->amount()),
                             money(node->debitsTotal()), money(node->depositsTotal())));
        renderCategories(lines, node->children(), depth + 1);
    }
}

// The caller supplies the indentation as part of kind, as in "  type". Names are put in quotes so
// that an empty one stays visible.
void renderRows(QStringList& lines, const char* kind, const LGRAccountSummarySubtotalItemList& rows)
{
    for (const auto& row : rows)
        lines.append(QStringLiteral("%1 '%2' %3 (%4/%5)")
                         .arg(QLatin1String(kind), row->name(), money(row->amount()), money(row->debitsTotal()),
                             money(row->depositsTotal())));
}

void renderPeriod(QStringList& lines, const LGRAccountSummarySubtotalPeriod& period, bool withRows)
{
    // Each arg call fills the lowest markers still open, so the order matters: the two dates take
    // %1 and %2, the nine amounts %3 to %11, and the entry count %12.
    lines.append(
        QStringLiteral("%1-%2 total %3 debits %4 deposits %5 resolved %6 unresolved %7 taxable %8 "
                       "deductible %9 balance %10..%11 entries %12")
            .arg(period.startDate())
            .arg(period.endDate())
            .arg(money(period.total()), money(period.debitsTotal()), money(period.depositsTotal()),
                money(period.resolvedTotal()), money(period.unresolvedTotal()), money(period.taxableTotal()),
                money(period.taxDeductibleTotal()), money(period.startingBalance()), money(period.endingBalance()))
            .arg(period.numberOfEntries()));
    if (!withRows)
        return;
    renderCategories(lines, period.categoriesSubtotals(), 1);
    renderRows(lines, "  type", period.typesSubtotals());
    renderRows(lines, "  description", period.descriptionsSubtotals());
    renderRows(lines, "  to/from", period.toFromsSubtotals());
}

QString render(const LGRAccountSummaryData& data)
{
    QStringList lines;
    for (const auto& period : data.subtotalPeriods())
        renderPeriod(lines, *period, false);
    lines.append(QStringLiteral("overall"));
    // The report object is itself accepted as a period, one that covers the whole range, so the
    // same function prints the overall line. Only this call asks for the category, type,
    // description and to/from rows.
    renderPeriod(lines, data, true);
    return lines.join(QLatin1Char('\n'));
}

// Adds nothing to the base fixture; it gives the tests below a suite name of their own.
class SummaryTest : public HouseholdSummaryTest { };

// The figures check each other. Home is Rent -150 plus Utilities -60, which is -210; with Income
// 2100 and Food -90 that makes the total of 1800, and 1200 + 1800 gives the closing balance of
// 3000. Taxable 1830 and deductible -30 also add up to 1800. The seventh entry is void: it is
// counted but changes no total.
const char* const kOverall = R"(overall
20240101-20240430 total 1800.00 debits -300.00 deposits 2100.00 resolved -150.00 unresolved 1950.00 taxable 1830.00 deductible -30.00 balance 1200.00..3000.00 entries 7
  category Home -210.00 (-210.00/0.00)
    category Rent -150.00 (-150.00/0.00)
    category Utilities -60.00 (-60.00/0.00)
  category Income 2100.00 (0.00/2100.00)
  category Food -90.00 (-90.00/0.00)
  type '' 1800.00 (-300.00/2100.00)
  description 'Rent' -150.00 (-150.00/0.00)
  description 'Salary' 2000.00 (0.00/2000.00)
  description 'Interest' 100.00 (0.00/100.00)
  description 'Groceries' -60.00 (-60.00/0.00)
  description 'Market run' -40.00 (-40.00/0.00)
  description 'Charge' -20.00 (-20.00/0.00)
  description 'Dinner' -30.00 (-30.00/0.00)
  to/from 'Landlord' -150.00 (-150.00/0.00)
  to/from 'Employer' 2000.00 (0.00/2000.00)
  to/from 'Bank' 80.00 (-20.00/100.00)
  to/from 'Market' -100.00 (-100.00/0.00)
  to/from 'Cafe' -30.00 (-30.00/0.00))";

TEST_F(SummaryTest, GoldenMonthlySummary)
{
    // Each month opens with the balance at which the one before closed: 1200 + 1950 = 3150, then
    // -100 gives 3050 and -50 gives 3000. April holds just the void entry, so its count is 1 while
    // its amounts are all zero.
    const auto data = summary->summary();
    const QString expected
        = QStringLiteral(
              "20240101-20240131 total 1950.00 debits -150.00 deposits 2100.00 resolved -150.00 unresolved 2100.00 "
              "taxable "
              "1950.00 deductible 0.00 balance 1200.00..3150.00 entries 3\n"
              "20240201-20240229 total -100.00 debits -100.00 deposits 0.00 resolved 0.00 unresolved -100.00 taxable "
              "-100.00 "
              "deductible 0.00 balance 3150.00..3050.00 entries 1\n"
              "20240301-20240331 total -50.00 debits -50.00 deposits 0.00 resolved 0.00 unresolved -50.00 taxable "
              "-20.00 "
              "deductible -30.00 balance 3050.00..3000.00 entries 2\n"
              "20240401-20240430 total 0.00 debits 0.00 deposits 0.00 resolved 0.00 unresolved 0.00 taxable 0.00 "
              "deductible 0.00 balance 3000.00..3000.00 entries 1\n")
        + QString::fromUtf8(kOverall);
    // GoogleTest prints std::string as readable text, so a mismatch shows the two reports.
    EXPECT_EQ(render(*data).toStdString(), expected.toStdString());
    EXPECT_EQ(summary->balanceEntries().size(), 7);
}

TEST_F(SummaryTest, GoldenQuarterlySummaryHasTheSameOverallSection)
{
    // Style 3 cuts by quarters. The first sums January to March: 1950 - 100 - 50 = 1800, with 3 +
    // 1 + 2 = 6 entries. The second stops at 30 April, where the summary ends, and not at the end
    // of June.
    summary->setSubtotalPeriodStyle(3);
    const auto data = summary->summary();
    const QString expected
        = QStringLiteral(
              "20240101-20240331 total 1800.00 debits -300.00 deposits 2100.00 resolved -150.00 unresolved 1950.00 "
              "taxable "
              "1830.00 deductible -30.00 balance 1200.00..3000.00 entries 6\n"
              "20240401-20240430 total 0.00 debits 0.00 deposits 0.00 resolved 0.00 unresolved 0.00 taxable 0.00 "
              "deductible 0.00 balance 3000.00..3000.00 entries 1\n")
        + QString::fromUtf8(kOverall);
    EXPECT_EQ(render(*data).toStdString(), expected.toStdString());
}

TEST_F(SummaryTest, ParentSubtotalsOffAndSelectionOptions)
{
    // Style 5 does not cut the range at all, which leaves a single period.
    summary->setSubtotalPeriodStyle(5);
    summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    auto data = summary->summary();
    ASSERT_EQ(data->subtotalPeriods().size(), 1);
    const auto home = LGRCategorySubtotalItemForPath(data->categoriesSubtotals(), QStringLiteral("Home"));
    // No entry is filed directly under Home, so without its subcategories it shows 0. The
    // Utilities child keeps its own -60.
    EXPECT_DOUBLE_EQ(home->amount(), 0.0);
    EXPECT_DOUBLE_EQ(home->children().at(1)->amount(), -60.0);

    summary->setShowResolved(1); // unresolved only: the rent goes
    // Leaving out the resolved rent of -150 raises the total from 1800 to 1950.
    EXPECT_DOUBLE_EQ(summary->summary()->total(), 1950.0);
    summary->setShowResolved(2);
    summary->setShowTaxDeductible(0);
    // Resolved entries are back, and just the tax-deductible entry of -30 passes.
    EXPECT_DOUBLE_EQ(summary->summary()->total(), -30.0);
    summary->setShowTaxDeductible(2);
    summary->setFilter(true);
    summary->setFilterType(0);
    // The search text is in lower case while the line is called Groceries, so matching must ignore
    // case. The -100 is the whole split entry, -60 plus -40.
    summary->setFilterData(QStringLiteral("groceries"));
    // Only the split entry passes; a general search keeps all its lines when one of them matches.
    EXPECT_DOUBLE_EQ(summary->summary()->total(), -100.0);
    summary->setFilterType(2);
    data = summary->summary();
    // A description search keeps only the Groceries line.
    EXPECT_DOUBLE_EQ(data->total(), -60.0);
    ASSERT_EQ(data->descriptionsSubtotals().size(), 1);
    EXPECT_EQ(data->descriptionsSubtotals().first()->name(), QStringLiteral("Groceries"));
    summary->setFilter(false);
    summary->setShowDebits(false);
    summary->setShowDeposits(false);
    data = summary->summary();
    EXPECT_DOUBLE_EQ(data->total(), 0.0);
    // The selection narrows the totals but not the balances: with debits and deposits both hidden
    // the total is 0, and the account still runs from 1200 to 3000.
    EXPECT_DOUBLE_EQ(data->startingBalance(), 1200.0);
    EXPECT_DOUBLE_EQ(data->endingBalance(), 3000.0);
}

TEST_F(SummaryTest, GroupingByCategorySplitsASplitEntryAcrossGroups)
{
    summary->setSubtotalPeriodStyle(5);
    summary->setGroupEntriesStyle(5);
    const auto data = summary->summary();
    const auto& period = *data->subtotalPeriods().first();
    QStringList groups;
    // The group totals add up to 1780, not to the report's 1800, because the void entry shows its
    // -20 in its group while the period total leaves it out.
    for (const auto& group : period.entryGroups())
        groups.append(
            QStringLiteral("%1 %2 %3").arg(group->name()).arg(group->entries().size()).arg(money(group->total())));
    // The void fee has no category: its group comes first and counts it.
    EXPECT_EQ(groups,
        (QStringList {
            " 1 -20.00", "Food 2 -90.00", "Home:Rent 1 -150.00", "Home:Utilities 2 -60.00", "Income 2 2100.00" }));
    // The group sizes add up to 1 + 2 + 1 + 2 + 2 = 8 for seven entries, because the split entry
    // appears under both Food and Home:Utilities. numberOfEntries counts it once, entries() lists
    // both parts.
    EXPECT_EQ(period.numberOfEntries(), 7);
    EXPECT_EQ(period.entries().size(), 8);
    // Groups are found by name without regard to case, unlike the subtotal rows in the last test.
    const auto food = period.entryGroupWithName(QStringLiteral("FOOD"));
    ASSERT_TRUE(food);
    // The entry in the group is a separate one that holds just the line for this category.
    EXPECT_EQ(food->entries().first()->splitLineItems().size(), 1);
    EXPECT_EQ(split->splitLineItems().size(), 2); // the original keeps its lines
    // The lines point back to their entry. Dividing the entry among groups must not redirect the
    // original lines to one of the parts.
    EXPECT_EQ(split->splitLineItems().first()->entry(), split.get());
}

TEST_F(SummaryTest, PeriodCutting)
{
    // The first and last periods are cut to the given dates. Style 2 makes one period of
    // everything before 1583 and cuts months from there on. Style 1 cuts weeks that run from
    // Sunday to Saturday, so Wednesday 20240103 starts a short one. When the end lies before the
    // start, style 5 returns the range as it is and style 2 returns no periods.
    struct Case {
        int32_t style, start, end;
        QList<std::pair<int32_t, int32_t>> periods;
    } cases[] = {
        { 2, 15000101, 15830215, { { 15000101, 15821231 }, { 15830101, 15830131 }, { 15830201, 15830215 } } },
        { 3, 20240310, 20241231,
            { { 20240310, 20240331 }, { 20240401, 20240630 }, { 20240701, 20240930 }, { 20241001, 20241231 } } },
        { 1, 20240103, 20240117, { { 20240103, 20240106 }, { 20240107, 20240113 }, { 20240114, 20240117 } } },
        { 5, 20240301, 20240201, { { 20240301, 20240201 } } },
        { 2, 20240301, 20240201, {} },
    };
    for (const Case& c : cases) {
        // All three options are set on each pass, since the cases share one summary and would
        // otherwise inherit values from the case before.
        summary->setSubtotalPeriodStyle(c.style);
        summary->setStartDate(c.start);
        summary->setEndDate(c.end);
        QList<std::pair<int32_t, int32_t>> periods;
        // The report is held in a variable because, before C++23, a temporary inside the loop's
        // range expression is destroyed before the first pass.
        const auto data = summary->summary();
        for (const auto& period : data->subtotalPeriods())
            periods.append({ period->startDate(), period->endDate() });
        EXPECT_EQ(periods, c.periods) << c.style << " " << c.start;
    }
}

// The computation reads a snapshot: once made, nothing the main thread changes reaches the run on the worker.
TEST_F(SummaryTest, WorkerRunsOnASnapshot)
{
    // The snapshot is taken here, in the constructor, so this line has to come before the changes
    // that follow.
    LGRAccountSummaryComputation computation(*summary);
    for (const auto& entry : checking->entries())
        entry->setAmount(999);
    checking->entries().clear();
    checking->setName(QStringLiteral("Renamed"));
    std::thread worker([&computation] { computation.run(); });
    // Joining first means that run() has ended and its results are visible to this thread before
    // finish() reads them.
    worker.join();
    const auto data = computation.finish(*summary);
    EXPECT_DOUBLE_EQ(data->total(), 1800.0);
    EXPECT_DOUBLE_EQ(data->endingBalance(), 3000.0);
    EXPECT_EQ(summary->balanceEntries().size(), 7);
}

TEST_F(SummaryTest, OptionsRoundTripThroughDictionaryAndRow)
{
    const auto fresh = LGRAccountSummary::accountSummary();
    EXPECT_EQ(fresh->name(), QStringLiteral("Untitled Summary"));
    EXPECT_EQ(fresh->subtotalPeriodStyle(), 2);
    EXPECT_EQ(fresh->showResolved(), 2);
    EXPECT_EQ(fresh->startDate(), 20240601);
    fresh->setName(QString());
    EXPECT_EQ(fresh->name(), QStringLiteral(""));

    summary->setName(QStringLiteral("Household"));
    summary->setIdee(LGRMakeIdee(1, 64));
    summary->setSubtotalChartStyle(1);
    summary->setGroupEntriesStyle(4);
    summary->setShowChecks(1);
    summary->setFilter(true);
    summary->setFilterType(4);
    summary->setFilterData(QStringLiteral("Home"));
    // A quarter has an exact binary form, so the value can be stored and read without rounding.
    summary->setModifiedDate(4321.25);
    ASSERT_TRUE(summary->writeToSQLite3WithAccountIdee(document.database(), checking->idee()));
    // The second write must replace the row with the same idee, which keeps the count at 1.
    ASSERT_TRUE(summary->writeToSQLite3WithAccountIdee(document.database(), checking->idee()));
    EXPECT_EQ(document.count("SELECT count(*) FROM summaries"), 1);
    QKStatement query(document.database(),
        (QByteArray("SELECT ") + LGRAccountSummary::summaryColumnList() + " FROM summaries").constData());
    ASSERT_EQ(query.step(), SQLITE_ROW);
    const auto loaded = LGRAccountSummary::accountSummaryWithSQLite3(query);
    EXPECT_EQ(loaded->optionsAsDictionary(), summary->optionsAsDictionary());
    EXPECT_EQ(loaded->copy()->optionsAsDictionary(), summary->optionsAsDictionary());

    QVariantMap onlyName { { QStringLiteral("name"), QStringLiteral("Renamed") } };
    // Keys missing from the dictionary leave the current options alone, so changing just the name
    // keeps group style 4.
    loaded->setOptionsFromDictionary(onlyName);
    EXPECT_EQ(loaded->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(loaded->groupEntriesStyle(), 4);

    const auto condition = loaded->filterCondition();
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition->category(), 8);
    EXPECT_EQ(condition->qualifier(), 6);
    loaded->setFilterType(7);
    // Not every filter type yields a condition. Callers have to expect null, as for type 7 here.
    EXPECT_EQ(loaded->filterCondition(), nullptr);

    // With 1 as the last argument, removal also leaves a row in removedsummaries.
    ASSERT_TRUE(
        LGRAccountSummary::removeSummaryIdeeFromSQLite3TrackRemovesStyle(summary->idee(), document.database(), 1));
    EXPECT_EQ(document.count("SELECT count(*) FROM summaries"), 0);
    EXPECT_EQ(document.count("SELECT count(*) FROM removedsummaries"), 1);
}

TEST_F(SummaryTest, DateRangeStyles)
{
    summary->setDateRangeStyle(0);
    // Works out the dates from the chosen style and the entries set at that moment, so it is
    // called again after either changes. Style 0 spans the earliest to the latest entry date.
    summary->updateDateRange();
    EXPECT_EQ(summary->startDate(), 20240105);
    EXPECT_EQ(summary->endDate(), 20240405);
    // An entry without a date (as old imports left some) does not start the range, which would then name no day
    // and give the report no periods at all.
    LGRAccountEntryList withUndated = summary->entries();
    withUndated.append(std::make_shared<LGRAccountEntry>());
    summary->setEntries(withUndated);
    summary->updateDateRange();
    EXPECT_EQ(summary->startDate(), 20240105);
    EXPECT_FALSE(summary->summary()->subtotalPeriods().isEmpty());
    summary->setDateRangeStyle(11); // this year
    summary->updateDateRange();
    EXPECT_EQ(summary->startDate(), 20240101);
    EXPECT_EQ(summary->endDate(), 20241231);
    summary->setDateRangeStyle(0);
    summary->setEntries({});
    summary->updateDateRange();
    // With no entries to span, the range falls back to a single day, the same one on which a fresh
    // summary starts.
    EXPECT_EQ(summary->startDate(), 20240601);
    EXPECT_EQ(summary->endDate(), 20240601);
}

TEST_F(SummaryTest, RowsRoundAndLookUp)
{
    LGRAccountSummarySubtotalItem row;
    // 0.125 is exact in binary and so lies precisely between two cents. Halves must round away
    // from zero on both sides: rounding to even would give 0.12, and adding a half before rounding
    // down would turn -0.125 into -0.12.
    row.setDebitsTotal(0.125);
    EXPECT_DOUBLE_EQ(row.debitsTotal(), 0.13);
    row.setDebitsTotal(-0.125);
    EXPECT_DOUBLE_EQ(row.debitsTotal(), -0.13);
    LGRAccountSummarySubtotalItemList rows;
    LGRSubtotalLookupMemo memo;
    // A name that is not in the list yet gets a new row. The second call must return that same
    // row, while "rent" in lower case gets one of its own, with or without the memo, hence two
    // rows.
    const auto rent = LGRSubtotalItemForName(rows, QStringLiteral("Rent"), &memo);
    EXPECT_EQ(LGRSubtotalItemForName(rows, QStringLiteral("Rent"), &memo), rent);
    EXPECT_NE(LGRSubtotalItemForName(rows, QStringLiteral("rent"), &memo), rent);
    EXPECT_EQ(rows.size(), 2);
    LGRAccountSummaryCategorySubtotalItemList tree;
    // The path is split at the colons and missing levels are created on the way down. What comes
    // back is the last level, Power, while the tree gains a single root, Home.
    const auto power = LGRCategorySubtotalItemForPath(tree, QStringLiteral("Home:Utilities:Power"));
    EXPECT_EQ(power->name(), QStringLiteral("Power"));
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.first()->children().first()->children().first(), power);
    // Flattening the tree yields each level once: Home, Utilities and Power.
    EXPECT_EQ(LGRAccountSummary::allCategorySubtotalsForCategorySubtotals(tree).size(), 3);
}

} // namespace
