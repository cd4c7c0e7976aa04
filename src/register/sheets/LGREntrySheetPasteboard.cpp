// Copy and paste of split lines between split tables (of this sheet, the other sheet or another document's). What
// comes from the clipboard is outside input: only the five known keys are taken, each of its own type, texts of a
// bounded length and amounts that are finite numbers, rounded to cents.
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWPropertyList.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSplitTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUuid>
#include <cmath>

using namespace LGRSplitLineKeys;

namespace {

// One value per running application process.
QString uniqueProcessIdentifier()
{
    // Created on the first call and kept until the process ends, so every copy made in one run
    // carries the same value.
    static const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return identifier;
}

// Counted in QString's UTF-16 units, not in bytes.
constexpr qsizetype longestText = 4096;

// Tests the stored type instead of converting: a number 12 under a text key gives an empty text,
// not "12". A missing key gives an empty text as well.
QString textOf(const QVariantMap& line, const QString& key)
{
    const QVariant value = line.value(key);
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("");
    return value.toString().left(longestText);
}

// Accepts numeric types only, so the text "12" or a boolean yields no value. The finite and size
// tests come before rounding. Callers choose the fallback: 0 for the amount, the line's amount for
// the exchanged one.
std::optional<double> amountOf(const QVariantMap& line, const QString& key)
{
    const QVariant value = line.value(key);
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::ULongLong && type != QMetaType::Int)
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > 1e13)
        return std::nullopt;
    return QKRoundToCents(number);
}

} // namespace

// Both the writer and the reader use this name, and a paste finds no lines under any other.
const QString LGREntrySheetsController::splitLineItemDataType = QStringLiteral("com.orlix.ledgerwick.splitlineitemdata");

bool LGREntrySheetsController::canCopySplitLines(const LGREntrySheet& sheet) const
{
    // The table's own window: a schedule sheet shows the entry sheet's table inside itself.
    return editEntryDictionary && editSheet() == &sheet && sheet.Split_Table->isActiveWindow()
        && sheet.Split_Table->selectionModel()->hasSelection();
}

void LGREntrySheetsController::copySplitLines(LGREntrySheet& sheet)
{
    if (!canCopySplitLines(sheet))
        return;
    QList<QVariantMap> items;
    QList<int> rows;
    // selectedRows() doesn't promise table order, so the rows are sorted: selecting row 5 and then
    // row 2 still copies row 2 first. Rows without a stored line are skipped.
    for (const QModelIndex& index : sheet.Split_Table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (row >= 0 && row < editEntryDictionary->splitLineItems.size())
            items.append(editEntryDictionary->splitLineItems.at(row));
    auto* data = new QMimeData;
    addSplitLineItemsToPasteboard(items, sheet.Split_Table, data);
    // Nothing was written, which happens when no selected row had a stored line. The clipboard
    // then keeps its earlier content, and the data must be deleted here because only setMimeData()
    // hands its ownership to the clipboard.
    if (data->formats().isEmpty()) {
        delete data;
        return;
    }
    QApplication::clipboard()->setMimeData(data);
}

// Writes the lines in the private format and, if there is a table, its selection as plain text for
// other programs. Without items the pasteboard isn't even cleared, which copySplitLines uses to
// recognise an empty copy.
void LGREntrySheetsController::addSplitLineItemsToPasteboard(
    const QList<QVariantMap>& items, const VELMTableView* table, QMimeData* pasteboard) const
{
    if (items.isEmpty() || !pasteboard)
        return;
    pasteboard->clear();
    // The version, document and session entries accompany the lines; splitLineItemsFromPasteboard
    // reads none of them.
    pasteboard->setData(QStringLiteral("com.orlix.ledgerwick.versiondata"),
        LWPropertyList::toXMLData(QVariant(qint64(1))).value_or(QByteArray()));
    pasteboard->setData(QStringLiteral("com.orlix.ledgerwick.documentiddata"),
        document() ? document()->documentID().toUtf8() : QByteArray());
    pasteboard->setData(QStringLiteral("com.orlix.ledgerwick.sessioniddata"), uniqueProcessIdentifier().toUtf8());
    if (table) {
        const QString text = table->stringFromSelection();
        if (!text.isEmpty())
            pasteboard->setText(text);
    }
    // Only the line's own keys travel; the completion caches stay with the sheet.
    QVariantList lines;
    // The category is written even when empty, while an empty description or party is left out;
    // the reader turns a missing key back into an empty text. A line without an exchanged amount
    // gets its own amount there, so -25 travels as -25 in both.
    for (const QVariantMap& item : items) {
        QVariantMap line;
        line.insert(category, item.value(category).toString());
        for (const QString& key : { description, toFrom })
            if (!item.value(key).toString().isEmpty())
                line.insert(key, item.value(key).toString());
        line.insert(amount, item.value(amount).toDouble());
        line.insert(exchangedAmount, item.value(exchangedAmount, item.value(amount)).toDouble());
        lines.append(line);
    }
    // If the conversion fails the format is missing, and a paste finds no lines.
    if (auto data = LWPropertyList::toXMLData(lines))
        pasteboard->setData(splitLineItemDataType, *data);
}

// Rebuilds each line from the known keys, so other keys never reach the sheet. A missing format,
// unreadable data or anything but a list gives an empty result. An element that isn't a map is
// skipped without losing the rest.
QList<QVariantMap> LGREntrySheetsController::splitLineItemsFromPasteboard(const QMimeData* pasteboard, bool exchangedShown)
{
    QList<QVariantMap> lines;
    if (!pasteboard || !pasteboard->hasFormat(splitLineItemDataType))
        return lines;
    const std::optional<QVariant> read
        = LWPropertyList::readData(pasteboard->data(splitLineItemDataType), LWPropertyList::Strict);
    if (!read || read->typeId() != QMetaType::QVariantList)
        return lines;
    for (const QVariant& element : read->toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap item = element.toMap();
        QVariantMap line;
        line.insert(category, textOf(item, category));
        line.insert(toFrom, textOf(item, toFrom));
        line.insert(description, textOf(item, description));
        // An unusable amount becomes 0 and the line is kept. For an amount of 20 and an exchanged
        // amount of 18.5, the line gets 18.5 if the column is shown and 20 if not; with the column
        // shown but no usable exchanged amount it gets 20.
        const double lineAmount = amountOf(item, amount).value_or(0.0);
        line.insert(amount, lineAmount);
        // Without an exchanged-amount column the line exchanges at its own amount, as a typed line does.
        line.insert(exchangedAmount, exchangedShown ? amountOf(item, exchangedAmount).value_or(lineAmount) : lineAmount);
        lines.append(line);
    }
    return lines;
}

// Converts a line's amount at the sheet's rate. There is no value without a partner account or
// when the currencies are the same, and the caller then keeps the line's own amount.
std::optional<double> LGREntrySheetsController::sheetExchangedAmount(double lineAmount) const
{
    if (!editEntry || !editEntry->account() || !editEntryDictionary || !editEntryDictionary->linkedAccount
        || !currenciesDiffer())
        return std::nullopt;
    const auto source = editEntry->account()->currency();
    const auto target = editEntryDictionary->linkedAccount->currency();
    // Without a stored rate the two currencies' rates are divided: 1.0 for the source and 1.25 for
    // the target give 0.8, so 100 becomes 80 in mode 1. A stored rate of 1.25 in mode 0 divides
    // instead and also gives 80.
    double rate = editEntryDictionary->currencyExchangeRate.value_or(
        source && target && target->rate() != 0 ? source->rate() / target->rate() : 1.0);
    // A zero, negative or non-finite rate would spoil the result or divide by zero, so the amount
    // is then taken one to one.
    if (!std::isfinite(rate) || rate <= 0.0)
        rate = 1.0;
    // Mode 0 reads the rate as source units per target unit, mode 1 the other way round (as the calculator does).
    const double exchanged = editEntryDictionary->currencyExchangeRateMode.value_or(1) == 0 ? lineAmount / rate
                                                                                             : lineAmount * rate;
    return QKRoundToCents(exchanged);
}

bool LGREntrySheetsController::canPasteSplitLines(const LGREntrySheet& sheet) const
{
    if (!editEntryDictionary || !editEntry || editSheet() != &sheet || !sheet.Split_Table->isActiveWindow())
        return false;
    // A working schedule is never reconciled, and its transfer has no partner entry yet.
    if (!servesSchedules && (editEntry->reconciled() || editEntry->isLinked() || lockedByReconciliation()))
        return false;
    // Only whether there are lines matters here, so the exchanged column is passed as hidden and
    // the parsed lines are dropped.
    return !splitLineItemsFromPasteboard(QApplication::clipboard()->mimeData(), false).isEmpty();
}

void LGREntrySheetsController::pasteSplitLines(LGREntrySheet& sheet)
{
    if (!canPasteSplitLines(sheet))
        return;
    pasteSplitLinesFrom(sheet, QApplication::clipboard()->mimeData());
}

// Inserts the lines of any pasteboard as one block and selects them. Of canPasteSplitLines'
// conditions it repeats only the dictionary and the reconciliation lock; the window, the entry's
// own reconciled state and its link are checked by pasteSplitLines beforehand.
void LGREntrySheetsController::pasteSplitLinesFrom(LGREntrySheet& sheet, const QMimeData* pasteboard)
{
    if (!editEntryDictionary || (!servesSchedules && lockedByReconciliation()))
        return;
    LGRSplitTableModel* model = splitModel(sheet);
    QList<QVariantMap> lines = splitLineItemsFromPasteboard(pasteboard, model->showsExchangedColumn());
    if (lines.isEmpty())
        return;
    // A schedule's transfer exchanges at the rate its sheet shows: the copied lines' own exchanged amounts were made
    // for whatever currency their sheet had.
    if (servesSchedules && model->showsExchangedColumn()) {
        for (QVariantMap& line : lines) {
            const double lineAmount = line.value(amount).toDouble();
            line.insert(exchangedAmount, sheetExchangedAmount(lineAmount).value_or(lineAmount));
        }
    }
    // The block goes below the lowest selected row, or to the end without a selection. With five
    // lines and rows 1 and 3 selected it starts at 4; a selected row past the last line is capped
    // to 5.
    int at = static_cast<int>(editEntryDictionary->splitLineItems.size());
    const QModelIndexList selected = sheet.Split_Table->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        at = 0;
        for (const QModelIndex& index : selected)
            at = std::max(at, index.row() + 1);
        at = std::min(at, static_cast<int>(editEntryDictionary->splitLineItems.size()));
    }
    // Adding i keeps the copied order; inserting each line at the same position would reverse it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        editEntryDictionary->splitLineItems.insert(at + i, lines.at(i));
    Split_UpdateTotal(sheet);
    resetEntrySheetLists();
    // The model is given only a position and a count, the lines having gone into the dictionary
    // first. The selection must follow this call, since the new rows have no indexes before it.
    model->insertLines(at, static_cast<int>(lines.size()));
    // The range includes its last row: two lines pasted at 4 select rows 4 and 5. The list isn't
    // empty here, so the end never lies before the start.
    QItemSelection pasted(model->index(at, 0), model->index(at + static_cast<int>(lines.size()) - 1, model->columnCount() - 1));
    sheet.Split_Table->selectionModel()->select(pasted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Split_SyncUI(sheet);
}
