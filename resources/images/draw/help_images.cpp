// The pictures of the application's own messages: the alerts' icon (the application's ledger on its blue tile), the
// rating plea's icon (the same ledger with a gold star) and the Help menu as the help offer shows it.

#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

using Painting = std::function<void(QPainter&, const QSizeF&)>;

const QColor tileBlue(52, 92, 140);

// The application's icon: a blue rounded tile holding a white ledger page with ruled lines.
void ledgerTile(QPainter& painter, const QRectF& area)
{
    const double unit = area.width() / 128.0;
    const QRectF tile = QRectF(area.x() + 8 * unit, area.y() + 8 * unit, 112 * unit, 112 * unit);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, tileBlue.lighter(125));
    fill.setColorAt(1, tileBlue.darker(110));
    QPainterPath rounded;
    rounded.addRoundedRect(tile, 20 * unit, 20 * unit);
    painter.fillPath(rounded, fill);
    painter.setPen(QPen(tileBlue.darker(140), 1.0));
    painter.drawPath(rounded);

    const QRectF page(area.x() + 24 * unit, area.y() + 30 * unit, 80 * unit, 68 * unit);
    QPainterPath sheet;
    sheet.addRoundedRect(page, 6 * unit, 6 * unit);
    painter.fillPath(sheet, Qt::white);
    painter.setPen(QPen(tileBlue, 4 * unit, Qt::SolidLine, Qt::RoundCap));
    const double left = area.x() + 32 * unit;
    painter.drawLine(QPointF(left, area.y() + 46 * unit), QPointF(area.x() + 96 * unit, area.y() + 46 * unit));
    painter.drawLine(QPointF(left, area.y() + 62 * unit), QPointF(area.x() + 96 * unit, area.y() + 62 * unit));
    painter.drawLine(QPointF(left, area.y() + 78 * unit), QPointF(area.x() + 76 * unit, area.y() + 78 * unit));
}

void alertIcon(QPainter& painter, const QSizeF& size)
{
    ledgerTile(painter, QRectF(QPointF(0, 0), size));
}

QPainterPath starPath(const QPointF& centre, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    return star;
}

// The ledger a little smaller, with a gold star over its lower-right corner: the plea asks for a rating.
void ratingPlea(QPainter& painter, const QSizeF& size)
{
    ledgerTile(painter, QRectF(0, 0, size.width() * 0.86, size.height() * 0.86));
    const double outer = size.width() * 0.30;
    const QPointF centre(size.width() - outer - 1, size.height() - outer * 0.95 - 1);
    const QPainterPath star = starPath(centre, outer, outer * 0.45);
    QLinearGradient gold(centre - QPointF(0, outer), centre + QPointF(0, outer));
    gold.setColorAt(0, QColor(255, 222, 89));
    gold.setColorAt(1, QColor(235, 160, 20));
    painter.fillPath(star, gold);
    painter.setPen(QPen(QColor(170, 105, 0), size.width() / 48.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(star);
}

// The menu bar's Help title pressed, with its menu open below: the three items the offer names.
void helpMenu(QPainter& painter, const QSizeF& size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    const double barHeight = 22;
    QLinearGradient bar(0, 0, 0, barHeight);
    bar.setColorAt(0, QColor(246, 246, 246));
    bar.setColorAt(1, QColor(222, 222, 222));
    painter.fillRect(QRectF(0, 0, size.width(), barHeight), bar);
    painter.setPen(QColor(190, 190, 190));
    painter.drawLine(QPointF(0, barHeight - 0.5), QPointF(size.width(), barHeight - 0.5));

    // Titles before Help fade out to the left, as a cropped screenshot would.
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(QRectF(8, 0, 60, barHeight), Qt::AlignVCenter, QStringLiteral("Window"));
    const QRectF title(70, 0, 46, barHeight);
    painter.fillRect(title, QColor(54, 110, 214));
    painter.setPen(Qt::white);
    painter.drawText(title, Qt::AlignCenter, QStringLiteral("Help"));

    const QRectF menu(title.left(), barHeight, size.width() - title.left() - 6, size.height() - barHeight - 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(menu.translated(1.5, 2.5), 5, 5);
    painter.setBrush(QColor(252, 252, 252));
    painter.setPen(QColor(180, 180, 180));
    painter.drawRoundedRect(menu, 5, 5);

    const char* items[] = { "Ledgerwick Help", "Forum", "Video tutorials" };
    const double rowHeight = (menu.height() - 8) / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF row(menu.left() + 4, menu.top() + 4 + i * rowHeight, menu.width() - 8, rowHeight);
        if (i == 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(54, 110, 214));
            painter.drawRoundedRect(row, 4, 4);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(QColor(30, 30, 30));
        }
        painter.drawText(row.adjusted(12, 0, 0, 0), Qt::AlignVCenter, QString::fromLatin1(items[i]));
    }
}

} // namespace

bool drawHelpImages(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw)
{
    bool ok = draw(folder, QStringLiteral("alert_icon"), QSizeF(64, 64), alertIcon);
    ok = draw(folder, QStringLiteral("ratingplea"), QSizeF(64, 64), ratingPlea) && ok;
    ok = draw(folder, QStringLiteral("helpmenu"), QSizeF(220, 108), helpMenu) && ok;
    return ok;
}
