// The embossed pop-up button's artwork: the highlight behind its title under the mouse and while pressed (a capsule
// cut into a left cap, a middle stretched to the title's width and a right cap), and its small down arrow.

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using Painting = std::function<void(QPainter&, const QSizeF&)>;
using Drawer = std::function<bool(const QDir&, const QString&, const QSizeF&, const Painting&)>;

constexpr double capWidth = 10.0;
constexpr double height = 18.0;

// The whole capsule of a highlight, as if the middle were `middle` points wide; each piece paints its own slice.
void capsule(QPainter& painter, double offset, double middle, const QColor& top, const QColor& bottom, const QColor& rim)
{
    const QRectF body(0.5 - offset, 0.5, 2 * capWidth + middle - 1.0, height - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, (height - 1.0) / 2, (height - 1.0) / 2);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillPath(path, fill);
    painter.setPen(QPen(rim, 1.0));
    painter.drawPath(path);
}

struct Look {
    QColor top, bottom, rim;
};

void downArrow(QPainter& painter, const QSizeF& size, const QColor& colour)
{
    QPainterPath arrow;
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(size.width() - 0.5, 0.5);
    arrow.lineTo(size.width() / 2, size.height() - 0.5);
    arrow.closeSubpath();
    painter.fillPath(arrow, colour);
}

} // namespace

bool drawChiseledPopUpImages(const QDir& folder, const Drawer& draw)
{
    bool ok = true;
    const Look over {QColor(0, 0, 0, 90), QColor(0, 0, 0, 120), QColor(255, 255, 255, 60)};
    const Look down {QColor(0, 0, 0, 150), QColor(0, 0, 0, 185), QColor(255, 255, 255, 40)};
    const std::pair<QString, Look> looks[] = {{QStringLiteral("MouseOver"), over}, {QStringLiteral("MouseDown"), down}};
    for (const auto& [state, look] : looks) {
        const QSizeF cap(capWidth, height);
        // The middle is drawn 4 points wide so that its slice is a clean stretch of the capsule's straight part.
        ok = draw(folder, QStringLiteral("chiseledPopUp_LeftCap_") + state, cap,
                 [look](QPainter& p, const QSizeF&) { capsule(p, 0, 4, look.top, look.bottom, look.rim); })
            && ok;
        ok = draw(folder, QStringLiteral("chiseledPopUp_Middle_") + state, QSizeF(1, height),
                 [look](QPainter& p, const QSizeF&) { capsule(p, capWidth + 1, 4, look.top, look.bottom, look.rim); })
            && ok;
        ok = draw(folder, QStringLiteral("chiseledPopUp_RightCap_") + state, cap,
                 [look](QPainter& p, const QSizeF&) { capsule(p, capWidth + 4, 4, look.top, look.bottom, look.rim); })
            && ok;
    }
    const QSizeF arrow(7, 5);
    ok = draw(folder, QStringLiteral("chiseledPopUp_DownArrow"), arrow,
             [](QPainter& p, const QSizeF& size) { downArrow(p, size, Qt::black); })
        && ok;
    ok = draw(folder, QStringLiteral("chiseledPopUp_DownArrow_Black"), arrow,
             [](QPainter& p, const QSizeF& size) { downArrow(p, size, Qt::black); })
        && ok;
    ok = draw(folder, QStringLiteral("chiseledPopUp_DownArrow_White"), arrow,
             [](QPainter& p, const QSizeF& size) { downArrow(p, size, Qt::white); })
        && ok;
    return ok;
}
