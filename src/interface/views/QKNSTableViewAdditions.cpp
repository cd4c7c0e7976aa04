/*
 * Scrolls table and tree views so that a row or the selection sits in the middle, and divides a
 * view's width among its columns. The selection functions find the topmost selected cell and hand
 * it to the row functions, which end in one place that computes the scroll bar's target and either
 * jumps or scrolls smoothly. Whether it animates is decided by a property stored on the view
 * together with a user default. Column fitting works separately, through the view's header and
 * delegate.
 */
#include "interface/views/QKNSTableViewAdditions.h"

#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMNSTableHeaderView.h"
#include "interface/views/VELMNSViewAdditions.h"
#include "platform/LWUserDefaults.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <cmath>

namespace QKNSTableViewAdditions {

namespace {

const char* const animateProperty = "QKAnimateCenterSelection";
const QString animateKey = QStringLiteral("QKNSTableViewAdditions_AnimateWhenCenteringSelection");

// Null for a view that is neither a table nor a tree, and for a null view, which lets
// gatherTableColumns stop before touching it.
QHeaderView* headerOf(const QAbstractItemView* view)
{
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    return nullptr;
}

// First means highest on screen, whatever the order of selecting or of the model. Cells of one row
// share a top, so any of them may come out; the callers use only its row and vertical place.
QModelIndex firstSelectedRow(const QAbstractItemView* view)
{
    if (!view->selectionModel() || !view->selectionModel()->hasSelection())
        return QModelIndex();
    // The cells of hidden columns have no place on screen; the row's place is that of its shown cells.
    QModelIndexList rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (!view->visualRect(index).isEmpty())
            rows.append(index);
    std::sort(rows.begin(), rows.end(), [view](const QModelIndex& a, const QModelIndex& b) {
        return view->visualRect(a).top() < view->visualRect(b).top();
    });
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

} // namespace

bool animateCenterSelection(const QAbstractItemView* view)
{
    const QVariant value = view ? view->property(animateProperty) : QVariant();
    // A property that was never set, like a null view, counts as true, so animation has to be
    // switched off explicitly.
    return !value.isValid() || value.toBool();
}

void setAnimateCenterSelection(QAbstractItemView* view, bool animate)
{
    if (view)
        view->setProperty(animateProperty, animate);
}

void centerRowInVisibleArea(QAbstractItemView* view, const QModelIndex& row)
{
    if (!view || !row.isValid())
        return;
    // The row's middle to the middle of the viewport (which lies below the header): in points, or in whole rows
    // when the view scrolls by rows.
    QScrollBar* bar = view->verticalScrollBar();
    const QRect rect = view->visualRect(row);
    // A row that is not laid out has no height, so there is no place to scroll to and nothing to
    // divide by.
    if (rect.height() <= 0)
        return;
    // A table's row is a grid line taller than its cell.
    const auto* table = qobject_cast<const QTableView*>(view);
    const int unit = table ? table->rowHeight(row.row()) : rect.height();
    // visualRect is relative to the viewport, so this is the distance still to scroll, positive
    // when the row is below the middle. With a viewport 200 high and a row 20 high at top 150 it
    // is 150 + 10 - 100 = 60: 60 pixels, or 3 steps when scrolling by rows. The division takes the
    // rows between to be as tall as this one.
    const double off = rect.top() + unit / 2.0 - view->viewport()->height() / 2.0;
    const int step = view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel ? static_cast<int>(std::lround(off))
                                                                                    : static_cast<int>(std::lround(off / unit));
    // Rows near either end cannot reach the middle; the clamp stops at the bar's limits.
    const int target = std::clamp(bar->value() + step, bar->minimum(), bar->maximum());
    const bool animate = animateCenterSelection(view) && LWUserDefaults::standardUserDefaults().boolForKey(animateKey, true);
    if (target == bar->value())
        return;
    if (!animate) {
        bar->setValue(target);
        return;
    }
    // The point is in scroll bar values, and the current horizontal value is passed along so that
    // only the vertical position changes.
    VELMNSViewAdditions::smoothScrollToPoint(view, QPoint(view->horizontalScrollBar()->value(), target));
}

void centerRowIfNotInVisibleArea(QAbstractItemView* view, const QModelIndex& row)
{
    if (!view || !row.isValid())
        return;
    const QRect rect = view->visualRect(row);
    const QRect visible = view->viewport()->rect();
    // A row cut off at the top or bottom counts as not visible. An index with an empty rectangle
    // passes as visible, so nothing scrolls for it.
    if (rect.top() < visible.top() || rect.bottom() > visible.bottom())
        centerRowInVisibleArea(view, row);
}

void centerSelectionInVisibleArea(QAbstractItemView* view)
{
    // Without a shown selected cell the index is invalid, and the row function returns at once.
    if (view)
        centerRowInVisibleArea(view, firstSelectedRow(view));
}

void centerSelectionIfNotInVisibleArea(QAbstractItemView* view)
{
    if (view)
        centerRowIfNotInVisibleArea(view, firstSelectedRow(view));
}

void gatherTableColumns(QAbstractItemView* view, VELMTableViewDelegate* delegate)
{
    QHeaderView* header = headerOf(view);
    if (!header || !view->model())
        return;
    // Columns are handled by logical index, so sections the user has dragged elsewhere keep their
    // own widths, and the first remainder column is the first in the model's order.
    const int count = header->count();
    std::vector<int> base(count, 0);
    std::vector<int> remainder;
    int used = 0;
    for (int c = 0; c < count; ++c) {
        if (header->isSectionHidden(c))
            continue;
        // The date column is recognised by its header text, in upper or lower case.
        const bool date = view->model()->headerData(c, Qt::Horizontal).toString().compare(QStringLiteral("date"), Qt::CaseInsensitive) == 0;
        base[c] = date ? static_cast<int>(VELMNSTableColumnAdditions::dataWidth(view, c)) : header->minimumSectionSize();
        used += base[c];
        // Without a delegate, or when it gives no answer, a column takes no share.
        if (delegate && delegate->tableViewTableColumnUsesRemainderWhenGathering(view, c).value_or(false))
            remainder.push_back(c);
    }
    // Qt's sections sit edge to edge, so what the columns use is the sum of their widths.
    const int free = view->viewport()->width() - used;
    // Whole pixels only: 301 free pixels for two columns give 150 each. When the base widths
    // already fill the viewport the share is 0, and the columns keep their base widths even if
    // they run past its edge.
    const int share = free > 0 && !remainder.empty() ? free / static_cast<int>(remainder.size()) : 0;
    for (int c = 0; c < count; ++c) {
        if (header->isSectionHidden(c))
            continue;
        const bool takesShare = std::find(remainder.begin(), remainder.end(), c) != remainder.end();
        header->resizeSection(c, base[c] + (takesShare ? share : 0));
    }
    // Hands the pixels lost in the division to the first remainder column, the 1 left of 301 in
    // that case. With nothing free the share is 0 and the test fails, so no column is narrowed
    // here.
    if (!remainder.empty() && free > share * static_cast<int>(remainder.size()))
        header->resizeSection(remainder.front(), header->sectionSize(remainder.front()) + free - share * static_cast<int>(remainder.size()));
}

} // namespace QKNSTableViewAdditions
