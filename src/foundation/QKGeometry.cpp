/*
 * Computes positions and sizes for rectangles, sizes and points from the arguments alone, with no
 * shared state or call order. Fitting a rectangle goes through the size fit. Placing a window
 * frame picks a screen by the frame's origin, then constrains the frame on x and y separately with
 * one shared helper.
 */
#include "foundation/QKGeometry.h"

#include <algorithm>

QRectF QKRectWithSize(double width, double height)
{
    return QRectF(0, 0, width, height);
}

QRectF QKCenterRectInRect(const QRectF& r, const QRectF& c)
{
    return QRectF(c.x() + (c.width() - r.width()) / 2, c.y() + (c.height() - r.height()) / 2, r.width(), r.height());
}

QSizeF QKFitSizeInSize(const QSizeF& s, const QSizeF& b)
{
    // Written as negated comparisons so that NaN is caught along with zero and negative sides,
    // before the divisions below.
    if (!(s.width() > 0) || !(s.height() > 0))
        return s;
    // The smaller ratio keeps both sides within b: 200x100 into 100x100 gives min(0.5, 1) = 0.5,
    // hence 100x50.
    const double scale = std::min(b.width() / s.width(), b.height() / s.height());
    return QSizeF(s.width() * scale, s.height() * scale);
}

QRectF QKFitRectInRect(const QRectF& r, const QRectF& c)
{
    return QRectF(r.topLeft(), QKFitSizeInSize(r.size(), c.size()));
}

namespace {

double constrained(double start, double length, double containerStart, double containerLength)
{
    if (start < containerStart)
        start = containerStart;
    // Checked after the near edge, so the far edge wins when both cannot hold: start 0 and length
    // 150 in a container from 0 to 100 give an excess of 50 and a start of -50.
    const double excess = (start + length) - (containerStart + containerLength);
    if (excess > 0)
        start -= excess;
    return start;
}

} // namespace

QRectF QKConstrainRectToRect(const QRectF& r, const QRectF& c)
{
    return QRectF(constrained(r.x(), r.width(), c.x(), c.width()), constrained(r.y(), r.height(), c.y(), c.height()),
        r.width(), r.height());
}

QSizeF QKMaxOfSizes(const QSizeF& a, const QSizeF& b)
{
    return QSizeF(std::max(a.width(), b.width()), std::max(a.height(), b.height()));
}

QSizeF QKMinOfSizes(const QSizeF& a, const QSizeF& b)
{
    return QSizeF(std::min(a.width(), b.width()), std::min(a.height(), b.height()));
}

QPointF QKMaxOfSizes(const QPointF& a, const QPointF& b)
{
    return QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
}

QPointF QKMinOfSizes(const QPointF& a, const QPointF& b)
{
    return QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
}

QPointF QKOffsetPoint(const QPointF& point, float dx, float dy)
{
    return QPointF(point.x() + dx, point.y() + dy);
}

double QKZeroIfNearlyZero(double x)
{
    return (x > -0.001 && x < 0.001) ? 0.0 : x;
}

std::optional<QRectF> QKFrameFittedOnScreens(const QRectF& frame, const QList<QKScreenFrames>& screens)
{
    for (const QKScreenFrames& screen : screens) {
        const QRectF& f = screen.frame;
        // The platform's point-in-rectangle test: the near edges belong to the rectangle, the far ones do not.
        const bool contains = frame.x() >= f.x() && frame.x() < f.x() + f.width() && frame.y() >= f.y()
            && frame.y() < f.y() + f.height();
        // Only the origin was tested, so a frame reaching past this screen's far edges is still
        // pulled back onto it.
        if (contains)
            return QKConstrainRectToRect(frame, screen.visibleFrame);
    }
    return std::nullopt;
}
