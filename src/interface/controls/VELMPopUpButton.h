#pragma once

#include "interface/controls/VELMButton.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPointF>

class VELMPopUpButton;

class VELMPopUpButtonDelegate {
public:
    virtual ~VELMPopUpButtonDelegate() = default;
    // Just before the menu shows; the delegate may change its items.
    virtual void popUpButtonWillDisplayMenu(VELMPopUpButton*, QMenu*) { }
};

// A kit button with its own item menu: it pops the menu up over itself with the selected item under the pointer,
// or drops it below like a pull-down. Choosing an item sends the item's action; the owner then selects it.
class VELMPopUpButton : public VELMButton {
    Q_OBJECT
public:
    explicit VELMPopUpButton(QWidget* parent = nullptr);

    QMenu* itemMenu() const { return items; }
    // The title the button shows; selecting an item sets it to the item's title.
    virtual void setTitle(const QString& title) { setText(title); }
    void setDelegate(VELMPopUpButtonDelegate* d) { delegate = d; }

    // Out-of-range indexes change nothing; a negative index clears the selection (and every check mark) and keeps
    // the title.
    void selectItemAtIndex(int index);
    void selectItemWithTag(int tag);
    QAction* selectedItem() const;
    int selectedItemIndex() const { return selectionIndex; }
    // −1 with no selection.
    int selectedTag() const;
    QAction* itemWithTag(int tag) const;
    // Empties the menu and the selection, so a refilled menu never answers an item nobody chose.
    void removeAllItems();
    void addItem(QAction* item);
    QAction* addItemWithTitle(const QString& title);
    QAction* lastItem() const;
    static int tagOfItem(const QAction* item);
    // Hands a click to the view beneath `view` (the nearest sibling behind it that is hit there, else its parent),
    // as if `view` were not there; false when there is none.
    static bool passMouseEventBeneath(QWidget* view, QMouseEvent* event);
    static void setTagOfItem(QAction* item, int tag);

    bool pullsDown() const { return pullDown; }
    void setPullsDown(bool flag) { pullDown = flag; }
    QPointF pullDownOffset() const { return offset; }
    void setPullDownOffset(const QPointF& point) { offset = point; }

    // Where the menu opens and the action placed under the pointer (null for a pull-down).
    QPoint menuPosition(QAction** under) const;
    // Shows the menu now; returns once it has closed.
    void showMenu();
    // A pull-down is wider by its arrow.
    QSize sizeHint() const override;

Q_SIGNALS:
    void menuAboutToShow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A pull-down draws the arrow that tells a menu drops from it.
    void initStyleOption(QStyleOptionButton* option) const override;

private:
    // The first item whose title begins with the letters typed so far is chosen, as a click on it would.
    void selectItemByTypeAhead();
    static constexpr qint64 typeAheadInterval = 1000; // milliseconds between keys of one search

    QString typeAhead;
    QElapsedTimer typeAheadTimer;
    QMenu* items;
    VELMPopUpButtonDelegate* delegate = nullptr;
    int selectionIndex = -1;
    bool pullDown = false;
    QPointF offset;
};

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// A pop-up button for a view's corner: while the pointer over it is anything but the arrow (a neighbouring view
// showing its resize cursor) it fades out and lets clicks fall through to the views behind it.
class QKCornerViewPopUpButton : public VELMPopUpButton {
    Q_OBJECT
public:
    explicit QKCornerViewPopUpButton(QWidget* parent = nullptr);
    // The opacity the button is fading to (1 or 0).
    double targetAlpha() const { return target; }
    // The cursor the pointer shows now: the application's override cursor when one is set, else the arrow.
    static Qt::CursorShape currentCursorShape();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fadeTo(double alpha);
    QGraphicsOpacityEffect* effect;
    QPropertyAnimation* fade;
    double target = 1.0;
};
