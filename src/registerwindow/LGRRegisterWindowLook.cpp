/*
 * Turns font text heights into row heights and text offsets, and applies a row height to an item
 * view. The height is stored in a table's vertical header or in another view's item delegate.
 * Reading it back looks in the same places, so it finds what was set.
 */
#include "registerwindow/LGRRegisterWindowLook.h"

#include "interface/views/VELMListViewSupport.h"
#include "register/LGRAccountsListModel.h"

#include <QHeaderView>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTableView>
#include <QTreeView>
#include <cmath>
#include <optional>

namespace LGRRegisterWindowLook {

namespace {

// The list delegate with every row the same, chosen height.
class FixedRowDelegate : public VELMListItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent)
        : VELMListItemDelegate(parent)
        , height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = VELMListItemDelegate::sizeHint(option, index);
        size.setHeight(height);
        return size;
    }
    int height;
};

} // namespace

RegularRows regularRows(int textHeight)
{
    int margin = static_cast<int>(std::ceil(0.33 * textHeight));
    // An even margin halves exactly: text height 20 gives 7, then 8, so the row is 28 and the
    // offset -4.
    if (margin % 2 != 0)
        ++margin;
    margin = std::max(margin, 4);
    return { textHeight + margin, -(margin / 2) };
}

AccountsRows accountsRows(int allAccountsTextHeight, int accountsTextHeight)
{
    // Only the all-accounts text sets the row. Heights 15 and 13 give row 24 and offsets -4 and
    // -5, as halves are cut toward zero.
    const int row = std::max(allAccountsTextHeight + 8, 24);
    return { row, -((row - allAccountsTextHeight) / 2), -((row - accountsTextHeight) / 2) };
}

void setRowHeight(QAbstractItemView* view, int height)
{
    if (!view)
        return;
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->verticalHeader()->setMinimumSectionSize(std::min(height, table->verticalHeader()->minimumSectionSize()));
        table->verticalHeader()->setDefaultSectionSize(height);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        return;
    }
    if (auto* accounts = dynamic_cast<LGRAccountsListDelegate*>(view->itemDelegate())) {
        accounts->setRowHeight(height);
    } else if (auto* delegate = dynamic_cast<FixedRowDelegate*>(view->itemDelegate())) {
        delegate->height = height;
    } else {
        // The view doesn't own its delegate, so the old one is deleted only if it is the view's
        // child. Later calls find the new delegate and just change its height.
        QAbstractItemDelegate* old = view->itemDelegate();
        view->setItemDelegate(new FixedRowDelegate(height, view));
        if (old && old->parent() == view)
            old->deleteLater();
    }
    // The outline measures its rows again only when told its items changed.
    if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->doItemsLayout();
}

int rowHeight(const QAbstractItemView* view)
{
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->verticalHeader()->defaultSectionSize();
    if (auto* accounts = dynamic_cast<const LGRAccountsListDelegate*>(view ? view->itemDelegate() : nullptr))
        return accounts->rowHeight();
    if (auto* delegate = dynamic_cast<const FixedRowDelegate*>(view ? view->itemDelegate() : nullptr))
        return delegate->height;
    // Reached for a null view, or when the delegate is neither kind.
    return 0;
}

} // namespace LGRRegisterWindowLook
