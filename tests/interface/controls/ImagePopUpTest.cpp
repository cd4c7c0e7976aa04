/*
 * Tests a pop-up button that shows an image and keeps a menu of items. The first test follows the
 * selected item while items are removed, deleted or deselected; the second reads pixels of the
 * drawn button.
 */
#include "interface/controls/VELMImageViewPopUpButton.h"

#include <gtest/gtest.h>

TEST(ImageViewPopUp, TheSelectionNeverOutlivesItsItem)
{
    VELMImageViewPopUpButton well;
    QAction* first = well.addItemWithTitle("Bank");
    EXPECT_EQ(well.selectedItem(), first) << "the only item is selected";
    well.addItemWithTitle("Card");
    QAction* third = well.addItemWithTitle("Cash");
    well.selectItem(third);
    EXPECT_EQ(well.selectedItemIndex(), 2);
    EXPECT_TRUE(third->isChecked());

    // The sheet empties the menu from its end, one item at a time.
    well.removeItem(well.lastItem());
    // Two items are left, yet the selection becomes empty instead of moving to a neighbour.
    EXPECT_EQ(well.selectedItem(), nullptr);
    EXPECT_EQ(well.selectedItemIndex(), -1);
    well.selectItem(well.itemMenu()->actions().at(1));
    delete well.itemMenu()->actions().at(1);
    EXPECT_EQ(well.selectedItem(), nullptr) << "a deleted item is no longer answered";
    // Choosing null on purpose differs from losing the item: the first item is answered, but it
    // gets no check mark.
    well.selectItem(nullptr);
    EXPECT_EQ(well.selectedItem(), first) << "no item falls back to the first";
    EXPECT_FALSE(first->isChecked());
    well.removeAllItems();
    EXPECT_EQ(well.selectedItem(), nullptr);
    EXPECT_EQ(well.lastItem(), nullptr);
}

TEST(ImageViewPopUp, ASunkenWhiteFieldAndAPreparedImage)
{
    VELMImageViewPopUpButton well;
    well.resize(60, 30);
    QImage square(10, 10, QImage::Format_ARGB32);
    square.fill(Qt::red);
    well.setImage2(square);
    // Centred in the 60 pixel wide button, the 40 pixel wide image covers x 10 to 49. So x 4 below
    // lies on the bare field and x 30 on the image.
    EXPECT_EQ(well.image().size(), QSize(40, 20));
    const QImage drawn = well.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(5, 0), QColor(124, 124, 124)) << "the darkest line along the top";
    EXPECT_EQ(drawn.pixelColor(5, 29), QColor(221, 221, 221));
    EXPECT_EQ(drawn.pixelColor(4, 15), Qt::white) << "the field is white";
    EXPECT_EQ(drawn.pixelColor(30, 15), Qt::red) << "the image is centred";
}
