#pragma once

#include "register/sheets/LGREntrySheetHost.h"

#include <QObject>
#include <functional>

class LGRAccountsDocumentController;
class LGREntrySheetsController;

// Puts the deposit and debit sheets in the register window: the window's entry commands open them on the entry they
// prepared, and the sheets reach the window only through this host. Both raise the save/sync gate once for a sheet
// (the command, then the sheet) and both lower it once when it closes, so the gate comes back as it was.
class LGRRegisterEntrySheets : public QObject, public LGREntrySheetHost {
    Q_OBJECT
public:
    explicit LGRRegisterEntrySheets(LGRAccountsDocumentController& controller);
    ~LGRRegisterEntrySheets() override;

    LGREntrySheetsController* sheets() const { return m_sheets; }

    LGRAccountsDocument* document() override;
    std::shared_ptr<LGRAccount> currentAccount() override;
    QWidget* registerWindow() override;
    void setCanSaveOrSyncAgent(bool canSaveOrSync, const QString& agent) override;
    void cancelSaveOrSync() override;
    void updateLastModifiedDate() override;
    void entriesRespelled() override;
    void entrySheetDidClose() override;
    void entrySheetDidStoreEntry(
        const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>& linkedEntry) override;
    void setAccountPreferencesChanged() override;
    void startNewEntry(bool deposit) override;
    QList<std::shared_ptr<LGRAccountEntry>> reconcileSelectedEntries() override;
    void reconcileDidChangeEntries(bool refill) override;
    void scheduleSheetWillOpen() override;
    void scheduleSheetDidStoreSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule) override;

Q_SIGNALS:
    // A schedule sheet is about to open, or one stored its schedule: the window shows the schedules tab and its list.
    void scheduleSheetOpening();
    void scheduleDidStore(const std::shared_ptr<LGRAccountSchedule>& schedule);

private:
    // Gives the focus to the sheet's field the command asked for: a column's identifier ("date", "amount", "type",
    // "toFrom", "category", "description", "check"), empty for the first field of the first tab, "keep" for the
    // sheet's own choice.
    void focusFirstField(const QString& field);
    // The document has opened: a sheet kept at the program's last end with what was typed into it (and restored with
    // the unsaved work) opens again, as it was, for the person to finish or cancel. In an account behind its password
    // it waits, kept, until the account is unlocked.
    void takeBackKeptSheet();

    LGRAccountsDocumentController& m_controller;
    LGREntrySheetsController* m_sheets;
    bool m_keptSheetWaits = false;
};
