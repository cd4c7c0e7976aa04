/*
 * Evaluates an ordered list of condition groups over entries or split lines and sums what passes.
 * Both filter methods run through combineGroups, which differs only in the call made on each
 * group. The totals first filter whole entries, then filter the lines of each split entry again,
 * so a split entry counts only with its passing lines. Dictionaries are the exchange form: copying
 * a filter means writing one and reading it back.
 */
#include "model/recurring/LGRFilter.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "model/LGRModelSupport.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QSet>
#include <algorithm>

using namespace LGRModelSupport;

// Starts with a fresh identity and the current time, which initWithDictionary replaces when the
// dictionary has those keys.
LGRFilter::LGRFilter()
    : m_idee(LGRNewRandomIdee())
    , m_modifiedDate(LWClock::timeIntervalSinceReferenceDate())
{
}

std::shared_ptr<LGRFilter> LGRFilter::filter()
{
    return std::make_shared<LGRFilter>();
}

std::shared_ptr<LGRFilter> LGRFilter::filterWithDictionary(const QVariantMap& dictionary)
{
    auto filter = LGRFilter::filter();
    filter->initWithDictionary(dictionary);
    return filter;
}

std::shared_ptr<LGRFilter> LGRFilter::filterWithFilter(const LGRFilter* other)
{
    return other ? filterWithDictionary(other->asDictionary()) : nullptr;
}

// A missing key leaves the member as it was. A list of groups replaces the present groups as a
// whole, and items in it that are not dictionaries are dropped.
void LGRFilter::initWithDictionary(const QVariantMap& dictionary)
{
    if (isText(dictionary.value(QStringLiteral("name"))))
        setName(dictionary.value(QStringLiteral("name")).toString());
    if (dictionary.contains(QStringLiteral("idee")))
        m_idee = asUIID(dictionary.value(QStringLiteral("idee")));
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(QStringLiteral("modifiedDate"))))
        m_modifiedDate = dictionary.value(QStringLiteral("modifiedDate")).toDouble();
    if (isList(dictionary.value(QStringLiteral("conditionGroups")))) {
        m_conditionGroups.clear();
        for (const QVariant& item : dictionary.value(QStringLiteral("conditionGroups")).toList())
            if (isDictionary(item))
                m_conditionGroups.append(LGRFilterConditionGroup::filterConditionGroupWithDictionary(item.toMap()));
    }
}

QVariantMap LGRFilter::asDictionary() const
{
    QVariantList groups;
    for (const auto& group : m_conditionGroups)
        groups.append(group->asDictionary());
    // Without an account a new random identity is written, so two dictionaries of the same filter
    // then differ under "account" and cannot be compared as a whole.
    return QVariantMap { { QStringLiteral("name"), m_name }, { QStringLiteral("idee"), dataWithUIID(m_idee) },
        { QStringLiteral("account"), dataWithUIID(m_account ? m_account->idee() : LGRNewRandomIdee()) },
        { QStringLiteral("modifiedDate"), m_modifiedDate }, { QStringLiteral("conditionGroups"), groups } };
}

// The duplicate test compares pointers: the same group object is refused, but another group with
// equal conditions is accepted.
void LGRFilter::addConditionGroup(const std::shared_ptr<LGRFilterConditionGroup>& group)
{
    if (group && !m_conditionGroups.contains(group))
        m_conditionGroups.append(group);
}

// An index equal to the size appends. A null or already held group or an index out of range
// changes nothing.
void LGRFilter::insertConditionGroupAtIndex(const std::shared_ptr<LGRFilterConditionGroup>& group, qsizetype index)
{
    if (group && !m_conditionGroups.contains(group) && index >= 0 && index <= m_conditionGroups.size())
        m_conditionGroups.insert(index, group);
}

void LGRFilter::removeConditionGroup(const std::shared_ptr<LGRFilterConditionGroup>& group)
{
    m_conditionGroups.removeOne(group);
}

void LGRFilter::removeConditionGroupAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_conditionGroups.size())
        m_conditionGroups.removeAt(index);
}

namespace {

// Logic 0 narrows the current list, logic 1 adds from the input, and other values are ignored.
// Example: from A, B, C, D a narrowing group keeps A, B; an adding group then passes B, D. The
// overlap B leaves the narrowed list, and the result is A, B, D.
template <typename List, typename Apply>
List combineGroups(const List& input, const LGRFilterConditionGroupList& groups, Apply apply)
{
    List current = input;
    List added;
    for (const auto& group : groups) {
        if (group->logic() == 0) {
            // What an adding group has let in is out of reach of later narrowing groups, so the
            // order of the groups matters.
            LGRRemoveObjectsInArray_Optimized(current, added);
            current = apply(*group, current);
        } else if (group->logic() == 1) {
            // Starts from the whole input, not from the narrowed list, so this group can bring
            // back what an earlier one dropped. Items already added are left out and cannot be
            // added twice.
            List candidates = input;
            LGRRemoveObjectsInArray_Optimized(candidates, added);
            added.append(apply(*group, candidates));
        }
    }
    LGRRemoveObjectsInArray_Optimized(current, added);
    current.append(added);
    return current;
}

} // namespace

LGRAccountEntryList LGRFilter::filterEntries(const LGRAccountEntryList& entries) const
{
    return combineGroups(
        entries, m_conditionGroups, [](const LGRFilterConditionGroup& group, const LGRAccountEntryList& list) {
            return group.filterEntries(list);
        });
}

LGRAccountEntrySplitLineItemList LGRFilter::filterSplitLineItems(const LGRAccountEntrySplitLineItemList& lines) const
{
    const LGRAccountEntrySplitLineItemList passed = combineGroups(lines, m_conditionGroups,
        [](const LGRFilterConditionGroup& group, const LGRAccountEntrySplitLineItemList& list) {
            return group.filterSplitLineItems(list);
        });
    // Every line passed (the groups answer each line once at most): the entry's own list, in its order.
    if (passed.size() == lines.size())
        return lines;
    // Lines keep their order within the entry, whichever group let them through.
    QSet<const LGRAccountEntrySplitLineItem*> kept;
    // Keyed by object address, so two lines with equal content stay distinct.
    for (const auto& line : passed)
        kept.insert(line.get());
    LGRAccountEntrySplitLineItemList result;
    for (const auto& line : lines)
        if (kept.contains(line.get()))
            result.append(line);
    return result;
}

double LGRFilter::total(const LGRAccountEntryList& entries, const LGRCurrency* base, bool throughToday) const
{
    LGRAccountEntryList passed = filterEntries(entries);
    // Packs the day as year, month, day digits: 5 March 2024 gives 20240305. Such numbers order
    // like the dates, so a plain comparison with the entry date works.
    const int32_t today = LWClock::today().year() * 10000 + LWClock::today().month() * 100 + LWClock::today().day();
    auto contribution = [this](const LGRAccountEntry& entry) {
        if (entry.splitLineItems().isEmpty())
            return entry.amount();
        double sum = 0.0;
        for (const auto& line : filterSplitLineItems(entry.splitLineItems()))
            sum += line->amount();
        return sum;
    };
    // Without a base currency the amounts are added as they stand, whatever currency their
    // accounts have.
    if (!base) {
        double sum = 0.0;
        for (const auto& entry : passed)
            if (!entry->isVoid() && (!throughToday || entry->date() <= today))
                sum += contribution(*entry);
        return QKRoundToCents(sum);
    }
    // Brings the entries of one account together, so that each account forms one run with one
    // conversion. Only the local list is reordered.
    std::stable_sort(
        passed.begin(), passed.end(), [](const auto& a, const auto& b) { return a->accountIsGreaterThan(*b) < 0; });
    double totalSum = 0.0;
    double subtotal = 0.0;
    const LGRAccount* current = passed.isEmpty() ? nullptr : passed.first()->account();
    auto flush = [&]() {
        if (subtotal != 0.0) {
            // A missing account or an account without a currency counts as already being in the
            // base currency.
            const LGRCurrency* from = current && current->currency() ? current->currency().get() : base;
            totalSum += from->convertAmountToCurrency(subtotal, *base);
        }
        subtotal = 0.0;
    };
    for (const auto& entry : passed) {
        if (entry->isVoid() || (throughToday && entry->date() > today))
            continue;
        if (entry->account() != current) {
            flush();
            current = entry->account();
        }
        subtotal += contribution(*entry);
    }
    // The last run is not followed by a change of account, so it has to be converted here or it
    // would be lost.
    flush();
    return QKRoundToCents(totalSum);
}

double LGRFilter::filterAndTotalEntries(const LGRAccountEntryList& entries) const
{
    return total(entries, nullptr, false);
}

double LGRFilter::filterAndTotalEntriesBaseCurrency(const LGRAccountEntryList& entries, const LGRCurrency* base) const
{
    return total(entries, base, false);
}

double LGRFilter::filterAndTodaysTotalEntries(const LGRAccountEntryList& entries) const
{
    return total(entries, nullptr, true);
}

double LGRFilter::filterAndTodaysTotalEntriesBaseCurrency(
    const LGRAccountEntryList& entries, const LGRCurrency* base) const
{
    return total(entries, base, true);
}
