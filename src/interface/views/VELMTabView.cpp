#include "interface/views/VELMTabView.h"

#include "foundation/QKGeometry.h"
#include "interface/views/VELMNSViewAdditions.h"

#include <QPropertyAnimation>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char* const customViewProperty = "VELMTabCustomView";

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
    customView->setParent(page);
    customView->hide();
    return addTab(page, image, label);
}

QWidget* VELMTabView::customViewOfTab(int index) const
{
    QWidget* page = widget(index);
    return page ? qobject_cast<QWidget*>(page->property(customViewProperty).value<QObject*>()) : nullptr;
}

QRect VELMTabView::frameToFitContent() const
{
    QWidget* top = window();
    const QRect frame = top->geometry();
    const int index = currentIndex();
    QWidget* page = widget(index);
    if (!page || top == this)
        return frame;
    const QRect content = page->geometry();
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
    const QRect wanted = frameToFitContent();
    QWidget* page = currentWidget();
    if (page && !customViewOfTab(currentIndex())) {
        const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (!children.isEmpty()) {
            int minTop = children.first()->y();
            for (QWidget* child : children)
                minTop = std::min(minTop, child->y());
            for (QWidget* child : children)
                child->move(child->x(), child->y() + 15 - minTop);
        }
    }
    if (wanted == top->geometry() || top == this) {
        placeCustomView(currentIndex());
        return;
    }
    if (!animate) {
        top->setGeometry(wanted);
        placeCustomView(currentIndex());
        return;
    }
    if (animation)
        animation->stop();
    resizing = true;
    animation = new QPropertyAnimation(top, "geometry", this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(wanted);
    const int index = currentIndex();
    connect(animation, &QAbstractAnimation::finished, this, [this, index] {
        resizing = false;
        placeCustomView(index);
        Q_EMIT reallyDidSelectTabViewItem(index);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VELMTabView::placeCustomView(int index)
{
    QWidget* custom = customViewOfTab(index);
    if (!custom)
        return;
    custom->move(0, 0);
    custom->show();
}

void VELMTabView::selected(int index)
{
    if (QWidget* custom = customViewOfTab(index))
        custom->hide();
    const QRect before = window()->geometry();
    resizeToFitContent(true);
    // Nothing to animate: the selection is complete now.
    if (!resizing && window()->geometry() == before)
        Q_EMIT reallyDidSelectTabViewItem(index);
}
