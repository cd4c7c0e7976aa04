#pragma once

#include <QImage>
#include <functional>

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

// As nextViewAtPoint, but only siblings that are a T count, and nothing (not the parent) answers when none does.
QWidget* nextViewAtPointMatching(const QWidget* view, const QPoint& point, const std::function<bool(const QWidget*)>& matches);
template <typename T> T* nextViewOfClassAtPoint(const QWidget* view, const QPoint& point)
{
    return qobject_cast<T*>(nextViewAtPointMatching(view, point, [](const QWidget* w) { return qobject_cast<const T*>(w) != nullptr; }));
}
// The first widget up the parent chain (the view's parent first) whose class is exactly the class; null when none.
QWidget* nextResponderOfClass(const QWidget* view, const QMetaObject& metaObject);
// The same, but a subclass matches too.
QWidget* nextResponderOfKindOfClass(const QWidget* view, const QMetaObject& metaObject);
// Deletes every child widget of the view.
void removeAllSubviews(QWidget* view);
// A picture of the view as it draws, at its own pixel ratio.
QImage asImage(QWidget* view);
// Writes the tree of child widgets to the log, one line each: class, frame, whether it has a native window; each
// level indented by two spaces more.
void debugHierarchy(const QWidget* view);
void debugHierarchyWithPrefix(const QWidget* view, const QString& prefix);
// Writes the view and each of its ancestors to the log, also saying whether a layout sizes its children.
void debugHierarchyUpward(const QWidget* view);

// Scrolls the area to the point over 0.3 s with an ease-out curve; a key, click or wheel of the user
// ("VELMApplicationUserInputNotification") ends it at once at the target. A second scroll replaces the first.
void smoothScrollToPoint(QAbstractScrollArea* area, const QPoint& point);
// Ends a running smooth scroll at its target; nothing when none runs.
void cancelSmoothScrollToPoint(QAbstractScrollArea* area);
bool isSmoothScrolling(const QAbstractScrollArea* area);

} // namespace VELMNSViewAdditions
