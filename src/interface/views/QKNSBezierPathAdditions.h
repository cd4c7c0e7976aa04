#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

// Which corners a rounded outline rounds: all, or those where both named sides meet. Top is the maximum-y side in
// the outline's own coordinates (in a y-down painter, that is the visual bottom).
enum QKRoundingStyle : int {
    QKRoundingStyleAll = 1,
    QKRoundingStyleLeft = 2,
    QKRoundingStyleRight = 4,
    QKRoundingStyleTop = 8,
    QKRoundingStyleBottom = 16,
};

// Closed outlines of rectangles with rounded corners. Coordinates are the rectangle's own: angles run as on a
// y-up plane, so the path's points are the same numbers in whichever direction the painter's y axis points.
namespace QKNSBezierPathAdditions {

QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float cornerRadius);
QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float cornerRadius, int roundingStyle);
// Continuous-curvature corners (a squircle).
QPainterPath bezierPathWithSquircle(const QRectF& rect, float cornerRadius);
QPainterPath bezierPathWithSquircle(const QRectF& rect, float cornerRadius, int roundingStyle);

} // namespace QKNSBezierPathAdditions

// A linear gradient between two colours along an axis, not extended past either end: only the band between the
// lines through the end points, perpendicular to the axis, is painted.
class QPainter;

class VELMShading {
public:
    QColor startColor = QColor::fromRgbF(0, 0, 0, 0);
    QColor endColor = QColor::fromRgbF(0, 0, 0, 0);
    QPointF startPoint = QPointF(0.5, 0.0);
    QPointF endPoint = QPointF(0.5, 1.0);

    void drawShading(QPainter& painter, const QRectF& area) const;
};
