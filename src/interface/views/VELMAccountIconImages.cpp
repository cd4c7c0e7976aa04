/*
 * Converts account icons between PNG bytes and images. iconFromData decodes and limits what comes
 * in, and mattedIcon builds on it; flattenedIconData encodes what goes out, also for the default
 * icon. Failure shows as a null image or empty bytes, which callers have to test for.
 */
#include "interface/views/VELMAccountIconImages.h"

#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/VELMGeometry.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace VELMAccountIconImages {

QImage iconFromData(const QByteArray& png)
{
    if (png.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The limit is in megabytes and static in QImageReader, so it applies to the whole process.
    reader.setAllocationLimit(16);
    // The size comes from the PNG header, so an image with too long a side is turned away before
    // its pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maximumIconSide || size.height() > maximumIconSide)
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray flattenedIconData(const QList<QImage>& representations)
{
    if (representations.isEmpty() || representations.first().isNull())
        return QByteArray();
    QImage flat;
    if (representations.size() == 1) {
        flat = representations.first();
    } else {
        // Several representations are reduced to the first, drawn at its size in points: 64 by 64
        // pixels at a ratio of 2 become 32 by 32. A single one keeps all its pixels.
        const QSizeF points = representations.first().deviceIndependentSize();
        flat = QImage(points.toSize(), QImage::Format_ARGB32_Premultiplied);
        flat.fill(Qt::transparent);
        QPainter painter(&flat);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(QPointF(), points), representations.first());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    flat.save(&buffer, "PNG");
    return png;
}

QByteArray defaultIconData(bool highResolution)
{
    const QImage image = VELMNSImageAdditions::imageNamed(
        highResolution ? QStringLiteral("accounticon_default_128") : QStringLiteral("accounticon_default"));
    return image.isNull() ? QByteArray() : flattenedIconData({ image });
}

QImage mattedIcon(const QByteArray& png)
{
    const QImage icon = iconFromData(png);
    // Unusable bytes give a null image, not an empty matte.
    if (icon.isNull())
        return QImage();
    QImage matte = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(QSizeF(40, 20), 0.0f);
    if (matte.isNull())
        return matte;
    QPainter painter(&matte);
    const QRectF own(QPointF(), icon.deviceIndependentSize());
    painter.drawImage(VELMCenterRectInRect(own, QRectF(0, 0, 40, 20)), icon);
    return matte;
}

} // namespace VELMAccountIconImages
