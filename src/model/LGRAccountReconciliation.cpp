// Reconciling an account against a statement: the statement balance, the reconciled marks and their reset. A failed
// write puts the marks and the account's reconcile fields back as they were, so memory and database agree.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"

#include <vector>

using namespace LGRModelSupport;

namespace {

// One record is taken for each entry before it is changed. The shared pointer keeps the entry
// alive until its marks have been put back or the write has succeeded.
struct SavedEntryState {
    std::shared_ptr<LGRAccountEntry> entry;
    uint32_t flags;
    double modifiedDate;
};

} // namespace

bool LGRAccount::setStatementBalance(double balance)
{
    // Rounding comes first, so the field and the row get the same value.
    m_statementBalance = QKRoundToCents(balance);
    sqlite3* db = m_accountsController ? m_accountsController->database() : nullptr;
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    QKStatement update(db, "UPDATE accounts SET statementBalance=? WHERE creator=? AND number=?");
    return update.isValid() && update.bindDouble(1, m_statementBalance) && bindIdee(update, 2, m_idee)
        && update.stepDone();
}

// Works in two modes. With clearResolved it takes the cleared mark off entries that are not
// reconciled, and the reconciled argument is not used; without it, each cleared entry gets that
// argument as its reconciled mark. Entries and account row are written under one savepoint.
bool LGRAccount::writeReconcileChanges(const char* savepoint, bool clearResolved, bool reconciled,
    std::optional<std::pair<int32_t, double>> reconcileFields)
{
    sqlite3* db = m_accountsController ? m_accountsController->database() : nullptr;
    if (!db)
        return false;
    const int32_t oldDate = m_reconciledDate;
    const double oldBalance = m_reconciledBalance;
    const double oldModified = m_modifiedDate;
    std::vector<SavedEntryState> saved;
    QKInvisibleErrorScope scope;
    const bool ok = QKWithSavepoint(db, savepoint, [&] {
        QKStatement update(db, "UPDATE entries SET entryFlags=?,modifiedDate=? WHERE creator=? AND number=?");
        if (!update.isValid())
            return false;
        const double now = LGRModelSupport::now();
        for (const auto& entry : allEntries()) {
            // Entries that are not cleared are passed over in both modes. An entry both cleared
            // and reconciled is passed over only when clearResolved is set.
            if (!entry->cleared() || (clearResolved && entry->reconciled()))
                continue;
            // The old state has to be saved before the setters run, and before the write, so that
            // an entry whose own update fails is restored as well.
            saved.push_back({ entry, entry->entryFlags(), entry->modifiedDate() });
            if (clearResolved)
                entry->setCleared(false);
            else
                entry->setReconciled(reconciled);
            entry->setModifiedDate(now);
            update.reset();
            if (!update.bindInt(1, static_cast<int64_t>(entry->entryFlags())) || !update.bindDouble(2, now)
                || !bindIdee(update, 3, entry->idee()) || !update.stepDone())
                return false;
        }
        update.finalize();
        // Without reconcileFields the date and balance keep their values, and the account update
        // below writes those same values again along with the new modified date.
        if (reconcileFields) {
            m_reconciledDate = reconcileFields->first;
            m_reconciledBalance = QKRoundToCents(reconcileFields->second);
        }
        m_modifiedDate = now;
        QKStatement account(
            db, "UPDATE accounts SET reconciledDate=?,reconciledBalance=?,modifiedDate=? WHERE creator=? AND number=?");
        return account.isValid() && account.bindInt(1, m_reconciledDate) && account.bindDouble(2, m_reconciledBalance)
            && account.bindDouble(3, m_modifiedDate) && bindIdee(account, 4, m_idee) && account.stepDone();
    });
    // The database work is undone by the savepoint, but the objects have to be put back by hand.
    // The date follows the flags, so the saved date is the last value set.
    if (!ok) {
        for (const auto& state : saved) {
            state.entry->setEntryFlags(state.flags);
            state.entry->setModifiedDate(state.modifiedDate);
        }
        m_reconciledDate = oldDate;
        m_reconciledBalance = oldBalance;
        m_modifiedDate = oldModified;
    }
    return ok;
}

bool LGRAccount::setReconciled(bool reconciled)
{
    // Reconciling records today's date and the statement balance. Undoing it stores 0 for both and
    // takes the reconciled mark off the cleared entries.
    const std::pair<int32_t, double> fields = reconciled
        ? std::pair<int32_t, double> { LGRAccountDates::todayDateNumber(), m_statementBalance }
        : std::pair<int32_t, double> { 0, 0.0 };
    return writeReconcileChanges("setReconciled", false, reconciled, fields);
}

bool LGRAccount::resetUnreconciledEntries()
{
    // The empty optional keeps the date and balance of the last reconciliation, since only the
    // cleared marks are being reset.
    return writeReconcileChanges("resetUnreconciledEntries", true, false, std::nullopt);
}
