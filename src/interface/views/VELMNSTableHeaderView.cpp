#include "interface/views/VELMNSTableHeaderView.h"

#include "interface/views/LGRColumnNeeds.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <utility>

namespace VELMNSTableColumnAdditions {

namespace {

QHeaderView* headerOfView(QAbstractItemView* view)
{
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    return nullptr;
}

// Every row of the model in display order with its depth; collapsed branches count too, as their rows are data.
void collectRows(const QAbstractItemModel* model, const QModelIndex& parent, int column, int level,
    std::vector<std::pair<QModelIndex, int>>& rows, bool tree)
{
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        rows.emplace_back(model->index(r, column, parent), level);
        if (tree) {
            const QModelIndex first = model->index(r, 0, parent);
            if (model->hasChildren(first))
                collectRows(model, first, column, level + 1, rows, tree);
        }
    }
}

} // namespace

float dataWidth(QAbstractItemView* view, int column)
{
    QHeaderView* header = headerOfView(view);
    float width = header ? static_cast<float>(header->minimumSectionSize()) : 0.0f;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || column < 0 || column >= model->columnCount())
        return std::ceil(width);
    // A list that keeps its columns' needs answers from them, reading no row.
    if (const LGRColumnNeeds* needs = LGRColumnNeeds::of(view))
        if (const LGRColumnNeed need = needs->need(column); need.holds != LGRColumnWidths::Holds::other)
            return std::ceil(std::max(width, static_cast<float>(need.widest)));
    auto* measuring = dynamic_cast<VELMDataWidthMeasuring*>(view);
    if (measuring)
        measuring->setMeasuringTableColumnDataWidths(true);
    auto* tree = qobject_cast<QTreeView*>(view);
    const bool outlineColumn = tree && header && header->logicalIndex(0) == column && tree->treePosition() <= 0;
    const int indent = outlineColumn ? tree->indentation() : 0;
    std::vector<std::pair<QModelIndex, int>> rows;
    collectRows(model, QModelIndex(), column, 0, rows, tree != nullptr);

    QAbstractItemDelegate* delegate = view->itemDelegateForColumn(column);
    if (!delegate)
        delegate = view->itemDelegate();
    const bool plainDelegate = delegate && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject;
    // A plain delegate draws text between fixed margins: learn the margins once per font from the delegate itself,
    // then measure the texts with the font's metrics alone.
    struct FontMeasure {
        QFontMetricsF metrics;
        double margin;
    };
    QHash<QString, FontMeasure> measures;
    QStyleOptionViewItem option;
    option.initFrom(view);
    // The list's own delegate reads how the list draws (its selection style) from the widget.
    option.widget = view;
    // Estimated rows close to the widest are measured again by the delegate: its own text layout may differ from
    // the font metrics by a point or two.
    std::vector<std::pair<double, size_t>> estimated;
    double widestEstimate = 0;
    auto exactWidth = [&](size_t i) {
        const auto& [index, level] = rows[i];
        QStyleOptionViewItem cell = option;
        if (measuring)
            measuring->prepareCellForDataWidthCalculation(cell, column, index);
        double w = delegate ? delegate->sizeHint(cell, index).width() : 0;
        return indent > 0 ? level * indent + w : w;
    };
    for (size_t i = rows.size(); i-- > 0;) {
        const QModelIndex& index = rows[i].first;
        const bool simple = plainDelegate && !measuring && !index.data(Qt::DecorationRole).isValid()
            && !index.data(Qt::CheckStateRole).isValid();
        if (!simple) {
            width = std::max(width, static_cast<float>(exactWidth(i)));
            continue;
        }
        const QVariant fontValue = index.data(Qt::FontRole);
        const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : option.font;
        const QString key = font.key();
        auto found = measures.find(key);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (found == measures.end()) {
            const QFontMetricsF metrics(font);
            const double hinted = delegate->sizeHint(option, index).width();
            found = measures.insert(key, FontMeasure { metrics, hinted - metrics.horizontalAdvance(text) });
        }
        double w = found->metrics.horizontalAdvance(text) + found->margin;
        if (indent > 0)
            w = rows[i].second * indent + w;
        estimated.emplace_back(w, i);
        widestEstimate = std::max(widestEstimate, w);
    }
    int checked = 0;
    for (const auto& [w, i] : estimated) {
        if (w >= widestEstimate - 4 && checked < 64) {
            ++checked;
            width = std::max(width, static_cast<float>(std::max(w, exactWidth(i))));
        } else {
            width = std::max(width, static_cast<float>(w));
        }
    }
    // The disclosure column of the tree: Qt gives it one indentation when the root is decorated.
    if (outlineColumn && tree->rootIsDecorated())
        width += tree->indentation();
    // A table's grid takes a line of the cell's width.
    if (auto* table = qobject_cast<QTableView*>(view); table && table->showGrid())
        width += 1;
    if (measuring)
        measuring->setMeasuringTableColumnDataWidths(false);
    width = std::ceil(width);
    if (header && width > header->maximumSectionSize())
        width = static_cast<float>(header->maximumSectionSize());
    return width;
}

void sizeToFitData(QAbstractItemView* view, int column)
{
    QHeaderView* header = headerOfView(view);
    if (!header)
        return;
    header->resizeSection(column, static_cast<int>(dataWidth(view, column)));
    if (auto* kitHeader = qobject_cast<VELMNSTableHeaderView*>(header))
        Q_EMIT kitHeader->columnResizeEnded(column);
}

} // namespace VELMNSTableColumnAdditions

VELMNSTableHeaderView::VELMNSTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setTextElideMode(Qt::ElideRight);
    // A column resized or moved changes where the held titles show: the whole header is drawn again.
    const auto redraw = [this] {
        if (holds)
            viewport()->update();
    };
    connect(this, &QHeaderView::sectionResized, this, redraw);
    connect(this, &QHeaderView::sectionMoved, this, redraw);
}

void VELMNSTableHeaderView::setHeldColumns(std::function<bool(int)> heldColumn)
{
    held = std::move(heldColumn);
    viewport()->update();
}

void VELMNSTableHeaderView::setHoldsColumns(bool holdsColumns)
{
    holds = holdsColumns;
    viewport()->update();
}

QList<int> VELMNSTableHeaderView::heldColumns() const
{
    QList<int> run;
    if (!holds || !held || orientation() != Qt::Horizontal || isRightToLeft())
        return run;
    int width = 0;
    for (int visual = count() - 1; visual >= 0; --visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        if (!held(logical))
            break;
        run.prepend(logical);
        width += sectionSize(logical);
    }
    // Figures that take the list's whole width leave nothing to scroll beneath them: they scroll with the rest.
    if (width >= viewport()->width())
        run.clear();
    return run;
}

int VELMNSTableHeaderView::heldShift() const
{
    const QList<int> run = heldColumns();
    if (run.isEmpty())
        return 0;
    int width = 0;
    for (const int logical : run)
        width += sectionSize(logical);
    const int place = sectionViewportPosition(run.first());
    const int edge = viewport()->width() - width;
    // Held only where they would reach past the right edge; where the row is shorter than the list they stay put.
    return place > edge ? edge - place : 0;
}

bool VELMNSTableHeaderView::isHeldColumn(int logical) const
{
    return heldColumns().contains(logical);
}

std::pair<int, int> VELMNSTableHeaderView::heldStrip() const
{
    const int shift = heldShift();
    if (shift == 0)
        return { 0, 0 };
    int width = 0;
    for (const int logical : heldColumns())
        width += sectionSize(logical);
    return { viewport()->width() - width, width };
}

void VELMNSTableHeaderView::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    const int shift = heldShift();
    if (shift == 0)
        return;
    // The held titles over the titles scrolled beneath them, each at its column's held place.
    QPainter painter(viewport());
    for (const int logical : heldColumns()) {
        const QRect rect(sectionViewportPosition(logical) + shift, 0, sectionSize(logical), viewport()->height());
        if (!event->rect().intersects(rect))
            continue;
        painter.save();
        painter.setClipRect(rect);
        paintSection(&painter, rect, logical);
        painter.restore();
    }
}

bool VELMNSTableHeaderView::isOverHeld(const QMouseEvent* event) const
{
    const auto [left, width] = heldStrip();
    const int x = event->position().toPoint().x();
    return width > 0 && x >= left && x < left + width;
}

QMouseEvent VELMNSTableHeaderView::toHeldPlace(const QMouseEvent* event) const
{
    const QPointF moved = event->position() - QPointF(heldShift(), 0);
    return QMouseEvent(event->type(), moved, event->scenePosition(), event->globalPosition(), event->button(),
        event->buttons(), event->modifiers(), event->pointingDevice());
}

void VELMNSTableHeaderView::mousePressEvent(QMouseEvent* event)
{
    pressedOnHeld = isOverHeld(event);
    if (!pressedOnHeld) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    QMouseEvent placed = toHeldPlace(event);
    QHeaderView::mousePressEvent(&placed);
    event->setAccepted(placed.isAccepted());
}

void VELMNSTableHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    const bool onHeld = event->buttons() != Qt::NoButton ? pressedOnHeld : isOverHeld(event);
    if (!onHeld) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    QMouseEvent placed = toHeldPlace(event);
    QHeaderView::mouseMoveEvent(&placed);
    event->setAccepted(placed.isAccepted());
}

void VELMNSTableHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onHeld = std::exchange(pressedOnHeld, false);
    if (!onHeld) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    QMouseEvent placed = toHeldPlace(event);
    QHeaderView::mouseReleaseEvent(&placed);
    event->setAccepted(placed.isAccepted());
}

void VELMNSTableHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (textElideMode() == Qt::ElideNone || option->text.isEmpty() || orientation() != Qt::Horizontal)
        return;
    // A column narrower than its title shows the title shortened with an ellipsis, in the room the style leaves for
    // the label (margins and a sort arrow taken off), rather than the title cut at both edges.
    QStyleOptionHeader measured = *option;
    measured.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &measured, this).width();
    QFont font = this->font();
    // A highlighted section draws its title in bold.
    if (option->state & QStyle::State_On)
        font.setBold(true);
    option->text = QFontMetrics(font).elidedText(option->text, textElideMode(), std::max(0, room));
}

int VELMNSTableHeaderView::columnAtDivider(int x) const
{
    int best = -1;
    float bestDistance = 10.0f;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const int right = sectionViewportPosition(logical) + sectionSize(logical);
        const float distance = std::abs(static_cast<float>(right - x));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = logical;
        }
    }
    return best;
}

void VELMNSTableHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!placingHeld && isOverHeld(event)) {
        QMouseEvent placed = toHeldPlace(event);
        pressedOnHeld = true;
        placingHeld = true;
        mouseDoubleClickEvent(&placed);
        placingHeld = false;
        event->setAccepted(placed.isAccepted());
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(parentWidget());
    if (view && !view->isEnabled())
        return;
    const int column = resizeOnDoubleClick ? columnAtDivider(event->position().toPoint().x()) : -1;
    if (column < 0 || !view) {
        QHeaderView::mouseDoubleClickEvent(event);
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        for (int c = 0; c < count(); ++c)
            VELMNSTableColumnAdditions::sizeToFitData(view, c);
        event->accept();
        return;
    }
    const int oldWidth = sectionSize(column);
    VELMNSTableColumnAdditions::sizeToFitData(view, column);
    const int newWidth = sectionSize(column);
    const int last = logicalIndex(count() - 1);
    if (autoresizingStyle == LastColumnOnlyAutoresizingStyle && column != last) {
        const int lastWidth
            = std::clamp(sectionSize(last) + (oldWidth - newWidth), minimumSectionSize(), maximumSectionSize());
        resizeSection(last, lastWidth);
        Q_EMIT columnResizeEnded(last);
    }
    event->accept();
}

void VELMNSTableHeaderView::setHeaderHeight(int height)
{
    fixedHeight = std::max(0, height);
    holdHeight();
}

int VELMNSTableHeaderView::heldHeight() const
{
    if (fixedHeight <= 0)
        return 0;
    // A line of the titles' font with a point above and below it for the header's edges.
    return std::max(fixedHeight, fontMetrics().height() + 2);
}

void VELMNSTableHeaderView::holdHeight()
{
    // The list reads the larger of the minimum and the size hint: both say the held height.
    const int held = heldHeight();
    setMinimumHeight(held);
    setMaximumHeight(held > 0 ? held : QWIDGETSIZE_MAX);
    updateGeometry();
}

void VELMNSTableHeaderView::changeEvent(QEvent* event)
{
    QHeaderView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        holdHeight();
}

QSize VELMNSTableHeaderView::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    if (fixedHeight > 0)
        hint.setHeight(heldHeight());
    return hint;
}
