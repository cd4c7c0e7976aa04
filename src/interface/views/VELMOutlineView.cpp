#include "interface/views/VELMOutlineView.h"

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

VELMOutlineView::VELMOutlineView(QWidget* parent)
    : QTreeView(parent)
    , style(classHighlightStyle())
{
    setHeader(new VELMNSTableHeaderView(this));
    header()->setStretchLastSection(true);
    setItemDelegate(new VELMListItemDelegate(this));
    setProperty("VELMHighlightStyle", style);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void VELMOutlineView::setDefaultHighlightStyle(uint32_t style)
{
    classHighlightStyle() = style;
}

uint32_t VELMOutlineView::defaultHighlightStyle()
{
    return classHighlightStyle();
}

void VELMOutlineView::setHighlightStyle(uint32_t highlightStyle)
{
    style = highlightStyle;
    setProperty("VELMHighlightStyle", highlights ? style : 0u);
    viewport()->update();
}

void VELMOutlineView::setHighlightFollowsIndentation(bool follows)
{
    followsIndentation = follows;
    viewport()->update();
}

void VELMOutlineView::setHighlightsSelection(bool flag)
{
    highlights = flag;
    setProperty("VELMHighlightStyle", highlights ? style : 0u);
    viewport()->update();
}

void VELMOutlineView::setEmptyString(const QString& text)
{
    empty = text;
    viewport()->update();
}

void VELMOutlineView::setUsesAlternatingRowBackgroundColors(bool uses)
{
    alternating = uses;
    setAlternatingRowColors(uses);
}

void VELMOutlineView::setMeasuringTableColumnDataWidths(bool measuring)
{
    setProperty("VELMMeasuringDataWidths", measuring);
}

std::vector<QModelIndex> VELMOutlineView::visibleRows() const
{
    std::vector<QModelIndex> rows;
    if (!model())
        return rows;
    for (QModelIndex index = model()->index(0, 0, rootIndex()); index.isValid(); index = indexBelow(index))
        rows.push_back(index);
    return rows;
}

int VELMOutlineView::numberOfRows() const
{
    return static_cast<int>(visibleRows().size());
}

QModelIndex VELMOutlineView::indexOfRow(int row, int column) const
{
    const std::vector<QModelIndex> rows = visibleRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return QModelIndex();
    return rows[row].siblingAtColumn(column);
}

int VELMOutlineView::rowOfIndex(const QModelIndex& index) const
{
    // With uniform row heights a shown row's number follows from its place, without walking the tree.
    if (uniformRowHeights() && index.isValid()) {
        const QModelIndex first = index.siblingAtColumn(0);
        const QRect rect = visualRect(first);
        const int height = rowHeight(first);
        bool shown = rect.isValid() && height > 0;
        for (QModelIndex up = first.parent(); shown && up.isValid() && up != rootIndex(); up = up.parent())
            shown = isExpanded(up);
        if (shown && verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
            return (rect.top() + verticalScrollBar()->value()) / height;
        if (shown)
            return rect.top() / height + verticalScrollBar()->value();
    }
    const std::vector<QModelIndex> rows = visibleRows();
    const QModelIndex first = index.siblingAtColumn(0);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == first)
            return static_cast<int>(i);
    }
    return -1;
}

int VELMOutlineView::levelOfRow(int row) const
{
    return levelOfIndex(indexOfRow(row));
}

int VELMOutlineView::levelOfIndex(const QModelIndex& index) const
{
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid() && up != rootIndex(); up = up.parent())
        ++level;
    return level;
}

bool VELMOutlineView::isEditableAtColumnRow(int column, int row) const
{
    return isEditableAtIndex(column, indexOfRow(row, column));
}

bool VELMOutlineView::isEditableAtIndex(int column, const QModelIndex& index) const
{
    if (!index.isValid() || column < 0 || column >= model()->columnCount(index.parent()) || isColumnHidden(column))
        return false;
    if (hooks) {
        if (std::optional<bool> answer = hooks->tableViewShouldEditTableColumnRow(const_cast<VELMOutlineView*>(this), column, index))
            return *answer;
    }
    return model()->flags(index) & Qt::ItemIsEditable;
}

int VELMOutlineView::selectionIndentOfRow(int row) const
{
    return selectionIndentOfIndex(indexOfRow(row));
}

int VELMOutlineView::selectionIndentOfIndex(const QModelIndex& index) const
{
    if (!followsIndentation)
        return 0;
    const int level = levelOfIndex(index);
    const bool expandable = index.isValid() && model()->hasChildren(index);
    return level * indentation() + (!expandable && level != 0 ? 16 : 0);
}

bool VELMOutlineView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger != NoEditTriggers && (!window()->isVisible() || !isEditableAtIndex(index.column(), index)))
        return false;
    if (trigger != NoEditTriggers && !(model()->flags(index) & Qt::ItemIsEditable)) {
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
    return QTreeView::edit(index, trigger, event);
}

void VELMOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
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
    const int editedRow = rowOfIndex(edited);
    std::optional<std::pair<int, int>> target;
    if (movement != OtherMovement && !(movement == ReturnMovement && returnBehavior != 1)) {
        // The shown rows are listed once: the search may visit every cell.
        const std::vector<QModelIndex> rows = visibleRows();
        const Grid grid { [&rows] { return static_cast<int>(rows.size()); }, [this] { return model()->columnCount(); },
            [this, &rows](int c, int r) { return isEditableAtIndex(c, rows[r].siblingAtColumn(c)); } };
        target = navigationTarget(grid, movement, edited.column(), editedRow);
    }
    auto endEdit = [this, editor](QAbstractItemDelegate::EndEditHint endHint) {
        if (hookEdited.isValid() && indexWidget(hookEdited) == editor) {
            const QModelIndex index = hookEdited;
            hookEdited = QPersistentModelIndex();
            closedHookEditor = editor;
            closePersistentEditor(index);
            setFocus();
            return;
        }
        QTreeView::closeEditor(editor, endHint);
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
        hooks->tableViewWillTabToColumnToRow(this, column, row, edited.column(), editedRow);
    const QModelIndex next = indexOfRow(row, column);
    if (!next.isValid() || column < 0 || column >= model()->columnCount())
        return;
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    edit(next, AllEditTriggers, nullptr);
}

void VELMOutlineView::keyPressEvent(QKeyEvent* event)
{
    // A key an editor of a cell let through is the editor's, not the list's: no hooks, no notification.
    if (QApplication::focusWidget() && QApplication::focusWidget() != this) {
        QTreeView::keyPressEvent(event);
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
        const int page = viewport()->height();
        const int y = verticalScrollBar()->value() + (key == Qt::Key_PageUp ? -page : page);
        VELMNSViewAdditions::smoothScrollToPoint(this, QPoint(horizontalScrollBar()->value(),
            std::clamp(y, verticalScrollBar()->minimum(), verticalScrollBar()->maximum())));
        consumed = true;
    }
    const QItemSelection before = selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (!consumed)
        QTreeView::keyPressEvent(event);
    else
        event->accept();
    if (selectionModel() && selectionModel()->selection() != before) {
        Q_EMIT userDidChangeSelection();
        if (hooks)
            hooks->tableViewUserDidChangeSelection(this);
    }
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("VELMOutlineViewKeyDownNotification"), this,
        { { QStringLiteral("characters"), characters } });
}

void VELMOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    const QItemSelection before = selectionModel() ? selectionModel()->selection() : QItemSelection();
    QTreeView::mousePressEvent(event);
    if (selectionModel() && selectionModel()->selection() != before) {
        Q_EMIT userDidChangeSelection();
        if (hooks)
            hooks->tableViewUserDidChangeSelection(this);
    }
}

void VELMOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row = option;
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    if (highlights && (style & VELMHighlightKitSelection)) {
        if (selected) {
            const int indent = selectionIndentOfIndex(index);
            const int width = std::min(viewport()->width(), header()->length() - header()->offset());
            const QRectF band(option.rect.x() + indent, option.rect.y(), width - indent - option.rect.x(), option.rect.height());
            std::optional<QImage> custom = hooks
                ? hooks->tableViewCustomHighlightImageForRow(const_cast<VELMOutlineView*>(this), rowOfIndex(index))
                : std::nullopt;
            VELMListViewSupport::drawSelection(*painter, band, style, VELMListViewSupport::selectionShouldDrawActive(this),
                custom ? &*custom : nullptr);
        }
        // The kit drew the selection: the row and its branch draw none of their own.
        row.palette.setBrush(QPalette::Highlight, Qt::transparent);
    } else if (!highlights) {
        row.palette.setBrush(QPalette::Highlight, Qt::transparent);
        row.palette.setColor(QPalette::HighlightedText, row.palette.color(QPalette::Text));
    }
    QTreeView::drawRow(painter, row, index);
}

void VELMOutlineView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (model() && model()->rowCount(rootIndex()) == 0) {
        QPainter painter(viewport());
        VELMListViewSupport::drawEmptyString(painter, viewport()->rect(), empty);
    }
}

void VELMOutlineView::batchExpandOrCollapse(bool expand, const QList<int>& rows)
{
    const QItemSelection saved = selectionModel() ? selectionModel()->selection() : QItemSelection();
    const QModelIndex current = currentIndex();
    std::vector<QPersistentModelIndex> targets;
    for (int row : rows) {
        const QModelIndex index = indexOfRow(row);
        if (index.isValid())
            targets.emplace_back(index);
    }
    batchRunning = true;
    for (const QPersistentModelIndex& index : targets) {
        if (expand)
            QTreeView::expand(index);
        else
            QTreeView::collapse(index);
    }
    batchRunning = false;
    if (selectionModel()) {
        selectionModel()->select(saved, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
}

int VELMOutlineView::columnForIdentifier(const QString& identifier) const
{
    if (!model())
        return -1;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (model()->headerData(c, Qt::Horizontal).toString() == identifier)
            return c;
    }
    return -1;
}

void VELMOutlineView::hideColumnWithIdentifier(const QString& identifier)
{
    const int column = columnForIdentifier(identifier);
    if (column < 0 || isColumnHidden(column))
        return;
    hideColumn(column);
    hidden.append(identifier);
}

void VELMOutlineView::showColumnWithIdentifier(const QString& identifier)
{
    const int column = columnForIdentifier(identifier);
    if (column < 0 || !hidden.contains(identifier))
        return;
    header()->moveSection(header()->visualIndex(column), header()->count() - 1);
    showColumn(column);
    hidden.removeAll(identifier);
}

void VELMOutlineView::saveDefaultTableColumns()
{
    defaults.clear();
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        defaults.push_back(SavedColumn { logical, header()->sectionSize(logical), !header()->isSectionHidden(logical) });
    }
}

void VELMOutlineView::restoreDefaultTableColumns()
{
    // Without a saved set there is nothing to go back to: the columns stay as they are.
    if (defaults.empty())
        return;
    for (size_t visual = 0; visual < defaults.size(); ++visual) {
        const SavedColumn& saved = defaults[visual];
        if (saved.logical >= header()->count())
            continue;
        header()->moveSection(header()->visualIndex(saved.logical), static_cast<int>(visual));
        header()->setSectionHidden(saved.logical, !saved.shown);
        if (saved.shown)
            header()->resizeSection(saved.logical, saved.width);
    }
    hidden.clear();
    for (int logical = 0; logical < header()->count(); ++logical) {
        if (header()->isSectionHidden(logical))
            hidden.append(model()->headerData(logical, Qt::Horizontal).toString());
    }
}

QString VELMOutlineView::stringFromSelection() const
{
    QList<QStringList> lines;
    QList<int> columns;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns.append(logical);
    }
    if (copyStyle == 2) {
        QStringList titles;
        for (int c : columns)
            titles.append(model()->headerData(c, Qt::Horizontal).toString());
        lines.append(titles);
    }
    const std::vector<QModelIndex> rows = visibleRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!selectionModel() || !selectionModel()->isSelected(rows[r]))
            continue;
        QStringList fields;
        const int level = levelOfIndex(rows[r]);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QString field = rows[r].siblingAtColumn(columns[i]).data().toString();
            // The first field shows the row's depth: four spaces a level.
            if (i == 0 && level > 0)
                field.prepend(QString(4 * level, QLatin1Char(' ')));
            fields.append(field);
        }
        lines.append(fields);
    }
    return QKNSStringAdditions::stringWithLinesWithComponentsFieldDelimiterLineDelimiter(lines, QStringLiteral("\t"), QStringLiteral("\n"));
}

void VELMOutlineView::copy()
{
    const QString text = stringFromSelection();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/tab-separated-values"), text.toUtf8());
    QApplication::clipboard()->setMimeData(data);
}
