/*
 * Finds a table row from the middle of a frame and paints its background and selection with the
 * table's own settings. The row is not stored: row() asks the table on every call, so selection
 * and colour parity follow whichever row now lies under the frame. The QPointer turns null when
 * the table is destroyed, and the methods then report nothing and paint nothing.
 */
#include "interface/views/QKTableRowView.h"

#include "interface/views/VELMTableView.h"

#include <QPainter>

int QKTableRowView::row() const
{
    return table ? table->rowAt(rowFrame.center().y()) : -1;
}

bool QKTableRowView::isSelected() const
{
    const int r = row();
    // A row of 0 or more implies a table, so the pointer needs no test of its own here.
    return r >= 0 && table->selectionModel()
        && VELMListViewSupport::rowHasSelection(table->selectionModel(), r, table->rootIndex());
}

bool QKTableRowView::selectionShouldDrawActive() const
{
    return table && table->isEnabled() && table->window()->isActiveWindow();
}

void QKTableRowView::drawSelectionInRect(QPainter& painter, const QRect& rect) const
{
    if (!table)
        return;
    // A grid line between rows is the spacing the selection leaves free.
    const int spacing = table->showGrid() ? 1 : 0;
    const QRectF selection(rect.x(), rect.y(), rect.width(), std::max(0, rect.height() - spacing));
    VELMListViewSupport::drawSelection(painter, selection, table->highlightStyle(), selectionShouldDrawActive());
}

void QKTableRowView::drawBackgroundInRect(QPainter& painter, const QRect& rect) const
{
    if (!table)
        return;
    const int r = row();
    if (table->usesAlternatingRowBackgroundColors() && r >= 0) {
        const auto [even, odd] = table->alternatingRowBackgroundColors();
        painter.fillRect(rect, r % 2 == 0 ? even : odd);
        return;
    }
    painter.fillRect(rect, table->viewport()->palette().color(QPalette::Base));
}
