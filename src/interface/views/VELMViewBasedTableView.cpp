#include "interface/views/VELMViewBasedTableView.h"

#include <QPainter>

using namespace VELMListViewSupport;

VELMRowControlHost* VELMRowControlHost::enclosingHost(const QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* list = qobject_cast<QAbstractItemView*>(w))
            return dynamic_cast<VELMRowControlHost*>(list);
    }
    return nullptr;
}

void VELMRowControlHost::drawSelectedRowText(QPainter& painter, const QRect& rect, const QString& text, QFont font, int alignment)
{
    // A selection drawn inactive (flat grey: the window or the table is not the one being typed in) keeps the
    // control's own text; white text belongs on the active gradient only.
    auto* control = dynamic_cast<QWidget*>(painter.device());
    const VELMRowControlHost* host = enclosingHost(control);
    if (control && host && !host->rowControlShouldDrawActive()) {
        painter.save();
        painter.setFont(font);
        painter.setPen(control->palette().color(control->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(rect, alignment, painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
        painter.restore();
        return;
    }
    drawSelectedText(painter, rect, text, font, alignment, true);
}

VELMViewBasedTableView::VELMViewBasedTableView(QWidget* parent)
    : VELMTableView(parent)
{
    // The controls edit; the table itself never opens an editor over them.
    setEditTriggers(NoEditTriggers);
}

QModelIndex VELMViewBasedTableView::indexOfRowControl(const VELMRowControl* control) const
{
    QWidget* widget = const_cast<VELMRowControl*>(control)->rowControlWidget();
    if (!widget || widget->parentWidget() != viewport())
        return {};
    // The cell under the control's centre, as long as the control really is that cell's.
    const QModelIndex index = indexAt(widget->geometry().center());
    return indexWidget(index) == widget ? index : QModelIndex();
}

VELMRowControl* VELMViewBasedTableView::rowControlAt(const QModelIndex& index) const
{
    return dynamic_cast<VELMRowControl*>(indexWidget(index));
}

bool VELMViewBasedTableView::isRowControlEditable(const QModelIndex& index) const
{
    if (!index.isValid() || isColumnHidden(index.column()))
        return false;
    VELMRowControl* control = rowControlAt(index);
    if (!control)
        return false;
    if (hooks) {
        if (std::optional<bool> answer = hooks->tableViewShouldEditTableColumnRow(
                const_cast<VELMViewBasedTableView*>(this), index.column(), index))
            return *answer;
    }
    return control->rowControlAcceptsEditing();
}

bool VELMViewBasedTableView::editRowControl(const QModelIndex& index)
{
    if (!isRowControlEditable(index))
        return false;
    QWidget* widget = rowControlAt(index)->rowControlWidget();
    widget->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->selectAll();
    return true;
}

bool VELMViewBasedTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!rowControlAt(index))
        return VELMTableView::edit(index, trigger, event);
    if (trigger != AllEditTriggers && trigger != EditKeyPressed)
        return false;
    return editRowControl(index);
}

bool VELMViewBasedTableView::rowControlIsInSelectedRow(const VELMRowControl* control) const
{
    const QModelIndex index = indexOfRowControl(control);
    return index.isValid() && selectionModel() && VELMListViewSupport::rowHasSelection(selectionModel(), index.row(), index.parent());
}

bool VELMViewBasedTableView::rowControlShouldDrawActive() const { return selectionShouldDrawActive(this); }

void VELMViewBasedTableView::selectRowOfControl(VELMRowControl* control)
{
    const QModelIndex index = indexOfRowControl(control);
    if (!index.isValid())
        return;
    setFocus(Qt::MouseFocusReason);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    userSelectionChanged();
}

void VELMViewBasedTableView::rowControlDidEndEditing(VELMRowControl* control, int movement)
{
    const QModelIndex edited = indexOfRowControl(control);
    std::optional<std::pair<int, int>> target;
    if (edited.isValid() && movement != OtherMovement && !(movement == ReturnMovement && returnKeyBehavior() != 1)) {
        const Grid grid { [this] { return model()->rowCount(); }, [this] { return model()->columnCount(); },
            [this](int c, int r) { return isRowControlEditable(model()->index(r, c)); } };
        target = navigationTarget(grid, movement, edited.column(), edited.row());
    }
    control->finishRowControlEditing();
    if (!target) {
        // No cell to go to: the control ends its editing and the table takes the focus back.
        postEndOfEditing(this, movement, false);
        setFocus(Qt::OtherFocusReason);
        return;
    }
    auto [column, row] = *target;
    postEndOfEditing(this, movement, true);
    if (movement == TabMovement && hooks)
        hooks->tableViewWillTabToColumnToRow(this, column, row, edited.column(), edited.row());
    if (row < 0 || row >= model()->rowCount() || column < 0 || column >= model()->columnCount()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    const QModelIndex next = model()->index(row, column);
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!editRowControl(next))
        setFocus(Qt::OtherFocusReason);
}

void VELMViewBasedTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    VELMTableView::selectionChanged(selected, deselected);
    // A row's controls draw their text by its selected state: redraw them as it changes.
    for (const QItemSelection* changed : { &selected, &deselected }) {
        for (const QModelIndex& index : changed->indexes()) {
            if (QWidget* widget = indexWidget(index))
                widget->update();
        }
    }
}
