/*
 * Supplies the pictures of the register's command buttons, from single named layers up to finished
 * normal and pressed images. A layer is looked up by name through piece, which asks two outside
 * sources first, paints the layer here only if both have none, and remembers the answer. The
 * layers painted here share one 48 × 32 coordinate space, so a badge, its tint mask and the base
 * line up when laid over each other without being moved. The composing functions take account,
 * colours and badge names, fetch the layers they need and hand them to the shared image helpers.
 */
#include "registerwindow/LGRRegisterWindowImages.h"
#include "import/previewwindows/LGRImportPreviewWindow.h"

#include "interface/controls/LGRButtonImages.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRAccount.h"
#include "register/sheets/LGRSheetImages.h"

#include <QAbstractButton>
#include <QHash>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>

namespace {

using LGRSheetImages::canvas;

void prepare(QPainter& painter)
{
    // Render hints belong to the painter and not to the image, so each new QPainter needs this
    // call, even on an image that was painted smoothly before.
    painter.setRenderHint(QPainter::Antialiasing);
}

// The half-unit inset centres the one-unit outline inside the canvas: at width 48 the rectangle
// runs from 0.5 to 47.5 and its stroke from 0 to 48, so no edge is cut off.
QImage buttonBase(const QColor& top, const QColor& bottom, int width = 48)
{
    QImage image = canvas(width, 32);
    QPainter painter(&image);
    prepare(painter);
    QLinearGradient gradient(0, 1, 0, 31);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 31), 6, 6);
    return image;
}

// Badges sit in the lower right of a 48 × 32 button: a disc with a sign in it. The mask is the disc alone.
QRectF badgeDisc()
{
    // The disc spans x 29 to 44 and y 15 to 30. The round masks, the signs and the grey badges all
    // take it from here, so they move together; the transfer halves have rectangles of their own
    // and must be moved separately.
    return QRectF(29, 15, 15, 15);
}

// The mask is opaque black without an outline. The other form is only the outline, its brush
// having zero alpha, so the inside stays clear for a colour laid through the mask.
QImage disc(bool mask)
{
    QImage image = canvas(48, 32);
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(mask ? Qt::NoPen : QPen(QColor(0, 0, 0, 110), 1));
    painter.setBrush(mask ? QColor(0, 0, 0) : QColor(0, 0, 0, 0));
    painter.drawEllipse(badgeDisc());
    return image;
}

QImage sign(const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QImage image = disc(false);
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The inset leaves the sign a square of 8 units, from (32.5, 18.5) to (40.5, 26.5), so strokes
    // with round caps stay inside the disc's outline.
    draw(painter, badgeDisc().adjusted(3.5, 3.5, -3.5, -3.5));
    return image;
}

// Half of the transfer badge: an arrow in the upper (first) or lower (second) half of the disc area.
QImage transferHalf(bool first, bool mask)
{
    QImage image = canvas(48, 32);
    QPainter painter(&image);
    prepare(painter);
    const QRectF half = first ? QRectF(28, 14, 17, 8) : QRectF(28, 22, 17, 8);
    if (mask) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(half, 3, 3);
        return image;
    }
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
    // A new painter has no brush, so this draws the outline alone and leaves the half clear for
    // its tint.
    painter.drawRoundedRect(half, 3, 3);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal y = half.center().y();
    const qreal from = first ? half.right() - 3 : half.left() + 3;
    const qreal to = first ? half.left() + 3 : half.right() - 3;
    // The head's sign sends its strokes back along the shaft. The first half runs from x 42 to 31
    // at y 18 and its head goes back to 34, so it points left; the second runs from 31 to 42 at y
    // 26 with its head back to 39, so it points right.
    const qreal head = first ? 3 : -3;
    painter.drawLine(QPointF(from, y), QPointF(to, y));
    painter.drawLine(QPointF(to, y), QPointF(to + head, y - 2.5));
    painter.drawLine(QPointF(to, y), QPointF(to + head, y + 2.5));
    return image;
}

// Gives a null image for a name it doesn't know. Names are compared exactly, case included.
QImage painted(const QString& name)
{
    if (name == QLatin1String("mainbuttonbase"))
        return buttonBase(QColor(252, 252, 252), QColor(214, 216, 220));
    if (name == QLatin1String("schedulebuttonbase")) {
        // The schedule buttons' own picture, where the entry buttons show the account's: a calendar page, its badge
        // at the lower right as theirs.
        QImage image = buttonBase(QColor(250, 250, 246), QColor(222, 220, 206));
        QPainter painter(&image);
        prepare(painter);
        const QRectF page(10.5, 4.5, 21, 20);
        painter.setPen(QPen(QColor(90, 90, 96), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(page, 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 52, 44));
        painter.drawRoundedRect(QRectF(page.left() + 0.5, page.top() + 0.5, page.width() - 1, 5), 1.5, 1.5);
        painter.setBrush(QColor(120, 122, 130));
        // The grid of days must fit under the red band and inside the page: the last column ends
        // at x 28.5 with the page ending at 31.5, and the last row ends at y 22.3 with the page
        // ending at 24.5.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                painter.drawRect(QRectF(page.left() + 3 + column * 4.2, page.top() + 8 + row * 3.8, 2.4, 2.2));
        return image;
    }
    // A translucent black shape with the same rectangle and corners as the button base, so laid
    // over a button it darkens the face without spilling past the rounded corners.
    if (name == QLatin1String("mainbuttonbaseactive")) {
        QImage image = canvas(48, 32);
        QPainter painter(&image);
        prepare(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 47, 31), 6, 6);
        return image;
    }
    if (name == QLatin1String("depositbadgetintmask") || name == QLatin1String("debitbadgetintmask"))
        return disc(true);
    if (name == QLatin1String("depositbadge"))
        return sign([](QPainter& p, const QRectF& r) {
            p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        });
    if (name == QLatin1String("debitbadge"))
        return sign([](QPainter& p, const QRectF& r) {
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        });
    if (name == QLatin1String("editbadge") || name == QLatin1String("removebadge")
        || name == QLatin1String("checkboxbadge") || name == QLatin1String("scheduledbadge")) {
        // Drawn in grey: these badges take no colour.
        QImage image = canvas(48, 32);
        QPainter painter(&image);
        prepare(painter);
        painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
        painter.setBrush(QColor(110, 114, 122));
        painter.drawEllipse(badgeDisc());
        painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF r = badgeDisc().adjusted(4, 4, -4, -4);
        if (name == QLatin1String("removebadge")) {
            painter.drawLine(r.topLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomLeft());
        } else if (name == QLatin1String("checkboxbadge")) {
            // The tick goes from (33, 22.5) down to (35.5, 26) and up to (40, 19); its low point
            // sits one unit left of centre to make the right arm longer.
            painter.drawPolyline(QPolygonF({ QPointF(r.left(), r.center().y()), QPointF(r.center().x() - 1, r.bottom()),
                QPointF(r.right(), r.top()) }));
        } else if (name == QLatin1String("scheduledbadge")) {
            painter.drawEllipse(r);
            painter.drawLine(r.center(), QPointF(r.center().x(), r.top() + 1.5));
            painter.drawLine(r.center(), QPointF(r.right() - 1.5, r.center().y()));
        } else {
            painter.drawLine(r.bottomLeft(), r.topRight());
            painter.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.left() + 2.5, r.bottom()));
        }
        return image;
    }
    if (name == QLatin1String("transferbadge1"))
        return transferHalf(true, false);
    if (name == QLatin1String("transferbadge2"))
        return transferHalf(false, false);
    if (name == QLatin1String("transferbadgetintmask1"))
        return transferHalf(true, true);
    if (name == QLatin1String("transferbadgetintmask2"))
        return transferHalf(false, true);
    return {};
}

} // namespace

namespace LGRRegisterWindowImages {

// The order of the sources matters: a picture found in an earlier one replaces the drawing in
// painted. The cache has no lock, so calls must come from one thread.
QImage piece(const QString& name)
{
    static QHash<QString, QImage> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    // The sheets' own pieces (mode pictures, small buttons) are painted with the sheets.
    QImage image = LGRSheetImages::piece(name);
    if (image.isNull())
        image = VELMNSImageAdditions::imageNamed(name);
    if (image.isNull())
        image = painted(name);
    // A null result is kept too, so a name that no source knew at its first request stays null
    // until the program ends.
    cache.insert(name, image);
    return image;
}

// Without an account, or when its icon comes out null, the picture for several accounts stands in.
// An empty badge or mask name gives a null layer without a lookup.
QImage accountButtonImage(
    const LGRAccount* account, const QString& badge, const QColor& color, const QString& badgeTintMask)
{
    QImage icon = account ? VELMAccountIconImages::mattedIcon(account->icon()) : QImage();
    if (icon.isNull())
        icon = piece(QStringLiteral("multipleaccountsicon"));
    const QImage badgeImage = badge.isEmpty() ? QImage() : piece(badge);
    return LGRShadedImage(piece(QStringLiteral("mainbuttonbase")), icon, badgeImage, color,
        badgeTintMask.isEmpty() ? QImage() : piece(badgeTintMask));
}

// The debit colour comes first and goes to the upper, left-pointing arrow; the deposit colour goes
// to the lower one. Each half is tinted through its own mask before the two are joined, which is
// how one badge carries two colours.
QImage transferBadge(const QColor& debits, const QColor& deposits)
{
    return LGRLayeredImage({ LGRTintedImage(piece(QStringLiteral("transferbadge1")),
                                 piece(QStringLiteral("transferbadgetintmask1")), debits),
        LGRTintedImage(
            piece(QStringLiteral("transferbadge2")), piece(QStringLiteral("transferbadgetintmask2")), deposits) });
}

// The overlay is a layer's name, not an image, and brings its own darkness, so no tint colour or
// mask is given.
QImage pressedImage(const QImage& image, const QString& overlay)
{
    return LGRTintedImageAtBackingScale(image, piece(overlay), QColor(), QImage());
}

void installImportPreviewButtonArtwork()
{
    // The callback captures nothing, so it depends on no register window staying alive. It passes
    // an invalid colour and no mask because these buttons take no deposit or debit tint, and it
    // builds the pressed picture from the finished normal one so that the two match.
    LGRImportPreviewWindow::setButtonArtwork(
        [](QAbstractButton* button, const LGRAccount* account, const QString& badge) {
            const QImage image = accountButtonImage(account, badge, QColor(), QString());
            LGRSetButtonImages(button, image, pressedImage(image, QStringLiteral("mainbuttonbaseactive")));
        });
}

} // namespace LGRRegisterWindowImages
