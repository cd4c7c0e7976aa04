#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include "interface/views/VELMListViewSupport.h"

#include <QStyledItemDelegate>

class LGREntrySheet;
class LGREntrySheetsController;

// The rows of an entry sheet's split table: the entry sheet dictionary's split lines. Amounts show with the sheet's
// sign (a debit sheet turns them) in the account's currency, exchanged amounts in the transfer account's. An edited
// amount is read with that currency's formatter, rounded to cents and stored with the stored sign; text that does not
// read keeps the old value; amounts of an entry locked by reconciliation (its partner's too) are never changed.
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

// The editors of the split table's cells: completing boxes for the category (tag 102), to/from (100) and description
// (101), served by the sheets' controller, and plain fields for the amounts.
class LGRSplitLineItemDelegate : public VELMListItemDelegate {
    Q_OBJECT
public:
    LGRSplitLineItemDelegate(LGREntrySheetsController* controller, LGRSplitTableModel* model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // Tab, Backtab and Return leave a cell whose completion list is open only after the list closed, so the list's
    // window handing the focus back cannot end the next cell's edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LGREntrySheetsController* controller;
    LGRSplitTableModel* model;
};
