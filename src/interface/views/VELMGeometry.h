#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>

// Rectangle arithmetic of the kit's drawing. Rectangles are (x, y, width, height) with y growing upwards unless the
// caller draws flipped; nothing here normalises a rectangle.

// a's origin with a's size scaled (up or down) to fit b, keeping its proportions.
QRectF VELMSizeToFitRect(const QRectF& a, const QRectF& b);
QRectF VELMRectWithSize(double width, double height);
// Every component rounded on its own to the nearest whole number, ties to even.
QRectF VELMIntegralRect(const QRectF& r);
QPointF VELMIntegralPoint(const QPointF& p);
QPointF VELMConstrainPointToRect(const QPointF& p, const QRectF& r);
// Positions 0..8 row by row from the top left (top is the maximum-y side); any other position leaves a as it is.
QRectF VELMAlignRectInRect(const QRectF& a, const QRectF& b, int position);
QRectF VELMCenterRectInRect(const QRectF& a, const QRectF& b);
// v rounded to a multiple of m, half-way values away from zero for positive values; a multiple below 1 leaves v.
int64_t VELMRoundToMultiple(int64_t v, int64_t m);
