#pragma once

#include "interface/views/VELMImageAndTextCell.h"

#include <QAbstractItemModel>
#include <QStringList>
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
    // True for the balance cell of a locked account, which shows the lock image in place of an amount.
    static constexpr int LockedRole = Qt::UserRole + 30;

    LGRAccountsListModel(LGRAccountsDocument* document, LGRAccountsDocumentController* controller, QObject* parent);

    // The account of a row; none for the show/hide row and for rows outside the list.
    std::shared_ptr<LGRAccount> accountAtRow(int row) const;
    int rowOfAccount(const LGRAccount* account) const;
    // The row of the show/hide item; -1 when there is none.
    int showHideRow() const;
    // The name of every account of the document, the hidden ones too (what a transfer's To/From may show).
    QStringList accountNames() const;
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

// Draws the accounts drawer's rows at the height the window gives them, each row's text set below the row's top by
// the baseline adjustment the window computed for the row's font (negated: the adjustment moves text up) rather than
// centred by the style, so names and balances sit where the fonts' measured heights put them. Each account's picture
// sits in a 40 x 20 box beside its name, centred in the row; a locked account's balance is the lock image, inline after
// a space. Until the window gives a height the rows draw as any list's.
class LGRAccountsListDelegate : public VELMImageAndTextCell {
    Q_OBJECT
public:
    explicit LGRAccountsListDelegate(QObject* parent = nullptr);
    // Where the lock sits from the baseline for a row height: half the room the image leaves, below, less a point.
    static QPointF lockBaselineOffset(int rowHeight, const QImage& lock);

    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }
    void setBaselineAdjustments(int allAccounts, int accounts)
    {
        m_allAccountsAdjustment = allAccounts;
        m_accountsAdjustment = accounts;
    }
    // The adjustment for the row's font: the all-accounts font's or the accounts font's.
    int baselineAdjustment(const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A name the drawer's width cuts shows whole in a tooltip; a name shown whole has none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The lock after a space, right-aligned in the cell, its line's top at `top`.
    void drawLock(QPainter* painter, const QRect& cell, int top, const QFont& font) const;
    // A row is drawn twice once the window has sized the rows: everything but the text, then the text alone at its
    // offset.
    enum class Pass { Whole, AllButText, TextOnly };
    mutable Pass m_pass = Pass::Whole;
    int m_rowHeight = 0;
    int m_allAccountsAdjustment = 0;
    int m_accountsAdjustment = 0;
};
