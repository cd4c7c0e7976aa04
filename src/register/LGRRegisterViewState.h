#pragma once

#include "register/LGRViewPreferencesStore.h"

#include <QObject>
#include <memory>

class LGRAccountsDocumentController;
class LGRScheduleTableModel;

// Keeps each account's register layout: the lists write their columns, sort and selection into the current
// account's record as the user changes them, the window hands the record to the document when the account changes,
// and the records are written to the document's database before a save or a sync. The window's first layout is the
// default that accounts without a record start from.
class LGRRegisterViewState : public QObject {
    Q_OBJECT
public:
    explicit LGRRegisterViewState(LGRAccountsDocumentController& controller);

    // Captures the lists' first layout as the default and gives each list a copy of it (never the default itself,
    // which later accounts start from). Once, while the window is set up, before an account is shown.
    void storeDefaultAccountPreferences();
    // Copies pending changes of the current account and writes every account's record when something waits;
    // false when the write failed (the records stay waiting for the next save).
    bool accountPreferences_SaveIfNecessary();
    // Copies the all-accounts register's list (columns with whole widths, sort, selection) into the record kept
    // under (0, 0); nothing while the document is still opening.
    void storeAllAccountsPreferences();
    // The current account's register as the lists show it; a list not filled for this account gives what the
    // account's record holds, so that a list never shown does not overwrite it with another account's layout.
    LGRAccountViewSnapshot currentView() const;
    LGRViewPreferencesStore& store() { return *m_store; }
    // The schedules table as it shows its account: its columns with the widths the person gave, its selection.
    static LGRViewTableSnapshot scheduleSnapshot(const LGRScheduleTableModel& table);

private:
    LGRAccountsDocumentController& m_controller;
    std::unique_ptr<LGRViewPreferencesStore> m_store;
};
