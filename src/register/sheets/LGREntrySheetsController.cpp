#include "register/sheets/LGREntrySheetsController.h"

#include "app/prefs/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/sheets/LGREntrySheetBoxes.h"
#include "register/sheets/LGREntrySheetHost.h"
#include "register/sheets/LGRSheetSupport.h"
#include "register/sheets/LGRSplitTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <cmath>

using namespace LGRSplitLineKeys;

namespace {

// What OK puts back when the write fails: an account's lists and the fields the sheet changes.
struct AccountSnapshot {
    std::shared_ptr<LGRAccount> account;
    LGRAccountEntryList entries;
    QList<std::pair<std::shared_ptr<LGRAccountFolder>, LGRAccountEntryList>> folders;
    UIID lastToAccount;
    UIID lastFromAccount;

    explicit AccountSnapshot(const std::shared_ptr<LGRAccount>& taken)
        : account(taken)
        , entries(taken->entries())
        , lastToAccount(taken->lastToAccount())
        , lastFromAccount(taken->lastFromAccount())
    {
        for (const auto& folder : taken->folders())
            if (folder->entriesAreLoaded())
                folders.append({ folder, folder->entries() });
    }
    void restore() const
    {
        account->entries() = entries;
        for (const auto& [folder, list] : folders)
            folder->entries() = list;
        account->setLastToAccount(lastToAccount);
        account->setLastFromAccount(lastFromAccount);
        account->cacheRunningBalances();
        account->invalidateCachedPreferredLists();
    }
};

struct EntrySnapshot {
    std::shared_ptr<LGRAccountEntry> entry;
    LGRAccount* account;
    QVariantMap values;

    explicit EntrySnapshot(const std::shared_ptr<LGRAccountEntry>& taken)
        : entry(taken)
        , account(taken->account())
        , values(taken->asDictionary())
    {
    }
    void restore() const
    {
        entry->removeAllSplitLineItems();
        entry->setEntryFlags(0);
        entry->initWithDictionary(values);
        entry->setAccount(account);
    }
};

void dropCachedLists(LGRAccount& account)
{
    account.invalidateCachedPreferredDepositDescriptions();
    account.invalidateCachedPreferredDebitDescriptions();
    account.invalidateCachedPreferredTos();
    account.invalidateCachedPreferredFroms();
}

void setExpansion(LGRAccountEntry& entry, bool splitNow, bool wasSplit)
{
    if (splitNow && !wasSplit && LGRPreferences::sharedPreferences()->expandEntriesAfterSplitting()) {
        entry.setIsExpandedInEntry(true);
        entry.setIsExpandedInReconcile(true);
        entry.setIsExpandedInAllAccounts(true);
    } else if (!splitNow && wasSplit) {
        entry.setIsExpandedInEntry(false);
        entry.setIsExpandedInReconcile(false);
        entry.setIsExpandedInAllAccounts(false);
    }
}

} // namespace

LGREntrySheetsController::LGREntrySheetsController(LGREntrySheetHost* host, QObject* parent)
    : QObject(parent)
    , sheetHost(host)
{
    debitSheet = makeSheet(LGREntrySheet::Debit);
    depositSheet = makeSheet(LGREntrySheet::Deposit);
    ownedDebitSheet = debitSheet;
    ownedDepositSheet = depositSheet;
}

LGREntrySheetsController::~LGREntrySheetsController()
{
    delete ownedDebitSheet.data();
    delete ownedDepositSheet.data();
}

LGREntrySheet* LGREntrySheetsController::makeSheet(LGREntrySheet::Side side)
{
    auto* sheet = new LGREntrySheet(side, sheetHost ? sheetHost->registerWindow() : nullptr);
    auto* model = new LGRSplitTableModel(this, sheet);
    (side == LGREntrySheet::Debit ? debitModel : depositModel) = model;
    sheet->Split_Table->setModel(model);
    sheet->Split_Table->setItemDelegate(new LGRSplitLineItemDelegate(this, model, sheet));
    sheet->Split_Table->setTableDelegate(this);
    sheet->Split_Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sheet->Split_Table->setColumnWidth(0, 140);
    sheet->Split_Table->setColumnWidth(1, 120);
    sheet->Split_Table->setColumnWidth(2, 140);
    sheet->Split_Table->setColumnWidth(3, 90);
    // The amount fields are edited as every amount is: the plain form selected on focus, typed digits filling the
    // cents first while automatic decimal entry is on. The exchanged amount is in the currency it is shown in.
    LGRAmountFieldEditor::sharedEditor()->editField(sheet->Amount_Field, [this]() -> std::shared_ptr<LGRAmountFormatter> {
        LGRAccountsDocument* doc = document();
        const auto currency = editEntry && editEntry->account() && editEntry->account()->currency()
            ? editEntry->account()->currency()
            : doc ? doc->currency() : nullptr;
        return currency ? currency->positiveFormatter() : nullptr;
    });
    LGRAmountFieldEditor::sharedEditor()->editField(sheet->Account_Exchanged_Field,
        [this, sheet]() -> std::shared_ptr<LGRAmountFormatter> {
            const QString code = sheet->Account_Exchanged_Field->property("currencyCode").toString();
            const auto shownIn = document() && !code.isEmpty() ? document()->currencyWithCode(code) : nullptr;
            if (shownIn)
                return shownIn->positiveFormatter();
            if (editEntryDictionary && editEntryDictionary->linkedAccount && editEntryDictionary->linkedAccount->currency())
                return editEntryDictionary->linkedAccount->currency()->positiveFormatter();
            return nullptr;
        });

    LGREntrySheetBoxes::connectBoxes(*sheet,
        { this, this, this, this, [this](QKComboBoxCell* box) { comboBoxTextEdited(box); }, [this, sheet] {
             if (!autofillDisabled && editSheet() == sheet)
                 Party_Box(*sheet);
         } });
    // A double-click below the last line adds one.
    sheet->Split_Table->viewport()->installEventFilter(this);

    connect(sheet, &LGREntrySheet::okRequested, this, [this, sheet] { ok(*sheet); });
    connect(sheet, &LGREntrySheet::cancelRequested, this, [this, sheet] {
        if (editSheet() == sheet && sheet->isVisible())
            cancel(*sheet);
    });
    connect(sheet->RapidDeposit_Button, &QPushButton::clicked, this, [this, sheet] { rapidEntry(*sheet, true); });
    connect(sheet->RapidDebit_Button, &QPushButton::clicked, this, [this, sheet] { rapidEntry(*sheet, false); });
    connect(sheet->Mode_Control, &QKSegmentedControl::action, this, [this, sheet] { modeControl(*sheet); });
    connect(sheet->Split_AddLineItem_Button, &QPushButton::clicked, this, [this, sheet] { Split_AddLineItem(*sheet); });
    connect(sheet->Split_RemoveLineItem_Button, &QPushButton::clicked, this,
        [this, sheet] { Split_RemoveLineItem(*sheet); });
    connect(sheet->ClearSplit_Button, &QPushButton::clicked, this, [this, sheet] { ClearSplit(*sheet); });
    connect(sheet->Split_ExchangeHelper_Button, &QPushButton::clicked, this,
        [this, sheet] { Split_ExchangeHelper_Button(*sheet); });
    connect(sheet->Split_Table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, sheet] {
        if (editSheet() == sheet)
            Split_SyncUI(*sheet);
    });
    auto* copy = new QShortcut(QKeySequence::Copy, sheet->Split_Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this, sheet] { copySplitLines(*sheet); });
    auto* paste = new QShortcut(QKeySequence::Paste, sheet->Split_Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(paste, &QShortcut::activated, this, [this, sheet] { pasteSplitLines(*sheet); });
    connect(sheet->Label_Button->itemMenu(), &QMenu::triggered, this,
        [this, sheet](QAction* item) { Label_Button(*sheet, VELMPopUpButton::tagOfItem(item)); });
    connect(sheet->Account_Accounts_Button, &QComboBox::activated, this,
        [this, sheet] { Account_Accounts_Button(*sheet); });
    connect(sheet->Account_ExchangeHelper_Button, &QPushButton::clicked, this,
        [this, sheet] { Account_ExchangeHelper_Button(*sheet); });
    connect(sheet->Type_Button, &QComboBox::activated, this, [this, sheet] { Type_Button(*sheet); });
    if (sheet->CheckNumber_Button)
        connect(sheet->CheckNumber_Button, &QAbstractButton::clicked, this, [this, sheet] { CheckNumber_Button(*sheet); });
    return sheet;
}

bool LGREntrySheetsController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (LGREntrySheet* sheet : { debitSheet, depositSheet }) {
            if (watched != sheet->Split_Table->viewport() || editSheet() != sheet)
                continue;
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (!sheet->Split_Table->indexAt(at).isValid()) {
                if (!lockedByReconciliation())
                    Split_AddLineItem(*sheet);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

LGRAccountsDocument* LGREntrySheetsController::document() const
{
    return sheetHost ? sheetHost->document() : nullptr;
}

LGREntrySheet* LGREntrySheetsController::editSheet() const
{
    if (!editEntry)
        return nullptr;
    return editEntry->isDebit() ? debitSheet : depositSheet;
}

LGREntrySheet& LGREntrySheetsController::otherSheet(const LGREntrySheet& sheet) const
{
    return sheet.isDebit() ? *depositSheet : *debitSheet;
}

LGRSplitTableModel* LGREntrySheetsController::splitModel(const LGREntrySheet& sheet) const
{
    return sheet.isDebit() ? debitModel : depositModel;
}

std::shared_ptr<LGRAmountFormatter> LGREntrySheetsController::accountFormatter() const
{
    if (editEntry && editEntry->account() && editEntry->account()->currency())
        return editEntry->account()->currency()->formatter();
    LGRAccountsDocument* doc = document();
    return doc && doc->currency() ? doc->currency()->formatter() : nullptr;
}

std::shared_ptr<LGRAmountFormatter> LGREntrySheetsController::otherFormatter() const
{
    if (editEntryDictionary && editEntryDictionary->linkedAccount && editEntryDictionary->linkedAccount->currency())
        return editEntryDictionary->linkedAccount->currency()->formatter();
    return accountFormatter();
}

std::optional<double> LGREntrySheetsController::amountFromText(
    const std::shared_ptr<LGRAmountFormatter>& formatter, const QString& text)
{
    return LGRAmountFieldEditor::amountFromText(formatter.get(), text);
}

std::optional<double> LGREntrySheetsController::exchangedFieldValue(const LGREntrySheet& sheet) const
{
    QLineEdit* field = sheet.Account_Exchanged_Field;
    const auto shownIn = document() ? document()->currencyWithCode(field->property("currencyCode").toString()) : nullptr;
    if (auto value = amountFromText(shownIn ? shownIn->formatter() : otherFormatter(), field->text()))
        return value;
    return amountFromText(otherFormatter(), field->text());
}

void LGREntrySheetsController::setExchangedFieldValue(
    LGREntrySheet& sheet, double value, const std::shared_ptr<LGRCurrency>& currency)
{
    const auto positive = currency ? currency->positiveFormatter() : nullptr;
    sheet.Account_Exchanged_Field->setText(positive ? positive->stringFromNumber(value) : QString::number(value, 'f', 2));
    sheet.Account_Exchanged_Field->setProperty("currencyCode", currency ? currency->code() : QString());
}

bool LGREntrySheetsController::partnerReconciled() const
{
    return editEntryDictionary && editEntryDictionary->linkedEntry && editEntryDictionary->linkedEntry->reconciled();
}

bool LGREntrySheetsController::lockedByReconciliation() const
{
    return (editEntry && editEntry->reconciled()) || partnerReconciled();
}

bool LGREntrySheetsController::currenciesDiffer() const
{
    return editEntry && editEntryDictionary && editEntryDictionary->linked && editEntryDictionary->linkedAccount
        && editEntry->account() && editEntryDictionary->linkedAccount->currency() != editEntry->account()->currency();
}

bool LGREntrySheetsController::isSplit() const
{
    return editEntryDictionary && !editEntryDictionary->splitLineItems.isEmpty();
}

void LGREntrySheetsController::showAlert(const QString& statement, const QString& message)
{
    auto alert = QKAlert::alertWithTitle(QString(), statement, message, QImage(), tr("OK"));
    if (QKAlertButton* button = alert->buttonAtIndex(0))
        button->setKeyEquivalent(QStringLiteral("\r"));
    alert->runModal();
}

// ---- Beginning an edit ------------------------------------------------------------------------------------------

void LGREntrySheetsController::beginEditingEntry(const std::shared_ptr<LGRAccountEntry>& entry, bool isNew,
    int32_t splitLineItemIndex, const QString& identifier, bool transfer,
    const std::shared_ptr<LGRAccount>& linkedAccount)
{
    if (!entry || !entry->account())
        return;
    editEntry = entry;
    editEntryIsNew = isNew;
    editEntryWasSplit = !entry->splitLineItems().isEmpty();
    editSplitLineItemIndex = splitLineItemIndex;
    editIdentifier = identifier;
    sheetHost->setCanSaveOrSyncAgent(false, LGRRegisterAgent(entry->isDebit() ? "Entry_Debit" : "Entry_Deposit"));
    LGREntrySheet& sheet = *editSheet();
    populate(sheet);
    if (linkedAccount && linkedAccount.get() != entry->account())
        editEntryDictionary->linkedAccount = linkedAccount;
    if (transfer && document() && document()->accounts_All().size() >= 2)
        Label_Button(sheet, 1);
    open(sheet);
}

// ---- Populate, Open ---------------------------------------------------------------------------------------------

void LGREntrySheetsController::populate(LGREntrySheet& sheet)
{
    if (!editEntry)
        return;
    LGRAccountEntry& entry = *editEntry;
    LGRAccount& account = *entry.account();
    LGRAccountsDocument* doc = document();
    const double sign = sheet.isDebit() ? -1.0 : 1.0;
    editEntryDictionary = LGREntrySheetDictionary();
    resetEntrySheetLists();

    sheet.DatePicker->setDateValue(LGRAccountDates::dateFromDateNumber(entry.date()));
    sheet.DatePicker->setValueForKeyEquivalent(LGRAccountDates::dateFromDateNumber(account.lastEntryDate()), QStringLiteral("L"));
    populateTypes(sheet);
    if (sheet.CheckNumber_Field) {
        sheet.CheckNumber_Field->setValidator(nullptr);
        sheet.CheckNumber_Field->setText(entry.isCheck() ? QString::number(entry.checkNumber()) : QString());
        sheet.CheckNumber_Button->setState(entry.isCheck() ? 1 : 0);
    }
    const auto positive = account.currency() ? account.currency()->positiveFormatter() : nullptr;
    sheet.Amount_Field->setText(positive ? positive->stringFromNumber(entry.amount() * sign)
                                         : QString::number(entry.amount() * sign, 'f', 2));
    sheet.Amount_Field->setSpeaks(LGRPreferences::sharedPreferences()->speakEntryAmounts());

    std::shared_ptr<LGRAccountEntry> linked = entry.isLinked() && doc ? doc->entry_LinkedEntry(entry) : nullptr;
    if (linked) {
        editEntryDictionary->linkedEntry = linked;
        editEntryDictionary->linkedAccount = doc->entry_LinkedAccount(entry);
        if (!editEntryDictionary->linkedAccount && linked->account())
            editEntryDictionary->linkedAccount = linked->account()->shared_from_this();
        editEntryDictionary->linked = true;
        // The rate the two amounts imply, unrounded: rounding it to cents would turn 0.0075 into 0.01. No rate is
        // implied by a zero amount, nor by amounts of opposite signs.
        const double rate = entry.linkedExchangedAmount() / entry.amount();
        if (entry.amount() != 0.0 && std::isfinite(rate) && rate > 0.0)
            editEntryDictionary->currencyExchangeRate = rate;
    }
    setExchangedFieldValue(sheet, entry.linkedExchangedAmount() * sign,
        editEntryDictionary->linkedAccount ? editEntryDictionary->linkedAccount->currency() : account.currency());
    populateAccounts(sheet);

    sheet.Description_Box->setText(entry.description());
    sheet.Party_Box->setText(entry.toFrom());
    const auto category = doc ? doc->categoryWithIdee(entry.category()) : nullptr;
    sheet.Category_Box->setText(category ? category->fullName() : QString());
    sheet.Category_Box->setSubstringToHighlight(QString());
    for (QKComboBoxCell* box : std::initializer_list<QKComboBoxCell*> { sheet.Party_Box, sheet.Description_Box,
             sheet.Category_Box })
        box->reloadData();

    sheet.Cleared_Button->setChecked(entry.cleared());
    sheet.Cleared_Button->setEnabled(!entry.reconciled());
    sheet.Cleared_Button->setToolTip(
        entry.reconciled() ? tr("This Entry is reconciled so it can't be unresolved.") : QString());
    sheet.TaxDeductible_Button->setChecked(entry.isTaxDeductible());
    sheet.Notes_TextView->setPlainText(entry.notes());

    splitModel(sheet)->setShowsExchangedColumn(false);
    for (const auto& item : entry.splitLineItems()) {
        QVariantMap line;
        const auto lineCategory = doc ? doc->categoryWithIdee(item->category()) : nullptr;
        line.insert(LGRSplitLineKeys::category, lineCategory ? lineCategory->fullName() : QStringLiteral(""));
        line.insert(toFrom, item->toFrom());
        line.insert(description, item->description());
        line.insert(amount, item->amount());
        line.insert(exchangedAmount, item->exchangedAmount());
        editEntryDictionary->splitLineItems.append(line);
    }
    sheet.Split_Table->setEmptyString(entry.reconciled() ? QString() : tr("Double-click to add a line item"));
    splitModel(sheet)->reload();
    if (!editEntryDictionary->splitLineItems.isEmpty()) {
        sheet.Split_Table->selectRow(0);
        sheet.Split_Table->scrollToTop();
    }
    Split_SyncUI(sheet);

    const QSizeF splitSize = LGRPreferences::sharedPreferences()->entrySplitSectionSize();
    if (splitSize.isValid() && !splitSize.isEmpty())
        sheet.Split_View->setMinimumSize(splitSize.toSize().boundedTo(QSize(1200, 900)));
    int segment = 0;
    if (editSplitLineItemIndex >= 0)
        segment = 1;
    else if (editIdentifier == QStringLiteral("notes"))
        segment = 2;
    sheet.Mode_Control->selectSegmentWithTag(segment);
    Party_SyncInterface(sheet);
    modeControl(sheet);
}

void LGREntrySheetsController::open(LGREntrySheet& sheet)
{
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
    sheetHost->entrySheetWillOpen();
    QWidget* window = sheetHost->registerWindow();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (sheet.parentWidget() != window && window)
        sheet.setParent(window, sheet.windowFlags());
    const int tab = sheet.TabView->currentIndex();
    sheet.initialFocus = tab == 1 ? static_cast<QWidget*>(sheet.Split_Table)
        : tab == 2                ? static_cast<QWidget*>(sheet.Notes_TextView)
                                  : static_cast<QWidget*>(sheet.DatePicker->datePicker());
    VELMSheetService::beginSheet(&sheet, window);
    sheet.initialFocus->setFocus(Qt::OtherFocusReason);
    autofillDisabled = false;
}

// ---- Tabs -------------------------------------------------------------------------------------------------------

void LGREntrySheetsController::modeControl(LGREntrySheet& sheet)
{
    autofillDisabled = true;
    sheet.followModeControl(
        [&](int shown) { return tabCanExit(sheet, shown); }, [&](int index) { tabEnter(sheet, index); });
    autofillDisabled = false;
}

bool LGREntrySheetsController::tabCanExit(LGREntrySheet& sheet, int index)
{
    switch (index) {
    case 0:
        return mainTabCanExit(sheet);
    case 1:
        return splitTabCanExit(sheet);
    default:
        return true;
    }
}

void LGREntrySheetsController::tabEnter(LGREntrySheet& sheet, int index)
{
    sheet.enterTab(index, [&] { Split_SyncUI(sheet); }, [this] { resetEntrySheetLists(); });
}

void LGREntrySheetsController::tabExit(LGREntrySheet& sheet, int index)
{
    sheet.storeSectionSizeOfTab(index);
}

bool LGREntrySheetsController::fieldsAcceptTheirValues(LGREntrySheet& sheet)
{
    // Ends the edit of the field being typed into; a value that does not read keeps the user in its field.
    if (QWidget* focus = QApplication::focusWidget()) {
        if (sheet.Split_Table->isAncestorOf(focus))
            sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    }
    if (!isSplit() && sheet.Amount_Field->isEnabled() && !amountFromText(accountFormatter(), sheet.Amount_Field->text())) {
        sheet.Mode_Control->selectSegmentWithTag(0);
        sheet.TabView->setCurrentIndex(0);
        sheet.Amount_Field->setFocus(Qt::OtherFocusReason);
        sheet.Amount_Field->selectAll();
        return false;
    }
    if (currenciesDiffer() && sheet.Account_Exchanged_Field->isEnabled() && !exchangedFieldValue(sheet)) {
        sheet.Account_Exchanged_Field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (sheet.CheckNumber_Button && sheet.CheckNumber_Button->isChecked()) {
        bool ok = false;
        const int number = sheet.CheckNumber_Field->text().trimmed().toInt(&ok);
        const int minimum = editEntry->account()->startingCheckNumber();
        if (!ok || number < std::min(minimum, 0)) {
            sheet.CheckNumber_Field->setFocus(Qt::OtherFocusReason);
            sheet.CheckNumber_Field->selectAll();
            return false;
        }
    }
    return true;
}

bool LGREntrySheetsController::transferIsValid(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || !editEntryDictionary->linked || !sheet.Label_Button->isVisible())
        return true;
    const auto& target = editEntryDictionary->linkedAccount;
    if (target && target.get() != editEntry->account())
        return true;
    sheet.Mode_Control->selectSegmentWithTag(0);
    if (sheet.TabView->currentIndex() != 0)
        sheet.TabView->setCurrentIndex(0);
    showAlert(target ? tr("An Entry can't be a transfer to its own Account.")
                     : tr("Choose the Account this transfer goes to."),
        tr("Choose another Account, or switch the To/From back to a name."));
    return false;
}

bool LGREntrySheetsController::mainTabCanExit(LGREntrySheet& sheet)
{
    return fieldsAcceptTheirValues(sheet) && transferIsValid(sheet);
}

// ---- OK, Cancel, Close, rapid entry -----------------------------------------------------------------------------

bool LGREntrySheetsController::ok(LGREntrySheet& sheet)
{
    if (!editEntry || editSheet() != &sheet)
        return false;
    autofillDisabled = true;
    sheet.setFocus(Qt::OtherFocusReason);
    if (!fieldsAcceptTheirValues(sheet) || !tabCanExit(sheet, sheet.TabView->currentIndex())
        || !transferIsValid(sheet)) {
        autofillDisabled = false;
        return false;
    }
    sheetHost->cancelSaveOrSync();
    if (!saveValuesToEditEntry(sheet)) {
        // The rows and the entries are as they were; the user may correct the entry or cancel.
        autofillDisabled = false;
        return false;
    }
    const std::shared_ptr<LGRAccountEntry> entry = editEntry;
    const std::shared_ptr<LGRAccountEntry> partner
        = entry->isLinked() && document() ? document()->entry_LinkedEntry(*entry) : nullptr;
    close(sheet);
    sheetHost->entrySheetDidStoreEntry(entry, partner);

    // The view preferences of the account that holds the entry (not necessarily the one shown).
    LGRAccount* account = entry->account();
    if (account && document()) {
        QVariantMap& preferences = document()->accountPreferencesForAccountWithIdee(account->idee());
        preferences.insert(QStringLiteral("lastEntryDate"), entry->date());
        account->setLastEntryDate(entry->date());
        if (sheet.isDebit() && entry->isCheck()) {
            account->setLastCheckNumber(entry->checkNumber());
            preferences.insert(QStringLiteral("lastCheckNumber"), entry->checkNumber());
        }
        sheetHost->setAccountPreferencesChanged();
    }
    sheetHost->updateLastModifiedDate();
    editEntry.reset();
    sheetHost->setCanSaveOrSyncAgent(true, LGRRegisterAgent(sheet.isDebit() ? "DebitSheet_OK" : "DepositSheet_OK"));
    return true;
}

void LGREntrySheetsController::cancel(LGREntrySheet& sheet)
{
    close(sheet);
    if (editEntryIsNew)
        editEntry.reset();
    sheet.Amount_Field->clear();
    if (sheet.CheckNumber_Field)
        sheet.CheckNumber_Field->clear();
    sheetHost->setCanSaveOrSyncAgent(true, LGRRegisterAgent(sheet.isDebit() ? "DebitSheet_Cancel" : "DepositSheet_Cancel"));
}

void LGREntrySheetsController::close(LGREntrySheet& sheet)
{
    autofillDisabled = true;
    const int shown = sheet.TabView->currentIndex();
    tabExit(sheet, shown);
    sheet.Party_Box->closeList();
    sheet.Description_Box->closeList();
    sheet.Category_Box->closeList();
    sheet.setFocus(Qt::OtherFocusReason);
    VELMSheetService::endSheet(&sheet);
    sheet.hide();
    sheetHost->entrySheetDidClose();
    editEntryDictionary.reset();
    resetEntrySheetLists();
    splitModel(sheet)->setShowsExchangedColumn(false);
    splitModel(sheet)->reload();
    sheet.Mode_Control->selectSegmentWithTag(0);
    sheet.TabView->setCurrentIndex(0);
    autofillDisabled = false;
}

void LGREntrySheetsController::rapidEntry(LGREntrySheet& sheet, bool deposit)
{
    if (ok(sheet))
        sheetHost->startNewEntry(deposit);
}

// ---- Storing the sheet into the entry ---------------------------------------------------------------------------

UIID LGREntrySheetsController::categoryForText(LGRAccountsDocument& doc, const QString& text)
{
    const QString name = LGREntrySheetCompletion::categoryMatchText(text.trimmed());
    if (name.isEmpty())
        return LGRNewRandomIdee();
    auto category = doc.categoryWithFullName(name);
    if (!category)
        category = doc.addCategoryWithFullName(name);
    return category ? category->idee() : LGRNewRandomIdee();
}

bool LGREntrySheetsController::saveValuesToEditEntry(LGREntrySheet& sheet)
{
    LGRAccountsDocument* doc = document();
    if (!editEntry || !editEntryDictionary || !doc || !editEntry->account())
        return false;
    const std::shared_ptr<LGRAccountEntry> entry = editEntry;
    const std::shared_ptr<LGRAccount> account = entry->account()->shared_from_this();
    const bool debit = sheet.isDebit();
    const double sign = debit ? -1.0 : 1.0;
    sqlite3* db = doc->database();

    // Categories first: a name that is found nowhere is made (and stored) now, outside the entry's savepoint, so the
    // category tree in memory and its rows agree whether or not the entry's write succeeds.
    const auto categoryFor = [doc](const QString& text) { return categoryForText(*doc, text); };
    const UIID category = categoryFor(sheet.Category_Box->text());
    const QList<QVariantMap> lines = LGRSplitLines::withoutEmptyLines(editEntryDictionary->splitLineItems);
    QList<UIID> lineCategories;
    for (const QVariantMap& line : lines)
        lineCategories.append(categoryFor(line.value(LGRSplitLineKeys::category).toString()));

    const double amountValue = amountFromText(accountFormatter(), sheet.Amount_Field->text()).value_or(0.0) * sign;
    const double exchangedValue = exchangedFieldValue(sheet).value_or(0.0) * sign;
    const bool transfer = editEntryDictionary->linked && editEntryDictionary->linkedAccount
        && editEntryDictionary->linkedAccount.get() != account.get();
    const std::shared_ptr<LGRAccount> target = transfer ? editEntryDictionary->linkedAccount : nullptr;

    // What is put back when the write fails.
    QList<AccountSnapshot> accounts { AccountSnapshot(account) };
    const auto snapshotAccount = [&accounts](const std::shared_ptr<LGRAccount>& other) {
        if (!other)
            return;
        for (const auto& taken : accounts)
            if (taken.account == other)
                return;
        accounts.append(AccountSnapshot(other));
    };
    QList<EntrySnapshot> entries { EntrySnapshot(entry) };
    std::shared_ptr<LGRAccountEntry> oldPartner = entry->isLinked() ? doc->entry_LinkedEntry(*entry) : nullptr;
    std::shared_ptr<LGRAccount> oldPartnerAccount;
    if (oldPartner) {
        oldPartnerAccount = doc->entry_LinkedAccount(*entry);
        // A partner found while the account recorded for it is not: its own account is the one it lives in.
        if (!oldPartnerAccount && oldPartner->account())
            oldPartnerAccount = oldPartner->account()->shared_from_this();
        snapshotAccount(oldPartnerAccount);
        entries.append(EntrySnapshot(oldPartner));
    }
    snapshotAccount(target);

    // ---- Memory ----
    entry->setDate(LGRAccountDates::dateNumberFromDate(sheet.DatePicker->dateValue()));
    const int typeIndex = sheet.Type_Button->currentIndex();
    const LGRAccountEntryTypeList sideTypes = debit ? account->debitTypes() : account->depositTypes();
    if (typeIndex >= 0) {
        if (typeIndex < sideTypes.size())
            entry->setType(sideTypes.at(typeIndex) ? sideTypes.at(typeIndex)->idee() : LGRNewRandomIdee());
        else if (typeIndex == sheet.Type_Button->count() - 1)
            entry->setType(LGRNewRandomIdee());
    }
    if (sheet.CheckNumber_Button && sheet.CheckNumber_Button->isChecked()) {
        entry->setIsCheck(true);
        entry->setCheckNumber(sheet.CheckNumber_Field->text().trimmed().toInt());
    } else {
        entry->setIsCheck(false);
        entry->setCheckNumber(-1);
    }
    entry->setAmount(amountValue);
    entry->setDescription(sheet.Description_Box->text());
    entry->setToFrom(sheet.Party_Box->text());
    entry->setCategory(category);
    entry->setCleared(sheet.Cleared_Button->isChecked());
    entry->setTaxDeductible(sheet.TaxDeductible_Button->isChecked());
    entry->setNotes(sheet.Notes_TextView->toPlainText());
    entry->removeAllSplitLineItems();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QVariantMap& line = lines.at(i);
        entry->addSplitLineItem(std::make_shared<LGRAccountEntrySplitLineItem>(lineCategories.at(i),
            line.value(description).toString(), line.value(toFrom).toString(),
            QKRoundToCents(line.value(amount).toDouble()), QKRoundToCents(line.value(exchangedAmount).toDouble()),
            entry.get()));
    }
    if (editEntryIsNew)
        account->addNewEntry(entry);
    const bool splitNow = !entry->splitLineItems().isEmpty();
    setExpansion(*entry, splitNow, editEntryWasSplit);

    QList<std::shared_ptr<LGRAccountEntry>> removedPartners;
    QList<std::shared_ptr<LGRAccount>> touched { account };
    const auto dropPartner = [&] {
        if (!oldPartner)
            return;
        removedPartners.append(oldPartner);
        if (oldPartnerAccount) {
            oldPartnerAccount->removeEntry(oldPartner);
            oldPartnerAccount->cacheRunningBalances();
            dropCachedLists(*oldPartnerAccount);
            touched.append(oldPartnerAccount);
        }
    };
    std::shared_ptr<LGRAccountEntry> partner;
    bool partnerIsNew = false;
    if (!transfer) {
        dropPartner();
        entry->setIsLinked(false);
        entry->setLinkedExchangedAmount(amountValue);
    } else {
        if (!editEntryIsNew && oldPartner && oldPartnerAccount && oldPartnerAccount == target) {
            partner = oldPartner;
        } else {
            dropPartner();
            partner = LGRAccountEntry::entry();
            partner->setIdee(doc->nextID());
            partner->setType(LGRMakeIdee(doc->ideeGenerator().creator(), 100));
            partner->setAccount(target.get());
            target->entries().append(partner);
            partnerIsNew = true;
        }
        entry->setIsLinked(true);
        entry->setLinkedExchangedAmount(target->currency() == account->currency() ? amountValue : exchangedValue);
        entry->setLinkedAccount(target->idee());
        entry->setLinkedEntry(partner->idee());
        entry->setToFrom(target->name());
        entry->syncToEntry(*partner);
        setExpansion(*partner, splitNow, editEntryWasSplit);
        target->cacheRunningBalances();
        dropCachedLists(*target);
        if (debit)
            account->setLastToAccount(target->idee());
        else
            account->setLastFromAccount(target->idee());
        touched.append(target);
    }
    account->cacheRunningBalances();
    dropCachedLists(*account);
    doc->recacheAllCategories();
    doc->resetAllAccountsEntries();

    const double now = LWClock::timeIntervalSinceReferenceDate();
    entry->setModifiedDates(now);
    if (editEntryIsNew)
        entry->setCreatedDate(now);
    if (partner) {
        partner->setModifiedDates(now);
        if (editEntryIsNew || partnerIsNew)
            partner->setCreatedDate(now);
    }

    // ---- Rows: all of it or none of it ----
    const bool written = LGRRunShowingErrors(sheetHost->registerWindow(), [&] {
        if (!db)
            return false;
        QKSavepoint savepoint(db, "entrySheetOK");
        if (!savepoint.isOpen())
            return false;
        bool done = true;
        for (const auto& removed : removedPartners)
            done = done && removed->removeFromSQLite3(db);
        done = done && entry->writeToSQLite3(db);
        if (partner)
            done = done && partner->writeToSQLite3(db);
        // Every account whose register changed stores its balance and last transfer accounts.
        QList<LGRAccount*> written;
        for (const auto& changed : touched) {
            if (written.contains(changed.get()))
                continue;
            written.append(changed.get());
            done = done && changed->writePostEntryEditDataToSQLite3(db);
        }
        return savepoint.finish(done);
    });
    if (written)
        return true;

    for (const auto& taken : entries)
        taken.restore();
    for (const auto& taken : accounts)
        taken.restore();
    doc->recacheAllCategories();
    doc->resetAllAccountsEntries();
    return false;
}
