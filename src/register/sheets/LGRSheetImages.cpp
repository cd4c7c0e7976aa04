/*
 * Supplies the pictures for the sheets' mode segments and small buttons, drawn in point
 * coordinates on a canvas with two pixels to the point. A request enters at piece, which answers
 * from a cache or has paintedPiece match the name to a painter, then lets a shipped image of that
 * name take its place. Tinted pictures come with a mask over the area left clear for the colour,
 * and both draw that area from the same geometry. tintedModeImage joins the two, and the tint
 * functions set the results on segments found by tag. A schedule control copies from the entry
 * control, which therefore has to be tinted first.
 */
#include "register/sheets/LGRSheetImages.h"

#include "interface/controls/LGRButtonImages.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

namespace {

// Sets both the pixel size and the device pixel ratio in canvas. The two must agree, or point
// coordinates would no longer span the whole image.
constexpr qreal scale = 2.0;

const QColor ink(72, 76, 84);
// Partly transparent (alpha 110 of 255), so a line around a tinted area darkens the colour beneath
// instead of hiding it.
const QColor outline(0, 0, 0, 110);

using Painting = std::function<void(QPainter&)>;

// The painting receives a painter with antialiasing on but otherwise in its default state, so each
// one sets the pen and brush it relies on.
QImage painted(int width, int height, const Painting& paint)
{
    QImage image = LGRSheetImages::canvas(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

QPen stroke(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A tint mask's shapes are drawn in black: only their coverage counts.
void maskInk(QPainter& painter)
{
    // Without a pen the shape covers exactly its own geometry; a one-point outline would carry the
    // tint half a point beyond it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
}

// A disc's outline with a white plus or minus in it; its inside stays clear for the colour beneath.
void signDisc(QPainter& painter, const QRectF& disc, bool plus)
{
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);
    painter.setPen(stroke(Qt::white, 1.6));
    // For the 10-point disc at (3, 3) the strokes run from 5.5 to 10.5 through the centre at 8,
    // leaving room for their round caps inside the outline.
    const QRectF r = disc.adjusted(2.5, 2.5, -2.5, -2.5);
    painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    if (plus)
        painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
}

// ---- Small buttons: 16 points square ----

void smallBase(QPainter& painter, bool active)
{
    // The active form is translucent and has no outline because it is laid over a finished button
    // to darken it; the other is the opaque face a glyph is drawn on.
    painter.setPen(active ? Qt::NoPen : QPen(QColor(0, 0, 0, 90), 1));
    painter.setBrush(active ? QColor(0, 0, 0, 70) : QColor(246, 246, 248));
    // The half-point inset keeps the one-point outline within the canvas: it covers 0 to 1 on one
    // side and 15 to 16 on the other.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
}

// A small button with its sign drawn in ink over the base.
QImage smallButton(const Painting& sign)
{
    // Capturing by reference works because painted runs the lambda before it returns.
    return painted(16, 16, [&](QPainter& painter) {
        smallBase(painter, false);
        painter.setPen(stroke(ink, 1.6));
        painter.setBrush(Qt::NoBrush);
        sign(painter);
    });
}

// The rapid-entry buttons' sign: a disc, tinted through its mask, with a white plus or minus.
const QRectF rapidDisc(3, 3, 10, 10);

QImage rapid(const QString& name)
{
    return painted(16, 16, [&](QPainter& painter) {
        if (name == QLatin1String("rapid_tintmask")) {
            maskInk(painter);
            painter.drawEllipse(rapidDisc);
            return;
        }
        // Any other name draws the minus, so the caller must let through only the three rapid
        // names.
        signDisc(painter, rapidDisc, name == QLatin1String("rapiddeposit"));
    });
}

// ---- Mode segments: 24 × 16 points; each picture's mask is the part that takes the colour ----

// The entry card with a sign disc at its lower right: the disc takes the colour.
const QRectF entryDisc(12.5, 5.5, 10, 10);

// The deposit flag has no effect on a mask: both entry modes have their disc in the same place, so
// their masks are alike.
QImage entryMode(bool deposit, bool mask)
{
    return painted(24, 16, [&](QPainter& painter) {
        if (mask) {
            maskInk(painter);
            painter.drawEllipse(entryDisc);
            return;
        }
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(1.5, 1.5, 16, 12), 2, 2);
        painter.setPen(stroke(ink, 1));
        painter.drawLine(QPointF(4, 5), QPointF(12, 5));
        painter.drawLine(QPointF(4, 8), QPointF(9, 8));
        // The card stops at the disc, whose inside shows the colour beneath.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clearing goes by coverage, not by the brush's colour. The erased circle is one point
        // larger all round than the disc, 11.5 to 23.5 across, which leaves a gap between the card
        // and the disc's outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(entryDisc.adjusted(-1, -1, 1, 1));
        // Normal drawing has to come back before the disc, or its outline and sign would erase
        // pixels too.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        signDisc(painter, entryDisc, deposit);
    });
}

// One line parting into three: the ends take the colour.
const QPointF splitEnds[] = { QPointF(19, 2.8), QPointF(19, 8), QPointF(19, 13.2) };
// With ends at 2.8 and 13.2 the circles span 0.5 to 15.5, so the outline's outer half point just
// fits the height of 16.
constexpr qreal splitEndRadius = 2.3;

QImage splitMode(bool mask)
{
    return painted(24, 16, [&](QPainter& painter) {
        if (mask) {
            maskInk(painter);
            for (const QPointF& end : splitEnds)
                painter.drawEllipse(end, splitEndRadius, splitEndRadius);
            return;
        }
        painter.setPen(stroke(ink, 1.6));
        painter.drawLine(QPointF(3, 8), QPointF(9, 8));
        for (const QPointF& end : splitEnds) {
            QPainterPath branch(QPointF(9, 8));
            // The control points sit at x 12 on the start's height and on the end's height, so a
            // branch leaves and arrives level. It ends at the circle's left edge, x 16.7, rather
            // than at its centre, which belongs to the tint.
            branch.cubicTo(QPointF(12, 8), QPointF(12, end.y()), QPointF(end.x() - splitEndRadius, end.y()));
            painter.drawPath(branch);
        }
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        for (const QPointF& end : splitEnds)
            painter.drawEllipse(end, splitEndRadius, splitEndRadius);
    });
}

// A page with a folded corner whose heading band takes the colour.
QImage notesMode(bool mask)
{
    const QRectF page(6.5, 1.5, 11, 13);
    // Stops 3 points short of the page's right edge, where the fold begins: x 6.5 to 14.5, y 1.5
    // to 4.5.
    const QRectF band(page.left(), page.top(), page.width() - 3, 3);
    return painted(24, 16, [&](QPainter& painter) {
        if (mask) {
            maskInk(painter);
            painter.drawRect(band);
            return;
        }
        QPainterPath sheet;
        sheet.moveTo(page.topLeft());
        sheet.lineTo(page.right() - 3, page.top());
        sheet.lineTo(page.right(), page.top() + 3);
        sheet.lineTo(page.bottomRight());
        sheet.lineTo(page.bottomLeft());
        sheet.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // White starts below the band, at y 4.5; filling the whole page would cover the area the
        // tint has to show through.
        painter.drawRect(QRectF(page.left(), band.bottom(), page.width(), page.bottom() - band.bottom()));
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(sheet);
        painter.drawLine(QPointF(page.right() - 3, page.top()), QPointF(page.right() - 3, page.top() + 3));
        painter.drawLine(QPointF(page.right() - 3, page.top() + 3), QPointF(page.right(), page.top() + 3));
        painter.setPen(stroke(ink, 0.9));
        // Gives text lines at 7.5, 10 and 12.5; the next, at 15, is past the limit of 13.5.
        for (qreal y = 7.5; y < page.bottom() - 1; y += 2.5)
            painter.drawLine(QPointF(page.left() + 2, y), QPointF(page.right() - 2, y));
    });
}

// A calendar leaf whose top band takes the colour.
QImage scheduleMode(bool mask)
{
    const QRectF leaf(5.5, 2.5, 13, 12);
    const QRectF band(leaf.left(), leaf.top(), leaf.width(), 3.5);
    return painted(24, 16, [&](QPainter& painter) {
        if (mask) {
            maskInk(painter);
            painter.drawRect(band);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // As on the notes page, the band (y 2.5 to 6) is left unfilled for the colour.
        painter.drawRect(QRectF(leaf.left(), band.bottom(), leaf.width(), leaf.bottom() - band.bottom()));
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(leaf);
        painter.drawLine(QPointF(leaf.left(), band.bottom()), QPointF(leaf.right(), band.bottom()));
        painter.setPen(stroke(ink, 1.6));
        painter.drawLine(QPointF(leaf.left() + 3, leaf.top() - 1.5), QPointF(leaf.left() + 3, leaf.top() + 1));
        painter.drawLine(QPointF(leaf.right() - 3, leaf.top() - 1.5), QPointF(leaf.right() - 3, leaf.top() + 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // Day squares start at x 7.5, 10.1, 12.7 and 15.3 and at y 7.6, 10 and 12.4. The last ends
        // at (16.7, 13.8), inside the leaf's corner at (18.5, 14.5), so a further row or column
        // would need a smaller step.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                painter.drawRect(QRectF(leaf.left() + 2 + column * 2.6, band.bottom() + 1.6 + row * 2.4, 1.4, 1.4));
    });
}

// Names are matched exactly, letter case included. The null image for an unmatched name is what
// tells piece that the name is not a sheet piece.
QImage paintedPiece(const QString& name)
{
    if (name == QLatin1String("smallbuttonbase") || name == QLatin1String("smallbuttonbaseactive")) {
        const bool active = name == QLatin1String("smallbuttonbaseactive");
        return painted(16, 16, [active](QPainter& painter) { smallBase(painter, active); });
    }
    if (name == QLatin1String("rapid_tintmask") || name == QLatin1String("rapiddeposit")
        || name == QLatin1String("rapiddebit"))
        return rapid(name);
    if (name == QLatin1String("add_small") || name == QLatin1String("remove_small"))
        return smallButton([add = name == QLatin1String("add_small")](QPainter& painter) {
            painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
            if (add)
                painter.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
        });
    if (name == QLatin1String("edit_small"))
        return smallButton([](QPainter& painter) {
            // A pencil leaning to the right.
            painter.drawLine(QPointF(5, 11), QPointF(10.5, 5.5));
            painter.drawLine(QPointF(9.5, 4.5), QPointF(11.5, 6.5));
            painter.drawLine(QPointF(4.5, 11.5), QPointF(6, 11.5));
        });
    if (name == QLatin1String("import_small"))
        return smallButton([](QPainter& painter) {
            // An arrow down into a tray.
            painter.drawLine(QPointF(8, 3.5), QPointF(8, 9));
            painter.drawPolyline(QPolygonF({ QPointF(5.5, 6.8), QPointF(8, 9.3), QPointF(10.5, 6.8) }));
            painter.drawPolyline(QPolygonF({ QPointF(4, 9.5), QPointF(4, 12), QPointF(12, 12), QPointF(12, 9.5) }));
        });
    if (name == QLatin1String("currencyexchange_small"))
        return smallButton([](QPainter& painter) {
            // Two arrows passing each other: one currency for another.
            painter.drawLine(QPointF(4, 6), QPointF(11.5, 6));
            painter.drawPolyline(QPolygonF({ QPointF(9.5, 4), QPointF(11.5, 6), QPointF(9.5, 8) }));
            painter.drawLine(QPointF(12, 10.5), QPointF(4.5, 10.5));
            painter.drawPolyline(QPolygonF({ QPointF(6.5, 8.5), QPointF(4.5, 10.5), QPointF(6.5, 12.5) }));
        });
    // Stripping the suffix lets one test serve a picture and its mask: "entrysplitmode_tintmask"
    // becomes "entrysplitmode" with mask true. The rapid mask has the same suffix but was answered
    // above.
    const bool mask = name.endsWith(QLatin1String("_tintmask"));
    const QString mode = mask ? name.chopped(int(qstrlen("_tintmask"))) : name;
    if (mode == QLatin1String("entrydepositmode") || mode == QLatin1String("entrydebitmode"))
        return entryMode(mode == QLatin1String("entrydepositmode"), mask);
    if (mode == QLatin1String("entrysplitmode"))
        return splitMode(mask);
    if (mode == QLatin1String("entrynotesmode"))
        return notesMode(mask);
    if (mode == QLatin1String("entryschedulemode"))
        return scheduleMode(mask);
    return {};
}

} // namespace

namespace LGRSheetImages {

QImage canvas(int width, int height)
{
    QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted on it.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    return image;
}

QImage piece(const QString& name)
{
    // Keyed by name alone and kept until the program ends. It is read and written without a lock,
    // so calls belong on one thread.
    static QHash<QString, QImage> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    // Painted even when a shipped image will replace it, since the result decides whether the
    // shipped images are searched.
    QImage image = paintedPiece(name);
    // Only names of the sheets' own pieces look among the shipped images: the rest belong to other artwork.
    if (!image.isNull()) {
        const QImage shipped = VELMNSImageAdditions::imageNamed(name);
        if (!shipped.isNull())
            image = shipped;
    }
    // Null images are stored as well, so an unknown name is matched only once.
    cache.insert(name, image);
    return image;
}

QImage tintedModeImage(const QString& name, const QColor& colour)
{
    // Only the two source pieces are cached; the tinted result is composed on each call, so a
    // changed colour takes effect the next time.
    return LGRTintedImage(piece(name), piece(name + QLatin1String("_tintmask")), colour);
}

void tintEntryModeControl(QKSegmentedControl* control, bool debit)
{
    if (!control)
        return;
    // Read once per call: after a change of sign or of the preference, the control keeps its old
    // pictures until this runs again.
    const QColor colour = LGRAmountColour(debit);
    const std::pair<int, const char*> segments[] = { { 0, debit ? "entrydebitmode" : "entrydepositmode" },
        { 1, "entrysplitmode" }, { 2, "entrynotesmode" } };
    for (const auto& [tag, name] : segments) {
        // A negative index means the control has no segment with this tag, which is then passed
        // over.
        const int index = control->segmentWithTag(tag);
        if (index >= 0)
            control->setImageForSegment(index, tintedModeImage(QString::fromLatin1(name), colour));
    }
}

void tintScheduleModeControl(QKSegmentedControl* control, const QKSegmentedControl* entryControl, bool debit)
{
    if (!control)
        return;
    // Without an entry control the three pictures are tinted here and the loop below ends at its
    // first test. With one, its pictures are copied as they stand, and debit matters only for tag
    // 5.
    if (!entryControl)
        tintEntryModeControl(control, debit);
    for (int tag = 0; entryControl && tag < 3; ++tag) {
        // The same tag may sit at different positions in the two controls, so each index is looked
        // up on its own.
        const int from = entryControl->segmentWithTag(tag);
        const int to = control->segmentWithTag(tag);
        if (from >= 0 && to >= 0)
            control->setImageForSegment(to, entryControl->imageForSegment(from));
    }
    if (const int index = control->segmentWithTag(5); index >= 0)
        control->setImageForSegment(
            index, tintedModeImage(QStringLiteral("entryschedulemode"), LGRAmountColour(debit)));
}

QImage smallPressedImage(const QString& glyph)
{
    // No colour or mask is given: the darkening comes from the overlay's own transparency.
    return LGRTintedImageAtBackingScale(piece(glyph), piece(QStringLiteral("smallbuttonbaseactive")), QColor(), QImage());
}

void setSmallButtonImages(QAbstractButton* button, const QString& glyph)
{
    if (!button)
        return;
    // The text is copied before it is cleared, and only into a tool tip or accessible name that is
    // still empty, so wording set elsewhere stays. On a later call the text is already empty and
    // both are left alone.
    if (!button->text().isEmpty()) {
        if (button->toolTip().isEmpty())
            button->setToolTip(button->text());
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(button->text());
        button->setText(QString());
    }
    LGRSetButtonImages(button, piece(glyph), smallPressedImage(glyph));
}

} // namespace LGRSheetImages
