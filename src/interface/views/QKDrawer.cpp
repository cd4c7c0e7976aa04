/*
 * Paints a dock widget's content inside a rounded panel and keeps clicks off it while its window
 * shows a sheet. The frame holds the content, placed by its layout, and the overlay, a child
 * outside that layout that is sized by hand and raised on top. Events filtered from the frame and
 * the parent's window resize the overlay or lead to updateForSheet, which asks VELMWindow for an
 * attached sheet. Colours are read from the window's active state at paint time, not stored.
 */
#include "interface/views/QKDrawer.h"

#include "interface/views/QKNSBezierPathAdditions.h"
#include "interface/views/VELMWindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

QKDrawerFrameView::QKDrawerFrameView(QWidget* parent)
    : QWidget(parent)
{
    // The corners outside the rounded path stay unpainted; a filled widget background would show
    // there as a square.
    setAttribute(Qt::WA_TranslucentBackground);
}

void QKDrawerFrameView::setEdge(int edge)
{
    frameEdge = edge;
    update();
}

QColor QKDrawerFrameView::backgroundColor() const
{
    const bool key = window()->isActiveWindow();
    return QColor::fromRgbF(key ? 0.8f : 0.9f, key ? 0.8f : 0.9f, key ? 0.8f : 0.9f);
}

QColor QKDrawerFrameView::borderColor() const
{
    const float white = window()->isActiveWindow() ? 0.85f : 0.95f;
    return QColor::fromRgbF(white, white, white);
}

void QKDrawerFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Rounded on the outer edge only. The rounding style names sides in the path's own y-up terms, so in this
    // y-down painter its maximum-y side (8) is the visual bottom and its minimum-y side (16) the visual top.
    QPainterPath path;
    // The inset is half the 0.5 pen width, which keeps the border stroke inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    if (frameEdge == Left || frameEdge == Right) {
        path = QKNSBezierPathAdditions::bezierPathWithRoundedRect(r, 11, (frameEdge == Left ? 2 : 4) | 8 | 16);
    } else {
        // Bottom gives 8|2|4 = 14. Any other value that gets here is drawn as Top, 16|2|4 = 22,
        // since setEdge stores whatever int it is given.
        path = QKNSBezierPathAdditions::bezierPathWithRoundedRect(r, 11, (frameEdge == Bottom ? 8 : 16) | 2 | 4);
    }
    painter.fillPath(path, backgroundColor());
    painter.setPen(QPen(borderColor(), 0.5));
    painter.drawPath(path);
}

void QKDrawerFrameView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

namespace {

// Swallows every click on the covered drawer.
class DrawerOverlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

} // namespace

QKDrawer::QKDrawer(const QString& title, QWidget* parent)
    : QDockWidget(title, parent)
    , frame(new QKDrawerFrameView)
    , overlay(new DrawerOverlay(frame))
{
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 8, 8, 8);
    setWidget(frame);
    overlay->hide();
    frame->installEventFilter(this);
    // The filter goes on the window that holds parent at this moment; eventFilter reacts to it
    // only while it is still the drawer's window().
    if (parent)
        parent->window()->installEventFilter(this);
}

void QKDrawer::setDrawerContent(QWidget* content)
{
    frame->layout()->addWidget(content);
    // A newly added child is stacked above its siblings, so the overlay has to be put back on top.
    overlay->raise();
}

bool QKDrawer::isCovered() const
{
    return overlay->isVisible();
}

void QKDrawer::updateForSheet()
{
    VELMWindow* kit = VELMWindow::forWindow(window());
    // Without a kit window no sheet is known, and the content stays open to clicks.
    const bool covered = kit && kit->attachedSheet();
    overlay->setGeometry(frame->rect());
    overlay->setVisible(covered);
    if (covered)
        overlay->raise();
}

bool QKDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame && event->type() == QEvent::Resize)
        overlay->setGeometry(frame->rect());
    // A sheet attaching or detaching rebuilds the window's background: a palette change tells the drawer too.
    if (watched == window() && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange))
        updateForSheet();
    return QDockWidget::eventFilter(watched, event);
}
