#pragma once

#include "interface/views/VELMListViewSupport.h"

class VELMViewBasedTableView;

// A controller whose tables are partly view-based: it makes the control of a cell of such a table and answers the
// other delegate questions of all its tables.
class VELMTableViewDelegateProxyTarget : public VELMTableViewDelegate {
public:
    virtual QWidget* viewBasedTableViewViewForTableColumnRow(VELMViewBasedTableView* table, int column, const QModelIndex& index) = 0;
};

// The delegate placed between a table and its controller: every question reaches the controller unchanged, and the
// cells' controls are asked of the controller's view-based answer. A table given the proxy as its delegate is
// view-based while the controller's other tables, with the controller itself as delegate, keep their cells. The
// target is not owned.
class VELMTableViewDelegateProxy : public VELMTableViewDelegate {
public:
    explicit VELMTableViewDelegateProxy(VELMTableViewDelegateProxyTarget* target = nullptr) : proxied(target) { }

    VELMTableViewDelegateProxyTarget* target() const { return proxied; }
    void setTarget(VELMTableViewDelegateProxyTarget* target) { proxied = target; }

    QWidget* tableViewViewForTableColumnRow(QAbstractItemView* view, int column, const QModelIndex& index) override;

    std::optional<bool> tableViewReturnKey(QAbstractItemView* view) override;
    std::optional<bool> tableViewDeleteBackward(QAbstractItemView* view) override;
    std::optional<bool> tableViewShouldEditTableColumnRow(QAbstractItemView* view, int column, const QModelIndex& index) override;
    void tableViewWillTabToColumnToRow(QAbstractItemView* view, int& column, int& row, int fromColumn, int fromRow) override;
    void tableViewUserDidChangeSelection(QAbstractItemView* view) override;
    std::optional<bool> tableViewTableColumnUsesRemainderWhenGathering(QAbstractItemView* view, int column) override;
    std::optional<QImage> tableViewCustomHighlightImageForRow(QAbstractItemView* view, int row) override;
    void tableViewBeganDragAt(QAbstractItemView* view, const QPoint& screenPoint) override;
    void tableViewEndedDragAt(QAbstractItemView* view, const QPoint& screenPoint, Qt::DropAction operation) override;
    std::optional<bool> tableViewShouldSelectRow(QAbstractItemView* view, int row) override;
    void tableViewSelectionDidChangeInResponseToUserInput(QAbstractItemView* view) override;
    void tableViewWillDrawRect(QAbstractItemView* view, const QRect& rect) override;
    void outlineViewDidClickItem(QAbstractItemView* view, const QModelIndex& item) override;
    void outlineViewWillDrawItemInRect(QAbstractItemView* view, const QModelIndex& item, const QRect& rect) override;
    std::optional<QImage> outlineViewExpandedIndicatorForItem(QAbstractItemView* view, const QModelIndex& item) override;
    std::optional<QImage> outlineViewCollapsedIndicatorForItem(QAbstractItemView* view, const QModelIndex& item) override;
    std::optional<bool> addDataToPasteboardForSelectionInTableView(QMimeData* pasteboard, QAbstractItemView* view) override;
    std::optional<bool> canAddDataFromPasteboardToDataForTableView(const QMimeData* pasteboard, QAbstractItemView* view) override;
    void addDataFromPasteboardToDataForTableView(const QMimeData* pasteboard, QAbstractItemView* view) override;

private:
    VELMTableViewDelegateProxyTarget* proxied = nullptr;
};
