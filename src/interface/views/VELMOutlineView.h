#pragma once

#include "interface/views/VELMListView.h"

#include <QImage>
#include <QTreeView>

#include <optional>

// The kit's tree list: the table view's editing navigation, hooks, key notification
// ("VELMOutlineViewKeyDownNotification"), smooth paging, empty text and selection drawing, for the visible rows of a
// tree; plus batch expand and collapse that keep the selection, default columns saved and restored, and copy that
// indents each row by its level.
class VELMOutlineView : public VELMListView<QTreeView> {
    Q_OBJECT
public:
    explicit VELMOutlineView(QWidget* parent = nullptr);

    static void setDefaultHighlightStyle(uint32_t style);
    static uint32_t defaultHighlightStyle();

    void setOutlineDelegate(VELMTableViewDelegate* delegate) { setTableDelegate(delegate); }
    bool highlightFollowsIndentation() const { return followsIndentation; }
    void setHighlightFollowsIndentation(bool follows);
    bool highlightsSelection() const { return highlights; }
    void setHighlightsSelection(bool flag);
    void setUsesAlternatingRowBackgroundColors(bool uses) { setAlternatingRowColors(uses); }

    // Visible rows, top to bottom.
    int numberOfRows() const;
    QModelIndex indexOfRow(int row, int column = 0) const;
    int rowOfIndex(const QModelIndex& index) const { return listRowOfIndex(index); }
    int levelOfRow(int row) const { return levelOfIndex(indexOfRow(row)); }
    bool isEditableAtColumnRow(int column, int row) const { return isEditableAtIndex(column, indexOfRow(row, column)); }
    // The frame the cell draws and edits in (the cell inset taken off); empty outside the list.
    QRect frameOfCellAtColumnRow(int column, int row) const;
    // Where the selection of a row starts, from the row's left edge.
    int selectionIndentOfRow(int row) const { return selectionIndentOfIndex(indexOfRow(row)); }
    int selectionIndentOfIndex(const QModelIndex& index) const;

    // Expands or collapses the rows (visible row numbers) in one go; the selection stays as it was.
    void batchExpandOrCollapse(bool expand, const QList<int>& rows);
    bool isBatchExpandingOrCollapsing() const { return batchRunning; }

    // Whether rows a drag opened on its way (Qt's auto-expansion) close again when the drag ends: the first flag
    // after a drop, the second after a drag that dropped nothing.
    bool shouldCollapseAutoExpandedItemsForDeposits() const { return collapseForDeposits; }
    void setShouldCollapseAutoExpandedItemsForDeposits(bool flag) { collapseForDeposits = flag; }
    bool shouldCollapseAutoExpandedItemsForFailedDeposits() const { return collapseForFailedDeposits; }
    void setShouldCollapseAutoExpandedItemsForFailedDeposits(bool flag) { collapseForFailedDeposits = flag; }
    bool shouldCollapseAutoExpandedItemsForDeposited(bool deposited) const
    {
        return deposited ? collapseForDeposits : collapseForFailedDeposits;
    }

    // While set the view draws nothing at all (a caller redraws it once a batch of changes is done).
    bool drawRectDisabled() const { return drawingDisabled; }
    void setDrawRectDisabled(bool disabled)
    {
        drawingDisabled = disabled;
        viewport()->update();
    }

    // Whether a point of the viewport lies on the disclosure triangle of its row.
    bool isInDisclosureZone(const QPoint& position) const;

    // The columns' order, widths and shown state, saved and restored; restoring without a saved set does nothing.
    void saveDefaultTableColumns();
    void restoreDefaultTableColumns();
    bool hasDefaultTableColumns() const { return !defaults.empty(); }

    std::vector<QModelIndex> listRows() const override;
    int listRowOfIndex(const QModelIndex& index) const override;
    int levelOfIndex(const QModelIndex& index) const override;

    // Where the list scrolls sideways, the figure columns its header holds (VELMNSTableHeaderView::heldColumns) are
    // drawn, hit, edited and told to a screen reader at the list's right edge, the other columns scrolling beneath
    // them: a figure is never shown in part.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    // A held column is in view at every sideways place: reaching one of its cells scrolls the rows alone.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void userDidChangeSelection();

protected:
    QHeaderView* listHeader() const override { return header(); }
    QString keyDownNotificationName() const override { return QStringLiteral("VELMOutlineViewKeyDownNotification"); }
    void userSelectionChanged() override;
    uint32_t drawnStyle() const override { return highlights ? style : 0u; }
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The picture a selected row draws as its highlight instead of the band; the delegate's, none by default.
    virtual std::optional<QImage> customHighlightImageForRow(int row) const;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    // While the held columns are drawn at the right edge, the rows are drawn where those columns lie in the scrolled
    // row (past the list's right edge, moved into view by the painter): a row's drawing reaches this far right.
    int rowPaintRight() const;
    bool drawingHeldColumns() const { return drawingHeld; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    int dropLevelIndentation() const override { return indentation(); }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct SavedColumn {
        int logical;
        int width;
        bool shown;
    };
    bool followsIndentation = true;
    bool highlights = true;
    bool batchRunning = false;
    bool drawingDisabled = false;
    bool collapseForDeposits = false;
    bool collapseForFailedDeposits = true;
    // Rows opened while a drag is over the view, closed again by the flags above when it ends.
    bool dragOver = false;
    QList<QPersistentModelIndex> autoExpanded;
    void endDragOver(bool deposited);
    // An Alt-press on the triangle of a selected row: the release expands or collapses every selected row.
    bool isAltDisclosurePress(const QMouseEvent* event) const;
    std::vector<SavedColumn> defaults;
    // The held columns' shift (0: none held) and their strip in viewport coordinates.
    int heldShift() const;
    std::pair<int, int> heldStrip() const;
    void drawHeldColumns(const QRegion& region);
    bool drawingHeld = false;
};
