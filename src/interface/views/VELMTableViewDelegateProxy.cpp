/*
 * Passes table and outline delegate calls on to another delegate, the target, when there is one.
 * Questions return the target's answer as it is, and without a target they return the empty
 * answer; notices are simply dropped then. The target is tested at each call and receives the view
 * that made the call, not the proxy. Nothing is stored or combined between calls, so any order
 * among them is up to the caller.
 */
#include "interface/views/VELMTableViewDelegateProxy.h"

#include "interface/views/VELMViewBasedTableView.h"

// Without a target every question goes unanswered, as the delegate's own defaults say.
#define VELM_PROXY_ASK(call, unanswered) return proxied ? proxied->call : unanswered
// Brings its own semicolon and is a bare if, so it is used without one and must not stand before
// an else. The asking macro contains the return, so nothing after it in a function would run.
#define VELM_PROXY_TELL(call) \
    if (proxied)              \
        proxied->call;

QWidget* VELMTableViewDelegateProxy::tableViewViewForTableColumnRow(QAbstractItemView* view, int column, const QModelIndex& index)
{
    // Written out because the target's method has another name and takes the narrower view type.
    // Any other kind of view makes the cast null, and the answer is then null without the target
    // being asked.
    auto* table = qobject_cast<VELMViewBasedTableView*>(view);
    return proxied && table ? proxied->viewBasedTableViewViewForTableColumnRow(table, column, index) : nullptr;
}

// No answer is different from false: an empty optional says that nobody decided, while a false
// from the target is passed on as its decision.
std::optional<bool> VELMTableViewDelegateProxy::tableViewReturnKey(QAbstractItemView* view)
{
    VELM_PROXY_ASK(tableViewReturnKey(view), std::nullopt);
}

std::optional<bool> VELMTableViewDelegateProxy::tableViewDeleteBackward(QAbstractItemView* view)
{
    VELM_PROXY_ASK(tableViewDeleteBackward(view), std::nullopt);
}

std::optional<bool> VELMTableViewDelegateProxy::tableViewShouldEditTableColumnRow(
    QAbstractItemView* view, int column, const QModelIndex& index)
{
    VELM_PROXY_ASK(tableViewShouldEditTableColumnRow(view, column, index), std::nullopt);
}

// Column and row go on by reference, so the target's changes reach the caller: proposed column 2,
// row 5 becomes column 3, row 5 if the target sets the column to 3. Without a target both stay as
// proposed.
void VELMTableViewDelegateProxy::tableViewWillTabToColumnToRow(
    QAbstractItemView* view, int& column, int& row, int fromColumn, int fromRow)
{
    VELM_PROXY_TELL(tableViewWillTabToColumnToRow(view, column, row, fromColumn, fromRow))
}

void VELMTableViewDelegateProxy::tableViewUserDidChangeSelection(QAbstractItemView* view)
{
    VELM_PROXY_TELL(tableViewUserDidChangeSelection(view))
}

std::optional<bool> VELMTableViewDelegateProxy::tableViewTableColumnUsesRemainderWhenGathering(QAbstractItemView* view, int column)
{
    VELM_PROXY_ASK(tableViewTableColumnUsesRemainderWhenGathering(view, column), std::nullopt);
}

// VELMTableView asks its hooks this for each selected row it draws, on every repaint, so a slow
// target slows down painting.
std::optional<QImage> VELMTableViewDelegateProxy::tableViewCustomHighlightImageForRow(QAbstractItemView* view, int row)
{
    VELM_PROXY_ASK(tableViewCustomHighlightImageForRow(view, row), std::nullopt);
}

void VELMTableViewDelegateProxy::tableViewBeganDragAt(QAbstractItemView* view, const QPoint& screenPoint)
{
    VELM_PROXY_TELL(tableViewBeganDragAt(view, screenPoint))
}

void VELMTableViewDelegateProxy::tableViewEndedDragAt(QAbstractItemView* view, const QPoint& screenPoint, Qt::DropAction operation)
{
    VELM_PROXY_TELL(tableViewEndedDragAt(view, screenPoint, operation))
}

std::optional<bool> VELMTableViewDelegateProxy::tableViewShouldSelectRow(QAbstractItemView* view, int row)
{
    VELM_PROXY_ASK(tableViewShouldSelectRow(view, row), std::nullopt);
}

void VELMTableViewDelegateProxy::tableViewSelectionDidChangeInResponseToUserInput(QAbstractItemView* view)
{
    VELM_PROXY_TELL(tableViewSelectionDidChangeInResponseToUserInput(view))
}

void VELMTableViewDelegateProxy::tableViewWillDrawRect(QAbstractItemView* view, const QRect& rect)
{
    VELM_PROXY_TELL(tableViewWillDrawRect(view, rect))
}

void VELMTableViewDelegateProxy::outlineViewDidClickItem(QAbstractItemView* view, const QModelIndex& item)
{
    VELM_PROXY_TELL(outlineViewDidClickItem(view, item))
}

void VELMTableViewDelegateProxy::outlineViewWillDrawItemInRect(QAbstractItemView* view, const QModelIndex& item, const QRect& rect)
{
    VELM_PROXY_TELL(outlineViewWillDrawItemInRect(view, item, rect))
}

// An optional holding a null image still counts as an answer and is passed on as such; only the
// empty optional means there was none.
std::optional<QImage> VELMTableViewDelegateProxy::outlineViewExpandedIndicatorForItem(QAbstractItemView* view, const QModelIndex& item)
{
    VELM_PROXY_ASK(outlineViewExpandedIndicatorForItem(view, item), std::nullopt);
}

std::optional<QImage> VELMTableViewDelegateProxy::outlineViewCollapsedIndicatorForItem(QAbstractItemView* view, const QModelIndex& item)
{
    VELM_PROXY_ASK(outlineViewCollapsedIndicatorForItem(view, item), std::nullopt);
}

// The target gets the caller's own pasteboard object and may write into it; the two calls below
// that read from a pasteboard pass it as const.
std::optional<bool> VELMTableViewDelegateProxy::addDataToPasteboardForSelectionInTableView(QMimeData* pasteboard, QAbstractItemView* view)
{
    VELM_PROXY_ASK(addDataToPasteboardForSelectionInTableView(pasteboard, view), std::nullopt);
}

std::optional<bool> VELMTableViewDelegateProxy::canAddDataFromPasteboardToDataForTableView(
    const QMimeData* pasteboard, QAbstractItemView* view)
{
    VELM_PROXY_ASK(canAddDataFromPasteboardToDataForTableView(pasteboard, view), std::nullopt);
}

// Forwarded without first asking canAddDataFromPasteboardToDataForTableView; a caller that wants
// that check makes it itself.
void VELMTableViewDelegateProxy::addDataFromPasteboardToDataForTableView(const QMimeData* pasteboard, QAbstractItemView* view)
{
    VELM_PROXY_TELL(addDataFromPasteboardToDataForTableView(pasteboard, view))
}
