#include "../../model/recurring/RecurringTestSupport.h"

#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSummary.h"
#include "reports/core/LGRAccountSummaryReport.h"
#include "reports/core/LGRAccountSummaryRows.h"

#include <QCoreApplication>
#include <QHash>
#include <cmath>

using namespace recurringtest;

namespace {

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

QString percent(float value)
{
    return QString::number(double(value), 'f', 3);
}

// One line per row: its kind, then what the row shows.
QString render(const LGRAccountSummaryRowList& rows)
{
    QStringList lines;
    for (const auto& row : rows) {
        if (row.isEntry()) {
            lines.append(QStringLiteral("40 %1 %2 %3")
                             .arg(row.entry->date())
                             .arg(row.entry->description(), money(row.entry->amount())));
            continue;
        }
        const LGRAccountSummaryItem* item = row.item.get();
        QString text;
        if (auto subtotal = dynamic_cast<const LGRAccountSummarySubtotalItem*>(item))
            text = QStringLiteral("%1 %2 %3").arg(subtotal->name(), money(subtotal->amount()),
                percent(subtotal->relativePercentage()));
        else if (auto amount = dynamic_cast<const LGRAccountSummaryAmountItem*>(item))
            text = money(amount->amount());
        else if (auto header = dynamic_cast<const LGRAccountSummarySubtotalHeaderItem*>(item))
            text = QStringLiteral("%1-%2").arg(header->startDate()).arg(header->endDate());
        else if (auto group = dynamic_cast<const LGRAccountSummaryGroupEntriesHeaderItem*>(item))
            text = QStringLiteral("%1 %2").arg(group->name(), money(group->amount()));
        else if (auto named = dynamic_cast<const LGRAccountSummaryNamedItem*>(item))
            text = named->name();
        else if (auto line = dynamic_cast<const LGRAccountSummarySplitLineItem*>(item))
            text = QStringLiteral("%1 %2").arg(line->splitLineItem()->description(),
                money(line->splitLineItem()->amount()));
        else if (auto described = dynamic_cast<const LGRAccountSummaryEntryItem*>(item))
            text = described->entry()->description();
        else if (auto count = dynamic_cast<const LGRAccountSummaryEntryCountItem*>(item))
            text = QString::number(count->numEntries());
        else if (auto balance = dynamic_cast<const LGRAccountSummaryPeriodItem*>(item))
            text = QStringLiteral("%1 %2").arg(balance->subtotalPeriod()->endDate()).arg(
                money(balance->subtotalPeriod()->endingBalance()));
        lines.append(text.isEmpty() ? QString::number(item->type())
                                    : QStringLiteral("%1 %2").arg(item->type()).arg(text));
    }
    return lines.join(QLatin1Char('\n'));
}

// The figures of a model result that a report may show, by the section they belong to: the rows must show exactly
// these, so a figure taken from the wrong period, list or currency is caught.
struct ModelFigures {
    QHash<QString, double> lists; // "<section>|<list>|<name>" -> amount
    QHash<QString, double> categories; // "<section>|<full path>" -> amount
    QHash<QString, double> totals; // "<section>|<kind>" -> value
    QHash<QString, int64_t> counts;
    QHash<QString, double> balances;
    QHash<QString, double> groups; // "<section>|<group name>" -> total
};

void collectCategories(ModelFigures& figures, const QString& section,
    const LGRAccountSummaryCategorySubtotalItemList& nodes, const QString& parent)
{
    for (const auto& node : nodes) {
        const QString path = parent.isNull() ? node->name() : parent + QLatin1Char(':') + node->name();
        figures.categories.insert(section + QLatin1Char('|') + path, node->amount());
        collectCategories(figures, section, node->children(), path);
    }
}

void collectPeriod(ModelFigures& figures, const QString& section, const LGRAccountSummarySubtotalPeriod& period)
{
    const std::pair<const char*, const LGRAccountSummarySubtotalItemList*> lists[]
        = { { "3", &period.descriptionsSubtotals() }, { "4", &period.toFromsSubtotals() },
              { "5", &period.typesSubtotals() } };
    for (const auto& [kind, list] : lists)
        for (const auto& item : *list)
            figures.lists.insert(section + QLatin1Char('|') + QLatin1String(kind) + QLatin1Char('|') + item->name(),
                item->amount());
    collectCategories(figures, section, period.categoriesSubtotals(), QString());
    const std::pair<int, double> totals[] = { { 101, period.depositsTotal() }, { 102, period.debitsTotal() },
        { 104, period.resolvedTotal() }, { 105, period.unresolvedTotal() }, { 106, period.taxDeductibleTotal() },
        { 107, period.taxableTotal() }, { 108, period.total() } };
    for (const auto& [kind, value] : totals)
        figures.totals.insert(section + QLatin1Char('|') + QString::number(kind), value);
    figures.counts.insert(section, period.numberOfEntries());
    figures.balances.insert(section, period.endingBalance());
    for (const auto& group : period.entryGroups())
        figures.groups.insert(section + QLatin1Char('|') + group->name(), group->total());
}

ModelFigures figuresOf(const LGRAccountSummaryData& data)
{
    ModelFigures figures;
    for (const auto& period : data.subtotalPeriods())
        collectPeriod(figures, QString::number(period->startDate()), *period);
    collectPeriod(figures, QStringLiteral("overall"), data);
    return figures;
}

QString unbracketed(const QString& name)
{
    return name.startsWith(QLatin1Char('[')) ? QString(QStringLiteral("")) : name;
}

// Walks the rows and checks every figure against an independent computation of the same summary: the model's own
// number for that section and name, and each bar's length against the largest figure of its list.
void expectFiguresAreTheModels(const LGRAccountSummaryRowList& rows, const ModelFigures& model, bool extended)
{
    QString section;
    QString list;
    QStringList categoryPath; // extended style: the section's parent path
    QHash<QString, double> largestOfList;
    for (const auto& [key, amount] : model.lists.asKeyValueRange()) {
        const QString listKey = key.section(QLatin1Char('|'), 0, 1);
        largestOfList[listKey] = std::max(largestOfList.value(listKey), std::fabs(amount));
    }
    QHash<QString, double> largestOfTree;
    for (const auto& [key, amount] : model.categories.asKeyValueRange()) {
        const QString tree = key.section(QLatin1Char('|'), 0, 0);
        largestOfTree[tree] = std::max(largestOfTree.value(tree), std::fabs(amount));
    }
    int checked = 0;
    for (const auto& row : rows) {
        if (row.isEntry())
            continue;
        const int kind = row.kind();
        const auto* item = row.item.get();
        if (kind == 1) {
            section = QString::number(static_cast<const LGRAccountSummarySubtotalHeaderItem*>(item)->startDate());
        } else if (kind == 200) {
            section = QStringLiteral("overall");
        } else if (kind >= 3 && kind <= 6) {
            list = QString::number(kind);
            categoryPath.clear();
        } else if (kind == 7) {
            categoryPath = static_cast<const LGRAccountSummaryNamedItem*>(item)->name().split(QLatin1Char(':'));
        } else if (kind == 0 || kind == 8) {
            const auto* subtotal = static_cast<const LGRAccountSummarySubtotalItem*>(item);
            if (subtotal->name() == LGRAccountSummaryRows::placeholder("No Entries")) {
                EXPECT_EQ(subtotal->amount(), 0.0);
                continue;
            }
            double expected = 0.0;
            double largest = 1.0;
            if (list == QLatin1String("6")) {
                QString path = unbracketed(subtotal->name());
                if (extended && !categoryPath.isEmpty())
                    path = categoryPath.join(QLatin1Char(':')) + QLatin1Char(':') + path;
                const QString key = section + QLatin1Char('|') + path;
                ASSERT_TRUE(model.categories.contains(key)) << key.toStdString();
                expected = model.categories.value(key);
                largest = largestOfTree.value(section);
                EXPECT_EQ(kind, extended && categoryPath.isEmpty() ? 0 : 8) << key.toStdString();
            } else {
                const QString key = section + QLatin1Char('|') + list + QLatin1Char('|') + unbracketed(subtotal->name());
                ASSERT_TRUE(model.lists.contains(key)) << key.toStdString();
                expected = model.lists.value(key);
                largest = largestOfList.value(section + QLatin1Char('|') + list);
            }
            EXPECT_EQ(subtotal->amount(), expected) << section.toStdString() << " " << subtotal->name().toStdString();
            EXPECT_FLOAT_EQ(subtotal->relativePercentage(), float(expected / (largest == 0.0 ? 1.0 : largest)));
            ++checked;
        } else if (kind >= 101 && kind <= 108) {
            const QString key = section + QLatin1Char('|') + QString::number(kind);
            EXPECT_EQ(static_cast<const LGRAccountSummaryAmountItem*>(item)->value(), model.totals.value(key))
                << key.toStdString();
            ++checked;
        } else if (kind == 150) {
            EXPECT_EQ(static_cast<const LGRAccountSummaryEntryCountItem*>(item)->numEntries(),
                model.counts.value(section));
        } else if (kind == 170) {
            EXPECT_EQ(static_cast<const LGRAccountSummaryPeriodItem*>(item)->subtotalPeriod()->endingBalance(),
                model.balances.value(section));
            ++checked;
        } else if (kind == 300) {
            const auto* group = static_cast<const LGRAccountSummaryGroupEntriesHeaderItem*>(item);
            const QString key = section + QLatin1Char('|') + unbracketed(group->name());
            ASSERT_TRUE(model.groups.contains(key)) << key.toStdString();
            EXPECT_EQ(group->amount(), model.groups.value(key));
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace

// Two accounts in two currencies (the summary's is the document's USD), a split entry, a void entry, a category tree
// and names that sort by their numbers, January to April 2024.
class SummaryRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        euro = std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), false,
            QStringLiteral("."), QStringLiteral(","), 2.0, 20240101);
        document.currencies().append(euro);
        checking = document.addAccount(QStringLiteral("Checking"));
        checking->setStartingBalance(1000);
        savings = document.addAccount(QStringLiteral("Euro Savings"), euro);
        savings->setStartingBalance(100);

        document.addEntry(checking, 20240105, -150, "Rent", "Landlord", "Home:Rent")->setCleared(true);
        document.addEntry(checking, 20240115, 2000, "Salary", "Employer", "Income");
        split = document.addEntry(checking, 20240210, -100, "Market run", "Market");
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName(QStringLiteral("Food"))->idee(), QStringLiteral("Groceries"), QString(),
            -60);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName(QStringLiteral("Home:Utilities"))->idee(), QString(), QString(), -40);
        document.addEntry(checking, 20240320, -30, "Dinner", "Cafe", "Food")->setTaxDeductible(true);
        document.addEntry(checking, 20240405, -20, "Fee", "Bank")->setVoid(true);
        document.addEntry(checking, 20240412, -5, "Item 10", "Shop", "Home:Repairs:Roof");
        document.addEntry(checking, 20240413, -7, "Item 2", "Shop");
        document.addEntry(savings, 20240125, 50, "Interest", "Bank", "Income");
        document.addEntry(savings, 20240301, -10, "Charge", "Bank", "Home:Utilities");

        summary = LGRAccountSummary::accountSummary();
        summary->setAccounts({ checking.get(), savings.get() });
        LGRAccountEntryList entries = checking->entries();
        entries.append(savings->entries());
        summary->setEntries(entries);
        summary->setDateRangeStyle(20);
        summary->setStartDate(20240101);
        summary->setEndDate(20240430);
        summary->setShowStyle(1);
        report.setSummary(summary);
        report.setDocument(&document);
    }

    LGRAccountSummaryRowList rows()
    {
        return LGRAccountSummaryRows::rowsForSummaryData(*summary, summary->summary(), &document);
    }

    datetest::ScopedTimeZone zone { "Australia/Sydney" };
    datetest::ScopedClock clock { datetest::local(2024, 6, 1, 10) };
    TestDocument document;
    std::shared_ptr<LGRCurrency> euro;
    std::shared_ptr<LGRAccount> checking, savings;
    std::shared_ptr<LGRAccountEntry> split;
    std::shared_ptr<LGRAccountSummary> summary;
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
// group's total only), extended categories whose parents carry their branch.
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
3
0 Charge -20.00 -0.010
0 Dinner -30.00 -0.015
0 Groceries -60.00 -0.030
0 Interest 100.00 0.050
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
    LGRAccountEntryList entries = checking->entries();
    entries.append(savings->entries());
    summary->setEntries(entries);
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
        node("Home", -20, -20, 0,
            { node("Utilities", -10), node("Repairs", -400, 0, 0, { node("Roof", -400) }) }),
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
