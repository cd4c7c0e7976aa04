#pragma once

#include <QFrame>
#include <QPointer>
#include <optional>

class QKPopover;

// Asked before a popover closes because the user clicked elsewhere or the focus is moving out of it.
class QKPopoverDelegate {
public:
    virtual ~QKPopoverDelegate() = default;
    // Not answered: the popover closes; false keeps it up.
    virtual std::optional<bool> popoverShouldClose(QKPopover*) { return std::nullopt; }
};

// A small floating panel that points at a spot of a view with an arrow and shows a content view (a date range, a
// few figures). It closes when the user clicks anywhere else, unless its delegate refuses.
class QKPopover : public QFrame {
    Q_OBJECT
public:
    // The side of the positioning rect the popover appears on (its arrow points back at the rect).
    enum Edge { LeftEdge, TopEdge, RightEdge, BottomEdge };

    explicit QKPopover(QWidget* parent = nullptr);

    // The view shown inside; the popover takes it over.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content; }
    void setDelegate(QKPopoverDelegate* delegate) { popoverDelegate = delegate; }
    QKPopoverDelegate* delegate() const { return popoverDelegate; }

    // Shows the popover at the edge of the rect (in the view's coordinates), on the opposite edge when the screen has
    // no room there, shifted sideways to stay on the screen while the arrow keeps pointing at the rect's middle.
    void showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge);
    bool isShown() const { return isVisible(); }
    Edge shownEdge() const { return edge; }
    // Where the arrow's tip is, in global coordinates.
    QPoint arrowTip() const { return mapToGlobal(tip); }
    // Asks the delegate; true when the popover may close.
    bool shouldClose();
    // Closes without asking the delegate (it was asked already, or the program closes the popover).
    void dismiss();

    static constexpr int arrowLength = 9;
    static constexpr int arrowHalfWidth = 9;
    static constexpr int cornerRadius = 6;

Q_SIGNALS:
    void didClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRect bodyRect() const;
    void layOut();

    QWidget* content = nullptr;
    QKPopoverDelegate* popoverDelegate = nullptr;
    Edge edge = BottomEdge;
    QPoint tip;
    bool dismissing = false;
};
