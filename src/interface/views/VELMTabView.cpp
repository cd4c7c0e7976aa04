#include "interface/views/VELMTabView.h"

#include "foundation/QKGeometry.h"

#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTimer>

namespace {

const char* const customViewProperty = "VELMTabCustomView";
const char* const initialFocusProperty = "VELMTabInitialFocus";

} // namespace

VELMTabView::VELMTabView(QWidget* parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &VELMTabView::selected);
}

int VELMTabView::addCustomTab(QWidget* customView, const QString& label, const QIcon& image)
{
    auto* page = new QWidget;
    page->setProperty(customViewProperty, QVariant::fromValue<QObject*>(customView));
    page->installEventFilter(this);
    customView->setParent(page);
    customView->hide();
    // The first tab is selected as it is added: that is no person's choice, and its content goes straight in, at its
    // own size until the window is fitted to it.
    int index = -1;
    {
        const QSignalBlocker quiet(this);
        index = addTab(page, image, label);
    }
    if (index == currentIndex()) {
        customView->move(0, 0);
        customView->show();
        placedIndex = index;
    }
    return index;
}

QWidget* VELMTabView::customViewOfTab(int index) const
{
    QWidget* page = widget(index);
    return page ? qobject_cast<QWidget*>(page->property(customViewProperty).value<QObject*>()) : nullptr;
}

void VELMTabView::setInitialFocusOfTab(int index, QWidget* control)
{
    if (QWidget* page = widget(index))
        page->setProperty(initialFocusProperty, QVariant::fromValue<QObject*>(control));
}

QSize VELMTabView::contentSize() const
{
    // What the pages are given, worked out as the tab view places them: a hidden tab view places them only once it
    // shows, and its window is sized before that.
    if (window() != this && !window()->isVisible())
        layOutWindow();
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    QSize size = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).size();
    if (QWidget* page = currentWidget(); page && page->parentWidget()) {
        const QMargins frame = page->parentWidget()->contentsMargins();
        size -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }
    return size;
}

void VELMTabView::layOutWindow() const
{
    // A hidden window takes the frames it is given without laying itself out again, so its layout is told to start
    // over from the present frame.
    // The content in place does not follow its page meanwhile: its size is what is being measured.
    const QScopedValueRollback still(layingOut, true);
    QWidget* top = window();
    if (QLayout* layout = top->layout()) {
        if (!top->isVisible())
            layout->invalidate();
        layout->activate();
    }
}

QRect VELMTabView::frameToFitContent() const
{
    QWidget* top = window();
    // The pages' sizes are only worth comparing once the window's layout has placed them.
    layOutWindow();
    const QRect frame = top->geometry();
    const int index = currentIndex();
    QWidget* page = widget(index);
    if (!page || top == this)
        return frame;
    const QSize content = contentSize();
    if (QWidget* custom = customViewOfTab(index)) {
        if (resizeMode == 0)
            return frame;
        const int dw = custom->width() - content.width();
        const int dh = custom->height() - content.height();
        QRect wanted(frame.x(), frame.y(), frame.width() + dw, frame.height() + dh);
        // Qt's y grows downwards: keeping the top edge keeps y; keeping the bottom edge moves it up by dh.
        if (!(resizeMode & KeepTopEdge))
            wanted.moveTop(frame.y() - ((resizeMode & KeepVerticalCentre) ? dh / 2 : dh));
        if (resizeMode & KeepRightEdge)
            wanted.moveLeft(frame.x() - dw);
        else if (resizeMode & KeepHorizontalCentre)
            wanted.moveLeft(frame.x() - dw / 2);
        if (QScreen* screen = top->screen())
            wanted = QKConstrainRectToRect(QRectF(wanted), QRectF(screen->availableGeometry())).toRect();
        return wanted;
    }
    // A plain tab: its children span from the highest top to the lowest bottom, with 15 points above and 20 below.
    const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (children.isEmpty())
        return frame;
    int minTop = children.first()->geometry().top(), maxBottom = children.first()->geometry().bottom() + 1;
    for (QWidget* child : children) {
        minTop = std::min(minTop, child->geometry().top());
        maxBottom = std::max(maxBottom, child->geometry().bottom() + 1);
    }
    const int wantedContent = (maxBottom - minTop) + 35;
    return QRect(frame.x(), frame.y(), frame.width(), frame.height() + wantedContent - content.height());
}

void VELMTabView::resizeToFitContent(bool animate)
{
    QWidget* top = window();
    const int index = currentIndex();
    const QRect wanted = frameToFitContent();
    QWidget* page = currentWidget();
    if (page && !customViewOfTab(index)) {
        const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (!children.isEmpty()) {
            int minTop = children.first()->y();
            for (QWidget* child : children)
                minTop = std::min(minTop, child->y());
            for (QWidget* child : children)
                child->move(child->x(), child->y() + 15 - minTop);
        }
    }
    // A selection made while another one's animation runs takes over: the earlier frame is reached at once.
    if (animation)
        animation->setCurrentTime(animation->totalDuration());
    const std::optional<QPoint> stillPlace = stillControlPlace();
    if (wanted == top->geometry() || top == this) {
        placeCustomView(index);
        return;
    }
    // A frame set by the program is not bound by the limits the window gives the person's resizing; the window sets
    // its limits for the new tab once the tab is in.
    const QSize lowest = top->minimumSize().boundedTo(wanted.size());
    if (lowest != top->minimumSize())
        top->setMinimumSize(lowest);
    const QSize highest = top->maximumSize().expandedTo(wanted.size());
    if (highest != top->maximumSize())
        top->setMaximumSize(highest);
    if (!animate || !top->isVisible()) {
        // A hidden window is only sized: where it shows is for its owner or the window system to say, as a dialog
        // is centred over its parent.
        if (top->isVisible())
            top->setGeometry(wanted);
        else
            top->resize(wanted.size());
        layOutWindow();
        keepStillControlAt(stillPlace);
        placeCustomView(index);
        return;
    }
    resizing = true;
    auto* running = new QPropertyAnimation(top, "geometry", this);
    animation = running;
    running->setDuration(200);
    running->setEasingCurve(QEasingCurve::OutCubic);
    running->setEndValue(wanted);
    connect(running, &QAbstractAnimation::finished, this, [this, index, stillPlace] {
        resizing = false;
        keepStillControlAt(stillPlace);
        if (index == currentIndex())
            placeCustomView(index);
    });
    const QPointer<VELMTabView> self(this);
    QEventLoop loop;
    connect(running, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, [running] { running->setCurrentTime(running->totalDuration()); });
    bound.start(running->duration() + 1000);
    running->start(QAbstractAnimation::DeleteWhenStopped);
    if (running->state() == QAbstractAnimation::Running)
        loop.exec(QEventLoop::AllEvents);
    if (self)
        self->resizing = self->animation && self->animation->state() == QAbstractAnimation::Running;
}

std::optional<QPoint> VELMTabView::stillControlPlace() const
{
    if (!still || !still->isVisible() || window() == this)
        return std::nullopt;
    return still->mapToGlobal(QPoint(0, 0));
}

void VELMTabView::keepStillControlAt(const std::optional<QPoint>& place)
{
    QWidget* top = window();
    if (!place || !still || !still->isVisible() || top == this || !(resizeMode & KeepHorizontalCentre))
        return;
    // Measured where the window's layout puts the control at the new size.
    layOutWindow();
    const int drift = still->mapToGlobal(QPoint(0, 0)).x() - place->x();
    if (drift == 0)
        return;
    QRect frame = top->geometry().translated(-drift, 0);
    if (QScreen* screen = top->screen())
        frame = QKConstrainRectToRect(QRectF(frame), QRectF(screen->availableGeometry())).toRect();
    if (frame != top->geometry())
        top->setGeometry(frame);
}

void VELMTabView::placeCustomView(int index)
{
    QWidget* custom = customViewOfTab(index);
    if (!custom)
        return;
    QWidget* page = widget(index);
    custom->setGeometry(QRect(QPoint(), contentSize()));
    placedIndex = index;
    custom->show();
    auto* focus = qobject_cast<QWidget*>(page->property(initialFocusProperty).value<QObject*>());
    if (focus && custom->isAncestorOf(focus) && custom->isVisible())
        focus->setFocus(Qt::TabFocusReason);
}

bool VELMTabView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the content in place follows the window: the others keep the size they had when they were left, whatever
    // their pages are told while hidden or as they come back.
    if (event->type() == QEvent::Resize && !layingOut && placedIndex >= 0 && watched == widget(placedIndex)) {
        QWidget* custom = customViewOfTab(placedIndex);
        if (custom && !custom->isHidden())
            custom->setGeometry(widget(placedIndex)->rect());
    }
    return QTabWidget::eventFilter(watched, event);
}

void VELMTabView::selected(int index)
{
    placedIndex = -1;
    if (QWidget* custom = customViewOfTab(index))
        custom->hide();
    const QPointer<VELMTabView> self(this);
    resizeToFitContent(true);
    // A later selection made while this one waited for its frame has already said so for itself.
    if (self && index == currentIndex())
        Q_EMIT reallyDidSelectTabViewItem(index);
}
