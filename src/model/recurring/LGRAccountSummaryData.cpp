/*
 * Rounds a summary's money as it is stored, copies split entries for one grouping value, and finds
 * or makes subtotal rows on demand. A period keeps no entry list of its own: its list and its
 * count are both read from its groups at each call. The two row lookups append what is missing to
 * the caller's list and return the shared row, so a change to that row shows in the list. Nothing
 * here locks, so a list and its memo must stay with one thread at a time.
 */
#include "model/recurring/LGRAccountSummaryData.h"

#include "foundation/QKRounding.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRScheduleCalendar.h"
#include "platform/LWClock.h"

#include <QSet>
#include <algorithm>

std::shared_ptr<LGRAccountSummarySubtotalPeriodEntryGroupEntry>
LGRAccountSummarySubtotalPeriodEntryGroupEntry::groupEntryWithEntry(
    const LGRAccountEntry& entry, const LGRAccountEntrySplitLineItemList& lines)
{
    auto copy = std::make_shared<LGRAccountSummarySubtotalPeriodEntryGroupEntry>();
    copy->initWithEntry(entry);
    copy->m_wholeAmount = entry.amount();
    // Line copies: the originals keep pointing at their own entry.
    LGRAccountEntrySplitLineItemList own;
    for (const auto& line : lines)
        own.append(line->copy());
    copy->setSplitLineItems(own);
    return copy;
}

std::shared_ptr<LGRAccountEntry> LGRAccountSummarySubtotalPeriodEntryGroupEntry::copy() const
{
    auto other = groupEntryWithEntry(*this, splitLineItems());
    // The factory has just taken this from amount(); putting the source's own figure back keeps
    // the amount recorded when the first copy was made.
    other->m_wholeAmount = m_wholeAmount;
    return other;
}

void LGRAccountSummarySubtotalPeriodEntryGroup::setTotal(double total)
{
    m_total = QKRoundToCents(total);
}

// Hands on the comparison's int as it is, so the result is an ordering value and not a yes or no.
int LGRAccountSummarySubtotalPeriodEntryGroup::nameIsGreaterThan(
    const LGRAccountSummarySubtotalPeriodEntryGroup& other) const
{
    return LGRModelSupport::standardCompare(m_name, other.m_name);
}

LGRAccountSummarySubtotalPeriod::LGRAccountSummarySubtotalPeriod()
{
    // A new period covers just today until both dates are set, replacing the zero defaults of the
    // fields.
    m_startDate = m_endDate = LGRScheduleCalendar::numberOfDate(LWClock::today());
}

#define LGR_ROUNDING_SETTER(Setter, field)                                                                             \
    void LGRAccountSummarySubtotalPeriod::Setter(double amount)                                                        \
    {                                                                                                                  \
        field = QKRoundToCents(amount);                                                                                \
    }
LGR_ROUNDING_SETTER(setDebitsTotal, m_debitsTotal)
LGR_ROUNDING_SETTER(setDepositsTotal, m_depositsTotal)
LGR_ROUNDING_SETTER(setUnresolvedTotal, m_unresolvedTotal)
LGR_ROUNDING_SETTER(setResolvedTotal, m_resolvedTotal)
LGR_ROUNDING_SETTER(setTaxDeductibleTotal, m_taxDeductibleTotal)
LGR_ROUNDING_SETTER(setTaxableTotal, m_taxableTotal)
LGR_ROUNDING_SETTER(setTotal, m_total)
LGR_ROUNDING_SETTER(setStartingBalance, m_startingBalance)
LGR_ROUNDING_SETTER(setEndingBalance, m_endingBalance)
#undef LGR_ROUNDING_SETTER

LGRAccountEntryList LGRAccountSummarySubtotalPeriod::entries() const
{
    LGRAccountEntryList all;
    for (const auto& group : m_entryGroups)
        all.append(group->entries());
    return all;
}

int64_t LGRAccountSummarySubtotalPeriod::numberOfEntries() const
{
    QSet<UIID> distinct;
    for (const auto& group : m_entryGroups)
        for (const auto& entry : group->entries())
            distinct.insert(entry->idee());
    return distinct.size();
}

// Ignores case and returns the first match, unlike the subtotal rows, where "Food" and "food" stay
// apart. Null means no group has the name.
std::shared_ptr<LGRAccountSummarySubtotalPeriodEntryGroup> LGRAccountSummarySubtotalPeriod::entryGroupWithName(
    const QString& name) const
{
    for (const auto& group : m_entryGroups)
        if (group->name().compare(name, Qt::CaseInsensitive) == 0)
            return group;
    return nullptr;
}

std::shared_ptr<LGRAccountSummarySubtotalItem> LGRSubtotalItemForName(
    LGRAccountSummarySubtotalItemList& list, const QString& name, LGRSubtotalLookupMemo* memo)
{
    if (memo && memo->list == &list && memo->name == name) {
        auto row = memo->row.lock();
        // The weak pointer can have expired, and the row may have been renamed or taken out of the
        // list since, so the memo is believed only after all three checks.
        if (row && row->name() == name && list.contains(row))
            return row;
    }
    const uint64_t hash = LGRAccountSummarySubtotalItem::hashOfName(name);
    std::shared_ptr<LGRAccountSummarySubtotalItem> found;
    // The hash rules out most rows cheaply; the name comparison settles collisions. Searching from
    // the end reaches the latest rows first.
    for (qsizetype i = list.size() - 1; i >= 0 && !found; --i)
        if (list.at(i)->hashCode() == hash && list.at(i)->name() == name)
            found = list.at(i);
    if (!found) {
        found = std::make_shared<LGRAccountSummarySubtotalItem>();
        found->setName(name);
        list.append(found);
    }
    if (memo) {
        memo->list = &list;
        memo->name = name;
        memo->row = found;
    }
    return found;
}

std::shared_ptr<LGRAccountSummaryCategorySubtotalItem> LGRCategorySubtotalItemForPath(
    LGRAccountSummaryCategorySubtotalItemList& topList, const QString& path)
{
    LGRAccountSummaryCategorySubtotalItemList* current = &topList;
    std::shared_ptr<LGRAccountSummaryCategorySubtotalItem> node;
    // "Home:Utilities:Power" walks three levels and returns the Power node. Empty parts are kept,
    // so an empty path still yields one node, with an empty name.
    const QStringList parts = path.split(QLatin1Char(':'));
    for (const QString& part : parts) {
        const uint64_t hash = LGRAccountSummarySubtotalItem::hashOfName(part);
        node.reset();
        for (qsizetype i = current->size() - 1; i >= 0; --i) {
            const auto& candidate = current->at(i);
            if (candidate->hashCode() == hash && candidate->name() == part) {
                node = candidate;
                break;
            }
        }
        if (!node) {
            node = std::make_shared<LGRAccountSummaryCategorySubtotalItem>();
            node->setName(part);
            current->append(node);
        }
        // This pointer outlives the node.reset() of the next round because the parent list also
        // owns the node.
        current = &node->children();
    }
    return node;
}
