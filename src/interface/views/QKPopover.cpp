/*
 * Shows a frameless pop-up next to a target rectangle and paints it as a rounded body joined to an
 * arrow. showRelativeToRect settles the edge, the size, the origin and the tip. The layout
 * margins, bodyRect and paintEvent all depend on that same edge, so layOut has to run again
 * whenever the edge changes. Closing passes through closeEvent, which asks the delegate unless
 * dismiss started it, and didClose is emitted only after the close has gone ahead.
 */
#include "interface/views/QKPopover.h"

#include <QCloseEvent>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

QKPopover::QKPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // Holds the widget at its layout's size hint, so it follows the content when that changes
    // size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layOut();
}

void QKPopover::setContentView(QWidget* view)
{
    // Without this test, setting the current view again would schedule that same view for
    // deletion.
    if (content == view)
        return;
    if (content) {
        layout()->removeWidget(content);
        // Deleted from the event loop rather than here, so a view may be replaced from within one
        // of its own signal handlers.
        content->deleteLater();
    }
    content = view;
    if (content)
        layout()->addWidget(content);
}

// Cuts the arrow's strip off the side that faces the target, which is opposite to the edge's name:
// a popover on the LeftEdge gives up 9 pixels on its right.
QRect QKPopover::bodyRect() const
{
    QRect body = rect();
    switch (edge) {
    case LeftEdge: body.setRight(body.right() - arrowLength); break;
    case RightEdge: body.setLeft(body.left() + arrowLength); break;
    case TopEdge: body.setBottom(body.bottom() - arrowLength); break;
    case BottomEdge: body.setTop(body.top() + arrowLength); break;
    }
    return body;
}

void QKPopover::layOut()
{
    // The content keeps clear of the rounded corners and of the arrow's side.
    const int m = cornerRadius + 2;
    // With a corner radius of 6 the plain margin is 8; for BottomEdge the top margin becomes 8 + 9
    // = 17 and the others stay 8.
    layout()->setContentsMargins(m + (edge == RightEdge ? arrowLength : 0), m + (edge == BottomEdge ? arrowLength : 0),
        m + (edge == LeftEdge ? arrowLength : 0), m + (edge == TopEdge ? arrowLength : 0));
    // Applies the new margins now, because showRelativeToRect reads sizeHint() straight
    // afterwards.
    layout()->activate();
}

void QKPopover::showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge)
{
    if (!view)
        return;
    const QRect target(view->mapToGlobal(rect.topLeft()), rect.size());
    QScreen* screen = view->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(target.center() - QPoint(5000, 5000), QSize(10000, 10000));
    edge = preferredEdge;
    layOut();
    // QRect's bottom() and right() name the last pixel inside, hence each + 1 below: a target at y
    // 700, 20 high, has bottom() 719, so the popover starts at 720.
    QSize size = sizeHint();
    // No room on the preferred side: the opposite one.
    const bool fits = edge == BottomEdge ? target.bottom() + 1 + size.height() <= room.bottom() + 1
        : edge == TopEdge                ? target.top() - size.height() >= room.top()
        : edge == RightEdge              ? target.right() + 1 + size.width() <= room.right() + 1
                                         : target.left() - size.width() >= room.left();
    if (!fits) {
        edge = edge == BottomEdge ? TopEdge : edge == TopEdge ? BottomEdge : edge == RightEdge ? LeftEdge : RightEdge;
        // The arrow's margin moves to the other side with the edge.
        layOut();
        size = sizeHint();
    }
    const QPoint middle = target.center();
    QPoint origin;
    switch (edge) {
    case BottomEdge: origin = QPoint(middle.x() - size.width() / 2, target.bottom() + 1); break;
    case TopEdge: origin = QPoint(middle.x() - size.width() / 2, target.top() - size.height()); break;
    case RightEdge: origin = QPoint(target.right() + 1, middle.y() - size.height() / 2); break;
    case LeftEdge: origin = QPoint(target.left() - size.width(), middle.y() - size.height() / 2); break;
    }
    // Sideways onto the screen; the arrow stays on the body, clear of its rounded corners.
    const bool vertical = edge == BottomEdge || edge == TopEdge;
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires; a popover wider than the screen then starts at its left. On a screen 0 to 999
    // wide, a 200 wide popover for a target centred at 980 would start at 880 and is moved to 800.
    if (vertical)
        origin.setX(std::clamp(origin.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    else
        origin.setY(std::clamp(origin.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    // 6 + 9 = 15 pixels from either end, so the arrow's whole base lies on the straight part of
    // the side. In the example above the tip is at 980 - 800 = 180, within 15 to 185.
    const int inset = cornerRadius + arrowHalfWidth;
    if (vertical) {
        const int x = std::clamp(middle.x() - origin.x(), inset, std::max(inset, size.width() - inset));
        tip = QPoint(x, edge == BottomEdge ? 0 : size.height() - 1);
    } else {
        const int y = std::clamp(middle.y() - origin.y(), inset, std::max(inset, size.height() - inset));
        tip = QPoint(edge == RightEdge ? 0 : size.width() - 1, y);
    }
    resize(size);
    move(origin);
    show();
    // A popover already visible at this size may get no repaint from the calls above, though its
    // edge or tip has changed.
    update();
}

bool QKPopover::shouldClose()
{
    if (!popoverDelegate)
        return true;
    return popoverDelegate->popoverShouldClose(this).value_or(true);
}

void QKPopover::dismiss()
{
    // close() delivers the close event before it returns, so closeEvent sees the flag; it is
    // cleared again for later closes by the user.
    dismissing = true;
    close();
    dismissing = false;
}

void QKPopover::closeEvent(QCloseEvent* event)
{
    // A click elsewhere closes a pop-up window; the delegate may keep it.
    if (!dismissing && !shouldClose()) {
        // An ignored close event leaves the popover on screen.
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
    Q_EMIT didClose();
}

void QKPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one pixel wide outline covers whole pixels instead of
    // blurring over two.
    const QRectF body = QRectF(bodyRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    QPainterPath arrow;
    const QPointF point(tip.x() + 0.5, tip.y() + 0.5);
    switch (edge) {
    case BottomEdge:
        // The arrow's base lies one pixel inside the body, so the two shapes overlap and unite
        // into one outline with no line between them.
        arrow.moveTo(point.x() - arrowHalfWidth, body.top() + 1);
        arrow.lineTo(point);
        arrow.lineTo(point.x() + arrowHalfWidth, body.top() + 1);
        break;
    case TopEdge:
        arrow.moveTo(point.x() - arrowHalfWidth, body.bottom() - 1);
        arrow.lineTo(point);
        arrow.lineTo(point.x() + arrowHalfWidth, body.bottom() - 1);
        break;
    case RightEdge:
        arrow.moveTo(body.left() + 1, point.y() - arrowHalfWidth);
        arrow.lineTo(point);
        arrow.lineTo(body.left() + 1, point.y() + arrowHalfWidth);
        break;
    case LeftEdge:
        arrow.moveTo(body.right() - 1, point.y() - arrowHalfWidth);
        arrow.lineTo(point);
        arrow.lineTo(body.right() - 1, point.y() + arrowHalfWidth);
        break;
    }
    arrow.closeSubpath();
    const QPainterPath outline = shape.united(arrow);
    painter.fillPath(outline, palette().color(QPalette::Window));
    painter.setPen(QPen(QColor(0, 0, 0, 70), 1.0));
    painter.drawPath(outline);
}
