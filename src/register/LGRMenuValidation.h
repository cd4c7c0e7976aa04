#pragma once

#include "document/LGROpeningState.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The menus whose items the register window enables by their tags. Items are told apart by their menu first and then
// by their tag; an item of a menu not listed here (`other`) is always enabled.
enum class LGRMenu {
    other,
    window, // the Window menu
    dock, // the dock menu (an ordinary menu on this platform)
    accountsDrawerAdd, // the pop-up menu of the accounts drawer's add button
    account,
    accountShow, // Account ▸ Show
    entry, // the Entry menu and its Mark submenu
    entrySpeak,
    view,
    viewColumns,
    viewSortBy,
    viewSearchOptions, // View ▸ Search Options and its This and Last submenus
    entryTypes,
    entryCategories,
    file,
    fileNew,
    reconcile, // the reconcile tab's menu: its items are told apart by title
    schedule,
    scheduleReminderSheet,
    summary,
    exportMenu,
    importMenu,
    find,
};

// Which register is in the window: the mode control of an account's register or the one of the all-accounts
// register (exactly one once a document is open).
enum class LGRRegisterView { none, singleAccount, allAccounts };

enum class LGRSubAccountKind { none, folder, smartFolder };

enum class LGRDrawerState { closed, opening, open, closing };

// Everything menu validation reads. The window fills it from its controls, lists and document each time a menu opens
// or a shortcut is about to fire; validation never changes it.
struct LGRMenuValidationState {
    LGROpeningState openingState = LGROpeningState::Opening; // anything but Open disables every item
    bool key = false; // the register window is the application's active window
    bool modal = false; // an application-modal window is up
    bool sheet = false; // a sheet is attached to the register window
    bool keyIsReminderSheet = false; // the schedule reminder sheet is the active window
    bool listHasPersonWidths = false; // a width the person gave a column of the list shown differs from the fitted one

    // The current account (not the all-accounts register) and its sub-account.
    bool account = false;
    LGRSubAccountKind subAccount = LGRSubAccountKind::none;
    bool accountHasResolvedUnreconciled = false;
    double accountResolvedBalance = 0.0;
    double accountStatementBalance = 0.0;
    int32_t accountReconciledDate = 0;
    bool accountHasPassword = false; // its stored digest is not the digest of the empty text
    int accountScheduleCount = 0;
    bool hasSelectedSummary = false; // the account's in the account's register, the document's in all accounts

    LGRRegisterView view = LGRRegisterView::none;
    int mode = -1; // the selected segment's tag (LGRRegisterMode)

    // The current register list.
    int listEntryCount = 0; // entries it shows
    int listSelectionCount = 0; // selected rows, split lines included
    int selectedEntryCount = 0; // entries of the selected rows (a split row counts as its entry)
    int selectedResolvedCount = 0;
    int selectedTaxDeductibleCount = 0;
    int selectedVoidCount = 0;
    int selectedReconciledCount = 0;
    QStringList listColumnIdentifiers; // the columns the list's outline view shows

    int scheduleSelectedRowCount = 0; // the schedules table's

    // The reminder sheet's list.
    int reminderSelectedRowCount = 0;
    int reminderDueEntryCount = 0;
    bool reminderHasSelectedEntry = false;
    bool reminderSelectedAllCommitted = false; // every selected due entry is marked to be committed

    int documentAccountCount = 0;
    int openDocumentCount = 0; // documents the application holds
    LGRDrawerState drawer = LGRDrawerState::closed;
    bool entryRemoveConfirm = false; // the preference
    bool canPrintChecks = false;
    bool canPrintChecksFromSelection = false;
};

struct LGRMenuItemValidation {
    bool enabled = false;
    std::optional<QString> title; // a new title, or none to keep the item's own
};

// Whether the item with that tag (and present title, which the reconcile menu goes by) can act in that state, and the
// title it must show. Titles are translated.
LGRMenuItemValidation LGRValidateMenuItem(
    LGRMenu menu, int tag, const QString& title, const LGRMenuValidationState& state);

// The column identifier a Sort By or Columns item's tag stands for; empty past the known tags.
QString LGRMenuColumnIdentifierForTag(int tag);
