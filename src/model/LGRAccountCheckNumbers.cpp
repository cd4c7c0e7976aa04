// Automatic check numbering: the next free number after the last one the user entered.

#include "model/LGRAccount.h"

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"

#include <algorithm>

namespace {
bool countsForNumbering(const LGRAccountEntry& entry)
{
    return entry.isCheck() && !entry.excludedFromAutomaticCheckNumbering();
}
} // namespace

int32_t LGRAccount::highestCheckNumber()
{
    int32_t highest = -1;
    for (const auto& entry : debits())
        if (countsForNumbering(*entry) && !entry->isDeposit())
            highest = std::max(highest, entry->checkNumber());
    return std::max(highest, m_startingCheckNumber - 1);
}

int32_t LGRAccount::nextAvailableCheckNumber()
{
    const int64_t start = m_startingCheckNumber;
    const int64_t last = m_lastCheckNumber;
    if (last + 1 < start)
        return m_startingCheckNumber;
    const int64_t highest = highestCheckNumber();
    if (last > highest)
        return static_cast<int32_t>(highest + 1);
    if (last == highest || highest < 1)
        return static_cast<int32_t>(last + 1);
    LGRAccountEntryList sorted = debits();
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->checkNumberIsGreaterThan(*b) < 0; });
    int64_t current = last;
    for (const auto& entry : sorted) {
        if (!countsForNumbering(*entry) || entry->checkNumber() < current)
            continue;
        if (entry->checkNumber() > current + 1)
            return static_cast<int32_t>(current + 1);
        current = entry->checkNumber();
    }
    return static_cast<int32_t>(current == highest ? current + 1 : current);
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
