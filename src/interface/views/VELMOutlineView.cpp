#include "interface/views/VELMOutlineView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace {

uint32_t& outlineClassHighlightStyle()
{
    static uint32_t style = VELMHighlightDefault;
    return style;
}

} // namespace

VELMOutlineView::VELMOutlineView(QWidget* parent)
    : VELMListView<QTreeView>(parent)
{
    auto* kitHeader = new VELMNSTableHeaderView(this);
    setHeader(kitHeader);
    // The list draws the held columns at its right edge (drawHeldColumns), so its header may hold their titles there.
    kitHeader->setHoldsColumns(true);
    header()->setStretchLastSection(true);
    setItemDelegate(new VELMListItemDelegate(this));
    setHighlightStyle(outlineClassHighlightStyle());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (dragOver)
            autoExpanded.append(QPersistentModelIndex(index));
    });
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The disabled look: grey text on a light grey ground. Enabling again shows the colours the view had, and the
    // scroll bars, children of the view, follow its state (one disabled on its own stays disabled).
    QPalette colours = palette();
    colours.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f));
    colours.setColor(QPalette::Disabled, QPalette::Base, QColor::fromRgbF(0.94f, 0.94f, 0.94f, 1.0f));
    colours.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor::fromRgbF(0.94f, 0.94f, 0.94f, 1.0f));
    setPalette(colours);
}

bool VELMOutlineView::isInDisclosureZone(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return false;
    const int treeColumn = header()->logicalIndex(std::max(0, treePosition()));
    const int level = levelOfIndex(index) + (rootIsDecorated() ? 0 : -1);
    if (level < 0)
        return false;
    const int start = columnViewportPosition(treeColumn) + level * indentation();
    return position.x() >= start && position.x() < start + indentation();
}

bool VELMOutlineView::isAltDisclosurePress(const QMouseEvent* event) const
{
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::AltModifier) || !selectionModel())
        return false;
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    return index.isValid() && isInDisclosureZone(position)
        && VELMListViewSupport::rowHasSelection(selectionModel(), index.row(), index.parent());
}

void VELMOutlineView::mousePressEvent(QMouseEvent* event)
{
    // The release does the work, for every selected row at once.
    if (isEnabled() && isAltDisclosurePress(event)) {
        event->accept();
        return;
    }
    // The delegate hears of every left press the view takes, on a row or below the last one.
    if (isEnabled() && event->button() == Qt::LeftButton && hooks)
        hooks->outlineViewDidClickItem(this, indexAt(event->position().toPoint()));
    VELMListView<QTreeView>::mousePressEvent(event);
}

void VELMOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second Alt-click is another Alt-click, not a double click that toggles the one row.
    if (isEnabled() && isAltDisclosurePress(event)) {
        event->accept();
        return;
    }
    VELMListView<QTreeView>::mouseDoubleClickEvent(event);
}

void VELMOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || !isAltDisclosurePress(event)) {
        VELMListView<QTreeView>::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The clicked row decides: an open row closes every selected row, a closed one opens them.
    const bool expand = !isExpanded(indexAt(event->position().toPoint()).siblingAtColumn(0));
    QList<int> rows;
    const std::vector<QModelIndex> shown = listRows();
    for (size_t row = 0; row < shown.size(); ++row) {
        if (VELMListViewSupport::rowHasSelection(selectionModel(), shown[row].row(), shown[row].parent()))
            rows.append(static_cast<int>(row));
    }
    batchExpandOrCollapse(expand, rows);
}

void VELMOutlineView::setDefaultHighlightStyle(uint32_t style)
{
    outlineClassHighlightStyle() = style;
}

uint32_t VELMOutlineView::defaultHighlightStyle()
{
    return outlineClassHighlightStyle();
}

void VELMOutlineView::setHighlightFollowsIndentation(bool follows)
{
    followsIndentation = follows;
    viewport()->update();
}

void VELMOutlineView::setHighlightsSelection(bool flag)
{
    highlights = flag;
    setHighlightStyle(style);
}

void VELMOutlineView::userSelectionChanged()
{
    Q_EMIT userDidChangeSelection();
    VELMListView<QTreeView>::userSelectionChanged();
}

std::vector<QModelIndex> VELMOutlineView::listRows() const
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
    return static_cast<int>(listRows().size());
}

QModelIndex VELMOutlineView::indexOfRow(int row, int column) const
{
    const std::vector<QModelIndex> rows = listRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return QModelIndex();
    return rows[row].siblingAtColumn(column);
}

int VELMOutlineView::listRowOfIndex(const QModelIndex& index) const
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
    const std::vector<QModelIndex> rows = listRows();
    const QModelIndex first = index.siblingAtColumn(0);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == first)
            return static_cast<int>(i);
    }
    return -1;
}

int VELMOutlineView::levelOfIndex(const QModelIndex& index) const
{
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid() && up != rootIndex(); up = up.parent())
        ++level;
    return level;
}

int VELMOutlineView::selectionIndentOfIndex(const QModelIndex& index) const
{
    if (!followsIndentation)
        return 0;
    const int level = levelOfIndex(index);
    const bool expandable = index.isValid() && model()->hasChildren(index);
    return level * indentation() + (!expandable && level != 0 ? 16 : 0);
}

void VELMOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (hooks)
        hooks->outlineViewWillDrawItemInRect(const_cast<VELMOutlineView*>(this), index, option.rect);
    QStyleOptionViewItem row = option;
    const bool selected
        = selectionModel() && VELMListViewSupport::rowHasSelection(selectionModel(), index.row(), index.parent());
    if (highlights && (style & VELMHighlightKitSelection)) {
        if (selected) {
            const int indent = selectionIndentOfIndex(index);
            const int width = std::min(rowPaintRight(), header()->length() - header()->offset());
            const QRectF band(
                option.rect.x() + indent, option.rect.y(), width - indent - option.rect.x(), option.rect.height());
            const std::optional<QImage> custom = customHighlightImageForRow(rowOfIndex(index));
            VELMListViewSupport::drawSelection(*painter, band, style,
                VELMListViewSupport::selectionShouldDrawActive(this), custom ? &*custom : nullptr);
        }
        // The kit drew the selection: the row and its branch draw none of their own, and a selected row's stripe
        // (every other row's ground) must not cover the band it lies on.
        row.palette.setBrush(QPalette::Highlight, Qt::transparent);
        if (selected)
            row.palette.setBrush(QPalette::AlternateBase, Qt::transparent);
    } else if (!highlights) {
        row.palette.setBrush(QPalette::Highlight, Qt::transparent);
        row.palette.setColor(QPalette::HighlightedText, row.palette.color(QPalette::Text));
    }
    QTreeView::drawRow(painter, row, index);
}

std::optional<QImage> VELMOutlineView::customHighlightImageForRow(int row) const
{
    return hooks ? hooks->tableViewCustomHighlightImageForRow(const_cast<VELMOutlineView*>(this), row) : std::nullopt;
}

void VELMOutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const bool expandable = model() && model()->hasChildren(index);
    std::optional<QImage> image;
    if (hooks && expandable) {
        auto* self = const_cast<VELMOutlineView*>(this);
        image = isExpanded(index) ? hooks->outlineViewExpandedIndicatorForItem(self, index)
                                  : hooks->outlineViewCollapsedIndicatorForItem(self, index);
    }
    if (!image) {
        QTreeView::drawBranches(painter, rect, index);
        return;
    }
    if (image->isNull())
        return;
    // The delegate's image ends where the row's first cell begins, centred on the row.
    const QSizeF size = image->deviceIndependentSize();
    const QRect cell = visualRect(index.siblingAtColumn(0));
    const int x = isRightToLeft() ? cell.right() + 1 : cell.left() - static_cast<int>(size.width());
    const int y = rect.top() + static_cast<int>((rect.height() - size.height()) * 0.5);
    painter->drawImage(QPointF(x, y), *image);
}

int VELMOutlineView::heldShift() const
{
    const auto* kitHeader = qobject_cast<const VELMNSTableHeaderView*>(header());
    return kitHeader ? kitHeader->heldShift() : 0;
}

std::pair<int, int> VELMOutlineView::heldStrip() const
{
    const auto* kitHeader = qobject_cast<const VELMNSTableHeaderView*>(header());
    return kitHeader ? kitHeader->heldStrip() : std::pair(0, 0);
}

int VELMOutlineView::rowPaintRight() const
{
    return drawingHeld ? std::max(viewport()->width(), header()->length() - header()->offset()) : viewport()->width();
}

QRect VELMOutlineView::visualRect(const QModelIndex& index) const
{
    const QRect rect = QTreeView::visualRect(index);
    const int shift = heldShift();
    if (shift == 0 || !rect.isValid() || !index.isValid())
        return rect;
    const auto* kitHeader = static_cast<const VELMNSTableHeaderView*>(header());
    return kitHeader->isHeldColumn(index.column()) ? rect.translated(shift, 0) : rect;
}

QModelIndex VELMOutlineView::indexAt(const QPoint& point) const
{
    const auto [left, width] = heldStrip();
    if (width > 0 && point.x() >= left && point.x() < left + width)
        return QTreeView::indexAt(point - QPoint(heldShift(), 0));
    return QTreeView::indexAt(point);
}

void VELMOutlineView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const auto* kitHeader = qobject_cast<const VELMNSTableHeaderView*>(header());
    if (!index.isValid() || !kitHeader || !kitHeader->isHeldColumn(index.column())) {
        QTreeView::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

void VELMOutlineView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Scrolled sideways, the held columns stay where they were while the pixels (and the editors on them) moved:
    // they are drawn again, and an editor of a held cell goes back over it.
    const auto* kitHeader = qobject_cast<const VELMNSTableHeaderView*>(header());
    if (dx != 0 && kitHeader && !kitHeader->heldColumns().isEmpty()) {
        viewport()->update();
        header()->viewport()->update();
        updateEditorGeometries();
    }
}

QRegion VELMOutlineView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region = QTreeView::visualRegionForSelection(selection);
    const auto [left, width] = heldStrip();
    if (width <= 0)
        return region;
    // The rows' held cells show at the right edge: the strip's piece of each changed row is drawn again too.
    QRegion strip;
    for (const QRect& rect : region)
        strip += QRect(left, rect.top(), width, rect.height());
    return region + strip;
}

void VELMOutlineView::drawHeldColumns(const QRegion& region)
{
    const auto [left, width] = heldStrip();
    if (width <= 0)
        return;
    const QRegion area = region & QRect(left, 0, width, viewport()->height());
    if (area.isEmpty())
        return;
    // The rows drawn again where the held columns lie in the scrolled row, moved into the strip and cut to it: they
    // look as they would with the list scrolled to its end.
    const int shift = heldShift();
    QPainter painter(viewport());
    painter.setClipRegion(area);
    // What the scrolled rows drew beneath the strip goes first: a name running on under a figure reads as one with it.
    painter.fillRect(area.boundingRect(), viewport()->palette().brush(viewport()->backgroundRole()));
    painter.translate(shift, 0);
    drawingHeld = true;
    drawTree(&painter, QRegion(area.boundingRect().translated(-shift, 0)));
    drawingHeld = false;
    // A line between the columns scrolled beneath and the held ones.
    painter.resetTransform();
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(left, area.boundingRect().top(), left, area.boundingRect().bottom());
}

void VELMOutlineView::paintEvent(QPaintEvent* event)
{
    if (drawingDisabled)
        return;
    willDrawRect(event->rect());
    // Where the figures are held at the right edge, the rows are drawn left of them only (no cell beneath them is
    // drawn to be covered), then the held figures over their strip.
    const auto [heldLeft, heldWidth] = heldStrip();
    if (heldWidth > 0) {
        const QRect beside = event->region().boundingRect() & QRect(0, 0, heldLeft, viewport()->height());
        if (!beside.isEmpty()) {
            QPaintEvent besideHeld(beside);
            paintWithoutDropIndicator(&besideHeld);
        }
        drawHeldColumns(event->region());
    } else {
        paintWithoutDropIndicator(event);
    }
    QPainter painter(viewport());
    if (model() && model()->rowCount(rootIndex()) == 0)
        drawEmptyText(painter);
    drawDropHighlight(painter);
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

void VELMOutlineView::saveDefaultTableColumns()
{
    defaults.clear();
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        defaults.push_back(
            SavedColumn { logical, header()->sectionSize(logical), !header()->isSectionHidden(logical) });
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

QRect VELMOutlineView::frameOfCellAtColumnRow(int column, int row) const
{
    const QModelIndex index = indexOfRow(row, column);
    return index.isValid() ? frameOfCellAtIndex(index) : QRect();
}

void VELMOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    VELMListView<QTreeView>::dragEnterEvent(event);
    if (!dragOver) {
        dragOver = true;
        autoExpanded.clear();
    }
}

void VELMOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    VELMListView<QTreeView>::dragLeaveEvent(event);
    endDragOver(false);
}

void VELMOutlineView::dropEvent(QDropEvent* event)
{
    VELMListView<QTreeView>::dropEvent(event);
    endDragOver(event->isAccepted());
}

void VELMOutlineView::endDragOver(bool deposited)
{
    dragOver = false;
    const QList<QPersistentModelIndex> opened = std::exchange(autoExpanded, {});
    if (!shouldCollapseAutoExpandedItemsForDeposited(deposited))
        return;
    // Deepest first, so a row's children close before it does.
    for (auto it = opened.crbegin(); it != opened.crend(); ++it) {
        if (it->isValid())
            collapse(*it);
    }
}
