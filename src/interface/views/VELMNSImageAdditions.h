#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSize>

// Cap insets for nine-part drawing, in points: left, top, right, bottom. Top is the visual top (the smaller y of
// Qt's coordinates).
struct VELMCapInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};
VELMCapInsets VELMCapInsetsMake(float left, float top, float right, float bottom);

// Image additions of the kit. An image is a QImage whose device pixel ratio gives its point size; an image with
// several representations is a list of them (1x, 2x, ...).
namespace VELMNSImageAdditions {

// The image's size in points.
QSizeF pointSize(const QImage& image);
// The images drawn one over the other, each fitted (up or down) and centred in the first one's size, rounded to
// whole points; null for an empty list.
QImage imageByCompositingImages(const QList<QImage>& images);
// Draws source (points of the image) into destination with fixed caps: corners keep their size, edges stretch along
// one axis and the centre along both; no smoothing, so caps keep sharp pixel edges. A source larger than the
// destination is first drawn at its own size into a bitmap, then scaled down.
void drawInRect(QPainter& painter, const QImage& image, const QRectF& destination, const QRectF& source,
    QPainter::CompositionMode operation, float fraction, const VELMCapInsets& insets);
// Every pixel with any alpha made fully opaque; colours kept.
QImage asFullAlphaMask(const QImage& image);
// The representation whose pixel size is the one wanted; else the largest; an empty list gives a null image.
QImage bestRepresentationForPixelSize(const QList<QImage>& representations, const QSize& pixelSize);
float backingScaleFactor(const QImage& image);
// The image fitted (up or down) into the size, drawn at the screens' largest pixel ratio.
QImage scaledToSize(const QImage& image, const QSizeF& size);

// One of the application's named images ("starburst", "alert_icon", ...): every representation there is, 1x
// first, each at its pixel ratio; an empty list when no readable image has the name. Each file is read once per
// process and its pixels shared by every answer after: painting into an answer changes only that copy. Any thread.
QList<QImage> imageRepresentationsNamed(const QString& name);
// The named image's representation at the largest pixel ratio not above the screens' largest (else its 1x); null
// when there is none.
QImage imageNamed(const QString& name);

} // namespace VELMNSImageAdditions

// Images built from images; each returns a new image and leaves its inputs alone. Null when an input is missing.
// Silhouette of every representation in the colour (alpha kept).
QList<QImage> VELMImageRecoloredWithColor(const QList<QImage>& image, const QColor& color);
QImage VELMImageRecoloredWithColor(const QImage& image, const QColor& color);
// The image's colours replaced by the colour, its transparency kept.
QImage VELMImageFilledWithColor(const QImage& image, const QColor& color);
// Per representation: the colour (or a pattern brush) where the mask (its best representation for that pixel size) is opaque, the image
// drawn over it.
QList<QImage> VELMTintedImage(const QList<QImage>& image, const QList<QImage>& mask, const QBrush& color);
// The base, then the middle (recoloured when a colour is given), then the top, at the screens' largest pixel ratio.
QImage VELMImageWithOverlays(const QImage& base, const QImage& top, const QColor& color, const QImage& middle);
QImage VELMImageByStackingImages(const QList<QImage>& images);
// The overlay placed at one of the nine positions over the base.
QImage VELMImageAlignedInCanvas(const QImage& base, const QImage& overlay, int position);
// The image cut in thirds and stretched to the size: corners keep their size, edges and centre stretch. An image
// larger than the size is first reduced by the smaller ratio.
QImage VELMNinePartStretchedImage(const QImage& image, const QSizeF& size);
// The content with the frame stretched to its size drawn over it.
QImage VELMImageFramedWithImage(const QImage& frame, const QImage& content);
