// The entry commands of the register window, the Entry menu's Types and Categories, and speech.
#include "register/LGRAccountsDocumentController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKSQLite3.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMWindow.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterLayout.h"
#include "register/LGRRegisterMode.h"
#include "register/sheets/LGREntrySheet.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMetaMethod>
#include <QStackedWidget>
#include <QTimer>

namespace {

int32_t entriesTodayDateNumber()
{
    return QKNSDateAdditions::dateNumber(LWClock::now());
}

// Whether one of the entries does not have the mark: then a toggle sets it on all of them.
bool anyEntryLacks(const LGRAccountEntryList& entries, bool (LGRAccountEntry::*mark)() const)
{
    // Example: of three entries with one already void, two lack the mark, so the answer is true
    // and the toggle sets it on all three. When all three are void the answer is false and the
    // toggle clears them. An empty list also gives false, so callers test for an empty selection
    // first.
    return std::any_of(entries.begin(), entries.end(), [mark](const auto& entry) { return !((*entry).*mark)(); });
}

// The entry as the removal question names it: its date, its payee (or, without one, its description) and its amount,
// as the register shows them, so that the person sees which entry the key or command chose.
QString entryNamedInQuestion(const LGRAccountEntry& entry)
{
    QStringList pieces;
    // A date number that does not convert to a valid day is left out of the text, so the question
    // never shows an empty piece between commas.
    if (const QDateTime day = QKNSDateAdditions::dateWithDateNumber(entry.date()); day.isValid())
        pieces << LGRSharedDateFormatter()->stringFromDate(day);
    // Both texts are trimmed before the test, so a payee made of spaces counts as missing and the
    // description takes its place. If that is blank too, the piece is dropped.
    const QString payee = entry.toFrom().trimmed().isEmpty() ? entry.description().trimmed() : entry.toFrom().trimmed();
    if (!payee.isEmpty())
        pieces << QStringLiteral("\u201C%1\u201D").arg(payee);
    // An entry without an account, or an account without a currency, still shows its amount: 12.5
    // becomes "12.50", with no currency sign.
    LGRAccount* account = entry.account();
    pieces << (account && account->currency() ? account->currency()->formatter()->stringFromNumber(entry.amount())
                                              : QString::number(entry.amount(), 'f', 2));
    return pieces.join(QStringLiteral(", "));
}

// Adds each account once, in the order met.
// The picture of a question about removing entries: the large icon of the one account they all belong to, or the
// several accounts' picture, with the removal badge.
QImage removalQuestionIcon(const LGRAccountEntryList& entries)
{
    // Starts from the first entry's account and becomes null at the first entry that differs. It
    // stays null from then on, because a later entry with an account differs from null as well. An
    // empty list starts and ends as null.
    const LGRAccount* one = entries.isEmpty() ? nullptr : entries.first()->account();
    for (const auto& entry : entries)
        if (entry->account() != one)
            one = nullptr;
    return LGRAccountAlertIcon(
        one ? std::optional<QByteArray>(one->highResolutionIcon()) : std::nullopt, QStringLiteral("alert_remove"));
}

// Collects accounts in the order they are first seen, without duplicates. A null account is
// ignored, so callers can pass an entry's account unchecked and then use the collected pointers
// without a null test.
void noteAccount(QList<LGRAccount*>& accounts, LGRAccount* account)
{
    if (account && !accounts.contains(account))
        accounts.append(account);
}

// What a failed removal puts back: every list the entries were taken from, and the links of the partners.
struct RemovalSnapshot {
    // The entry lists of one account as they were: its own list and those of its loaded folders.
    // The lists are copies, so taking entries out of the account afterwards does not alter them.
    // The account pointer is not owned and has to outlive the snapshot.
    struct Lists {
        LGRAccount* account;
        LGRAccountEntryList entries;
        QList<std::pair<std::shared_ptr<LGRAccountFolder>, LGRAccountEntryList>> folders;
    };
    QList<Lists> lists;
    // One partner's link as it was: its flags together with the identities of the entry and the
    // account it points to. The shared pointer keeps the partner alive while its removal may still
    // be undone.
    struct Link {
        std::shared_ptr<LGRAccountEntry> entry;
        uint32_t flags;
        UIID linkedEntry;
        UIID linkedAccount;
    };
    QList<Link> links;

    // Must run before anything is taken out of the account. A second call for the same account
    // returns early, so the state first kept stands, and several entries of one account can each
    // ask for it.
    void keepAccount(LGRAccount* account)
    {
        if (!account)
            return;
        for (const Lists& kept : lists) {
            if (kept.account == account)
                return;
        }
        Lists kept { account, account->entries(), {} };
        for (const auto& folder : account->folders()) {
            // A folder whose entries are not loaded has no list in memory to put back, and is
            // skipped here rather than loaded.
            if (folder->entriesAreLoaded())
                kept.folders.append({ folder, folder->entries() });
        }
        lists.append(kept);
    }
    // To be called before the partner is unlinked or removed, as it records the values held at
    // that moment.
    void keepLink(const std::shared_ptr<LGRAccountEntry>& entry)
    {
        links.append({ entry, entry->entryFlags(), entry->linkedEntry(), entry->linkedAccount() });
    }
    // Puts back memory only; the database rows are the savepoint's business. The account's list
    // and its folders' lists are assigned first, because the running balances are recomputed from
    // them straight afterwards.
    void restore() const
    {
        for (const Lists& kept : lists) {
            kept.account->entries() = kept.entries;
            for (const auto& [folder, entries] : kept.folders)
                folder->entries() = entries;
            kept.account->cacheRunningBalances();
        }
        for (const Link& link : links) {
            link.entry->setEntryFlags(link.flags);
            link.entry->setLinkedEntry(link.linkedEntry);
            link.entry->setLinkedAccount(link.linkedAccount);
        }
    }
};

} // namespace

// ---- New entries and edits ------------------------------------------------------------------------------------------

void LGRAccountsDocumentController::openEntrySheet(LGREntrySheetKind kind, const LGREntrySheetStart& start)
{
    // The command that raised the gate relies on the sheet to lower it, through
    // entrySheetDidClose. With nothing connected to the signal that call would not come and the
    // gate would stay up, so the edit is dropped here. Callers can tell from m_editEntry being
    // null again.
    if (!isSignalConnected(QMetaMethod::fromSignal(&LGRAccountsDocumentController::entrySheetRequested))) {
        // No sheet to take the entry over: nothing happens, and the gate goes back as it was.
        m_editEntry.reset();
        lowerGate();
        return;
    }
    Q_EMIT entrySheetRequested(kind, start);
}

// Reloads the list of the tab being shown, then selects the given entries in it. Tab 0 shows the
// entry list and tab 1 the reconcile list; on other tabs, or without a current account, nothing is
// reloaded. The entries come from the account's filtered lists, so a changed entry that no longer
// passes the filter drops out.
void LGRAccountsDocumentController::refreshListAfterEntriesChanged(const LGRAccountEntryList& select)
{
    if (!m_currentAccount)
        return;
    const int mode = m_controls->shownTab();
    LGRAccountEntryOutlineViewController* list = mode == 0 ? m_entryList : mode == 1 ? m_reconcileList : nullptr;
    if (!list)
        return;
    list->setEntries(
        mode == 0 ? m_currentAccount->entryFilteredEntries() : m_currentAccount->reconcileFilteredEntries());
    if (mode == 0)
        Entry_SyncInterface();
    else
        Q_EMIT reconcileNeedsSync();
    entryMenu_Categories_Menu_Populate();
    entryMenu_Types_Menu_Populate();
    list->selectEntries(select);
    // The keyboard goes back to the list, so that arrow keys and list commands work at once after
    // the sheet has stored an entry.
    if (list->outlineView())
        list->outlineView()->setFocus();
}

void LGRAccountsDocumentController::entrySheetDidStoreEntry(
    const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>&)
{
    // The entry may have moved to another account (a transfer edited from its partner's side): only the shown
    // account's list selects it.
    LGRAccountEntryList select;
    if (entry && entry->account() == m_currentAccount.get())
        select.append(entry);
    // Runs even with an empty selection: an entry stored in another account still changes balances
    // and the accounts list.
    entriesDidChange(select);
}

// The common follow-up to a change of entries: list first, then the balance field, the reconcile
// balances and the accounts list, and last the note that the document has changed. Code that
// alters entries without the sheet can call it with whatever should end up selected.
void LGRAccountsDocumentController::entriesDidChange(const LGRAccountEntryList& select)
{
    refreshListAfterEntriesChanged(select);
    AccountBalance_Field_Update();
    Q_EMIT reconcileBalancesNeedUpdate();
    AccountsList_Redraw();
    noteDocumentChanged();
}

// Ends the edit begun by a new, edit, reopen or duplicate command and lowers the gate that command
// raised. Clearing m_editEntry also matters to Entry_Reopen, which refuses to open while an entry
// is still being edited.
void LGRAccountsDocumentController::entrySheetDidClose()
{
    m_editEntry.reset();
    m_editEntryDictionary.clear();
    lowerGate();
}

// Holding Alt asks for a transfer. A transfer needs a second account, so in a document with one
// account the key is ignored and an ordinary deposit opens.
void LGRAccountsDocumentController::Entry_Deposit()
{
    const bool option = QApplication::keyboardModifiers() & Qt::AltModifier;
    Entry_Deposit(option && m_document->accounts().size() >= 2);
}

// Follows the same Alt rule as Entry_Deposit: a transfer from two accounts up, otherwise a plain
// debit.
void LGRAccountsDocumentController::Entry_Debit()
{
    const bool option = QApplication::keyboardModifiers() & Qt::AltModifier;
    Entry_Debit(option && m_document->accounts().size() >= 2);
}

void LGRAccountsDocumentController::Entry_Deposit(bool transfer)
{
    startNewEntry(LGREntrySheetKind::Deposit, transfer);
}

void LGRAccountsDocumentController::Entry_Debit(bool transfer)
{
    startNewEntry(LGREntrySheetKind::Debit, transfer);
}

// Prepares a blank entry and hands it to the sheet through m_editEntry. The entry knows its
// account but is not put in the account's list or written to the database here, so cancelling the
// sheet leaves nothing to undo. On success the gate stays raised until the sheet closes.
void LGRAccountsDocumentController::startNewEntry(LGREntrySheetKind kind, bool transfer)
{
    // Without an account there is nothing to add the entry to; the gate stays as it was.
    if (!m_currentAccount)
        return;
    raiseGate();
    auto entry = LGRAccountEntry::entry();
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // The preference value 1 dates the entry like the account's last one; any other value means
    // today.
    entry->setDate(preferences->defaultDateWhenAddingEntries() == 1 ? m_currentAccount->lastEntryDate()
                                                                    : entriesTodayDateNumber());
    entry->setAmount(0.0);
    entry->setIdee(m_document->nextID());
    const bool debit = kind == LGREntrySheetKind::Debit;
    debit ? entry->setIsDebit(true) : entry->setIsDeposit(true);
    const auto type = debit ? m_currentAccount->defaultDebitType() : m_currentAccount->defaultDepositType();
    // An account without a default type for this side gives the entry a fresh random identity, the
    // same way the menus' None item does in identityOfItem.
    entry->setType(type ? type->idee() : LGRNewRandomIdee());
    // Only a debit becomes a check, numbered when checks are numbered automatically.
    if (debit && type && type->isCheck()) {
        entry->setIsCheck(true);
        // Check number 0 is stored when automatic numbering is off; otherwise the account supplies
        // its next free number.
        entry->setCheckNumber(
            preferences->numberChecksAutomatically() ? m_currentAccount->nextAvailableCheckNumber() : 0);
    }
    entry->setAccount(m_currentAccount.get());
    m_editEntry = entry;
    m_editEntryIsNew = true;
    m_editEntryWasSplit = false;
    // -1 means that the entry as a whole is edited; zero and up is an index into its split lines.
    m_editSplitLineItemIndex = -1;
    m_editIdentifier = QString();
    m_editEntryDictionary.clear();
    openEntrySheet(kind, { transfer, LGRFirstFieldWhenAdding(), nullptr });
}

// Chooses what the sheet edits: one split line if that was clicked, otherwise the first selected
// entry. The choice is left in the m_edit members, which have to be set before openEntrySheet
// emits its signal. The paths that find nothing to edit lower the gate again.
void LGRAccountsDocumentController::Entry_Edit()
{
    raiseGate();
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    LGRAccountEntryOutlineView* view = m_currentList->outlineView();
    // The all-accounts register refuses to edit when two or more entries are selected. A single
    // account's register goes on and takes the first of them.
    if (allAccountsRegisterShown() && selection.size() >= 2) {
        lowerGate();
        return;
    }
    // The list remembers its last click: the clicked split line counts while it is still what is selected, and the
    // clicked column only for the double-click that asked (the Edit button and menu start where the preferences say).
    const int clicked = view ? view->clickedRow() : -1;
    const LGRRegisterItem clickedItem = clicked >= 0 ? m_currentList->itemAtRow(clicked) : LGRRegisterItem();
    QString column = view && m_editingFromDoubleClick ? view->clickedColumnIdentifier() : QString();
    std::shared_ptr<LGRAccountEntry> entry;
    // The last clicked row may be out of date if the selection has since moved by keyboard. The
    // split line therefore counts only when its entry is the one entry still selected.
    if (selection.size() == 1 && clickedItem.splitLine && clickedItem.entry == selection.first()) {
        entry = clickedItem.entry;
        m_editSplitLineItemIndex = static_cast<int32_t>(entry->splitLineItems().indexOf(clickedItem.splitLine));
        // Only these columns are passed on as a starting field for a split line. A double-click in
        // another one, such as the date, still edits the line but names no starting field.
        static const QStringList lineColumns = { "description", "toFrom", "category", "amount" };
        if (!lineColumns.contains(column))
            column = QString();
    } else {
        if (selection.isEmpty()) {
            lowerGate();
            return;
        }
        entry = selection.first();
        m_editSplitLineItemIndex = -1;
    }
    m_editEntry = entry;
    m_editIdentifier = column.isEmpty() ? QString() : column;
    m_editEntryIsNew = false;
    m_editEntryWasSplit = entry->isSplit();
    m_editEntryDictionary.clear();
    // For a whole entry the preferences have a say in the first field, given the clicked column.
    // For a split line the clicked column is used as it is, and may be empty.
    const QString first = m_editSplitLineItemIndex < 0 ? LGRFirstFieldWhenChanging(m_editIdentifier) : m_editIdentifier;
    openEntrySheet(entry->isDebit() ? LGREntrySheetKind::Debit : LGREntrySheetKind::Deposit, { false, first, nullptr });
}

// Opens the entry sheet from stored identities instead of the selection. It returns true only if
// an edit is really under way afterwards. It refuses when the account is unknown or not
// authenticated, or when another edit is open, which it would otherwise replace.
bool LGRAccountsDocumentController::Entry_Reopen(
    const UIID& accountIdee, const UIID& entryIdee, bool isNew, LGREntrySheetKind kind)
{
    const std::shared_ptr<LGRAccount> account = m_document ? m_document->accountWithIdee(accountIdee) : nullptr;
    if (!account || !account->authenticated() || m_editEntry)
        return false;
    if (isNew) {
        if (m_currentAccount != account || allAccountsRegisterShown())
            selectAccount(account);
        // Selecting the account may not succeed, so the result is checked. Without this the new
        // entry would be made in whichever account is still current.
        if (m_currentAccount != account)
            return false;
        startNewEntry(kind, false);
        // startNewEntry returns nothing, but openEntrySheet clears m_editEntry when no sheet takes
        // the entry, so a null here means that nothing opened.
        return m_editEntry != nullptr;
    }
    const std::shared_ptr<LGRAccountEntry> entry = account->entryWithIdee(entryIdee);
    // The entry must still exist and still be on the side asked for: a deposit is not reopened in
    // a debit sheet. This is tested before the gate is raised, so no lowering is needed.
    if (!entry || entry->isDebit() != (kind == LGREntrySheetKind::Debit))
        return false;
    raiseGate();
    m_editEntry = entry;
    m_editIdentifier = QString();
    m_editEntryIsNew = false;
    m_editEntryWasSplit = entry->isSplit();
    m_editSplitLineItemIndex = -1;
    m_editEntryDictionary.clear();
    openEntrySheet(kind, { false, QStringLiteral("keep"), nullptr });
    return m_editEntry != nullptr;
}

// Opens the sheet on a copy of the one selected entry, treated as new. The original is only read.
// With no selection or several entries the gate is lowered and nothing opens.
void LGRAccountsDocumentController::Entry_Duplicate()
{
    raiseGate();
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (selection.size() != 1) {
        lowerGate();
        return;
    }
    const auto& original = selection.first();
    auto copy = LGRAccountEntry::entry();
    copy->initWithEntry(*original);
    // The copy brings everything over from the original, so what must not be shared is replaced:
    // the identity, the reconciled and imported marks, and the link. With the old linked identity
    // the copy would point at the original's partner.
    copy->setIdee(m_document->nextID());
    copy->setReconciled(false);
    copy->setIsImported(false);
    copy->setLinkedEntry(LGRNewRandomIdee());
    m_editEntry = copy;
    m_editSplitLineItemIndex = -1;
    m_editEntryIsNew = true;
    m_editEntryWasSplit = copy->isSplit();
    m_editIdentifier = QString();
    m_editEntryDictionary.clear();
    LGREntrySheetStart start { false, QStringLiteral("date"), nullptr };
    if (original->isLinked()) {
        // Duplicating one side of a transfer starts the sheet as a transfer to the same other
        // account. If the partner cannot be found, or has no account, the copy opens as an
        // ordinary entry.
        if (const auto partner = m_document->entry_LinkedEntry(*original); partner && partner->account()) {
            start.linkedAccount = m_document->accountWithIdee(partner->account()->idee());
            start.transfer = start.linkedAccount != nullptr;
            m_editEntryDictionary.insert("linked", true);
        }
    }
    openEntrySheet(copy->isDebit() ? LGREntrySheetKind::Debit : LGREntrySheetKind::Deposit, start);
}

// Turns the selected entry into the draft of a schedule and asks for the schedule sheet. It does
// not go through openEntrySheet, so it tests for itself that something is connected to the signal;
// if not, the gate is lowered and no draft is made.
void LGRAccountsDocumentController::Entry_EntryToSchedule()
{
    raiseGate();
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (selection.size() != 1 || !m_currentAccount
        || !isSignalConnected(QMetaMethod::fromSignal(&LGRAccountsDocumentController::scheduleSheetRequested))) {
        lowerGate();
        return;
    }
    auto schedule = LGRAccountSchedule::schedule();
    schedule->initWithDictionary(selection.first()->asDictionary());
    // The dictionary carries the entry's own identity and state. The schedule gets a new identity,
    // and the reconciled, imported and void marks are cleared, since they describe the past entry
    // and not the coming ones.
    schedule->setIdee(m_document->nextIdee());
    schedule->setReconciled(false);
    schedule->setIsImported(false);
    schedule->setVoid(false);
    schedule->setAccount(m_currentAccount.get());
    m_editSchedule = schedule;
    m_editSplitLineItemIndex = -1;
    Q_EMIT scheduleSheetRequested(
        selection.first()->isDeposit() ? LGREntrySheetKind::Deposit : LGREntrySheetKind::Debit);
}

void LGRAccountsDocumentController::selectFirstEntryWithTodaysDate()
{
    if (m_currentList && m_currentList->outlineView())
        m_currentList->outlineView()->selectFirstEntryWithTodaysDate();
}

// ---- Removal --------------------------------------------------------------------------------------------------------

bool LGRAccountsDocumentController::Entry_DeleteByKey()
{
    // The key obeys the same validation as the menu item with this tag, so it cannot remove
    // entries while the menu command is disabled. The false result tells the caller that the key
    // was not used.
    constexpr int removeEntryTag = 11;
    if (!LGRValidateMenuItem(LGRMenu::entry, removeEntryTag, QString(), menuValidationState()).enabled)
        return false;
    Entry_Delete();
    return true;
}

// Asks up to three questions before anything is removed: the general confirmation, what to do with
// transfer partners, and a warning about reconciled entries. Cancelling any of them lowers the
// gate and leaves the entries alone. Then removeEntries changes the database and the accounts, and
// the rest brings the lists, menus and balances into line.
void LGRAccountsDocumentController::Entry_Delete()
{
    raiseGate();
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (selection.isEmpty()) {
        lowerGate();
        return;
    }
    // The preference silences this first question only. The questions about partners and
    // reconciled entries are still asked.
    if (LGRPreferences::sharedPreferences()->entryRemoveConfirm()) {
        const QString undo = tr("You can't undo this action.");
        QKAlert alert(QString(),
            selection.size() == 1 ? tr("Are you sure you want to permanently remove this Entry?")
                                  : tr("Are you sure you want to permanently remove these Entries?"),
            selection.size() == 1 ? QStringLiteral("%1\n\n%2").arg(entryNamedInQuestion(*selection.first()), undo)
                                  : undo,
            removalQuestionIcon(selection), { tr("OK"), tr("Cancel") });
        alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\x1b"));
        // The answer is the index of the button, so anything but 0, the OK button, counts as a
        // refusal.
        if (runAlert(alert, true) != 0) {
            lowerGate();
            return;
        }
    }
    cancelSaveOrSync();
    // Partners are the linked entries not already selected, each listed once. If both sides of a
    // transfer are selected, each is the other's partner, the list stays empty and the transfer
    // question is not asked.
    LGRAccountEntryList partners;
    for (const auto& partner : m_document->entries_LinkedEntries(selection)) {
        if (!selection.contains(partner) && !partners.contains(partner))
            partners.append(partner);
    }
    bool removePartners = false;
    if (!partners.isEmpty()) {
        const bool single = partners.size() == 1 && selection.size() == 1;
        QKAlert alert(QString(),
            single ? tr("This Transfer Entry is to an Entry in another Account.  Would you like to remove the linked "
                        "Entry, too?")
                   : tr("Some of these Entries are linked to Entries in other Accounts.  Would you like to remove the "
                        "linked Entries, too?"),
            tr("You can't undo this action."), removalQuestionIcon(partners), { tr("Yes"), tr("No"), tr("Cancel") });
        alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\x1b"));
        const int answer = runAlert(alert, true);
        // Yes (0) and No (1) both go on with the removal and differ only in what happens to the
        // partners. Any other result abandons the whole command.
        if (answer != 0 && answer != 1) {
            lowerGate();
            return;
        }
        removePartners = answer == 0;
    }
    // Partners join the reconciled check only if they are to be removed as well; those that stay
    // cannot upset a reconciliation by disappearing.
    LGRAccountEntryList toRemove = selection;
    if (removePartners)
        toRemove += partners;
    QList<LGRAccount*> reconciledAccounts;
    int reconciledCount = 0;
    for (const auto& entry : toRemove) {
        if (entry->reconciled()) {
            ++reconciledCount;
            noteAccount(reconciledAccounts, entry->account());
        }
    }
    if (reconciledCount > 0) {
        // The wording depends on both counts. Two reconciled entries of one account give the
        // plural statement, followed by the message that names that single account; one entry in
        // one account gets the singular statement.
        QString statement = reconciledCount == 1 && reconciledAccounts.size() == 1
            ? tr("The Entry you're about to remove has already been reconciled.  Are you sure you want to continue?")
            : tr("Some of the Entries you're about to remove have already been reconciled.  Are you sure you want to "
                 "continue?");
        QString message;
        if (reconciledAccounts.size() == 1) {
            message = tr("If you click the Continue button, the Account \"%1\" may become unreconciled.")
                          .arg(reconciledAccounts.first()->name());
        } else {
            QString names;
            for (LGRAccount* account : reconciledAccounts)
                names += QStringLiteral("\u2022  %1\n").arg(account->name());
            message = tr("If you click the Continue button, the following Accounts may become unreconciled:\n\n%1")
                          .arg(names);
        }
        QKAlert alert(QString(), statement, message, QImage(), { tr("Continue"), tr("Cancel") });
        alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\x1b"));
        alert.buttonAtIndex(0)->countdownForSeconds(5);
        if (runAlert(alert, true) != 0) {
            lowerGate();
            return;
        }
    }
    // The rows have to be read now: once the entries are gone from the list, the selection no
    // longer tells where they were.
    const QList<int> rememberedRows
        = m_currentList->outlineView() ? m_currentList->outlineView()->selectedRowList() : QList<int>();
    // On failure removeEntries has already put the accounts' lists back, and the shown list has
    // not been touched yet, so showing the errors and lowering the gate is enough.
    if (!removeEntries(selection, removePartners, partners)) {
        showCollectedErrors();
        lowerGate();
        return;
    }
    if (m_currentList == m_entryList) {
        m_entryList->removeEntries(selection);
        AccountBalance_Field_Update();
    } else if (m_currentList == m_reconcileList) {
        Q_EMIT reconcileBalancesNeedUpdate();
        Q_EMIT reconcileNeedsSync();
        m_reconcileList->removeEntries(selection);
    } else {
        // The all-accounts list can show both sides of a transfer, so removed partners are taken
        // out of it along with the selection. The two single-account branches above pass just the
        // selection.
        m_currentList->removeEntries(toRemove);
    }
    if (LGRAccountEntryOutlineView* view = m_currentList->outlineView(); view && view->shownRowCount() > 0) {
        // The selection moves to the row that took the place of the first one removed, or to the
        // last row if none did. Example: of nine rows, 7 and 8 are removed; seven remain, so the
        // row is min(7, 6) = 6.
        const int first = rememberedRows.isEmpty() ? 0 : rememberedRows.first();
        const int row = std::min(first, view->shownRowCount() - 1);
        view->selectRowIndexes({ row }, false);
        view->scrollTo(view->rowIndex(row), QAbstractItemView::EnsureVisible);
    }
    AccountsList_Redraw();
    Entry_SyncInterface();
    Q_EMIT reconcileNeedsSync();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    noteDocumentChanged();
    lowerGate();
}

// Removes the selection from the database and from memory, and either removes the partners or cuts
// their links. Rows are changed inside a savepoint and memory is covered by a snapshot, so a
// failure undoes both. It returns false when there is no database or a write fails, and shows no
// error itself.
bool LGRAccountsDocumentController::removeEntries(
    const LGRAccountEntryList& selection, bool removePartners, const LGRAccountEntryList& partners)
{
    sqlite3* db = m_document->database();
    if (!db)
        return false;
    // The snapshot must be complete before the first change. It covers the partners in either
    // case, because they lose either their place in the lists or their links.
    RemovalSnapshot snapshot;
    for (const auto& entry : selection)
        snapshot.keepAccount(entry->account());
    for (const auto& partner : partners) {
        snapshot.keepAccount(partner->account());
        snapshot.keepLink(partner);
    }
    QKSavepoint savepoint(db, "EntryDelete");
    // If the savepoint does not open, ok is false from the start. The steps below then write
    // nothing, and the function ends through the common failure path.
    bool ok = savepoint.isOpen();
    QList<LGRAccount*> accounts;
    QList<LGRAccount*> partnerAccounts;
    if (ok && !partners.isEmpty()) {
        if (removePartners) {
            for (const auto& partner : partners) {
                noteAccount(partnerAccounts, partner->account());
                // After a failed write no further partner rows are deleted, though the loop still
                // takes the partners out of memory. That does not matter, because the snapshot
                // puts the lists back.
                ok = ok && partner->removeFromSQLite3(db);
                if (partner->account())
                    partner->account()->removeEntry(partner);
            }
        } else {
            for (const auto& partner : partners) {
                // A partner that stays becomes an ordinary entry. Its link mark is cleared, and
                // both identities are replaced with random ones, so that it does not go on naming
                // an entry that is about to disappear.
                partner->setIsLinked(false);
                partner->setLinkedEntry(LGRNewRandomIdee());
                partner->setLinkedAccount(LGRNewRandomIdee());
            }
            ok = ok && m_document->updateEntriesSQLite3(partners, db);
        }
    }
    for (const auto& entry : selection) {
        if (!ok)
            break;
        // The account is fetched before the entry is taken out of it, and noted so that its
        // balances are refreshed once after the loop, however many of its entries go.
        LGRAccount* account = entry->account();
        noteAccount(accounts, account);
        if (account)
            account->removeEntry(entry);
        ok = entry->removeFromSQLite3(db);
    }
    // Each affected account recomputes its running balances from the shortened list before writing
    // its own data, so the row written matches the entries that are left. After a failure the
    // writing is skipped.
    for (LGRAccount* account : accounts) {
        account->cacheRunningBalances();
        account->invalidateCachedPreferredLists();
        ok = ok && account->writePostEntryEditDataToSQLite3(db);
    }
    for (LGRAccount* account : partnerAccounts) {
        // An account that lost both selected entries and partners was brought up to date in the
        // loop above.
        if (accounts.contains(account))
            continue;
        account->cacheRunningBalances();
        ok = ok && account->writePostEntryEditDataToSQLite3(db);
    }
    // The savepoint's own result replaces ok, so a failure while finishing it also leads to the
    // restore below, even if all writes before it succeeded.
    ok = savepoint.finish(ok);
    if (!ok) {
        // The rows are back as they were; so are the lists and links in memory.
        snapshot.restore();
        m_document->resetAllAccountsEntries();
        return false;
    }
    // Removed entries leave the all-accounts list too, so no later write of that list brings them back.
    m_document->resetAllAccountsEntries();
    // When the all-accounts list is the current one, Entry_Delete takes the entries out itself
    // after this returns. It is done here for the case where that list is filled but another one
    // is showing.
    if (m_currentList != m_allAccountsList && !m_allAccountsList->entries().isEmpty())
        m_allAccountsList->removeEntries(removePartners ? selection + partners : selection);
    return true;
}

// ---- Void and tax-deductible ----------------------------------------------------------------------------------------

namespace {

// Gives each entry the value, writes them all, and puts the old values back when the write fails.
template <typename Value, typename Get, typename Set>
bool setAndWrite(
    LGRAccountsDocument& document, const LGRAccountEntryList& entries, Get get, Set set, const Value& value)
{
    QList<Value> before;
    for (const auto& entry : entries) {
        before.append(((*entry).*get)());
        ((*entry).*set)(value);
    }
    // An empty list counts as success and does not reach the database, so a command whose entries
    // were all skipped shows no error.
    if (entries.isEmpty() || document.updateEntriesSQLite3(entries, document.database()))
        return true;
    for (qsizetype i = 0; i < entries.size(); ++i)
        ((*entries[i]).*set)(before[i]);
    return false;
}

} // namespace

// The follow-up for edits that change a mark but not which entries are listed. Repainting the
// viewport is enough for the list, and the balance shown depends on which list is current.
void LGRAccountsDocumentController::refreshAfterQuickEdit()
{
    if (m_currentList->outlineView())
        m_currentList->outlineView()->viewport()->update();
    if (m_currentList == m_entryList)
        AccountBalance_Field_Update();
    else if (m_currentList == m_reconcileList)
        Q_EMIT reconcileBalancesNeedUpdate();
    AccountsList_Redraw();
    noteDocumentChanged();
}

// Voids the selected entries, or makes them valid again if all are void already. Transfers change
// on both sides. The accounts touched then recompute their running balances, and the shown list is
// loaded again from the filtered entries.
void LGRAccountsDocumentController::Entry_Void()
{
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (selection.isEmpty())
        return;
    cancelSaveOrSync();
    const bool makeVoid = anyEntryLacks(selection, &LGRAccountEntry::isVoid);
    LGRAccountEntryList changed;
    QList<LGRAccount*> accounts;
    for (const auto& entry : selection) {
        // A reconciled entry is left as it is. The same goes for an entry whose partner is
        // reconciled: changing just one side would leave the two halves of the transfer in
        // different states.
        if (entry->reconciled())
            continue;
        const auto partner = entry->isLinked() ? m_document->entry_LinkedEntry(*entry) : nullptr;
        if (partner && partner->reconciled())
            continue;
        if (partner) {
            changed.append(partner);
            noteAccount(accounts, partner->account());
        }
        changed.append(entry);
        noteAccount(accounts, entry->account());
    }
    if (!setAndWrite(*m_document, changed, &LGRAccountEntry::isVoid, &LGRAccountEntry::setVoid, makeVoid))
        showCollectedErrors();
    for (LGRAccount* account : accounts) {
        account->cacheRunningBalances();
        account->invalidateCachedPreferredLists();
    }
    // The single-account lists are reloaded from the account of the first selected entry. The
    // all-accounts list has no branch here and is only repainted by refreshAfterQuickEdit.
    LGRAccount* first = selection.first()->account();
    if (first && m_currentList == m_entryList)
        m_entryList->setEntries(first->entryFilteredEntries());
    else if (first && m_currentList == m_reconcileList)
        m_reconcileList->setEntries(first->reconcileFilteredEntries());
    refreshAfterQuickEdit();
}

// Toggles one given entry, whatever is selected. It writes the entry directly and stamps it as
// modified, so the two old dates are kept next to the old mark. They are put back separately
// because they may differ, while setModifiedDates takes one time.
void LGRAccountsDocumentController::Entry_TaxDeductibleToggle(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (!entry)
        return;
    cancelSaveOrSync();
    const bool was = entry->isTaxDeductible();
    const double modified = entry->modifiedDate();
    const double userModified = entry->userModifiedDate();
    entry->setTaxDeductible(!was);
    entry->setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
    if (!entry->writeToSQLite3(m_document->database())) {
        entry->setTaxDeductible(was);
        entry->setModifiedDate(modified);
        entry->setUserModifiedDate(userModified);
        showCollectedErrors();
    }
    refreshAfterQuickEdit();
}

// Toggles the whole selection: set on all if any lacks the mark, otherwise cleared on all. Unlike
// Entry_Void it leaves transfer partners and running balances alone.
void LGRAccountsDocumentController::Entry_TaxDeductibleToggle()
{
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (selection.isEmpty())
        return;
    cancelSaveOrSync();
    const bool makeDeductible = anyEntryLacks(selection, &LGRAccountEntry::isTaxDeductible);
    if (!setAndWrite(*m_document, selection, &LGRAccountEntry::isTaxDeductible, &LGRAccountEntry::setTaxDeductible,
            makeDeductible))
        showCollectedErrors();
    refreshAfterQuickEdit();
}

// ---- Entry menu: validation -----------------------------------------------------------------------------------------

LGRMenuValidationState LGRAccountsDocumentController::menuValidationState() const
{
    // Gathers in one value what the menu rules look at, so that LGRValidateMenuItem can decide
    // from it without reaching into the window. Without a document the defaults are returned,
    // which also protects the calls below that use m_document.
    LGRMenuValidationState state;
    if (!m_document)
        return state;
    state.openingState = m_document->openingState();
    state.key = m_window && m_window->isActiveWindow();
    state.modal = QApplication::activeModalWidget() != nullptr;
    if (m_window) {
        // A sheet can take two forms: one attached to the kit's own window, or a visible
        // window-modal dialog that is a child of it. Finding either marks the window as having a
        // sheet.
        if (const VELMWindow* kit = VELMWindow::forWindow(m_window.data()); kit && kit->attachedSheet())
            state.sheet = true;
        for (QObject* child : m_window->children()) {
            const auto* dialog = qobject_cast<QDialog*>(child);
            if (dialog && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
                state.sheet = true;
        }
    }
    state.documentAccountCount = static_cast<int>(m_document->accounts().size());
    state.openDocumentCount = 1;
    state.entryRemoveConfirm = LGRPreferences::sharedPreferences()->entryRemoveConfirm();
    state.drawer = accountsDrawerIsOpen() ? LGRDrawerState::open : LGRDrawerState::closed;
    // With the all-accounts register showing, mode is the fixed value 10 instead of the tab chosen
    // in the controls, which belongs to the single-account view.
    if (allAccountsRegisterShown()) {
        state.view = LGRRegisterView::allAccounts;
        state.mode = 10;
    } else {
        state.view = LGRRegisterView::singleAccount;
        state.mode = m_controls->selectedMode();
    }
    // The account's details are filled in for the single-account view only. In the all-accounts
    // register they keep their defaults even if an account is still current behind it.
    if (const std::shared_ptr<LGRAccount>& account = m_currentAccount; account && !allAccountsRegisterShown()) {
        state.account = true;
        state.accountHasResolvedUnreconciled = !account->resolvedUnreconciledEntries().isEmpty();
        state.accountResolvedBalance = account->resolvedBalance();
        state.accountStatementBalance = account->statementBalance();
        state.accountReconciledDate = account->reconciledDate();
        state.accountHasPassword = account->hasPassword();
        state.accountScheduleCount = static_cast<int>(account->schedules().size());
    }
    const LGRAccount::SubAccount sub = currentSubAccount();
    state.subAccount = sub.folder ? LGRSubAccountKind::folder
        : sub.smartFolder         ? LGRSubAccountKind::smartFolder
                                  : LGRSubAccountKind::none;
    if (m_currentList) {
        state.listEntryCount = static_cast<int>(m_currentList->entries().size());
        // This counts rows, and a split line has a row of its own, so the number can differ from
        // selectedEntryCount below.
        if (LGRAccountEntryOutlineView* view = m_currentList->outlineView())
            state.listSelectionCount = static_cast<int>(view->selectedRowList().size());
        const LGRAccountEntryList selected = m_currentList->selectedEntries();
        state.selectedEntryCount = static_cast<int>(selected.size());
        // Marks are counted rather than noted as present. Set against selectedEntryCount, a count
        // tells none, some and all apart: two void among three selected is neither none nor all.
        for (const auto& entry : selected) {
            state.selectedResolvedCount += entry->cleared() ? 1 : 0;
            state.selectedTaxDeductibleCount += entry->isTaxDeductible() ? 1 : 0;
            state.selectedVoidCount += entry->isVoid() ? 1 : 0;
            state.selectedReconciledCount += entry->reconciled() ? 1 : 0;
        }
        // A hidden column is not in the list: sorting by it would change nothing a person sees.
        state.listColumnIdentifiers = m_currentList->shownColumnIdentifiers();
        if (const LGRAccountEntryOutlineView* view = m_currentList->outlineView())
            state.listHasPersonWidths = m_controls->layout()->fitWouldChange(view->header());
    }
    Q_EMIT menuValidationStateRequested(state);
    return state;
}

// Decides whether a menu item is enabled, and also renames it when the rules supply a title for
// the current state. A null item is reported as disabled.
bool LGRAccountsDocumentController::validateMenuItem(LGRMenu menu, QAction* item) const
{
    if (!item)
        return false;
    // The kit's item tag; items made without one carry their tag as data.
    const QVariant tag = item->property("velmTag");
    const LGRMenuItemValidation result = LGRValidateMenuItem(
        menu, tag.isValid() ? tag.toInt() : item->data().toInt(), item->text(), menuValidationState());
    if (result.title)
        item->setText(*result.title);
    return result.enabled;
}

// ---- Entry menu: Types ----------------------------------------------------------------------------------------------

QList<QAction*> LGRAccountsDocumentController::TypeMenuItemsForEntry(const LGRAccountEntry* entry, QObject* parent)
{
    // Builds the types on the entry's own side, then its current type if that belongs to the other
    // side, then None, with separators between the groups. The actions belong to the given parent
    // and are not connected here. Exactly one item ends up checked. Without an entry or its
    // account the list is empty.
    QList<QAction*> items;
    if (!entry || !entry->account())
        return items;
    LGRAccount* account = entry->account();
    const LGRAccountEntryTypeList side = entry->isDebit() ? account->debitTypes() : account->depositTypes();
    // An identity that matches no type of the account gives null here, and the entry then shows as
    // None.
    const auto own = account->typeWithIdee(entry->type());
    QAction* checked = nullptr;
    for (const auto& type : side) {
        auto* item = new QAction(type->name(), parent);
        item->setCheckable(true);
        item->setData(QVariant::fromValue(type->idee().packed()));
        if (own && own->idee() == type->idee())
            checked = item;
        items.append(item);
    }
    // True when type and entry are on opposite sides. A debit entry with a deposit type compares
    // true with true, so the type is added separately; with a debit type it compares false with
    // true, as the type is already in the list above.
    if (own && own->isDeposit() == entry->isDebit()) {
        if (!side.isEmpty()) {
            auto* separator = new QAction(parent);
            separator->setSeparator(true);
            items.append(separator);
        }
        auto* item = new QAction(own->name(), parent);
        item->setCheckable(true);
        item->setData(QVariant::fromValue(own->idee().packed()));
        checked = item;
        items.append(item);
    }
    if (!items.isEmpty()) {
        auto* separator = new QAction(parent);
        separator->setSeparator(true);
        items.append(separator);
    }
    // None carries no data. That is how identityOfItem tells it from a real type, whose packed
    // identity is stored in its item.
    auto* none = new QAction(tr("None"), parent);
    none->setCheckable(true);
    items.append(none);
    (checked ? checked : none)->setChecked(true);
    return items;
}

void LGRAccountsDocumentController::entryMenu_Types_Menu_Clear()
{
    // The items belong to the menu, which deletes them as it clears.
    m_typesMenu->clear();
}

namespace {

// An empty list gives false, so callers that pass this test may use the first entry without
// checking further.
bool allOnOneSide(const LGRAccountEntryList& entries)
{
    for (const auto& entry : entries) {
        if (entry->isDebit() != entries.first()->isDebit())
            return false;
    }
    return !entries.isEmpty();
}

// Turns a menu item back into the identity it stands for. None, having no data, becomes a new
// random identity on each call, so callers ask once and give the same result to all the entries
// they change.
UIID identityOfItem(const QAction* item)
{
    if (!item || !item->data().isValid())
        return LGRNewRandomIdee();
    const uint64_t packed = item->data().toULongLong();
    // The low half of the packed number is the first part and the high half the second:
    // 0x0000000200000001 gives the parts 1 and 2.
    return LGRMakeIdee(static_cast<int32_t>(packed & 0xFFFFFFFFu), static_cast<int32_t>(packed >> 32));
}

} // namespace

// The menu stays empty when nothing is selected, or when debits and deposits are mixed, as they
// have no common list of types. For several entries the check mark shows the type of the first.
void LGRAccountsDocumentController::entryMenu_Types_Menu_Populate()
{
    entryMenu_Types_Menu_Clear();
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (!allOnOneSide(selection))
        return;
    for (QAction* item : TypeMenuItemsForEntry(selection.first().get(), m_typesMenu)) {
        if (!item->isSeparator())
            connect(item, &QAction::triggered, this, [this, item] { entryMenu_Types_Action(item); });
        m_typesMenu->addAction(item);
    }
}

// The selection is read and tested again, because it may have changed since the menu was filled.
void LGRAccountsDocumentController::entryMenu_Types_Action(QAction* item)
{
    const LGRAccountEntryList selection = m_currentList->selectedEntries();
    if (!allOnOneSide(selection))
        return;
    cancelSaveOrSync();
    if (!setAndWrite(*m_document, selection, &LGRAccountEntry::type, &LGRAccountEntry::setType, identityOfItem(item)))
        showCollectedErrors();
    // Redrawn as a whole: the type's column fits the name chosen.
    m_currentList->redraw();
    noteDocumentChanged();
    // Refilling clears the menu and so deletes the very item whose signal is being handled.
    // Waiting for the event loop lets that call finish first; with this as context, the timer is
    // dropped if the controller goes away.
    QTimer::singleShot(0, this, [this] { entryMenu_Types_Menu_Populate(); });
}

// ---- Entry menu: Categories -----------------------------------------------------------------------------------------

void LGRAccountsDocumentController::entryMenu_Categories_Menu_Populate()
{
    // Unlike the types, the categories belong to the document, so the same list is offered for any
    // selection and only the check marks depend on it. Clearing deletes the old items, which is
    // why this must not run from inside one of their actions.
    m_categoriesMenu->clear();
    const auto& categories = m_document->allCategories();
    for (const auto& category : categories) {
        QAction* item = m_categoriesMenu->addAction(category->fullName());
        item->setCheckable(true);
        item->setData(QVariant::fromValue(category->idee().packed()));
        connect(item, &QAction::triggered, this, [this, item] { entryMenu_Categories_Action(item); });
    }
    if (!categories.isEmpty())
        m_categoriesMenu->addSeparator();
    QAction* none = m_categoriesMenu->addAction(tr("None"));
    none->setCheckable(true);
    connect(none, &QAction::triggered, this, [this, none] { entryMenu_Categories_Action(none); });
    entryMenu_Categories_Menu_Sync();
}

// Sets the check marks without rebuilding the menu, so it can also be called while an item's
// action is running. Several items may be checked together: one entry under one category and
// another with none check that category and None.
void LGRAccountsDocumentController::entryMenu_Categories_Menu_Sync()
{
    QSet<uint64_t> selected;
    bool noneApplies = false;
    for (const LGRRegisterItem& item : m_currentList->selection()) {
        // A split line has its own category, and when such a line is selected it counts in place
        // of its entry's.
        const UIID idee = item.splitLine ? item.splitLine->category() : item.entry->category();
        // A category that the document does not know is treated as none at all.
        if (const auto category = m_document->categoryWithIdee(idee))
            selected.insert(category->idee().packed());
        else
            noneApplies = true;
    }
    for (QAction* item : m_categoriesMenu->actions()) {
        if (item->isSeparator())
            continue;
        item->setChecked(item->data().isValid() ? selected.contains(item->data().toULongLong()) : noneApplies);
    }
}

// Gives the chosen category to the selected entries and split lines, carries it over to transfer
// partners, and writes them all together. If that fails, each entry is rebuilt from the dictionary
// kept beforehand.
void LGRAccountsDocumentController::entryMenu_Categories_Action(QAction* item)
{
    cancelSaveOrSync();
    const UIID category = identityOfItem(item);
    LGRAccountEntryList changed;
    // What a failed write puts back: every entry changed here, whole.
    QList<std::pair<std::shared_ptr<LGRAccountEntry>, QVariantMap>> before;
    const auto keep = [&](const std::shared_ptr<LGRAccountEntry>& entry) {
        // Two selected lines of one split entry bring the same entry here twice. Only the first
        // call keeps it, before either line has changed; a second copy would already hold the new
        // category.
        if (!changed.contains(entry)) {
            before.append({ entry, entry->asDictionary() });
            changed.append(entry);
        }
    };
    for (const LGRRegisterItem& selected : m_currentList->selection()) {
        keep(selected.entry);
        if (selected.splitLine)
            selected.splitLine->setCategory(category);
        else
            selected.entry->setCategory(category);
    }
    // The count is taken before the loop because keep appends partners to the same list. With two
    // entries selected the loop visits indexes 1 and 0, and not a partner added at index 2.
    const qsizetype ownCount = changed.size();
    for (qsizetype i = ownCount - 1; i >= 0; --i) {
        // A copy of the shared pointer, not a reference: keep may append to the list and move its
        // elements while the entry is still in use.
        const auto entry = changed[i];
        if (const auto partner = m_document->entry_LinkedEntry(*entry)) {
            // The partner must be kept before syncToEntry changes it, otherwise a failed write
            // could not put it back.
            keep(partner);
            entry->syncToEntry(*partner);
        }
    }
    if (!changed.isEmpty() && !m_document->updateEntriesSQLite3(changed, m_document->database())) {
        for (const auto& [entry, dictionary] : before) {
            // The account is read before the entry is rebuilt and set again afterwards, so the
            // restored entry still belongs where it did.
            LGRAccount* account = entry->account();
            entry->removeAllSplitLineItems();
            entry->initWithDictionary(dictionary);
            entry->setAccount(account);
        }
        showCollectedErrors();
    }
    m_currentList->redraw();
    if (!changed.isEmpty())
        noteDocumentChanged();
    entryMenu_Categories_Menu_Sync();
}

// ---- Speech ---------------------------------------------------------------------------------------------------------

void LGRAccountsDocumentController::SpeakEntry()
{
    QStringList texts;
    if (!QApplication::activeModalWidget()) {
        for (const auto& entry : m_currentList->selectedEntries())
            texts.append(entry->asSpeakableString());
        // With nothing selected the command ends before stopSpeaking, so speech already running
        // goes on.
        if (texts.isEmpty())
            return;
    }
    // This has to come before the timer is started, because stopSpeaking stops that same timer.
    stopSpeaking();
    // Held by the controller's own timer so that a key or click within the pause (stopSpeaking) drops it too.
    m_speakEntryTexts = texts;
    m_speakEntryTimer->start();
}

namespace {

// Reading aloud makes sense only on the two tabs that show a list, and only while the window is
// visible. speakNextEntry asks again at each step, so changing tab or hiding the window ends the
// reading.
bool listsEntries(const LGRAccountsDocumentController& controller)
{
    const int mode = controller.controls()->selectedMode();
    return (mode == LGRRegisterMode::entries || mode == LGRRegisterMode::reconcile) && controller.window()
        && controller.window()->isVisible();
}

} // namespace

// Stops both the voice and the three timers. Silencing the voice alone would not end the reading,
// because a timer still running would bring the next text.
void LGRAccountsDocumentController::stopSpeaking()
{
    m_speechTimer->stop();
    m_speakEntryTimer->stop();
    m_nextEntryTimer->stop();
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
}

// Reads the list from its first entry. It selects that entry, keeps its text as pending and starts
// two timers; from there speakNextEntry carries the reading on.
void LGRAccountsDocumentController::SpeakEntries()
{
    if (!listsEntries(*this) || m_currentList->entries().isEmpty())
        return;
    const auto first = m_currentList->entries().first();
    m_currentList->selectEntry(first);
    m_pendingSpeech = first->asSpeakableString();
    m_speechTimer->start(2000);
    // The second timer runs 1.5 seconds longer than the first, so that speech has begun by the
    // time speakNextEntry asks whether the voice is still busy.
    m_nextEntryTimer->start(3500);
}

// Like SpeakEntries, but begins at the first selected row and leaves the selection alone. If that
// row is a split line, the line is spoken instead of the whole entry.
void LGRAccountsDocumentController::StartSpeakingEntries()
{
    if (!listsEntries(*this) || !m_currentList->outlineView())
        return;
    const QList<int> rows = m_currentList->outlineView()->selectedRowList();
    if (rows.isEmpty())
        return;
    const LGRRegisterItem item = m_currentList->itemAtRow(rows.first());
    if (!item.entry)
        return;
    m_pendingSpeech = item.splitLine ? item.splitLine->asSpeakableString() : item.entry->asSpeakableString();
    m_speechTimer->start(2000);
    m_nextEntryTimer->start(3500);
}

// One step of the reading. While the voice is busy it looks again every 250 milliseconds;
// otherwise it selects the next entry and starts the two timers for it.
void LGRAccountsDocumentController::speakNextEntry()
{
    if (VELMSpeechSynthesizer::sharedSpeechSynthesizer()->isSpeaking()) {
        m_nextEntryTimer->start(250);
        return;
    }
    if (!listsEntries(*this))
        return;
    // The place is taken from the selection, not from a counter, so choosing another entry
    // continues the reading from there. Losing the selection ends it, as does the last entry: at
    // position 4 of five entries, 4 + 1 >= 5.
    const auto selected = m_currentList->selectedEntry();
    const qsizetype position = selected ? m_currentList->entries().indexOf(selected) : -1;
    if (position < 0 || position + 1 >= m_currentList->entries().size())
        return;
    m_currentList->selectEntryIndex(position + 1);
    const double pause = LGRPreferences::sharedPreferences()->pauseBetweenSpokenEntries();
    m_pendingSpeech = m_currentList->entries().at(position + 1)->asSpeakableString();
    m_speechTimer->start(static_cast<int>(pause * 1000));
    // The same 1.5 second margin as at the start: a preferred pause of 2 seconds gives 2000 and
    // 3500 milliseconds, the values SpeakEntries uses.
    m_nextEntryTimer->start(static_cast<int>((pause + 1.5) * 1000));
}
