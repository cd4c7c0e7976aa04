#pragma once

#include <QColor>
#include <QString>

// The colour text form the preferences and user defaults store colours in: "%.5f,%.5f,%.5f,%.5f" (red, green,
// blue, alpha), always with "." as the decimal point.
namespace VELMNSColorAdditions {

// Reads the first four parts; a part without a number reads 0, a value outside 0..1 is held to it and not a number
// reads 0. No text or fewer than four parts give opaque black.
QColor colorFromCalibratedRGBString(const QString& text);
// An invalid colour writes as four zeros.
QString asCalibratedRGBString(const QColor& color);
QColor almostBlackColor();
QColor colorByScalingAlphaComponent(const QColor& color, float factor);
// Brightness or saturation times the factor, at most 1; hue and alpha stay.
QColor colorByScalingBrightnessComponent(const QColor& color, float factor);
QColor colorByScalingSaturationComponent(const QColor& color, float factor);

} // namespace VELMNSColorAdditions
