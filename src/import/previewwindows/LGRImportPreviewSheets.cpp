// The preview's debit and deposit sheets over entries in memory. They show every amount with the sheet's sign (a
// debit's amounts negated), store nothing but the entry, and keep the split lines as dictionaries while open.

#include "import/previewwindows/LGRImportPreviewSheets.h"

#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKRounding.h"
#include "import/preview/LGRImportPreviewController.h"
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
#include "model/LGRImportEntry.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWPropertyList.h"
#include "preferences/LGRPreferences.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGREntrySheetBoxes.h"
#include "register/sheets/LGREntrySheetCompletion.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetImages.h"
#include "register/sheets/LGRSheetSupport.h"
#include "register/sheets/LGRSplitTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

// Keys of a split line's dictionary. The first four also serve as the split table's column
// identifiers, so a column's identifier reads or writes its value in the line directly.
const QString& kCategory = LGRImportPreviewSplitLines::category;
const QString& kToFrom = LGRImportPreviewSplitLines::toFrom;
const QString& kDescription = LGRImportPreviewSplitLines::description;
const QString& kAmount = LGRImportPreviewSplitLines::amount;
const QString& kExchangedAmount = LGRImportPreviewSplitLines::exchangedAmount;

// The values are matched against a cell's "tag" property. A missing property converts to 0, which
// makes an untagged cell NoKind.
enum Kind { NoKind = 0, ToFromKind = 100, DescriptionKind = 101, CategoryKind = 102 };

// A switch rather than a cast, so that a tag outside the enumeration becomes NoKind too, as does a
// null cell.
Kind kindOf(const QKComboBoxCell* cell)
{
    switch (cell ? cell->property("tag").toInt() : 0) {
    case ToFromKind:
        return ToFromKind;
    case DescriptionKind:
        return DescriptionKind;
    case CategoryKind:
        return CategoryKind;
    default:
        return NoKind;
    }
}

} // namespace

// ---- The split table's rows -------------------------------------------------------------------------------------

LGRImportPreviewSplitModel::LGRImportPreviewSplitModel(LGRImportPreviewSheets* sheets, LGREntrySheet* sheet)
    : QAbstractTableModel(sheet)
    , sheets(sheets)
    , sheet(sheet)
{
}

// The order here fixes the column numbers, 0 for the category to 3 for the amount. The titles in
// headerData, the column widths set in makeSheet and the new line's first edited cell go by these
// numbers and must change with it.
QStringList LGRImportPreviewSplitModel::columnIdentifiers()
{
    return { kCategory, kToFrom, kDescription, kAmount };
}

// The lines belong to the sheets object, which changes them first and calls this afterwards. A
// reset drops the table's selection and current cell, so callers that want a row selected select
// it again after the call.
void LGRImportPreviewSplitModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Both models read the same list of lines. The test for the open sheet keeps the other sheet's
// table empty meanwhile.
int LGRImportPreviewSplitModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || sheets->openSheet() != sheet)
        return 0;
    const QList<QVariantMap>* lines = sheets->editLines();
    return lines ? static_cast<int>(lines->size()) : 0;
}

int LGRImportPreviewSplitModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnIdentifiers().size());
}

QVariant LGRImportPreviewSplitModel::data(const QModelIndex& index, int role) const
{
    const QList<QVariantMap>* lines = sheets->editLines();
    if (!lines || index.row() < 0 || index.row() >= lines->size() || sheets->openSheet() != sheet)
        return {};
    const QVariantMap& line = lines->at(index.row());
    const QString column = columnIdentifiers().value(index.column());
    const double amount = line.value(kAmount).toDouble();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == kAmount) {
            // What is no amount stays in its cell as typed until an amount replaces it.
            if (line.contains(LGRSplitLines::refusedTextKey(kAmount)))
                return line.value(LGRSplitLines::refusedTextKey(kAmount)).toString();
            // Lines are stored with the entry's sign and shown with the sheet's: -12.5 reads 12.5
            // on the debit sheet and stays -12.5 on the deposit sheet. storeTypedAmount is told
            // the side for the way back.
            const double shown = sheet->isDebit() ? -amount : amount;
            if (role == Qt::DisplayRole)
                return sheets->amountText(shown, false);
            // Being typed into, the amount in the region's plain form, as the cell's editor reads it.
            const auto formatter = sheets->accountFormatter(false);
            if (const auto plain = formatter ? formatter->editingFormatter() : nullptr)
                return plain->stringFromNumber(shown);
            return QString::number(shown, 'f', 2);
        }
        return line.value(column).toString();
    case Qt::ForegroundRole:
        // The colour goes by the stored amount, not the shown one, and applies to the whole row. A
        // zero counts as negative on the debit sheet, so a new line there already has the colour
        // of a debit.
        return LGRAmountColour(amount < 0 || (amount == 0 && sheet->isDebit()));
    case Qt::TextAlignmentRole:
        return column == kAmount ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ToolTipRole:
        // Only a word of warning: the preview lets a reconciled entry's lines be changed.
        if (column == kAmount && sheets->editEntry() && sheets->editEntry()->reconciled())
            return tr("This Entry is reconciled so its amounts can't be changed.");
        return {};
    default:
        return {};
    }
}

bool LGRImportPreviewSplitModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    QList<QVariantMap>* lines = sheets->editLines();
    if (role != Qt::EditRole || !lines || index.row() < 0 || index.row() >= lines->size()
        || sheets->openSheet() != sheet)
        return false;
    // This reference stays good to the end of the method because nothing below adds or removes
    // lines; resetLists merely takes its own keys out of them.
    QVariantMap& line = (*lines)[index.row()];
    const QString column = columnIdentifiers().value(index.column());
    if (column == kAmount) {
        const std::optional<double> typed = sheets->amountFromText(value.toString());
        // Text that is no amount is kept with the line, its amount unchanged: OK and leaving the Split tab stop at it.
        if (typed)
            line.remove(LGRSplitLines::refusedTextKey(kAmount));
        else
            line.insert(LGRSplitLines::refusedTextKey(kAmount), value.toString());
        LGRImportPreviewSplitLines::storeTypedAmount(line, typed, sheet->isDebit());
        // The new amount changes the split total, and with it the sheet's Amount field, which
        // shows that total while there are lines.
        sheets->splitUpdateTotal(*sheet);
    } else if (!column.isEmpty()) {
        // A category name never ends in ":" (it separates the levels).
        line.insert(column, column == kCategory ? LGREntrySheetCompletion::categoryMatchText(value.toString()) : value.toString());
        // The suggestion lists are built from the texts of the lines as well, so they are stale
        // once one of these changes.
        sheets->resetLists();
    } else {
        return false;
    }
    // The whole row is announced because the text colour of all its cells depends on the amount.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags LGRImportPreviewSplitModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant LGRImportPreviewSplitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Translated once, at the first call, and kept for the rest of the run.
    static const QStringList titles { tr("Category"), tr("To/From"), tr("Description"), tr("Amount") };
    return titles.value(section);
}

// ---- The sheets -------------------------------------------------------------------------------------------------

LGRImportPreviewSheets::LGRImportPreviewSheets(
    LGRImportPreviewController& preview, LGRImportPreviewSheetsHost& host, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_host(host)
{
    // Both sheets are made once, hidden, and filled again by populate each time an entry is
    // opened.
    m_debit = makeSheet(LGREntrySheet::Debit);
    m_deposit = makeSheet(LGREntrySheet::Deposit);
    updateImageTints();
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) { updateImageTints(); });
}

void LGRImportPreviewSheets::updateImageTints()
{
    for (LGREntrySheet* sheet : { m_debit.data(), m_deposit.data() })
        if (sheet)
            LGRSheetImages::tintEntryModeControl(sheet->Mode_Control, sheet->isDebit());
}

// The boxes and the split table call back into this object and its table proxy. They are cut loose
// before the sheet is deleted, so that nothing the sheet does while it goes reaches a
// half-destroyed object.
LGRImportPreviewSheets::~LGRImportPreviewSheets()
{
    for (LGREntrySheet* sheet : { m_debit.data(), m_deposit.data() }) {
        if (!sheet)
            continue;
        LGREntrySheetBoxes::disconnectBoxes(*sheet);
        sheet->Split_Table->setTableDelegate(nullptr);
        delete sheet;
    }
}

// Builds one side's sheet and connects it. The handlers capture the sheet they belong to, and most
// compare it with openSheet() or leave that to the method they call, because focus and selection
// changes also arrive while a sheet is being filled or closed.
LGREntrySheet* LGRImportPreviewSheets::makeSheet(LGREntrySheet::Side side)
{
    auto* sheet = new LGREntrySheet(side, m_host.previewWindow());
    // The preview's entries are never transfers and never start another entry.
    sheet->Label_Button->hide();
    sheet->Label_Field->show();
    sheet->Account_View->hide();
    sheet->RapidDeposit_Button->hide();
    sheet->RapidDebit_Button->hide();
    sheet->Split_ExchangeHelper_Button->hide();

    // The model is a child of the sheet and goes with it; the pointers kept here do not own it.
    auto* model = new LGRImportPreviewSplitModel(this, sheet);
    (side == LGREntrySheet::Debit ? m_debitModel : m_depositModel) = model;
    // The register's row controls (the table is view-based): completing boxes served by the preview, amounts by the
    // shared amount editor; a payee stored by the user fills the line's empty category unless the sheet is changing
    // tabs or closing.
    sheet->Split_Table->setItemDelegate(new LGRSplitLineItemDelegate(
        LGRSplitLineCellHooks { this, this, this,
            [](int column) { return LGRImportPreviewSplitModel::columnIdentifiers().value(column); },
            [this](const QString&) { return accountFormatter(false); },
            [this](QKComboBoxCell* box) { textEdited(box); },
            [this, sheet](int row, const QString& column, const QString& text) {
                if (column == kToFrom && !m_autofillDisabled && openSheet() == sheet)
                    splitToFromField(*sheet, row, text);
            } },
        sheet->Split_Table));
    // The formatter is fetched by a function, not stored, so the field follows the account's
    // currency as it is at the time of editing.
    LGRAmountFieldEditor::sharedEditor()->editField(sheet->Amount_Field, [this] { return accountFormatter(true); });
    sheet->Amount_Field->setSpeakableCharacters(QStringLiteral("0123456789.,"));
    sheet->Split_Table->setTableDelegate(&m_splitTableProxy);
    sheet->Split_Table->setModel(model);
    sheet->Split_Table->setEmptyString(tr("Double-click to add a line item"));
    sheet->Split_Table->setColumnWidth(0, 150);
    sheet->Split_Table->setColumnWidth(1, 130);
    LGRSizeSplitColumns(sheet->Split_Table);
    // The split total over its scoop, styled with the preview's total; wide enough for a four-figure sum.
    sheet->Split_Total_Field->setMinimumWidth(80);
    new LGRBalanceScoop(sheet->Split_Total_Field);
    // Double clicks below the last row reach no cell. The filter catches them in eventFilter,
    // where they add a line.
    sheet->Split_Table->viewport()->installEventFilter(this);

    // The register's wiring of the boxes: a payee left by Tab, Backtab or a click fills the empty category.
    LGREntrySheetBoxes::connectBoxes(*sheet,
        { this, this, this, this, [this](QKComboBoxCell* box) { textEdited(box); }, [this, sheet] {
             if (!m_autofillDisabled && openSheet() == sheet)
                 partyBox(*sheet);
         } });

    connect(sheet, &LGREntrySheet::okRequested, this, [this, sheet] { ok(*sheet); });
    connect(sheet, &LGREntrySheet::cancelRequested, this, [this, sheet] {
        if (openSheet() == sheet)
            cancel(*sheet);
    });
    connect(sheet->Mode_Control, &QKSegmentedControl::action, this, [this, sheet] { modeControl(*sheet); });
    // Ctrl+1, 2 and 3 choose the tabs: keys no control of the sheet takes reach the sheet itself.
    sheet->installEventFilter(this);
    connect(sheet->Split_AddLineItem_Button, &QPushButton::clicked, this, [this, sheet] { splitAddLineItem(*sheet); });
    connect(sheet->Split_RemoveLineItem_Button, &QPushButton::clicked, this,
        [this, sheet] { splitRemoveLineItem(*sheet); });
    connect(sheet->ClearSplit_Button, &QPushButton::clicked, this, [this, sheet] { clearSplit(*sheet); });
    // setModel gives the table a new selection model, so this connection has to come after it.
    connect(sheet->Split_Table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, sheet] {
        if (openSheet() == sheet)
            splitSyncUI(*sheet);
    });
    // With WidgetShortcut the keys work only while the table itself has the focus. A text field
    // inside a cell keeps its own copy and paste.
    auto* copy = new QShortcut(QKeySequence::Copy, sheet->Split_Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this, sheet] {
        // The clipboard takes ownership of the data when it is set. If nothing was copied it is
        // still ours to delete.
        auto* data = new QMimeData;
        if (copySplitLines(*sheet, data))
            QApplication::clipboard()->setMimeData(data);
        else
            delete data;
    });
    auto* paste = new QShortcut(QKeySequence::Paste, sheet->Split_Table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(paste, &QShortcut::activated, this,
        [this, sheet] { pasteSplitLines(*sheet, QApplication::clipboard()->mimeData()); });
    // activated comes from the user's choice alone, not from setCurrentIndex, so filling the menu
    // in populateTypes does not change the check number.
    connect(sheet->Type_Button, &QComboBox::activated, this, [this, sheet] { typeButton(*sheet); });
    if (sheet->CheckNumber_Button)
        connect(sheet->CheckNumber_Button, &QCheckBox::clicked, this, [this, sheet] { checkNumberButton(*sheet); });
    sheet->hide();
    return sheet;
}

// A sheet counts as open while m_lines has a value, from populate until close resets it;
// m_editEntry alone says nothing, as it stays set after closing. The list may be empty and the
// sheet still open. The side is taken from the entry's own sign at each call.
LGREntrySheet* LGRImportPreviewSheets::openSheet() const
{
    if (!m_lines || !m_editEntry)
        return nullptr;
    return m_editEntry->isDebit() ? m_debit.data() : m_deposit.data();
}

LGRImportPreviewSplitModel* LGRImportPreviewSheets::splitModel(const LGREntrySheet& sheet) const
{
    return &sheet == m_debit ? m_debitModel : m_depositModel;
}

// Null when there is no account or it has no currency, so callers need a fallback: amountText then
// writes plain digits, 12.5 as "12.50".
std::shared_ptr<LGRAmountFormatter> LGRImportPreviewSheets::accountFormatter(bool positive) const
{
    LGRAccount* account = m_preview.account();
    if (!account || !account->currency())
        return nullptr;
    return positive ? account->currency()->positiveFormatter() : account->currency()->formatter();
}

std::optional<double> LGRImportPreviewSheets::amountFromText(const QString& text) const
{
    return LGREntrySheetsController::amountFromText(accountFormatter(false), text);
}

QString LGRImportPreviewSheets::amountText(double amount, bool positive) const
{
    if (const auto formatter = accountFormatter(positive))
        return formatter->stringFromNumber(amount);
    return QString::number(amount, 'f', 2);
}

// ---- Opening ----------------------------------------------------------------------------------------------------

bool LGRImportPreviewSheets::change(const std::shared_ptr<LGRImportEntry>& entry, int splitLine, const QString& column)
{
    // False means nothing was touched: there is no entry, it is neither debit nor deposit, or a
    // sheet is already open. The last test matters because both sheets share m_lines and
    // m_editEntry.
    if (!entry || (!entry->isDebit() && !entry->isDeposit()) || openSheet())
        return false;
    m_editEntry = entry;
    // -1 stands for the entry itself; an index beyond its split lines is treated the same way, and
    // the sheet then opens on its first tab.
    m_editSplitLineItemIndex = splitLine >= 0 && splitLine < entry->splitLineItems().size() ? splitLine : -1;
    LGREntrySheet& sheet = entry->isDebit() ? *m_debit : *m_deposit;
    // Has to run before the focus is chosen: it disables the Amount field when the entry has split
    // lines, and a disabled field cannot take the focus.
    populate(sheet);

    QWidget* first = nullptr;
    if (m_editSplitLineItemIndex < 0) {
        const bool amountEnabled = sheet.Amount_Field->isEnabled();
        if (column == QLatin1String("date"))
            first = sheet.DatePicker->datePicker();
        else if (column == QLatin1String("type"))
            first = sheet.Type_Button;
        else if (column == QLatin1String("toFrom"))
            first = sheet.Party_Box;
        else if (column == QLatin1String("category"))
            first = sheet.Category_Box;
        else if (column == QLatin1String("description"))
            first = sheet.Description_Box;
        else if (column == QLatin1String("check") && sheet.CheckNumber_Field && entry->isCheck())
            first = sheet.CheckNumber_Field;
        else if (column == QLatin1String("amount"))
            first = amountEnabled ? static_cast<QWidget*>(sheet.Amount_Field) : sheet.DatePicker->datePicker();
        else {
            // Reached for a column with no field of its own, and for "check" on an entry that is
            // no check. 0 starts at the date and 1 at the amount, or at the date if the amount is
            // disabled. Other values leave the choice to open, which goes by the tab shown.
            const int32_t rule = LGRPreferences::sharedPreferences()->selectWhichFieldFirstWhenChangingEntries();
            if (rule == 0)
                first = sheet.DatePicker->datePicker();
            else if (rule == 1)
                first = amountEnabled ? static_cast<QWidget*>(sheet.Amount_Field) : sheet.DatePicker->datePicker();
        }
    } else {
        first = sheet.Split_Table;
    }
    open(sheet, first);
    if (m_editSplitLineItemIndex >= 0) {
        sheet.Split_Table->selectRow(m_editSplitLineItemIndex);
        // A column the split table does not have gives -1, which becomes 0 below, so the line's
        // category cell is edited.
        const int at = static_cast<int>(LGRImportPreviewSplitModel::columnIdentifiers().indexOf(column));
        const QModelIndex cell = splitModel(sheet)->index(m_editSplitLineItemIndex, std::max(at, 0));
        // The line's cell keeps the keys once the sheet is up, its text selected: what is typed replaces it.
        if (sheet.Split_Table->editRowControl(cell))
            sheet.initialFocus = sheet.Split_Table->rowControlAt(cell)->rowControlWidget();
    }
    return true;
}

// The last item of this menu has a special meaning: saveValuesToEditEntry and typeButton take it
// for "no type". It is also what is selected when no item is checked, so the order in which the
// preview delivers the items matters.
void LGRImportPreviewSheets::populateTypes(LGREntrySheet& sheet)
{
    QKPopUpButton* popUp = sheet.Type_Button;
    popUp->clear();
    const QList<LGRImportPreviewMenuItem> items = m_preview.TypeMenuItemsForEntry(m_editEntry.get());
    int checked = -1;
    for (const LGRImportPreviewMenuItem& item : items) {
        if (item.separator) {
            // A separator takes up an index of its own. With two types, a separator and a last
            // item, the indexes are 0, 1, 2 and 3, which is why positions are taken from count()
            // and not from a counter of types.
            popUp->insertSeparator(popUp->count());
            continue;
        }
        if (item.checked)
            checked = popUp->count();
        popUp->addItemWithTag(item.title, item.type ? 1 : 0, item.type ? QVariant(item.title) : QVariant());
    }
    popUp->setCurrentIndex(checked >= 0 ? checked : popUp->count() - 1);
}

void LGRImportPreviewSheets::populate(LGREntrySheet& sheet)
{
    LGRImportEntry& entry = *m_editEntry;
    const double sign = sheet.isDebit() ? -1.0 : 1.0;
    // From this assignment on openSheet() answers this sheet, although it is not on screen yet.
    // The table model needs that to show any rows, so the lines come before everything else here.
    m_lines = m_preview.sheetSplitLines(entry);
    resetLists();

    sheet.DatePicker->setDateValue(LGRAccountDates::dateFromDateNumber(entry.date()));
    if (LGRAccount* account = m_preview.account())
        sheet.DatePicker->setValueForKeyEquivalent(
            LGRAccountDates::dateFromDateNumber(account->lastEntryDate()), QStringLiteral("L"));
    populateTypes(sheet);
    if (sheet.CheckNumber_Field) {
        // The field and its box are enabled and ticked together; typeButton and checkNumberButton
        // keep them that way.
        sheet.CheckNumber_Field->setText(entry.isCheck() ? QString::number(entry.checkNumber()) : QString());
        sheet.CheckNumber_Field->setEnabled(entry.isCheck());
        sheet.CheckNumber_Button->setChecked(entry.isCheck());
    }
    // The sign turns a debit's stored -40 into 40 for display. saveValuesToEditEntry multiplies by
    // the same sign to get -40 back.
    sheet.Amount_Field->setText(amountText(entry.amount() * sign, true));
    sheet.Amount_Field->setSpeaks(LGRPreferences::sharedPreferences()->speakEntryAmounts());
    sheet.Description_Box->setText(entry.description());
    sheet.Party_Box->setText(entry.toFrom());
    sheet.Category_Box->setText(m_preview.categoryFullNameForIdee(entry.category()));
    // The boxes follow the matching-items preferences as they stand when the sheet opens.
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    for (QKComboBoxCell* box : std::initializer_list<QKComboBoxCell*> { sheet.Party_Box, sheet.Description_Box,
             sheet.Category_Box }) {
        // Without a delegate the box asks for no suggestions at all, which is how the preference
        // is switched off here.
        box->setDelegate(preferences->showMatchingItemsInEntryDetailMenus() ? this : nullptr);
        box->setAutomaticallyPopsUp(
            preferences->showMatchingItemsInEntryDetailMenus() && preferences->automaticallyPopUpEntryDetailMenus());
        box->setSubstringToHighlight(QString());
        box->reloadData();
    }
    sheet.Cleared_Button->setChecked(entry.cleared());
    sheet.Cleared_Button->setEnabled(true);
    sheet.TaxDeductible_Button->setChecked(entry.isTaxDeductible());
    sheet.Notes_TextView->setPlainText(entry.notes());

    // The table must learn of the new lines before a row can be selected or splitSyncUI looks at
    // the selection.
    splitModel(sheet)->reload();
    if (!m_lines->isEmpty()) {
        sheet.Split_Table->selectRow(0);
        sheet.Split_Table->scrollToTop();
    }
    // Also replaces the amount set above by the total of the split lines, if there are any.
    splitSyncUI(sheet);
    sheet.giveSectionsStoredSizes();
    // Choosing the segment does not change the tab by itself; modeControl does, with the checks
    // and the setup of the tab entered. Tag 1 is the Split tab, used when a split line was asked
    // for.
    sheet.Mode_Control->selectSegmentWithTag(m_editSplitLineItemIndex >= 0 ? 1 : 0);
    modeControl(sheet);
}

void LGRImportPreviewSheets::open(LGREntrySheet& sheet, QWidget* first)
{
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
    // The date's focus starts on its first section.
    sheet.DatePicker->datePicker()->setCurrentSectionIndex(0);
    m_host.previewSheetWillOpen();
    // Used when the caller had no preference: tab 1 starts in the split table, tab 2 in the notes
    // and the first tab at the date.
    const int tab = sheet.TabView->currentIndex();
    if (!first)
        first = tab == 1 ? static_cast<QWidget*>(sheet.Split_Table)
            : tab == 2   ? static_cast<QWidget*>(sheet.Notes_TextView)
                         : static_cast<QWidget*>(sheet.DatePicker->datePicker());
    // The sheet gives the focus to this control once it is up, and once more after the window system did.
    sheet.initialFocus = first;
    VELMSheetService::beginSheet(&sheet, m_host.previewWindow());
    LGRFocusOpeningField(first);
    // close leaves the flag set. From here on a payee the user leaves may fill in a category
    // again.
    m_autofillDisabled = false;
}

// ---- Tabs -------------------------------------------------------------------------------------------------------

void LGRImportPreviewSheets::modeControl(LGREntrySheet& sheet)
{
    // Changing tabs takes the focus out of the boxes and cells, which would look like the user
    // leaving a payee. The flag keeps partyBox and splitToFromField from filling a category
    // because of it.
    m_autofillDisabled = true;
    sheet.followModeControl(
        [&](int shown) { return tabCanExit(sheet, shown); }, [&](int index) { tabEnter(sheet, index); });
    m_autofillDisabled = false;
}

bool LGRImportPreviewSheets::fieldsAcceptTheirValues(LGREntrySheet& sheet)
{
    // Moving the focus to the table ends the editing of a cell, so that its text is in before the
    // lines are looked at.
    if (QWidget* focus = QApplication::focusWidget(); focus && sheet.Split_Table->isAncestorOf(focus))
        sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    if (!sheet.dateTakesTypedKeys())
        return false;
    // With split lines the Amount field is disabled and shows their total, so it is checked only
    // without them. On a refusal the first tab is brought up, as the field may be on a hidden one.
    const bool split = m_lines && !m_lines->isEmpty();
    if (!split && sheet.Amount_Field->isEnabled() && !amountFromText(sheet.Amount_Field->text())) {
        sheet.Mode_Control->selectSegmentWithTag(0);
        sheet.TabView->setCurrentIndex(0);
        sheet.Amount_Field->setFocus(Qt::OtherFocusReason);
        sheet.Amount_Field->selectAll();
        LGRAmountFieldEditor::showRefusal(sheet.Amount_Field);
        return false;
    }
    if (sheet.CheckNumber_Button && sheet.CheckNumber_Button->isChecked()) {
        bool ok = false;
        const int number = sheet.CheckNumber_Field->text().trimmed().toInt(&ok);
        // The floor is never above zero. A starting number of 101 gives min(101, 0) = 0, so check
        // 7 is accepted; a starting number of -5 gives -5. Text that is no whole number, an empty
        // field included, is refused as well.
        const int minimum = m_preview.account() ? m_preview.account()->startingCheckNumber() : 0;
        if (!ok || number < std::min(minimum, 0)) {
            sheet.CheckNumber_Field->setFocus(Qt::OtherFocusReason);
            sheet.CheckNumber_Field->selectAll();
            return false;
        }
    }
    return true;
}

// Asked before a tab is left and again by ok. Tab 0 answers for the fields and tab 1 for the split
// lines; the notes have nothing to refuse. A refusal leaves the user where the problem is.
bool LGRImportPreviewSheets::tabCanExit(LGREntrySheet& sheet, int index)
{
    if (index == 0)
        return fieldsAcceptTheirValues(sheet);
    if (index != 1)
        return true;
    // The cell being typed in gives up the focus first, so that the tests below see its text.
    if (QWidget* focus = QApplication::focusWidget(); focus && sheet.Split_Table->isAncestorOf(focus)) {
        sheet.Split_Table->setFocus(Qt::OtherFocusReason);
        sheet.Split_Table->setCurrentIndex(sheet.Split_Table->currentIndex());
    }
    // A line whose amount is no amount puts the person back in its cell, saying why.
    if (const auto refused = m_lines ? LGRSplitLines::firstRefusedAmount(*m_lines) : std::nullopt) {
        const int column = static_cast<int>(LGRImportPreviewSplitModel::columnIdentifiers().indexOf(refused->second));
        LGRSplitLines::showRefusedCell(sheet.Split_Table, splitModel(sheet)->index(refused->first, column));
        return false;
    }
    // Tested after the refused texts, because a line with such a text still has its earlier amount
    // and the total would be judged by that.
    if (!m_lines || !LGRImportPreviewSplitLines::refusesTotal(*m_lines, sheet.isDebit()))
        return true;
    QKAlert alert(QString(), tr("Unable to proceed because the Split Total is less than zero."),
        tr("Check each line item Amount and make sure they total zero or more."), QImage(), { tr("OK") });
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.runModal();
    return false;
}

void LGRImportPreviewSheets::tabEnter(LGREntrySheet& sheet, int index)
{
    sheet.enterTab(index, [&] { splitSyncUI(sheet); }, [this] { resetLists(); });
}

void LGRImportPreviewSheets::tabExit(LGREntrySheet& sheet, int index)
{
    // Kept per tab, so it has to be called while the tab being left is still the current one.
    sheet.storeSectionSizeOfTab(index);
}

// ---- OK, Cancel, Close ------------------------------------------------------------------------------------------

bool LGRImportPreviewSheets::ok(LGREntrySheet& sheet)
{
    if (openSheet() != &sheet)
        return false;
    // The focus change below would otherwise count as leaving the payee box and could fill a
    // category just before it is stored.
    m_autofillDisabled = true;
    sheet.setFocus(Qt::OtherFocusReason);
    // The fields are checked on whatever tab is shown, because all tabs are saved together. The
    // second check adds the split lines' own when their tab is up.
    if (!fieldsAcceptTheirValues(sheet) || !tabCanExit(sheet, sheet.TabView->currentIndex())) {
        // The sheet stays open after a refusal, so the autofill is turned on again.
        m_autofillDisabled = false;
        return false;
    }
    // Saving comes before closing, since close drops the split lines. The host hears of the stored
    // entry last, once the sheet is gone.
    saveValuesToEditEntry(sheet);
    const std::shared_ptr<LGRImportEntry> entry = m_editEntry;
    close(sheet);
    m_host.previewSheetDidStoreEntry(entry);
    return true;
}

// Gathers the controls into one value object and hands it to the preview, which does the writing.
// The sheet has to have passed the checks in ok first, as texts that cannot be read are replaced
// here without a word.
void LGRImportPreviewSheets::saveValuesToEditEntry(LGREntrySheet& sheet)
{
    LGRImportPreviewSheetValues values;
    values.debitSheet = sheet.isDebit();
    values.date = LGRAccountDates::dateNumberFromDate(sheet.DatePicker->dateValue());
    const int typeIndex = sheet.Type_Button->currentIndex();
    if (typeIndex >= 0) {
        // Three outcomes: no selection leaves values.type as it started, the last item stores a
        // null type, and any other item is looked up by name, first among the preview's types and
        // then among the account's.
        std::shared_ptr<LGRAccountEntryType> chosen;
        if (typeIndex != sheet.Type_Button->count() - 1) {
            const QString name = sheet.Type_Button->itemText(typeIndex);
            chosen = sheet.isDebit() ? m_preview.DebitTypeWithName(name) : m_preview.DepositTypeWithName(name);
            if (!chosen && m_preview.account())
                chosen = sheet.isDebit() ? m_preview.account()->debitEntryTypeForName(name)
                                         : m_preview.account()->depositEntryTypeForName(name);
        }
        values.type = chosen;
    }
    if (sheet.CheckNumber_Button) {
        values.isCheck = sheet.CheckNumber_Button->isChecked();
        // -1 marks an entry without a check number. A sheet that has no check number box leaves
        // both values at their defaults.
        values.checkNumber = values.isCheck ? sheet.CheckNumber_Field->text().trimmed().toInt() : -1;
    }
    const double sign = sheet.isDebit() ? -1.0 : 1.0;
    values.amount = amountFromText(sheet.Amount_Field->text()).value_or(0.0) * sign;
    values.description = sheet.Description_Box->text();
    values.toFrom = sheet.Party_Box->text();
    values.category = sheet.Category_Box->text();
    values.cleared = sheet.Cleared_Button->isChecked();
    values.taxDeductible = sheet.TaxDeductible_Button->isChecked();
    values.notes = sheet.Notes_TextView->toPlainText();
    // Lines that were added but never filled in are dropped.
    values.splitLines = LGRSplitLines::withoutEmptyLines(m_lines.value_or(QList<QVariantMap>()));
    m_preview.storeSheetValues(*m_editEntry, values);
}

// Nothing is passed to storeSheetValues: what was typed lives in the controls and in m_lines, and
// close discards the lines.
void LGRImportPreviewSheets::cancel(LGREntrySheet& sheet)
{
    close(sheet);
    sheet.Amount_Field->clear();
    if (sheet.CheckNumber_Field)
        sheet.CheckNumber_Field->clear();
}

// Shared by ok and cancel, and neither checks nor saves. The order counts: the section size and
// the open lists need the sheet as it was, while the table's reload needs the lines already gone.
// The autofill stays off until a sheet is opened again.
void LGRImportPreviewSheets::close(LGREntrySheet& sheet)
{
    m_autofillDisabled = true;
    tabExit(sheet, sheet.TabView->currentIndex());
    sheet.Party_Box->closeList();
    sheet.Description_Box->closeList();
    sheet.Category_Box->closeList();
    sheet.setFocus(Qt::OtherFocusReason);
    VELMSheetService::endSheet(&sheet);
    sheet.hide();
    // From here openSheet() is null and the handlers that ask it do nothing. The reload below then
    // finds no rows and empties the table.
    m_lines.reset();
    resetLists();
    splitModel(sheet)->reload();
    // Control and tab are set directly and not through modeControl, so closing is not held up by
    // the checks for leaving a tab.
    sheet.Mode_Control->selectSegmentWithTag(0);
    sheet.TabView->setCurrentIndex(0);
    // Told last, when a new call of change would be accepted again.
    m_host.previewSheetDidClose();
}

// ---- Check number, type, category autofill ----------------------------------------------------------------------

void LGRImportPreviewSheets::fillCheckNumber(LGREntrySheet& sheet)
{
    // A number already in the field is kept, whether it was typed or came from the entry.
    if (!sheet.CheckNumber_Field->text().isEmpty())
        return;
    // With automatic numbering off the field gets "0". A negative answer from the preview leaves
    // it empty.
    int32_t number = 0;
    if (LGRPreferences::sharedPreferences()->numberChecksAutomatically())
        number = m_preview.nextAvailableCheckNumber();
    if (number >= 0)
        sheet.CheckNumber_Field->setText(QString::number(number));
}

void LGRImportPreviewSheets::checkNumberButton(LGREntrySheet& sheet)
{
    if (!sheet.CheckNumber_Button)
        return;
    if (!sheet.CheckNumber_Button->isChecked()) {
        // The number stays in the disabled field, so ticking the box again brings it back instead
        // of asking for a new one.
        sheet.CheckNumber_Field->setEnabled(false);
        return;
    }
    sheet.CheckNumber_Field->setEnabled(true);
    fillCheckNumber(sheet);
    sheet.focusCheckNumberFromItsBox();
}

void LGRImportPreviewSheets::typeButton(LGREntrySheet& sheet)
{
    if (!sheet.isDebit() || !sheet.CheckNumber_Button)
        return;
    const int index = sheet.Type_Button->currentIndex();
    // The last item means "no type" and says nothing about checks, so box and number stay as they
    // are.
    if (index < 0 || index == sheet.Type_Button->count() - 1)
        return;
    const QString name = sheet.Type_Button->itemText(index);
    // The same order of lookup as in saveValuesToEditEntry, so the type that decides about the
    // check number here is the one stored later.
    auto type = m_preview.DebitTypeWithName(name);
    if (!type && m_preview.account())
        type = m_preview.account()->debitEntryTypeForName(name);
    if (!type)
        return;
    const bool check = type->isCheck();
    sheet.CheckNumber_Button->setChecked(check);
    sheet.CheckNumber_Field->setEnabled(check);
    if (check)
        fillCheckNumber(sheet);
}

void LGRImportPreviewSheets::partyBox(LGREntrySheet& sheet)
{
    if (!LGRPreferences::sharedPreferences()->autofillCategories())
        return;
    const QString payee = sheet.Party_Box->text();
    // A category already there is not overwritten, and an empty payee suggests none.
    if (payee.isEmpty() || !sheet.Category_Box->text().isEmpty())
        return;
    const QString found = m_preview.autofillCategoryForToFrom(payee, m_editEntry.get());
    if (!found.isEmpty())
        sheet.Category_Box->setProposedText(found);
}

void LGRImportPreviewSheets::splitToFromField(LGREntrySheet& sheet, int row, const QString& payee)
{
    // The row comes from a cell control and may be out of date, hence the range test before the
    // line is read.
    if (!LGRPreferences::sharedPreferences()->autofillCategories() || !m_lines || row < 0 || row >= m_lines->size()
        || payee.isEmpty() || !(*m_lines)[row].value(kCategory).toString().isEmpty())
        return;
    // The sheet's open lines are asked first, as they may hold choices that are not stored yet;
    // the preview is asked only if they give nothing.
    QString found = LGRSplitLines::categoryForPayee(*m_lines, row, payee, sheet);
    if (found.isEmpty())
        found = m_preview.autofillCategoryForToFrom(payee, m_editEntry.get());
    if (found.isEmpty())
        return;
    (*m_lines)[row].insert(kCategory, found);
    LGRImportPreviewSplitModel* model = splitModel(sheet);
    // The category was written straight into the line and not through setData, so the table has to
    // be told here.
    Q_EMIT model->dataChanged(model->index(row, 0), model->index(row, 0));
}

// ---- Split lines ------------------------------------------------------------------------------------------------

void LGRImportPreviewSheets::splitSyncUI(LGREntrySheet& sheet)
{
    // Brings the controls in line with the split lines and the selection; to be called after
    // either has changed. As soon as there is one line the Amount field is disabled and shows
    // their total.
    const bool split = m_lines && !m_lines->isEmpty();
    sheet.Amount_Field->setEnabled(!split);
    sheet.Party_Box->setEnabled(true);
    sheet.ClearSplit_Button->setEnabled(split);
    sheet.Split_RemoveLineItem_Button->setEnabled(split && sheet.Split_Table->selectionModel()->hasSelection());
    sheet.Split_AddLineItem_Button->setEnabled(true);
    splitUpdateTotal(sheet);
}

void LGRImportPreviewSheets::splitUpdateTotal(LGREntrySheet& sheet)
{
    if (!m_lines)
        return;
    // Sums of binary fractions carry small remainders: 0.1 + 0.2 gives 0.30000000000000004.
    // Rounding keeps them out of the fields and out of the figure's sign.
    const double sum = QKRoundToCents(LGRImportPreviewSplitLines::storedTotal(*m_lines));
    // On the debit sheet lines of -30 and -12.5 add up to -42.5. The total field shows 42.5, while
    // showFigure gets the stored sum of -42.5.
    sheet.Split_Total_Field->setText(amountText(sheet.isDebit() ? -sum : sum, false));
    LGRBalanceScoop::showFigure(sheet.Split_Total_Field, sum);
    // Without lines the field belongs to the user and is not touched.
    if (!m_lines->isEmpty())
        sheet.Amount_Field->setText(amountText(std::fabs(sum), true));
}

void LGRImportPreviewSheets::splitAddLineItem(LGREntrySheet& sheet)
{
    if (!m_lines || openSheet() != &sheet)
        return;
    m_lines->append(LGRSplitLines::newLine());
    const int row = static_cast<int>(m_lines->size() - 1);
    LGRImportPreviewSplitModel* model = splitModel(sheet);
    // The row has to exist for the table before it can be selected and edited.
    model->reload();
    sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    sheet.Split_Table->selectRow(row);
    sheet.Split_Table->edit(model->index(row, 0));
    splitSyncUI(sheet);
}

void LGRImportPreviewSheets::splitRemoveLineItem(LGREntrySheet& sheet)
{
    if (!m_lines || openSheet() != &sheet)
        return;
    // The rows are noted before clearSelection empties the selection they are read from.
    QList<int> rows;
    for (const QModelIndex& index : sheet.Split_Table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    sheet.Split_Table->clearSelection();
    // Ends the editing of a cell while its line still exists, so that late text does not land in
    // the line that moves up.
    if (QWidget* focus = QApplication::focusWidget(); focus && sheet.Split_Table->isAncestorOf(focus))
        sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    for (int row : rows)
        if (row >= 0 && row < m_lines->size())
            m_lines->removeAt(row);
    resetLists();
    splitModel(sheet)->reload();
    // After a single removal the selection stays in place, or moves to the new last line: of three
    // lines, removing row 2 selects min(2, 1) = 1. After several removals nothing is selected.
    if (rows.size() == 1 && !m_lines->isEmpty())
        sheet.Split_Table->selectRow(std::min(rows.first(), static_cast<int>(m_lines->size() - 1)));
    splitSyncUI(sheet);
}

void LGRImportPreviewSheets::clearSplit(LGREntrySheet& sheet)
{
    if (!m_lines || openSheet() != &sheet)
        return;
    sheet.Split_Table->clearSelection();
    m_lines->clear();
    splitModel(sheet)->reload();
    // splitSyncUI leaves the Amount field alone once there are no lines, so it is set to zero
    // here. Removing the last line with splitRemoveLineItem leaves the former total standing
    // instead.
    sheet.Amount_Field->setText(amountText(0.0, true));
    splitSyncUI(sheet);
}

QWidget* LGRImportPreviewSheets::viewBasedTableViewViewForTableColumnRow(
    VELMViewBasedTableView* table, int, const QModelIndex& index)
{
    return LGRSplitLineItemDelegate::rowControlForTable(table, index);
}

void LGRImportPreviewSheets::tableViewWillTabToColumnToRow(
    QAbstractItemView* view, int& column, int& row, int fromColumn, int fromRow)
{
    LGREntrySheet* sheet = openSheet();
    if (!sheet || view != sheet->Split_Table || !m_lines)
        return;
    const int lastColumn = static_cast<int>(LGRImportPreviewSplitModel::columnIdentifiers().size() - 1);
    // Only a Tab out of the very last cell adds a line. With three lines that is row 2, column 3,
    // and the Tab then goes to row 3, column 0 through the two references.
    if (fromColumn != lastColumn || fromRow != m_lines->size() - 1)
        return;
    splitAddLineItem(*sheet);
    column = 0;
    row = static_cast<int>(m_lines->size() - 1);
}

// ---- Copy and paste ---------------------------------------------------------------------------------------------

bool LGRImportPreviewSheets::copySplitLines(LGREntrySheet& sheet, QMimeData* into)
{
    if (!m_lines || openSheet() != &sheet || !into)
        return false;
    QList<int> rows;
    for (const QModelIndex& index : sheet.Split_Table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection lists rows in the order they were selected; the copy is to have them in the
    // table's order.
    std::sort(rows.begin(), rows.end());
    QVariantList lines;
    for (int row : rows) {
        if (row < 0 || row >= m_lines->size())
            continue;
        // The line is rebuilt from known keys. The suggestion lists and refused texts kept in the
        // same dictionary therefore do not reach the clipboard; a line with a refused text is
        // copied with its last valid amount.
        const QVariantMap& item = m_lines->at(row);
        QVariantMap line;
        line.insert(kCategory, item.value(kCategory).toString());
        for (const QString& key : { kDescription, kToFrom })
            if (!item.value(key).toString().isEmpty())
                line.insert(key, item.value(key).toString());
        line.insert(kAmount, item.value(kAmount).toDouble());
        // A line without an exchanged amount is copied with its plain amount in that place.
        line.insert(kExchangedAmount, item.value(kExchangedAmount, item.value(kAmount)).toDouble());
        lines.append(line);
    }
    if (lines.isEmpty())
        return false;
    // Made at the first copy and the same for all later ones in this run.
    static const QString process = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    into->clear();
    into->setData(LGRImportPreviewSplitLines::versionType,
        LWPropertyList::toXMLData(QVariant(qint64(1))).value_or(QByteArray()));
    into->setData(QStringLiteral("com.orlix.ledgerwick.documentiddata"), QByteArray());
    into->setData(QStringLiteral("com.orlix.ledgerwick.sessioniddata"), process.toUtf8());
    const QString text = sheet.Split_Table->stringFromSelection();
    if (!text.isEmpty())
        into->setText(text);
    const auto data = LWPropertyList::toXMLData(lines);
    // The data may be partly filled by now. The caller must throw it away on false and not put it
    // on the clipboard.
    if (!data)
        return false;
    into->setData(LGRImportPreviewSplitLines::dataType, *data);
    return true;
}

bool LGRImportPreviewSheets::canPasteSplitLines(const LGREntrySheet& sheet, const QMimeData* from) const
{
    return m_lines && openSheet() == &sheet && !LGRImportPreviewSplitLines::fromPasteboard(from).isEmpty();
}

void LGRImportPreviewSheets::pasteSplitLines(LGREntrySheet& sheet, const QMimeData* from)
{
    if (!m_lines || openSheet() != &sheet)
        return;
    const QList<QVariantMap> pasted = LGRImportPreviewSplitLines::fromPasteboard(from);
    if (pasted.isEmpty())
        return;
    // The lines go in below the lowest selected row, or at the end without a selection. With rows
    // 0 and 2 selected, two pasted lines become rows 3 and 4.
    int at = -1;
    for (const QModelIndex& index : sheet.Split_Table->selectionModel()->selectedRows())
        at = std::max(at, index.row());
    at = at < 0 ? static_cast<int>(m_lines->size()) : at + 1;
    for (qsizetype i = 0; i < pasted.size(); ++i)
        m_lines->insert(at + i, pasted.at(i));
    resetLists();
    splitModel(sheet)->reload();
    // Built after the reload, since the reset would have dropped a selection made before it.
    QItemSelection selection(splitModel(sheet)->index(at, 0),
        splitModel(sheet)->index(at + static_cast<int>(pasted.size()) - 1, splitModel(sheet)->columnCount() - 1));
    sheet.Split_Table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    splitSyncUI(sheet);
}

// ---- Completion -------------------------------------------------------------------------------------------------

namespace {

// Where a split line keeps the list of each kind and the text it was built for.
QString lineListKey(Kind kind)
{
    // These keys live in the same dictionary as the line's own values. resetLists has to remove
    // whatever listFor puts under them.
    return kind == ToFromKind ? QStringLiteral("entrySheetToFroms")
        : kind == DescriptionKind ? QStringLiteral("entrySheetDescriptions")
                                  : QStringLiteral("entrySheetCategories");
}

QString lineLastKey(Kind kind)
{
    return kind == ToFromKind ? QStringLiteral("lastEntrySheetToFromsStringToMatch")
        : kind == DescriptionKind ? QStringLiteral("lastEntrySheetDescriptionsStringToMatch")
                                  : QStringLiteral("lastEntrySheetCategoriesStringToMatch");
}

} // namespace

// Drops the lists of the sheet's boxes and of the split lines together with the texts they were
// built for. Needed whenever a text that feeds them changes; the next listFor builds them anew.
void LGRImportPreviewSheets::resetLists()
{
    m_toFroms.reset();
    m_descriptions.reset();
    m_categories.reset();
    m_lastToFroms.reset();
    m_lastDescriptions.reset();
    m_lastCategories.reset();
    if (m_lines)
        for (QVariantMap& line : *m_lines)
            for (Kind kind : { ToFromKind, DescriptionKind, CategoryKind }) {
                line.remove(lineListKey(kind));
                line.remove(lineLastKey(kind));
            }
}

// Null for the sheet's own boxes, and for a cell whose row is no longer among the lines. The
// pointer is good only until lines are added or removed.
QVariantMap* LGRImportPreviewSheets::splitLineOfCell(const QKComboBoxCell* cell)
{
    const int row = LGRSplitLines::lineOfControl(cell);
    if (!m_lines || row < 0 || row >= m_lines->size())
        return nullptr;
    return &(*m_lines)[row];
}

// The one source of suggestions for all boxes. With a text it builds the list matching that text
// and remembers it; with null it asks for the list as it stands, which is how the box reads its
// count and rows.
QStringList LGRImportPreviewSheets::listFor(QKComboBoxCell* cell, const QString* text)
{
    const Kind kind = kindOf(cell);
    LGREntrySheet* sheet = openSheet();
    if (kind == NoKind || !sheet)
        return {};
    LGRImportPreviewController::CompletionSources sources;
    sources.editing = true;
    sources.debit = sheet->isDebit();
    const QString key = kind == ToFromKind ? kToFrom : kind == DescriptionKind ? kDescription : kCategory;
    // The sheet's own box of that kind, unless it is being typed into; a split line's cell reads the box too.
    QKComboBoxCell* box = kind == ToFromKind ? sheet->Party_Box
        : kind == DescriptionKind            ? sheet->Description_Box
                                             : static_cast<QKComboBoxCell*>(sheet->Category_Box);
    // The box being typed into is left out so that a half-typed word is not offered as a
    // suggestion.
    if (!box->hasFocus())
        sources.fieldValue = box->text();
    for (const QVariantMap& line : m_lines.value_or(QList<QVariantMap>()))
        sources.splitLineTexts.append(line.value(key).toString());
    const std::optional<QString> typed = text ? std::optional<QString>(*text) : std::nullopt;
    // A split line's cell keeps its lists in its line; the sheet's boxes share the sheet's.
    QVariantMap* line = splitLineOfCell(cell);
    // Copies of what the line holds, which is why a new list is written back into the line below.
    // The sheet's own lists are members and are changed in place through the references.
    std::optional<QStringList> lineCache;
    std::optional<QString> lineLast;
    if (line && line->contains(lineListKey(kind))) {
        lineCache = line->value(lineListKey(kind)).toStringList();
        if (line->contains(lineLastKey(kind)))
            lineLast = line->value(lineLastKey(kind)).toString();
    }
    std::optional<QStringList>& cache = line ? lineCache
        : kind == ToFromKind                 ? m_toFroms
        : kind == DescriptionKind            ? m_descriptions
                                             : m_categories;
    std::optional<QString>& last = line ? lineLast
        : kind == ToFromKind            ? m_lastToFroms
        : kind == DescriptionKind       ? m_lastDescriptions
                                        : m_lastCategories;
    const QStringList list = kind == ToFromKind ? m_preview.entrySheetToFroms(typed, last, cache, sources)
        : kind == DescriptionKind               ? m_preview.entrySheetDescriptions(typed, last, cache, sources)
                                                : m_preview.entrySheetCategories(typed, last, cache, sources);
    // A call without a text stores its list only if there was none. Reading the rows of an open
    // list thus does not replace the one built for the typed text.
    if (typed || !cache) {
        cache = list;
        last = typed.value_or(QString());
        if (line) {
            line->insert(lineListKey(kind), list);
            line->insert(lineLastKey(kind), *last);
        }
    }
    return list;
}

std::optional<int> LGRImportPreviewSheets::numberOfItemsInComboBoxCell(QKComboBoxCell* cell)
{
    // Count, rows and the index search ask with the same null text, so that they speak of the same
    // list.
    return static_cast<int>(listFor(cell, nullptr).size());
}

std::optional<QVariant> LGRImportPreviewSheets::objectValueForItemAtIndex(QKComboBoxCell* cell, int index)
{
    const QStringList list = listFor(cell, nullptr);
    return QVariant(list.value(index));
}

std::optional<QString> LGRImportPreviewSheets::completedString(QKComboBoxCell* cell, const QString& typed)
{
    const auto completed
        = LGRImportPreviewController::completedString(listFor(cell, nullptr), typed, kindOf(cell) == CategoryKind);
    // A box with no match completes to nothing; a split line's cell keeps what was typed.
    return completed.value_or(splitLineOfCell(cell) ? typed : QString(""));
}

std::optional<int> LGRImportPreviewSheets::indexOfItemWithStringValue(QKComboBoxCell* cell, const QString& text)
{
    const QStringList list = listFor(cell, nullptr);
    // Headers are skipped, or a text that happens to equal one would select a row that is no item.
    // -1 means not found.
    for (int i = 0; i < list.size(); ++i)
        if (!LGRImportPreviewController::isHeader(list.at(i)) && list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<int> LGRImportPreviewSheets::indentationForItemAtIndex(QKComboBoxCell* cell, int index)
{
    // Items sit under their headers only in a grouped list (one built for a typed text).
    const QStringList list = LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus()
        ? listFor(cell, nullptr) : QStringList();
    const bool grouped = !list.isEmpty() && LGRImportPreviewController::isHeader(list.first());
    // Items of a grouped list are indented by 8; headers, plain lists and an index out of range
    // give 0.
    return grouped && index >= 0 && index < list.size() && !LGRImportPreviewController::isHeader(list.at(index)) ? 8 : 0;
}

std::optional<bool> LGRImportPreviewSheets::comboBoxCellShouldAutomaticallyPopUp(QKComboBoxCell* cell)
{
    // A box without the focus does not open, so texts set by the program pop up nothing.
    if (!LGRPreferences::sharedPreferences()->automaticallyPopUpEntryDetailMenus() || !cell->hasFocus())
        return false;
    // A search that found nothing ("No items matching" alone) does not open the list by itself.
    const QStringList list = listFor(cell, nullptr);
    return !(list.size() == 1 && LGRImportPreviewController::isHeader(list.first()));
}

std::optional<bool> LGRImportPreviewSheets::comboBoxCellShouldAutomaticallyDismiss(QKComboBoxCell* cell)
{
    // The exact opposite of the test for popping up, so a list closes as soon as it would no
    // longer have opened, for instance when the search finds nothing.
    return !comboBoxCellShouldAutomaticallyPopUp(cell).value_or(true);
}

void LGRImportPreviewSheets::comboBoxCellWillPopUp(QKComboBoxCell* cell)
{
    QString typed = LGREntrySheetBoxes::typedPart(cell);
    if (kindOf(cell) != NoKind) {
        // The items matching what is typed when asked for, else the whole list.
        const bool matching = LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus();
        listFor(cell, matching ? &typed : nullptr);
        // The list's rows are read again: a cell made after its list was built has none yet.
        cell->reloadData();
    }
    cell->setSubstringToHighlight(typed);
}

void LGRImportPreviewSheets::textEdited(QKComboBoxCell* cell)
{
    const Kind kind = kindOf(cell);
    if (kind == NoKind)
        return;
    // A box completes "Auto:" only when the text grew past the one its list was built for; a cell on every change.
    if (kind == CategoryKind && cell->text().endsWith(QLatin1Char(':'))
        && (splitLineOfCell(cell) || cell->text().size() > m_lastCategories.value_or(QString()).size())) {
        // "Auto:" completes to the first category starting with "Auto", followed by ":".
        const auto completed = LGRImportPreviewController::completedString(listFor(cell, nullptr), cell->text(), true);
        // Set only when it differs, so that a text already complete is not written again while the
        // user is typing.
        if (completed && *completed != cell->text())
            cell->setText(*completed);
    }
    QString typed = LGREntrySheetBoxes::typedPart(cell);
    // Brings the typed text into the form in which setData stores a category, so that the two are
    // compared alike.
    if (kind == CategoryKind)
        typed = LGREntrySheetCompletion::categoryMatchText(typed);
    if (LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus()) {
        // Building the list for the typed text comes first; reloadData then makes the box read the
        // rows that were just stored.
        listFor(cell, &typed);
        cell->reloadData();
    }
    cell->setSubstringToHighlight(typed);
}

// ---- Replace offer ----------------------------------------------------------------------------------------------

namespace {
// Unlike kindOf, this leaves the category out: it yields None, and
// entryDetailComboBoxCellDidReplaceWithString then does nothing.
LGRImportEntryDetailKind detailKind(const LGREntryDetailComboBoxCell* cell)
{
    switch (cell ? cell->property("tag").toInt() : 0) {
    case ToFromKind:
        return LGRImportEntryDetailKind::ToFrom;
    case DescriptionKind:
        return LGRImportEntryDetailKind::Description;
    default:
        return LGRImportEntryDetailKind::None;
    }
}
} // namespace

std::optional<bool> LGRImportPreviewSheets::shouldPresentReplaceOptionForString(
    const QString& text, LGREntryDetailComboBoxCell* cell)
{
    return m_preview.shouldPresentReplaceOption(detailKind(cell), text);
}

std::optional<QString> LGRImportPreviewSheets::replaceMessageForEntryDetailComboBoxCell(
    LGREntryDetailComboBoxCell*, const QString& text)
{
    return LGRImportPreviewController::replaceMessage(text);
}

std::optional<QString> LGRImportPreviewSheets::replaceButtonToolTipForEntryDetailComboBoxCell(
    LGREntryDetailComboBoxCell*, const QString& text)
{
    return LGRImportPreviewController::replaceToolTip(text);
}

void LGRImportPreviewSheets::entryDetailComboBoxCellDidReplaceWithString(LGREntryDetailComboBoxCell* cell, const QString& text)
{
    const LGRImportEntryDetailKind kind = detailKind(cell);
    if (kind == LGRImportEntryDetailKind::None)
        return;
    const QString question = LGRImportPreviewController::replaceConfirmationStatement(kind, text);
    // Errors appear over the open sheet, or over the preview window if none is open.
    QWidget* window = openSheet() ? static_cast<QWidget*>(openSheet()) : m_host.previewWindow();
    if (!LGREntryDetailComboBoxCell::confirmReplacement(question))
        return;
    // The open sheet's lines are passed along because they are working copies apart from the
    // entries. If this fails, the box keeps its text and the lists stay.
    if (!LGRRunShowingErrors(window, [&] { return m_preview.replaceEntryDetail(kind, text, editLines()); }))
        return;
    cell->setText(text);
    // The lists may still offer the replaced text, and the table may still show it.
    resetLists();
    if (LGREntrySheet* sheet = openSheet())
        splitModel(*sheet)->reload();
}

// ---- Keys -------------------------------------------------------------------------------------------------------

bool LGRImportPreviewSheets::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        auto* sheet = qobject_cast<LGREntrySheet*>(watched);
        // Ctrl+1 gives tag 0, Ctrl+2 tag 1 (the split lines) and Ctrl+3 tag 2. Changing tabs this
        // way passes the same checks as a click on the control, and the key is used up even if the
        // tab refuses to change.
        if (sheet && press->modifiers() == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_3) {
            if (openSheet() == sheet) {
                sheet->Mode_Control->selectSegmentWithTag(key - Qt::Key_1);
                modeControl(*sheet);
            }
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        LGREntrySheet* sheet = openSheet();
        // Only the empty area counts. A double click on a cell goes on to the table, which handles
        // it itself.
        if (sheet && watched == sheet->Split_Table->viewport()
            && !sheet->Split_Table->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
            splitAddLineItem(*sheet);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
