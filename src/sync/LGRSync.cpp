/*
 * Gathers the records changed since a given time. Accounts, categories and currencies are asked of
 * the controller itself, the other four lists of each account in turn, and nothing is remembered
 * between calls.
 */
#include "sync/LGRSync.h"

#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "sync/LGRAccountsController.h"

namespace {

// Null records are passed over. The bound is inclusive: a time of 100 takes 100.0 and 100.5 but
// not 99.9.
template <typename Record, typename List>
void appendModifiedSince(QList<std::shared_ptr<Record>>& into, const List& records, double time)
{
    for (const auto& record : records)
        if (record && record->modifiedDate() >= time)
            into.append(record);
}

} // namespace

LGRSyncModifiedRecords LGRSync::modifiedSinceDate(int32_t seconds) const
{
    LGRSyncModifiedRecords modified;
    if (!m_accountsController)
        return modified;
    const double time = seconds;
    const QList<std::shared_ptr<LGRAccount>> accounts = m_accountsController->accounts();
    appendModifiedSince(modified.accounts, accounts, time);
    appendModifiedSince(modified.categories, m_accountsController->allCategories(), time);
    for (const auto& currency : m_accountsController->currencies()) {
        if (!currency)
            continue;
        // Currencies do not go through the template, since their time comes from the controller
        // and may be unknown.
        const std::optional<double> date = m_accountsController->currencyModifiedDate(*currency);
        if (!date || *date >= time)
            modified.currencies.append(currency);
    }
    // Every account is walked, not just those in modified.accounts, so a changed type in an
    // unchanged account is still found.
    for (const auto& account : accounts)
        if (account)
            appendModifiedSince(modified.types, account->types(), time);
    for (const auto& account : accounts)
        if (account)
            appendModifiedSince(modified.entries, account->allEntries(), time);
    for (const auto& account : accounts)
        if (account)
            appendModifiedSince(modified.schedules, account->schedules(), time);
    for (const auto& account : accounts)
        if (account)
            appendModifiedSince(modified.summaries, account->summaries(), time);
    return modified;
}
