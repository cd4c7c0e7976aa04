/*
 * Builds closed QPainterPath outlines of rectangles with circular or squircle corners, and paints
 * a two-colour gradient cut off at both ends of its axis. Each outline function first shrinks the
 * radius to what the rectangle can hold, then walks the corners in a fixed order, drawing either a
 * curve or a plain corner point for each. The pieces join because each one starts with a line from
 * the path's current point, so the corner order cannot be changed in one place alone. The
 * functions keep no state between calls.
 */
#include "interface/views/QKNSBezierPathAdditions.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>

namespace QKNSBezierPathAdditions {

namespace {

// Caps the radius at half the shorter side, so that two neighbouring arcs can meet but not
// overlap: a 100 × 20 rectangle asked for radius 15 gets 10.
float limitedRadius(const QRectF& r, float radius)
{
    return std::min(radius, static_cast<float>(std::min(r.width(), r.height()) * 0.5));
}

// An arc counter-clockwise on a y-up plane, joined to the current point by a line.
void appendArc(QPainterPath& path, const QPointF& centre, double radius, double startDegrees, double endDegrees)
{
    // A negative sweep means the arc passes 0°: from 270 to 0 gives -270, which becomes 90, a
    // quarter turn onwards instead of three quarters back.
    double sweep = endDegrees - startDegrees;
    if (sweep < 0)
        sweep += 360;
    // Without a radius the centre is the corner itself, so a single point there keeps the outline
    // a plain rectangle.
    if (radius <= 0) {
        if (path.elementCount() == 0)
            path.moveTo(centre);
        else
            path.lineTo(centre);
        return;
    }
    // arcTo draws a line from the current position, which is (0, 0) in a new path. The first arc
    // therefore needs arcMoveTo, or the outline would gain a spur from the origin.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt's angles turn the other way round its y-down plane: negating them gives the y-up points.
    if (path.elementCount() == 0)
        path.arcMoveTo(box, -startDegrees);
    path.arcTo(box, -startDegrees, -sweep);
}

// A corner is rounded only when both of its sides are in the style. Left + Top (2 + 8 = 10) rounds
// one corner, adding Bottom (26) rounds both left ones, and Left alone rounds none.
bool rounds(int style, int first, int second)
{
    return (style & first) && (style & second);
}

} // namespace

QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float cornerRadius)
{
    const double r = limitedRadius(rect, cornerRadius);
    const double x = rect.x(), y = rect.y(), X = rect.x() + rect.width(), Y = rect.y() + rect.height();
    QPainterPath path;
    // The corners run from minimum x, minimum y along the minimum-y side and round to minimum x,
    // maximum y. Each arc ends on the side where the next begins, and arcTo supplies the straight
    // edge between them. The centres are rounded to float here, whereas the overload with a style
    // keeps them in double.
    appendArc(path, QPointF(float(x + r), float(y + r)), r, 180, 270);
    appendArc(path, QPointF(float(X - r), float(y + r)), r, 270, 0);
    appendArc(path, QPointF(float(X - r), float(Y - r)), r, 0, 90);
    appendArc(path, QPointF(float(x + r), float(Y - r)), r, 90, 180);
    path.closeSubpath();
    return path;
}

QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float cornerRadius, int style)
{
    // The All bit outweighs any side bits set beside it.
    if (style & QKRoundingStyleAll)
        return bezierPathWithRoundedRect(rect, cornerRadius);
    const double r = limitedRadius(rect, cornerRadius);
    const double x = rect.x(), y = rect.y(), X = rect.x() + rect.width(), Y = rect.y() + rect.height();
    QPainterPath path;
    if (rounds(style, QKRoundingStyleLeft, QKRoundingStyleBottom))
        appendArc(path, QPointF(x + r, y + r), r, 180, 270);
    else
        path.moveTo(x, y);
    if (rounds(style, QKRoundingStyleRight, QKRoundingStyleBottom))
        appendArc(path, QPointF(X - r, y + r), r, 270, 0);
    else
        path.lineTo(X, y);
    if (rounds(style, QKRoundingStyleRight, QKRoundingStyleTop))
        appendArc(path, QPointF(X - r, Y - r), r, 0, 90);
    else
        path.lineTo(X, Y);
    if (rounds(style, QKRoundingStyleLeft, QKRoundingStyleTop))
        appendArc(path, QPointF(x + r, Y - r), r, 90, 180);
    else
        path.lineTo(x, Y);
    path.closeSubpath();
    return path;
}

namespace {

// The rectangle's extremes and the limited radius, with one method per corner. Each method draws a
// line from the current point to where its corner begins, then the curves, and stops on the next
// side. They fit together only in the order maxXmaxY, maxXminY, minXminY, minXmaxY, which runs
// round the rectangle in the opposite direction to the circular-arc outlines; that matters when
// paths are combined under a winding fill.
struct SquircleCorners {
    double x, y, X, Y, r;
    QPointF p(double px, double py) const { return QPointF(px, py); }

    void maxXmaxY(QPainterPath& path) const
    {
        path.lineTo(X - 1.52866471 * r, Y);
        path.cubicTo(p(X - 1.08849323 * r, Y), p(X - 0.86840689 * r, Y), p(X - 0.66993427 * r, Y - 0.065496 * r));
        path.lineTo(X - 0.63149399 * r, Y - 0.074911 * r);
        path.cubicTo(p(X - 0.37282392 * r, Y - 0.16905899 * r), p(X - 0.16906013 * r, Y - 0.37282401 * r),
            p(X - 0.07491176 * r, Y - 0.63149399 * r));
        path.cubicTo(p(X, Y - 0.86840701 * r), p(X, Y - 1.08849299 * r), p(X, Y - 1.52866483 * r));
    }
    void maxXminY(QPainterPath& path) const
    {
        path.lineTo(X, y + 1.52866471 * r);
        path.cubicTo(p(X, y + 1.08849323 * r), p(X, y + 0.86840689 * r), p(X - 0.06549569 * r, y + 0.66993493 * r));
        path.lineTo(X - 0.07491111 * r, y + 0.63149399 * r);
        path.cubicTo(p(X - 0.16905883 * r, y + 0.37282392 * r), p(X - 0.37282392 * r, y + 0.16905883 * r),
            p(X - 0.63149399 * r, y + 0.07491111 * r));
        path.cubicTo(p(X - 0.86840689 * r, y), p(X - 1.08849323 * r, y), p(X - 1.52866471 * r, y));
    }
    void minXminY(QPainterPath& path) const
    {
        path.lineTo(x + 1.52866483 * r, y);
        path.cubicTo(p(x + 1.08849299 * r, y), p(x + 0.86840701 * r, y), p(x + 0.66993397 * r, y + 0.06549569 * r));
        path.lineTo(x + 0.63149399 * r, y + 0.07491111 * r);
        path.cubicTo(p(x + 0.37282401 * r, y + 0.16905883 * r), p(x + 0.16906001 * r, y + 0.37282392 * r),
            p(x + 0.074911 * r, y + 0.63149399 * r));
        path.cubicTo(p(x, y + 0.86840689 * r), p(x, y + 1.08849323 * r), p(x, y + 1.52866471 * r));
    }
    void minXmaxY(QPainterPath& path) const
    {
        path.lineTo(x, Y - 1.52866483 * r);
        path.cubicTo(p(x, Y - 1.08849299 * r), p(x, Y - 0.86840701 * r), p(x + 0.065496 * r, Y - 0.66993397 * r));
        path.lineTo(x + 0.074911 * r, Y - 0.63149399 * r);
        path.cubicTo(p(x + 0.16906001 * r, Y - 0.37282401 * r), p(x + 0.37282401 * r, Y - 0.16906001 * r),
            p(x + 0.63149399 * r, Y - 0.074911 * r));
        path.cubicTo(p(x + 0.86840701 * r, Y), p(x + 1.08849299 * r, Y), p(x + 1.52866483 * r, Y));
    }
};

SquircleCorners corners(const QRectF& rect, float cornerRadius)
{
    // A squircle corner takes up about 1.53 radii of each side, so the limit is lower than for a
    // circular one. In a 100 × 40 rectangle half the shorter side is 20, and 20 / 1.52866483
    // allows a radius of about 13.08.
    const double r = std::min(static_cast<double>(cornerRadius), std::min(rect.width(), rect.height()) * 0.5 / 1.52866483);
    return SquircleCorners { rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height(), r };
}

} // namespace

QPainterPath bezierPathWithSquircle(const QRectF& rect, float cornerRadius)
{
    const SquircleCorners c = corners(rect, cornerRadius);
    QPainterPath path;
    // The start is the very point where minXmaxY ends, so the outline closes without an extra
    // edge.
    path.moveTo(c.x + 1.52866483 * c.r, c.Y);
    c.maxXmaxY(path);
    c.maxXminY(path);
    c.minXminY(path);
    c.minXmaxY(path);
    path.closeSubpath();
    return path;
}

QPainterPath bezierPathWithSquircle(const QRectF& rect, float cornerRadius, int style)
{
    if (style & QKRoundingStyleAll)
        return bezierPathWithSquircle(rect, cornerRadius);
    const SquircleCorners c = corners(rect, cornerRadius);
    QPainterPath path;
    // The walk ends at the corner it starts from, so the start depends on that corner's style: the
    // end of its curve when rounded, the bare corner point otherwise. Both tests of this corner
    // must stay the same.
    if (rounds(style, QKRoundingStyleLeft, QKRoundingStyleTop))
        path.moveTo(c.x + 1.52866483 * c.r, c.Y);
    else
        path.moveTo(c.x, c.Y);
    if (rounds(style, QKRoundingStyleRight, QKRoundingStyleTop))
        c.maxXmaxY(path);
    else
        path.lineTo(c.X, c.Y);
    if (rounds(style, QKRoundingStyleRight, QKRoundingStyleBottom))
        c.maxXminY(path);
    else
        path.lineTo(c.X, c.y);
    if (rounds(style, QKRoundingStyleLeft, QKRoundingStyleBottom))
        c.minXminY(path);
    else
        path.lineTo(c.x, c.y);
    if (rounds(style, QKRoundingStyleLeft, QKRoundingStyleTop))
        c.minXmaxY(path);
    else
        path.lineTo(c.x, c.Y);
    path.closeSubpath();
    return path;
}

} // namespace QKNSBezierPathAdditions

// The axis is given in the painter's coordinates, like the area, and not as fractions of the area.
// An axis without length has no direction and paints nothing.
void VELMShading::drawShading(QPainter& painter, const QRectF& area) const
{
    const QLineF axis(startPoint, endPoint);
    if (axis.length() <= 0)
        return;
    QLinearGradient gradient(startPoint, endPoint);
    gradient.setColorAt(0, startColor);
    gradient.setColorAt(1, endColor);
    // The band between the perpendiculars through both ends: the axis' own rectangle, as wide as the area's diagonal.
    const double reach = std::hypot(area.width(), area.height()) + axis.length();
    QLineF normal = axis.normalVector().unitVector();
    const QPointF across = (normal.p2() - normal.p1()) * reach;
    QPolygonF band;
    band << startPoint - across << endPoint - across << endPoint + across << startPoint + across;
    QPainterPath clip;
    clip.addPolygon(band);
    clip.closeSubpath();
    painter.save();
    // A QLinearGradient by default goes on in its end colours past both ends, so it is this clip
    // that limits the painting to the band. Intersecting keeps the clip the caller had set, and
    // save and restore give it back afterwards.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(area, gradient);
    painter.restore();
}
