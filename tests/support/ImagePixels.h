#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

namespace lwtest {

// The colour of the image at a point given in device-independent pixels.
inline QColor pixelAt(const QImage& image, double x, double y)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

// How many opaque pixels of the image are the colour, each channel within the tolerance: pictures tinted through a
// mask show the colour itself where the mask shows through.
inline int pixelsOfColour(const QImage& image, const QColor& colour, int tolerance = 6)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            if (pixel.alpha() > 240 && std::abs(pixel.red() - colour.red()) <= tolerance
                && std::abs(pixel.green() - colour.green()) <= tolerance
                && std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// How many opaque dark pixels (text, lines) the image has within the area, given in device-independent pixels.
inline int darkPixels(const QImage& image, const QRect& area)
{
    const double ratio = image.devicePixelRatio();
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = int(area.top() * ratio); y < int((area.bottom() + 1) * ratio) && y < plain.height(); ++y)
        for (int x = int(area.left() * ratio); x < int((area.right() + 1) * ratio) && x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            if (qAlpha(pixel) > 240 && qGray(pixel) < 110)
                ++count;
        }
    return count;
}

} // namespace lwtest
