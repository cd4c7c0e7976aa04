// The "scoop" behind a total: a recessed capsule. "scoop_overlay" is its shading alone (a shadow along the top inner
// edge, a highlight along the bottom), laid over a colour that "scoop_tintmask" cuts to the capsule's shape;
// "Scoop" is the plain grey well shown when totals are not coloured. Drawn in thirds so it stretches to any width.

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using Painting = std::function<void(QPainter&, const QSizeF&)>;

QPainterPath capsule(const QSizeF& size)
{
    const QRectF body = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, body.height() / 2, body.height() / 2);
    return path;
}

void shading(QPainter& painter, const QSizeF& size)
{
    const QPainterPath path = capsule(size);
    painter.save();
    painter.setClipPath(path);
    QLinearGradient inner(0, 0, 0, size.height());
    inner.setColorAt(0.0, QColor(0, 0, 0, 90));
    inner.setColorAt(0.25, QColor(0, 0, 0, 20));
    inner.setColorAt(0.6, QColor(255, 255, 255, 0));
    inner.setColorAt(1.0, QColor(255, 255, 255, 70));
    painter.fillRect(QRectF(QPointF(0, 0), size), inner);
    painter.restore();
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void scoopOverlay(QPainter& painter, const QSizeF& size)
{
    shading(painter, size);
}

void scoopTintMask(QPainter& painter, const QSizeF& size)
{
    painter.fillPath(capsule(size), Qt::black);
}

void plainScoop(QPainter& painter, const QSizeF& size)
{
    painter.fillPath(capsule(size), QColor(236, 236, 236));
    shading(painter, size);
}

} // namespace

bool drawScoopImages(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw)
{
    // Corners of 10 points and a 2-point middle: the nine-part stretch keeps the round ends.
    const QSizeF size(22, 20);
    bool ok = draw(folder, QStringLiteral("scoop_overlay"), size, scoopOverlay);
    ok = draw(folder, QStringLiteral("scoop_tintmask"), size, scoopTintMask) && ok;
    ok = draw(folder, QStringLiteral("Scoop"), size, plainScoop) && ok;
    return ok;
}
