#pragma once

#include <QPointer>
#include <QRect>

class QPainter;
class VELMTableView;

// The row of a view-based table behind its controls: it draws the row's background (the table's alternating colour
// by row parity, else its own background colour) and, while the row is selected, the kit's selection in the table's
// highlight shape, active (gradient) while its window is the one being typed in and flat grey otherwise. The table
// is not owned.
class QKTableRowView {
public:
    QKTableRowView() = default;
    explicit QKTableRowView(const QRect& frame) : rowFrame(frame) { }
    // A row view with the given row view's frame (and no table yet).
    static QKTableRowView withTableRowView(const QKTableRowView& other) { return QKTableRowView(other.rowFrame); }

    VELMTableView* tableView() const { return table; }
    void setTableView(VELMTableView* tableView) { table = tableView; }
    QRect frame() const { return rowFrame; }
    void setFrame(const QRect& frame) { rowFrame = frame; }

    // The table's row at the centre of the frame; -1 without a table or a row there.
    int row() const;
    bool isSelected() const;
    // Whether the selection draws active: the row view's window is the active one.
    bool selectionShouldDrawActive() const;

    // The selection in `rect` (the table's spacing between rows taken off its height).
    void drawSelectionInRect(QPainter& painter, const QRect& rect) const;
    void drawBackgroundInRect(QPainter& painter, const QRect& rect) const;

private:
    QPointer<VELMTableView> table;
    QRect rowFrame;
};
