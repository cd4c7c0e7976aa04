/*
 * Turns a summary's options and entries into a finished report in three steps that must come in
 * order. The constructor reads the live objects and copies what is needed into facts, with amounts
 * already in the report's currency. run() works from those facts: it first builds the daily
 * balance points, then cuts the window into periods, has subtotalEntries() group and total each
 * one, and merges the periods into the overall result. finish() hands the balance points back to
 * the summary and returns the result that run() made.
 */
#include "model/recurring/LGRAccountSummaryComputation.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRScheduleCalendar.h"

#include <QHash>
#include <algorithm>

using namespace LGRScheduleCalendar;
using LGRModelSupport::compareIdeesAscending;
using LGRModelSupport::standardCompare;

namespace {

// Styles 3 to 5 group by a text of the entry; other styles have none and get a null string.
// lineGroupingValue() must use the same codes, or the parts of a split entry would be grouped by
// another field than whole entries.
QString groupingValue(const LGRAccountSummaryComputation::EntryFact& fact, int32_t style)
{
    switch (style) {
    case 3:
        return fact.description;
    case 4:
        return fact.toFrom;
    case 5:
        return fact.categoryPath;
    default:
        return QString();
    }
}

// Called for styles 3 to 5 only, so the default branch stands for 5.
QString lineGroupingValue(const LGRAccountSummaryComputation::LineFact& line, int32_t style)
{
    switch (style) {
    case 3:
        return line.description;
    case 4:
        return line.toFrom;
    default:
        return line.categoryPath;
    }
}

// Rounding after each addition keeps binary remainders, such as 0.1 + 0.2 = 0.30000000000000004,
// from building up over a long list.
void addTo(double& field, double amount)
{
    field = QKRoundToCents(field + amount);
}

// The caller picks the side: type rows go by the entry's debit flag, while category, description
// and to/from rows go by the sign of the amount.
void addToRow(LGRAccountSummarySubtotalItem& row, double amount, bool asDebit)
{
    row.setAmount(row.amount() + amount);
    if (asDebit)
        row.setDebitsTotal(row.debitsTotal() + amount);
    else
        row.setDepositsTotal(row.depositsTotal() + amount);
}

} // namespace

// Does all the reading of accounts, filters and the smart folder, so that run() can work on the
// copied facts. Building a computation also changes the summary, whose stored window is brought up
// to date.
LGRAccountSummaryComputation::LGRAccountSummaryComputation(LGRAccountSummary& summary)
{
    // Must come before the dates are read; otherwise a relative range would still show the window
    // of an earlier day.
    summary.updateDateRange();
    m_startDate = summary.startDate();
    m_endDate = summary.endDate();
    m_subtotalPeriodStyle = summary.subtotalPeriodStyle();
    m_groupEntriesStyle = summary.groupEntriesStyle();
    m_parentSubtotals = summary.parentCategorySubtotalsIncludeSubcategorySubtotals();
    m_startingBalance = summary.startingBalance();

    const std::shared_ptr<LGRCurrency> target = summary.currency();
    // Converts from the entry's account currency to the report's. Without an account or a currency
    // the amount is only rounded.
    auto convert = [&target](const LGRAccountEntry& entry, double amount) {
        const LGRAccount* account = entry.account();
        const auto from = account ? account->currency() : nullptr;
        return from && target ? from->convertAmountToCurrency(amount, *target) : QKRoundToCents(amount);
    };

    // Balances take in the accounts' entries regardless of window, filters and switches, because a
    // running balance has to reflect everything that happened in the account, not just what the
    // report shows.
    for (LGRAccount* account : summary.accounts()) {
        for (const auto& entry : account->allEntries())
            m_balanceFacts.append({ entry->date(), entry->idee(), entry->isVoid(), convert(*entry, entry->amount()) });
    }

    // These come from the summary's own entry list, not from the accounts above. With both
    // switches off there are no candidates, and the report has balances but no totals.
    LGRAccountEntryList candidates;
    if (summary.showDebits())
        candidates.append(summary.debits());
    if (summary.showDeposits())
        candidates.append(summary.deposits());
    LGRFilter selection;
    auto group = LGRFilterConditionGroup::filterConditionGroup();
    // Moving each bound out by one day keeps both end days when After and Before are strict: a
    // window of 100 to 130 becomes after 99 and before 131.
    group->addConditionWithCategoryLogicQualifierData(
        LGRFilterConditionField::Date, 1, LGRFilterConditionQualifier::After, QString::number(m_startDate - 1));
    group->addConditionWithCategoryLogicQualifierData(
        LGRFilterConditionField::Date, 1, LGRFilterConditionQualifier::Before, QString::number(m_endDate + 1));
    const std::pair<int32_t, int32_t> threeWays[]
        = { { summary.showResolved(), LGRFilterConditionQualifier::IsResolved },
              { summary.showTaxDeductible(), LGRFilterConditionQualifier::IsTaxDeductible },
              { summary.showChecks(), LGRFilterConditionQualifier::IsCheck } };
    // Option 0 passes the same logic value, 1, as the window conditions, and option 1 passes 0.
    // The default, 2, adds no condition, so entries of both kinds stay.
    for (const auto& [option, qualifier] : threeWays)
        if (option == 0 || option == 1)
            group->addConditionWithCategoryLogicQualifierData(
                LGRFilterConditionField::Entry, option == 0 ? 1 : 0, qualifier, QStringLiteral(""));
    // Kept in a variable because it is used twice: here on whole entries and below on the lines of
    // split ones. Null when the filter is off or its type is unknown.
    const std::shared_ptr<LGRFilterCondition> textCondition = summary.filter() ? summary.filterCondition() : nullptr;
    if (textCondition)
        group->addCondition(textCondition);
    selection.addConditionGroup(group);
    m_selected = selection.filterEntries(candidates);

    // Used here only to narrow the lines of split entries; whole entries are not tested against
    // it.
    const std::shared_ptr<LGRFilter> smartFolder = summary.smartFolder();
    m_facts.reserve(m_selected.size());
    for (const auto& entry : m_selected) {
        EntryFact fact;
        fact.entry = entry;
        fact.idee = entry->idee();
        fact.date = entry->date();
        fact.debit = entry->isDebit();
        fact.deposit = entry->isDeposit();
        fact.cleared = entry->cleared();
        fact.taxDeductible = entry->isTaxDeductible();
        fact.isVoid = entry->isVoid();
        fact.split = !entry->splitLineItems().isEmpty();
        fact.description = entry->description();
        fact.toFrom = entry->toFrom();
        fact.typeName = entry->typeName();
        fact.categoryPath = entry->categoryFullName();
        fact.accountName = entry->account() ? entry->account()->name() : QString();
        fact.account = entry->account();
        // An unsplit entry counts with the same amount in its group and in the totals. A split one
        // needs two amounts, worked out below.
        if (!fact.split) {
            fact.groupAmount = fact.countingAmount = convert(*entry, entry->amount());
            m_facts.append(fact);
            continue;
        }
        // The split total before any line is filtered out, used for the groups of styles 1 and 2.
        // The subtotals use countingAmount instead: if a text filter passes only a 70 line out of
        // 30 and 70, 70 is what counts there.
        fact.groupAmount = convert(*entry, entry->splitTotal());
        LGRAccountEntrySplitLineItemList lines = entry->splitLineItems();
        // The two filters apply one after the other, so a line has to pass both to count.
        if (smartFolder)
            lines = smartFolder->filterSplitLineItems(lines);
        if (textCondition)
            lines = textCondition->filterSplitLineItems(lines);
        double linesSum = 0.0;
        QList<std::pair<QString, LGRAccountEntrySplitLineItemList>> byValue;
        for (const auto& line : lines) {
            LineFact lineFact;
            // A line inherits description, to/from and category from its entry where its own is
            // empty, so that it does not end up in a nameless row.
            lineFact.description = line->description().isEmpty() ? fact.description : line->description();
            lineFact.toFrom = line->toFrom().isEmpty() ? fact.toFrom : line->toFrom();
            const QString category = line->categoryFullName();
            lineFact.categoryPath = category.isEmpty() ? fact.categoryPath : category;
            lineFact.amount = convert(*entry, line->amount());
            linesSum += line->amount();
            // Lines are gathered by value for styles 3 to 5 only, in the order the values are
            // first met and with exact, case-sensitive matching.
            if (m_groupEntriesStyle >= 3 && m_groupEntriesStyle <= 5) {
                const QString value = lineGroupingValue(lineFact, m_groupEntriesStyle);
                auto place = std::find_if(
                    byValue.begin(), byValue.end(), [&value](const auto& pair) { return pair.first == value; });
                if (place == byValue.end())
                    byValue.append({ value, { line } });
                else
                    place->second.append(line);
            }
            fact.passingLines.append(lineFact);
        }
        // Lines are added in the account's own currency and converted once as a sum, rather than
        // adding up the separately converted line amounts.
        fact.countingAmount = convert(*entry, linesSum);
        for (const auto& [value, valueLines] : byValue) {
            auto copy = LGRAccountSummarySubtotalPeriodEntryGroupEntry::groupEntryWithEntry(*entry, valueLines);
            fact.groupCopies.append({ value, copy, convert(*entry, copy->splitTotal()) });
        }
        m_facts.append(fact);
    }
}

LGRAccountSummaryComputation::~LGRAccountSummaryComputation() = default;

// Same walk as in LGRAccountSummary, but over this computation's own points: the summary does not
// receive them until finish(), after the periods have needed them.
double LGRAccountSummaryComputation::runningBalanceBeforeDate(int32_t date) const
{
    double value = m_startingBalance;
    for (const auto& point : m_balanceEntries) {
        if (point.date >= date)
            return value;
        value = point.balance;
    }
    return value;
}

double LGRAccountSummaryComputation::runningBalanceThroughDate(int32_t date) const
{
    double value = m_startingBalance;
    for (const auto& point : m_balanceEntries) {
        if (point.date > date)
            return value;
        value = point.balance;
    }
    return value;
}

// The balance points have to be complete before the first period is built, because each period
// looks up its starting and ending balance in them.
void LGRAccountSummaryComputation::run()
{
    // Balance points: the balance at the end of each day that has entries, void ones included (they add nothing).
    std::sort(m_balanceFacts.begin(), m_balanceFacts.end(), [](const BalanceFact& a, const BalanceFact& b) {
        // The loop below closes a day as soon as a later date turns up, so it depends on this
        // order. The identity settles ties, which makes the order repeatable.
        return a.date != b.date ? a.date < b.date : compareIdeesAscending(a.idee, b.idee) < 0;
    });
    m_balanceEntries.clear();
    // From 100, with +20 and -5 on day 5 and +10 on day 7, the points are day 5 at 115 and day 7
    // at 125. A point is written when the next day begins, so the last day is added after the
    // loop. Only the stored points are rounded, not the running value.
    double running = m_startingBalance;
    if (!m_balanceFacts.isEmpty()) {
        int32_t day = m_balanceFacts.first().date;
        for (const BalanceFact& fact : std::as_const(m_balanceFacts)) {
            if (fact.date > day) {
                m_balanceEntries.append({ day, QKRoundToCents(running) });
                day = fact.date;
            }
            if (!fact.isVoid)
                running += fact.amount;
        }
        if (m_balanceEntries.isEmpty() || m_balanceEntries.last().date != day)
            m_balanceEntries.append({ day, QKRoundToCents(running) });
    }

    m_result = std::make_shared<LGRAccountSummaryData>();
    // The result's own entry group lists the whole selection in filter order, independent of
    // periods and grouping style.
    auto all = std::make_shared<LGRAccountSummarySubtotalPeriodEntryGroup>();
    all->setEntries(m_selected);
    m_result->entryGroups().append(all);
    m_result->setStartDate(m_startDate);
    m_result->setEndDate(m_endDate);

    // Pointers into m_facts, which must therefore not grow or be reordered while run() uses them.
    QList<const EntryFact*> ordered;
    ordered.reserve(m_facts.size());
    for (const EntryFact& fact : std::as_const(m_facts))
        ordered.append(&fact);
    std::stable_sort(ordered.begin(), ordered.end(), [](const EntryFact* a, const EntryFact* b) {
        return a->date != b->date ? a->date < b->date : compareIdeesAscending(a->idee, b->idee) < 0;
    });

    LGRAccountSummarySubtotalPeriodList periods;
    const QDate windowStart = dateOfNumber(m_startDate);
    const QDate windowEnd = dateOfNumber(m_endDate);
    // Style 5 is one period over the whole window and needs no calendar steps. An unknown style,
    // an invalid date or an end before the start gives no periods; the totals then stay 0, but the
    // balances are still set.
    if (m_subtotalPeriodStyle == 5) {
        periods.append(subtotalEntries(ordered, m_startDate, m_endDate));
    } else if (m_subtotalPeriodStyle >= 0 && m_subtotalPeriodStyle <= 4 && windowStart.isValid() && windowEnd.isValid()
        && windowEnd >= windowStart) {
        const QDate lastJulianDay(1582, 12, 31);
        QDate periodStart = windowStart;
        // One cursor moves through the sorted facts across all periods, so a fact is put into one
        // period at most and is not looked at again.
        qsizetype next = 0;
        while (periodStart.isValid() && periodStart <= windowEnd) {
            QDate periodEnd;
            // A window that begins in 1582 or earlier starts with one period up to the end of that
            // year; the style divides the dates from 1583 on.
            if (periodStart <= lastJulianDay) {
                periodEnd = lastJulianDay;
            } else {
                switch (m_subtotalPeriodStyle) {
                case 0:
                    periodEnd = periodStart;
                    break;
                case 1:
                    // The week ends on the day that dayOfWeek() numbers 6: a start numbered 2 ends
                    // four days later.
                    periodEnd = periodStart.addDays(6 - dayOfWeek(periodStart));
                    break;
                case 2:
                    periodEnd = lastDayOfMonth(periodStart);
                    break;
                case 3:
                    periodEnd = lastDayOfQuarter(periodStart);
                    break;
                default:
                    periodEnd = QDate(periodStart.year(), 12, 31);
                    break;
                }
                // The window cuts the last period short, as its start does the first. By month, 15
                // January to 10 March gives 15 to 31 January, the whole of February, and 1 to 10
                // March.
                periodEnd = std::min(periodEnd, windowEnd);
            }
            const int32_t startNumber = numberOfDate(periodStart);
            const int32_t endNumber = numberOfDate(periodEnd);
            QList<const EntryFact*> inPeriod;
            while (next < ordered.size() && ordered.at(next)->date < startNumber)
                ++next;
            while (next < ordered.size() && ordered.at(next)->date <= endNumber)
                inPeriod.append(ordered.at(next++));
            // A period without entries is added too, so a daily report has a period for each day,
            // with zero totals and its balances.
            periods.append(subtotalEntries(inPeriod, startNumber, endNumber));
            periodStart = periodEnd.addDays(1);
        }
    }

    // The index order has to match the setters after the loop.
    double sums[7] = {};
    for (const auto& period : std::as_const(periods)) {
        sums[0] += period->total();
        sums[1] += period->debitsTotal();
        sums[2] += period->depositsTotal();
        sums[3] += period->resolvedTotal();
        sums[4] += period->unresolvedTotal();
        sums[5] += period->taxableTotal();
        sums[6] += period->taxDeductibleTotal();
        // Rows that have the same name in different periods add up into one overall row.
        auto merge = [this](const LGRAccountSummarySubtotalItemList& rows, LGRAccountSummarySubtotalItemList& into) {
            for (const auto& row : rows) {
                auto overall = LGRSubtotalItemForName(into, row->name(), &m_memo);
                overall->setAmount(overall->amount() + row->amount());
                overall->setDebitsTotal(overall->debitsTotal() + row->debitsTotal());
                overall->setDepositsTotal(overall->depositsTotal() + row->depositsTotal());
            }
        };
        merge(period->typesSubtotals(), m_result->typesSubtotals());
        // The null parent marks the top level of the category tree.
        mergeCategories(period->categoriesSubtotals(), QString(), m_result->categoriesSubtotals());
        merge(period->descriptionsSubtotals(), m_result->descriptionsSubtotals());
        merge(period->toFromsSubtotals(), m_result->toFromsSubtotals());
    }
    m_result->setTotal(sums[0]);
    m_result->setDebitsTotal(sums[1]);
    m_result->setDepositsTotal(sums[2]);
    m_result->setResolvedTotal(sums[3]);
    m_result->setUnresolvedTotal(sums[4]);
    m_result->setTaxableTotal(sums[5]);
    m_result->setTaxDeductibleTotal(sums[6]);
    // These balances cover the accounts' entries, filtered or not, so the total need not equal the
    // ending balance less the starting one.
    m_result->setStartingBalance(runningBalanceBeforeDate(m_startDate));
    m_result->setEndingBalance(runningBalanceThroughDate(m_endDate));
    m_result->setSubtotalPeriods(periods);
}

// Rows carry only their own name, so the full path is rebuilt on the way down: Bread under Food
// becomes Food:Bread. Each row is added just to the node of its own path, since subtotalEntries()
// has already put child amounts into parents where that is wanted; adding upward again would count
// them twice.
void LGRAccountSummaryComputation::mergeCategories(const LGRAccountSummaryCategorySubtotalItemList& rows,
    const QString& parent, LGRAccountSummaryCategorySubtotalItemList& overall)
{
    for (const auto& row : rows) {
        // Tests for null rather than empty, so children of a category with an empty name still get
        // the separator and stay below it.
        const QString path = parent.isNull() ? row->name() : parent + QLatin1Char(':') + row->name();
        auto node = LGRCategorySubtotalItemForPath(overall, path);
        node->setAmount(node->amount() + row->amount());
        node->setDebitsTotal(node->debitsTotal() + row->debitsTotal());
        node->setDepositsTotal(node->depositsTotal() + row->depositsTotal());
        mergeCategories(row->children(), path, overall);
    }
}

// Call after run(), which creates the result. Handing over the points makes the summary's running
// balances agree with this report; they replace those of the previous computation.
std::shared_ptr<LGRAccountSummaryData> LGRAccountSummaryComputation::finish(LGRAccountSummary& summary)
{
    summary.setBalanceEntries(m_balanceEntries);
    return m_result;
}

// Works in two passes: it first spreads the entries over groups according to the style, then
// totals them independently of the groups. The list is taken by value because grouping sorts it
// again, and run() still needs its own list in date order.
std::shared_ptr<LGRAccountSummarySubtotalPeriod> LGRAccountSummaryComputation::subtotalEntries(
    QList<const EntryFact*> entries, int32_t startDate, int32_t endDate)
{
    auto period = std::make_shared<LGRAccountSummarySubtotalPeriod>();
    period->setStartDate(startDate);
    period->setEndDate(endDate);

    // Carries the date and identity of the original entry, so a split copy sorts where its entry
    // belongs, with the amount of the copy alone.
    struct Member {
        std::shared_ptr<LGRAccountEntry> entry;
        int32_t date;
        UIID idee;
        double amount;
    };
    struct Build {
        std::shared_ptr<LGRAccountSummarySubtotalPeriodEntryGroup> group;
        QList<Member> members;
        // Serves only as an identity to compare in style 1 and is not dereferenced.
        const void* account = nullptr;
    };
    QList<Build> builds;
    // The first group exists from the start, so builds[0] and builds.last() are valid; if it gets
    // no members it is dropped below.
    builds.append({ std::make_shared<LGRAccountSummarySubtotalPeriodEntryGroup>(), {}, nullptr });
    const int32_t style = m_groupEntriesStyle;
    auto member = [](const EntryFact& fact) { return Member { fact.entry, fact.date, fact.idee, fact.groupAmount }; };
    auto sortBy = [&entries](auto less) { std::stable_sort(entries.begin(), entries.end(), less); };
    auto dateThenIdee = [](const EntryFact* a, const EntryFact* b) {
        return a->date != b->date ? a->date < b->date : compareIdeesAscending(a->idee, b->idee) < 0;
    };

    if (!entries.isEmpty()) {
        switch (style) {
        case 0:
            for (const EntryFact* fact : std::as_const(entries))
                builds[0].members.append(member(*fact));
            break;
        case 1:
        case 2: {
            // Brings equal names together, so that the loop can compare each entry with the latest
            // group alone.
            sortBy([&](const EntryFact* a, const EntryFact* b) {
                const int names = style == 1 ? standardCompare(a->accountName, b->accountName)
                                             : standardCompare(a->typeName, b->typeName);
                return names != 0 ? names < 0 : dateThenIdee(a, b);
            });
            // Taking the first entry's name and account keeps the loop from opening a second group
            // for that same entry.
            builds[0].group->setName(style == 1 ? entries.first()->accountName : entries.first()->typeName);
            builds[0].account = entries.first()->account;
            for (const EntryFact* fact : std::as_const(entries)) {
                Build& current = builds.last();
                // Accounts are told apart by pointer, so two with the same name do not share a
                // group. Types are compared by name without regard to case.
                const bool differs = style == 1
                    ? fact->account != current.account
                    : fact->typeName.compare(current.group->name(), Qt::CaseInsensitive) != 0;
                if (differs) {
                    builds.append({ std::make_shared<LGRAccountSummarySubtotalPeriodEntryGroup>(), {}, fact->account });
                    builds.last().group->setName(style == 1 ? fact->accountName : fact->typeName);
                }
                builds.last().members.append(member(*fact));
            }
            break;
        }
        case 3:
        case 4:
        case 5: {
            // The order decides which group is opened first and which spelling names it; the order
            // of members inside a group is settled later by date and identity.
            sortBy([&](const EntryFact* a, const EntryFact* b) {
                const int values = standardCompare(groupingValue(*a, style), groupingValue(*b, style));
                if (values != 0)
                    return values < 0;
                if (style == 5 && a->date != b->date)
                    return a->date < b->date;
                return compareIdeesAscending(a->idee, b->idee) < 0;
            });
            // Maps a value to its index in builds rather than to a pointer, because appending may
            // move the elements.
            QHash<QString, qsizetype> byValue;
            builds[0].group->setName(groupingValue(*entries.first(), style));
            byValue.insert(builds[0].group->name(), 0);
            qsizetype current = 0;
            auto groupOf = [&](const QString& value) {
                if (const auto found = byValue.constFind(value); found != byValue.constEnd())
                    return found.value();
                builds.append({ std::make_shared<LGRAccountSummarySubtotalPeriodEntryGroup>(), {}, nullptr });
                builds.last().group->setName(value);
                byValue.insert(value, builds.size() - 1);
                return builds.size() - 1;
            };
            for (const EntryFact* fact : std::as_const(entries)) {
                // The copies go to the groups of their own values and leave current alone, so the
                // next unsplit entry is still compared with the group of the unsplit one before
                // it. A split entry with no passing lines has no copies and joins no group here.
                if (fact->split) {
                    for (const GroupCopy& copy : fact->groupCopies)
                        builds[groupOf(copy.value)].members.append({ copy.copy, fact->date, fact->idee, copy.total });
                    continue;
                }
                const QString value = groupingValue(*fact, style);
                // Differences in case alone stay in the current group: an unsplit "food" right
                // after "Food" is put with it. Another value is looked up exactly, which finds a
                // group that a split copy has already opened.
                if (value.compare(builds[current].group->name(), Qt::CaseInsensitive) != 0)
                    current = groupOf(value);
                builds[current].members.append(member(*fact));
            }
            break;
        }
        // An unknown style puts entries in no group, but the totals below are still worked out.
        default:
            break;
        }
    }

    // Needed because the steps above add members in order of name or value, not of date.
    for (Build& build : builds)
        std::stable_sort(build.members.begin(), build.members.end(), [](const Member& a, const Member& b) {
            return a.date != b.date ? a.date < b.date : compareIdeesAscending(a.idee, b.idee) < 0;
        });
    // Style 0 has a single unnamed group, so there is nothing to sort, and no group total is set
    // for it.
    if (style != 0) {
        std::stable_sort(builds.begin(), builds.end(),
            [](const Build& a, const Build& b) { return a.group->nameIsGreaterThan(*b.group) < 0; });
        for (Build& build : builds) {
            double total = 0.0;
            for (const Member& m : std::as_const(build.members))
                addTo(total, m.amount);
            build.group->setTotal(total);
        }
    }
    for (Build& build : builds) {
        // Drops the initial group when the period is empty, or when a split entry came first and
        // its copies all went to groups of other values.
        if (build.members.isEmpty())
            continue;
        LGRAccountEntryList list;
        list.reserve(build.members.size());
        for (const Member& m : std::as_const(build.members))
            list.append(m.entry);
        build.group->setEntries(list);
        period->entryGroups().append(build.group);
    }

    double debits = 0, deposits = 0, resolved = 0, unresolved = 0, taxDeductible = 0, taxable = 0, total = 0;
    for (const EntryFact* fact : std::as_const(entries)) {
        // Void entries and split ones without a passing line add nothing to the totals or rows,
        // although they may still be listed in a group.
        if (fact->isVoid || (fact->split && fact->passingLines.isEmpty()))
            continue;
        const double amount = fact->countingAmount;
        // An entry that is neither deposit nor debit still counts in the sums below. Each amount
        // goes to one of resolved and unresolved and to one of taxDeductible and taxable, so each
        // pair adds up to the total.
        if (fact->deposit)
            addTo(deposits, amount);
        else if (fact->debit)
            addTo(debits, amount);
        addTo(fact->cleared ? resolved : unresolved, amount);
        addTo(fact->taxDeductible ? taxDeductible : taxable, amount);
        addTo(total, amount);
        addToRow(*LGRSubtotalItemForName(period->typesSubtotals(), fact->typeName, &m_memo), amount, fact->debit);

        // With parent subtotals on, -4 for Food:Bread:Rye is added to Food, Food:Bread and
        // Food:Bread:Rye; with them off, only to the last. An empty path splits into one empty
        // part and so still gets a row.
        auto addCategory = [&](const QString& path, double value) {
            const QStringList parts = path.split(QLatin1Char(':'));
            for (qsizetype n = m_parentSubtotals ? 1 : parts.size(); n <= parts.size(); ++n) {
                const QString prefix = n == parts.size() ? path : QStringList(parts.mid(0, n)).join(QLatin1Char(':'));
                addToRow(*LGRCategorySubtotalItemForPath(period->categoriesSubtotals(), prefix), value, value < 0);
            }
        };
        auto addNamed = [&](LGRAccountSummarySubtotalItemList& list, const QString& name, double value) {
            addToRow(*LGRSubtotalItemForName(list, name, &m_memo), value, value < 0);
        };
        // A split entry feeds the rows line by line, so one entry can reach several categories.
        // The sign picks the side for each line: a positive line of a debit entry counts as a
        // deposit in its rows.
        if (!fact->passingLines.isEmpty()) {
            for (const LineFact& line : fact->passingLines) {
                addCategory(line.categoryPath, line.amount);
                addNamed(period->descriptionsSubtotals(), line.description, line.amount);
                addNamed(period->toFromsSubtotals(), line.toFrom, line.amount);
            }
        } else {
            addCategory(fact->categoryPath, amount);
            addNamed(period->descriptionsSubtotals(), fact->description, amount);
            addNamed(period->toFromsSubtotals(), fact->toFrom, amount);
        }
    }
    period->setDebitsTotal(debits);
    period->setDepositsTotal(deposits);
    period->setResolvedTotal(resolved);
    period->setUnresolvedTotal(unresolved);
    period->setTaxDeductibleTotal(taxDeductible);
    period->setTaxableTotal(taxable);
    period->setTotal(total);
    // The opening figure leaves out the period's first day and the closing one includes its last,
    // so for adjoining periods one's ending balance is the next one's starting balance.
    period->setStartingBalance(runningBalanceBeforeDate(startDate));
    period->setEndingBalance(runningBalanceThroughDate(endDate));
    return period;
}
