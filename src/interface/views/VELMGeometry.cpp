/*
 * Rectangle, point and rounding arithmetic shared by the drawing code: plain functions that keep
 * no state and return new values.
 */
#include "interface/views/VELMGeometry.h"

#include "foundation/QKGeometry.h"

#include <algorithm>
#include <cmath>

QRectF VELMSizeToFitRect(const QRectF& a, const QRectF& b)
{
    // The smaller ratio wins so both sides fit: 200×100 into 50×50 gives 0.25 and 50×25. Both
    // sides of a are divisors, so neither may be 0.
    const double s = std::min(b.width() / a.width(), b.height() / a.height());
    return QRectF(a.x(), a.y(), a.width() * s, a.height() * s);
}

QRectF VELMRectWithSize(double width, double height)
{
    return QKRectWithSize(width, height);
}

QRectF VELMIntegralRect(const QRectF& r)
{
    return QRectF(std::nearbyint(r.x()), std::nearbyint(r.y()), std::nearbyint(r.width()), std::nearbyint(r.height()));
}

QPointF VELMIntegralPoint(const QPointF& p)
{
    return QPointF(std::nearbyint(p.x()), std::nearbyint(p.y()));
}

QPointF VELMConstrainPointToRect(const QPointF& p, const QRectF& r)
{
    const double x = p.x() < r.x() ? r.x() : (p.x() > r.x() + r.width() ? r.x() + r.width() : p.x());
    const double y = p.y() < r.y() ? r.y() : (p.y() > r.y() + r.height() ? r.y() + r.height() : p.y());
    return QPointF(x, y);
}

QRectF VELMAlignRectInRect(const QRectF& a, const QRectF& b, int position)
{
    if (position < 0 || position > 8)
        return a;
    // Position 5 is column 2, row 1: against the right edge, halfway up. Row 0 uses the maximum-y
    // edge, so 10 tall in 50 starts at y 40.
    const int column = position % 3;
    const int row = position / 3;
    const double x = column == 0 ? b.x() : (column == 1 ? b.x() + (b.width() - a.width()) * 0.5 : b.x() + b.width() - a.width());
    const double y = row == 0 ? b.y() + b.height() - a.height() : (row == 1 ? b.y() + (b.height() - a.height()) * 0.5 : b.y());
    return QRectF(x, y, a.width(), a.height());
}

QRectF VELMCenterRectInRect(const QRectF& a, const QRectF& b)
{
    return QKCenterRectInRect(a, b);
}

int64_t VELMRoundToMultiple(int64_t v, int64_t m)
{
    // A multiple of 0 has no remainder and a multiple of 1 is every value: both leave v as it is.
    if (m < 2)
        return v;
    // With m 4, 13 leaves 1 and goes down to 12; 14 leaves 2, half of m, and goes up to 16.
    const int64_t r = v % m;
    return r >= m / 2 ? v - r + m : v - r;
}
