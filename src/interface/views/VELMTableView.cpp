/*
 * Paints a flat table in layers and answers questions about its rows and cells by model row and
 * column. A repaint lays down the row bands and the kit's selection first, then the cells over
 * them, then the empty text and the drop mark. Since the selection already lies under the cells,
 * the item option's own highlight is made transparent in that style. The class-wide highlight
 * style is read when a view is constructed, so it has to be set before the views that should use
 * it.
 */
#include "interface/views/VELMTableView.h"

#include <QPainter>
#include <QPaintEvent>

namespace {

// Handing out a reference lets the setter write the same variable the constructor reads; a local
// static is initialised on first use, so the order of other static initialisers does not matter.
uint32_t& classHighlightStyle()
{
    static uint32_t style = VELMHighlightDefault;
    return style;
}

} // namespace

// Both band colours are taken from the application palette once, here; a later palette change
// reaches them through setAlternatingRowBackgroundColors.
VELMTableView::VELMTableView(QWidget* parent)
    : VELMListView<QTableView>(parent)
    , evenColour(QApplication::palette().color(QPalette::Base))
    , oddColour(QApplication::palette().color(QPalette::AlternateBase))
{
    setHorizontalHeader(new VELMNSTableHeaderView(this));
    setItemDelegate(new VELMListItemDelegate(this));
    setHighlightStyle(classHighlightStyle());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // A row is one line: a text too long for its cell ends in an ellipsis, never wraps onto a second line the row
    // has no height for.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
}

void VELMTableView::setDefaultHighlightStyle(uint32_t style)
{
    classHighlightStyle() = style;
}

uint32_t VELMTableView::defaultHighlightStyle()
{
    return classHighlightStyle();
}

void VELMTableView::setUsesAlternatingRowBackgroundColors(bool uses)
{
    alternating = uses;
    viewport()->update();
}

// An invalid colour stands for the palette's own, so passing QColor() twice restores the defaults.
// The colours are kept while banding is off and used once it is on.
void VELMTableView::setAlternatingRowBackgroundColors(const QColor& even, const QColor& odd)
{
    evenColour = even.isValid() ? even : QApplication::palette().color(QPalette::Base);
    oddColour = odd.isValid() ? odd : QApplication::palette().color(QPalette::AlternateBase);
    viewport()->update();
}

// A negative column still asks about the row: column -1 at row 3 passes -1 on, with the index of
// row 3, column 0.
bool VELMTableView::isEditableAtColumnRow(int column, int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return false;
    return isEditableAtIndex(column, model()->index(row, std::max(0, column)));
}

std::vector<QModelIndex> VELMTableView::listRows() const
{
    std::vector<QModelIndex> rows;
    if (!model())
        return rows;
    const int count = model()->rowCount();
    rows.reserve(count);
    for (int r = 0; r < count; ++r)
        rows.push_back(model()->index(r, 0));
    return rows;
}

// The signal goes out before the base class handles the change, so directly connected slots run
// first.
void VELMTableView::userSelectionChanged()
{
    Q_EMIT userDidChangeSelection();
    VELMListView<QTableView>::userSelectionChanged();
}

void VELMTableView::initViewItemOption(QStyleOptionViewItem* option) const
{
    // The base fills the option, palette included, so the highlight has to be overridden after
    // this call.
    QTableView::initViewItemOption(option);
    // The kit drew the selection under the cells: the row panels draw none of their own.
    if (style & VELMHighlightKitSelection)
        option->palette.setBrush(QPalette::Highlight, Qt::transparent);
}

void VELMTableView::paintEvent(QPaintEvent* event)
{
    drawRowsUnderCells(event->rect());
    paintWithoutDropIndicator(event);
    // Opened after the cells are painted, because Qt allows one active painter on a widget at a
    // time; drawRowsUnderCells closes its own by scope for the same reason.
    QPainter painter(viewport());
    if (model() && model()->rowCount() == 0)
        drawEmptyText(painter);
    drawDropHighlight(painter);
}

void VELMTableView::drawRowsUnderCells(const QRect& area)
{
    willDrawRect(area);
    {
        QPainter painter(viewport());
        const QRect rect = area;
        // One height serves for all the bands, whereas the selection below takes each row's own
        // height.
        const int bandHeight = verticalHeader()->defaultSectionSize();
        const int firstRow = rowAt(0);
        if (alternating) {
            // Starting at the first visible row and passing its parity keeps a row's colour while
            // scrolling: row 7 at the top starts with parity 1. With no row there, the bands start
            // at row 0, or at 0 in an empty list.
            const int top = firstRow >= 0 ? rowViewportPosition(firstRow)
                                          : (model() && model()->rowCount() > 0 ? rowViewportPosition(0) : 0);
            VELMListViewSupport::drawRowBands(painter, rect, top, bandHeight, firstRow >= 0 ? firstRow % 2 : 0,
                evenColour, oddColour);
        }
        if ((style & VELMHighlightKitSelection) && selectionModel() && model()) {
            const bool active = VELMListViewSupport::selectionShouldDrawActive(this);
            // rowAt gives -1 below the last row: three rows of 20 pixels in a viewport of 100 make
            // rowAt(99) -1, so the loop ends at row 2.
            const int last = rowAt(viewport()->height() - 1);
            const int lastRow = last >= 0 ? last : model()->rowCount() - 1;
            // The selection ends with the last column: a header 300 long scrolled by 50 gives 250
            // in a viewport of 400.
            const int width = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
            for (int row = std::max(0, firstRow); firstRow >= 0 && row <= lastRow; ++row) {
                // Any selected cell selects its row: a column added after the selection was made counts too.
                if (!VELMListViewSupport::rowHasSelection(selectionModel(), row, QModelIndex()))
                    continue;
                const QRectF band(0, rowViewportPosition(row), width, rowHeight(row));
                std::optional<QImage> custom = hooks ? hooks->tableViewCustomHighlightImageForRow(this, row) : std::nullopt;
                VELMListViewSupport::drawSelection(painter, band, style, active, custom ? &*custom : nullptr);
            }
        }
    }
}

QRect VELMTableView::frameOfCellAtColumnRow(int column, int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount() || column < 0 || column >= model()->columnCount())
        return {};
    return frameOfCellAtIndex(model()->index(row, column));
}
