// Automatic check numbering: the next free number after the last one the user entered.

#include "model/LGRAccount.h"

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRCheckNumbering.h"

#include <algorithm>
#include <limits>

namespace {
bool countsForNumbering(const LGRAccountEntry& entry)
{
    return entry.isCheck() && !entry.excludedFromAutomaticCheckNumbering();
}
} // namespace

namespace LGRCheckNumbering {

// The floor of start - 1 means that a caller adding one gets start itself while there are no
// numbered checks: start 100 with no debits gives 99.
int64_t highest(const QList<std::shared_ptr<LGRAccountEntry>>& debits, int64_t start)
{
    int64_t highest = -1;
    for (const auto& entry : debits)
        if (countsForNumbering(*entry) && !entry->isDeposit())
            highest = std::max<int64_t>(highest, entry->checkNumber());
    return std::max(highest, start - 1);
}

int32_t nextAvailable(const QList<std::shared_ptr<LGRAccountEntry>>& debits, int64_t last, int64_t start)
{
    // Callers work in 64 bits so that last + 1 can't wrap at the 32-bit limit; a number past that
    // limit is reported as -1.
    const auto proposed = [](int64_t number) {
        return number > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(number);
    };
    if (last + 1 < start)
        return proposed(start);
    const int64_t high = highest(debits, start);
    // No counted check reaches last, for instance because that check was deleted or excluded, so
    // numbering resumes behind the highest one: last 110 with high 105 gives 106.
    if (last > high)
        return proposed(high + 1);
    if (last == high || high < 1)
        return proposed(last + 1);
    // Here last lies below the highest check, so the first gap after last is wanted: checks 101,
    // 102 and 105 with last 101 give 103. The walk compares neighbours and needs ascending order;
    // sorting a copy leaves the account's list alone.
    QList<std::shared_ptr<LGRAccountEntry>> sorted = debits;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->checkNumberIsGreaterThan(*b) < 0; });
    int64_t current = last;
    for (const auto& entry : sorted) {
        if (!countsForNumbering(*entry) || entry->checkNumber() < current)
            continue;
        if (entry->checkNumber() > current + 1)
            return proposed(current + 1);
        current = entry->checkNumber();
    }
    return proposed(high + 1);
}

} // namespace LGRCheckNumbering

int32_t LGRAccount::highestCheckNumber()
{
    return static_cast<int32_t>(LGRCheckNumbering::highest(debits(), m_startingCheckNumber));
}

int32_t LGRAccount::nextAvailableCheckNumber()
{
    return LGRCheckNumbering::nextAvailable(debits(), m_lastCheckNumber, m_startingCheckNumber);
}

QSet<int32_t> LGRAccount::checkNumbers()
{
    QSet<int32_t> numbers;
    for (const auto& entry : entries())
        if (countsForNumbering(*entry) && entry->checkNumber() > 0)
            numbers.insert(entry->checkNumber());
    return numbers;
}

bool LGRAccount::archiveCheckNumbers()
{
    // Holds just the entries whose mark is set in this call, so a failed store doesn't clear marks
    // that were there before.
    LGRAccountEntryList changed;
    for (const auto& entry : entries()) {
        if (entry->isCheck() && !entry->excludedFromAutomaticCheckNumbering()) {
            entry->setExcludedFromAutomaticCheckNumbering(true);
            changed.append(entry);
        }
    }
    if (changed.isEmpty())
        return true;
    if (m_accountsController && m_accountsController->updateEntryFlagsInEntries(changed))
        return true;
    // Not stored: the marks are taken back so that memory and the database agree.
    for (const auto& entry : changed)
        entry->setExcludedFromAutomaticCheckNumbering(false);
    return false;
}
