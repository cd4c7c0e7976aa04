#pragma once

#include <QAbstractItemModel>
#include <memory>

class LGRAccount;
class LGRAccountsDocument;
class LGRAccountsDocumentController;

// The accounts drawer's list: the visible accounts, one row that shows or hides the hidden accounts (only when there
// are hidden accounts), then the hidden accounts while they are shown. Two columns, "accounts" (icon and name) and
// "balance". Flat: nothing expands.
class LGRAccountsListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    LGRAccountsListModel(LGRAccountsDocument* document, LGRAccountsDocumentController* controller, QObject* parent);

    // The account of a row; none for the show/hide row and for rows outside the list.
    std::shared_ptr<LGRAccount> accountAtRow(int row) const;
    int rowOfAccount(const LGRAccount* account) const;
    // The row of the show/hide item; -1 when there is none.
    int showHideRow() const;
    void reload();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    LGRAccountsDocument* m_document;
    LGRAccountsDocumentController* m_controller;
};
