/*
 * Draws a push button as one centred image or, without an image, as the style's own control.
 * Setters and change events only ask for a repaint; paintEvent then works out the opacity from the
 * window's state and picks the normal or pressed image.
 */
#include "interface/controls/VELMButton.h"

#include "interface/views/VELMWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

VELMButton::VELMButton(QWidget* parent) : QPushButton(parent) { }

void VELMButton::setDimsInBackground(bool flag)
{
    dims = flag;
    update();
}

double VELMButton::currentOpacity() const
{
    // A disabled button stays at full opacity here, so the window's state does not fade it as
    // well.
    if (!dims || !isEnabled())
        return 1.0;
    const QWidget* window = this->window();
    if (!window || !window->isVisible() || window == this)
        return 1.0;
    const VELMWindow* kit = VELMWindow::forWindow(window);
    const bool sheetUp = kit && kit->attachedSheet() && kit->attachedSheet()->isVisible();
    const bool background = !window->isActiveWindow() || QGuiApplication::applicationState() != Qt::ApplicationActive;
    return sheetUp || background ? 0.7 : 1.0;
}

QImage VELMButton::darkenedImage(const QImage& image)
{
    // The format has an alpha channel, which SourceAtop needs to leave transparent pixels clear.
    // An opaque white pixel goes from 255 to 204.
    QImage darkened = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&darkened);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(darkened.rect(), QColor::fromRgbF(0, 0, 0, 0.2f));
    return darkened;
}

void VELMButton::setImage(const QImage& image)
{
    if (image.isNull())
        return;
    normalImage = image;
    pressedImage = darkenedImage(image);
    update();
}

void VELMButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setOpacity(currentOpacity());
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!normalImage.isNull()) {
        const QImage& shown = isDown() && !pressedImage.isNull() ? pressedImage : normalImage;
        // Converts pixels to widget units: a 64-pixel image with ratio 2 covers 32.
        const QSizeF size = QSizeF(shown.size()) / shown.devicePixelRatio();
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, shown);
        return;
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

void VELMButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QPushButton::changeEvent(event);
}
