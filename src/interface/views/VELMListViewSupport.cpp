/*
 * Supplies the keyboard, selection and drop-highlight rules that list and table views share, plus
 * a delegate that applies them cell by cell. A selected row is drawn in two layers: drawSelection
 * fills the band and its outline, then the delegate's paint puts only the text on top, white on an
 * active band and adjusted for contrast on the flat grey one. The active selection, outline,
 * gradient and drop colours all derive from one process-wide highlight colour, read from the user
 * defaults on first use. Views steer the delegate through dynamic properties such as
 * VELMHighlightStyle and VELMCellInset, which it reads afresh on each call. sizeHint and paint
 * have to use the same padding rule, or fitted columns would cut their text.
 */
#include "interface/views/VELMListViewSupport.h"

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/QKNSBezierPathAdditions.h"
#include "interface/views/VELMGeometry.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMUtilities.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWUserDefaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QIcon>
#include <QItemSelectionModel>
#include <QHeaderView>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <utility>

namespace VELMListViewSupport {

// Finds the next editable cell as a (column, row) pair, in that order, although the grid is
// otherwise walked row by row. Each direction ends with a wrapping pass over its whole range,
// which includes the starting cell: if that is the only editable one, the search returns it again.
// An empty result means that no cell in the searched range is editable.
std::optional<std::pair<int, int>> navigationTarget(const Grid& grid, int movement, int column, int row)
{
    const int rows = grid.rowCount();
    const int columns = grid.columnCount();
    if (rows <= 0 || columns <= 0)
        return std::nullopt;
    switch (movement) {
    case ReturnMovement:
        // Return stays in its column. With 5 rows and a start at row 3, this pass tries row 4, and
        // the wrap below then tries rows 0 to 4.
        for (int r = row + 1; r < rows; ++r) {
            if (grid.isEditable(column, r))
                return std::make_pair(column, r);
        }
        for (int r = 0; r < rows; ++r) {
            if (grid.isEditable(column, r))
                return std::make_pair(column, r);
        }
        return std::nullopt;
    case TabMovement:
        for (int c = column + 1; c < columns; ++c) {
            if (grid.isEditable(c, row))
                return std::make_pair(c, row);
        }
        for (int r = row + 1; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (grid.isEditable(c, r))
                    return std::make_pair(c, r);
            }
        }
        // The pass above began at the row after the start, so editable cells to the left of the
        // start in its own row are reached only by this wrap.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (grid.isEditable(c, r))
                    return std::make_pair(c, r);
            }
        }
        return std::nullopt;
    case BacktabMovement:
        for (int c = column - 1; c >= 0; --c) {
            if (grid.isEditable(c, row))
                return std::make_pair(c, row);
        }
        // Mirror of the Tab search: earlier rows are read from their last column back, then the
        // wrap starts from the bottom right corner.
        for (int r = row - 1; r >= 0; --r) {
            for (int c = columns - 1; c >= 0; --c) {
                if (grid.isEditable(c, r))
                    return std::make_pair(c, r);
            }
        }
        for (int r = rows - 1; r >= 0; --r) {
            for (int c = columns - 1; c >= 0; --c) {
                if (grid.isEditable(c, r))
                    return std::make_pair(c, r);
            }
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Translates a Qt key into the character an AppKit key event would carry, so that handlers can
// compare characters. The arrows and page keys use AppKit's function-key code points from the
// private use area, such as 0xF700 for Up. Keys not listed give the event's own text, which is
// empty for a bare modifier, and a null event gives an empty string.
QString charactersForKey(const QKeyEvent* event)
{
    if (!event)
        return QString();
    switch (event->key()) {
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backtab: return QString(QChar(25));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Up: return QString(QChar(0xF700));
    case Qt::Key_Down: return QString(QChar(0xF701));
    case Qt::Key_Left: return QString(QChar(0xF702));
    case Qt::Key_Right: return QString(QChar(0xF703));
    case Qt::Key_PageUp: return QString(QChar(0xF72C));
    case Qt::Key_PageDown: return QString(QChar(0xF72D));
    default: return event->text();
    }
}

namespace {
// The key event now being handled, or null outside any scope. It is borrowed, not owned, and has
// no locking, so it belongs to the thread that delivers the key events.
const QKeyEvent* handledKeyEvent = nullptr;
} // namespace

const QKeyEvent* currentKeyEvent() { return handledKeyEvent; }

// Publishes the event and keeps the one it replaces, so scopes can nest: while an inner scope
// lives, currentKeyEvent returns the inner event, and afterwards the outer one again. Scopes must
// end in the reverse order of their creation, and the event must outlive its scope.
CurrentKeyEventScope::CurrentKeyEventScope(const QKeyEvent* event)
    : m_previous(std::exchange(handledKeyEvent, event))
{
}

CurrentKeyEventScope::~CurrentKeyEventScope() { handledKeyEvent = m_previous; }

int edgeRowKey(const QKeyEvent* event)
{
    // Control has to be the only modifier besides the keypad flag, which is masked out so that
    // Home and End on the numeric pad count too. Control+Shift+Home therefore gives 0, as does any
    // other key; Home gives -1 and End gives 1.
    if (!event || (event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return 0;
    return event->key() == Qt::Key_Home ? -1 : event->key() == Qt::Key_End ? 1 : 0;
}

namespace {

// Holds the highlight colour shared by all views and returns it by reference, so that
// setDefaultHighlightColor can write to it. The user defaults are read once, on the first call; a
// value stored there later has no effect on the running program.
std::optional<QColor>& classHighlightColor()
{
    static std::optional<QColor> colour = []() -> std::optional<QColor> {
        const QString stored = LWUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("tableHighlightColor"));
        if (stored.isEmpty())
            return std::nullopt;
        return VELMNSColorAdditions::colorFromCalibratedRGBString(stored);
    }();
    return colour;
}

// Darkens a colour to 80 percent of its brightness and makes it opaque, so a grey of 0.7 gets an
// outline of 0.56. Greys report a hue of -1, which is raised to 0; with no saturation the hue does
// not show.
QColor outlineOf(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    return QColor::fromHsvF(std::max(0.0f, hsv.hsvHueF()), hsv.hsvSaturationF(), hsv.valueF() * 0.8f, 1.0f);
}

} // namespace

// Gives an invalid colour when none is set, unlike selectionActiveColor, which falls back to the
// palette. Passing that invalid colour to the setter clears the highlight again, so a saved value
// can be put back unchanged.
QColor defaultHighlightColor()
{
    return classHighlightColor().value_or(QColor());
}

// Changes the colour in memory only: nothing is written to the user defaults and no view is asked
// to repaint.
void setDefaultHighlightColor(const QColor& color)
{
    classHighlightColor() = color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

QColor selectionActiveColor()
{
    if (classHighlightColor())
        return *classHighlightColor();
    // The palette is asked on each call, so without a set colour the selection follows a change of
    // system highlight.
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor selectionInactiveColor()
{
    return QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f);
}

// Computes the WCAG contrast ratio, from 1 for equal colours to 21 for black on white. The order
// of the arguments does not matter. Alpha is ignored, so a translucent colour must be blended with
// its background first.
double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const QColor rgb = colour.toRgb();
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Returns the ink untouched, alpha included, when it already reads on the grey band; otherwise
// returns an opaque variant with the same hue and saturation, moved in lightness just far enough.
// An ink of 0.5 grey has a ratio of about 1.9 to the band, and step 46, at lightness 0.27, is the
// first to reach 4.5.
QColor readableOnInactiveSelection(const QColor& ink)
{
    constexpr double wanted = 4.5;
    const QColor band = selectionInactiveColor();
    // What the eye sees: a translucent ink (a future entry's, say) over the band.
    const QColor seen = QColor::fromRgbF(ink.redF() * ink.alphaF() + band.redF() * (1 - ink.alphaF()),
        ink.greenF() * ink.alphaF() + band.greenF() * (1 - ink.alphaF()),
        ink.blueF() * ink.alphaF() + band.blueF() * (1 - ink.alphaF()));
    if (contrastRatio(seen, band) >= wanted)
        return ink;
    // Moves towards whichever end offers more contrast. Against the 0.7 grey, black reaches about
    // 10 and white only about 2.1, so the ink is darkened; the other branch matters only if the
    // band is made darker.
    const bool darken = contrastRatio(band, Qt::black) >= contrastRatio(band, Qt::white);
    const QColor hsl = seen.toHsl();
    const float hue = std::max(0.0f, hsl.hslHueF());
    // Each step is one hundredth of the way from the starting lightness to black or white,
    // measured from the original and not from the previous step, so rounding does not add up.
    for (int step = 1; step <= 100; ++step) {
        const float lightness = darken ? std::max(0.0f, hsl.lightnessF() * (1.0f - step / 100.0f))
                                       : std::min(1.0f, hsl.lightnessF() + (1.0f - hsl.lightnessF()) * step / 100.0f);
        const QColor tried = QColor::fromHslF(hue, hsl.hslSaturationF(), lightness).toRgb();
        if (contrastRatio(tried, band) >= wanted)
            return tried;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

QColor selectionOutlineColor(bool active)
{
    return outlineOf(active ? selectionActiveColor() : selectionInactiveColor());
}

std::pair<QColor, QColor> selectionGradientColors()
{
    const QColor hsv = selectionActiveColor().toHsv();
    const float h = std::max(0.0f, hsv.hsvHueF()), s = hsv.hsvSaturationF(), b = hsv.valueF(), a = hsv.alphaF();
    // Keeps the shifted values in the range fromHsvF accepts: a saturation of 0.2 would otherwise
    // become -0.1 at the top.
    auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return { QColor::fromHsvF(h, clamp(s - 0.3f), clamp(b + 0.2f), a), QColor::fromHsvF(h, clamp(s - 0.05f), clamp(b - 0.05f), a) };
}

// The end points are the row's own corners in painter coordinates, so a gradient fits only the row
// it was made for.
QLinearGradient selectionGradient(const QRectF& row)
{
    const auto [top, bottom] = selectionGradientColors();
    QLinearGradient gradient(row.topLeft(), row.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// One selected range touching the row is enough, whatever columns it covers. The parent is
// compared as well, because in a tree the same row number occurs under different parents.
bool rowHasSelection(const QItemSelectionModel* selection, int row, const QModelIndex& parent)
{
    if (!selection)
        return false;
    const QItemSelection ranges = selection->selection();
    return std::any_of(ranges.begin(), ranges.end(), [row, &parent](const QItemSelectionRange& range) {
        return range.top() <= row && row <= range.bottom() && range.parent() == parent;
    });
}

// Focus in a descendant counts as focus in the view, so the selection stays active while a cell
// editor inside it is being typed in. A disabled view or a window in the background draws it
// inactive.
bool selectionShouldDrawActive(const QAbstractItemView* view)
{
    if (!view || !view->isEnabled() || !view->window()->isActiveWindow())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view || view->isAncestorOf(focus));
}

// Paints the band behind a row. The square flag beats the other shapes, and a style with no shape
// flag is square too. The corner radius follows the height: a row 20 high gets 10 as a capsule and
// 4 when rounded. A custom image replaces both the fill and the outline and looks the same whether
// active or not.
void drawSelection(QPainter& painter, const QRectF& r, uint32_t style, bool active, const QImage* custom)
{
    QPainterPath shape;
    const bool square = (style & VELMHighlightSquare) || !(style & (VELMHighlightCapsule | VELMHighlightRounded));
    if (square)
        shape.addRect(r);
    else
        shape = QKNSBezierPathAdditions::bezierPathWithRoundedRect(
            r, static_cast<float>(r.height() * ((style & VELMHighlightCapsule) ? 0.5 : 0.2)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !square);
    if (custom) {
        // Intersecting keeps the clip the caller has set, so the image cannot spill outside the
        // area being repainted.
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.drawImage(r, *custom);
        painter.restore();
        return;
    }
    if (active)
        painter.fillPath(shape, selectionGradient(r));
    else
        painter.fillPath(shape, selectionInactiveColor());
    painter.setPen(QPen(selectionOutlineColor(active), 1.0));
    painter.setBrush(Qt::NoBrush);
    if (square) {
        // A 1-point frame inside the row.
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        // The pen is 1 wide and centred on its path, so the frame is inset by half a unit and is 1
        // lower than the row. The radius is taken from that height, 9.5 for a capsule 20 high,
        // which keeps the outline parallel to the fill.
        const double radius = (r.height() - 1) * ((style & VELMHighlightCapsule) ? 0.5 : 0.2);
        painter.drawPath(QKNSBezierPathAdditions::bezierPathWithRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), float(radius)));
    }
    painter.restore();
}

// Centres the text in the bounds with 10 free on each side: bounds 200 wide leave 180 for the
// text. If the wrapped text is taller than the bounds, nothing is drawn, rather than a cut-off
// message.
void drawEmptyString(QPainter& painter, const QRect& bounds, const QTextDocument* text)
{
    if (!text || text->isEmpty())
        return;
    const double width = bounds.width() - 20;
    const double height = VELMHeightOfAttributedString(text, static_cast<float>(width));
    if (height > bounds.height())
        return;
    VELMDrawAttributedStringInRect(&painter, text, VELMCenterRectInRect(QRectF(0, 0, width, height), QRectF(bounds)));
}

void drawEmptyString(QPainter& painter, const QRect& bounds, const QString& text)
{
    if (text.isEmpty())
        return;
    QKLocalTextDocument document;
    // Without a margin, the height measured in the other overload is that of the text alone, and
    // the centring is exact.
    document.setDocumentMargin(0);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(centred);
    document.setDefaultFont(QKNSFontAdditions::boldSystemFontOfSize(15));
    QTextCursor cursor(&document);
    QTextCharFormat grey;
    grey.setForeground(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f));
    cursor.insertText(text, grey);
    drawEmptyString(painter, bounds, &document);
}

// Shrinks a cell by the same amount on opposite sides, after rounding to whole pixels. An inset of
// 3.4 by 1.5 rounds to 3 and 2, so a cell of 100 by 20 becomes 94 by 16.
QRect insetCellRect(const QRect& cell, const QSizeF& inset)
{
    // No inset set reads as an invalid size (−1, −1): the frame stays whole.
    const int dx = std::max(0, qRound(inset.width()));
    const int dy = std::max(0, qRound(inset.height()));
    return cell.adjusted(dx, dy, -dx, -dy);
}

// Fills the area with alternating bands aligned to the rows; parity 0 takes the even colour. With
// the area starting at 0, the first row at 45, a height of 20 and parity 0, the top steps back to
// 25, 5 and -15, and the parity flips three times. Painting then starts at -15 in the odd colour,
// and the band at 45 is even, as asked.
void drawRowBands(QPainter& painter, const QRect& area, int firstRowTop, int rowHeight, int firstRowParity,
    const QColor& even, const QColor& odd)
{
    // A height of zero would never move the top, and both loops below would run forever.
    if (rowHeight <= 0)
        return;
    // Bands continue the row pattern upwards above the first row and downwards past the last.
    int top = firstRowTop;
    int parity = firstRowParity;
    while (top > area.top()) {
        top -= rowHeight;
        parity ^= 1;
    }
    for (; top <= area.bottom(); top += rowHeight, parity ^= 1)
        painter.fillRect(QRect(area.left(), top, area.width(), rowHeight), parity == 0 ? even : odd);
}

namespace {

// The drop colours: the active ones whatever the focus, since a drag is about to land here.
QColor dropOutline(double alpha)
{
    QColor colour = selectionOutlineColor(true);
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

void drawDropHighlightOnList(QPainter& painter, const QRectF& bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(dropOutline(0.9), 2.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole stroke inside
    // the bounds.
    painter.drawRect(bounds.adjusted(1, 1, -1, -1));
    painter.restore();
}

// Marks the row a drop would land on. An unselected row gets a faint fill and a slightly
// translucent outline; a selected row already has its band, so it gets only the outline, fully
// opaque.
void drawDropHighlightOnRow(QPainter& painter, const QRectF& row, bool selected, bool customImage)
{
    const QRectF r = customImage ? row : row.adjusted(1, 1, -1, -2);
    const QPainterPath shape = QKNSBezierPathAdditions::bezierPathWithRoundedRect(r, 3.0f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!selected) {
        QColor faint = selectionActiveColor().toHsv();
        faint.setAlphaF(0.15f);
        painter.fillPath(shape, faint);
    }
    painter.setPen(QPen(selected ? selectionOutlineColor(true) : dropOutline(0.9), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

// Draws the insertion line between rows, with a small ring at its start. Everything is drawn
// twice: first white and 4 wide, then the outline colour and 2 wide, which leaves a white edge of
// 1 on each side, visible on any row colour.
void drawDropIndicatorLine(QPainter& painter, const QRectF& across, double y, double offset)
{
    const QPointF start(across.x() + offset, y);
    const QPointF end(across.x() + across.width(), y);
    // The ring ends where the line begins: with the area at 0 and an offset of 10, it spans 4 to
    // 10. An offset below 6 puts part of it left of the area.
    const QRectF circle(start.x() - 6, y - 3, 6, 6);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4.0));
    painter.setBrush(Qt::white);
    painter.drawLine(start, end);
    painter.drawEllipse(circle);
    painter.setPen(QPen(selectionOutlineColor(true), 2.0));
    // Without a brush, the second pass keeps the white centre of the ring from the first.
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(start, end);
    painter.drawEllipse(circle);
    painter.restore();
}

// The one shadow used for selected text. The drawing here reads only its offset and colour, so the
// shadow is a sharp copy of the text, one unit lower.
const StandardShadow& standardShadow()
{
    static const StandardShadow shadow { QPointF(0, 1), 1.0, QColor::fromRgbF(0, 0, 0, 0.8) };
    return shadow;
}

// Draws white text for a selected row, with the shadow only when bold. The bold font is set on the
// painter before the text is measured, because bold letters are wider and the text would otherwise
// be shortened too late.
void drawSelectedText(QPainter& painter, const QRect& rect, const QString& text, QFont font, int alignment, bool bold)
{
    font.setBold(bold);
    painter.save();
    painter.setFont(font);
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    if (bold) {
        painter.setPen(VELMListViewSupport::standardShadow().color);
        painter.drawText(QRectF(rect).translated(VELMListViewSupport::standardShadow().offset), alignment, shown);
    }
    painter.setPen(Qt::white);
    painter.drawText(rect, alignment, shown);
    painter.restore();
}

// Draws a pop-up cell as its title and a pair of arrows. In a cell 100 wide starting at 0, the
// title has 81 from position 4, and the arrows stand from 89 to 96. A right-to-left layout moves
// the title to the right of its field, but the arrows stay at the right edge.
void drawPopUpTitle(QPainter& painter, const QRect& rect, const QString& title, const QFont& font, const QPalette& palette,
    bool enabled, Qt::LayoutDirection direction, bool selectedText, bool bold)
{
    const QRect area = rect.adjusted(2, 0, -2, 0);
    const int arrowWidth = 7;
    const QRect field = area.adjusted(2, 0, -(arrowWidth + 6), 0);
    const int alignment = int(QStyle::visualAlignment(direction, Qt::AlignLeft) | Qt::AlignVCenter);
    const QColor ink = selectedText ? QColor(Qt::white) : palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    if (selectedText) {
        drawSelectedText(painter, field, title, font, alignment, bold);
    } else {
        painter.save();
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(field, alignment, painter.fontMetrics().elidedText(title, Qt::ElideRight, field.width()));
        painter.restore();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double x = area.right() - arrowWidth - 1;
    const double middle = area.center().y() + 0.5;
    QPainterPath arrows;
    arrows.moveTo(x, middle - 2);
    arrows.lineTo(x + arrowWidth / 2.0, middle - 5.5);
    arrows.lineTo(x + arrowWidth, middle - 2);
    arrows.moveTo(x, middle + 2);
    arrows.lineTo(x + arrowWidth / 2.0, middle + 5.5);
    arrows.lineTo(x + arrowWidth, middle + 2);
    painter.drawPath(arrows);
    painter.restore();
}

// The room text needs to keep clear of curved ends, rounded down: a row 22 high gives 5 for a
// capsule and 2 for rounded corners. sizeHint adds this amount and paint takes it away, so a
// change here affects both.
int textPadding(uint32_t style, int rowHeight)
{
    if (!(style & (VELMHighlightCapsule | VELMHighlightRounded)))
        return 0;
    return static_cast<int>(rowHeight * ((style & VELMHighlightCapsule) ? 0.25 : 0.125));
}

// Looks for a direct child that is a visible window of its own, as the open list of a combo box
// is. Ordinary child widgets inside the editor do not count.
bool editorShowsList(const QWidget* editor)
{
    if (!editor)
        return false;
    const QList<QWidget*> children = editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [](const QWidget* child) { return child->isWindow() && child->isVisible(); });
}

// Tells observers how an edit ended. When the kit has already moved to another cell,
// NSTextMovement is 0, so observers acting on that key see no movement to perform; the real one is
// under OriginalNSTextMovement.
void postEndOfEditing(const QAbstractItemView* view, int movement, bool movedByKit)
{
    QVariantMap info;
    if (movedByKit) {
        info.insert(QStringLiteral("NSTextMovement"), 0);
        info.insert(QStringLiteral("OriginalNSTextMovement"), movement);
    } else {
        info.insert(QStringLiteral("NSTextMovement"), movement);
    }
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("NSControlTextDidEndEditingNotification"), view, info);
}

} // namespace VELMListViewSupport

// Adds to the usual size what paint will need for the same cell. Bold measuring applies only while
// the view sets VELMMeasuringDataWidths and its style asks for both kit selection and bold text.
QSize VELMListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* view = option.widget;
    const uint32_t style = view ? view->property("VELMHighlightStyle").toUInt() : 0;
    const bool measuring = view && view->property("VELMMeasuringDataWidths").toBool();
    QSize size;
    if (measuring && (style & VELMHighlightKitSelection) && (style & VELMHighlightBoldText)) {
        // Measured as a selected row draws it, in bold: a column fitted to its data then shows a selected row whole.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // Has to come after initStyleOption, which may bring in the model's own font. The metrics
        // are a separate field that does not follow the font, so they are renewed as well.
        cell.font.setBold(true);
        cell.fontMetrics = QFontMetrics(cell.font);
        QStyle* qstyle = view->style();
        size = qstyle->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), view);
    } else {
        size = QStyledItemDelegate::sizeHint(option, index);
    }
    // The room paint leaves at the first and last column's outer edge for capsule and rounded selections.
    if (view && index.model()) {
        const auto* table = qobject_cast<const QTableView*>(view);
        // In a table, the padding depends on the row's height and not on the cell's own hint,
        // since paint takes it from the rectangle of the row.
        const int rowHeight = table ? table->verticalHeader()->defaultSectionSize() : size.height();
        const int pad = VELMListViewSupport::textPadding(style, rowHeight);
        if (pad > 0 && index.column() == 0)
            size.rwidth() += pad;
        // In a list with a single column, both conditions hold and the cell gets the padding
        // twice, once for each end.
        if (pad > 0 && index.column() == index.model()->columnCount(index.parent()) - 1)
            size.rwidth() += pad;
    }
    return size;
}

// Applies the same inset as paint, so that the editor opens over the area where the cell's content
// is drawn.
void VELMListItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    if (option.widget)
        cell.rect = VELMListViewSupport::insetCellRect(cell.rect, option.widget->property("VELMCellInset").toSizeF());
    QStyledItemDelegate::updateEditorGeometry(editor, cell, index);
}

bool VELMListItemDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // With the editor's list up, Return takes the list's item and Escape closes the list keeping what was typed: both
    // are the editor's, not the end of the edit (Escape would put the cell's old value back).
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool editorKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        if (editorKey && VELMListViewSupport::editorShowsList(qobject_cast<QWidget*>(watched))) {
            // Returning false passes the key on to the editor and skips the base class, which
            // would commit or cancel the edit.
            if (event->type() == QEvent::KeyPress)
                return false;
            // Accepting the override claims Escape for the editor, so it arrives as a key press
            // instead of triggering a shortcut.
            if (key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Draws one cell by one of several routes: nothing for a cell with its own widget, a pop-up title,
// text on an inactive band, the ordinary base drawing, or white text on an active band. The state
// flags are settled first, because the choice of route depends on them. It expects the list to
// have painted the row's band already.
void VELMListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    const QWidget* view = option.widget;
    // In a view-based table a cell's control shows its value: drawn here too, the text would show twice.
    if (const auto* list = qobject_cast<const QAbstractItemView*>(view);
        list && list->property("VELMViewBased").toBool() && list->indexWidget(index))
        return;
    if (view)
        cell.rect = VELMListViewSupport::insetCellRect(cell.rect, view->property("VELMCellInset").toSizeF());
    const uint32_t style = view ? view->property("VELMHighlightStyle").toUInt() : 0;
    const bool measuring = view && view->property("VELMMeasuringDataWidths").toBool();
    const bool kit = style & VELMHighlightKitSelection;
    // While the picture of dragged rows is made, they draw as they read, not as selected.
    const bool dragPrep = view && view->property("VELMInDragPrep").toBool();
    if (dragPrep)
        cell.state &= ~QStyle::State_Selected;
    const auto* selecting = qobject_cast<const QAbstractItemView*>(view);
    // While widths are being measured, each cell counts as selected, so that it takes the same
    // bold form sizeHint measures.
    bool selected = (cell.state & QStyle::State_Selected) || measuring;
    bool onInactiveBand = false;
    if (kit && selecting && !measuring) {
        // The kit draws whole rows selected: a cell of a row whose first cell is selected reads as selected (a
        // column added after the row was selected, say). A selection drawn inactive (flat grey) leaves the text in
        // its own colour, darkened where it would not read on the grey.
        const QItemSelectionModel* model = selecting->selectionModel();
        if (!selected && !dragPrep && model && selecting->selectionBehavior() == QAbstractItemView::SelectRows)
            selected = model->isSelected(index.siblingAtColumn(0));
        if (selected && !VELMListViewSupport::selectionShouldDrawActive(selecting)) {
            selected = false;
            onInactiveBand = true;
            // With this flag left on, the style would paint its own highlight over the grey band.
            cell.state &= ~QStyle::State_Selected;
        }
    }
    if (view) {
        // Taken from the uninset rectangle, since the curve of the band depends on the full height
        // of the row.
        const int pad = VELMListViewSupport::textPadding(style, option.rect.height());
        const int columns = index.model() ? index.model()->columnCount(index.parent()) : 0;
        const auto* list = qobject_cast<const QAbstractItemView*>(view);
        const bool firstColumn = list && index.column() == 0;
        const bool lastColumn = index.column() == columns - 1;
        if (pad > 0 && firstColumn)
            cell.rect.adjust(pad, 0, 0, 0);
        if (pad > 0 && lastColumn)
            cell.rect.adjust(0, 0, -pad, 0);
    }
    // The kit's lists show the selection, never a focus frame around one cell.
    if (kit)
        cell.state &= ~QStyle::State_HasFocus;
    if (index.data(VELMPopUpCellRole).toBool()) {
        QFont font = cell.font;
        // This route does not run initStyleOption, which normally applies the model's font, so it
        // is fetched by hand.
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>();
        VELMListViewSupport::drawPopUpTitle(*painter, cell.rect, index.data(Qt::DisplayRole).toString(), font, cell.palette,
            cell.state & QStyle::State_Enabled, cell.direction, kit && selected, style & VELMHighlightBoldText);
        return;
    }
    if (onInactiveBand) {
        QStyleOptionViewItem text = cell;
        initStyleOption(&text, index);
        // Runs after initStyleOption because that call puts the model's foreground colour into the
        // palette, and it is this final colour that must read on the grey.
        for (const QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText })
            text.palette.setColor(role, VELMListViewSupport::readableOnInactiveSelection(text.palette.color(role)));
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
        return;
    }
    // Without kit selection, the selected flag is still set here, and the style draws the
    // highlight itself.
    if (!kit || !selected) {
        QStyledItemDelegate::paint(painter, cell, index);
        return;
    }
    // The list drew the selection; the cell draws only its text, white, bold with a shadow when asked.
    cell.state &= ~QStyle::State_Selected;
    cell.state &= ~QStyle::State_HasFocus;
    if (style & VELMHighlightBoldText) {
        cell.font.setBold(true);
        // The shadow is a full copy of the cell, drawn first and moved by the shadow's offset, so
        // that the white text then covers all but its lower edge.
        QStyleOptionViewItem shadow = cell;
        shadow.palette.setColor(QPalette::Text, VELMListViewSupport::standardShadow().color);
        shadow.palette.setColor(QPalette::WindowText, VELMListViewSupport::standardShadow().color);
        shadow.rect.translate(VELMListViewSupport::standardShadow().offset.toPoint());
        shadow.backgroundBrush = Qt::NoBrush;
        initStyleOption(&shadow, index);
        shadow.font.setBold(true);
        // Set again because initStyleOption may have replaced the colour with the model's
        // foreground; the bold font above is repeated for the same reason.
        shadow.palette.setColor(QPalette::Text, VELMListViewSupport::standardShadow().color);
        shadow.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // The shadow keeps the decoration's room, drawing nothing in it, so that it lies under the text it shades.
        if (shadow.features & QStyleOptionViewItem::HasDecoration) {
            QPixmap blank(shadow.decorationSize.isValid() ? shadow.decorationSize : QSize(1, 1));
            blank.fill(Qt::transparent);
            shadow.icon = QIcon(blank);
        }
        const QWidget* widget = option.widget;
        QStyle* qstyle = widget ? widget->style() : QApplication::style();
        qstyle->drawControl(QStyle::CE_ItemViewItem, &shadow, painter, widget);
    }
    cell.palette.setColor(QPalette::Text, Qt::white);
    cell.palette.setColor(QPalette::WindowText, Qt::white);
    QStyleOptionViewItem text = cell;
    initStyleOption(&text, index);
    text.rect = cell.rect;
    // The model's font (as the shadow has it), in bold when the style asks: the view's own font would set the text
    // beside its shadow instead of on it.
    text.font.setBold(cell.font.bold());
    // Puts the white text back after initStyleOption, since a foreground colour from the model
    // would otherwise show on the selection. The background brush is cleared below so that a
    // background from the model does not cover the band.
    text.palette = cell.palette;
    text.state = cell.state;
    text.backgroundBrush = Qt::NoBrush;
    const QWidget* widget = option.widget;
    QStyle* qstyle = widget ? widget->style() : QApplication::style();
    qstyle->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
}
