#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Offscreen bitmaps of the kit: premultiplied ARGB QImages made for a point size at a device pixel ratio. Main
// thread only.
namespace QKNSBitmapImageRepAdditions {

// The largest device pixel ratio among the screens, at least 1; kept current as screens come and go.
double largestBackingScaleFactor();
// A bitmap of size × factor pixels (each truncated) at that pixel ratio: factor 0 means the largest among the
// screens, any other factor below 1 is 1. A null image when it cannot be made (no pixels).
QImage bitmapImageRepWithSize(const QSizeF& size, float factor);

// A copy whose alpha becomes 0 where it was below the threshold and the intensity elsewhere, painted in the tint
// where given. Colours stay validly premultiplied: nothing where the alpha is 0, never more than the alpha.
QImage asAlphaMaskWithIntensity(const QImage& bitmap, double intensity, const std::optional<QColor>& tint = std::nullopt,
    double alphaThreshold = 0.01);
// A copy keeping only the alpha (all colour 0).
QImage bitmapImageRepByExtractingAlphaChannel(const QImage& bitmap);
// The bounding rectangle of the pixels holding data, in points, y counted up from the bottom of the image; the
// empty rectangle when no pixel holds data.
QRectF rectOfPixelsWithData(const QImage& bitmap);
// A copy cropped to those pixels at the same pixel ratio; a null image when none holds data.
QImage bitmapImageRepByCroppingToPixelsWithData(const QImage& bitmap);

} // namespace QKNSBitmapImageRepAdditions
