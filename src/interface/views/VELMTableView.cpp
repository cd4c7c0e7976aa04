#include "interface/views/VELMTableView.h"

#include "foundation/QKSeparatedValues.h"
#include "interface/views/VELMNSViewAdditions.h"
#include "platform/LWNotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace {

uint32_t& classHighlightStyle()
{
    static uint32_t style = VELMHighlightDefault;
    return style;
}

} // namespace

VELMTableView::VELMTableView(QWidget* parent)
    : QTableView(parent)
    , style(classHighlightStyle())
    , evenColour(QApplication::palette().color(QPalette::Base))
    , oddColour(QApplication::palette().color(QPalette::AlternateBase))
{
    setHorizontalHeader(new VELMNSTableHeaderView(this));
    setItemDelegate(new VELMListItemDelegate(this));
    setProperty("VELMHighlightStyle", style);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void VELMTableView::setDefaultHighlightStyle(uint32_t style)
{
    classHighlightStyle() = style;
}

uint32_t VELMTableView::defaultHighlightStyle()
{
    return classHighlightStyle();
}

void VELMTableView::setHighlightStyle(uint32_t highlightStyle)
{
    style = highlightStyle;
    setProperty("VELMHighlightStyle", style);
    viewport()->update();
}

void VELMTableView::setEmptyString(const QString& text)
{
    empty = text;
    viewport()->update();
}

void VELMTableView::setUsesAlternatingRowBackgroundColors(bool uses)
{
    alternating = uses;
    viewport()->update();
}

void VELMTableView::setAlternatingRowBackgroundColors(const QColor& even, const QColor& odd)
{
    evenColour = even.isValid() ? even : QApplication::palette().color(QPalette::Base);
    oddColour = odd.isValid() ? odd : QApplication::palette().color(QPalette::AlternateBase);
    viewport()->update();
}

void VELMTableView::setMeasuringTableColumnDataWidths(bool measuring)
{
    setProperty("VELMMeasuringDataWidths", measuring);
}

bool VELMTableView::isEditableAtColumnRow(int column, int row) const
{
    if (!model() || column < 0 || column >= model()->columnCount() || row < 0 || row >= model()->rowCount())
        return false;
    if (isColumnHidden(column))
        return false;
    const QModelIndex index = model()->index(row, column);
    if (hooks) {
        if (std::optional<bool> answer = hooks->tableViewShouldEditTableColumnRow(const_cast<VELMTableView*>(this), column, index))
            return *answer;
    }
    return model()->flags(index) & Qt::ItemIsEditable;
}

bool VELMTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Nothing is edited that the editability test refuses, and nothing in a window that is not on screen.
    if (trigger != NoEditTriggers && (!window()->isVisible() || !isEditableAtColumnRow(index.column(), index.row())))
        return false;
    if (trigger != NoEditTriggers && !(model()->flags(index) & Qt::ItemIsEditable)) {
        // The delegate made a read-only cell editable, which the view's own test would refuse: open its editor
        // as the view would, and close it in closeEditor.
        if (trigger != AllEditTriggers && trigger != DoubleClicked && trigger != EditKeyPressed && trigger != SelectedClicked)
            return false;
        openPersistentEditor(index);
        hookEdited = QPersistentModelIndex(index);
        if (QWidget* editor = indexWidget(index)) {
            editor->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->selectAll();
        }
        return true;
    }
    return QTableView::edit(index, trigger, event);
}

void VELMTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    using namespace VELMListViewSupport;
    // An editor the kit already closed says so again as it loses the focus: that is not another end of editing.
    if (editor && editor == closedHookEditor)
        return;
    const int movement = hint == QAbstractItemDelegate::EditNextItem ? TabMovement
        : hint == QAbstractItemDelegate::EditPreviousItem            ? BacktabMovement
        : hint == QAbstractItemDelegate::SubmitModelCache            ? ReturnMovement
                                                                     : OtherMovement;
    const QModelIndex edited = currentIndex();
    std::optional<std::pair<int, int>> target;
    if (movement != OtherMovement && !(movement == ReturnMovement && returnBehavior != 1)) {
        const Grid grid { [this] { return model()->rowCount(); }, [this] { return model()->columnCount(); },
            [this](int c, int r) { return isEditableAtColumnRow(c, r); } };
        target = navigationTarget(grid, movement, edited.column(), edited.row());
    }
    // The end of an edit the delegate allowed on a read-only cell.
    auto endEdit = [this, editor](QAbstractItemDelegate::EndEditHint endHint) {
        if (hookEdited.isValid() && indexWidget(hookEdited) == editor) {
            const QModelIndex index = hookEdited;
            hookEdited = QPersistentModelIndex();
            closedHookEditor = editor;
            closePersistentEditor(index);
            setFocus();
            return;
        }
        QTableView::closeEditor(editor, endHint);
    };
    if (!target) {
        endEdit(movement == OtherMovement ? hint : QAbstractItemDelegate::NoHint);
        postEndOfEditing(this, movement, false);
        return;
    }
    auto [column, row] = *target;
    endEdit(QAbstractItemDelegate::NoHint);
    postEndOfEditing(this, movement, true);
    if (movement == TabMovement && hooks)
        hooks->tableViewWillTabToColumnToRow(this, column, row, edited.column(), edited.row());
    if (row < 0 || row >= model()->rowCount() || column < 0 || column >= model()->columnCount())
        return;
    const QModelIndex next = model()->index(row, column);
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    edit(next, AllEditTriggers, nullptr);
}

void VELMTableView::keyPressEvent(QKeyEvent* event)
{
    // A key an editor of a cell let through is the editor's, not the list's: no hooks, no notification.
    if (QApplication::focusWidget() && QApplication::focusWidget() != this) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QString characters = VELMListViewSupport::charactersForKey(event);
    bool consumed = false;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hooks)
        consumed = hooks->tableViewReturnKey(this).value_or(false);
    else if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && hooks)
        consumed = hooks->tableViewDeleteBackward(this).value_or(false);
    else if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !event->isAutoRepeat()) {
        const int page = viewport()->height() - (horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0);
        const int y = verticalScrollBar()->value() + (key == Qt::Key_PageUp ? -page : page);
        VELMNSViewAdditions::smoothScrollToPoint(this, QPoint(horizontalScrollBar()->value(),
            std::clamp(y, verticalScrollBar()->minimum(), verticalScrollBar()->maximum())));
        consumed = true;
    }
    const QItemSelection before = selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (!consumed)
        QTableView::keyPressEvent(event);
    else
        event->accept();
    if (selectionModel() && selectionModel()->selection() != before) {
        Q_EMIT userDidChangeSelection();
        if (hooks)
            hooks->tableViewUserDidChangeSelection(this);
    }
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("VELMTableViewKeyDownNotification"), this,
        { { QStringLiteral("characters"), characters } });
}

void VELMTableView::mousePressEvent(QMouseEvent* event)
{
    const QItemSelection before = selectionModel() ? selectionModel()->selection() : QItemSelection();
    QTableView::mousePressEvent(event);
    if (selectionModel() && selectionModel()->selection() != before) {
        Q_EMIT userDidChangeSelection();
        if (hooks)
            hooks->tableViewUserDidChangeSelection(this);
    }
}

void VELMTableView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        const int bandHeight = verticalHeader()->defaultSectionSize();
        const int firstRow = rowAt(0);
        if (alternating) {
            const int top = firstRow >= 0 ? rowViewportPosition(firstRow) : (model() && model()->rowCount() > 0 ? rowViewportPosition(0) : 0);
            VELMListViewSupport::drawRowBands(painter, event->rect(), top, bandHeight, firstRow >= 0 ? firstRow % 2 : 0,
                evenColour, oddColour);
        }
        if ((style & VELMHighlightKitSelection) && selectionModel() && model()) {
            const bool active = VELMListViewSupport::selectionShouldDrawActive(this);
            const int last = rowAt(viewport()->height() - 1);
            const int lastRow = last >= 0 ? last : model()->rowCount() - 1;
            const int width = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
            for (int row = std::max(0, firstRow); firstRow >= 0 && row <= lastRow; ++row) {
                if (!selectionModel()->isRowSelected(row, QModelIndex()))
                    continue;
                const QRectF band(0, rowViewportPosition(row), width, rowHeight(row));
                std::optional<QImage> custom = hooks ? hooks->tableViewCustomHighlightImageForRow(this, row) : std::nullopt;
                VELMListViewSupport::drawSelection(painter, band, style, active, custom ? &*custom : nullptr);
            }
        }
    }
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() == 0) {
        QPainter painter(viewport());
        VELMListViewSupport::drawEmptyString(painter, viewport()->rect(), empty);
    }
}

void VELMTableView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QTableView::initViewItemOption(option);
    // The kit drew the selection under the cells: the row panels draw none of their own.
    if (style & VELMHighlightKitSelection)
        option->palette.setBrush(QPalette::Highlight, Qt::transparent);
}

int VELMTableView::columnForIdentifier(const QString& identifier) const
{
    if (!model())
        return -1;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (model()->headerData(c, Qt::Horizontal).toString() == identifier)
            return c;
    }
    return -1;
}

void VELMTableView::hideColumnWithIdentifier(const QString& identifier)
{
    const int column = columnForIdentifier(identifier);
    if (column < 0 || isColumnHidden(column))
        return;
    hideColumn(column);
    hidden.append(identifier);
}

void VELMTableView::showColumnWithIdentifier(const QString& identifier)
{
    const int column = columnForIdentifier(identifier);
    if (column < 0 || !hidden.contains(identifier))
        return;
    // A column shown again goes to the right end.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), horizontalHeader()->count() - 1);
    showColumn(column);
    hidden.removeAll(identifier);
}

QString VELMTableView::stringFromSelection() const
{
    QList<QStringList> lines;
    QList<int> columns;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns.append(logical);
    }
    if (copyStyle == 2) {
        QStringList titles;
        for (int c : columns)
            titles.append(model()->headerData(c, Qt::Horizontal).toString());
        lines.append(titles);
    }
    if (selectionModel()) {
        QList<int> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        for (int row : rows) {
            QStringList fields;
            for (int c : columns)
                fields.append(model()->index(row, c).data().toString());
            lines.append(fields);
        }
    }
    return QKNSStringAdditions::stringWithLinesWithComponentsFieldDelimiterLineDelimiter(lines, QStringLiteral("\t"), QStringLiteral("\n"));
}

void VELMTableView::copy()
{
    if (copyStyle == 0)
        return;
    const QString text = stringFromSelection();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/tab-separated-values"), text.toUtf8());
    QApplication::clipboard()->setMimeData(data);
}
