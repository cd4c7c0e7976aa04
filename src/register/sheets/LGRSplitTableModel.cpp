/*
 * Turns an entry sheet's split lines, dictionaries held by the sheets controller, into an editable
 * table. The model keeps no rows of its own: it reads and writes the controller's list, so code
 * that adds or removes lines must also tell the model through insertLines, removeLine or reload.
 * The delegate makes the control for a cell, fills it from the model and, when editing ends, hands
 * its text to setData and then to the didStore hook. Amounts are stored signed and are turned for
 * a debit sheet on the way out and back in.
 */
#include "register/sheets/LGRSplitTableModel.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/QKRounding.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "interface/controls/QKTableRowControls.h"
#include "interface/controls/QKTextField.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

using namespace LGRSplitLineKeys;

QVariantMap LGRSplitLines::newLine()
{
    // Both amounts start as 0.0 and not as missing keys, so data() formats a zero for them; for a
    // missing key it gives an empty cell.
    return { { category, QStringLiteral("") }, { toFrom, QStringLiteral("") }, { description, QStringLiteral("") },
        { amount, 0.0 }, { exchangedAmount, 0.0 } };
}

bool LGRSplitLines::isEmptyLine(const QVariantMap& line)
{
    for (const QString& key : { category, toFrom, description })
        if (!line.value(key).toString().trimmed().isEmpty())
            return false;
    // A line whose only content is a refused amount text counts as filled, so withoutEmptyLines
    // keeps it and firstRefusedAmount can still find it.
    for (const QString& column : { amount, exchangedAmount })
        if (line.contains(refusedTextKey(column)))
            return false;
    return line.value(amount).toDouble() == 0.0 && line.value(exchangedAmount).toDouble() == 0.0;
}

void LGRSplitLines::showRefusedCell(VELMViewBasedTableView* table, const QModelIndex& index)
{
    if (!table || !index.isValid())
        return;
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(index);
    // The control is asked for only once editRowControl has answered true; otherwise the row stays
    // selected and no tooltip appears.
    if (!table->editRowControl(index))
        return;
    QWidget* cell = table->rowControlAt(index)->rowControlWidget();
    QToolTip::showText(cell->mapToGlobal(QPoint(0, cell->height())), cell->toolTip(), cell);
}

void LGRSplitLines::showWhyNotEditable(VELMViewBasedTableView* table, const QModelIndex& index)
{
    // Works only on cells whose flags lack ItemIsEditable. In LGRSplitTableModel, data() gives a
    // tooltip under the same two locks that flags() checks, so a locked cell has a reason to show.
    if (!table || !index.isValid() || index.flags().testFlag(Qt::ItemIsEditable))
        return;
    const QString why = index.data(Qt::ToolTipRole).toString();
    const QRect cell = table->visualRect(index);
    // visualRect answers in viewport coordinates, so the viewport and not the table maps the
    // corner to the screen.
    if (!why.isEmpty())
        QToolTip::showText(table->viewport()->mapToGlobal(cell.bottomLeft()), why, table->viewport());
}

QString LGRSplitLines::refusedTextKey(const QString& column)
{
    // "amount" gives "amountRefusedText", a key beside the column's own, so the last readable
    // amount stays untouched while the refused text waits.
    return column + QStringLiteral("RefusedText");
}

std::optional<std::pair<int, QString>> LGRSplitLines::firstRefusedAmount(const QList<QVariantMap>& lines)
{
    // Rows are searched from the top and, within a row, the amount before the exchanged amount, so
    // the user is led to the first such cell in reading order.
    for (qsizetype row = 0; row < lines.size(); ++row)
        for (const QString& column : { amount, exchangedAmount })
            if (lines[row].contains(refusedTextKey(column)))
                return std::pair { static_cast<int>(row), column };
    return std::nullopt;
}

// The kept lines stay in order but their indexes may shift: of rows 0, 1 and 2 with row 1 empty,
// old row 2 becomes index 1. Row numbers of the table must not be used on the result.
QList<QVariantMap> LGRSplitLines::withoutEmptyLines(const QList<QVariantMap>& lines)
{
    QList<QVariantMap> kept;
    for (const QVariantMap& line : lines)
        if (!isEmptyLine(line))
            kept.append(line);
    return kept;
}

QString LGRSplitLines::categoryForPayee(
    const QList<QVariantMap>& lines, int row, const QString& payee, const LGREntrySheet& sheet)
{
    // Going upwards lets the latest line win: when row 2 asks for a payee that row 0 files under
    // Travel and row 1 under Food, the answer is Food. The asking row is skipped so that it can't
    // answer for itself.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (i == row)
            continue;
        const QString other = lines[i].value(toFrom).toString();
        const QString otherCategory = lines[i].value(category).toString();
        if (!other.isEmpty() && QString::compare(other, payee, Qt::CaseInsensitive) == 0 && !otherCategory.isEmpty())
            return otherCategory;
    }
    if (QString::compare(sheet.Party_Box->text(), payee, Qt::CaseInsensitive) == 0 && !sheet.Category_Box->text().isEmpty())
        return sheet.Category_Box->text();
    return QString();
}

// The sheet is also the QObject parent and deletes the model with itself; the controller is only
// borrowed and must stay valid while the model is in use.
LGRSplitTableModel::LGRSplitTableModel(LGREntrySheetsController* controller, LGREntrySheet* sheet)
    : QAbstractTableModel(sheet)
    , controller(controller)
    , sheet(sheet)
{
}

QStringList LGRSplitTableModel::columnIdentifiers() const
{
    // This order is the column order that both lookups below follow. The exchanged amount has to
    // stay last, because setShowsExchangedColumn announces it at index 4.
    QStringList columns { category, toFrom, description, amount };
    if (exchangedShown)
        columns.append(exchangedAmount);
    return columns;
}

QString LGRSplitTableModel::identifierOfColumn(int column) const
{
    // value() gives an empty string for a column out of range, where at() would assert.
    return columnIdentifiers().value(column);
}

int LGRSplitTableModel::columnOfIdentifier(const QString& identifier) const
{
    // The answer is -1 for an identifier that isn't shown, such as the exchanged amount while its
    // column is hidden.
    return static_cast<int>(columnIdentifiers().indexOf(identifier));
}

void LGRSplitTableModel::setShowsExchangedColumn(bool shown)
{
    if (shown == exchangedShown)
        return;
    if (shown) {
        // The flag changes between begin and end because columnCount() is derived from it: views
        // must see 4 columns before the insertion and 5 after. Removal below mirrors this.
        beginInsertColumns(QModelIndex(), 4, 4);
        exchangedShown = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), 4, 4);
        exchangedShown = false;
        endRemoveColumns();
    }
}

void LGRSplitTableModel::reload()
{
    // An empty reset changes no line; it makes views drop their selection and persistent indexes
    // and read everything again.
    beginResetModel();
    endResetModel();
}

void LGRSplitTableModel::insertLines(int first, int count)
{
    // Qt wants the last row inclusive: two lines from row 3 are announced as rows 3 to 4. The
    // count must be at least 1.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    endInsertRows();
}

void LGRSplitTableModel::removeLine(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
}

int LGRSplitTableModel::rowCount(const QModelIndex& parent) const
{
    // The controller has one dictionary for the sheet being edited, so the model of another sheet
    // shows no rows instead of foreign lines. data() and setData() also rely on this zero before
    // they dereference the dictionary.
    if (parent.isValid() || !controller->editEntryDictionary || controller->editSheet() != sheet)
        return 0;
    return static_cast<int>(controller->editEntryDictionary->splitLineItems.size());
}

int LGRSplitTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnIdentifiers().size());
}

QVariant LGRSplitTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QVariantMap& line = controller->editEntryDictionary->splitLineItems.at(index.row());
    const QString column = identifierOfColumn(index.column());
    const bool isAmount = column == amount || column == exchangedAmount;
    // A line holding -40.0 shows as 40.0 on a debit sheet and as -40.0 on a deposit sheet.
    const double sign = sheet->isDebit() ? -1.0 : 1.0;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (!isAmount)
            return line.value(column).toString();
        // What is no amount stays in its cell as typed until an amount replaces it.
        if (line.contains(LGRSplitLines::refusedTextKey(column)))
            return line.value(LGRSplitLines::refusedTextKey(column)).toString();
        if (!line.contains(column))
            return QString();
        const double value = line.value(column).toDouble() * sign;
        const auto formatter = column == amount ? controller->accountFormatter() : controller->otherFormatter();
        if (role == Qt::EditRole) {
            // The editing text comes from the formatter's own editing formatter; when either is
            // missing, two fixed decimals take its place.
            if (formatter && formatter->editingFormatter())
                return formatter->editingFormatter()->stringFromNumber(value);
            return QString::number(value, 'f', 2);
        }
        return formatter ? formatter->stringFromNumber(value) : QString::number(value, 'f', 2);
    }
    if (role == Qt::TextAlignmentRole)
        return isAmount ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole) {
        // Every column of the row is coloured by the stored amount, not by the turned one on
        // screen. At exactly zero the sign says nothing, so the kind of sheet decides.
        const double stored = line.value(amount).toDouble();
        const bool debitColour = stored < 0 || (stored == 0 && sheet->isDebit());
        return LGRAmountColour(debitColour);
    }
    if (role == Qt::ToolTipRole && column == amount && controller->lockedByReconciliation())
        return tr("This Entry is reconciled so its amounts can't be changed.");
    if (role == Qt::ToolTipRole && column == exchangedAmount && controller->partnerReconciled())
        return tr("This Transfer Entry's linked Entry is reconciled so its exchanged amounts can't be changed.");
    return {};
}

bool LGRSplitTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return false;
    QVariantMap& line = controller->editEntryDictionary->splitLineItems[index.row()];
    const QString column = identifierOfColumn(index.column());
    const QString text = value.toString();
    const double sign = sheet->isDebit() ? -1.0 : 1.0;
    if (column == category || column == description || column == toFrom) {
        line.insert(column, column == category ? LGREntrySheetCompletion::categoryMatchText(text) : text);
        if (column == category)
            controller->resetEntrySheetCategories();
        else if (column == description)
            controller->resetEntrySheetDescriptions();
        else
            controller->resetEntrySheetToFroms();
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if (column == amount || column == exchangedAmount) {
        // A reconciled entry's amounts are locked, and so are those of a transfer whose partner is reconciled; the
        // exchanged amounts only by the partner.
        if (column == amount ? controller->lockedByReconciliation() : controller->partnerReconciled())
            return false;
        const std::optional<double> number = LGREntrySheetsController::amountFromText(
            column == amount ? controller->accountFormatter() : controller->otherFormatter(), text);
        // Text that is no amount is kept with the line, its amount unchanged: OK and leaving the tab stop at it.
        if (!number) {
            // The answer is true because the line did change, even though no amount was stored.
            line.insert(LGRSplitLines::refusedTextKey(column), text);
            Q_EMIT dataChanged(index, index);
            return true;
        }
        // With this key left in place data() would go on showing the old text and
        // firstRefusedAmount would go on finding the cell.
        line.remove(LGRSplitLines::refusedTextKey(column));
        // The sign is the one data() uses, so the two cancel out: 82.17 typed on a debit sheet is
        // stored as -82.17 and shown as 82.17 again.
        const double stored = QKRoundToCents(*number * sign);
        line.insert(column, stored);
        if (column == amount) {
            // While the exchanged column is hidden the exchanged amount simply follows the amount.
            // Once the column is shown the two are edited separately, and a new amount leaves the
            // exchanged one alone.
            if (!exchangedShown)
                line.insert(exchangedAmount, stored);
            controller->Split_UpdateTotal(*sheet);
            controller->resetEntrySheetLists();
        }
        // The whole row is announced, since a new amount can change the text colour of every
        // column and the exchanged amount too.
        Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
        return true;
    }
    return false;
}

Qt::ItemFlags LGRSplitTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QString column = identifierOfColumn(index.column());
    const bool locked = column == amount ? controller->lockedByReconciliation()
        : column == exchangedAmount      ? controller->partnerReconciled()
                                         : false;
    // A locked cell loses only its editing flag; it stays enabled and selectable, so the user can
    // still go to it and be told why it is locked.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (locked ? Qt::NoItemFlags : Qt::ItemIsEditable);
}

QVariant LGRSplitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const QString column = identifierOfColumn(section);
    if (role == Qt::DisplayRole) {
        // The kit finds columns by their header text's identifier; the titles are the user's.
        if (column == category)
            return tr("Category");
        if (column == toFrom)
            return sheet->isDebit() ? tr("To") : tr("From");
        if (column == description)
            return tr("Description");
        if (column == amount)
            return tr("Amount");
        if (column == exchangedAmount)
            return tr("Exchanged As");
    }
    // Code can ask for the identifier under this role and need not depend on a translated title.
    if (role == Qt::UserRole)
        return column;
    return {};
}

LGRSplitLineItemDelegate::LGRSplitLineItemDelegate(LGRSplitLineCellHooks hooks, QObject* parent)
    : VELMListItemDelegate(parent)
    , hooks(std::move(hooks))
{
}

// The controller fills three roles at once: data source, box delegate and editing delegate. The
// lambdas capture plain pointers, so both controller and model must outlive this delegate.
LGRSplitLineItemDelegate::LGRSplitLineItemDelegate(
    LGREntrySheetsController* controller, LGRSplitTableModel* model, QObject* parent)
    : LGRSplitLineItemDelegate(
          LGRSplitLineCellHooks { controller, controller, controller,
              [model](int column) { return model->identifierOfColumn(column); },
              [controller](const QString& column) {
                  return column == exchangedAmount ? controller->otherFormatter() : controller->accountFormatter();
              },
              [controller](QKComboBoxCell* box) { controller->comboBoxTextEdited(box); },
              [controller](int row, const QString& column, const QString& text) {
                  if (column != toFrom || controller->autofillDisabled)
                      return;
                  if (LGREntrySheet* sheet = controller->editSheet())
                      controller->Split_ToFrom_Field(*sheet, row, text);
              } },
          parent)
{
}

namespace {

// The to/from and description box of a split line: the entry-detail box made a row control.
class LGRSplitDetailRowComboBox : public QKTableRowComboControl<LGREntryDetailComboBoxCell> {
public:
    explicit LGRSplitDetailRowComboBox(QWidget* parent) : QKTableRowComboControl(parent) { }
};

} // namespace

QWidget* LGRSplitLineItemDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    return createRowControl(parent, index);
}

QWidget* LGRSplitLineItemDelegate::createRowControl(QWidget* parent, const QModelIndex& index) const
{
    const QString column = hooks.identifierOfColumn ? hooks.identifierOfColumn(index.column()) : QString();
    if (column == amount || column == exchangedAmount) {
        auto* field = new QKTableRowViewTextField(parent);
        field->setAlignment(Qt::AlignRight);
        // The editor is given a function and not a formatter, because the currency of the
        // exchanged column depends on the transfer account, which can change while the field
        // exists.
        LGRAmountFieldEditor::sharedEditor()->editField(field, [formatter = hooks.amountFormatter, column] {
            return formatter ? formatter(column) : nullptr;
        });
        return field;
    }
    QKComboBox* box = nullptr;
    if (column == category) {
        box = new QKTableRowViewComboBox(parent);
        box->setProperty("tag", 102);
    } else {
        auto* cell = new LGRSplitDetailRowComboBox(parent);
        cell->setProperty("tag", column == toFrom ? 100 : 101);
        cell->setEditingDelegate(hooks.editingDelegate);
        box = cell;
    }
    // This is the row at creation only. Lines inserted or removed above make it stale, which is
    // why lineOfControl asks the table first.
    box->setProperty("splitRow", index.row());
    box->setUsesDataSource(true);
    box->setDataSource(hooks.dataSource);
    box->setDelegate(hooks.delegate);
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // Both preferences must be on. They are read once for each box, so a later change isn't
    // applied here to boxes that already exist.
    box->setAutomaticallyPopsUp(
        preferences->showMatchingItemsInEntryDetailMenus() && preferences->automaticallyPopUpEntryDetailMenus());
    // textEdited fires for typing but not for setText, so filling the box in setEditorData starts
    // no completion. With the box as context, the connection ends when it is destroyed.
    if (hooks.textEdited)
        QObject::connect(box, &QLineEdit::textEdited, box, [edited = hooks.textEdited, box] { edited(box); });
    return box;
}

QWidget* LGRSplitLineItemDelegate::rowControlForTable(VELMViewBasedTableView* table, const QModelIndex& index)
{
    const auto* lines = table ? qobject_cast<const LGRSplitLineItemDelegate*>(table->itemDelegateForIndex(index)) : nullptr;
    return lines ? lines->createRowControl(table->viewport(), index) : nullptr;
}

int LGRSplitLines::lineOfControl(const QWidget* box)
{
    // Only the combo boxes carry this property; an amount field made by createRowControl has none
    // and gives -1.
    if (!box || !box->property("splitRow").isValid())
        return -1;
    // The row the box's cell has now; the row it was made in only while it lies in no table.
    const auto* table = dynamic_cast<const VELMViewBasedTableView*>(VELMRowControlHost::enclosingHost(box));
    const auto* control = dynamic_cast<const VELMRowControl*>(box);
    if (!table || !control)
        return box->property("splitRow").toInt();
    const QModelIndex index = table->indexOfRowControl(control);
    // A box made in row 3 answers 2 after a line above it is removed, and -1 once the table no
    // longer places it.
    return index.isValid() ? index.row() : -1;
}

void LGRSplitLineItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = qobject_cast<QLineEdit*>(editor);
    if (!field)
        return;
    // A cell whose value may not change (a reconciled entry's amount) takes no keys and says why.
    if (const bool editable = index.flags().testFlag(Qt::ItemIsEditable); editable != field->isEnabled()) {
        // Reached only when the lock has changed, so an ordinary refresh leaves the tooltip alone.
        field->setEnabled(editable);
        field->setToolTip(editable ? QString() : index.data(Qt::ToolTipRole).toString());
    }
    // A control of the row shows the value as the list reads; typing in it, its amount in the editing form.
    const bool shown = dynamic_cast<VELMRowControl*>(editor) && !editor->hasFocus();
    // A refused amount text comes back as typed under both roles, so a refresh doesn't wipe it.
    field->setText(index.data(shown ? Qt::DisplayRole : Qt::EditRole).toString());
}

void LGRSplitLineItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* target, const QModelIndex& index) const
{
    auto* field = qobject_cast<QLineEdit*>(editor);
    if (!field)
        return;
    // The box's end of editing closes its list and takes the list's spelling of a text equal but for case.
    if (auto* box = qobject_cast<QKComboBoxCell*>(editor))
        box->endEditing();
    // The text goes into the model before didStore is told, so a hook that looks at the line finds
    // it up to date.
    target->setData(index, field->text(), Qt::EditRole);
    if (hooks.didStore && hooks.identifierOfColumn)
        hooks.didStore(index.row(), hooks.identifierOfColumn(index.column()), field->text());
}
