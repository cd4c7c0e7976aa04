/*
 * Paints a vertical blue shading into an image 8 pixels wide and wraps it as a tiling brush, which
 * is remade only when a different height is asked.
 */
#include "register/LGRBlueTextGradient.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace LGRRegisterWindowLook {

QBrush blueTextGradient(double height)
{
    static std::optional<std::pair<double, QBrush>> last;
    if (last && last->first == height)
        return last->second;
    // A height of 13.2 gives ceil(15.2) = 16 rows; the floor of 1 keeps the image from being
    // empty.
    const int tall = std::max(1, static_cast<int>(std::ceil(height + 2)));
    QImage image(8, tall, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient shading(0, 0, 0, tall);
    shading.setColorAt(0, QColor(0, 0, 240));
    shading.setColorAt(1, QColor(31, 126, 213));
    painter.fillRect(image.rect(), shading);
    painter.end();
    last = std::make_pair(height, QBrush(image));
    return last->second;
}

} // namespace LGRRegisterWindowLook
