/*
 * Swaps the open document's model for what its database now holds while carrying the session's
 * view state across. State is copied out of the old model first, as plain values or encoded ids,
 * then the creators and accounts are loaded, and the copies are put back on the new objects. The
 * save/sync gate is closed for the whole pass, and both entry points test it: one gives up when it
 * is closed, the other tries again on a timer.
 */
#include "sync/LGRSyncReload.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace LGRSyncReload {

namespace {

// Plain copies, so they outlive the account object they came from.
struct AccountFilters {
    int32_t values[14] = {};
    QString entryData, reconcileData;

    static AccountFilters of(const LGRAccount& a)
    {
        // The slots are positional and applyTo reads them back by index: reconcileFilterType is
        // the eighth value here and returns through values[7]. A filter added in the middle must
        // shift both lists alike.
        return { { a.entryFilterType(), a.entryResolvedFilterType(), a.entryTaxDeductibleFilterType(),
                     a.entryReconciledFilterType(), a.entryDateFilterType(), a.entryDateFilterStartDate(),
                     a.entryDateFilterEndDate(), a.reconcileFilterType(), a.reconcileResolvedFilterType(),
                     a.reconcileTaxDeductibleFilterType(), a.reconcileReconciledFilterType(),
                     a.reconcileDateFilterType(), a.reconcileDateFilterStartDate(), a.reconcileDateFilterEndDate() },
            a.entryFilterData(), a.reconcileFilterData() };
    }
    void applyTo(LGRAccount& a) const
    {
        a.setEntryFilterType(values[0]);
        a.setEntryResolvedFilterType(values[1]);
        a.setEntryTaxDeductibleFilterType(values[2]);
        a.setEntryReconciledFilterType(values[3]);
        a.setEntryDateFilterType(values[4]);
        a.setEntryDateFilterStartDate(values[5]);
        a.setEntryDateFilterEndDate(values[6]);
        a.setReconcileFilterType(values[7]);
        a.setReconcileResolvedFilterType(values[8]);
        a.setReconcileTaxDeductibleFilterType(values[9]);
        a.setReconcileReconciledFilterType(values[10]);
        a.setReconcileDateFilterType(values[11]);
        a.setReconcileDateFilterStartDate(values[12]);
        a.setReconcileDateFilterEndDate(values[13]);
        a.setEntryFilterData(entryData);
        a.setReconcileFilterData(reconcileData);
    }
};

// of() fills the members in declaration order, and seven share one type, so a swapped pair would
// still compile.
struct AllAccountsFilters {
    int32_t type, resolved, taxDeductible, reconciled, dateType, start, end;
    QString data;

    static AllAccountsFilters of(const LGRAccountsDocument& d)
    {
        return { d.allAccountsFilterType, d.allAccountsResolvedFilterType, d.allAccountsTaxDeductibleFilterType,
            d.allAccountsReconciledFilterType, d.allAccountsDateFilterType, d.allAccountsDateFilterStartDate,
            d.allAccountsDateFilterEndDate, d.allAccountsFilterData };
    }
    void applyTo(LGRAccountsDocument& d) const
    {
        d.allAccountsFilterType = type;
        d.allAccountsResolvedFilterType = resolved;
        d.allAccountsTaxDeductibleFilterType = taxDeductible;
        d.allAccountsReconciledFilterType = reconciled;
        d.allAccountsDateFilterType = dateType;
        d.allAccountsDateFilterStartDate = start;
        d.allAccountsDateFilterEndDate = end;
        d.allAccountsFilterData = data;
    }
};

// The id is kept encoded because a creator's index may differ after the reload; the digest is what
// the reloaded password is compared with.
struct UnlockedAccount {
    QKEncodedUIID idee;
    QByteArray passwordDigest;
};

} // namespace

bool reopenDocumentInline(LGRAccountsDocument& document, const Hooks& hooks)
{
    // Nothing has been touched yet at this point, so a refused call runs no hook and leaves the
    // state alone.
    if (!document.canSaveOrSync())
        return false;
    QKLog(QStringLiteral("reopening"));
    // Closed before anything is read, so a nested call or a retry that fires during the reload is
    // turned back instead of starting a second one.
    document.setCanSaveOrSync(false);
    document.setOpeningState(LGROpeningState::Reloading);
    QKErrors::removeAllErrors();

    const bool documentAuthenticated = document.authenticated();
    const AllAccountsFilters allAccountsFilters = AllAccountsFilters::of(document);
    // An unlocked account stays unlocked only when the merge left its password as it was: a password the other
    // computer changed must be typed again.
    QList<UnlockedAccount> unlocked;
    for (const auto& account : document.authenticatedAccounts())
        if (account->hasPassword())
            unlocked.append({ document.creatorsController().UIIDToEncodedUIID(account->idee()), account->password() });
    std::optional<AccountFilters> currentFilters;
    const std::shared_ptr<LGRAccount> current = document.accountWithIdee(document.currentAccountIdee());
    if (current)
        currentFilters = AccountFilters::of(*current);
    // The filters are already copied here, but the current ids are read only afterwards, so a
    // selection changed by this hook is the one carried over.
    if (hooks.willReload)
        hooks.willReload();
    // Must be encoded before the creators are reloaded, while the old table still matches these
    // ids.
    const QKEncodedUIID currentAccount = document.creatorsController().UIIDToEncodedUIID(document.currentAccountIdee());
    const QKEncodedUIID currentSubAccount = document.creatorsController().UIIDToEncodedUIID(document.currentSubAccountIdee());

    // New records go on being numbered under this opening's creator, whatever index the merge gave it.
    const bool loaded = document.reloadCreatorsFromDatabase() && document.loadAccountsData();

    // Decoding goes through the reloaded creators: one that moved from index 2 to 3 still leads to
    // the same account. An account the merge removed is skipped.
    for (const UnlockedAccount& remembered : unlocked) {
        const std::shared_ptr<LGRAccount> account = document.accountWithIdee(document.creatorsController().encodedUIIDToUIID(remembered.idee));
        if (account && account->password() == remembered.passwordDigest)
            account->setAuthenticated(true);
    }
    document.setAuthenticated(documentAuthenticated);
    allAccountsFilters.applyTo(document);
    std::shared_ptr<LGRAccount> reloadedCurrent;
    if (!document.accounts().isEmpty()) {
        const UIID accountIdee = document.creatorsController().encodedUIIDToUIID(currentAccount);
        reloadedCurrent = document.accountWithIdee(accountIdee);
        // When the account is gone, the folder is cleared with it, since it would belong to no
        // current account.
        document.setCurrentAccountIdee(reloadedCurrent ? accountIdee : UIID());
        document.setCurrentSubAccountIdee(reloadedCurrent ? document.creatorsController().encodedUIIDToUIID(currentSubAccount) : UIID());
        if (reloadedCurrent && currentFilters)
            currentFilters->applyTo(*reloadedCurrent);
    }
    // Runs after a failed load too, and with the gate still closed.
    if (hooks.didReload)
        hooks.didReload(reloadedCurrent);

    // Reopened whether or not the load succeeded; otherwise later saves and waiting retries would
    // stay blocked.
    document.setCanSaveOrSync(true);
    document.setOpeningState(LGROpeningState::Open);
    document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    return loaded;
}

void reopenDocumentInlineWhenPossible(LGRAccountsDocument& document, QObject* context, const Hooks& hooks,
    std::function<void(bool)> done, int retryMilliseconds)
{
    // With the gate open, done is called before this function returns; otherwise it is called
    // later from the timer.
    if (document.canSaveOrSync()) {
        const bool loaded = reopenDocumentInline(document, hooks);
        if (done)
            done(loaded);
        return;
    }
    // Each try arms one further shot: with 5000 ms and a gate closed for 12 s, the reload runs at
    // about 15 s. Destroying context drops the pending shot, and done is then not called. The
    // hooks are copied but document is held by reference, so it must outlive context.
    QTimer::singleShot(retryMilliseconds, context, [&document, context, hooks, done, retryMilliseconds] {
        reopenDocumentInlineWhenPossible(document, context, hooks, done, retryMilliseconds);
    });
}

} // namespace LGRSyncReload
