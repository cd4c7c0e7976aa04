// The schedules tab of the register window: its table and buttons, and the commands that add, change, duplicate and
// remove schedules and open the reminder sheet.
#include "registerwindow/LGRRegisterWindow.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "interface/controls/LGRPictureButton.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMProgressWindow.h"
#include "interface/views/VELMSheetService.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntryType.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

// Builds the schedules page and carries out its commands on the schedules of the controller's
// current account. The table's selection decides which commands are enabled and what they act on,
// so reloading the model comes before syncing the buttons. Commands that open a sheet first close
// the document's save and sync gate with setCanSaveOrSync(false) and do not reopen it themselves;
// the delete command works without an edit sheet and reopens it on its own. Work kept from the
// program's last end comes back through the same opening steps: the schedule sheet first, the
// scheduled entries list only when no schedule sheet was kept.
QWidget* LGRRegisterWindow::buildScheduleTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("schedule_Tab"));
    m_schedulePage = page;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // Each button is stored under its object name, and Schedule_SyncInterface looks it up by the
    // same string and uses the result without a null test. A name changed here must be changed
    // there too.
    const auto button = [&](const QString& name, const QString& title) {
        auto* made = new LGRPictureButton(title);
        made->setObjectName(name);
        LGRRegisterControls::keepKeysOffOnClick(made);
        buttons->addWidget(made);
        m_scheduleButtons.insert(name, made);
        return made;
    };
    QPushButton* deposit = button(QStringLiteral("schedule_Deposit_Button"), tr("Deposit"));
    QPushButton* debit = button(QStringLiteral("schedule_Debit_Button"), tr("Debit"));
    QPushButton* transfer = button(QStringLiteral("schedule_Transfer_Button"), tr("Transfer"));
    auto* transferMenu = new QMenu(transfer);
    // The number, not the translated title, tells the triggered handler which way the transfer
    // goes: 2 starts a deposit, 3 a debit.
    transferMenu->addAction(tr("Transfer In"))->setData(2);
    transferMenu->addAction(tr("Transfer Out"))->setData(3);
    transfer->setMenu(transferMenu);
    QPushButton* edit = button(QStringLiteral("schedule_Edit_Button"), tr("Edit"));
    QPushButton* remove = button(QStringLiteral("schedule_Delete_Button"), tr("Delete"));
    QPushButton* entries = button(QStringLiteral("schedule_ScheduledEntries_Button"), tr("Scheduled Entries"));
    QList<LGRPictureButton*> bar;
    // The cast holds because the lambda above makes every one of these buttons as an
    // LGRPictureButton; a button made any other way must not join this list.
    for (QPushButton* made : { deposit, debit, transfer, edit, remove, entries })
        bar << static_cast<LGRPictureButton*>(made);
    LGRPictureButton::showPicturesTogether(bar);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_scheduleModel = new LGRScheduleTableModel(this);
    m_scheduleModel->setDocument(m_document);
    m_scheduleModel->setTableIdentifier(QStringLiteral("schedule"));
    m_scheduleTable = new LGRScheduleTableView;
    m_scheduleTable->setObjectName(QStringLiteral("schedule_Table"));
    m_scheduleTable->setScheduleModel(m_scheduleModel);
    m_scheduleModel->setTableView(m_scheduleTable);
    m_scheduleTable->setFont(LGRAccountsDocumentController::regularTableFont());
    layout->addWidget(m_scheduleTable, 1);
    // The lists start from a copy of the default view state, never the default itself.
    if (const auto defaults = LGRAccountPreferences::defaultAccountPreferences())
        m_scheduleModel->setAccountPreferences(defaults->copy());

    // Alt held at the moment of the click turns the deposit into a transfer, but only when the
    // document has a second account to transfer with. The debit button works the same way.
    connect(deposit, &QPushButton::clicked, this, [this] {
        Schedule_Deposit(
            QApplication::keyboardModifiers().testFlag(Qt::AltModifier) && m_document->accounts().size() >= 2);
    });
    connect(debit, &QPushButton::clicked, this, [this] {
        Schedule_Debit(
            QApplication::keyboardModifiers().testFlag(Qt::AltModifier) && m_document->accounts().size() >= 2);
    });
    connect(transferMenu, &QMenu::triggered, this, [this](QAction* item) {
        if (item->data().toInt() == 2)
            Schedule_Deposit(true);
        else if (item->data().toInt() == 3)
            Schedule_Debit(true);
    });
    connect(edit, &QPushButton::clicked, this, [this] { Schedule_Edit(); });
    connect(remove, &QPushButton::clicked, this, [this] { Schedule_Delete(); });
    connect(entries, &QPushButton::clicked, this, [this] { Schedule_ScheduledEntries(); });
    connect(m_scheduleTable, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { scheduleTable_DoubleClick(index.row(), index.column()); });
    // The model answers the header's clicks itself (a second answer here would flip the direction back); the sort
    // it stores, the columns and the selection the person leaves are all the account's view.
    const auto viewChanged = [this] {
        // The controller is tested when the signal arrives, since the tab can also be built
        // without one.
        if (m_controller)
            m_controller->setAccountPreferencesChanged(true);
    };
    connect(m_scheduleModel, &LGRScheduleTableModel::sortStored, this, viewChanged);
    connect(m_scheduleModel, &LGRScheduleTableModel::viewChanged, this, viewChanged);
    if (m_controller)
        m_controller->setScheduleTableModel(m_scheduleModel);
    // A Qt view gets a new selection model when a model is set on it, so this connection has to
    // come after the table was given its model; made earlier, it would listen to an object no
    // longer in use.
    connect(m_scheduleTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { Schedule_SyncInterface(); });
    connect(m_scheduleTable, &LGRScheduleTableView::schedulesPasted, this, [this] { refreshAfterSchedulesChanged(); });
    return page;
}

// Fills the table from the current account. For the account already shown only the list of
// schedules is replaced, so the sort and columns held by the model stay; the stored view
// preferences are read again only when the account changes.
void LGRRegisterWindow::scheduleTableReload()
{
    if (!m_scheduleModel)
        return;
    const auto account = m_controller ? m_controller->currentAccount() : nullptr;
    if (!account) {
        m_scheduleModel->setAccount(nullptr);
        m_scheduleModel->setSchedules({});
        return;
    }
    if (m_scheduleModel->account() != account.get()) {
        // The old rows go before the account is switched, so the model does not hold one account's
        // schedules under another. The new rows come last, when the account's own view preferences
        // are in place.
        m_scheduleModel->setSchedules({});
        m_scheduleModel->setAccount(account.get());
        auto preferences = LGRAccountPreferences::accountPreferencesWithDictionary(
            m_document->accountPreferencesForAccountWithIdee(account->idee()));
        m_scheduleModel->setAccountPreferences(preferences);
    }
    m_scheduleModel->setSchedules(account->schedules());
}

// The reload comes first because Schedule_SyncInterface counts the selection in the model, which
// has to reflect the new rows by then.
void LGRRegisterWindow::refreshAfterSchedulesChanged()
{
    scheduleTableReload();
    Schedule_SyncInterface();
    if (m_controller) {
        m_controller->AccountsList_Redraw();
        m_controller->entryMenu_Categories_Menu_Populate();
    }
}

// Runs on each change of the selection and after schedules change. Without an account every button
// is disabled; Delete takes one or more selected schedules, Edit exactly one. Before the tab is
// built the button map is empty and the call does nothing.
void LGRRegisterWindow::Schedule_SyncInterface()
{
    if (m_scheduleButtons.isEmpty() || !m_controller)
        return;
    const auto account = m_controller->currentAccount();
    const int selected = m_scheduleModel ? static_cast<int>(m_scheduleModel->selectedSchedules().size()) : 0;
    m_scheduleButtons.value(QStringLiteral("schedule_Deposit_Button"))->setEnabled(account != nullptr);
    m_scheduleButtons.value(QStringLiteral("schedule_Debit_Button"))->setEnabled(account != nullptr);
    m_scheduleButtons.value(QStringLiteral("schedule_ScheduledEntries_Button"))->setEnabled(account != nullptr);
    m_scheduleButtons.value(QStringLiteral("schedule_Delete_Button"))->setEnabled(account && selected >= 1);
    m_scheduleButtons.value(QStringLiteral("schedule_Edit_Button"))->setEnabled(account && selected == 1);
    QPushButton* transfer = m_scheduleButtons.value(QStringLiteral("schedule_Transfer_Button"));
    // The layout closes the gap of the hidden button itself.
    transfer->setVisible(m_document && m_document->accounts().size() >= 2);
    transfer->setEnabled(account != nullptr);
    const int64_t pending = account ? account->numberOfPendingScheduledEntries() : 0;
    QPushButton* entries = m_scheduleButtons.value(QStringLiteral("schedule_ScheduledEntries_Button"));
    // None pending gives the plain title, 7 gives "Scheduled Entries (7)", 999 is still written
    // out, and from 1000 on the brackets hold "!!!" so the button does not grow further.
    entries->setText(pending > 0
            ? tr("Scheduled Entries (%1)").arg(pending > 999 ? QStringLiteral("!!!") : QString::number(pending))
            : tr("Scheduled Entries"));
    if (m_services.updateDockTile)
        m_services.updateDockTile();
}

// Prepares a schedule dated today, repeating monthly with an interval of 1, and hands it to the
// sheet as new. It is linked to the account but not added to the account's list here, nor written
// to the database.
void LGRRegisterWindow::newSchedule(bool deposit, bool transfer)
{
    const auto account = m_controller ? m_controller->currentAccount() : nullptr;
    // Without an account there is nothing to schedule into; the gate stays as it was.
    if (!account || !m_document)
        return;
    m_document->setCanSaveOrSync(false);
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setDate(LGRAccountDates::todayDateNumber());
    schedule->setAmount(0.0);
    if (deposit)
        schedule->setIsDeposit(true);
    else
        schedule->setIsDebit(true);
    schedule->setIdee(m_document->nextIdee());
    const auto type = deposit ? account->defaultDepositType() : account->defaultDebitType();
    // An account without a default type for this direction gives the schedule a fresh random idee
    // as its type instead of an empty one.
    schedule->setType(type ? type->idee() : LGRNewRandomIdee());
    schedule->setRepeatIntervalType(LGRRepeatInterval::Monthly);
    schedule->setRepeatInterval(1);
    schedule->setRepeatUntilType(1);
    schedule->setRepeatUntil(1);
    schedule->setAccount(account.get());
    // The number of accounts is tested again because the transfer menu passes true without looking
    // at it; with one account the sheet opens as a plain deposit or debit.
    m_scheduleSheets->beginEditingSchedule(
        schedule, true, transfer && m_document->accounts().size() >= 2, true, LGRFirstFieldWhenAdding());
}

// Reopens the schedule sheet that was kept at the last end and puts the typed work back into it.
// The waiting flag is cleared on each run and set again only when a locked account holds the work
// back.
void LGRRegisterWindow::takeBackKeptScheduleSheet()
{
    if (!m_document || !m_controller || !m_scheduleSheets)
        return;
    m_keptScheduleWorkWaits = false;
    const QString working = m_document->workingDatabasePath();
    const QJsonValue kept = LGRUnsavedWork::sheetWork(working, LGRScheduleSheetsController::keptWorkName);
    if (kept.isUndefined()) {
        takeBackKeptScheduledEntries();
        return;
    }
    const QJsonObject work = kept.toObject();
    const auto place = LGRScheduleSheetsController::placeOfKeptWork(work);
    // A record whose place cannot be read leaves the account null, as does an account no longer in
    // the document. Both pass the password test below, so the record is dropped and the log says
    // there was nothing to open on.
    const auto account = place ? m_document->accountWithIdee(place->account) : nullptr;
    // Behind its account's password the sheet stays kept until the account is unlocked (at the next start, when it
    // is not).
    if (account && !account->authenticated()) {
        QKLog(
            QStringLiteral("The schedule sheet kept at the program's last end waits for the password of its account."));
        m_keptScheduleWorkWaits = true;
        return;
    }
    // The record is removed before the attempt to open, so work that finds no schedule is tried
    // once and not again at each start. What is needed further down is already held in the local
    // object.
    LGRUnsavedWork::forgetSheetWork(working, LGRScheduleSheetsController::keptWorkName);
    const auto schedule = account && !place->isNew ? account->scheduleWithIdee(place->schedule) : nullptr;
    // Over the schedules of its account, and over no other sheet.
    bool opened = false;
    // A kept new schedule needs only its account. A kept change also needs the schedule to exist
    // still and to be on the same side: work typed for a debit is not put over a schedule that is
    // now a deposit.
    if (account && account->authenticated() && (place->isNew || (schedule && schedule->isDebit() == place->debit))
        && !m_scheduleSheets->editSchedule && !m_controller->editEntry() && !VELMSheetService::sheetOver(m_window)) {
        if (m_controller->currentAccount() != account)
            m_controller->selectAccount(account);
        // Read back rather than assumed, because newSchedule works on whichever account is
        // current; had the selection not changed, the schedule would be made in the wrong account.
        if (m_controller->currentAccount() == account) {
            if (place->isNew) {
                newSchedule(!place->debit, false);
            } else {
                m_scheduleModel->selectSchedule(schedule);
                m_document->setCanSaveOrSync(false);
                m_scheduleSheets->beginEditingSchedule(schedule, false, false, true);
            }
            // Opening reports nothing back here, and newSchedule can return early, so the sheet
            // counts as open only if the sheets controller now holds a schedule.
            opened = m_scheduleSheets->editSchedule != nullptr;
        }
    }
    LGRScheduleSheet* sheet = opened ? m_scheduleSheets->editSheet() : nullptr;
    if (!sheet) {
        QKLog(QStringLiteral("The schedule sheet kept at the program's last end has no schedule to open on."));
        return;
    }
    m_scheduleSheets->takeBackKeptWork(*sheet, work);
    QKLog(QStringLiteral("The %1 sheet shows again what was typed into it at the program's last end.")
              .arg(sheet->windowTitle()));
}

// Relies on the caller having checked the document and the controller. Nothing here removes the
// record, so each early return leaves it kept.
void LGRRegisterWindow::takeBackKeptScheduledEntries()
{
    const QJsonValue kept
        = LGRUnsavedWork::sheetWork(m_document->workingDatabasePath(), LGRScheduleReminderSheet::keptWorkName);
    if (kept.isUndefined() || (m_reminderSheet && m_reminderSheet->isVisible()))
        return;
    // The list of the account it was kept from; the one shown when the record names none.
    const auto named = LGRScheduleReminderSheet::accountOfKeptWork(kept);
    // An account that is named but no longer found ends the attempt; the list is not opened on the
    // current account in its stead.
    const auto account = named ? m_document->accountWithIdee(*named) : m_controller->currentAccount();
    if (!account)
        return;
    if (!account->authenticated()) {
        QKLog(QStringLiteral(
            "The Scheduled Entries kept at the program's last end wait for the password of their account."));
        m_keptScheduleWorkWaits = true;
        return;
    }
    // Over no other sheet: it then waits for the person to open the list.
    if (m_controller->editEntry() || VELMSheetService::sheetOver(m_window))
        return;
    if (m_controller->currentAccount() != account)
        m_controller->selectAccount(account);
    if (m_controller->currentAccount() != account)
        return;
    Schedule_ScheduledEntries();
    QKLog(QStringLiteral("The Scheduled Entries list shows again what was done in it at the program's last end."));
}

void LGRRegisterWindow::Schedule_Deposit(bool transfer)
{
    newSchedule(true, transfer);
}

void LGRRegisterWindow::Schedule_Debit(bool transfer)
{
    newSchedule(false, transfer);
}

// Does nothing unless exactly one schedule is selected, and leaves the gate alone in that case.
void LGRRegisterWindow::Schedule_Edit(const QString& clickedColumn)
{
    if (!m_scheduleModel || !m_document)
        return;
    const auto selected = m_scheduleModel->selectedSchedules();
    if (selected.size() != 1)
        return;
    m_document->setCanSaveOrSync(false);
    // A column with a field of its own opens there; any other, as the preference for changing says.
    static const QStringList fieldColumns = { "amount", "type", "toFrom", "category", "description" };
    m_scheduleSheets->beginEditingSchedule(selected.first(), false, false, true,
        LGRFirstFieldWhenChanging(fieldColumns.contains(clickedColumn) ? clickedColumn : QString()));
}

// Copies by way of the schedule's dictionary and opens the copy as a new schedule, with the date
// as first field. The original is not touched, and the copy is not added to the account here.
void LGRRegisterWindow::Schedule_Duplicate()
{
    if (!m_scheduleModel || !m_document)
        return;
    const auto selected = m_scheduleModel->selectedSchedule();
    if (!selected)
        return;
    m_document->setCanSaveOrSync(false);
    QVariantMap dictionary = selected->asDictionary();
    // The copy starts with no committed occurrences.
    dictionary.remove(QStringLiteral("committedEntries"));
    auto copy = LGRAccountSchedule::scheduleWithDictionary(dictionary);
    copy->setAccount(selected->account());
    // Replaces any idee that came along in the dictionary, so that the copy and its original do
    // not share one.
    copy->setIdee(m_document->nextIdee());
    m_scheduleSheets->beginEditingSchedule(copy, true, false, true, QStringLiteral("date"));
}

// Removes the selected schedules, after a question if the preference asks for one. The gate is
// closed from before the question until the end, and both ways out past that point open it again.
void LGRRegisterWindow::Schedule_Delete()
{
    if (!m_scheduleModel || !m_document || !m_scheduleTable)
        return;
    const QModelIndexList rows = m_scheduleTable->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    m_document->setCanSaveOrSync(false);
    if (LGRPreferences::sharedPreferences()->scheduleRemoveConfirm()) {
        QKAlert alert(QString(),
            rows.size() == 1 ? tr("Are you sure you want to permanently remove this Schedule?")
                             : tr("Are you sure you want to permanently remove these Schedules?"),
            tr("You can't undo this action."), QImage(), { tr("OK"), tr("Cancel") });
        // Escape answers with button 1, Cancel. Only answer 0, the OK button, goes on to remove
        // anything.
        alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\x1b"));
        const int answer = m_window && m_window->isVisible() ? alert.runAsSheetForWindow(m_window) : alert.runModal();
        if (answer != 0) {
            m_document->setCanSaveOrSync(true);
            return;
        }
    }
    // Reached only once the removal is settled, so answering Cancel above does not disturb a save
    // or sync.
    LGRSaveSyncGate::forDocument(m_document)->cancelSaveOrSync();
    QList<int> indexes;
    for (const QModelIndex& index : rows)
        indexes.append(index.row());
    // From the bottom up, so that a removal does not move the rows still to come. With rows 1 and
    // 3 chosen, removing 1 first would leave the former row 4 at index 3, and the wrong schedule
    // would go.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    // The list runs downward, so its last element is the topmost chosen row.
    const int first = indexes.last();
    QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
    for (int row : std::as_const(indexes)) {
        const auto schedule = m_scheduleModel->rowToSchedule(row);
        if (!schedule)
            continue;
        // A removal that did not reach the database keeps the schedule in memory and in the list.
        if (!schedule->removeFromSQLite3(m_document->database()))
            continue;
        // The database comes first, then the account, then the table's list, so the schedule
        // leaves memory only once its removal is stored.
        if (LGRAccount* account = schedule->account())
            account->removeSchedule(schedule);
        m_scheduleModel->removeSchedule(schedule);
    }
    Schedule_SyncInterface();
    m_scheduleModel->redraw();
    m_controller->AccountsList_Redraw();
    const int left = m_scheduleModel->rowCount();
    // Selects the row that moved up into the topmost gap, or the new last row. Of five rows,
    // removing 1 and 3 leaves three and selects row 1, formerly row 2; removing only row 4 leaves
    // four, and 4 > 4 fails, so row 3 is selected. An emptied table selects nothing.
    if (left > first)
        m_scheduleModel->selectRow(first);
    else if (left > 0)
        m_scheduleModel->selectRow(first - 1);
    m_document->setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    m_document->setCanSaveOrSync(true);
    // Failures from all the rows are shown together at the end, after the gate is open again, so
    // the message does not hold up saving.
    if (errors->hasActualErrors())
        errors->displayErrorsForParentWindow(m_window.data());
}

void LGRRegisterWindow::Schedule_ScheduledEntries()
{
    if (!m_controller || !m_controller->currentAccount() || !m_document)
        return;
    m_document->setCanSaveOrSync(false);
    reminderOpenSheet();
}

void LGRRegisterWindow::scheduleTable_DoubleClick(int row, int column)
{
    if (row < 0 || !m_scheduleModel)
        return;
    // Schedule_Edit reads the selection and not the clicked row, so the row has to be selected
    // first.
    m_scheduleModel->selectRow(row);
    Schedule_Edit(LGRScheduleTableModel::identifierOfColumn(column));
}
