// Draws the application's named images into PNGs at 1x and 2x. The pictures are ours, painted in code so that they
// can be redrawn at any scale: run `lw_draw_images <resources/images>` after changing one and commit the PNGs.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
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

// The small lock shown beside a locked account: a dark padlock, its shackle an arch over a rounded body with a
// keyhole.
void lockSmall(QPainter& painter, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    const QRectF body(0.5, h * 0.45, w - 1.0, h * 0.55 - 0.5);
    QPainterPath shackle;
    const double inset = w * 0.22;
    shackle.moveTo(inset, body.top());
    shackle.lineTo(inset, h * 0.3);
    shackle.arcTo(QRectF(inset, 1.0, w - 2 * inset, (h * 0.3 - 1.0) * 2), 180, -180);
    shackle.lineTo(w - inset, body.top());
    painter.setPen(QPen(QColor(70, 70, 70), w * 0.16, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);
    QPainterPath box;
    box.addRoundedRect(body, 1.5, 1.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(90, 90, 90));
    fill.setColorAt(1, QColor(40, 40, 40));
    painter.fillPath(box, fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 220, 220));
    painter.drawEllipse(QPointF(w / 2, body.center().y() - 0.3), w * 0.1, w * 0.1);
}

// The badge of the password prompts over a 64-point icon: a golden padlock with a white rim in the lower right corner,
// where the removal question shows its badge.
void lockBadge(QPainter& painter, const QSizeF& size)
{
    const double w = size.width() * 0.38;
    const double h = w * 1.25;
    const QPointF origin(size.width() - w - 2, size.height() - h - 2);
    const QRectF body(origin.x(), origin.y() + h * 0.42, w, h * 0.58);
    const double inset = w * 0.2;
    QPainterPath shackle;
    shackle.moveTo(origin.x() + inset, body.top() + 1);
    shackle.lineTo(origin.x() + inset, origin.y() + h * 0.3);
    shackle.arcTo(QRectF(origin.x() + inset, origin.y() + 2, w - 2 * inset, h * 0.56 - 4), 180, -180);
    shackle.lineTo(origin.x() + w - inset, body.top() + 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, w * 0.28, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(shackle);
    painter.setPen(QPen(QColor(120, 124, 132), w * 0.14, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(shackle);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(250, 206, 84));
    fill.setColorAt(1, QColor(204, 146, 28));
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 60, 10));
    const QPointF hole(body.center().x(), body.center().y() - body.height() * 0.1);
    painter.drawEllipse(hole, w * 0.09, w * 0.09);
    painter.drawRect(QRectF(hole.x() - w * 0.04, hole.y(), w * 0.08, body.height() * 0.28));
}

// Several accounts at once (the all-accounts buttons, a question about entries of several accounts): three account
// cards stacked, each a little lower and to the right, in the 40 × 20 points of an account's icon.
void multipleAccountsIcon(QPainter& painter, const QSizeF&)
{
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(QColor(60, 70, 90), 1));
        painter.setBrush(QColor(235 - i * 20, 238 - i * 20, 245 - i * 15));
        painter.drawRoundedRect(QRectF(14 + i * 5, 2 + i * 3, 18, 12), 2, 2);
    }
}

// The quick filter marks of the register's filter label: a light glyph (the image) over a silhouette (the tint mask)
// that the label colours with its text colour.
void roundedSilhouette(QPainter& painter, const QSizeF& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)), 3, 3);
    painter.fillPath(path, Qt::black);
}

void roundSilhouette(QPainter& painter, const QSizeF& size)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)));
}

void quickFilterDate(QPainter& painter, const QSizeF& size)
{
    painter.setPen(QPen(Qt::white, 1.2));
    painter.drawLine(QPointF(2, 4), QPointF(size.width() - 2, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(3 + column * 2.8, 6 + row * 2.6, 1.6, 1.6));
}

void quickFilterResolved(QPainter& painter, const QSizeF& size)
{
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(size.width() * 0.27, size.height() * 0.52);
    tick.lineTo(size.width() * 0.45, size.height() * 0.70);
    tick.lineTo(size.width() * 0.74, size.height() * 0.32);
    painter.drawPath(tick);
}

void glyph(QPainter& painter, const QSizeF& size, const QString& text)
{
    QFont font = painter.font();
    font.setPixelSize(int(size.height() * 0.72));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, text);
}

// The tax-related column's title on paper and in the import preview's list header: a black tag with a punched hole and
// a bold "T", legible when printed small.
void taxRelatedPrint(QPainter& painter, const QSizeF& size)
{
    const QRectF body = QRectF(QPointF(0, 0), size).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath tag;
    const double notch = body.height() * 0.3;
    tag.moveTo(body.left() + notch, body.top());
    tag.lineTo(body.right(), body.top());
    tag.lineTo(body.right(), body.bottom());
    tag.lineTo(body.left() + notch, body.bottom());
    tag.lineTo(body.left(), body.center().y());
    tag.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tag);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(body.left() + notch * 0.9, body.center().y()), 0.9, 0.9);
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(int(body.height() * 0.8));
    painter.setFont(font);
    painter.drawText(body.adjusted(notch + 1, 0, 0, 0), Qt::AlignCenter, QStringLiteral("T"));
}

// The backdrop of balances and totals: a rounded well, its top edge in shadow and its bottom edge lit, so the figure
// seems pressed into the window.
QRectF scoopWell(const QSizeF& size)
{
    return QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
}

qreal scoopRadius(const QSizeF& size)
{
    return (size.height() - 1) / 2;
}

void scoopRim(QPainter& painter, const QSizeF& size)
{
    const QRectF well = scoopWell(size);
    QLinearGradient rim(0, 0, 0, size.height());
    rim.setColorAt(0, QColor(0, 0, 0, 120));
    rim.setColorAt(1, QColor(255, 255, 255, 150));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1));
    painter.drawRoundedRect(well, scoopRadius(size), scoopRadius(size));
    // The inner shadow under the top edge.
    QLinearGradient shade(0, 1, 0, size.height() * 0.45);
    shade.setColorAt(0, QColor(0, 0, 0, 60));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), scoopRadius(size) - 0.5, scoopRadius(size) - 0.5);
}

// Drawn over the tint: the rim and a soft sheen, transparent where the colour shows through.
void scoopOverlay(QPainter& painter, const QSizeF& size)
{
    QLinearGradient sheen(0, 0, 0, size.height());
    sheen.setColorAt(0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.6, QColor(255, 255, 255, 25));
    sheen.setColorAt(1, QColor(255, 255, 255, 70));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawRoundedRect(scoopWell(size), scoopRadius(size), scoopRadius(size));
    scoopRim(painter, size);
}

// Where the tint goes: the whole well.
void scoopTintMask(QPainter& painter, const QSizeF& size)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(scoopWell(size), scoopRadius(size), scoopRadius(size));
}

// The plain backdrop: a light grey well for black figures.
void plainScoop(QPainter& painter, const QSizeF& size)
{
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(226, 228, 231));
    fill.setColorAt(1, QColor(246, 247, 248));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(scoopWell(size), scoopRadius(size), scoopRadius(size));
    scoopRim(painter, size);
}

// The removal alerts' icon is three layers: this plate, the removed thing's own icon over it, and the remove mark
// (removeForeground) over both, so the alert shows what goes.
void removeBackground(QPainter& painter, const QSizeF& size)
{
    const QRectF plate = QRectF(QPointF(0, 0), size).adjusted(4, 5, -4, -3);
    QPainterPath path;
    path.addRoundedRect(plate, 10, 10);
    painter.fillPath(path.translated(0, 1.5), QColor(0, 0, 0, 40));
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, QColor(252, 252, 252));
    fill.setColorAt(1, QColor(226, 228, 232));
    painter.fillPath(path, fill);
    painter.setPen(QPen(QColor(160, 164, 172), 1.0));
    painter.drawPath(path);
}

void removeForeground(QPainter& painter, const QSizeF& size)
{
    const double radius = size.width() * 0.17;
    const QPointF centre(size.width() - radius - 2, size.height() - radius - 2);
    QRadialGradient fill(centre - QPointF(radius * 0.3, radius * 0.4), radius * 1.4);
    fill.setColorAt(0, QColor(246, 92, 80));
    fill.setColorAt(1, QColor(190, 24, 18));
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::white, radius * 0.38, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre - QPointF(radius * 0.5, 0), centre + QPointF(radius * 0.5, 0));
}

// A folder of the accounts drawer at alert size; the smart folder's carries a gear-like mark.
void folderIcon(QPainter& painter, const QSizeF& size, bool smart)
{
    const QRectF body = QRectF(QPointF(0, 0), size).adjusted(8, 16, -8, -10);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(body.left(), body.top() - 6, body.width() * 0.42, 12), 3, 3);
    const QColor back = smart ? QColor(124, 112, 196) : QColor(92, 150, 214);
    const QColor front = smart ? QColor(160, 150, 226) : QColor(132, 184, 238);
    painter.fillPath(tab, back);
    QPainterPath path;
    path.addRoundedRect(body, 4, 4);
    painter.fillPath(path, back);
    QPainterPath cover;
    cover.addRoundedRect(body.adjusted(0, 6, 0, 0), 4, 4);
    painter.fillPath(cover, front);
    if (smart) {
        const QPointF centre = body.adjusted(0, 6, 0, 0).center();
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        for (int spoke = 0; spoke < 4; ++spoke) {
            painter.save();
            painter.translate(centre);
            painter.rotate(45.0 * spoke);
            painter.drawLine(QPointF(-7, 0), QPointF(7, 0));
            painter.restore();
        }
        painter.setBrush(front);
        painter.drawEllipse(centre, 3.5, 3.5);
    }
}

} // namespace

bool drawAccountIcons(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw);
bool drawHelpImages(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw);

bool drawChiseledPopUpImages(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw);
bool drawRemovalBadges(const QDir& folder,
    const std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>& draw);

// The application's own picture, the same as its desktop icon: a blue tile holding a white register page with three
// ruled lines.
void applicationIcon(QPainter& painter, const QSizeF& size)
{
    const QColor blue(0x34, 0x5c, 0x8c);
    painter.scale(size.width() / 128.0, size.height() / 128.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 20, 20);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(24, 30, 80, 68), 6, 6);
    painter.setPen(QPen(blue, 4));
    painter.drawLine(QLineF(32, 46, 96, 46));
    painter.drawLine(QLineF(32, 62, 96, 62));
    painter.drawLine(QLineF(32, 78, 76, 78));
}

// A document's picture, as the desktop shows an accounts package (resources/linux/application-x-ledgerwick-accounts.svg):
// a white page with its corner folded and three ruled lines, drawn on the same 128-unit grid.
void documentIcon(QPainter& painter, const QSizeF& size)
{
    const QColor blue(0x34, 0x5c, 0x8c);
    painter.scale(size.width() / 128.0, size.height() / 128.0);
    painter.setPen(QPen(blue, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({ QPointF(24, 8), QPointF(80, 8), QPointF(104, 32), QPointF(104, 120), QPointF(24, 120) }));
    const QPolygonF fold({ QPointF(80, 8), QPointF(80, 32), QPointF(104, 32) });
    QPainterPath folded;
    folded.addPolygon(fold);
    painter.fillPath(folded, QColor(0xdc, 0xe6, 0xf2));
    painter.drawPolyline(fold);
    painter.setPen(QPen(blue, 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QLineF(36, 56, 92, 56));
    painter.drawLine(QLineF(36, 72, 92, 72));
    painter.drawLine(QLineF(36, 88, 72, 88));
}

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
    ok = drawHelpImages(folder, draw) && ok;
    ok = drawChiseledPopUpImages(folder, draw) && ok;
    ok = drawRemovalBadges(folder, draw) && ok;
    const QSizeF mark(13, 13);
    ok = draw(folder, QStringLiteral("quickfilter_date"), mark, quickFilterDate) && ok;
    ok = draw(folder, QStringLiteral("quickfilter_date_tintmask"), mark, roundedSilhouette) && ok;
    ok = draw(folder, QStringLiteral("quickfilter_resolved"), mark, quickFilterResolved) && ok;
    ok = draw(folder, QStringLiteral("quickfilter_resolved_tintmask"), mark, roundSilhouette) && ok;
    ok = draw(folder, QStringLiteral("quickfilter_taxrelated"), mark,
             [](QPainter& painter, const QSizeF& size) { glyph(painter, size, QStringLiteral("%")); })
        && ok;
    ok = draw(folder, QStringLiteral("quickfilter_taxrelated_tintmask"), mark, roundSilhouette) && ok;
    ok = draw(folder, QStringLiteral("quickfilter_reconciled"), mark,
             [](QPainter& painter, const QSizeF& size) { glyph(painter, size, QStringLiteral("R")); })
        && ok;
    ok = draw(folder, QStringLiteral("quickfilter_reconciled_tintmask"), mark, roundedSilhouette) && ok;
    ok = draw(folder, QStringLiteral("locksmall"), QSizeF(9, 12), lockSmall) && ok;
    // After the drawer's Total, in the size of its figures.
    ok = draw(folder, QStringLiteral("locked"), QSizeF(9, 12), lockSmall) && ok;
    ok = draw(folder, QStringLiteral("lock"), QSizeF(64, 64), lockBadge) && ok;
    ok = draw(folder, QStringLiteral("multipleaccountsicon"), QSizeF(40, 20), multipleAccountsIcon) && ok;
    ok = draw(folder, QStringLiteral("taxrelated_pq"), QSizeF(16, 11), taxRelatedPrint) && ok;
    ok = draw(folder, QStringLiteral("taxrelated_12x11"), QSizeF(12, 11), taxRelatedPrint) && ok;
    const QSizeF scoop(48, 20);
    ok = draw(folder, QStringLiteral("scoop_overlay"), scoop, scoopOverlay) && ok;
    ok = draw(folder, QStringLiteral("scoop_tintmask"), scoop, scoopTintMask) && ok;
    ok = draw(folder, QStringLiteral("Scoop"), scoop, plainScoop) && ok;
    const QSizeF alert(64, 64);
    ok = draw(folder, QStringLiteral("applicationIcon"), QSizeF(128, 128), applicationIcon) && ok;
    ok = draw(folder, QStringLiteral("documentIcon"), QSizeF(48, 48), documentIcon) && ok;
    ok = draw(folder, QStringLiteral("alert_removebackground"), alert, removeBackground) && ok;
    ok = draw(folder, QStringLiteral("alert_removeforeground"), alert, removeForeground) && ok;
    ok = draw(folder, QStringLiteral("folder64"), alert,
             [](QPainter& painter, const QSizeF& size) { folderIcon(painter, size, false); })
        && ok;
    ok = draw(folder, QStringLiteral("smartfolder64"), alert,
             [](QPainter& painter, const QSizeF& size) { folderIcon(painter, size, true); })
        && ok;
    return ok ? 0 : 1;
}
