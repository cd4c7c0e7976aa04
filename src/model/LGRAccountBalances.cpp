// Running balances and the sums the register shows. A running total is carried unrounded; every value stored from it
// and every other sum is rounded to cents once, at its end.

#include "model/LGRAccount.h"

#include "foundation/QKRounding.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"

#include <algorithm>

// Walks the entries in date order to cache a running balance on each entry, then today's balance
// and the final balance on the account. The other methods work out their figures afresh on each
// call, in whatever order the entries come, because a plain sum or count needs no sorting. Void
// entries add nothing to any figure. Sums that start from m_startingBalance are balances, while
// those that start from 0.0 measure activity alone.
void LGRAccount::cacheRunningBalances()
{
    LGRAccountEntryList sorted = allEntries();
    // Stability keeps entries that compare equal in the order allEntries() gave them, so their
    // running balances don't shuffle between runs.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->dateIsGreaterThan(*b) < 0; });
    double total = m_startingBalance;
    m_cachedBalance = m_startingBalance;
    m_cachedTodaysBalance = m_startingBalance;
    const int32_t today = LGRAccountDates::todayDateNumber();
    bool todaysBalanceOpen = true;
    for (const auto& entry : sorted) {
        if (!entry->isVoid()) {
            // The first non-void entry after today fixes today's balance before its own amount is
            // added, which relies on the sort. Starting at 100 with -30 today and +50 tomorrow,
            // today's balance is 70 and the final one 120.
            if (todaysBalanceOpen && entry->date() > today) {
                m_cachedTodaysBalance = QKRoundToCents(total);
                todaysBalanceOpen = false;
            }
            total += entry->amount();
        }
        // A void entry is still given a balance, the one carried over from the entry before it.
        entry->setCachedRunningBalance(total);
    }
    m_cachedBalance = QKRoundToCents(total);
    if (todaysBalanceOpen)
        m_cachedTodaysBalance = m_cachedBalance;
}

// With no matching entries the result is start, rounded.
template <typename Predicate> double LGRAccount::sumOfAmounts(double start, Predicate predicate)
{
    double sum = start;
    for (const auto& entry : entries())
        if (!entry->isVoid() && predicate(*entry))
            sum += entry->amount();
    return QKRoundToCents(sum);
}

template <typename Predicate> int64_t LGRAccount::countOf(Predicate predicate)
{
    int64_t count = 0;
    for (const auto& entry : entries())
        if (!entry->isVoid() && predicate(*entry))
            ++count;
    return count;
}

namespace {
bool resolvedUnreconciled(const LGRAccountEntry& entry)
{
    return entry.cleared() && !entry.reconciled();
}
} // namespace

double LGRAccount::resolvedBalance()
{
    return sumOfAmounts(m_startingBalance, [](const LGRAccountEntry& entry) { return entry.cleared(); });
}

double LGRAccount::unresolvedBalance()
{
    // Subtracting two rounded values can leave binary residue, as 0.3 - 0.1 gives
    // 0.19999999999999998, so the difference is rounded again.
    return QKRoundToCents(balance() - resolvedBalance());
}

double LGRAccount::reconciledTotal()
{
    return sumOfAmounts(m_startingBalance, [](const LGRAccountEntry& entry) { return entry.reconciled(); });
}

// Entries dated on the day itself are left out; without an entry list the result is the rounded
// starting balance.
double LGRAccount::runningBalanceBeforeDate(int32_t date)
{
    double sum = m_startingBalance;
    if (m_entries)
        for (const auto& entry : *m_entries)
            if (!entry->isVoid() && entry->date() < date)
                sum += entry->amount();
    return QKRoundToCents(sum);
}

double LGRAccount::runningBalanceThroughDate(int32_t date)
{
    double sum = m_startingBalance;
    if (m_entries)
        for (const auto& entry : *m_entries)
            if (!entry->isVoid() && entry->date() <= date)
                sum += entry->amount();
    return QKRoundToCents(sum);
}

double LGRAccount::debitsTotal()
{
    return sumOfAmounts(0.0, [](const LGRAccountEntry& entry) { return entry.isDebit(); });
}

double LGRAccount::depositsTotal()
{
    return sumOfAmounts(0.0, [](const LGRAccountEntry& entry) { return entry.isDeposit(); });
}

double LGRAccount::resolvedUnreconciledDebitsTotal()
{
    return sumOfAmounts(
        0.0, [](const LGRAccountEntry& entry) { return entry.isDebit() && resolvedUnreconciled(entry); });
}

double LGRAccount::resolvedUnreconciledDepositsTotal()
{
    return sumOfAmounts(
        0.0, [](const LGRAccountEntry& entry) { return entry.isDeposit() && resolvedUnreconciled(entry); });
}

// Tests neither isDebit() nor isDeposit(), so an entry that is neither still counts here.
double LGRAccount::resolvedUnreconciledTotal()
{
    return sumOfAmounts(0.0, resolvedUnreconciled);
}

int64_t LGRAccount::resolvedUnreconciledDebitsCount()
{
    return countOf([](const LGRAccountEntry& entry) { return entry.isDebit() && resolvedUnreconciled(entry); });
}

int64_t LGRAccount::resolvedUnreconciledDepositsCount()
{
    return countOf([](const LGRAccountEntry& entry) { return entry.isDeposit() && resolvedUnreconciled(entry); });
}

int64_t LGRAccount::resolvedUnreconciledCount()
{
    return countOf(resolvedUnreconciled);
}
