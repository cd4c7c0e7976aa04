/*
 * Helpers over Qt's widget tree, with widgets standing as views: searches down, sideways and up,
 * fitting, snapshots, logging and animated scrolling. The tree functions keep no state, and those
 * that go downward share one lookup of direct children. A smooth scroll does keep state: a helper
 * object owned by the scroll area and recorded in one of its dynamic properties. Starting,
 * cancelling and asking all go through that property, so an area has at most one recorded scroll
 * at a time.
 */
#include "interface/views/VELMNSViewAdditions.h"

#include "foundation/QKLog.h"
#include "platform/LWNotificationCenter.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace VELMNSViewAdditions {

namespace {

// A null view gives an empty list, so callers can loop without a check of their own. The order is
// Qt's child order, bottom of the stack first.
QList<QWidget*> directChildren(const QWidget* view)
{
    return view ? view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>();
}

// Dynamic property of the scroll area that holds its running scroll as a QObject pointer; writing
// and reading must use that same pointer type.
const char* const smoothScrollKey = "smoothScrollToPoint:";

} // namespace

// Depth first: a child comes right before its own descendants.
QList<QWidget*> allSubviews(const QWidget* view)
{
    QList<QWidget*> all;
    for (QWidget* child : directChildren(view)) {
        all.append(child);
        all.append(allSubviews(child));
    }
    return all;
}

// Hidden children count too. Without children the result is a null rectangle, which is also the
// neutral start for the union.
QRect frameOfSubviews(const QWidget* view)
{
    QRect frame;
    for (QWidget* child : directChildren(view))
        frame = frame.united(child->geometry());
    return frame;
}

// Children at (10, 20) sized 30x40 and at (50, 30) sized 20x10 span 10..70 by 20..60: they move to
// (0, 0) and (40, 10), and the view moves by (10, 20) and becomes 60x40.
void sizeToFit(QWidget* view)
{
    const QList<QWidget*> children = directChildren(view);
    if (children.isEmpty())
        return;
    // Starting from the first child, not from zero, keeps the view's own origin out of the union.
    int left = children.first()->x(), top = children.first()->y();
    int right = left + children.first()->width(), bottom = top + children.first()->height();
    for (QWidget* child : children) {
        left = std::min(left, child->x());
        top = std::min(top, child->y());
        right = std::max(right, child->x() + child->width());
        bottom = std::max(bottom, child->y() + child->height());
    }
    // The children keep their place inside the view, so the view moves by the offset of their union.
    for (QWidget* child : children)
        child->move(child->pos() - QPoint(left, top));
    view->setGeometry(view->x() + left, view->y() + top, right - left, bottom - top);
}

QList<QWidget*> viewsWithTag(const QWidget* view, int tag)
{
    QList<QWidget*> tagged;
    for (QWidget* child : directChildren(view)) {
        const QVariant value = child->property("tag");
        // The validity check keeps children without a tag out of a search for 0, since an invalid
        // value converts to 0.
        if (value.isValid() && value.toInt() == tag)
            tagged.append(child);
    }
    return tagged;
}

QWidget* nextViewAtPoint(const QWidget* view, const QPoint& point)
{
    if (QWidget* sibling = nextViewAtPointMatching(view, point, [](const QWidget*) { return true; }))
        return sibling;
    return view ? view->parentWidget() : nullptr;
}

// The point is in the parent's coordinates, as the siblings' geometry is. The walk starts just
// beneath the view and goes down the stack, so siblings above it are not considered.
QWidget* nextViewAtPointMatching(const QWidget* view, const QPoint& point, const std::function<bool(const QWidget*)>& matches)
{
    QWidget* parent = view ? view->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    const QList<QWidget*> siblings = directChildren(parent);
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(view)) - 1; i >= 0; --i) {
        QWidget* sibling = siblings[i];
        if (matches(sibling) && sibling->isVisible() && sibling->geometry().contains(point))
            return sibling;
    }
    return nullptr;
}

// Comparing the meta-object's address accepts the exact class alone, not its subclasses; the
// search starts at the parent, so the view itself never matches.
QWidget* nextResponderOfClass(const QWidget* view, const QMetaObject& metaObject)
{
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (up->metaObject() == &metaObject)
            return up;
    }
    return nullptr;
}

QWidget* nextResponderOfKindOfClass(const QWidget* view, const QMetaObject& metaObject)
{
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (up->metaObject()->inherits(&metaObject))
            return up;
    }
    return nullptr;
}

void removeAllSubviews(QWidget* view)
{
    // The loop runs over its own list, so a child leaving its parent on deletion does not disturb
    // it. Deletion is immediate: pointers to these children dangle afterwards.
    for (QWidget* child : directChildren(view))
        delete child;
}

QImage asImage(QWidget* view)
{
    if (!view)
        return {};
    return view->grab().toImage();
}

namespace {

QString frameText(const QRect& frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}

} // namespace

void debugHierarchy(const QWidget* view)
{
    debugHierarchyWithPrefix(view, QString());
}

// Logs the descendants but not the view itself, two more spaces of prefix per level.
void debugHierarchyWithPrefix(const QWidget* view, const QString& prefix)
{
    for (QWidget* child : directChildren(view)) {
        // The strings go in through one call, so a percent sign in the prefix or a class name is
        // not taken for a placeholder.
        QKLog(QStringLiteral("%1%2 (%3) (Layer? %4)")
                  .arg(prefix, QString::fromLatin1(child->metaObject()->className()), frameText(child->geometry()),
                      yesNo(child->testAttribute(Qt::WA_NativeWindow))));
        debugHierarchyWithPrefix(child, prefix + QStringLiteral("  "));
    }
}

void debugHierarchyUpward(const QWidget* view)
{
    QString indent;
    for (const QWidget* up = view; up; up = up->parentWidget()) {
        QKLog(QStringLiteral("%1%2 (%3) (Layer? %4) (Autoresizes?  %5)")
                  .arg(indent, QString::fromLatin1(up->metaObject()->className()), frameText(up->geometry()),
                      yesNo(up->testAttribute(Qt::WA_NativeWindow)), yesNo(up->layout() != nullptr)));
        indent += QStringLiteral("  ");
    }
}

namespace {

// One running scroll. It has no meta-object of its own, hence the dynamic_cast where it is looked
// up.
struct SmoothScroll : QObject {
    QPointer<QAbstractScrollArea> area;
    QPoint target;
    QParallelAnimationGroup* group = nullptr;
    LWNotificationToken token;

    // Reached from the group's finished signal or directly when a new scroll replaces this one.
    // The property is cleared only while it still names this object. Deletion is deferred because
    // the group, a child of this object, may still be emitting its signal.
    void finish()
    {
        LWNotificationCenter::defaultCenter().removeObserver(token);
        if (area && area->property(smoothScrollKey).value<QObject*>() == this)
            area->setProperty(smoothScrollKey, QVariant());
        deleteLater();
    }
};

SmoothScroll* runningScroll(const QAbstractScrollArea* area)
{
    return area ? dynamic_cast<SmoothScroll*>(area->property(smoothScrollKey).value<QObject*>()) : nullptr;
}

} // namespace

void smoothScrollToPoint(QAbstractScrollArea* area, const QPoint& point)
{
    if (!area)
        return;
    if (SmoothScroll* earlier = runningScroll(area)) {
        // Stopping midway does not emit finished, so finish must be called by hand. The bars stay
        // where they had got to, and the new animations start from there.
        earlier->group->stop();
        earlier->finish();
    }
    auto* scroll = new SmoothScroll;
    scroll->setParent(area);
    scroll->area = area;
    scroll->target = point;
    scroll->group = new QParallelAnimationGroup(scroll);
    const std::pair<QScrollBar*, int> bars[] = { { area->horizontalScrollBar(), point.x() },
        { area->verticalScrollBar(), point.y() } };
    for (const auto& [bar, value] : bars) {
        auto* animation = new QPropertyAnimation(bar, "value", scroll->group);
        animation->setDuration(300);
        // Fast first, then slowing: halfway through the 300 ms the curve is at 0.875, so a bar
        // going from 0 to 400 is already at 350.
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        // A scroll bar bounds its value to its range, so a point beyond the content ends at the
        // bar's limit.
        animation->setEndValue(value);
        scroll->group->addAnimation(animation);
    }
    area->setProperty(smoothScrollKey, QVariant::fromValue<QObject*>(scroll));
    // The area is captured as a guarded pointer: once it is gone the cancel receives null and does
    // nothing.
    scroll->token = LWNotificationCenter::defaultCenter().addObserver(scroll,
        QStringLiteral("VELMApplicationUserInputNotification"), nullptr,
        [area = QPointer<QAbstractScrollArea>(area)](const LWNotification&) { cancelSmoothScrollToPoint(area); });
    QObject::connect(scroll->group, &QAbstractAnimation::finished, scroll, [scroll] { scroll->finish(); });
    scroll->group->start();
}

// Does nothing for a null area or one without a running scroll. Otherwise the finished signal runs
// finish within this call, so the area no longer counts as scrolling on return.
void cancelSmoothScrollToPoint(QAbstractScrollArea* area)
{
    SmoothScroll* scroll = runningScroll(area);
    if (!scroll)
        return;
    // Jumping to the end runs the completion as a finished scroll would, so the input acts on the final position.
    scroll->group->setCurrentTime(scroll->group->duration());
}

bool isSmoothScrolling(const QAbstractScrollArea* area)
{
    return runningScroll(area) != nullptr;
}

} // namespace VELMNSViewAdditions
