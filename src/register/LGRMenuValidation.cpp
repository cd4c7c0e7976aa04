/*
 * Decides for one menu item at a time whether it can be used and, for some items, which title it
 * shows, from a snapshot of the window's state that it only reads. LGRValidateMenuItem shuts
 * everything off unless the document is open, then passes the item's tag to the function for its
 * menu; the reconcile menu goes by title instead. Those functions share small tests of the view
 * and mode, so a rule about which list is shown is kept in one place. Tags mean something only
 * within their own menu, so the same number can follow different rules elsewhere.
 */
#include "register/LGRMenuValidation.h"

#include "foundation/QKRounding.h"
#include "register/LGRRegisterColumn.h"
#include "register/LGRRegisterMode.h"

#include <QCoreApplication>
#include <array>

namespace {

// The context is fixed, so a text is translated only if the translations hold it under this same
// name; otherwise Qt gives back the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocumentController", text);
}

using State = LGRMenuValidationState;
using Result = LGRMenuItemValidation;

Result enabledIf(bool on)
{
    return Result { on, std::nullopt };
}

Result titled(bool on, const QString& title)
{
    return Result { on, title };
}

bool singleView(const State& s)
{
    return s.view == LGRRegisterView::singleAccount;
}

bool allView(const State& s)
{
    return s.view == LGRRegisterView::allAccounts;
}

// A register list is shown: entries or reconcile of an account, or the all-accounts entries.
bool listState(const State& s)
{
    // False for the summary and schedules modes and while no register is shown, so items that act
    // on list entries go off there.
    return (singleView(s) && (s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile)) || (allView(s) && s.mode == LGRRegisterMode::allAccountsEntries);
}

// The title of a Mark item: the opposite of the flag when every selected entry carries it.
std::optional<QString> markTitle(const State& s, int flagged, const char* whenAll, const char* otherwise)
{
    // Without this check an empty selection would compare 0 with 0 and pass for one in which every
    // entry carries the flag.
    if (s.selectedEntryCount < 1)
        return std::nullopt;
    // With 3 entries selected and 3 flagged the result is whenAll; with 2 of 3 flagged it is the
    // other title, so a mixed selection is offered the flag rather than its removal.
    return tr(flagged == s.selectedEntryCount ? whenAll : otherwise);
}

Result windowMenu(int tag, const State& s)
{
    if (tag != 1)
        return enabledIf(true);
    // A drawer on its way open already counts as showing and one on its way closed as hidden, so
    // the title matches where the drawer will end up.
    const bool showing = s.drawer == LGRDrawerState::opening || s.drawer == LGRDrawerState::open;
    return titled(s.key, showing ? tr("Hide Accounts") : tr("Show Accounts"));
}

Result accountMenu(int tag, const State& s)
{
    const bool keyAccount = s.key && s.account;
    switch (tag) {
    case 2:
    case 10:
        return enabledIf(keyAccount);
    case 11:
    case 21:
        // No account is asked for, unlike the folder items below, because a smart folder can also
        // be shown in the all-accounts register.
        return enabledIf(s.key && s.subAccount == LGRSubAccountKind::smartFolder);
    case 12:
    case 22:
        return enabledIf(keyAccount && s.subAccount == LGRSubAccountKind::folder);
    case 20:
        return enabledIf(keyAccount && s.subAccount == LGRSubAccountKind::none);
    // A resolved balance of 100.004 against a statement of 100.00 rounds to a difference of 0 and
    // passes; 100.01 leaves 0.01 and keeps the item off.
    case 30:
        // Reconciling needs the statement met to the cent; the difference is rounded so float noise never blocks it.
        return enabledIf(keyAccount && s.accountHasResolvedUnreconciled
            && QKRoundToCents(s.accountResolvedBalance - s.accountStatementBalance) == 0.0);
    // Asks the same as the item above except for matching balances, so it stays available while
    // the statement is not yet met.
    case 31:
        return enabledIf(keyAccount && s.accountHasResolvedUnreconciled);
    case 32:
        return enabledIf(keyAccount && s.accountReconciledDate != 0);
    case 60:
        return enabledIf(keyAccount && s.accountHasPassword);
    case 70:
        // All Accounts is where the window is already unless a smart folder of it is shown.
        return enabledIf(s.key && !(allView(s) && s.subAccount == LGRSubAccountKind::none));
    default:
        return enabledIf(s.key);
    }
}

Result entryMenu(int tag, const State& s)
{
    const int selected = s.selectedEntryCount;
    const bool list = listState(s);
    // With 3 entries selected, 1 reconciled gives true and 3 reconciled give false; an empty
    // selection also gives false. One unreconciled entry is enough to keep the Resolved and Void
    // marks available.
    const bool someUnreconciled = s.selectedReconciledCount < selected;
    switch (tag) {
    case 0:
    case 1:
        return enabledIf(s.key && s.account);
    case 2:
    case 3:
        return enabledIf(s.key && s.account && s.documentAccountCount >= 2);
    case 10: {
        // The all-accounts register edits one entry at a time.
        const bool on = s.key && selected >= 1 && list && (!allView(s) || selected == 1);
        // With nothing selected no title is returned, so the item keeps the one it has; the item
        // is off in that case anyway.
        if (selected < 1)
            return enabledIf(on);
        return titled(on, selected == 1 ? tr("Change Entry...") : tr("Change Entries..."));
    }
    case 11: {
        // Several entries may be selected here even in the all-accounts register, unlike for
        // Change above.
        const bool on = s.key && selected >= 1 && list;
        if (selected < 1)
            return enabledIf(on);
        // The title is set afresh each time, so the ellipsis is added once however often the menu opens.
        QString title = selected == 1 ? tr("Remove Entry") : tr("Remove Entries");
        if (s.entryRemoveConfirm)
            title = tr("%1...").arg(title);
        return titled(on, title);
    }
    case 12:
        return enabledIf(s.key && selected == 1 && list);
    case 33:
        // Needs a list but no selection.
        return enabledIf(s.key && list);
    case 34:
        return enabledIf(s.key && selected == 1 && singleView(s) && (s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile));
    case 41:
        return Result { s.key && selected >= 1 && list && someUnreconciled,
            markTitle(s, s.selectedResolvedCount, "As Unresolved", "As Resolved") };
    case 42:
        // Reconciled entries do not block this mark, so it stays on even when the whole selection
        // is reconciled.
        return Result { s.key && selected >= 1 && list,
            markTitle(s, s.selectedTaxDeductibleCount, "As Taxable", "As Tax-Deductible") };
    case 43:
        return Result { s.key && selected >= 1 && list && someUnreconciled,
            markTitle(s, s.selectedVoidCount, "As Valid", "As Void") };
    default: // 4 to 9 and every tag not named above
        return enabledIf(s.key);
    }
}

Result speakMenu(int tag, const State& s)
{
    switch (tag) {
    case 30:
        // The register window is asked first; the reminder sheet's own selection counts only when
        // that window is not the active one.
        if (s.key)
            return enabledIf(s.listSelectionCount > 0 && listState(s));
        return enabledIf(s.keyIsReminderSheet && s.reminderSelectedRowCount > 0);
    case 31:
        return enabledIf(s.key && s.listSelectionCount > 0 && listState(s));
    case 32:
        // Goes by the entries the list shows, not by the selection, so it works with no row
        // selected.
        return enabledIf(s.key && s.listEntryCount > 0 && listState(s));
    default:
        return enabledIf(true);
    }
}

Result viewMenu(int tag, const State& s)
{
    if (allView(s) && (tag == 2 || tag == 3))
        return enabledIf(false);
    return enabledIf(s.key);
}

// Tag 100 is the item that fits the columns; other tags stand for single columns and skip the test
// of sized widths.
Result columnsMenu(int tag, const State& s)
{
    // The columns share the window by themselves; fitting them changes something only once the person sized one.
    if (!s.key || (tag == 100 && !s.listHasPersonWidths))
        return enabledIf(false);
    if (singleView(s))
        return enabledIf((s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile) && s.account);
    if (allView(s))
        return enabledIf(s.mode == LGRRegisterMode::allAccountsEntries && tag != 7); // the all-accounts list has no running balance
    return enabledIf(false);
}

Result sortByMenu(int tag, const State& s)
{
    if (!s.key)
        return enabledIf(false);
    bool viewOk = false;
    if (singleView(s))
        viewOk = (s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile) && s.account;
    else if (allView(s))
        viewOk = s.mode == LGRRegisterMode::allAccountsEntries;
    const QString identifier = LGRMenuColumnIdentifierForTag(tag);
    // A tag without a column gives an empty identifier and is turned down; a known column must
    // also be one the list currently shows.
    return enabledIf(viewOk && !identifier.isEmpty() && s.listColumnIdentifiers.contains(identifier));
}

Result fileMenu(int tag, const State& s)
{
    switch (tag) {
    case 1:
        return enabledIf(s.key && s.account);
    case 3:
        return enabledIf(s.key && !s.modal && !s.sheet);
    case 10:
    case 50:
        return enabledIf(s.key);
    case 20:
        return enabledIf(true);
    case 21:
        // An account's register refuses the schedules mode and an empty entries or reconcile list.
        // Its other modes, such as the summary, need only the account and the active window.
        if (singleView(s)) {
            if (!s.account || s.mode == LGRRegisterMode::schedules)
                return enabledIf(false);
            if ((s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile) && s.listEntryCount < 1)
                return enabledIf(false);
            return enabledIf(s.key);
        }
        if (allView(s)) {
            if (s.mode == LGRRegisterMode::allAccountsEntries && s.listEntryCount < 1)
                return enabledIf(false);
            return enabledIf(s.key);
        }
        return enabledIf(false);
    case 22:
        return enabledIf(!s.modal && singleView(s) && s.account && s.key && s.canPrintChecks);
    case 23:
        return enabledIf(!s.modal && singleView(s) && (s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile) && s.account && s.key
            && s.canPrintChecksFromSelection);
    case 30:
    case 40:
        // The register window need not be active here, but an application-modal window or an
        // attached sheet blocks both items.
        return enabledIf(!s.modal && !s.sheet);
    case 60:
        return enabledIf(s.key && s.openDocumentCount >= 1);
    default:
        return enabledIf(true);
    }
}

Result fileNewMenu(int tag, const State& s)
{
    if (tag == 1)
        return enabledIf(s.key);
    if (tag == 2 || tag == 3)
        return enabledIf(!s.modal && !s.sheet);
    return enabledIf(true);
}

// Titles are compared in translated form, so an item must carry exactly the translation of one of
// these texts, dots included. One that matches none needs only the active window.
Result reconcileMenu(const QString& title, const State& s)
{
    static const std::array<const char*, 4> listItems { "Change Entry...", "Remove Entry...", "Resolve Entry",
        "Speak Entry" };
    for (const char* text : listItems) {
        if (title == tr(text))
            return enabledIf(s.key && s.account && s.listEntryCount > 0);
    }
    return enabledIf(s.key);
}

Result scheduleMenu(int tag, const State& s)
{
    // The items that act on selected schedules build on this: the account's schedules are on show
    // and there is at least one.
    const bool scheduleList = s.account && singleView(s) && s.mode == LGRRegisterMode::schedules && s.accountScheduleCount > 0 && s.key;
    switch (tag) {
    case 0:
    case 1:
        return enabledIf(!s.modal && s.account && s.key);
    case 2:
    case 3:
        return enabledIf(!s.modal && s.account && s.documentAccountCount >= 2 && s.key);
    case 4:
    case 5:
        return enabledIf(scheduleList && s.scheduleSelectedRowCount == 1);
    case 6: {
        const bool on = scheduleList && s.scheduleSelectedRowCount >= 1;
        if (s.scheduleSelectedRowCount < 1)
            return enabledIf(on);
        return titled(on, s.scheduleSelectedRowCount == 1 ? tr("Remove Schedule...") : tr("Remove Schedules..."));
    }
    case 7:
        return enabledIf(s.key && s.account && !s.modal);
    default:
        return enabledIf(s.key);
    }
}

Result reminderSheetMenu(int tag, const State& s)
{
    const bool on = s.reminderDueEntryCount > 0 && s.reminderHasSelectedEntry;
    if (tag != 0)
        return enabledIf(on);
    // Both conditions are needed for Uncommit: with no due entry selected the title is Commit,
    // whatever the all-committed flag says.
    const bool uncommit = s.reminderHasSelectedEntry && s.reminderSelectedAllCommitted;
    return titled(on, uncommit ? tr("Uncommit") : tr("Commit"));
}

Result summaryMenu(int tag, const State& s)
{
    if (singleView(s)) {
        // Tag 0 works in every mode of the register; the other tags need the summary mode and a
        // selected summary.
        if (tag == 0)
            return enabledIf(s.key && s.account);
        return enabledIf(s.key && s.account && s.mode == LGRRegisterMode::summary && s.hasSelectedSummary);
    }
    if (allView(s)) {
        if (tag == 0)
            return enabledIf(s.key);
        return enabledIf(s.key && s.mode == LGRRegisterMode::allAccountsSummary && s.hasSelectedSummary);
    }
    return enabledIf(false);
}

} // namespace

// A tag that stands for no column gives an empty string, which sortByMenu relies on to keep such
// an item off.
QString LGRMenuColumnIdentifierForTag(int tag)
{
    const std::optional<LGRRegisterColumn> column = LGRRegisterColumnOfMenuTag(tag);
    return column ? LGRRegisterColumnIdentifier(*column) : QString();
}

LGRMenuItemValidation LGRValidateMenuItem(LGRMenu menu, int tag, const QString& title, const LGRMenuValidationState& s)
{
    // While the document loads or is reopened after a sync nothing may act on it, not even the Window and dock menus.
    if (s.openingState != LGROpeningState::Open)
        return enabledIf(false);
    switch (menu) {
    case LGRMenu::window:
        return windowMenu(tag, s);
    case LGRMenu::dock:
        // The active window is not asked for, so the dock items also work while another window is
        // in front.
        return enabledIf(s.account && !s.sheet);
    case LGRMenu::accountsDrawerAdd:
        return enabledIf(tag == 2 ? s.key && s.account : s.key);
    case LGRMenu::account:
        return accountMenu(tag, s);
    case LGRMenu::accountShow:
    case LGRMenu::find:
        return enabledIf(s.key);
    case LGRMenu::entry:
        return entryMenu(tag, s);
    case LGRMenu::entrySpeak:
        return speakMenu(tag, s);
    case LGRMenu::view:
        return viewMenu(tag, s);
    case LGRMenu::viewColumns:
        return columnsMenu(tag, s);
    case LGRMenu::viewSortBy:
        return sortByMenu(tag, s);
    case LGRMenu::viewSearchOptions:
        // The quick filters of the list shown: an account's entries or reconcile list, or the all-accounts register's.
        return enabledIf(s.key && listState(s));
    case LGRMenu::entryTypes:
        return enabledIf(s.key && s.account && singleView(s) && (s.mode == LGRRegisterMode::entries || s.mode == LGRRegisterMode::reconcile));
    case LGRMenu::entryCategories:
        // An account is required only in the single-account view, since the all-accounts register
        // lists entries without a current one. Selected rows are counted, so a split line is
        // enough.
        return enabledIf(s.key && listState(s) && (!singleView(s) || s.account) && s.listSelectionCount > 0);
    case LGRMenu::file:
        return fileMenu(tag, s);
    case LGRMenu::fileNew:
        return fileNewMenu(tag, s);
    case LGRMenu::reconcile:
        return reconcileMenu(title, s);
    case LGRMenu::schedule:
        return scheduleMenu(tag, s);
    case LGRMenu::scheduleReminderSheet:
        return reminderSheetMenu(tag, s);
    case LGRMenu::summary:
        return summaryMenu(tag, s);
    case LGRMenu::exportMenu:
        // The item with tag 2 can be used without a current account; every other export needs one.
        return enabledIf(s.key && (s.account || tag == 2));
    case LGRMenu::importMenu:
        return enabledIf(s.key && s.account);
    // Each menu has its own case and there is no default, so a menu added to the enum without one
    // would fall through to the enabled result below.
    case LGRMenu::other:
        break;
    }
    return enabledIf(true);
}
