/*
 * Checks the menu rules as a table, without a window or menu. Each row starts from the state built
 * by ready(), applies its changes in order, passes the menu, tag and title to LGRValidateMenuItem
 * and compares the enabled flag and the title that come back. The small functions ahead of the
 * table return such changes, so that a row names just what differs from the ready state. To cover
 * a new rule, add a row; the test body stays as it is.
 */
#include "MenuStates.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using State = LGRMenuValidationState;

using menutest::ready;

// `count` entries selected, `resolved` of them resolved and `reconciled` reconciled.
std::function<void(State&)> selecting(int count, int resolved = 0, int reconciled = 0)
{
    // Captures by value because the returned function runs long after these parameters are gone.
    // Both selection counts are set together, as the state keeps them in separate fields. The
    // other counts are taken as given: selecting(2, 0, 2) means two reconciled entries with none
    // counted as resolved.
    return [=](State& s) {
        s.selectedEntryCount = count;
        s.listSelectionCount = count;
        s.selectedResolvedCount = resolved;
        s.selectedReconciledCount = reconciled;
    };
}

// Moves the state from one account to the list of all accounts. The account flag, view and mode
// change together, since a row that set one alone would describe a mixed state. A later change in
// the same row can still override any of them.
std::function<void(State&)> allAccounts(int mode = 10)
{
    return [=](State& s) {
        s.account = false;
        s.view = LGRRegisterView::allAccounts;
        s.mode = mode;
    };
}

// Gives the account something to reconcile and the two balances to compare. The rows using it test
// to the cent: 0.1 + 0.2 is slightly more than 0.3 in binary floating point yet counts as equal,
// while 100.09 or 100.11 against 100.10 does not. A row without this change leaves the flag unset,
// and Reconcile is then disabled.
std::function<void(State&)> statement(double resolved, double statementBalance)
{
    return [=](State& s) {
        s.accountHasResolvedUnreconciled = true;
        s.accountResolvedBalance = resolved;
        s.accountStatementBalance = statementBalance;
    };
}

// One row of the table. Rows are filled in by position, so the order of these fields must not
// change without changing the rows.
struct Case {
    // Becomes part of the test's name, so it must be unique and use only characters GoogleTest
    // accepts there, which rules out spaces.
    const char* name;
    // Applied from first to last, so a later change wins where two set the same field.
    std::vector<std::function<void(State&)>> changes;
    LGRMenu menu;
    int tag;
    bool enabled;
    const char* title = nullptr; // null: validation keeps the item's title
    // The title the item has going in. It matters where the menu is judged by title, such as the
    // reconcile menu, where "Change Entry..." and "Reset" share tag 0 but differ on an empty list.
    const char* itemTitle = "Item";
};

// Adds nothing of its own; it exists to carry the Case parameter.
class MenuValidationTable : public ::testing::TestWithParam<Case> { };

TEST_P(MenuValidationTable, EnablesAndTitlesTheItem)
{
    const Case& c = GetParam();
    State s = ready();
    for (const auto& change : c.changes)
        change(s);
    const LGRMenuItemValidation result = LGRValidateMenuItem(c.menu, c.tag, QString::fromUtf8(c.itemTitle), s);
    EXPECT_EQ(result.enabled, c.enabled);
    // With an expected title, the result must hold one, and the ASSERT stops the test before an
    // empty optional is read. Without one, the result must hold none, so a title returned
    // needlessly is a failure too.
    if (c.title) {
        ASSERT_TRUE(result.title.has_value());
        EXPECT_EQ(*result.title, QString::fromUtf8(c.title));
    } else {
        // The message reads the optional, which is fine here because GoogleTest evaluates it only
        // when the check fails, and then a title is present.
        EXPECT_FALSE(result.title.has_value()) << result.title->toStdString();
    }
}

// These four changes need no arguments and are named because several rows share them or read
// better with them.
const auto reopening = [](State& s) { s.openingState = LGROpeningState::Reloading; };
const auto notKey = [](State& s) { s.key = false; };
const auto sheetUp = [](State& s) { s.sheet = true; };
const auto confirmRemove = [](State& s) { s.entryRemoveConfirm = true; };

// Rows often come in pairs that differ in one point, so that a failure shows which condition
// broke: the same item with and without a sheet, in one account and in all accounts, with one
// entry and with two. Several rows expect a title on a disabled item, because the title is worked
// out even when the item cannot be used. The function at the end names each test after its row
// instead of its index.
INSTANTIATE_TEST_SUITE_P(Menus, MenuValidationTable,
    ::testing::Values(
        // While the document is reopened after a sync nothing acts, not even the Window, dock or other menus.
        Case { "ReopeningWindowMenu", { reopening }, LGRMenu::window, 5, false },
        Case { "ReopeningDockMenu", { reopening }, LGRMenu::dock, 0, false },
        Case { "ReopeningOtherMenu", { reopening }, LGRMenu::other, 0, false },
        Case { "ReopeningPageSetup", { reopening }, LGRMenu::file, 20, false },
        Case { "ReadyOtherMenu", {}, LGRMenu::other, 99, true },
        // The drawer's item follows where the drawer is heading.
        Case { "DrawerClosing", { [](State& s) { s.drawer = LGRDrawerState::closing; } }, LGRMenu::window, 1, true,
            "Show Accounts" },
        Case { "DrawerOpening", { [](State& s) { s.drawer = LGRDrawerState::opening; } }, LGRMenu::window, 1, true,
            "Hide Accounts" },
        // Plural titles.
        Case { "ChangeOne", { selecting(1) }, LGRMenu::entry, 10, true, "Change Entry..." },
        Case { "ChangeTwo", { selecting(2) }, LGRMenu::entry, 10, true, "Change Entries..." },
        Case {
            "ChangeTwoInAllAccounts", { allAccounts(), selecting(2) }, LGRMenu::entry, 10, false, "Change Entries..." },
        Case { "ChangeOneInAllAccounts", { allAccounts(), selecting(1) }, LGRMenu::entry, 10, true, "Change Entry..." },
        Case { "ChangeNoneKeepsTitle", {}, LGRMenu::entry, 10, false },
        Case { "ChangeInSchedulesMode", { selecting(1), [](State& s) { s.mode = 2; } }, LGRMenu::entry, 10, false,
            "Change Entry..." },
        Case { "RemoveTwo", { selecting(2) }, LGRMenu::entry, 11, true, "Remove Entries" },
        Case { "RemoveOneConfirmed", { selecting(1), confirmRemove }, LGRMenu::entry, 11, true, "Remove Entry..." },
        Case {
            "RemoveNoneConfirmedKeepsTitle", { confirmRemove }, LGRMenu::entry, 11, false, nullptr, "Remove Entry..." },
        Case { "RemoveSchedules", { [](State& s) {
                  // Mode 2 is what enables this item. Two of the three schedules are selected,
                  // hence the plural title.
                  s.mode = 2;
                  s.accountScheduleCount = 3;
                  s.scheduleSelectedRowCount = 2;
              } },
            LGRMenu::schedule, 6, true, "Remove Schedules..." },
        Case { "RemoveScheduleOutsideSchedulesMode", { [](State& s) {
                  // The mode stays 0 from the ready state, so the item is disabled in spite of a
                  // selected schedule. Its title still follows the selection and is singular.
                  s.accountScheduleCount = 3;
                  s.scheduleSelectedRowCount = 1;
              } },
            LGRMenu::schedule, 6, false, "Remove Schedule..." },
        // Mark titles follow the flags even while the item is disabled.
        Case { "MarkMixed", { selecting(2, 1) }, LGRMenu::entry, 41, true, "As Resolved" },
        Case { "MarkBothResolved", { selecting(2, 2) }, LGRMenu::entry, 41, true, "As Unresolved" },
        Case { "MarkBothReconciled", { selecting(2, 2, 2) }, LGRMenu::entry, 41, false, "As Unresolved" },
        Case { "VoidBothReconciled", { selecting(2, 0, 2) }, LGRMenu::entry, 43, false, "As Void" },
        Case { "TaxBothReconciledStaysEnabled",
            { selecting(2, 0, 2), [](State& s) { s.selectedTaxDeductibleCount = 2; } }, LGRMenu::entry, 42, true,
            "As Taxable" },
        // Reconciling needs the statement met to the cent.
        Case { "ReconcileAtZero", { statement(100.10, 100.10) }, LGRMenu::account, 30, true },
        Case { "ReconcileSumNoiseRoundsAway", { statement(0.1 + 0.2, 0.3) }, LGRMenu::account, 30, true },
        Case { "ReconcileOneCentShort", { statement(100.09, 100.10) }, LGRMenu::account, 30, false },
        Case { "ReconcileOneCentOver", { statement(100.11, 100.10) }, LGRMenu::account, 30, false },
        Case { "ReconcileNothingResolved", {}, LGRMenu::account, 30, false },
        Case { "NoPassword", {}, LGRMenu::account, 60, false },
        Case { "SmartFolderEdit", { [](State& s) { s.subAccount = LGRSubAccountKind::smartFolder; } }, LGRMenu::account,
            21, true },
        Case { "FolderEditOnSmartFolder", { [](State& s) { s.subAccount = LGRSubAccountKind::smartFolder; } },
            LGRMenu::account, 22, false },
        // A sheet up: what would start another sheet or leave the window waits; the dock menu too.
        Case { "SheetBackUp", { sheetUp }, LGRMenu::file, 3, false },
        Case { "SheetFileNew", { sheetUp }, LGRMenu::fileNew, 2, false },
        Case { "SheetClose", { sheetUp }, LGRMenu::file, 30, false },
        Case { "SheetDock", { sheetUp }, LGRMenu::dock, 0, false },
        Case { "SheetPageSetup", { sheetUp }, LGRMenu::file, 20, true },
        Case { "DockWithAnotherWindowKey", { notKey }, LGRMenu::dock, 0, true },
        Case { "NotKeyEntryDeposit", { notKey }, LGRMenu::entry, 0, false },
        Case { "DepositWithoutAccount", { allAccounts() }, LGRMenu::entry, 0, false },
        Case { "ScheduleDepositModal", { [](State& s) { s.modal = true; } }, LGRMenu::schedule, 0, false },
        // Sort By and Columns in the all-accounts list, which has no running balance.
        Case { "SortByBalanceAllAccounts", { allAccounts(), [](State& s) { s.listColumnIdentifiers = { "date" }; } },
            LGRMenu::viewSortBy, 7, false },
        Case { "SortByDateAllAccounts", { allAccounts() }, LGRMenu::viewSortBy, 0, true },
        Case { "SortByUnknownTag", {}, LGRMenu::viewSortBy, 15, false },
        Case { "ColumnsBalanceAllAccounts", { allAccounts() }, LGRMenu::viewColumns, 7, false },
        Case { "ColumnsBalanceAccount", {}, LGRMenu::viewColumns, 7, true },
        // Fitting the columns lets go of the widths the person gave; with none there is nothing to fit.
        Case { "FitColumnsWithoutPersonsWidths", {}, LGRMenu::viewColumns, 100, false },
        Case { "FitColumnsWithPersonsWidths", { [](State& s) { s.listHasPersonWidths = true; } }, LGRMenu::viewColumns,
            100, true },
        Case { "ViewReconcileModeAllAccounts", { allAccounts() }, LGRMenu::view, 2, false },
        // The all-accounts register has no quick filter, and All Accounts is where it already is (unless a smart
        // folder of it is shown).
        Case { "SearchOptionsAllAccounts", { allAccounts() }, LGRMenu::viewSearchOptions, 84, true },
        Case { "SearchOptionsAccount", {}, LGRMenu::viewSearchOptions, 84, true },
        Case { "AllAccountsInAllAccounts", { allAccounts() }, LGRMenu::account, 70, false },
        Case { "AllAccountsInItsSmartFolder",
            { allAccounts(), [](State& s) { s.subAccount = LGRSubAccountKind::smartFolder; } }, LGRMenu::account, 70,
            true },
        Case { "AllAccountsFromAnAccount", {}, LGRMenu::account, 70, true },
        // Printing goes by mode.
        Case { "PrintInSchedulesMode", { [](State& s) { s.mode = 2; } }, LGRMenu::file, 21, false },
        Case { "PrintInSummaryMode", { [](State& s) {
                  // The list is emptied on purpose: in mode 3 printing does not depend on it,
                  // while the next row shows that an empty list in mode 0 disables the same item.
                  s.mode = 3;
                  s.listEntryCount = 0;
              } },
            LGRMenu::file, 21, true },
        Case { "PrintEmptyList", { [](State& s) { s.listEntryCount = 0; } }, LGRMenu::file, 21, false },
        Case { "PrintChecksUnavailable", {}, LGRMenu::file, 22, false },
        // The reminder sheet's menu.
        Case { "ReminderNoSelection", { [](State& s) { s.reminderDueEntryCount = 2; } }, LGRMenu::scheduleReminderSheet,
            0, false, "Commit" },
        Case { "ReminderAllMarked", { [](State& s) {
                  // The title turns to "Uncommit" when everything selected is already committed.
                  // With nothing selected, as in the row before, it reads "Commit" and is
                  // disabled.
                  s.reminderDueEntryCount = 2;
                  s.reminderHasSelectedEntry = true;
                  s.reminderSelectedAllCommitted = true;
              } },
            LGRMenu::scheduleReminderSheet, 0, true, "Uncommit" },
        Case { "SpeakFromReminderSheet",
            { notKey,
                [](State& s) {
                    // The register window is not key here, which the change before this one sets.
                    // The reminder sheet being key, with a row selected, is enough for Speak.
                    s.keyIsReminderSheet = true;
                    s.reminderSelectedRowCount = 1;
                } },
            LGRMenu::entrySpeak, 30, true },
        Case { "ExportTextAllAccounts", { allAccounts() }, LGRMenu::exportMenu, 2, true },
        Case { "ExportQifAllAccounts", { allAccounts() }, LGRMenu::exportMenu, 1, false },
        // The reconcile menu goes by title.
        Case { "ReconcileMenuChangeEmptyList", { [](State& s) { s.listEntryCount = 0; } }, LGRMenu::reconcile, 0, false,
            nullptr, "Change Entry..." },
        Case { "ReconcileMenuOtherEmptyList", { [](State& s) { s.listEntryCount = 0; } }, LGRMenu::reconcile, 0, true,
            nullptr, "Reset" }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
