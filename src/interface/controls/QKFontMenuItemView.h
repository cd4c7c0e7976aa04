#pragma once

#include "interface/controls/QKPopUpButton.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QWidgetAction;

// The name of a font drawn in that font, shrunk a point at a time until it fits its item, with the item's check mark.
class QKFontMenuItemTitleView : public QWidget {
    Q_OBJECT
public:
    explicit QKFontMenuItemTitleView(QWidget* parent = nullptr);

    // Fits the text in the font's family into the view's height (4 points spare): the size drops a whole point at a
    // time, never below one point. A font the system cannot draw gives the 13-point system font, logged once.
    void updateTitle(const QString& text, const QFont& font);
    QString title() const { return titleText; }
    QFont titleFont() const { return fitted; }
    void setTitle(const QString& text) { titleText = text; update(); }
    // Where the title's ink lands: 25 points in, centred in the height, 25 points wider than the text.
    QRectF titleBoundingBox() const { return box; }
    void setTitleBoundingBox(const QRectF& rect) { box = rect; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString titleText;
    QFont fitted;
    QRectF box;
    // The text's ink rectangle relative to its baseline origin, as measured.
    QRectF ink;
};

// The platform's selection highlight behind a title: a rounded rectangle (radius 4) inset 5 points at the sides.
class QKFontMenuItemSelectionView : public QWidget {
    Q_OBJECT
public:
    explicit QKFontMenuItemSelectionView(QWidget* parent = nullptr);
    // Whether the highlight shows (the view itself always stays; only its drawing is switched).
    bool isShown() const { return shown; }
    void setShown(bool flag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool shown = false;
};

// The view of one font menu item: the title over the selection highlight. Choosing it blinks the highlight once,
// then selects the item in its pop-up button, sends the item's action and closes the menu.
class QKFontMenuItemView : public QWidget {
    Q_OBJECT
public:
    explicit QKFontMenuItemView(const QRect& frame = QRect(0, 0, 200, 32), QWidget* parent = nullptr);

    // The menu item that shows this view (set by makeItem).
    QWidgetAction* menuItem() const { return item; }
    QMenu* enclosingMenu() const;
    void setPopUpButton(QComboBox* button) { popUp = button; }
    QComboBox* popUpButton() const { return popUp; }

    void updateTitle(const QString& text, const QFont& font);
    QString title() const { return titleView_->title(); }
    QRectF titleBoundingBox() const { return titleView_->titleBoundingBox(); }
    QKFontMenuItemTitleView* titleView() const { return titleView_; }
    QKFontMenuItemSelectionView* selectionView() const { return selectionView_; }
    bool blinkingSelection() const { return blinking; }
    // Whether the item is the menu's current one (under the mouse or reached by the keys).
    bool isHighlighted() const;
    void deselect();
    // The blink, then the choice.
    void itemSelected();

    // A menu item showing a new view of the text in the font; the item's data is its index in the pop-up button.
    static QWidgetAction* makeItem(QMenu* menu, const QString& text, const QFont& font, QComboBox* popUpButton,
        int index);

Q_SIGNALS:
    // The choice was made (after the blink).
    void chosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshHighlight();
    void finishChoice();

    QKFontMenuItemTitleView* titleView_;
    QKFontMenuItemSelectionView* selectionView_;
    QWidgetAction* item = nullptr;
    QPointer<QComboBox> popUp;
    bool blinking = false;
    bool trackingMouse = false;
};

// A pop-up button whose menu shows each item's title in its own face: the item's font (Qt::FontRole) when it has
// one, else the font family its title names, at the menu font's size plus 2. Choosing an item selects it and
// reports it as activated, as a click in a plain pop-up does.
class QKFontPopUpButton : public QKPopUpButton {
    Q_OBJECT
public:
    explicit QKFontPopUpButton(QWidget* parent = nullptr);

    // The font an item's view shows its title in.
    QFont fontForItem(int index) const;
    // A new menu of item views for the current items (separators kept), every view as wide as the widest title.
    // The caller owns it; showPopup uses one of these.
    QMenu* makeFontMenu();
    void showPopup() override;
    void hidePopup() override;
    QMenu* shownMenu() const { return shown; }

private:
    QPointer<QMenu> shown;
};
