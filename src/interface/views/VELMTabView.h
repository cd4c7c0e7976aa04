#pragma once

#include <QPointer>
#include <QTabWidget>

class QPropertyAnimation;

// A tab view that resizes its window to the selected tab's content, animated, and says so once everything is in
// place (reallyDidSelectTabViewItem). A custom tab's content keeps its own size: the window grows or shrinks by the
// difference, anchored by windowResizeMode and kept on its screen; a plain tab is fitted to its children.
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

    // The window frame the selected tab asks for; the current frame when nothing changes.
    QRect frameToFitContent() const;
    void resizeToFitContent(bool animate = true);
    bool isResizing() const { return resizing; }

Q_SIGNALS:
    void reallyDidSelectTabViewItem(int index);

private:
    void selected(int index);
    void placeCustomView(int index);

    int resizeMode = KeepTopEdge | KeepHorizontalCentre;
    bool resizing = false;
    QPointer<QPropertyAnimation> animation;
};
