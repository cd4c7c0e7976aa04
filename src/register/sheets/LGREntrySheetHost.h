#pragma once

#include <QList>
#include <QString>
#include <memory>

class LGRAccount;
class LGRAccountEntry;
class LGRAccountSchedule;
class LGRAccountsDocument;
class QWidget;

// What the entry sheets and the reconcile tab need of the register window controller that runs them. The window
// controller implements it; the sheets never reach the register window any other way, so the two libraries depend
// one way only.
class LGREntrySheetHost {
public:
    virtual ~LGREntrySheetHost() = default;

    virtual LGRAccountsDocument* document() = 0;
    // The account whose register is shown; none while the all-accounts register is shown or no account exists.
    virtual std::shared_ptr<LGRAccount> currentAccount() = 0;
    // The register window: sheets attach to it, alerts and the error window are placed over it.
    virtual QWidget* registerWindow() = 0;

    // The document's save/sync gate, raised (false) and lowered (true) with an agent name (empty unless the logging
    // mode is All); cancelling a pending save or sync; the document's last-modified mark.
    virtual void setCanSaveOrSyncAgent(bool canSaveOrSync, const QString& agent) = 0;
    virtual void cancelSaveOrSync() = 0;
    virtual void updateLastModifiedDate() = 0;

    // A sheet is about to come up: the register shows its entries tab unless the entries or the reconcile tab is
    // shown, and remembers which control had the focus; after the sheet closed it gives that control the focus back.
    virtual void entrySheetWillOpen() { }
    virtual void entrySheetDidClose() { }
    // An entry sheet stored the entry (and its transfer partner, when given): the register reloads both rows,
    // refills the shown list as the preference filterBehaviorAfterChangingEntries says, updates the balance field or
    // the reconcile figures, redraws the accounts list, selects the entry, and rebuilds the Entry menu's type and
    // category lists.
    virtual void entrySheetDidStoreEntry(
        const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>& linkedEntry)
        = 0;
    // A schedule sheet is about to come up: the register shows its schedules tab and remembers which control had the
    // focus (entrySheetDidClose gives it back).
    virtual void scheduleSheetWillOpen() { }
    // A schedule sheet stored its schedule and put it in its account: the register refreshes its schedule commands,
    // redraws the schedule's account in the accounts list, gives the schedules table the shown account's schedules
    // with this one selected, and rebuilds the Entry menu's categories.
    virtual void scheduleSheetDidStoreSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule) { (void)schedule; }
    // Texts of the shown account's entries were respelled in place: the register's list shows them again.
    virtual void entriesRespelled() { }
    // The per-account view preferences changed and are to be written later.
    virtual void setAccountPreferencesChanged() = 0;
    // Rapid entry: a new deposit (true) or debit (false) through the entry commands, which open its sheet.
    virtual void startNewEntry(bool deposit) = 0;

    // The reconcile tab's list: its selected entries, and the refresh after flags changed (refill tells a command that
    // refills the list by the preference from one that only redraws it).
    virtual QList<std::shared_ptr<LGRAccountEntry>> reconcileSelectedEntries() = 0;
    virtual void reconcileDidChangeEntries(bool refill) = 0;
};
