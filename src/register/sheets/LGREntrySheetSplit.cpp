// The split tab of the entry sheets: the control states, the totals, adding, removing and clearing lines, the
// checks on leaving the tab, the to/from autofill of a line and converting the lines between currencies.
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "register/sheets/LGRCurrencyExchangeHelper.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"
#include "register/sheets/LGRSplitTableModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <cmath>

using namespace LGRSplitLineKeys;

// Keeps the split table, its totals and its buttons in step with
// editEntryDictionary->splitLineItems, the list of line maps that stands for the split until OK
// stores it. Adding, removing and clearing change that list and the table model together, then end
// in Split_SyncUI, which sets what may be edited and has Split_UpdateTotal write the sums into the
// total, Amount and exchanged fields. Line amounts are stored signed, negative for a debit, and
// are turned for showing. splitTabCanExit refuses lines that can't be stored as they stand, and
// the exchange helper fills in the exchanged amounts line by line.
void LGREntrySheetsController::Split_SyncUI(LGREntrySheet& sheet)
{
    if (!editEntry || !editEntryDictionary)
        return;
    const bool split = isSplit();
    // Here locked means that either half of a transfer is reconciled, while partnerLocked looks at
    // the linked entry alone. The line buttons follow the first, the exchanged amount the second.
    const bool locked = lockedByReconciliation();
    const bool partnerLocked = partnerReconciled();
    // Also true for an entry that is no transfer, because currenciesDiffer needs a linked account
    // before it compares anything.
    const bool sameCurrency = !currenciesDiffer();
    if (split) {
        // With lines present these fields only show sums: Split_UpdateTotal writes them again on
        // every sync, so anything typed here would be lost.
        sheet.Amount_Field->setEnabled(false);
        sheet.Amount_Field->setToolTip(tr("This is a Split Entry so its Amount can't be changed."));
        sheet.Account_Exchanged_Field->setEnabled(false);
        sheet.Account_Exchanged_Field->setToolTip(tr("This is a Split Entry so its Exchanged Amount can't be changed."));
        sheet.Account_ExchangeHelper_Button->setEnabled(false);
    } else {
        // A reconciled partner locks the amount only while both halves keep one currency: then the partner's amount
        // follows this one.
        const bool amountLocked = editEntry->reconciled() || (partnerLocked && sameCurrency);
        sheet.Amount_Field->setEnabled(!amountLocked);
        sheet.Amount_Field->setToolTip(amountLocked
                ? tr("This Entry or its linked Entry is reconciled so its Amount can't be changed.")
                : QString());
        sheet.Account_Exchanged_Field->setEnabled(!partnerLocked);
        sheet.Account_Exchanged_Field->setToolTip(partnerLocked
                ? tr("This Transfer Entry's linked Entry is reconciled so its Exchanged Amount can't be changed.")
                : QString());
        sheet.Account_ExchangeHelper_Button->setEnabled(!partnerLocked);
        // A box that arrives disabled is emptied here, before it is enabled further down. After
        // that the test could no longer tell the two cases apart.
        if (!sheet.Party_Box->isEnabled())
            sheet.Party_Box->clear();
    }
    // Said where the person looks, not only in the Amount's tool tip: a reconciled entry's Amount stays as the
    // statement had it, and a new Date asks first.
    const QString reconciledNote = editEntry->reconciled()
        ? tr("This Entry is reconciled: its Amount can't be changed, and a new Date asks first.")
        : !partnerLocked ? QString()
        : sameCurrency
        ? tr(
            "This Transfer Entry's linked Entry is reconciled: its Amount can't be changed, and a new Date asks first.")
        : tr("This Transfer Entry's linked Entry is reconciled: its Exchanged Amount can't be changed, and a new Date "
             "asks first.");
    sheet.Reconciled_Field->setText(reconciledNote);
    sheet.Reconciled_Field->setVisible(!reconciledNote.isEmpty());
    sheet.Party_Box->reloadData();
    sheet.Party_Box->setEnabled(true);
    sheet.ClearSplit_Button->setEnabled(split && !locked);
    // A Qt view has no selection model until it is given a model, hence the test for null.
    const bool hasSelection = sheet.Split_Table->selectionModel() && sheet.Split_Table->selectionModel()->hasSelection();
    sheet.Split_RemoveLineItem_Button->setEnabled(split && hasSelection && !locked);
    // The helper converts the lines into the linked account's currency, so it needs a linked
    // account whose currency is not the entry's own.
    sheet.Split_ExchangeHelper_Button->setEnabled(split && editEntryDictionary->linkedAccount
        && editEntryDictionary->linkedAccount->currency() != editEntry->account()->currency() && !locked);
    // Does not ask for a split, unlike the other line buttons: adding the first line is what turns
    // a plain entry into one.
    sheet.Split_AddLineItem_Button->setEnabled(!locked);
    Split_UpdateTotal(sheet);
}

// Adds up the stored line values and shows the result. On the debit sheet, lines of -30.00 and
// -12.50 add up to -42.50; the total and the Amount field both show 42.50.
void LGREntrySheetsController::Split_UpdateTotal(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || !editEntry)
        return;
    double amounts = 0.0;
    double exchanged = 0.0;
    for (const QVariantMap& line : editEntryDictionary->splitLineItems) {
        const double value = line.value(amount).toDouble();
        amounts += value;
        exchanged += line.contains(exchangedAmount) ? line.value(exchangedAmount).toDouble()
                                                    : (sheet.isDebit() ? value : 0.0);
    }
    // Sums of binary fractions drift, 0.1 + 0.2 giving 0.30000000000000004, so each sum is brought
    // back to whole cents before it is shown or tested for its sign.
    amounts = QKRoundToCents(amounts);
    exchanged = QKRoundToCents(exchanged);
    const auto formatter = accountFormatter();
    const double shown = sheet.isDebit() ? -amounts : amounts;
    sheet.Split_Total_Field->setText(formatter ? formatter->stringFromNumber(shown) : QString::number(shown, 'f', 2));
    QPalette palette = sheet.Split_Total_Field->palette();
    if (LGRPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals()) {
        // The colour follows the stored sign and not the shown one: a debit total that reads 42.50
        // is still coloured as a negative amount.
        palette.setColor(QPalette::WindowText, LGRAmountColour(amounts < 0, 0.95f));
    } else {
        // The whole palette is replaced, so that a colour set while the preference was on does not
        // stay behind.
        palette = sheet.palette();
    }
    sheet.Split_Total_Field->setPalette(palette);
    // Without lines the Amount belongs to the user and is left alone. That is why ClearSplit has
    // to set the field to zero itself.
    if (!editEntryDictionary->splitLineItems.isEmpty()) {
        const auto positive = editEntry->account()->currency() ? editEntry->account()->currency()->positiveFormatter() : nullptr;
        // The field holds the size of the amount only; readSheet puts the sign back from the side
        // of the sheet. A total on the wrong side of zero would lose its sign here, which is why
        // splitTabCanExit refuses one.
        sheet.Amount_Field->setText(
            positive ? positive->stringFromNumber(std::fabs(amounts)) : QString::number(std::fabs(amounts), 'f', 2));
        setExchangedFieldValue(sheet, std::fabs(exchanged),
            editEntryDictionary->linkedAccount ? editEntryDictionary->linkedAccount->currency()
                                               : editEntry->account()->currency());
    }
}

// Appends an empty line, selects it and opens its first cell. The new row is always the last one,
// so its index is the list's size less one.
void LGREntrySheetsController::Split_AddLineItem(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || lockedByReconciliation())
        return;
    editEntryDictionary->splitLineItems.append(LGRSplitLines::newLine());
    const int row = static_cast<int>(editEntryDictionary->splitLineItems.size()) - 1;
    sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    splitModel(sheet)->insertLines(row, 1);
    sheet.Split_Table->selectRow(row);
    const QModelIndex first = splitModel(sheet)->index(row, 0);
    sheet.Split_Table->setCurrentIndex(first);
    // The table, not the entry sheet: a schedule's sheet shows the entry sheet's split table as its own.
    if (sheet.Split_Table->isVisible())
        sheet.Split_Table->edit(first, QAbstractItemView::AllEditTriggers, nullptr);
    Split_SyncUI(sheet);
}

// Removes the selected lines from the list and the model in step, then selects a neighbour so that
// the button can be pressed again.
void LGREntrySheetsController::Split_RemoveLineItem(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || lockedByReconciliation())
        return;
    QList<int> rows;
    for (const QModelIndex& index : sheet.Split_Table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    // The rows were collected first, because clearing the selection leaves selectedRows empty.
    sheet.Split_Table->clearSelection();
    // An editor inside a row that is about to go loses the focus first, so that its edit ends
    // while the row still exists.
    if (QWidget* focus = QApplication::focusWidget(); focus && sheet.Split_Table->isAncestorOf(focus))
        sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    // Goes from the highest row down, as removing a row shifts those after it. With rows 1 and 3
    // chosen, taking out 3 first leaves 1 where it was.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= 0 && *it < editEntryDictionary->splitLineItems.size()) {
            editEntryDictionary->splitLineItems.removeAt(*it);
            splitModel(sheet)->removeLine(*it);
        }
    }
    resetEntrySheetLists();
    const int remaining = static_cast<int>(editEntryDictionary->splitLineItems.size());
    // After a single removal the line that moved into the gap is selected, or the new last one:
    // removing row 2 of three leaves two lines, and min(2, 1) selects row 1.
    if (rows.size() == 1 && remaining > 0 && !sheet.Split_Table->selectionModel()->hasSelection())
        sheet.Split_Table->selectRow(std::min(rows.first(), remaining - 1));
    Split_SyncUI(sheet);
}

void LGREntrySheetsController::ClearSplit(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || lockedByReconciliation())
        return;
    sheet.Split_Table->clearSelection();
    editEntryDictionary->splitLineItems.clear();
    splitModel(sheet)->reload();
    const auto positive = editEntry->account()->currency() ? editEntry->account()->currency()->positiveFormatter() : nullptr;
    // Split_UpdateTotal leaves the Amount alone when there are no lines, so without this the field
    // would keep the sum of the lines just cleared.
    sheet.Amount_Field->setText(positive ? positive->stringFromNumber(0.0) : QStringLiteral("0.00"));
    Split_SyncUI(sheet);
}

// Answers whether the split tab may be left, and tells the user what stands in the way when it may
// not. Unreadable amounts come first, since signs and totals mean nothing until every amount
// reads.
bool LGREntrySheetsController::splitTabCanExit(LGREntrySheet& sheet)
{
    // Taking the focus ends an open cell edit, so that what was typed is in the lines before they
    // are checked.
    sheet.Split_Table->setFocus(Qt::OtherFocusReason);
    if (!editEntryDictionary)
        return true;
    // A refusal names the line's row and the identifier of its column, from which the model finds
    // the cell to show.
    if (const auto refused = LGRSplitLines::firstRefusedAmount(editEntryDictionary->splitLineItems)) {
        LGRSplitTableModel* model = splitModel(sheet);
        LGRSplitLines::showRefusedCell(
            sheet.Split_Table, model->index(refused->first, model->columnOfIdentifier(refused->second)));
        return false;
    }
    const bool differ = currenciesDiffer();
    double amounts = 0.0;
    double exchanged = 0.0;
    for (const QVariantMap& line : editEntryDictionary->splitLineItems) {
        const double a = line.value(amount).toDouble();
        const double e = line.value(exchangedAmount).toDouble();
        // A zero on either side passes: 20.00 with an exchanged 0.00 is accepted, while -20.00
        // with 18.00 is refused. Within one currency the exchanged amounts are not compared at
        // all.
        if (differ && ((a < 0 && e > 0) || (a > 0 && e < 0))) {
            showAlert(tr("One or more Split line items contains an Amount that is not of the same sign as its "
                         "Exchanged Amount."),
                tr("Amounts and Exchanged Amounts should have matching signs.  Check the Amount and Exchanged Amount "
                   "in each line item to be sure their signs match."));
            return false;
        }
        amounts += a;
        exchanged += e;
    }
    // Both sheets refuse a total shown below zero: the debit sheet shows its stored (negative) totals turned.
    const double shownAmounts = sheet.isDebit() ? -amounts : amounts;
    const double shownExchanged = sheet.isDebit() ? -exchanged : exchanged;
    // The margin lets rounding residue through: 0.3 - 0.1 - 0.2 comes out a hair below zero and
    // must count as zero, while a true -0.01 is still refused.
    if (shownAmounts < -0.001) {
        showAlert(tr("Unable to proceed because the Split Total is less than zero."),
            tr("Check each line item Amount and make sure they total zero or more."));
        return false;
    }
    if (differ && shownExchanged < -0.001) {
        showAlert(tr("Unable to proceed because the Exchanged Total is less than zero."),
            tr("Check each line item Exchanged Amount and make sure they total zero or more."));
        return false;
    }
    return true;
}

// Proposes a category for a line once its payee is entered. A line that already has a category
// keeps it, and an empty payee or the preference being off ends the matter.
void LGREntrySheetsController::Split_ToFrom_Field(LGREntrySheet& sheet, int row, const QString& text)
{
    if (!editEntryDictionary || !LGRPreferences::sharedPreferences()->autofillCategories())
        return;
    auto& lines = editEntryDictionary->splitLineItems;
    if (row < 0 || row >= lines.size() || !lines[row].value(LGRSplitLineKeys::category).toString().isEmpty()
        || text.isEmpty())
        return;
    lines[row].insert(toFrom, text);
    // The lines of this same entry are asked first. Only when they give nothing is the account's
    // history searched, leaving out the entry being edited.
    QString found = LGRSplitLines::categoryForPayee(lines, row, text, sheet);
    if (found.isEmpty() && document()) {
        const UIID idee = editEntry->account()->lastCategoryForToFromExceptInEntry(text, editEntry.get());
        if (auto category = document()->categoryWithIdee(idee))
            found = category->fullName();
    }
    if (found.isEmpty())
        return;
    lines[row].insert(LGRSplitLineKeys::category, found);
    const QModelIndex cell = splitModel(sheet)->index(row, splitModel(sheet)->columnOfIdentifier(LGRSplitLineKeys::category));
    // The line was changed in the list behind the model's back, so the view has to be told by hand
    // to show the new category.
    Q_EMIT splitModel(sheet)->dataChanged(cell, cell);
}

// Lets the user convert all lines at one rate. Amounts go out and come back in line order, so the
// position alone ties a result to its line.
void LGREntrySheetsController::Split_ExchangeHelper_Button(LGREntrySheet& sheet)
{
    if (!editEntryDictionary || !editEntryDictionary->linkedAccount)
        return;
    sheet.setFocus(Qt::OtherFocusReason);
    QList<double> amounts;
    for (const QVariantMap& line : editEntryDictionary->splitLineItems)
        amounts.append(line.value(amount).toDouble());
    LGRCurrencyExchangeHelper* helper = prepareExchangeHelper(tr("Split Total"), tr("Exchanged Total"), amounts);
    QPushButton* button = sheet.Split_ExchangeHelper_Button;
    // The point is the button's lower left corner. A result of 0 leaves lines, rate and mode as
    // they were.
    if (helper->runAtPoint(button->mapToGlobal(QPoint(0, button->height()))) == 0)
        return;
    const QList<double> exchanged = helper->exchangedAmounts();
    for (qsizetype i = 0; i < exchanged.size() && i < editEntryDictionary->splitLineItems.size(); ++i)
        editEntryDictionary->splitLineItems[i].insert(exchangedAmount, exchanged.at(i));
    // Kept so that prepareExchangeHelper opens the helper with the same rate and mode the next
    // time.
    editEntryDictionary->currencyExchangeRate = helper->rate();
    editEntryDictionary->currencyExchangeRateMode = helper->rateMode();
    splitModel(sheet)->reload();
    Split_UpdateTotal(sheet);
}

void LGREntrySheetsController::setExchangedColumnShown(LGREntrySheet& sheet, bool shown)
{
    sheet.setExchangedColumnShown(*splitModel(sheet), shown);
}

// ---- The split table's delegate answers -------------------------------------------------------------------------

std::optional<bool> LGREntrySheetsController::tableViewShouldEditTableColumnRow(
    QAbstractItemView* view, int column, const QModelIndex&)
{
    // Having no value means no answer, given for a table that is not the split table of the sheet
    // being edited, and when no entry is edited at all.
    LGREntrySheet* sheet = editSheet();
    if (!sheet || view != sheet->Split_Table)
        return std::nullopt;
    const QString identifier = splitModel(*sheet)->identifierOfColumn(column);
    // The Amount column is closed when either half is reconciled, the exchanged column only when
    // the partner is, since that column holds the partner's amounts. The remaining columns stay
    // open.
    if (identifier == amount)
        return !lockedByReconciliation();
    if (identifier == exchangedAmount)
        return !partnerReconciled();
    return true;
}

void LGREntrySheetsController::tableViewWillTabToColumnToRow(
    QAbstractItemView* view, int& column, int& row, int fromColumn, int fromRow)
{
    LGREntrySheet* sheet = editSheet();
    if (!sheet || view != sheet->Split_Table)
        return;
    LGRSplitTableModel* model = splitModel(*sheet);
    // column and row are changed only when leaving the very last cell. The lock is tested here
    // too, because Split_AddLineItem would add nothing and there would be no new row to go to.
    if (fromRow != model->rowCount() - 1 || fromColumn != model->columnCount() - 1 || lockedByReconciliation())
        return;
    // Tab from the last cell grows the table by a line and goes on in its first column.
    Split_AddLineItem(*sheet);
    column = 0;
    // Read again after the line was added: from the last of three rows, row 2, the tab goes on in
    // row 3.
    row = model->rowCount() - 1;
}

QWidget* LGREntrySheetsController::viewBasedTableViewViewForTableColumnRow(
    VELMViewBasedTableView* table, int, const QModelIndex& index)
{
    return LGRSplitLineItemDelegate::rowControlForTable(table, index);
}

void LGREntrySheetsController::tableViewUserDidChangeSelection(QAbstractItemView* view)
{
    if (LGREntrySheet* sheet = editSheet(); sheet && view == sheet->Split_Table)
        Split_SyncUI(*sheet);
}

// Sets up the one shared helper for this entry. Everything is set on every call, as the helper
// still holds what its last use left. The caller must have made sure of a linked account.
LGRCurrencyExchangeHelper* LGREntrySheetsController::prepareExchangeHelper(
    const QString& amountLabel, const QString& exchangedLabel, const QList<double>& amounts)
{
    LGRCurrencyExchangeHelper* helper = LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
    const auto source = editEntry->account()->currency();
    const auto target = editEntryDictionary->linkedAccount->currency();
    helper->setAmountLabelString(tr("%1:").arg(amountLabel));
    helper->setExchangedAmountLabelString(tr("%1:").arg(exchangedLabel));
    // The mode before the rate: a change of mode inverts the rate already set.
    helper->setRateMode(editEntryDictionary->currencyExchangeRateMode.value_or(1));
    // A rate already in the dictionary wins. Otherwise the two currencies' rates give it, 1.0
    // against 0.5 making 2.0; a missing currency or a target rate of zero falls back to 1.0.
    helper->setRate(editEntryDictionary->currencyExchangeRate.value_or(
        source && target && target->rate() != 0 ? source->rate() / target->rate() : 1.0));
    helper->setAmounts(amounts);
    helper->setSourceCurrencyCode(source ? source->code() : QString());
    helper->setTargetCurrencyCode(target ? target->code() : QString());
    helper->setSourceCurrencyFormatter(source ? source->formatter() : nullptr);
    helper->setTargetCurrencyFormatter(target ? target->formatter() : nullptr);
    return helper;
}
