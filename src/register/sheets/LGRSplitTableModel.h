#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>
#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMViewBasedTableView.h"

#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LGRAmountFormatter;
class LGREntryDetailComboBoxCellEditingDelegate;
class LGREntrySheet;
class LGREntrySheetsController;
class QKComboBoxCell;
class QKComboBoxCellDataSource;
class QKComboBoxCellDelegate;

// The rows of an entry sheet's split table: the entry sheet dictionary's split lines. Amounts show with the sheet's
// sign (a debit sheet turns them) in the account's currency, exchanged amounts in the transfer account's. An edited
// amount is read with that currency's formatter, rounded to cents and stored with the stored sign; text that does not
// read keeps the old value and stays shown as typed; amounts of an entry locked by reconciliation (its partner's too)
// are never changed, and their cells are not editable.
class LGRSplitTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LGRSplitTableModel(LGREntrySheetsController* controller, LGREntrySheet* sheet);

    // "category", "toFrom", "description", "amount", and "exchangedAmount" while the transfer is between currencies.
    QStringList columnIdentifiers() const;
    QString identifierOfColumn(int column) const;
    int columnOfIdentifier(const QString& identifier) const;
    bool showsExchangedColumn() const { return exchangedShown; }
    void setShowsExchangedColumn(bool shown);
    // The rows changed as a whole (lines added, removed, converted or replaced).
    void reload();
    void insertLines(int first, int count);
    void removeLine(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LGREntrySheetsController* controller;
    LGREntrySheet* sheet;
    bool exchangedShown = false;
};

// The split lines of an entry sheet as dictionaries, shared by the register's sheets and the import preview's.
namespace LGRSplitLines {
// A new line: empty texts, no amount.
QVariantMap newLine();
// Whether a line holds nothing: no category, to/from or description (spaces count as nothing) and no amount or
// exchanged amount. Such a line (the one a Tab from the last cell adds, or one added and left alone) is no split line:
// the sheets store none of them.
bool isEmptyLine(const QVariantMap& line);
QList<QVariantMap> withoutEmptyLines(const QList<QVariantMap>& lines);
// The category a line's payee names from the sheet itself: the last other line with that payee (ignoring case) and a
// category, else the sheet's own category when the sheet's payee is that one; empty when neither holds.
QString categoryForPayee(const QList<QVariantMap>& lines, int row, const QString& payee, const LGREntrySheet& sheet);
// The line a box of a split table lies in now, as lines above it come and go; -1 for a box of no line.
int lineOfControl(const QWidget* box);
// Where a line keeps the text typed into an amount column ("amount", "exchangedAmount") that is no amount, while the
// sheet is open.
QString refusedTextKey(const QString& column);
// The first line holding such a text, and its column.
std::optional<std::pair<int, QString>> firstRefusedAmount(const QList<QVariantMap>& lines);
// Puts the person back in the cell of a split table, its text selected, and shows its tooltip (why it is refused)
// beside it at once.
void showRefusedCell(VELMViewBasedTableView* table, const QModelIndex& index);
// Shows at once, beside the cell, why a cell that takes no keys refuses them (its tooltip).
void showWhyNotEditable(VELMViewBasedTableView* table, const QModelIndex& index);
} // namespace LGRSplitLines

// What a split table's cell editors ask of the sheet they serve: the register's entry sheets and the import
// preview's sheets answer the same questions over their own lines.
struct LGRSplitLineCellHooks {
    // The completion lists of the combo box cells, and the case fix offer of the to/from and description cells.
    QKComboBoxCellDataSource* dataSource = nullptr;
    QKComboBoxCellDelegate* delegate = nullptr;
    LGREntryDetailComboBoxCellEditingDelegate* editingDelegate = nullptr;
    // The identifier of a column ("category", "toFrom", "description", "amount", "exchangedAmount").
    std::function<QString(int column)> identifierOfColumn;
    // The formatter an amount column is edited through.
    std::function<std::shared_ptr<LGRAmountFormatter>(const QString& column)> amountFormatter;
    // Each edit the user makes in a combo box cell (completion while typing).
    std::function<void(QKComboBoxCell* box)> textEdited;
    // After a cell's text was stored into its line.
    std::function<void(int row, const QString& column, const QString& text)> didStore;
};

// The controls of a split table's cells (the table is view-based): completing boxes for the category (tag 102),
// to/from (100) and description (101), and text fields edited by the shared amount editor for the amounts. The box of
// a line knows its row ("splitRow").
class LGRSplitLineItemDelegate : public VELMListItemDelegate {
    Q_OBJECT
public:
    // The control of a cell of a table whose item delegate is a split line delegate; none for any other table.
    static QWidget* rowControlForTable(VELMViewBasedTableView* table, const QModelIndex& index);
    QWidget* createRowControl(QWidget* parent, const QModelIndex& index) const;

    LGRSplitLineItemDelegate(LGRSplitLineCellHooks hooks, QObject* parent);
    // The register's entry sheets: the sheets' controller serves the boxes, the model names the columns, and a
    // to/from stored fills the line's empty category unless the sheet is changing tabs or closing.
    LGRSplitLineItemDelegate(LGREntrySheetsController* controller, LGRSplitTableModel* model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;


private:
    LGRSplitLineCellHooks hooks;
};
