#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Rectangle arithmetic for centring panels and keeping windows on screen. Rectangles are (x, y, width, height) as
// stored; no function here normalises them, and the arithmetic is the same whichever way the y axis points.

QRectF QKRectWithSize(double width, double height);

// r's size placed so that r and c share a centre.
QRectF QKCenterRectInRect(const QRectF& r, const QRectF& c);

// The largest size of s's proportions that fits in b (it may grow). A size without area cannot be scaled and is
// answered unchanged.
QSizeF QKFitSizeInSize(const QSizeF& s, const QSizeF& b);

// r's origin with r's size fitted into c's size.
QRectF QKFitRectInRect(const QRectF& r, const QRectF& c);

// r moved (never resized) to lie inside c: for x and then y, a rectangle that begins before c is moved to c's start,
// then one that ends after c is moved back by the excess. A rectangle larger than c ends flush with c's far edge.
QRectF QKConstrainRectToRect(const QRectF& r, const QRectF& c);

QSizeF QKMaxOfSizes(const QSizeF& a, const QSizeF& b);
QSizeF QKMinOfSizes(const QSizeF& a, const QSizeF& b);
QPointF QKMaxOfSizes(const QPointF& a, const QPointF& b);
QPointF QKMinOfSizes(const QPointF& a, const QPointF& b);

QPointF QKOffsetPoint(const QPointF& point, float dx, float dy);

// 0 when -0.001 < x < 0.001, otherwise x.
double QKZeroIfNearlyZero(double x);

// One screen: its whole frame and the part windows may use.
struct QKScreenFrames {
    QRectF frame;
    QRectF visibleFrame;
};

// Where a window frame goes to lie on its screen: the first screen (in the given order) whose frame contains the
// frame's origin decides, and the frame is constrained to that screen's visible frame. Nothing (leave the window
// where it is) when no screen contains the origin. The interface kit's window fitting applies this to a real window.
std::optional<QRectF> QKFrameFittedOnScreens(const QRectF& frame, const QList<QKScreenFrames>& screens);
