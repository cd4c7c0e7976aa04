#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QWidget>

class QAbstractScrollArea;

// What every window relies on of its views: finding enclosing views, sizing containers around their children,
// the view under the mouse and smooth scrolling that the user's next input ends at its target.
namespace VELMNSViewAdditions {

// The nearest ancestor (never the view itself) that is a T; null when none.
template <typename T> T* superviewOfClass(const QWidget* view)
{
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* match = qobject_cast<T*>(up))
            return match;
    }
    return nullptr;
}

// Every descendant widget, depth first, each child followed by its own descendants.
QList<QWidget*> allSubviews(const QWidget* view);
// The union of the children's frames (empty frames add nothing); the empty rect without children.
QRect frameOfSubviews(const QWidget* view);
// Resizes the view around its children, keeping them where they are in it: a child of zero width or height still
// reaches its origin. Nothing without children.
void sizeToFit(QWidget* view);
// The direct children whose "tag" property is the tag, in child order.
QList<QWidget*> viewsWithTag(const QWidget* view, int tag);
// Among the siblings behind the view (nearest first), the first that has a visible widget at the point (in the
// parent's coordinates); the parent when none does; null without a parent.
QWidget* nextViewAtPoint(const QWidget* view, const QPoint& point);

// Scrolls the area to the point over 0.3 s with an ease-out curve; a key, click or wheel of the user
// ("VELMApplicationUserInputNotification") ends it at once at the target. A second scroll replaces the first.
void smoothScrollToPoint(QAbstractScrollArea* area, const QPoint& point);
// Ends a running smooth scroll at its target; nothing when none runs.
void cancelSmoothScrollToPoint(QAbstractScrollArea* area);
bool isSmoothScrolling(const QAbstractScrollArea* area);

} // namespace VELMNSViewAdditions
