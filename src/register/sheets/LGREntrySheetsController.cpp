// The entry write: what OK on a deposit or debit sheet does.
//
// Why. An entry is rarely one row. A transfer is two entries in two accounts that point at each other, a split entry
// has its lines, and every account whose register changed stores its balance and last transfer accounts. The user's
// one OK must change all of that or none of it, in the file and in memory alike, so that the register never shows
// what the file does not hold.
//
// Example. A debit of 50.00 from Checking to Savings, edited into a plain debit to "Groceries": the Savings half is
// removed from Savings and from the file, the Checking entry loses its link and takes the category, and both
// accounts store their new balances. If the file refuses any of those writes, Savings keeps its half, the Checking
// entry is the transfer it was, and the sheet stays open with the errors shown.
//
// How it works. saveValuesToEditEntry runs three steps. readSheet reads every field once into a SheetValues, before
// anything changes. storeEditEntry is the one document operation: changeEntryInMemory snapshots what it will touch
// (the entry, its old partner, and each account's entries, folders and last transfer accounts) and changes memory,
// then writeEntryEdit writes every changed row inside the savepoint "entrySheetOK". Then ok() closes the sheet and
// tells the host, which shows the result in the register.
//
// Who owns what when a write fails. The savepoint owns the rows: it is rolled back, so the file holds exactly what
// it held. The EntryEdit owns memory: its snapshots are put back and the category and All Accounts caches rebuilt,
// so the entries, accounts and lists are as they were. The sheet keeps the user's values, so OK may be pressed again
// once the cause is gone. The one thing not undone is a category the sheet named that did not exist: readSheet made
// and stored it beforehand, outside the savepoint, because the category tree in memory and its rows must agree
// whether or not the entry is written, and a new category that nothing uses yet is harmless.

#include "register/sheets/LGREntrySheetsController.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKLog.h"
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
#include <QJsonArray>
#include <QJsonObject>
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

// Takes one entry at a time through an edit on the debit or the deposit sheet. beginEditingEntry
// sets editEntry, populate copies it into the fields and a fresh editEntryDictionary, and open
// shows the sheet; from then on the controls change only those copies. ok checks and stores them,
// cancel drops them, and both go through close, which empties the dictionary. editEntry decides
// which sheet is the active one, so it must be set before anything asks editSheet. A sheet still
// open at the program's end can be written to a JSON record by workShown and filled in again by
// takeBackKeptWork.
void dropCachedLists(LGRAccount& account)
{
    account.invalidateCachedPreferredDepositDescriptions();
    account.invalidateCachedPreferredDebitDescriptions();
    account.invalidateCachedPreferredTos();
    account.invalidateCachedPreferredFroms();
}

// Acts only when an entry becomes a split or stops being one. An entry that was split before and
// still is keeps whatever the user expanded or collapsed.
void setExpansion(LGRAccountEntry& entry, bool splitNow, bool wasSplit)
{
    if (splitNow && !wasSplit && LGRPreferences::sharedPreferences()->expandEntriesAfterSplitting()) {
        entry.setIsExpandedInEntry(true);
        entry.setIsExpandedInReconcile(true);
        entry.setIsExpandedInAllAccounts(true);
    } else if (!splitNow && wasSplit) {
        // Collapsing does not ask the preference: an entry without lines has nothing left to
        // expand.
        entry.setIsExpandedInEntry(false);
        entry.setIsExpandedInReconcile(false);
        entry.setIsExpandedInAllAccounts(false);
    }
}

} // namespace

// Both sheets are made once and used again for every entry, so whatever belongs to a single edit
// has to be set by populate and dropped by close.
LGREntrySheetsController::LGREntrySheetsController(LGREntrySheetHost* host, QObject* parent)
    : QObject(parent)
    , sheetHost(host)
{
    debitSheet = makeSheet(LGREntrySheet::Debit);
    depositSheet = makeSheet(LGREntrySheet::Deposit);
    // The destructor deletes the sheets through these two and not through debitSheet and
    // depositSheet.
    ownedDebitSheet = debitSheet;
    ownedDepositSheet = depositSheet;
}

LGREntrySheetsController::~LGREntrySheetsController()
{
    delete ownedDebitSheet.data();
    delete ownedDepositSheet.data();
}

// Builds one sheet and connects it. The lambdas capture the sheet itself, so both sides share the
// same code, and several of them compare it with editSheet() to ignore a sheet that is not being
// edited.
LGREntrySheet* LGREntrySheetsController::makeSheet(LGREntrySheet::Side side)
{
    auto* sheet = new LGREntrySheet(side, sheetHost ? sheetHost->registerWindow() : nullptr);
    // The sheet's work is what its fields and split lines hold against what they showed when it opened, however the
    // program has rewritten what was typed (an amount formatted, a completion taken, a line's cell closed).
    VELMSheetService::setHoldsWorkMeasure(
        sheet, [this, sheet] { return editSheet() == sheet && shownValues(*sheet) != valuesAtOpen; });
    VELMSheetService::setKeepsWorkAtTheEnd(sheet, [this, sheet] { return keepWorkForNextStart(*sheet); });
    auto* model = new LGRSplitTableModel(this, sheet);
    (side == LGREntrySheet::Debit ? debitModel : depositModel) = model;
    sheet->Split_Table->setItemDelegate(new LGRSplitLineItemDelegate(this, model, sheet));
    sheet->Split_Table->setTableDelegate(&splitTableProxy);
    sheet->Split_Table->setModel(model);
    sheet->Split_Table->setColumnWidth(0, 140);
    sheet->Split_Table->setColumnWidth(1, 120);
    LGRSizeSplitColumns(sheet->Split_Table);
    // The amount fields are edited as every amount is: the plain form selected on focus, typed digits filling the
    // cents first while automatic decimal entry is on. The exchanged amount is in the currency it is shown in.
    LGRAmountFieldEditor::sharedEditor()->editField(sheet->Amount_Field, [this]() -> std::shared_ptr<LGRAmountFormatter> {
        // Looked up inside the lambda and not once at creation, because the same sheet serves
        // accounts in different currencies. With no entry or no account currency, the document's
        // currency takes its place.
        LGRAccountsDocument* doc = document();
        const auto currency = editEntry && editEntry->account() && editEntry->account()->currency()
            ? editEntry->account()->currency()
            : doc ? doc->currency() : nullptr;
        return currency ? currency->positiveFormatter() : nullptr;
    });
    LGRAmountFieldEditor::sharedEditor()->editField(sheet->Account_Exchanged_Field,
        [this, sheet]() -> std::shared_ptr<LGRAmountFormatter> {
            // setExchangedFieldValue leaves the code of the currency it wrote on the field.
            // Without a known code the linked account's currency is used, and without that there
            // is no formatter.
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
    // A request counts only for the visible sheet of the entry being edited. A cancelled edit of
    // an existing entry leaves editEntry set, so the test for visibility is what stops a second
    // cancel.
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
    // The connection is to the selection model that setModel made above. Setting another model
    // later would make a new one, and this connection would no longer hear of changes.
    connect(sheet->Split_Table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, sheet] {
        if (editSheet() == sheet)
            Split_SyncUI(*sheet);
    });
    // With WidgetShortcut the keys copy lines only while the table itself has the focus; inside a
    // cell's editor they still copy and paste text.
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
    // This button can be null, so it is tested before each use, here and in the methods that read
    // or fill the check number.
    if (sheet->CheckNumber_Button)
        connect(sheet->CheckNumber_Button, &QAbstractButton::clicked, this, [this, sheet] { CheckNumber_Button(*sheet); });
    return sheet;
}

// Watches the viewports of both split tables for double-clicks. Below the last line one adds a
// line; on a cell that can't be edited it is remembered, and the reason is shown when the button
// is released.
bool LGREntrySheetsController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && refusedDoubleClick.isValid()) {
        // Copied and cleared before the message is shown, so that one double-click explains itself
        // once. Being a persistent index, it turns invalid if its row goes away in between.
        const QModelIndex refused = refusedDoubleClick;
        refusedDoubleClick = QPersistentModelIndex();
        if (LGREntrySheet* sheet = editSheet(); sheet && watched == sheet->Split_Table->viewport())
            LGRSplitLines::showWhyNotEditable(sheet->Split_Table, refused);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (LGREntrySheet* sheet : { debitSheet, depositSheet }) {
            // The filter sits on both tables, but only the one whose entry is being edited may
            // react.
            if (watched != sheet->Split_Table->viewport() || editSheet() != sheet)
                continue;
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex clicked = sheet->Split_Table->indexAt(at);
            if (!clicked.isValid()) {
                // The click is swallowed even when the lines are locked, so the table never
                // handles a double-click on its empty part.
                if (!lockedByReconciliation())
                    Split_AddLineItem(*sheet);
                return true;
            }
            // Only noted here; the event still goes on to the table as usual.
            if (!clicked.flags().testFlag(Qt::ItemIsEditable))
                refusedDoubleClick = clicked;
        }
    }
    return QObject::eventFilter(watched, event);
}

LGRAccountsDocument* LGREntrySheetsController::document() const
{
    return sheetHost ? sheetHost->document() : nullptr;
}

// The entry's own side chooses the sheet, and null means that no entry is being edited. Many slots
// use this as their test for whether they may act.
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

// The entry's currency comes first, then the document's. The result is null when neither is there,
// and callers that format text then write plain numbers with two decimals.
std::shared_ptr<LGRAmountFormatter> LGREntrySheetsController::accountFormatter() const
{
    if (editEntry && editEntry->account() && editEntry->account()->currency())
        return editEntry->account()->currency()->formatter();
    LGRAccountsDocument* doc = document();
    return doc && doc->currency() ? doc->currency()->formatter() : nullptr;
}

// Gives the format of the transfer's other account, or that of the entry's own account while no
// other one is known.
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

// The text is read first in the currency it was written in and then in the linked account's,
// because the account may have been changed after the text was set. No value means that neither
// could read it.
std::optional<double> LGREntrySheetsController::exchangedFieldValue(const LGREntrySheet& sheet) const
{
    QLineEdit* field = sheet.Account_Exchanged_Field;
    const auto shownIn = document() ? document()->currencyWithCode(field->property("currencyCode").toString()) : nullptr;
    if (auto value = amountFromText(shownIn ? shownIn->formatter() : otherFormatter(), field->text()))
        return value;
    return amountFromText(otherFormatter(), field->text());
}

// Text and currency code are set together: the code is what later tells exchangedFieldValue and
// the field's editor how to read the text. Setting the text alone would leave them with the
// previous currency.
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

// Either half being reconciled locks the split lines, as their sum becomes the entry's Amount and,
// for a transfer, reaches the partner as well.
bool LGREntrySheetsController::lockedByReconciliation() const
{
    return (editEntry && editEntry->reconciled()) || partnerReconciled();
}

// Needs the transfer to be switched on as well as an account: an account remembered from an
// earlier choice does not count. The currency objects are compared, not their codes.
bool LGREntrySheetsController::currenciesDiffer() const
{
    return editEntry && editEntryDictionary && editEntryDictionary->linked && editEntryDictionary->linkedAccount
        && editEntry->account() && editEntryDictionary->linkedAccount->currency() != editEntry->account()->currency();
}

// Looks at the lines in the sheet, which may differ from those of the entry. What the entry had at
// the start is in editEntryWasSplit.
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
    // Nothing is touched for an entry without an account, as every later step reads the account's
    // currency, types or balances.
    if (!entry || !entry->account())
        return;
    editEntry = entry;
    editEntryIsNew = isNew;
    // Taken now because storing replaces the entry's lines; setExpansion needs the state before
    // the edit to see a change.
    editEntryWasSplit = !entry->splitLineItems().isEmpty();
    editSplitLineItemIndex = splitLineItemIndex;
    editIdentifier = identifier;
    // Saving and syncing stay off from here until ok or cancel allows them again, so every way out
    // of an edit has to pass through one of the two.
    sheetHost->setCanSaveOrSyncAgent(false, LGRRegisterAgent(entry->isDebit() ? "Entry_Debit" : "Entry_Deposit"));
    LGREntrySheet& sheet = *editSheet();
    populate(sheet);
    // Has to follow populate, which starts a new dictionary and would drop the account. The
    // entry's own account is passed over, as a transfer needs two different ones.
    if (linkedAccount && linkedAccount.get() != entry->account())
        editEntryDictionary->linkedAccount = linkedAccount;
    // A transfer is offered only when the document has a second account to choose.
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
    // A debit is stored negative and shown positive: -50.00 times -1 shows as 50.00. readSheet
    // applies the same factor on the way back.
    const double sign = sheet.isDebit() ? -1.0 : 1.0;
    // A new dictionary, so that no link, rate or line of the entry edited before can reach this
    // one.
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

    // An entry marked as linked is treated as a transfer here only when its partner is found in
    // the document.
    std::shared_ptr<LGRAccountEntry> linked = entry.isLinked() && doc ? doc->entry_LinkedEntry(entry) : nullptr;
    if (linked) {
        editEntryDictionary->linkedEntry = linked;
        editEntryDictionary->linkedAccount = doc->entry_LinkedAccount(entry);
        // When the account recorded for the link can't be found, the account the partner lives in
        // stands in for it.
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
    // Reconciling rests on the entry being cleared, so the mark can't be taken off here.
    sheet.Cleared_Button->setEnabled(!entry.reconciled());
    sheet.Cleared_Button->setToolTip(
        entry.reconciled() ? tr("This Entry is reconciled so it can't be unresolved.") : QString());
    sheet.TaxDeductible_Button->setChecked(entry.isTaxDeductible());
    sheet.Notes_TextView->setPlainText(entry.notes());

    sheet.setExchangedColumnShown(*splitModel(sheet), false);
    // The lines are copied into maps that the table edits. The entry keeps its own line objects
    // until OK replaces them, so a cancel has nothing to undo.
    for (const auto& item : entry.splitLineItems()) {
        QVariantMap line;
        const auto lineCategory = doc ? doc->categoryWithIdee(item->category()) : nullptr;
        // The table works with full category names, not with ids; categoryForText turns them back
        // into ids on OK. A category that is not found shows as empty text.
        line.insert(LGRSplitLineKeys::category, lineCategory ? lineCategory->fullName() : QStringLiteral(""));
        line.insert(toFrom, item->toFrom());
        line.insert(description, item->description());
        line.insert(amount, item->amount());
        line.insert(exchangedAmount, item->exchangedAmount());
        editEntryDictionary->splitLineItems.append(line);
    }
    sheet.Split_Table->setEmptyString(entry.reconciled() ? QString() : tr("Double-click to add a line item"));
    // The list was filled without the model knowing, so the model is reloaded before a row can be
    // selected.
    splitModel(sheet)->reload();
    if (!editEntryDictionary->splitLineItems.isEmpty()) {
        sheet.Split_Table->selectRow(0);
        sheet.Split_Table->scrollToTop();
    }
    // For an entry with lines this replaces the Amount set further up by the sum of the lines, and
    // it sets which fields are open for typing.
    Split_SyncUI(sheet);

    // Segments 0, 1 and 2 are the main, split and notes pages. A split line's index, where zero
    // counts as the first line, goes before the column that was clicked.
    int segment = 0;
    if (editSplitLineItemIndex >= 0)
        segment = 1;
    else if (editIdentifier == QStringLiteral("notes"))
        segment = 2;
    sheet.giveSectionsStoredSizes();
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
    // The window flags are passed on because setParent without them resets them, and the sheet
    // would become a plain child inside the window.
    if (sheet.parentWidget() != window && window)
        sheet.setParent(window, sheet.windowFlags());
    // The page that populate chose decides what gets the keys first: the table, the notes or the
    // date.
    const int tab = sheet.TabView->currentIndex();
    sheet.initialFocus = tab == 1 ? static_cast<QWidget*>(sheet.Split_Table)
        : tab == 2                ? static_cast<QWidget*>(sheet.Notes_TextView)
                                  : static_cast<QWidget*>(sheet.DatePicker->datePicker());
    VELMSheetService::beginSheet(&sheet, window);
    LGRFocusOpeningField(sheet.initialFocus);
    autofillDisabled = false;
    // Taken last, when populating and opening have put in all they will. What differs from this
    // afterwards is the user's work.
    valuesAtOpen = shownValues(sheet);
}

// ---- Tabs -------------------------------------------------------------------------------------------------------

void LGREntrySheetsController::modeControl(LGREntrySheet& sheet)
{
    // Changing pages moves the focus between fields, and that must not set off an autofill as if
    // the user had finished typing.
    autofillDisabled = true;
    sheet.followModeControl(
        [&](int shown) { return tabCanExit(sheet, shown); }, [&](int index) { tabEnter(sheet, index); });
    autofillDisabled = false;
}

bool LGREntrySheetsController::tabCanExit(LGREntrySheet& sheet, int index)
{
    // The index is that of the page being left. The notes page takes any text and so has no check.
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

// Checks the fields in turn and stops at the first that does not read, giving it the focus.
// mainTabCanExit and ok both depend on it, and readSheet later reads the same texts without
// checking them again.
bool LGREntrySheetsController::fieldsAcceptTheirValues(LGREntrySheet& sheet)
{
    // Ends the edit of the field being typed into; a value that does not read keeps the user in its field.
    if (QWidget* focus = QApplication::focusWidget()) {
        // Only an editor inside the table has to give up the focus here, so that the cell's value
        // reaches the lines.
        if (sheet.Split_Table->isAncestorOf(focus))
            sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    }
    if (!sheet.dateTakesTypedKeys())
        return false;
    // A split's Amount is a sum and a locked one can't be typed into, so neither is checked: the
    // user could not correct them in the field.
    if (!isSplit() && sheet.Amount_Field->isEnabled() && !amountFromText(accountFormatter(), sheet.Amount_Field->text())) {
        // OK can be pressed on any page, so the page with the Amount is brought forward before the
        // field gets the focus.
        sheet.Mode_Control->selectSegmentWithTag(0);
        sheet.TabView->setCurrentIndex(0);
        sheet.Amount_Field->setFocus(Qt::OtherFocusReason);
        sheet.Amount_Field->selectAll();
        LGRAmountFieldEditor::showRefusal(sheet.Amount_Field);
        return false;
    }
    // Within one currency the exchanged amount is taken from the Amount when storing, so it has to
    // read only when the currencies differ.
    if (currenciesDiffer() && sheet.Account_Exchanged_Field->isEnabled() && !exchangedFieldValue(sheet)) {
        sheet.Account_Exchanged_Field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (sheet.CheckNumber_Button && sheet.CheckNumber_Button->isChecked()) {
        bool ok = false;
        const int number = sheet.CheckNumber_Field->text().trimmed().toInt(&ok);
        const int minimum = editEntry->account()->startingCheckNumber();
        // The lowest number taken is zero, or the account's starting number if that is below zero.
        // With a start of 1001, the number 5 is accepted and -1 is refused.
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
    // The target must exist and be another account. The entry holds a plain pointer and the
    // dictionary a shared one, hence the get().
    if (target && target.get() != editEntry->account())
        return true;
    sheet.Mode_Control->selectSegmentWithTag(0);
    if (sheet.TabView->currentIndex() != 0)
        sheet.TabView->setCurrentIndex(0);
    // Two cases end here, and each has its own wording: a target that is the entry's own account,
    // and no target at all.
    showAlert(target ? tr("An Entry can't be a transfer to its own Account.")
                     : tr("Choose the Account this transfer goes to."),
        tr("Choose another Account, or switch the To/From back to a name."));
    return false;
}

bool LGREntrySheetsController::mainTabCanExit(LGREntrySheet& sheet)
{
    // The fields come first, so the alert about the transfer is not shown while a field still
    // needs correcting.
    return fieldsAcceptTheirValues(sheet) && transferIsValid(sheet);
}

// Asks before a reconciled entry, or one whose linked half is reconciled, gets another date. A new
// entry and an unchanged date pass without a question.
bool LGREntrySheetsController::reconciledDateChangeIsMeant(LGREntrySheet& sheet)
{
    if (editEntryIsNew || !lockedByReconciliation())
        return true;
    const QDate typed = sheet.DatePicker->dateValue();
    const QDate stored = LGRAccountDates::dateFromDateNumber(editEntry->date());
    if (typed == stored)
        return true;
    QKDateFormatter dates;
    dates.setDateFormat(LGRLongDateFormat());
    const QString statement = tr("This Entry is reconciled. Do you want to change its date?");
    const QString message
        = tr("It moves from %1 to %2 and may leave the statement it was reconciled with; the "
             "balances after both dates change. Its Amount stays as it was reconciled.")
              .arg(dates.stringFromDate(stored.startOfDay()), dates.stringFromDate(typed.startOfDay()));
    // Return does not confirm it: the keys that led here were most likely meant for another field. The change is
    // made by the mouse or by Tab and Space; Escape keeps the entry where it is.
    auto alert = QKAlert::alertWithTitle(QString(), statement, message, QImage(), tr("Change Date"), tr("Cancel"));
    alert->buttonAtIndex(0)->setKeyEquivalent(QString());
    alert->buttonAtIndex(0)->setDefault(false);
    alert->buttonAtIndex(0)->setAutoDefault(false);
    alert->buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    // The answer is the index of the button, 0 for the first one, which changes the date. Anything
    // else goes back to the date field and returns false, which stops ok before anything is
    // stored.
    if (alert->runModal() == 0)
        return true;
    sheet.Mode_Control->selectSegmentWithTag(0);
    sheet.TabView->setCurrentIndex(0);
    sheet.DatePicker->setFocus(Qt::OtherFocusReason);
    return false;
}

// ---- OK, Cancel, Close, rapid entry -----------------------------------------------------------------------------

bool LGREntrySheetsController::ok(LGREntrySheet& sheet)
{
    // Only the sheet of the entry being edited may store. After a successful OK editEntry is
    // empty, so a second request ends here.
    if (!editEntry || editSheet() != &sheet)
        return false;
    autofillDisabled = true;
    // Taking the focus from the field being typed into ends its edit, so the checks below see the
    // finished value.
    sheet.setFocus(Qt::OtherFocusReason);
    // The checks run left to right and stop at the first refusal. The question about the date
    // comes last, so it is asked only when nothing else stands in the way.
    if (!fieldsAcceptTheirValues(sheet) || !tabCanExit(sheet, sheet.TabView->currentIndex()) || !transferIsValid(sheet)
        || !reconciledDateChangeIsMeant(sheet)) {
        autofillDisabled = false;
        return false;
    }
    // Reached only once all values are accepted; a refused OK does not disturb a save or sync.
    sheetHost->cancelSaveOrSync();
    if (!saveValuesToEditEntry(sheet)) {
        // The rows and the entries are as they were; the user may correct the entry or cancel.
        autofillDisabled = false;
        return false;
    }
    // Held in a local pointer because the host and the preferences below still need the entry
    // after the sheet is closed. The partner is looked up now, since storing may have replaced it.
    const std::shared_ptr<LGRAccountEntry> entry = editEntry;
    const std::shared_ptr<LGRAccountEntry> partner
        = entry->isLinked() && document() ? document()->entry_LinkedEntry(*entry) : nullptr;
    close(sheet);
    sheetHost->entrySheetDidStoreEntry(entry, partner);

    // The view preferences of the account that holds the entry (not necessarily the one shown).
    LGRAccount* account = entry->account();
    if (account && document()) {
        // The date goes into the document's preferences and onto the account, so that the stored
        // and the loaded value agree when populate next reads lastEntryDate.
        QVariantMap& preferences = document()->accountPreferencesForAccountWithIdee(account->idee());
        preferences.insert(QStringLiteral("lastEntryDate"), entry->date());
        account->setLastEntryDate(entry->date());
        // Only a check written on the debit sheet moves the last number, and it does so even when
        // the number is lower than the one before.
        if (sheet.isDebit() && entry->isCheck()) {
            account->setLastCheckNumber(entry->checkNumber());
            preferences.insert(QStringLiteral("lastCheckNumber"), entry->checkNumber());
        }
        sheetHost->setAccountPreferencesChanged();
    }
    sheetHost->updateLastModifiedDate();
    // From here editSheet() gives null, so a late click or a cancel from this sheet does nothing.
    editEntry.reset();
    // Saving and syncing are allowed again only after the entry, the preferences and the modified
    // date are all in place.
    sheetHost->setCanSaveOrSyncAgent(true, LGRRegisterAgent(sheet.isDebit() ? "DebitSheet_OK" : "DepositSheet_OK"));
    return true;
}

// The entry itself was never changed, only the fields and the dictionary, so closing the sheet is
// all the undoing there is.
void LGREntrySheetsController::cancel(LGREntrySheet& sheet)
{
    close(sheet);
    // A new entry joins its account's list only when it is stored, so letting go of the pointer
    // leaves nothing behind in the account.
    if (editEntryIsNew)
        editEntry.reset();
    sheet.Amount_Field->clear();
    if (sheet.CheckNumber_Field)
        sheet.CheckNumber_Field->clear();
    sheetHost->setCanSaveOrSyncAgent(true, LGRRegisterAgent(sheet.isDebit() ? "DebitSheet_Cancel" : "DepositSheet_Cancel"));
}

// The common end of ok and cancel: ends the sheet and brings it back to an empty first page. The
// order matters, as the page shown has to be known before it is reset.
void LGREntrySheetsController::close(LGREntrySheet& sheet)
{
    // The fields lose the focus and the lists close below, which must not fill in anything while
    // the edit is ending.
    autofillDisabled = true;
    const int shown = sheet.TabView->currentIndex();
    // Stores the section sizes of the page the user was on, so it has to run before the tab is set
    // back to the first one.
    tabExit(sheet, shown);
    sheet.Party_Box->closeList();
    sheet.Description_Box->closeList();
    sheet.Category_Box->closeList();
    sheet.setFocus(Qt::OtherFocusReason);
    VELMSheetService::endSheet(&sheet);
    sheet.hide();
    sheetHost->entrySheetDidClose();
    // Without a dictionary the sheet holds no split, no link and no lock. The reload below
    // therefore leaves the table empty and not with the last entry's lines.
    editEntryDictionary.reset();
    resetEntrySheetLists();
    sheet.setExchangedColumnShown(*splitModel(sheet), false);
    splitModel(sheet)->reload();
    sheet.Mode_Control->selectSegmentWithTag(0);
    sheet.TabView->setCurrentIndex(0);
    autofillDisabled = false;
}

// Lists what the sheet shows in a fixed order, so that two calls can be compared as a whole. It is
// taken when the sheet opens and compared later to see whether the user has changed anything.
QVariantList LGREntrySheetsController::shownValues(const LGREntrySheet& sheet) const
{
    // An amount by what it reads as: the field shows its plain form while it has the keys ("1234.50" for
    // "$ 1,234.50"), the same amount. Text that is no amount is itself.
    const auto amount = [](const std::optional<double>& value, const QLineEdit* field) {
        return value ? QVariant(*value) : QVariant(field->text());
    };
    // The date is compared as the text in its field, along with whether typing was refused there,
    // so a half-typed date counts as a change too.
    QVariantList values { sheet.DatePicker->datePicker()->text(), sheet.DatePicker->hasRefusedTyping(),
        sheet.Type_Button->currentIndex(),
        amount(amountFromText(accountFormatter(), sheet.Amount_Field->text()), sheet.Amount_Field),
        sheet.Description_Box->text(), sheet.Party_Box->text(), sheet.Category_Box->text(),
        sheet.Cleared_Button->isChecked(), sheet.TaxDeductible_Button->isChecked(), sheet.Notes_TextView->toPlainText(),
        sheet.Account_Accounts_Button->currentIndex(),
        amount(exchangedFieldValue(sheet), sheet.Account_Exchanged_Field) };
    if (sheet.CheckNumber_Button)
        values << sheet.CheckNumber_Button->isChecked() << sheet.CheckNumber_Field->text();
    if (editEntryDictionary) {
        // The account's address serves only to tell one account from another while the program
        // runs; it is never stored.
        values << editEntryDictionary->linked << quintptr(editEntryDictionary->linkedAccount.get());
        // Each line adds one value, so an added or removed line changes the list's length and
        // shows as a difference even when the line is empty.
        for (const QVariantMap& line : editEntryDictionary->splitLineItems)
            values << line;
    }
    return values;
}

// True only for a new entry whose sheet still shows what it showed on opening and whose amount,
// texts and lines are empty. rapidEntry then cancels it, so no entry of 0.00 gets stored.
bool LGREntrySheetsController::holdsNothingToKeep(const LGREntrySheet& sheet) const
{
    if (!editEntry || !editEntryIsNew || editSheet() != &sheet || shownValues(sheet) != valuesAtOpen)
        return false;
    // A duplicated entry opens new but full, to be taken as it is.
    const LGRAccountEntry& entry = *editEntry;
    return entry.amount() == 0.0 && entry.description().isEmpty() && entry.toFrom().isEmpty() && entry.notes().isEmpty()
        && entry.splitLineItems().isEmpty();
}

// ---- Work kept for the next start --------------------------------------------------------------------------------

const QString LGREntrySheetsController::keptWorkName = QStringLiteral("entrySheet");

namespace {

QString ideeText(const UIID& idee)
{
    // Written as two numbers with a colon between them: creator 3 and number 120 give "3:120".
    return QStringLiteral("%1:%2").arg(idee.creator).arg(idee.number);
}

// Reads what ideeText wrote. There must be exactly two parts and both must be whole numbers:
// "3:120" is read, while "3", "3:" and "3:x" give no value.
std::optional<UIID> ideeOfText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool creatorRead = false;
    bool numberRead = false;
    const int creator = parts.size() == 2 ? parts.at(0).toInt(&creatorRead) : 0;
    const int number = parts.size() == 2 ? parts.at(1).toInt(&numberRead) : 0;
    if (!creatorRead || !numberRead)
        return std::nullopt;
    return LGRMakeIdee(creator, number);
}

const QString dateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

// Writes the open sheet's contents beside the working database and answers whether that succeeded.
// It does nothing for a schedule's sheet or for a document without a working copy, as there is no
// place to keep the record.
bool LGREntrySheetsController::keepWorkForNextStart(LGREntrySheet& sheet)
{
    LGRAccountsDocument* doc = document();
    if (servesSchedules || !doc || doc->workingDatabasePath().isEmpty())
        return false;
    const QJsonObject work = workShown(sheet);
    if (work.isEmpty())
        return false;
    const QString working = doc->workingDatabasePath();
    if (!LGRUnsavedWork::keepSheetWork(working, keptWorkName, work))
        return false;
    // Noted only after the record was written, so a failed write does not mark the working copy as
    // holding unsaved work.
    LGRUnsavedWork::noteWorkingCopyIsUnsaved(working, doc->fileURLPath());
    return true;
}

// Describes the sheet as JSON, the fields as the texts they show and the lines by their stored
// values. An empty object means that the sheet has no edit to describe, and the caller then keeps
// nothing.
QJsonObject LGREntrySheetsController::workShown(LGREntrySheet& sheet)
{
    if (editSheet() != &sheet || !editEntry || !editEntry->account() || !editEntryDictionary)
        return QJsonObject();
    // Account and entry are named by their ids, as pointers mean nothing at the next start.
    // placeOfKeptWork reads these same four keys back to find the entry.
    QJsonObject work { { QStringLiteral("side"), sheet.isDebit() ? QStringLiteral("debit") : QStringLiteral("deposit") },
        { QStringLiteral("account"), ideeText(editEntry->account()->idee()) },
        { QStringLiteral("entry"), ideeText(editEntry->idee()) }, { QStringLiteral("isNew"), editEntryIsNew } };
    // The date as the field shows it, its typing as it stands: reading the date would end that typing.
    work.insert(QStringLiteral("dateShown"), sheet.DatePicker->datePicker()->keptState());
    work.insert(QStringLiteral("type"), sheet.Type_Button->currentIndex());
    if (sheet.CheckNumber_Button) {
        work.insert(QStringLiteral("check"), sheet.CheckNumber_Button->isChecked());
        work.insert(QStringLiteral("checkNumber"), sheet.CheckNumber_Field->text());
    }
    work.insert(QStringLiteral("amount"), sheet.Amount_Field->text());
    work.insert(QStringLiteral("linked"), editEntryDictionary->linked);
    if (editEntryDictionary->linkedAccount)
        work.insert(QStringLiteral("linkedAccount"), ideeText(editEntryDictionary->linkedAccount->idee()));
    work.insert(QStringLiteral("exchanged"), sheet.Account_Exchanged_Field->text());
    // The text goes with its currency code: without it the amount might later be read in another
    // currency's format.
    work.insert(
        QStringLiteral("exchangedCurrency"), sheet.Account_Exchanged_Field->property("currencyCode").toString());
    work.insert(QStringLiteral("toFrom"), sheet.Party_Box->text());
    work.insert(QStringLiteral("description"), sheet.Description_Box->text());
    work.insert(QStringLiteral("category"), sheet.Category_Box->text());
    work.insert(QStringLiteral("cleared"), sheet.Cleared_Button->isChecked());
    work.insert(QStringLiteral("taxDeductible"), sheet.TaxDeductible_Button->isChecked());
    work.insert(QStringLiteral("notes"), sheet.Notes_TextView->toPlainText());
    QJsonArray lines;
    // The lines' amounts are written as signed numbers and not as shown text, so a debit line of
    // 12.50 is kept as -12.5.
    for (const QVariantMap& line : std::as_const(editEntryDictionary->splitLineItems))
        lines.append(QJsonObject { { category, line.value(category).toString() },
            { toFrom, line.value(toFrom).toString() }, { description, line.value(description).toString() },
            { amount, line.value(amount).toDouble() }, { exchangedAmount, line.value(exchangedAmount).toDouble() } });
    work.insert(QStringLiteral("lines"), lines);
    work.insert(QStringLiteral("tab"), sheet.TabView->currentIndex());
    return work;
}

// Finds out which entry and which side a record belongs to. Without both ids and a known side
// there is no place; a missing isNew reads as false.
std::optional<LGREntrySheetsController::KeptWorkPlace> LGREntrySheetsController::placeOfKeptWork(
    const QJsonObject& work)
{
    const QString side = work.value(QStringLiteral("side")).toString();
    const auto account = ideeOfText(work.value(QStringLiteral("account")).toString());
    const auto entry = ideeOfText(work.value(QStringLiteral("entry")).toString());
    if (!account || !entry || (side != QLatin1String("debit") && side != QLatin1String("deposit")))
        return std::nullopt;
    return KeptWorkPlace { *account, *entry, side == QLatin1String("debit"),
        work.value(QStringLiteral("isNew")).toBool() };
}

// Lays a record over a sheet that populate has already filled with the entry. Values that are
// missing, of the wrong kind or meant for a locked field are passed over, and the entry's own
// stay.
void LGREntrySheetsController::takeBackKeptWork(LGREntrySheet& sheet, const QJsonObject& work)
{
    if (editSheet() != &sheet || !editEntryDictionary)
        return;
    // Written by this program, but read as any file is: a value of another kind is passed over.
    const auto text = [&work](const QString& key, QWidget* control, const std::function<void(const QString&)>& set) {
        // A disabled control is skipped as well, so a reconciled entry keeps its stored Amount
        // whatever the record says.
        const QJsonValue value = work.value(key);
        if (value.isString() && control && control->isEnabled())
            set(value.toString());
    };
    // The texts set below are what the user had left. An autofill answering them could put a
    // category or description over the user's own.
    autofillDisabled = true;
    // A missing type reads as -1 and fails the range check, as does an index past the end of
    // today's list of types.
    const int type = work.value(QStringLiteral("type")).toInt(-1);
    if (type >= 0 && type < sheet.Type_Button->count() && sheet.Type_Button->isEnabled())
        sheet.Type_Button->setCurrentIndex(type);
    if (sheet.CheckNumber_Button && work.value(QStringLiteral("check")).isBool()) {
        sheet.CheckNumber_Button->setState(work.value(QStringLiteral("check")).toBool() ? 1 : 0);
        text(QStringLiteral("checkNumber"), sheet.CheckNumber_Field,
            [&](const QString& typed) { sheet.CheckNumber_Field->setText(typed); });
    }
    // With a reconciled partner the link stays as populate found it, as it can't be moved to
    // another account.
    if (!partnerReconciled() && document()) {
        const auto linkedAccount = ideeOfText(work.value(QStringLiteral("linkedAccount")).toString());
        // An account that is gone by now, or the entry's own, is not taken; the dictionary then
        // keeps the account it had.
        if (const auto account = linkedAccount ? document()->accountWithIdee(*linkedAccount) : nullptr;
            account && account.get() != editEntry->account())
            editEntryDictionary->linkedAccount = account;
        Label_Button(sheet, work.value(QStringLiteral("linked")).toBool() ? 1 : 0);
    }
    text(QStringLiteral("toFrom"), sheet.Party_Box, [&](const QString& typed) { sheet.Party_Box->setText(typed); });
    text(QStringLiteral("description"), sheet.Description_Box,
        [&](const QString& typed) { sheet.Description_Box->setText(typed); });
    text(QStringLiteral("category"), sheet.Category_Box,
        [&](const QString& typed) { sheet.Category_Box->setText(typed); });
    if (sheet.Cleared_Button->isEnabled())
        sheet.Cleared_Button->setChecked(work.value(QStringLiteral("cleared")).toBool());
    sheet.TaxDeductible_Button->setChecked(work.value(QStringLiteral("taxDeductible")).toBool());
    if (work.value(QStringLiteral("notes")).isString())
        sheet.Notes_TextView->setPlainText(work.value(QStringLiteral("notes")).toString());
    // The record's lines replace the whole list and are not added to it, since populate has
    // already put the entry's stored lines there.
    if (!lockedByReconciliation() && work.value(QStringLiteral("lines")).isArray()) {
        QList<QVariantMap> lines;
        for (const QJsonValue& value : work.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            const double lineAmount = line.value(amount).toDouble();
            const double lineExchanged = line.value(exchangedAmount).toDouble();
            // A line with an infinite or undefined amount would spoil every total it is added to,
            // so it is left out. A missing number reads as 0.0 and stays.
            if (!std::isfinite(lineAmount) || !std::isfinite(lineExchanged))
                continue;
            lines.append(QVariantMap { { category, line.value(category).toString() },
                { toFrom, line.value(toFrom).toString() }, { description, line.value(description).toString() },
                { amount, lineAmount }, { exchangedAmount, lineExchanged } });
        }
        editEntryDictionary->splitLineItems = lines;
        splitModel(sheet)->reload();
        Split_SyncUI(sheet);
    }
    // Comes after the lines. For a split, Split_SyncUI has by now written the sum and disabled the
    // field, so the kept text is skipped; for a plain entry the typed text goes in as it was.
    text(QStringLiteral("amount"), sheet.Amount_Field, [&](const QString& typed) { sheet.Amount_Field->setText(typed); });
    text(QStringLiteral("exchanged"), sheet.Account_Exchanged_Field, [&](const QString& typed) {
        // The currency code goes in with the text, the way setExchangedFieldValue does it, so that
        // both are read together.
        sheet.Account_Exchanged_Field->setText(typed);
        sheet.Account_Exchanged_Field->setProperty(
            "currencyCode", work.value(QStringLiteral("exchangedCurrency")).toString());
    });
    // The page it was on, without asking the page shown whether it may be left: its typing is the person's to
    // finish.
    const int tab = work.value(QStringLiteral("tab")).toInt(0);
    // Only the split and notes pages are switched to. Zero, or a number outside the range, leaves
    // the page the sheet was opened on.
    if (tab > 0 && tab <= 2) {
        sheet.Mode_Control->selectSegmentWithTag(tab);
        sheet.followModeControl([](int) { return true; }, [&](int index) { tabEnter(sheet, index); });
    }
    // The date last, as the person left it, its typing not ended; a record written before the field kept what it
    // shows holds the keys typed over the date it had, or the date.
    if (!sheet.DatePicker->datePicker()->showKeptState(work.value(QStringLiteral("dateShown")).toObject())) {
        const QDate date = QDate::fromString(work.value(QStringLiteral("date")).toString(), dateFormat);
        const QDate before = QDate::fromString(work.value(QStringLiteral("dateBeforeKeys")).toString(), dateFormat);
        const QString keys = work.value(QStringLiteral("dateKeys")).toString();
        // Typed keys are replayed over the date that stood there before them. Without such a date,
        // or with more than 64 keys, the plain date is used if it is valid, and otherwise the
        // entry's own date stays.
        if (before.isValid() && !keys.isEmpty() && keys.size() <= 64)
            sheet.DatePicker->datePicker()->retype({ before, keys });
        else if (date.isValid())
            sheet.DatePicker->setDateValue(date);
    }
    autofillDisabled = false;
    // A schedule sheet says so itself, by its own name.
    if (!servesSchedules)
        QKLog(QStringLiteral("The %1 sheet shows again what was typed into it at the program's last end.")
                  .arg(sheet.isDebit() ? QStringLiteral("Debit") : QStringLiteral("Deposit")));
}

// Finishes this sheet and opens the next one. deposit names the side of the next entry, not of the
// sheet the button is on.
void LGREntrySheetsController::rapidEntry(LGREntrySheet& sheet, bool deposit)
{
    // An empty sheet the person never touched stores nothing; the next sheet opens all the same.
    if (holdsNothingToKeep(sheet)) {
        cancel(sheet);
        sheetHost->startNewEntry(deposit);
        return;
    }
    // A refused or failed OK keeps this sheet open, and a new entry must not start over it.
    if (ok(sheet))
        sheetHost->startNewEntry(deposit);
}

// ---- Storing the sheet into the entry ---------------------------------------------------------------------------

UIID LGREntrySheetsController::categoryForText(LGRAccountsDocument& doc, const QString& text)
{
    // Blank text and a category that can't be made give the same result as each other, so a
    // missing name never stops the entry from being stored.
    const QString name = LGREntrySheetCompletion::categoryMatchText(text.trimmed());
    if (name.isEmpty())
        return LGRNewRandomIdee();
    // Looks before it adds, so text that names an existing category uses that one, and two lines
    // naming the same new category do not ask for it to be made twice.
    auto category = doc.categoryWithFullName(name);
    if (!category)
        category = doc.addCategoryWithFullName(name);
    return category ? category->idee() : LGRNewRandomIdee();
}

// What the sheet says the entry becomes, read once before anything in memory changes.
struct LGREntrySheetsController::SheetValues {
    bool debit = false; // which sheet: a debit transfer goes to its account, a deposit comes from it
    int32_t date = 0;
    std::optional<UIID> type; // none keeps the entry's type
    bool isCheck = false;
    // Stays -1 unless the check button is on. It is written to the entry either way, which removes
    // the old number when a check is turned into another kind of debit.
    int32_t checkNumber = -1;
    double amount = 0.0; // signed: a debit is negative
    double exchangedAmount = 0.0; // in the transfer account's currency, signed like the amount
    QString description;
    QString toFrom;
    UIID category;
    bool cleared = false;
    bool taxDeductible = false;
    QString notes;
    QList<QVariantMap> lines; // the split lines that hold anything
    QList<UIID> lineCategories; // one per line
    std::shared_ptr<LGRAccount> transferAccount; // the other side of a transfer, none for an ordinary entry
};

// What storing the values changed in memory, and what puts it back when the rows cannot be written.
struct LGREntrySheetsController::EntryEdit {
    // What OK puts back when the write fails: an account's lists and the fields the sheet changes.
    struct AccountSnapshot {
        std::shared_ptr<LGRAccount> account;
        // A copy of the list but not of the entries in it: the shared pointers keep a removed
        // partner alive, while the entries' values are in EntrySnapshot.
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
            // Folders whose entries are not loaded are left out, as there is no list in memory to
            // put back for them.
            for (const auto& folder : taken->folders())
                if (folder->entriesAreLoaded())
                    folders.append({ folder, folder->entries() });
        }
        void restore() const
        {
            // The lists go back first, as the running balances below are worked out again from
            // them and not taken from a copy.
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
        // Kept beside the values and set separately on restoring, because removing a partner from
        // its account may have cut this tie.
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
            // Lines and flags set by the failed OK are taken off before the old values are read
            // in, so that none of them can remain beside the old ones.
            entry->removeAllSplitLineItems();
            entry->setEntryFlags(0);
            entry->initWithDictionary(values);
            entry->setAccount(account);
        }
    };

    QList<AccountSnapshot> accounts;
    QList<EntrySnapshot> entries;
    std::shared_ptr<LGRAccountEntry> partner; // the transfer's other half, when there is one
    // Partners taken out of their account in memory. writeEntryEdit deletes their rows, and the
    // pointers keep the objects alive until then.
    QList<std::shared_ptr<LGRAccountEntry>> removedPartners;
    QList<std::shared_ptr<LGRAccount>> touched; // every account whose register changed

    void snapshotAccount(const std::shared_ptr<LGRAccount>& account)
    {
        // A null account is accepted, so callers can pass the old partner's account and the target
        // without asking whether there is one.
        if (!account)
            return;
        // One snapshot per account is enough. When a transfer keeps its target, the old partner's
        // account and the target are the same one and are taken once.
        for (const auto& taken : accounts)
            if (taken.account == account)
                return;
        accounts.append(AccountSnapshot(account));
    }
    void restore(LGRAccountsDocument& doc) const
    {
        // Entries before accounts: the accounts work out their running balances on restoring, and
        // need the old amounts for that.
        for (const auto& taken : entries)
            taken.restore();
        for (const auto& taken : accounts)
            taken.restore();
        doc.recacheAllCategories();
        doc.resetAllAccountsEntries();
    }
};

bool LGREntrySheetsController::saveValuesToEditEntry(LGREntrySheet& sheet)
{
    LGRAccountsDocument* doc = document();
    if (!editEntry || !editEntryDictionary || !doc || !editEntry->account())
        return false;
    // readSheet is an argument, so it has finished before storeEditEntry begins: nothing of the
    // entry changes while the fields are still being read.
    return storeEditEntry(*doc, readSheet(*doc, sheet));
}

LGREntrySheetsController::SheetValues LGREntrySheetsController::readSheet(LGRAccountsDocument& doc, LGREntrySheet& sheet)
{
    LGRAccount& account = *editEntry->account();
    const double sign = sheet.isDebit() ? -1.0 : 1.0;
    SheetValues values;
    values.debit = sheet.isDebit();
    values.date = LGRAccountDates::dateNumberFromDate(sheet.DatePicker->dateValue());
    const int typeIndex = sheet.Type_Button->currentIndex();
    // The button is read by position: the side's types come first and the last item means no type.
    // With three types and five items, 0 to 2 are types, 4 is none, and 3 leaves values.type
    // empty, which keeps the entry's type.
    const LGRAccountEntryTypeList sideTypes = sheet.isDebit() ? account.debitTypes() : account.depositTypes();
    if (typeIndex >= 0 && typeIndex < sideTypes.size())
        values.type = sideTypes.at(typeIndex) ? sideTypes.at(typeIndex)->idee() : LGRNewRandomIdee();
    else if (typeIndex >= 0 && typeIndex == sheet.Type_Button->count() - 1)
        values.type = LGRNewRandomIdee();
    if (sheet.CheckNumber_Button && sheet.CheckNumber_Button->isChecked()) {
        values.isCheck = true;
        // Not checked again here; fieldsAcceptTheirValues has already refused text that is no
        // number.
        values.checkNumber = sheet.CheckNumber_Field->text().trimmed().toInt();
    }
    // The field shows the size only and the sheet's side gives the sign: "50.00" on the debit
    // sheet becomes -50.00. Text that does not read counts as 0.0.
    values.amount = amountFromText(accountFormatter(), sheet.Amount_Field->text()).value_or(0.0) * sign;
    values.exchangedAmount = exchangedFieldValue(sheet).value_or(0.0) * sign;
    values.description = sheet.Description_Box->text();
    values.toFrom = sheet.Party_Box->text();
    values.cleared = sheet.Cleared_Button->isChecked();
    values.taxDeductible = sheet.TaxDeductible_Button->isChecked();
    values.notes = sheet.Notes_TextView->toPlainText();
    // Lines that hold nothing are dropped here. If none are left, the entry is stored as a plain
    // one even though the table showed lines.
    values.lines = LGRSplitLines::withoutEmptyLines(editEntryDictionary->splitLineItems);
    // The link must be switched on and lead to another account. An account picked before the user
    // went back to a name does not make a transfer.
    if (editEntryDictionary->linked && editEntryDictionary->linkedAccount
        && editEntryDictionary->linkedAccount.get() != &account)
        values.transferAccount = editEntryDictionary->linkedAccount;

    // Categories named nowhere yet are made (and stored) now, outside the entry's savepoint: see the note at the top.
    values.category = categoryForText(doc, sheet.Category_Box->text());
    // Walks the filtered lines, so that category i belongs to line i; changeEntryInMemory relies
    // on both lists having the same length and order.
    for (const QVariantMap& line : values.lines)
        values.lineCategories.append(categoryForText(doc, line.value(LGRSplitLineKeys::category).toString()));
    return values;
}

// Memory is changed first because the rows are written from the changed objects. This leaves a
// moment when memory is ahead of the file, and a failed write ends it by restoring the snapshots.
bool LGREntrySheetsController::storeEditEntry(LGRAccountsDocument& doc, const SheetValues& values)
{
    EntryEdit edit = changeEntryInMemory(doc, values);
    const bool written = LGRRunShowingErrors(
        sheetHost->registerWindow(), [&] { return writeEntryEdit(doc.database(), *editEntry, edit); });
    if (!written)
        edit.restore(doc);
    return written;
}

// Applies the values to the entry, its partner and the accounts, and returns what is needed to
// write the rows or to undo it all. Every snapshot has to be taken before the first setter runs.
LGREntrySheetsController::EntryEdit LGREntrySheetsController::changeEntryInMemory(
    LGRAccountsDocument& doc, const SheetValues& values)
{
    const std::shared_ptr<LGRAccountEntry> entry = editEntry;
    const std::shared_ptr<LGRAccount> account = entry->account()->shared_from_this();
    const std::shared_ptr<LGRAccount>& target = values.transferAccount;

    // What is put back when the write fails.
    EntryEdit edit;
    edit.snapshotAccount(account);
    edit.entries.append(EntryEdit::EntrySnapshot(entry));
    // The old partner is found through the entry's present link, so this must come before the link
    // fields are changed below.
    std::shared_ptr<LGRAccountEntry> oldPartner = entry->isLinked() ? doc.entry_LinkedEntry(*entry) : nullptr;
    std::shared_ptr<LGRAccount> oldPartnerAccount;
    if (oldPartner) {
        oldPartnerAccount = doc.entry_LinkedAccount(*entry);
        // A partner found while the account recorded for it is not: its own account is the one it lives in.
        if (!oldPartnerAccount && oldPartner->account())
            oldPartnerAccount = oldPartner->account()->shared_from_this();
        edit.snapshotAccount(oldPartnerAccount);
        edit.entries.append(EntryEdit::EntrySnapshot(oldPartner));
    }
    edit.snapshotAccount(target);

    entry->setDate(values.date);
    if (values.type)
        entry->setType(*values.type);
    entry->setIsCheck(values.isCheck);
    entry->setCheckNumber(values.checkNumber);
    entry->setAmount(values.amount);
    entry->setDescription(values.description);
    entry->setToFrom(values.toFrom);
    entry->setCategory(values.category);
    entry->setCleared(values.cleared);
    entry->setTaxDeductible(values.taxDeductible);
    entry->setNotes(values.notes);
    // The lines are replaced as a whole and not matched up with the old ones, so removed and
    // reordered lines need no care of their own.
    entry->removeAllSplitLineItems();
    for (qsizetype i = 0; i < values.lines.size(); ++i) {
        const QVariantMap& line = values.lines.at(i);
        // Each line is rounded to cents by itself, as a converted amount may carry more digits:
        // 33.333 is stored as 33.33.
        entry->addSplitLineItem(std::make_shared<LGRAccountEntrySplitLineItem>(values.lineCategories.at(i),
            line.value(description).toString(), line.value(toFrom).toString(),
            QKRoundToCents(line.value(amount).toDouble()), QKRoundToCents(line.value(exchangedAmount).toDouble()),
            entry.get()));
    }
    // Until now a new entry was in no list of its account. It joins once its fields are set, and
    // the snapshot taken above does not hold it, so a restore takes it out again.
    if (editEntryIsNew)
        account->addNewEntry(entry);
    const bool splitNow = !entry->splitLineItems().isEmpty();
    setExpansion(*entry, splitNow, editEntryWasSplit);

    edit.touched.append(account);
    // Takes the old half out of its account and lists it for deletion. Without an old partner it
    // does nothing, so both branches below can call it freely.
    const auto dropPartner = [&] {
        if (!oldPartner)
            return;
        edit.removedPartners.append(oldPartner);
        if (oldPartnerAccount) {
            oldPartnerAccount->removeEntry(oldPartner);
            oldPartnerAccount->cacheRunningBalances();
            dropCachedLists(*oldPartnerAccount);
            // The account that lost the partner has a new balance, so it must be written too, even
            // though the entry no longer has to do with it.
            edit.touched.append(oldPartnerAccount);
        }
    };
    bool partnerIsNew = false;
    if (!target) {
        dropPartner();
        // No longer a transfer: the transfer type goes with the partner.
        if (entry->hasTransferType())
            entry->setType(LGRNewRandomIdee());
        entry->setIsLinked(false);
        // Without a partner the exchanged amount is simply the entry's own amount.
        entry->setLinkedExchangedAmount(values.amount);
    } else {
        // While the target stays the same the old partner is updated and keeps its id, its row and
        // its created date. Moving the transfer from Savings to a third account removes that half
        // and makes a new one there.
        if (!editEntryIsNew && oldPartner && oldPartnerAccount && oldPartnerAccount == target) {
            edit.partner = oldPartner;
        } else {
            dropPartner();
            edit.partner = LGRAccountEntry::entry();
            edit.partner->setIdee(doc.nextID());
            edit.partner->setType(LGRMakeIdee(doc.ideeGenerator().creator(), 100));
            edit.partner->setAccount(target.get());
            target->entries().append(edit.partner);
            partnerIsNew = true;
        }
        entry->setIsLinked(true);
        // Within one currency both halves carry the same amount and the exchanged field is
        // ignored. Otherwise -50.00 may go with -46.00 in the other currency.
        entry->setLinkedExchangedAmount(
            target->currency() == account->currency() ? values.amount : values.exchangedAmount);
        entry->setLinkedAccount(target->idee());
        entry->setLinkedEntry(edit.partner->idee());
        // Replaces the To/From text read from the sheet: a transfer carries the name of its other
        // account.
        entry->setToFrom(target->name());
        // Carries the entry over to its partner, so it has to come after the amount, lines, link
        // and name are set; a field set later would not reach the other half.
        entry->syncToEntry(*edit.partner);
        setExpansion(*edit.partner, splitNow, editEntryWasSplit);
        target->cacheRunningBalances();
        dropCachedLists(*target);
        // Money leaves through the debit sheet and arrives through the deposit sheet, so the
        // target is remembered as the last To account in one case and as the last From account in
        // the other.
        if (values.debit)
            account->setLastToAccount(target->idee());
        else
            account->setLastFromAccount(target->idee());
        edit.touched.append(target);
    }
    // The entry's own account comes last, after both branches, so its balances are worked out once
    // from the final list.
    account->cacheRunningBalances();
    dropCachedLists(*account);
    doc.recacheAllCategories();
    doc.resetAllAccountsEntries();

    // The time is read once, so that both halves of a transfer carry exactly the same modified
    // date.
    const double now = LWClock::timeIntervalSinceReferenceDate();
    entry->setModifiedDates(now);
    if (editEntryIsNew)
        entry->setCreatedDate(now);
    if (edit.partner) {
        edit.partner->setModifiedDates(now);
        // A partner made for an older entry gets its own created date, while that entry keeps the
        // one it has.
        if (editEntryIsNew || partnerIsNew)
            edit.partner->setCreatedDate(now);
    }
    return edit;
}

// Writes all rows of the edit inside one savepoint and answers whether they are all stored. A
// missing database or a savepoint that does not open counts as a failure, so the caller restores
// memory.
bool LGREntrySheetsController::writeEntryEdit(sqlite3* db, LGRAccountEntry& entry, const EntryEdit& edit)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "entrySheetOK");
    if (!savepoint.isOpen())
        return false;
    bool done = true;
    // done goes first in each condition, so after the first failure no further write is tried.
    for (const auto& removed : edit.removedPartners)
        done = done && removed->removeFromSQLite3(db);
    done = done && entry.writeToSQLite3(db);
    if (edit.partner)
        done = done && edit.partner->writeToSQLite3(db);
    // Every account whose register changed stores its balance and last transfer accounts.
    QList<LGRAccount*> written;
    for (const auto& changed : edit.touched) {
        // An account can be listed more than once, so those already written are skipped by their
        // address.
        if (written.contains(changed.get()))
            continue;
        written.append(changed.get());
        done = done && changed->writePostEntryEditDataToSQLite3(db);
    }
    // The result of finish is returned and not done itself, so the caller hears whether the
    // savepoint was closed as well as whether the writes went through.
    return savepoint.finish(done);
}
