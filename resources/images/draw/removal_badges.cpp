// The badges of the import preview's commands and of the removal question.

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using Painting = std::function<void(QPainter&, const QSizeF&)>;

// The grey disc the command buttons' badges sit in (lower right of a 48 × 32 button), with its rim.
void greyDisc(QPainter& painter, const QRectF& disc)
{
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
    painter.setBrush(QColor(110, 114, 122));
    painter.drawEllipse(disc);
}

void tick(QPainter& painter, const QRectF& disc)
{
    const QRectF r = disc.adjusted(4, 4, -4, -4);
    painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF(
        { QPointF(r.left(), r.center().y()), QPointF(r.center().x() - 1, r.bottom()), QPointF(r.right(), r.top()) }));
}

// "Import All": the single import's tick badge with two more discs stacked behind it, to the left.
void threeCheckboxBadge(QPainter& painter, const QSizeF&)
{
    const QRectF front(29, 15, 15, 15);
    for (const double shift : { 10.0, 5.0 }) {
        const QRectF behind = front.translated(-shift, 0);
        greyDisc(painter, behind);
        tick(painter, behind);
    }
    greyDisc(painter, front);
    tick(painter, front);
}

// The removal question's badge over a 64-point icon: a red disc with a white bar in the lower right corner.
void alertRemove(QPainter& painter, const QSizeF& size)
{
    const double diameter = size.width() * 0.42;
    const QRectF disc(size.width() - diameter - 1, size.height() - diameter - 1, diameter, diameter);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0, QColor(238, 72, 62));
    fill.setColorAt(1, QColor(190, 26, 20));
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    const double inset = diameter * 0.26;
    painter.setPen(QPen(Qt::white, diameter * 0.16, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(disc.left() + inset, disc.center().y()), QPointF(disc.right() - inset, disc.center().y()));
}

} // namespace

bool drawRemovalBadges(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw)
{
    bool ok = draw(folder, QStringLiteral("3checkboxbadge"), QSizeF(48, 32), threeCheckboxBadge);
    ok = draw(folder, QStringLiteral("alert_remove"), QSizeF(64, 64), alertRemove) && ok;
    return ok;
}
