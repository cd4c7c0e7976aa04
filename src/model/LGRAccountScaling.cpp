// Dividing every amount of an account by a factor (a currency redenomination): its entries, the other halves of its
// transfers and its schedules, stored together or not at all.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRKeptEntry.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"

#include <cmath>
#include <vector>

namespace {

// Split lines are divided one by one (each rounded to cents) and the entry's amount follows their total.
void divideAmounts(LGRAccountEntry& entry, double factor)
{
    // Without split lines the amount is divided directly. With them it must stay equal to their
    // sum: three lines of 10.00 divided by 3 and rounded to cents give 3.33 each, so the entry
    // becomes 9.99, not 30.00 / 3 = 10.00.
    if (entry.splitLineItems().isEmpty()) {
        entry.setAmount(entry.amount() / factor);
        return;
    }
    for (const auto& line : entry.splitLineItems())
        line->setAmount(line->amount() / factor);
    entry.setAmount(entry.splitTotal());
}

} // namespace

bool LGRAccount::scaleAmounts(double factor)
{
    // Tested before anything changes. A negative factor passes and turns the signs of the amounts.
    if (factor == 0.0 || !std::isfinite(factor)) {
        QKLog(QStringLiteral("Refused to scale the amounts of an account by a factor of 0 or one that is not finite."));
        return false;
    }
    const LGRAccountEntryList own = allEntries();
    // Entries that were not read would keep their old amounts beside the scaled ones.
    if (m_accountsController && !m_entriesLoadedCompletely) {
        QKLog(QStringLiteral("Refused to scale the amounts of an account whose entries were not all read."));
        return false;
    }
    const LGRRecurringRecords* records = nullptr;
    // The library is needed only when there are schedules, and it is asked for before the first
    // amount changes, so this refusal leaves nothing to undo.
    if (!m_schedules.isEmpty() && !(records = LGRRecurringRecords::records()))
        return false;
    LGRAccountEntryList schedules;
    for (const auto& schedule : m_schedules)
        schedules.append(records->scheduleAsEntry(schedule));

    std::vector<LGRKeptEntry> kept;
    // The records are kept before they are divided, because a failed write puts them back from
    // here. Without a controller nothing is written, so nothing is kept.
    if (m_accountsController) {
        kept.reserve(size_t(own.size() + schedules.size()));
        for (const auto& entry : own)
            kept.emplace_back(entry);
        for (const auto& schedule : schedules)
            kept.emplace_back(schedule);
    }
    const double oldStatementBalance = m_statementBalance;

    LGRAccountEntryList partners;
    for (const auto& entry : own) {
        divideAmounts(*entry, factor);
        if (!m_accountsController)
            continue;
        auto partner = m_accountsController->entry_LinkedEntry(*entry);
        // A partner in this same account is among its own entries and is divided in its own turn.
        // One already listed is passed over: keeping it again would record the scaled amounts as
        // the ones to put back.
        if (!partner || partner->account() == this || partners.contains(partner))
            continue;
        // The partner must be kept before the sync below changes it.
        kept.emplace_back(partner);
        m_accountsController->entry_SyncToLinkedEntry(*entry);
        partners.append(partner);
    }
    for (const auto& schedule : schedules)
        divideAmounts(*schedule, factor);
    // Has to follow the last division, since the balance stored further down is the cached one.
    cacheRunningBalances();
    if (!m_accountsController) {
        m_statementBalance = QKRoundToCents(oldStatementBalance / factor);
        return true;
    }

    // The other halves live in other accounts, whose balances follow them.
    QList<LGRAccount*> accounts { this };
    // An account that holds several partners is listed once, so its balances are worked out and
    // written once.
    for (const auto& partner : partners)
        if (partner->account() && !accounts.contains(partner->account()))
            accounts.append(partner->account());
    sqlite3* db = m_accountsController->database();
    const double now = LGRModelSupport::now();
    QKInvisibleErrorScope scope;
    // Without a database the result is false as well, and the amounts in memory are put back
    // below.
    const bool ok = db && QKWithSavepoint(db, "scaleAmounts", [&] {
        if (!m_accountsController->updateEntriesSQLite3(own + partners, db))
            return false;
        for (const auto& schedule : m_schedules) {
            records->scheduleAsEntry(schedule)->setModifiedDate(now);
            if (!records->writeScheduleToSQLite3(*schedule, db))
                return false;
        }
        if (!setStatementBalance(oldStatementBalance / factor))
            return false;
        for (LGRAccount* account : accounts) {
            // This account's balances were worked out above. Another account needs its own worked
            // out first, because the write that follows stores its cached balance.
            if (account != this)
                account->cacheRunningBalances();
            if (!account->writePostEntryEditDataToSQLite3(db))
                return false;
        }
        return true;
    });
    if (!ok) {
        // The savepoint takes back the database but not the objects in memory. The records are
        // restored first and the balances worked out from them afterwards, also for accounts the
        // write did not reach.
        for (const LGRKeptEntry& record : kept)
            record.putBack();
        m_statementBalance = oldStatementBalance;
        for (LGRAccount* account : accounts)
            account->cacheRunningBalances();
    }
    return ok;
}
