#pragma once

#include "preferences/LGRAccountPreferences.h"
#include "foundation/UIID.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class LGRAccountsDocument;

// One column of a register table as the window shows it.
struct LGRViewColumn {
    QString identifier;
    double width = 0.0;
};

// What one table of the register window shows, read off its view by the window: shown columns in display order,
// hidden columns in their kept order, the selection (an entry list's selected entry index, or the schedules table's
// selected row; below zero for none) and the identities selected.
struct LGRViewTableSnapshot {
    QList<LGRViewColumn> shown;
    QList<LGRViewColumn> hidden;
    int32_t selected = -1;
    QList<UIID> selectedIdees;
};

// An account's register as the window shows it.
struct LGRAccountViewSnapshot {
    LGRViewTableSnapshot entry;
    LGRViewTableSnapshot reconcile;
    LGRViewTableSnapshot schedule;
    bool displayExpanded = false; // the account's row in the accounts drawer
};

// How a table's columns are kept in its view preferences.
enum class LGRViewColumnWidths { real, whole }; // whole: truncated toward zero
enum class LGRViewColumnIndexes { positions, zero }; // zero: every "lastIndex" 0 (the captured default's lists)

// The column array of a table: the shown columns numbered by display position, then (unless left out) the hidden
// ones numbered again from 0 among themselves.
QVariantList LGRViewColumnArray(const LGRViewTableSnapshot& table, LGRViewColumnWidths widths,
    LGRViewColumnIndexes indexes, bool withHidden = true);

// Keeps each account's register layout in the document's view preferences and decides when they are written.
//
// `changed` collects changes to the current account's view until they are copied into its record; `save` collects
// copies until the records are written, which happens only through saveIfNecessary (before a save or a sync).
class LGRViewPreferencesStore {
public:
    struct Hooks {
        // The current account's identity (none while the all-accounts register is shown) and its view as shown.
        std::function<std::optional<UIID>()> currentAccount;
        std::function<LGRAccountViewSnapshot()> currentView;
        std::function<void()> cancelSaveOrSync;
        std::function<bool()> writePreferences; // the document's write of every record; false when it failed
        std::function<void()> updateLastModifiedDate;
    };

    LGRViewPreferencesStore(LGRAccountsDocument& document, Hooks hooks);

    bool accountPreferencesChanged() const { return changed; }
    void setAccountPreferencesChanged(bool flag) { changed = flag; }
    bool saveAccountPreferences() const { return save; }
    void setSaveAccountPreferences(bool flag) { save = flag; }

    // Copies pending changes of the current account and writes every record when something is waiting. Answers
    // whether the records on disk are now as in memory: a failed write answers false and keeps the records waiting,
    // so that the save which asked stops and the next one tries again.
    bool saveIfNecessary();

    // Copies the view into the account's record (nothing while the document is not ready, or for no account).
    void storeAccountPreferences(const UIID& account, const LGRAccountViewSnapshot& view);
    // The same for the all-accounts register, from its one list.
    void storeAllAccountsPreferences(const LGRViewTableSnapshot& allAccounts, bool displayExpanded);

    // The schedules table's part of a record: its shown columns, its selected row and the schedules selected, with
    // the sort the record holds.
    static void storeScheduleTable(LGRAccountPreferences& record, const LGRViewTableSnapshot& schedule);

    // The record accounts without preferences start from, captured from the window's first layout and installed as
    // the class-wide default.
    static std::shared_ptr<LGRAccountPreferences> storeDefaultAccountPreferences(const LGRAccountViewSnapshot& view);
    // The record a list starts with before any account is shown: a copy of the default, never the default itself, so
    // what one list changes cannot reach the accounts that start from it later. None when no default is set.
    static std::shared_ptr<LGRAccountPreferences> copyOfDefaultAccountPreferences();

private:
    LGRAccountsDocument& document;
    Hooks hooks;
    bool changed = false;
    bool save = false;
};
