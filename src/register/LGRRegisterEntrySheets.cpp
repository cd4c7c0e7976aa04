#include "register/LGRRegisterEntrySheets.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/QKLog.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QTimer>

LGRRegisterEntrySheets::LGRRegisterEntrySheets(LGRAccountsDocumentController& controller)
    : QObject(&controller)
    , m_controller(controller)
    , m_sheets(new LGREntrySheetsController(this, this))
{
    connect(&controller, &LGRAccountsDocumentController::entrySheetRequested, this,
        [this](LGREntrySheetKind, const LGREntrySheetStart& start) {
            // The sheet of the entry's own side opens; a new entry's side was set by the command, and a duplicated
            // transfer goes to its original's account.
            m_sheets->beginEditingEntry(m_controller.editEntry(), m_controller.editEntryIsNew(),
                m_controller.editSplitLineItemIndex(), m_controller.editIdentifier(), start.transfer,
                start.linkedAccount);
            if (m_controller.editSplitLineItemIndex() < 0)
                focusFirstField(start.firstResponder);
        });
    // Once the window is up.
    connect(&controller, &LGRAccountsDocumentController::documentDidOpen, this,
        [this] { QTimer::singleShot(0, this, [this] { takeBackKeptSheet(); }); });
    // An account shown once its password is given.
    connect(&controller, &LGRAccountsDocumentController::currentAccountChanged, this, [this] {
        if (m_keptSheetWaits)
            QTimer::singleShot(0, this, [this] { takeBackKeptSheet(); });
    });
}

void LGRRegisterEntrySheets::takeBackKeptSheet()
{
    LGRAccountsDocument* doc = document();
    if (!doc)
        return;
    const QString working = doc->workingDatabasePath();
    const QJsonValue kept = LGRUnsavedWork::sheetWork(working, LGREntrySheetsController::keptWorkName);
    m_keptSheetWaits = false;
    if (kept.isUndefined())
        return;
    const QJsonObject work = kept.toObject();
    const auto place = LGREntrySheetsController::placeOfKeptWork(work);
    // Behind its account's password the sheet stays kept, beside the working copy, until the account is unlocked; a
    // person who leaves it locked finds it offered again at the next start.
    if (const auto account = place ? doc->accountWithIdee(place->account) : nullptr;
        account && !account->authenticated()) {
        QKLog(QStringLiteral("The entry sheet kept at the program's last end waits for the password of its account."));
        m_keptSheetWaits = true;
        return;
    }
    LGRUnsavedWork::forgetSheetWork(working, LGREntrySheetsController::keptWorkName);
    if (!place
        || !m_controller.Entry_Reopen(place->account, place->entry, place->isNew,
            place->debit ? LGREntrySheetKind::Debit : LGREntrySheetKind::Deposit)
        || !m_sheets->editSheet()) {
        QKLog(QStringLiteral("The entry sheet kept at the program's last end has no entry to open on."));
        return;
    }
    m_sheets->takeBackKeptWork(*m_sheets->editSheet(), work);
}

LGRRegisterEntrySheets::~LGRRegisterEntrySheets() = default;

void LGRRegisterEntrySheets::focusFirstField(const QString& field)
{
    LGREntrySheet* sheet = m_sheets->editSheet();
    // "keep" leaves the sheet's own choice, the first field of its first tab.
    if (!sheet || field == QLatin1String("keep"))
        return;
    QWidget* target = sheet->fieldNamed(field, sheet);
    // Any other column, or a field that cannot take the focus, leaves the first field of the first tab.
    if (!target)
        target = sheet->initialFocus;
    // The sheet gives its first field the focus again as it shows: that field is this one.
    sheet->initialFocus = target;
    LGRFocusOpeningField(target);
}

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
    // The list on screen: the reconcile tab's, the register's or the all-accounts register's.
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    return list ? list->selectedEntries() : QList<std::shared_ptr<LGRAccountEntry>>();
}

void LGRRegisterEntrySheets::reconcileDidChangeEntries(bool)
{
    // The list is reloaded with what was selected still selected, so the next entries can be marked in turn.
    LGRAccountEntryOutlineViewController* list = m_controller.currentOutlineViewController();
    m_controller.entriesDidChange(list ? list->selectedEntries() : LGRAccountEntryList());
}

void LGRRegisterEntrySheets::scheduleSheetWillOpen()
{
    Q_EMIT scheduleSheetOpening();
}

void LGRRegisterEntrySheets::scheduleSheetDidStoreSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    Q_EMIT scheduleDidStore(schedule);
}
