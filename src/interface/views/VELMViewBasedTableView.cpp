#include "interface/views/VELMViewBasedTableView.h"

#include "interface/views/QKTableRowView.h"

#include <QFocusEvent>
#include <QPainter>
#include <QScopedValueRollback>

using namespace VELMListViewSupport;

namespace {

// The text a control's editing ended with when Return, Tab or Backtab stored it.
const char* const storedTextProperty = "VELMRowControlStoredText";
// Set on the controls the table made through its delegate: only their values go to and from the model.
const char* const placedProperty = "VELMRowControlPlaced";

bool isPlaced(const QWidget* control)
{
    return control && control->property(placedProperty).toBool();
}

QString rowControlText(const QWidget* control)
{
    const auto* line = qobject_cast<const QLineEdit*>(control);
    return line ? line->text() : QString();
}

} // namespace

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
    // The item delegate leaves cells covered by a control to the control.
    setProperty("VELMViewBased", true);
}

void VELMViewBasedTableView::setModel(QAbstractItemModel* newModel)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    VELMTableView::setModel(newModel);
    if (!newModel)
        return;
    // After the base view has moved its editors along: columns shown or hidden and rows sorted anew may leave
    // cells without a control.
    connect(newModel, &QAbstractItemModel::columnsInserted, this, &VELMViewBasedTableView::placeRowControls);
    connect(newModel, &QAbstractItemModel::columnsRemoved, this, &VELMViewBasedTableView::placeRowControls);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &VELMViewBasedTableView::placeRowControls);
    placeRowControls();
}

void VELMViewBasedTableView::reset()
{
    {
        const QScopedValueRollback hold(storingHeld, true);
        VELMTableView::reset();
    }
    placeRowControls();
}

void VELMViewBasedTableView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    VELMTableView::rowsInserted(parent, start, end);
    placeRowControls();
}

void VELMViewBasedTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QScopedValueRollback hold(storingHeld, true);
    VELMTableView::rowsAboutToBeRemoved(parent, start, end);
}

void VELMViewBasedTableView::placeRowControls()
{
    if (!hooks || !model())
        return;
    const int rows = model()->rowCount(rootIndex());
    const int columns = model()->columnCount(rootIndex());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            if (indexWidget(index))
                continue;
            QWidget* control = hooks->tableViewViewForTableColumnRow(this, column, index);
            if (!control)
                continue;
            control->setProperty(placedProperty, true);
            setIndexWidget(index, control);
            control->installEventFilter(this);
            showValueInRowControl(index);
        }
    }
}

void VELMViewBasedTableView::showValueInRowControl(const QModelIndex& index)
{
    QWidget* control = indexWidget(index);
    if (!isPlaced(control) || !dynamic_cast<VELMRowControl*>(control))
        return;
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
        delegate->setEditorData(control, index);
    const QVariant ink = index.data(Qt::ForegroundRole);
    if (ink.canConvert<QColor>() && ink.value<QColor>().isValid()) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::Text, ink.value<QColor>());
        control->setPalette(palette);
    }
    control->update();
}

bool VELMViewBasedTableView::storeRowControl(VELMRowControl* control)
{
    const QModelIndex index = indexOfRowControl(control);
    QWidget* widget = control->rowControlWidget();
    if (storingHeld || !index.isValid() || !model() || !isPlaced(widget))
        return false;
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
        delegate->setModelData(widget, model(), index);
    return true;
}

void VELMViewBasedTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    VELMTableView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex())
        return;
    // A change of the one cell being typed in shows in its control, as an open editor takes it (else the focus
    // leaving would store the text from before); a wider change leaves that control's text to its editing.
    const bool oneCell = topLeft == bottomRight;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            if (QWidget* control = indexWidget(index); control && (oneCell || !control->hasFocus()))
                showValueInRowControl(index);
        }
    }
}

bool VELMViewBasedTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* control = dynamic_cast<VELMRowControl*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QVariant stored = widget ? widget->property(storedTextProperty) : QVariant();
        if (widget)
            widget->setProperty(storedTextProperty, QVariant());
        // A control's own list taking the focus, or its window going to the back, ends no editing; nor does the
        // focus leaving a control whose text Return, Tab or Backtab stored already.
        // A window the control owns (its completion list) becoming the active one counts as its own list too.
        const auto ownsActiveWindow = [widget] {
            for (QWidget* owner = QApplication::activeWindow(); owner; owner = owner->parentWidget())
                if (owner == widget)
                    return true;
            return false;
        };
        if (widget && control && reason != Qt::PopupFocusReason && QApplication::focusWidget() != widget
            && !(reason == Qt::ActiveWindowFocusReason && ownsActiveWindow())
            && !(stored.isValid() && stored.toString() == rowControlText(widget))) {
            const QModelIndex index = indexOfRowControl(control);
            if (storeRowControl(control) && indexWidget(index) == widget)
                QMetaObject::invokeMethod(this, [this, index = QPersistentModelIndex(index), widget = QPointer(widget)] {
                    if (index.isValid() && widget && indexWidget(index) == widget && !widget->hasFocus())
                        showValueInRowControl(index);
                }, Qt::QueuedConnection);
        }
    }
    return VELMTableView::eventFilter(watched, event);
}

void VELMViewBasedTableView::drawRowsUnderCells(const QRect& area)
{
    if (!model())
        return;
    QPainter painter(viewport());
    painter.setClipRect(area);
    const int rows = model()->rowCount(rootIndex());
    // Below the last row the bands go on as the table's own background.
    if (usesAlternatingRowBackgroundColors()) {
        const auto [even, odd] = alternatingRowBackgroundColors();
        const int below = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
        if (below < area.bottom())
            VELMListViewSupport::drawRowBands(painter, QRect(area.left(), below, area.width(), area.bottom() - below + 1),
                below, verticalHeader()->defaultSectionSize(), rows % 2, even, odd);
    }
    const int first = std::max(0, rowAt(area.top()));
    const int lastAt = rowAt(area.bottom());
    const int last = lastAt >= 0 ? lastAt : rows - 1;
    const int width = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
    for (int row = first; row <= last; ++row) {
        if (isRowHidden(row))
            continue;
        QKTableRowView rowView(QRect(0, rowViewportPosition(row), width, rowHeight(row)));
        rowView.setTableView(this);
        rowView.drawBackgroundInRect(painter, rowView.frame());
        if (rowView.isSelected())
            rowView.drawSelectionInRect(painter, rowView.frame());
    }
}

void VELMViewBasedTableView::initViewItemOption(QStyleOptionViewItem* option) const
{
    VELMTableView::initViewItemOption(option);
    // The row views drew the selection.
    option->palette.setBrush(QPalette::Highlight, Qt::transparent);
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
    // Editing that comes round to the control it left (the only line's cell) ends there and begins anew, as it does
    // in any other cell: the control remembers what was just stored, and Escape goes back to that, not to what the
    // cell held when the person first came into it.
    if (widget->hasFocus())
        setFocus(Qt::OtherFocusReason);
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

bool VELMViewBasedTableView::rowControlIsInSeveralSelectedRows(const VELMRowControl* control) const
{
    if (!rowControlIsInSelectedRow(control))
        return false;
    // The ranges hold rows, not cells: two rows are found without counting them all.
    std::optional<int> oneRow;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.parent() != rootIndex())
            continue;
        if (range.height() > 1 || (oneRow && *oneRow != range.top()))
            return true;
        oneRow = range.top();
    }
    return false;
}

bool VELMViewBasedTableView::rowControlShouldDrawActive() const
{
    // As the row views draw it: the selection is active while the window is, wherever the focus is in it.
    QKTableRowView rowView;
    rowView.setTableView(const_cast<VELMViewBasedTableView*>(this));
    return rowView.selectionShouldDrawActive();
}

void VELMViewBasedTableView::selectRowOfControl(VELMRowControl* control, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = indexOfRowControl(control);
    if (!index.isValid())
        return;
    setFocus(Qt::MouseFocusReason);
    const bool several = choosesSeveralRows();
    if (several && (modifiers & Qt::ShiftModifier)) {
        // Rows chosen by the keys or by the program since the last click: Shift reaches from the current row.
        if (!selectionAnchor.isValid()
            || !VELMListViewSupport::rowHasSelection(selectionModel(), selectionAnchor.row(), rootIndex()))
            selectionAnchor
                = currentIndex().isValid() ? QPersistentModelIndex(currentIndex()) : QPersistentModelIndex(index);
        selectRowsFromAnchor(index);
    } else if (several && (modifiers & Qt::ControlModifier)) {
        selectionAnchor = index;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    } else {
        selectionAnchor = index;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    userSelectionChanged();
}

void VELMViewBasedTableView::dragRowSelection(VELMRowControl* control, const QPoint& globalPoint)
{
    const bool several = choosesSeveralRows();
    if (!several || !model() || !selectionAnchor.isValid() || !indexOfRowControl(control).isValid())
        return;
    // Above the first row or below the last, the drag holds the row at that end.
    const int y = viewport()->mapFromGlobal(globalPoint).y();
    int row = rowAt(y);
    if (row < 0)
        row = y < 0 ? rowAt(0) : model()->rowCount(rootIndex()) - 1;
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, selectionAnchor.column(), rootIndex());
    if (index == selectionModel()->currentIndex()
        && VELMListViewSupport::rowHasSelection(selectionModel(), row, rootIndex()))
        return;
    selectRowsFromAnchor(index);
    scrollTo(index);
    userSelectionChanged();
}

bool VELMViewBasedTableView::choosesSeveralRows() const
{
    return selectionMode() == ExtendedSelection || selectionMode() == MultiSelection;
}

void VELMViewBasedTableView::selectRowsFromAnchor(const QModelIndex& index)
{
    const int first = std::min(selectionAnchor.row(), index.row());
    const int last = std::max(selectionAnchor.row(), index.row());
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    const QItemSelection rows(model()->index(first, 0, rootIndex()), model()->index(last, lastColumn, rootIndex()));
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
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
    // What was typed is stored before editing moves on: the next cell may depend on it (a new line after the last).
    // The focus leaving the control then stores nothing more unless its text changed since.
    if (storeRowControl(control))
        control->rowControlWidget()->setProperty(storedTextProperty, rowControlText(control->rowControlWidget()));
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
