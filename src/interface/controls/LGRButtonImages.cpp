/*
 * Composes the pictures of buttons and alerts by painting layers, bottom first, onto a transparent
 * canvas measured in points, so images of different pixel ratios line up. Layout done with y up is
 * turned into Qt's y-down coordinates by flipped() just before drawing. A null leading image gives
 * a null result, and LGRSetButtonImages ignores a null picture, so a missing image leaves the
 * button as it was. The last part keeps a button's normal and pressed icons in dynamic properties
 * on the button itself and shows the one that matches isDown(), on the button's signals and after
 * the events its watch observes.
 */
#include "interface/controls/LGRButtonImages.h"

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/QKNSBezierPathAdditions.h"
#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMGeometry.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMUtilities.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>
#include <functional>

namespace {

using VELMNSImageAdditions::pointSize;

// A transparent canvas of the point size at the screens' largest pixel ratio, painted by `paint` in points (Qt's
// y down); null when it cannot be made.
QImage canvas(const QSizeF& size, const std::function<void(QPainter&)>& paint)
{
    QImage image = QKNSBitmapImageRepAdditions::bitmapImageRepWithSize(size, 0);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter);
    // Painting has to end before the image is handed out, as a QImage must not be moved or copied
    // away under an active painter.
    painter.end();
    return image;
}

// A rectangle laid out with y up in a canvas of the height, in Qt's coordinates.
QRectF flipped(const QRectF& rect, double height)
{
    // The rectangle's top edge in y-up terms becomes its y in Qt: a box at y 8, 20 high, in a
    // canvas 32 high lands at 32 - 8 - 20 = 4. Applying it twice with the same height gives the
    // first rectangle back.
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

// The image's size scaled (up or down) to fit the box, centred in it, its origin on whole points.
QRectF fittedCentred(const QImage& image, const QRectF& box)
{
    const QRectF fitted = VELMSizeToFitRect(QRectF(QPointF(), pointSize(image)), box);
    return VELMIntegralRect(VELMCenterRectInRect(fitted, box));
}

} // namespace

// The base alone fixes the canvas size. The mask and the glyph are drawn at their own point sizes
// from the top left corner, unscaled, so what reaches past the base is cut off. An invalid colour
// draws the mask in its own colours.
QImage LGRTintedImageAtBackingScale(const QImage& base, const QImage& glyph, const QColor& color, const QImage& tintMask)
{
    if (base.isNull())
        return QImage();
    const QRectF whole(QPointF(), pointSize(base));
    return canvas(whole.size(), [&](QPainter& painter) {
        painter.drawImage(whole, base);
        if (!tintMask.isNull()) {
            const QImage mask = color.isValid() ? VELMImageRecoloredWithColor(tintMask, color) : tintMask;
            painter.drawImage(QRectF(QPointF(), pointSize(mask)), mask);
        }
        if (!glyph.isNull())
            painter.drawImage(QRectF(QPointF(), pointSize(glyph)), glyph);
    });
}

// Here the glyph fixes the canvas size, and the mask goes down first so that the glyph stays on
// top of it. Without a mask the colour has no effect.
QImage LGRTintedImage(const QImage& glyph, const QImage& tintMask, const QColor& color)
{
    if (glyph.isNull())
        return QImage();
    return canvas(pointSize(glyph), [&](QPainter& painter) {
        if (!tintMask.isNull()) {
            const QImage mask = color.isValid() ? VELMImageRecoloredWithColor(tintMask, color) : tintMask;
            painter.drawImage(QRectF(QPointF(), pointSize(mask)), mask);
        }
        painter.drawImage(QRectF(QPointF(), pointSize(glyph)), glyph);
    });
}

QImage LGRShadedImage(const QImage& base, const QImage& icon, const QImage& badge, const QColor& color,
    const QImage& badgeTintMask)
{
    if (base.isNull())
        return QImage();
    // One shading for the process: from clear at x = 4 to opaque at x = 32.
    static const VELMShading shading = [] {
        VELMShading made;
        made.startColor = QColor::fromRgbF(0, 0, 0, 0);
        made.endColor = QColor::fromRgbF(0, 0, 0, 1);
        made.startPoint = QPointF(4, 0);
        made.endPoint = QPointF(32, 0);
        return made;
    }();
    const QRectF whole(QPointF(), pointSize(base));
    return canvas(whole.size(), [&](QPainter& painter) {
        painter.drawImage(whole, base);
        if (!icon.isNull()) {
            const QSizeF box(40, 20);
            const QSizeF own = pointSize(icon);
            // The smaller ratio keeps the whole icon inside the box: a 64 by 64 icon gives
            // min(0.625, 0.3125) and becomes 20 by 20. The null check above also keeps a zero size
            // out of these divisions.
            const double scale = std::min(box.width() / own.width(), box.height() / own.height());
            QRectF iconRect = VELMAlignRectInRect(QRectF(QPointF(), own * scale), QRectF(QPointF(), box), 5);
            iconRect.moveTopLeft(QPointF(std::round(iconRect.x()), std::round(iconRect.y())));
            // The icon shows only as far as the layer under it is opaque: the shading, then white from x = 32 on.
            const QImage faded = canvas(box, [&](QPainter& layer) {
                const QRectF iconArea = flipped(iconRect, box.height());
                layer.save();
                // The clip keeps the shading and the white off the rest of the layer. The icon is
                // drawn over iconArea only, so anything painted outside it would survive as a
                // visible smear.
                layer.setClipRect(iconArea);
                shading.drawShading(layer, QRectF(QPointF(), box));
                layer.fillRect(QRectF(32, 0, box.width() - 32, box.height()), QColor::fromRgbF(1, 1, 1, 1));
                layer.restore();
                // SourceIn replaces what is there with the icon, weighted by the opacity already
                // painted, so the black and white of the layer never show. The shading's x counts
                // from the box, which sits 4 points into the base: the icon is clear up to x = 8
                // of the base and full from x = 36.
                layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
                layer.drawImage(iconArea, icon);
            });
            painter.drawImage(flipped(QRectF(QPointF(4, 8), box), whole.height()), faded);
        }
        if (!badge.isNull()) {
            // The tint needs both a valid colour and a mask; unlike in LGRTintedImage, a mask
            // without a colour is not drawn at all.
            if (color.isValid() && !badgeTintMask.isNull()) {
                const QImage mask = VELMImageRecoloredWithColor(badgeTintMask, color);
                painter.drawImage(QRectF(QPointF(), pointSize(mask)), mask);
            }
            painter.drawImage(whole, badge);
        }
    });
}

QImage LGRIconButtonImage(const QImage& base, const QImage& icon, const QImage& top, const QColor& color)
{
    if (base.isNull())
        return QImage();
    const QRectF whole(QPointF(), pointSize(base));
    return canvas(whole.size(), [&](QPainter& painter) {
        painter.drawImage(whole, base);
        // The box is the one LGRShadedImage uses, measured from the base's bottom edge, but here
        // the icon is drawn at full strength.
        if (!icon.isNull())
            painter.drawImage(flipped(fittedCentred(icon, QRectF(4, 8, 40, 20)), whole.height()), icon);
        if (!top.isNull())
            painter.drawImage(whole, color.isValid() ? VELMImageFilledWithColor(top, color) : top);
    });
}

QImage LGRAlertIconWithBadge(const QImage& icon, const QImage& badge)
{
    if (icon.isNull())
        return QImage();
    const QRectF whole(0, 0, 64, 64);
    const QImage fitted = canvas(whole.size(), [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // No flip is needed, as the icon is centred in the full square: a 128 by 64 icon becomes
        // 64 by 32 at y 16, the same from either edge.
        painter.drawImage(fittedCentred(icon, whole), icon);
    });
    return VELMImageAlignedInCanvas(fitted, badge, 0);
}

QImage LGRAccountAlertIcon(const std::optional<QByteArray>& largeIcon, const QString& badge)
{
    QImage icon = largeIcon ? VELMAccountIconImages::iconFromData(*largeIcon)
                            : VELMNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon"));
    // Reached also when account data was given but yields no image, so such an account gets the
    // general alert icon, not the one for several accounts.
    if (icon.isNull())
        icon = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon"));
    return LGRAlertIconWithBadge(icon, VELMNSImageAdditions::imageNamed(badge));
}

QImage LGRLayeredImage(const QList<QImage>& images)
{
    // Only the first image is required; an empty list and null images further on are passed to the
    // compositing as they are.
    if (!images.isEmpty() && images.constFirst().isNull())
        return QImage();
    return VELMNSImageAdditions::imageByCompositingImages(images);
}

QImage LGRBadgedImage(const QImage& base, const QPointF& offset, const QImage& badgeImage, const QString& text)
{
    if (base.isNull())
        return QImage();
    // The text is tested for null, not for emptiness: an empty but non-null text still gets a
    // badge, 14 points wide.
    if (badgeImage.isNull() && text.isNull())
        return base;
    QImage badge = badgeImage;
    if (!text.isNull()) {
        if (badge.isNull())
            badge = VELMNSImageAdditions::imageNamed(QStringLiteral("starburst"));
        QFont font = QKNSFontAdditions::boldSystemFontOfSize(10);
        // A pixel size replaces the point size, so the text is 10 canvas units high whatever the
        // screen's DPI.
        font.setPixelSize(10);
        QTextDocument label;
        // The document serves only to measure the text's height; its default margin would be
        // counted in that height and push the text off centre.
        label.setDocumentMargin(0);
        label.setDefaultFont(font);
        QTextOption centred(Qt::AlignHCenter);
        label.setDefaultTextOption(centred);
        label.setPlainText(text);
        const double w = VELMWidthOfString(text, font);
        const double h = VELMHeightOfAttributedString(&label, static_cast<float>(w));
        // A text 22 points wide gives a badge 36 by 20, with 7 points free on either side.
        const QRectF badgeRect = VELMIntegralRect(QRectF(0, 0, w + 14, 20));
        const QRectF textRect = VELMIntegralRect(VELMCenterRectInRect(QRectF(0, 0, w, h), badgeRect));
        // The painting reads the old badge as its background; the new image replaces it only once
        // canvas() has returned.
        badge = canvas(badgeRect.size(), [&](QPainter& painter) {
            if (!badge.isNull())
                VELMNSImageAdditions::drawInRect(painter, badge, badgeRect, QRectF(QPointF(), pointSize(badge)),
                    QPainter::CompositionMode_SourceOver, 1.0f, VELMCapInsetsMake(9, 0, 9, 0));
            // Drawn without smoothing the glyphs' edges into the red, as the badge was designed.
            font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setPen(QColor::fromRgbF(1, 1, 1, 1));
            painter.drawText(flipped(textRect, badgeRect.height()), Qt::AlignHCenter | Qt::AlignTop, text);
        });
    }
    const QSizeF own = pointSize(base);
    const double dx = offset.x(), dy = offset.y();
    // Offsets are y up, and the canvas grows only for a shift to the left or upwards: a 48 by 32
    // base with offset (-6, 4) gives 54 by 36. Other shifts add no room, so a badge pushed past
    // the edge that way is cut off.
    const QSizeF size(own.width() + (dx < 0 ? -dx : 0), own.height() + (dy > 0 ? dy : 0));
    const QRectF canvasRect(QPointF(), size);
    return canvas(size, [&](QPainter& painter) {
        const QRectF baseRect = VELMAlignRectInRect(QRectF(QPointF(), own), canvasRect, 8);
        painter.drawImage(flipped(baseRect, size.height()), base);
        if (badge.isNull())
            return;
        // The badge is aligned to the base, not to the enlarged canvas, so the offset counts from
        // the base's own edge.
        QRectF badgeRect = VELMAlignRectInRect(QRectF(QPointF(), pointSize(badge)), baseRect, 0);
        badgeRect.translate(dx, dy);
        painter.drawImage(flipped(badgeRect, size.height()), badge);
    });
}

namespace {

void showButtonPicture(QAbstractButton* button)
{
    // Both properties must be set before this runs, as an unset one would give the button an empty
    // icon.
    const char* name = button->isDown() ? "lwPressedIcon" : "lwNormalIcon";
    button->setIcon(button->property(name).value<QIcon>());
}

// A push button has no pressed picture of its own, and one released outside itself comes up without saying so: the
// picture is brought in step with the button after each event that can end or begin a press.
class PressedPictureWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::EnabledChange: {
            // A button being destroyed is no longer a button when its widget part hides it.
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (!button)
                break;
            // The filter sees the event before the button does, so isDown() still holds the old
            // state. The zero timer reads it once the event has been handled, and by then the
            // button may be gone, hence the QPointer.
            QTimer::singleShot(0, this, [button = QPointer(button)] {
                if (button)
                    showButtonPicture(button);
            });
            break;
        }
        default:
            break;
        }
        // The event is only observed; returning true would keep it from the button.
        return false;
    }
};

} // namespace

void LGRSetButtonImages(QAbstractButton* button, const QImage& image, const QImage& pressed)
{
    if (!button || image.isNull())
        return;
    button->setProperty("lwNormalIcon", QVariant::fromValue(QIcon(QPixmap::fromImage(image))));
    // Without a pressed picture the normal one stands in, so a press changes nothing visible.
    button->setProperty("lwPressedIcon", QVariant::fromValue(QIcon(QPixmap::fromImage(pressed.isNull() ? image : pressed))));
    // The icon size is in points and comes from the normal picture alone: 96 by 64 pixels at ratio
    // 2 give 48 by 32. A pressed picture should have the same point size.
    button->setIconSize((QSizeF(image.size()) / image.devicePixelRatio()).toSize());
    showButtonPicture(button);
    // The signals and the watch are attached once per button. Later calls only replace the
    // properties, which are read anew each time the picture is shown, so a second set of
    // connections would just repeat the work.
    if (!button->property("lwPressedIconConnected").toBool()) {
        button->setProperty("lwPressedIconConnected", true);
        QObject::connect(button, &QAbstractButton::pressed, button, [button] { showButtonPicture(button); });
        QObject::connect(button, &QAbstractButton::released, button, [button] { showButtonPicture(button); });
        // The button is the watch's parent and deletes it along with itself.
        button->installEventFilter(new PressedPictureWatch(button));
    }
}
