// Draws the application's named images into PNGs at 1x and 2x. The pictures are ours, painted in code so that they
// can be redrawn at any scale: run `lw_draw_images <resources/images>` after changing one and commit the PNGs.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

using Painting = std::function<void(QPainter&, const QSizeF&)>;

bool draw(const QDir& folder, const QString& name, const QSizeF& points, const Painting& paint)
{
    for (const int scale : { 1, 2 }) {
        QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(painter, points);
        }
        const QString file = folder.filePath(name + (scale == 1 ? QString() : QStringLiteral("@2x")) + ".png");
        if (!image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

// The count badge: a red capsule with a white rim, stretched sideways between 9-point caps to fit its text.
void starburst(QPainter& painter, const QSizeF& size)
{
    const QRectF body = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
    QPainterPath capsule;
    capsule.addRoundedRect(body, body.height() / 2, body.height() / 2);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(238, 72, 62));
    fill.setColorAt(1, QColor(196, 28, 22));
    painter.fillPath(capsule, fill);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawPath(capsule);
}

} // namespace

bool drawAccountIcons(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw);

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lw_draw_images <resources/images folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    ok = draw(folder, QStringLiteral("starburst"), QSizeF(24, 20), starburst) && ok;
    ok = drawAccountIcons(folder, draw) && ok;
    return ok ? 0 : 1;
}
