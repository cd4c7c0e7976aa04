#include "register/LGRRegisterEntrySheets.h"

#include "document/LGRAccountsDocument.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QMainWindow>

LGRRegisterEntrySheets::LGRRegisterEntrySheets(LGRAccountsDocumentController& controller)
    : QObject(&controller)
    , m_controller(controller)
    , m_sheets(new LGREntrySheetsController(this, this))
{
    controller.setEntrySheetOpener(
        [this](LGRAccountsDocumentController& opener, LGREntrySheetKind, const LGREntrySheetStart& start) {
            // The sheet of the entry's own side opens; a new entry's side was set by the command, and a duplicated
            // transfer goes to its original's account.
            m_sheets->beginEditingEntry(opener.editEntry(), opener.editEntryIsNew(), opener.editSplitLineItemIndex(),
                opener.editIdentifier(), start.transfer, start.linkedAccount);
        });
}

LGRRegisterEntrySheets::~LGRRegisterEntrySheets() = default;

LGRAccountsDocument* LGRRegisterEntrySheets::document()
{
    return m_controller.document();
}

std::shared_ptr<LGRAccount> LGRRegisterEntrySheets::currentAccount()
{
    return m_controller.currentAccount();
}

QWidget* LGRRegisterEntrySheets::registerWindow()
{
    return m_controller.window();
}

void LGRRegisterEntrySheets::setCanSaveOrSyncAgent(bool canSaveOrSync, const QString&)
{
    if (LGRAccountsDocument* doc = m_controller.document())
        doc->setCanSaveOrSync(canSaveOrSync);
}

void LGRRegisterEntrySheets::cancelSaveOrSync()
{
    m_controller.cancelPendingSaveOrSync();
}

void LGRRegisterEntrySheets::updateLastModifiedDate()
{
    m_controller.documentDidChange();
}

void LGRRegisterEntrySheets::entriesRespelled()
{
    if (auto* list = m_controller.currentOutlineViewController())
        list->redraw();
}

void LGRRegisterEntrySheets::entrySheetDidClose()
{
    m_controller.entrySheetDidClose();
}

void LGRRegisterEntrySheets::entrySheetDidStoreEntry(
    const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>& linkedEntry)
{
    m_controller.entrySheetDidStoreEntry(entry, linkedEntry);
}

void LGRRegisterEntrySheets::setAccountPreferencesChanged()
{
    m_controller.setAccountPreferencesChanged(true);
}

void LGRRegisterEntrySheets::startNewEntry(bool deposit)
{
    if (deposit)
        m_controller.Entry_Deposit(false);
    else
        m_controller.Entry_Debit(false);
}

QList<std::shared_ptr<LGRAccountEntry>> LGRRegisterEntrySheets::reconcileSelectedEntries()
{
    return m_controller.reconcileOutlineViewController()->selectedEntries();
}

void LGRRegisterEntrySheets::reconcileDidChangeEntries(bool)
{
    m_controller.entrySheetDidStoreEntry(nullptr, nullptr);
}

void LGRRegisterEntrySheets::scheduleSheetWillOpen()
{
    if (scheduleSheetOpening)
        scheduleSheetOpening();
}

void LGRRegisterEntrySheets::scheduleSheetDidStoreSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    if (scheduleDidStore)
        scheduleDidStore(schedule);
}
