#pragma once

#include <QModelIndex>

class QAbstractItemView;
class VELMTableViewDelegate;

// Bringing rows into view and fitting a list's columns to its width; for every table and tree of the program.
namespace QKNSTableViewAdditions {

// Per list; true unless set. Centring animates only when this and the user default
// "QKNSTableViewAdditions_AnimateWhenCenteringSelection" (true unless set) are both on.
bool animateCenterSelection(const QAbstractItemView* view);
void setAnimateCenterSelection(QAbstractItemView* view, bool animate);

// Scrolls so the row's middle is at the middle of the visible rows, smoothly when animating.
void centerRowInVisibleArea(QAbstractItemView* view, const QModelIndex& row);
// The same, only when the row is not wholly visible.
void centerRowIfNotInVisibleArea(QAbstractItemView* view, const QModelIndex& row);
// The first selected row; nothing without a selection.
void centerSelectionInVisibleArea(QAbstractItemView* view);
void centerSelectionIfNotInVisibleArea(QAbstractItemView* view);

// Shrinks every column to its base width (the "date" column to its data width, the others to the header's minimum)
// and shares what is left of the visible width among the columns the delegate names, the first taking the rest.
void gatherTableColumns(QAbstractItemView* view, VELMTableViewDelegate* delegate);

} // namespace QKNSTableViewAdditions
