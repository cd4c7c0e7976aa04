#pragma once

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

// An image well that pops up its own menu of images (the account icon chooser): the image fitted into a preferred
// size on a white, sunken field with a down arrow in its corner.
class VELMImageViewPopUpButton : public QWidget {
    Q_OBJECT
public:
    explicit VELMImageViewPopUpButton(QWidget* parent = nullptr);

    QMenu* itemMenu() const { return items; }
    // Checks the item; an item not in the menu (or none) falls back to the first item, unchecked.
    void selectItem(QAction* item);
    void selectItemAtIndex(int index);
    void selectItemWithTag(int tag);
    // Null once the selected item has left the menu or been deleted, never a dangling item.
    QAction* selectedItem() const { return selected; }
    int selectedItemIndex() const;
    void removeAllItems();
    // Removes one item; when it was the selected one, nothing stays selected.
    void removeItem(QAction* item);
    void addItem(QAction* item);
    QAction* addItemWithTitle(const QString& title);
    void insertItem(QAction* item, int index);
    QAction* lastItem() const;

    QSize preferredImageSize() const { return preferred; }
    void setPreferredImageSize(const QSize& size) { preferred = size; update(); }
    QImage image() const { return shown; }
    // Shows the image, stretched to the preferred size unless it has that size already.
    void setImage2(const QImage& image);
    void setImage(const QImage& image) { shown = image; update(); }
    void showMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QMenu* items;
    QPointer<QAction> selected;
    QSize preferred {40, 20};
    QImage shown;
};
