/*
 * Makes transparent bitmaps for a size in points and derives masks, alpha copies, data bounds and
 * crops from existing ones. The pixel functions first bring the image to premultiplied ARGB,
 * because they read and write whole 32-bit pixels, and they leave the caller's image unchanged.
 * The largest screen ratio is held in one static value that screen signals refresh; the
 * application object must exist at its first use, since the signals are connected only then.
 */
#include "interface/views/QKNSBitmapImageRepAdditions.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace QKNSBitmapImageRepAdditions {

namespace {

double computeLargestFactor()
{
    // Starting from 1 gives a usable factor even when there are no screens.
    double largest = 1.0;
    for (QScreen* screen : QGuiApplication::screens())
        largest = std::max(largest, screen->devicePixelRatio());
    return largest;
}

// Returns a reference so that the signal handlers can overwrite the stored value. The initialiser
// only connects recompute and must not call it: recompute calls this function, which would
// re-enter the initialisation of the same static.
double& cachedFactor()
{
    static double factor = [] {
        // The factor is asked of the screens only when they change, never per bitmap.
        auto recompute = [] { cachedFactor() = computeLargestFactor(); };
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::screenAdded, app, [recompute](QScreen* screen) {
                recompute();
                QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, screen, recompute);
            });
            QObject::connect(app, &QGuiApplication::screenRemoved, app, recompute);
            for (QScreen* screen : QGuiApplication::screens())
                QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, screen, recompute);
        }
        return computeLargestFactor();
    }();
    return factor;
}

// Inclusive pixel bounds, with rows counted from the top; -1 means nothing found. All four are set
// by the first data pixel, so testing top is enough.
struct DataBounds {
    int top = -1, bottom = -1, left = -1, right = -1;
    bool empty() const { return top < 0; }
};

// Needs a 32-bit premultiplied image: there a fully transparent pixel is a zero word, so one
// comparison finds data. Data at (2, 1) and (5, 3) gives left 2, top 1, right 5, bottom 3.
DataBounds boundsOfData(const QImage& image)
{
    DataBounds bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == 0)
                continue;
            if (bounds.top < 0)
                bounds.top = y;
            bounds.bottom = y;
            bounds.left = bounds.left < 0 ? x : std::min(bounds.left, x);
            bounds.right = std::max(bounds.right, x);
        }
    }
    return bounds;
}

QImage asPremultiplied(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied ? image
                                                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

double largestBackingScaleFactor()
{
    return cachedFactor();
}

QImage bitmapImageRepWithSize(const QSizeF& size, float factor)
{
    // Only exactly 0 selects the screens' factor; 0.5 or a negative factor ends up as 1.
    double f = factor == 0.0f ? static_cast<float>(largestBackingScaleFactor()) : factor;
    if (f < 1.0)
        f = 1.0;
    // Truncation drops partial pixels: 10.5 points at factor 1.5 are 15.75, hence 15 pixels.
    const int width = static_cast<int>(f * size.width());
    const int height = static_cast<int>(f * size.height());
    if (width <= 0 || height <= 0)
        return QImage();
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return QImage();
    // A new QImage holds uninitialised memory, so it is cleared before anyone draws on it.
    bitmap.fill(Qt::transparent);
    bitmap.setDevicePixelRatio(f);
    return bitmap;
}

QImage asAlphaMaskWithIntensity(const QImage& bitmap, double intensity, const std::optional<QColor>& tint, double alphaThreshold)
{
    QImage copy = asPremultiplied(bitmap).copy();
    copy.setDevicePixelRatio(bitmap.devicePixelRatio());
    // Both values belong in 0 to 1, as only the low byte is kept: 1.01 would give 257 and wrap to
    // 1. The default threshold 0.01 becomes 2, so alphas 0 and 1 are dropped and 2 upwards pass.
    const int intensityByte = static_cast<int>(intensity * 255.0) & 0xff;
    const int thresholdByte = static_cast<int>(alphaThreshold * 255.0) & 0xff;
    // An invalid colour counts as no tint. Of a valid one only red, green and blue are used; its
    // own alpha has no effect.
    const bool tinted = tint && tint->isValid();
    const QRgb tintRgb = tinted ? tint->rgb() : 0;
    for (int y = 0; y < copy.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb pixel = row[x];
            // The alpha is replaced, not scaled, so soft edges become hard. A red tint at
            // intensity 0.5 stores alpha 127 and red 127. With a threshold byte of 0 no pixel is
            // below it, and transparent ones take the intensity too.
            const int alpha = qAlpha(pixel) < thresholdByte ? 0 : intensityByte;
            // Premultiplied storage: the straight colour (the tint, or the pixel's own) scaled by the new alpha.
            const QRgb straight = tinted ? tintRgb : qUnpremultiply(pixel);
            row[x] = qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), alpha));
        }
    }
    return copy;
}

QImage bitmapImageRepByExtractingAlphaChannel(const QImage& bitmap)
{
    QImage copy = asPremultiplied(bitmap).copy();
    copy.setDevicePixelRatio(bitmap.devicePixelRatio());
    for (int y = 0; y < copy.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            row[x] = qRgba(0, 0, 0, qAlpha(row[x]));
    }
    return copy;
}

QRectF rectOfPixelsWithData(const QImage& bitmap)
{
    const QImage image = asPremultiplied(bitmap);
    const DataBounds bounds = boundsOfData(image);
    if (bounds.empty())
        return QRectF();
    const float k = static_cast<float>(image.devicePixelRatio());
    // Row r_bottom is the lowest row holding data; counted up from the image's bottom it starts PH − r_bottom − 1
    // rows up.
    const double x = bounds.left / k;
    const double y = (image.height() - bounds.bottom - 1) / k;
    const double right = (bounds.right + 1) / k;
    const double top = (image.height() - bounds.top) / k;
    return QRectF(std::floor(x), std::floor(y), std::ceil(right) - std::floor(x), std::ceil(top) - std::floor(y));
}

QImage bitmapImageRepByCroppingToPixelsWithData(const QImage& bitmap)
{
    const QImage image = asPremultiplied(bitmap);
    const DataBounds bounds = boundsOfData(image);
    if (bounds.empty())
        return QImage();
    // The bounds are inclusive, hence the + 1. The crop is exact to the pixel, so it can be
    // smaller than the rectangle from rectOfPixelsWithData, which is widened to whole points.
    QImage cropped = image.copy(bounds.left, bounds.top, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1);
    cropped.setDevicePixelRatio(image.devicePixelRatio());
    return cropped;
}

} // namespace QKNSBitmapImageRepAdditions
