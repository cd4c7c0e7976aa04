/*
 * Renders the embossed title, its highlight and its arrow into one image for each state, then
 * swaps those images as focus, mouse and window activation change. A new title is measured first,
 * which fixes the calculated frame; updateImages then has constructImage paint the states at that
 * size, and showImage hands one of them to the base class. What constructImage reads, namely the
 * frame, the active flag and the field's font and enabled state, has to be set before a rebuild,
 * or the images show the old look. The focus ring is not part of these images: paintEvent lays it
 * over them.
 */
#include "interface/controls/VELMChiseledTextPopUpButton.h"

#include "interface/views/VELMNSImageAdditions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

using VELMNSImageAdditions::imageNamed;
using VELMNSImageAdditions::pointSize;

namespace {

QImage arrowImage()
{
    return imageNamed(QStringLiteral("chiseledPopUp_DownArrow"));
}

QImage defaultArrow(bool black)
{
    return imageNamed(black ? QStringLiteral("chiseledPopUp_DownArrow_Black") : QStringLiteral("chiseledPopUp_DownArrow_White"));
}

// A missing image counts as zero wide, so the layout still adds up without it.
double widthOf(const QImage& image)
{
    return image.isNull() ? 0.0 : pointSize(image).width();
}

} // namespace

VELMChiseledTextPopUpButton::VELMChiseledTextPopUpButton(QWidget* parent)
    : VELMPopUpButton(parent), field(std::make_unique<VELMChiseledTextField>())
{
    calculated = QRect(QPoint(0, 0), size());
    setDimsInBackground(false);
    arrowIdle = defaultArrow(true);
    arrowOver = arrowDown = defaultArrow(false);
    field->setGeometry(0, 0, 100, 20);
    QFont bold = QApplication::font();
    bold.setBold(true);
    bold.setPointSizeF(11.0);
    field->setFont(bold);
    field->setAlignment(Qt::AlignCenter);
    field->setTextFormat(Qt::PlainText);
    // The caps are loaded before setTitle below, because it adds their widths to the button's
    // width and draws the first images with them.
    leftCapDown = imageNamed(QStringLiteral("chiseledPopUp_LeftCap_MouseDown"));
    middleDown = imageNamed(QStringLiteral("chiseledPopUp_Middle_MouseDown"));
    rightCapDown = imageNamed(QStringLiteral("chiseledPopUp_RightCap_MouseDown"));
    leftCapOver = imageNamed(QStringLiteral("chiseledPopUp_LeftCap_MouseOver"));
    middleOver = imageNamed(QStringLiteral("chiseledPopUp_Middle_MouseOver"));
    rightCapOver = imageNamed(QStringLiteral("chiseledPopUp_RightCap_MouseOver"));
    setFocusPolicy(Qt::StrongFocus);
    setTitle(QString());
    showImage(State::Idle);
}

VELMChiseledTextPopUpButton::~VELMChiseledTextPopUpButton() = default;

// While the base constructor runs, classColors() still resolves to the base class's version, so
// the images it built have the default colours. They are built again here, where this class's set
// applies.
LGRChiseledTextPopUpButton::LGRChiseledTextPopUpButton(QWidget* parent) : VELMChiseledTextPopUpButton(parent)
{
    updateImages();
    showImage(shownState());
}

// Built once more for the same reason: the parent constructor could only reach its own colour set.
LGRChiseledTextPopUpButton_2::LGRChiseledTextPopUpButton_2(QWidget* parent) : LGRChiseledTextPopUpButton(parent)
{
    updateImages();
    showImage(shownState());
}

void VELMChiseledTextPopUpButton::setDownArrow_Idle_Image(const QImage& image)
{
    arrowIdle = image.isNull() ? defaultArrow(true) : image;
}

void VELMChiseledTextPopUpButton::setDownArrow_MouseOver_Image(const QImage& image)
{
    arrowOver = image.isNull() ? defaultArrow(false) : image;
}

void VELMChiseledTextPopUpButton::setDownArrow_MouseDown_Image(const QImage& image)
{
    arrowDown = image.isNull() ? defaultArrow(false) : image;
}

QString VELMChiseledTextPopUpButton::title() const
{
    return field->text();
}

// The font changes the measured size of the title, so the same title is laid out again.
void VELMChiseledTextPopUpButton::setTitleFont(const QFont& font)
{
    field->setFont(font);
    setTitle(title());
}

void VELMChiseledTextPopUpButton::setTitle(const QString& title)
{
    // The frame is read before anything changes, since the right edge and the parent's repaint
    // below depend on it.
    const QRect old = geometry();
    field->setText(title);
    field->resize(field->sizeHint());
    const int height = heightToFit ? field->height() + 4 : old.height();
    // The whole points of title and caps, then the arrow: the caps overlap the title by 4 points.
    const int width = int(std::trunc(field->width() + widthOf(leftCapDown) + widthOf(rightCapDown) + widthOf(arrowImage())))
        - 4;
    // With bit 0 set the right edge stays: a button at x 100 and 100 wide that becomes 82 wide
    // moves to 100 + (100 - 82) = 118 and still ends at 200.
    const int x = (anchorMask & 1) ? old.x() + (old.width() - width) : old.x();
    // constructImage takes its size from this rectangle, not from the widget, so it must be set
    // before updateImages.
    calculated = QRect(0, 0, width, height);
    updateImages();
    setFixedSize(width, height);
    move(x, old.y());
    showFocusOrIdle();
    if (parentWidget())
        parentWidget()->update(old);
    setText(title);
    setAccessibleDescription(title);
}

// Pixels per point for the state images. Without a parent window, or before that window has a
// native handle, it is 1; showEvent builds the images again when the button appears.
double VELMChiseledTextPopUpButton::backingScale() const
{
    const QWidget* window = this->window();
    if (!window || window == this || !window->windowHandle())
        return 1.0;
    return window->devicePixelRatioF();
}

bool VELMChiseledTextPopUpButton::windowIsKey() const
{
    const QWidget* window = this->window();
    return window && window->isActiveWindow();
}

// Although const, this changes the colours and active state of the shared field. Each call sets
// the ones its state needs before drawing, so between calls the field holds the colours of
// whichever image was built last.
QImage VELMChiseledTextPopUpButton::constructImage(State state) const
{
    const double width = calculated.width();
    const double height = calculated.height();
    const double scale = backingScale();
    // The image is sized in pixels but painted in points: 82 by 20 points at ratio 2 gives 164 by
    // 40 pixels, and the ratio set below scales the painter to match.
    QImage image(QSize(int(width * scale), int(height * scale)), QImage::Format_ARGB32_Premultiplied);
    // An empty frame gives a null image, which cannot be painted on; showImage skips it later.
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    if (state != State::Idle) {
        const bool down = state == State::MouseDown;
        const QImage& left = down ? leftCapDown : leftCapOver;
        const QImage& middle = down ? middleDown : middleOver;
        const QImage& right = down ? rightCapDown : rightCapOver;
        const double leftWidth = widthOf(left);
        const double rightWidth = widthOf(right);
        if (!left.isNull())
            painter.drawImage(QRectF(0, 0, leftWidth, height), left);
        if (!right.isNull())
            painter.drawImage(QRectF(width - rightWidth, 0, rightWidth, height), right);
        // The middle is stretched over what the caps leave: with a width of 82 and caps of 8 it
        // runs from 8 to 74.
        if (!middle.isNull())
            painter.drawImage(QRectF(leftWidth, 0, width - leftWidth - rightWidth, height), middle);
    }

    // The title sits at the same place in every state, so it does not move when the highlight comes and goes.
    VELMChiseledColors& colors = field->colors();
    const VELMChiseledColors set = classColors();
    // The idle image alone depends on the window's activation; the highlighted ones use the same
    // colours either way. That is why activate and deactivate rebuild just this one.
    if (state == State::Idle) {
        if (active) {
            colors.activeColor = set.activeColor;
            colors.shadowActiveColor = set.shadowActiveColor;
            field->activate();
        } else {
            colors.inactiveColor = set.inactiveColor;
            colors.shadowInactiveColor = set.shadowInactiveColor;
            field->deactivate();
        }
    } else {
        colors.activeColor = highlightColor();
        colors.shadowActiveColor = shadowHighlightColor();
        field->activate();
    }
    colors.disabledColor = set.disabledColor;
    const QSizeF fieldSize = field->size();
    // The overlap of 4 matches the one in setTitle. With caps of 8, a title of 60 and an arrow of
    // 10, the width is 82: the title runs from 4 to 64, the arrow to 74, and the last 8 points are
    // left for the right cap.
    const double fieldX = widthOf(leftCapDown) - 4.0;
    // Centred a point above the middle, as the label it imitates.
    const double fieldY = height - (std::ceil((height - fieldSize.height()) / 2.0) - 1.0) - fieldSize.height();
    field->drawContents(&painter, QRectF(QPointF(fieldX, fieldY), fieldSize));

    // The arrow after the title, in the title's colour over its shadow one point lower. It is centred in the height
    // being built, so a button that grows with its title keeps its arrow in the middle.
    const QImage arrow = arrowImage();
    if (!arrow.isNull()) {
        const QSizeF arrowSize = pointSize(arrow);
        const double ax = fieldX + fieldSize.width();
        const double ay = height - (std::ceil((height - arrowSize.height()) / 2.0) - 1.0) - arrowSize.height();
        // This colour does not depend on the enabled state, so the arrow of a disabled button
        // keeps its shadow, while its text colour below turns to the disabled one.
        const QColor shadow = field->currentShadowColor();
        if (shadow.isValid())
            painter.drawImage(QRectF(QPointF(ax, ay + 1.0), arrowSize), VELMImageRecoloredWithColor(arrow, shadow));
        painter.drawImage(
            QRectF(QPointF(ax, ay), arrowSize), VELMImageRecoloredWithColor(arrow, field->currentTextColor()));
    }
    // Painting ends before the image is returned, as the painter would otherwise still be active
    // on it at that moment.
    painter.end();
    return image;
}

QImage VELMChiseledTextPopUpButton::stateImage(State state) const
{
    return images[static_cast<int>(state)];
}

void VELMChiseledTextPopUpButton::updateImages()
{
    for (const State state : {State::Idle, State::MouseOver, State::MouseDown})
        images[static_cast<int>(state)] = constructImage(state);
    // Also set here because showImage returns early when the image to show is null.
    setAlternateImage(images[static_cast<int>(State::MouseDown)]);
    showImage(shown);
}

// The state is recorded even if its image is null; the button then keeps the previous image until
// a rebuild supplies one.
void VELMChiseledTextPopUpButton::showImage(State state)
{
    shown = state;
    const QImage& image = images[static_cast<int>(state)];
    if (image.isNull())
        return;
    setImage(image);
    // The pressed look is the pressed highlight, not a darkened copy.
    setAlternateImage(images[static_cast<int>(State::MouseDown)]);
}

// The active flag follows activate and deactivate, while windowIsKey asks the window at this
// moment; the ring needs both.
bool VELMChiseledTextPopUpButton::showsFocusRing() const
{
    return active && enabledState && focused && windowIsKey();
}

QImage VELMChiseledTextPopUpButton::focusRingMask() const
{
    return showsFocusRing() ? VELMNSImageAdditions::asFullAlphaMask(image()) : QImage();
}

QColor VELMChiseledTextPopUpButton::focusRingColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void VELMChiseledTextPopUpButton::paintEvent(QPaintEvent* event)
{
    VELMPopUpButton::paintEvent(event);
    QImage mask = focusRingMask();
    if (mask.isNull())
        return;
    // Worked on in pixels; the ratio comes back when the ring is drawn.
    const double ratio = mask.devicePixelRatio();
    mask.setDevicePixelRatio(1.0);
    // The ring is the mask less the mask shrunk by its width: a band along the outline of what the button shows,
    // kept inside the button because a widget cannot draw beyond its own bounds.
    const int band = std::max(1, int(std::lround(2.0 * ratio)));
    QImage inner(mask.size(), QImage::Format_ARGB32_Premultiplied);
    inner.fill(Qt::transparent);
    {
        QPainter shrink(&inner);
        shrink.drawImage(0, 0, mask);
        shrink.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Each pass multiplies by the mask moved one way, so a pixel stays in the inner shape only
        // if the mask also covers the pixels one band away on all four sides.
        for (const QPoint offset : { QPoint(band, 0), QPoint(-band, 0), QPoint(0, band), QPoint(0, -band) }) {
            // Shifting leaves the far edge empty, so the border of the image belongs to the ring as well.
            QImage shifted(mask.size(), QImage::Format_ARGB32_Premultiplied);
            shifted.fill(Qt::transparent);
            QPainter(&shifted).drawImage(offset, mask);
            shrink.drawImage(0, 0, shifted);
        }
    }
    QImage ring(mask.size(), QImage::Format_ARGB32_Premultiplied);
    // Starts as a full sheet of the ring colour: the first cut keeps what lies within the mask,
    // the second removes the inner shape, and the band remains.
    ring.fill(focusRingColor());
    {
        QPainter cut(&ring);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cut.drawImage(0, 0, mask);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        cut.drawImage(0, 0, inner);
    }
    ring.setDevicePixelRatio(ratio);
    const QSizeF size = QSizeF(ring.size()) / ratio;
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), ring);
}

void VELMChiseledTextPopUpButton::showFocusOrIdle()
{
    showImage(active && windowIsKey() && focused ? State::MouseOver : State::Idle);
}

QSize VELMChiseledTextPopUpButton::sizeHint() const
{
    return calculated.size();
}

void VELMChiseledTextPopUpButton::setButtonEnabled(bool flag)
{
    // The field carries the enabled state into the drawing, so it is switched before updateImages.
    // The widget itself stays enabled, which is why the event handlers check enabledState
    // themselves.
    field->setEnabled(flag);
    enabledState = flag;
    if (!flag) {
        // Cleared before the focus is given up, so that neither the focus change nor the choice of
        // image below still counts the button as focused.
        focused = false;
        if (hasFocus())
            clearFocus();
    }
    setFocusPolicy(flag ? Qt::StrongFocus : Qt::NoFocus);
    updateImages();
    showImage(flag && focused ? State::MouseOver : State::Idle);
    repaint();
}

void VELMChiseledTextPopUpButton::activate()
{
    active = true;
    field->activate();
    // Built after the flag changes, since the flag selects between the active and inactive
    // colours.
    images[static_cast<int>(State::Idle)] = constructImage(State::Idle);
    showFocusOrIdle();
    update();
}

// The highlight goes, but the focused flag stays, so activate can bring the highlight back when
// the window is active again.
void VELMChiseledTextPopUpButton::deactivate()
{
    active = false;
    field->deactivate();
    images[static_cast<int>(State::Idle)] = constructImage(State::Idle);
    showImage(State::Idle);
    update();
}

void VELMChiseledTextPopUpButton::enterEvent(QEnterEvent* event)
{
    // A focused button already shows the highlight, so the mouse leaves it alone; otherwise moving
    // away would remove the highlight while the focus remains.
    if (windowIsKey() && enabledState && !focused) {
        mouseOver = true;
        if (!mouseDown)
            showImage(State::MouseOver);
    }
    VELMPopUpButton::enterEvent(event);
}

void VELMChiseledTextPopUpButton::leaveEvent(QEvent* event)
{
    if (active && enabledState && !focused) {
        mouseOver = false;
        if (!mouseDown)
            showImage(State::Idle);
    }
    VELMPopUpButton::leaveEvent(event);
}

void VELMChiseledTextPopUpButton::focusInEvent(QFocusEvent* event)
{
    VELMPopUpButton::focusInEvent(event);
    focused = true;
    showImage(State::MouseOver);
    update();
}

void VELMChiseledTextPopUpButton::focusOutEvent(QFocusEvent* event)
{
    VELMPopUpButton::focusOutEvent(event);
    focused = false;
    showImage(State::Idle);
    update();
}

void VELMChiseledTextPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (!enabledState) {
        // A disabled button is not there for the mouse: the view beneath it gets the click.
        passMouseEventBeneath(this, event);
        return;
    }
    // The flag is up while the base class handles the press, so enter and leave events arriving in
    // that time do not swap the image.
    mouseDown = true;
    VELMPopUpButton::mousePressEvent(event);
    mouseDown = false;
}

void VELMChiseledTextPopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!enabledState)
        return;
    mouseDown = false;
    VELMPopUpButton::mouseReleaseEvent(event);
}

void VELMChiseledTextPopUpButton::keyPressEvent(QKeyEvent* event)
{
    if (!enabledState) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    VELMPopUpButton::keyPressEvent(event);
}

bool VELMChiseledTextPopUpButton::event(QEvent* event)
{
    // The window's activation reaches its children as window (de)activation events.
    if (event->type() == QEvent::WindowActivate)
        activate();
    else if (event->type() == QEvent::WindowDeactivate)
        deactivate();
    // The base class gets the activation events too, and passes other events on to the handlers
    // above.
    return VELMPopUpButton::event(event);
}

void VELMChiseledTextPopUpButton::showEvent(QShowEvent* event)
{
    VELMPopUpButton::showEvent(event);
    // The screen is watched once, however often the button is shown. If there is no native window
    // yet, the next show tries again.
    if (!screenWatched) {
        if (QWindow* handle = window()->windowHandle()) {
            screenWatched = true;
            // Another screen may have another pixel ratio: all three images are built again for it.
            connect(handle, &QWindow::screenChanged, this, [this] {
                updateImages();
                showImage(State::Idle);
            });
        }
    }
    // Brings the state in line with the window, whose activation may have changed before the
    // button was shown. That rebuilds only the idle image, so all three follow at the window's
    // pixel ratio.
    windowIsKey() ? activate() : deactivate();
    updateImages();
}
