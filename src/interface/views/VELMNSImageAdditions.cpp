/*
 * Composes, stretches, recolours and looks up images. Sizes and target rectangles are in points,
 * while source rectangles handed to QPainter are in image pixels, so they are multiplied by the
 * image's pixel ratio. The composing functions mostly make a transparent bitmap, paint layers into
 * it from bottom to top and return it, with a null image when no bitmap can be made. Images looked
 * up by name come from a cache shared by the whole process and guarded by a mutex; the rest keeps
 * no state between calls.
 */
#include "interface/views/VELMNSImageAdditions.h"

#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/VELMGeometry.h"

#include <QHash>
#include <QMutex>
#include <QPair>

#include <cmath>
#include <iterator>
#include <functional>

// The arguments run left, top, right, bottom. drawInRect takes them in points of the source image,
// not in pixels.
VELMCapInsets VELMCapInsetsMake(float left, float top, float right, float bottom)
{
    return VELMCapInsets { left, top, right, bottom };
}

namespace VELMNSImageAdditions {

namespace {

// A bitmap of the point size at the screens' largest pixel ratio, cleared.
QImage canvas(const QSizeF& size)
{
    return QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0.0f);
}

// The source rectangle in the image's pixels.
QRectF inPixels(const QImage& image, const QRectF& points)
{
    // QPainter reads the source rectangle in pixels even when the image has a pixel ratio: a strip
    // 10 points wide in an image of ratio 2 is 20 pixels wide.
    const double k = image.devicePixelRatio();
    return QRectF(points.x() * k, points.y() * k, points.width() * k, points.height() * k);
}

} // namespace

QSizeF pointSize(const QImage& image)
{
    return image.deviceIndependentSize();
}

QImage imageByCompositingImages(const QList<QImage>& images)
{
    if (images.isEmpty())
        return QImage();
    // The first image alone sets the size of the result; later images are fitted to it and centred
    // on it.
    const QSizeF size = pointSize(images.first());
    QImage result = canvas(size);
    if (result.isNull())
        return result;
    QPainter painter(&result);
    const QRectF c(QPointF(), size);
    for (const QImage& image : images) {
        const QRectF fitted = VELMSizeToFitRect(QRectF(QPointF(), pointSize(image)), c);
        painter.drawImage(VELMIntegralRect(VELMCenterRectInRect(fitted, c)), image);
    }
    return result;
}

// Draws the part s of the image into d as nine pieces: corners keep their inset size, edges
// stretch along one axis and the centre along both. With insets of 10 and a d of 100 by 40, the
// centre covers 80 by 20. When s is larger than d in either direction, the pieces are first put
// together at the size of s and that picture is then scaled into d as a whole, corners included.
void drawInRect(QPainter& painter, const QImage& image, const QRectF& d, const QRectF& s,
    QPainter::CompositionMode operation, float fraction, const VELMCapInsets& insets)
{
    if (s.width() > d.width() || s.height() > d.height()) {
        QImage stage = canvas(s.size());
        if (stage.isNull())
            return;
        {
            QPainter inner(&stage);
            // The destination now has exactly the size of s, so the inner call takes the
            // nine-piece path and the recursion stops after one level. It draws with plain
            // SourceOver at full opacity because the operation and the fraction are applied once,
            // when the stage is drawn.
            drawInRect(inner, image, QRectF(QPointF(), s.size()), s, QPainter::CompositionMode_SourceOver, 1.0f, insets);
        }
        painter.save();
        painter.setCompositionMode(operation);
        painter.setOpacity(painter.opacity() * fraction);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The inner painter has ended with its block, so the stage is complete here. Its source
        // rectangle is the full bitmap in pixels, whatever its pixel ratio.
        painter.drawImage(d, stage, QRectF(QPointF(), QSizeF(stage.size())));
        painter.restore();
        return;
    }
    const double L = insets.left, T = insets.top, R = insets.right, B = insets.bottom;
    // One rectangle of the nine pieces in a frame (destination or source); "top" is the visual top.
    auto piece = [&](const QRectF& r, int which) -> QRectF {
        switch (which) {
        case 1: return QRectF(r.x(), r.bottom() - B, L, B); // bottom-left corner
        case 2: return QRectF(r.x(), r.y() + T, L, r.height() - T - B); // left edge
        case 3: return QRectF(r.x(), r.y(), L, T); // top-left corner
        case 4: return QRectF(r.x() + L, r.y(), r.width() - L - R, T); // top edge
        case 5: return QRectF(r.right() - R, r.y(), R, T); // top-right corner
        case 6: return QRectF(r.right() - R, r.y() + T, R, r.height() - T - B); // right edge
        case 7: return QRectF(r.right() - R, r.bottom() - B, R, B); // bottom-right corner
        case 8: return QRectF(r.x() + L, r.bottom() - B, r.width() - L - R, B); // bottom edge
        default: return QRectF(r.x() + L, r.y() + T, r.width() - L - R, r.height() - T - B); // centre
        }
    };
    // Indexed by the piece numbers above, so entry 0 is only a filler. An inset of 0 leaves no
    // edge or corner on its side: with left and right at 8 and top and bottom at 0, only pieces 2,
    // 6 and 9 are drawn.
    const bool drawn[] = { false, L > 0 && B > 0, L > 0, L > 0 && T > 0, T > 0, T > 0 && R > 0, R > 0, R > 0 && B > 0,
        B > 0, true };
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(painter.opacity() * fraction);
    // Pieces are sampled without smoothing, so stretching does not blend neighbouring pixels; only
    // the path that scales a whole stage smooths.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int which = 1; which <= 9; ++which) {
        if (drawn[which])
            painter.drawImage(piece(d, which), image, inPixels(image, piece(s, which)));
    }
    painter.restore();
}

QImage asFullAlphaMask(const QImage& image)
{
    // The format must not be premultiplied: half-transparent red is stored there as full red with
    // alpha 128, so raising the alpha gives pure red. Premultiplied pixels would come out
    // darkened.
    QImage mask = image.convertToFormat(QImage::Format_ARGB32);
    mask.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < mask.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            // Fully transparent pixels stay as they are; an alpha of 1 is already enough to become
            // 255.
            if (qAlpha(row[x]) != 0)
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255);
        }
    }
    return mask;
}

// An exact match in pixels wins wherever it stands in the list. Otherwise the scan keeps the
// largest one: from squares of 16, 32 and 64 pixels, a request for 48 gives 64.
QImage bestRepresentationForPixelSize(const QList<QImage>& representations, const QSize& pixelSize)
{
    if (representations.isEmpty())
        return QImage();
    if (representations.first().size() == pixelSize || representations.size() == 1)
        return representations.first();
    QImage best = representations.first();
    for (qsizetype i = 1; i < representations.size(); ++i) {
        const QImage& candidate = representations[i];
        if (candidate.size() == pixelSize)
            return candidate;
        // Both sides must be at least as large, so 40 by 10 does not replace 20 by 20. Of two
        // equal sizes the later one is kept.
        if (candidate.width() >= best.width() && candidate.height() >= best.height())
            best = candidate;
    }
    return best;
}

float backingScaleFactor(const QImage& image)
{
    return image.isNull() ? 1.0f : static_cast<float>(image.devicePixelRatio());
}

QImage scaledToSize(const QImage& image, const QSizeF& size)
{
    const QRectF fitted = VELMSizeToFitRect(QRectF(QPointF(), pointSize(image)), QRectF(QPointF(), size));
    // The bitmap takes the fitted size, not the size asked for, so the image fills it without a
    // margin.
    QImage result = canvas(fitted.size());
    if (result.isNull())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(QPointF(), fitted.size()), image);
    return result;
}

namespace {

// One representation of a named image ("name@2x.png" for scale 2), read once per process: the same QImage (shared
// pixels) is handed out every time after, a null image when there is no such file. Painting into a copy detaches
// it, so the kept one never changes. Any thread may ask; the lock is held only to look up and to store.
QImage namedRepresentation(const QString& name, int scale)
{
    static QMutex lock;
    static QHash<QPair<QString, int>, QImage> cache;
    const QPair<QString, int> key(name, scale);
    {
        const QMutexLocker locker(&lock);
        const auto found = cache.constFind(key);
        // A stored null image counts as found too, so a scale without a file is not looked for
        // again.
        if (found != cache.constEnd())
            return *found;
    }
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    // Both values go into one arg call, so a "%2" inside the name is not taken for the place of
    // the suffix.
    QImage image(QStringLiteral(":/images/%1%2.png").arg(name, suffix));
    if (!image.isNull())
        image.setDevicePixelRatio(scale);
    const QMutexLocker locker(&lock);
    // Two threads may have read it at once: the first one stored is the one everyone gets.
    return *cache.insert(key, cache.value(key, image));
}

constexpr int namedScales[] = { 1, 2, 3 };

// A name is a file name of our own resources, never a path: nothing outside ":/images/" is read.
bool isImageName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/'));
}

} // namespace

QList<QImage> imageRepresentationsNamed(const QString& name)
{
    QList<QImage> representations;
    if (!isImageName(name))
        return representations;
    // Scales are tried in ascending order and missing ones are skipped, so the first entry is the
    // smallest scale that exists.
    for (const int scale : namedScales) {
        const QImage image = namedRepresentation(name, scale);
        if (!image.isNull())
            representations.append(image);
    }
    return representations;
}

QImage imageNamed(const QString& name)
{
    if (!isImageName(name))
        return QImage();
    // The largest scale not above the screens' largest; only the scales looked at are read.
    const double wanted = QKNSBitmapImageRepAdditions::largestBackingScaleFactor();
    for (auto scale = std::rbegin(namedScales); scale != std::rend(namedScales); ++scale) {
        // The small tolerance keeps a ratio that falls just short of a whole number from losing
        // its scale. At a ratio of 1.5, scales 3 and 2 are passed over and 1 is tried.
        if (*scale > wanted + 1e-6)
            continue;
        const QImage image = namedRepresentation(name, *scale);
        if (!image.isNull())
            return image;
    }
    // Else the smallest there is.
    for (const int scale : namedScales) {
        const QImage image = namedRepresentation(name, scale);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

} // namespace VELMNSImageAdditions

using VELMNSImageAdditions::pointSize;

namespace {

// A bitmap of the point size at the screens' largest pixel ratio with the layers drawn into it, whole, in order;
// null when it cannot be made.
QImage layered(const QSizeF& size, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QImage bitmap = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0.0f);
    if (bitmap.isNull())
        return bitmap;
    QPainter painter(&bitmap);
    // The callback runs before this function returns, so callers may capture their locals by
    // reference.
    draw(painter, QRectF(QPointF(), size));
    return bitmap;
}

// A bitmap of the same pixels and pixel ratio as the representation, cleared.
QImage sameSizeBitmap(const QImage& representation)
{
    QImage bitmap(representation.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the composition modes used on this bitmap read
    // what is already there.
    bitmap.fill(Qt::transparent);
    bitmap.setDevicePixelRatio(representation.devicePixelRatio());
    return bitmap;
}

} // namespace

QImage VELMImageRecoloredWithColor(const QImage& image, const QColor& color)
{
    if (image.isNull() || !color.isValid())
        return QImage();
    QImage bitmap = sameSizeBitmap(image);
    QPainter painter(&bitmap);
    painter.fillRect(QRectF(QPointF(), pointSize(image)), color);
    // DestinationAtop keeps the colour only where the image has alpha, and the result takes the
    // image's alpha. An opaque red over a pixel of alpha 128 gives red at alpha 128; a translucent
    // colour lets the image's own colours show through in part.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    painter.drawImage(QPointF(), image);
    return bitmap;
}

QList<QImage> VELMImageRecoloredWithColor(const QList<QImage>& image, const QColor& color)
{
    QList<QImage> result;
    for (const QImage& representation : image)
        result.append(VELMImageRecoloredWithColor(representation, color));
    // Bad input gives an empty list rather than a list of null images. Otherwise the result has
    // one entry for each representation, in the same order.
    return image.isEmpty() || !color.isValid() ? QList<QImage>() : result;
}

QImage VELMImageFilledWithColor(const QImage& image, const QColor& color)
{
    if (image.isNull() || !color.isValid())
        return QImage();
    QImage bitmap = sameSizeBitmap(image);
    QPainter painter(&bitmap);
    painter.drawImage(QPointF(), image);
    // SourceAtop with the colour painted last mixes as VELMImageRecoloredWithColor does with the
    // layers the other way round: the image's alpha stays, and a translucent colour leaves part of
    // the image visible.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(), pointSize(image)), color);
    return bitmap;
}

// Lays the brush, cut to the shape of the mask, under each representation. The tint therefore
// shows only where the representation is transparent or translucent.
QList<QImage> VELMTintedImage(const QList<QImage>& image, const QList<QImage>& mask, const QBrush& color)
{
    if (image.isEmpty() || mask.isEmpty() || color.style() == Qt::NoBrush
        || (color.style() == Qt::SolidPattern && !color.color().isValid()))
        return {};
    QList<QImage> result;
    for (const QImage& representation : image) {
        // The mask is chosen by pixel size for each representation; one of another size is
        // stretched over the whole bitmap below.
        const QImage maskRepresentation = VELMNSImageAdditions::bestRepresentationForPixelSize(mask, representation.size());
        QImage bitmap = sameSizeBitmap(representation);
        QPainter painter(&bitmap);
        const QRectF whole(QPointF(), pointSize(representation));
        painter.fillRect(whole, color);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        painter.drawImage(whole, maskRepresentation);
        // The mode must go back to SourceOver, or the representation would cut the tint to its own
        // alpha instead of lying on top of it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(whole, representation);
        // Ending the painter first lets the list share the bitmap's pixels; a QImage copied while
        // it is being painted on is copied in full.
        painter.end();
        result.append(bitmap);
    }
    return result;
}

// Stacks base, middle and top, each stretched to the base's point size. The colour affects the
// middle layer alone, and an invalid colour leaves that layer as it is.
QImage VELMImageWithOverlays(const QImage& base, const QImage& top, const QColor& color, const QImage& middle)
{
    if (base.isNull())
        return QImage();
    return layered(pointSize(base), [&](QPainter& painter, const QRectF& whole) {
        painter.drawImage(whole, base);
        if (!middle.isNull())
            painter.drawImage(whole, color.isValid() ? VELMImageRecoloredWithColor(middle, color) : middle);
        if (!top.isNull())
            painter.drawImage(whole, top);
    });
}

QImage VELMImageByStackingImages(const QList<QImage>& images)
{
    return VELMNSImageAdditions::imageByCompositingImages(images);
}

QImage VELMImageAlignedInCanvas(const QImage& base, const QImage& overlay, int position)
{
    return layered(pointSize(base), [&](QPainter& painter, const QRectF& whole) {
        painter.drawImage(whole, base);
        if (!overlay.isNull()) {
            // Positions count from the visual top: mirror the unflipped answer into Qt's coordinates.
            QRectF placed = VELMAlignRectInRect(QRectF(QPointF(), pointSize(overlay)), whole, position);
            // In a canvas 100 high, an overlay 20 high placed at 70 from the bottom gets its top
            // at 100 − 70 − 20 = 10.
            placed.moveTop(whole.height() - placed.y() - placed.height());
            painter.drawImage(placed, overlay);
        }
    });
}

QImage VELMNinePartStretchedImage(const QImage& source, const QSizeF& size)
{
    if (source.isNull())
        return QImage();
    QImage image = source;
    const QSizeF own = pointSize(source);
    // The 1.0 in the list means the source is only ever reduced here, never enlarged. A source of
    // 60 by 60 for a size of 30 by 120 gives 0.5, so it is first redrawn at 30 by 30.
    const double s = std::min({ 1.0, size.width() / own.width(), size.height() / own.height() });
    if (s < 1) {
        const QSizeF reduced(std::trunc(s * own.width()), std::trunc(s * own.height()));
        image = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(reduced, static_cast<float>(source.devicePixelRatio()));
        if (image.isNull())
            return image;
        // This painter ends with the block, before the image is read as the source of the nine
        // pieces.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(QPointF(), reduced), source);
    }
    const QSizeF sized = pointSize(image);
    // Whole points keep the cuts off fractions. After the reduction to 30 by 30 both are 10, so in
    // a result of 30 by 120 the corners are 10 by 10 and the middle row is 100 high. As the image
    // is by now no larger than the result, the two outer thirds always fit.
    const double cw = std::trunc(sized.width() / 3), ch = std::trunc(sized.height() / 3);
    QImage result = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, static_cast<float>(image.devicePixelRatio()));
    if (result.isNull())
        return result;
    QPainter painter(&result);
    const double W = size.width(), H = size.height(), sw = sized.width(), sh = sized.height();
    const double k = image.devicePixelRatio();
    auto draw = [&](double sx, double sy, const QRectF& destination) {
        painter.drawImage(destination, image, QRectF(sx * k, sy * k, cw * k, ch * k));
    };
    // Rows top to bottom in Qt's coordinates: source rows at 0, ch and sh − ch.
    draw(0, 0, QRectF(0, 0, cw, ch));
    draw(cw, 0, QRectF(cw, 0, W - 2 * cw, ch));
    draw(2 * cw, 0, QRectF(W - cw, 0, cw, ch));
    draw(0, ch, QRectF(0, ch, cw, H - 2 * ch));
    draw(cw, ch, QRectF(cw, ch, W - 2 * cw, H - 2 * ch));
    draw(2 * cw, ch, QRectF(W - cw, ch, cw, H - 2 * ch));
    draw(0, sh - ch, QRectF(0, H - ch, cw, ch));
    draw(cw, sh - ch, QRectF(cw, H - ch, W - 2 * cw, ch));
    draw(2 * cw, sh - ch, QRectF(W - cw, H - ch, cw, ch));
    Q_UNUSED(sw);
    return result;
}

// The frame is stretched to the content's size and drawn over it, so the content shows only where
// the frame's pieces, the centre included, are not opaque.
QImage VELMImageFramedWithImage(const QImage& frame, const QImage& content)
{
    if (frame.isNull() || content.isNull())
        return QImage();
    const QImage stretched = VELMNinePartStretchedImage(frame, pointSize(content));
    if (stretched.isNull())
        return QImage();
    return layered(pointSize(stretched), [&](QPainter& painter, const QRectF& whole) {
        painter.drawImage(whole, content);
        painter.drawImage(whole, stretched);
    });
}
