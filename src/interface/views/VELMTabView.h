#pragma once

#include <QPointer>
#include <QTabWidget>

#include <optional>

class QPropertyAnimation;

// A tab view that resizes its window to the selected tab's content, animated, and says so once everything is in
// place (reallyDidSelectTabViewItem). A custom tab's content keeps its own size: the window grows or shrinks by the
// difference, anchored by windowResizeMode and kept on its screen; a plain tab is fitted to its children.
//
// Selecting a tab returns once the window has its new frame and the content is in place: the animation runs with the
// event loop going, bounded, as a window's animated frame change does. While shown, a custom tab's content fills its
// page and follows the window as the person resizes it; hidden, it keeps the size it had, so each tab comes back at
// the size the person last gave it.
class VELMTabView : public QTabWidget {
    Q_OBJECT
public:
    enum WindowResizeFlags {
        KeepTopEdge = 1,
        KeepVerticalCentre = 2,
        KeepHorizontalCentre = 16,
        KeepRightEdge = 32,
    };

    explicit VELMTabView(QWidget* parent = nullptr);

    int windowResizeMode() const { return resizeMode; }
    void setWindowResizeMode(int mode) { resizeMode = mode; }

    // A tab whose content is `customView` at its own size (put in once the window has its new size).
    int addCustomTab(QWidget* customView, const QString& label, const QIcon& image = QIcon());
    QWidget* customViewOfTab(int index) const;
    // The control inside a custom tab's content that takes the focus when the tab comes in; none leaves it alone.
    void setInitialFocusOfTab(int index, QWidget* control);

    // A control of the window that stays at its pixels on the screen as the window takes another tab's size: the
    // buttons that choose the tabs, centred along the window's top. A window that keeps its centre while its width
    // changes by an odd number of pixels is half a pixel off either way; it goes the way that leaves this control
    // where it was.
    void setStillControl(QWidget* control) { still = control; }

    // The size a tab's content is given at the tab view's present size.
    QSize contentSize() const;
    // The window frame the selected tab asks for; the current frame when nothing changes.
    QRect frameToFitContent() const;
    void resizeToFitContent(bool animate = true);
    bool isResizing() const { return resizing; }

Q_SIGNALS:
    void reallyDidSelectTabViewItem(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutWindow() const;
    void selected(int index);
    void placeCustomView(int index);
    // Moves the window across by what the still control has drifted from its place, as far as the screen allows.
    void keepStillControlAt(const std::optional<QPoint>& place);
    std::optional<QPoint> stillControlPlace() const;

    int resizeMode = KeepTopEdge | KeepHorizontalCentre;
    bool resizing = false;
    int placedIndex = -1;
    mutable bool layingOut = false;
    QPointer<QPropertyAnimation> animation;
    QPointer<QWidget> still;
};
