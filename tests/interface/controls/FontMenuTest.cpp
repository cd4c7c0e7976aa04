/*
 * Menu items that draw each font name in its own face are tested first alone, then in a menu made
 * by a font pop-up button. A single view fits its title to the item's height and falls back to the
 * system font when a face is missing. In the menu, a view turns a press and release, Return, or a
 * space after a pause into a choice, and after a short blink the button emits activated, takes the
 * new index and the menu closes. The actions carry the index of their combo box item, which ties a
 * view to its item.
 */
#include "foundation/QKLog.h"
#include "interface/controls/QKFontMenuItemView.h"

#include <QFontDatabase>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

QString anyFamily()
{
    return QFontDatabase::families().value(0);
}

// With only one family installed this gives the same one as anyFamily, so the tests still have a
// valid name.
QString otherFamily()
{
    return QFontDatabase::families().value(1, anyFamily());
}

// The sink holds a pointer to this object, so the destructor takes it out before lines is gone.
struct LogCapture {
    QStringList lines;
    LogCapture() { QKLogSetSink([this](const QString& line) { lines << line; }); }
    ~LogCapture() { QKLogSetSink(nullptr); }
};

// A font pop-up of three families (one of them twice, so two items share a face) with a separator after item 0.
struct FontPopUp {
    // The window comes first because the button is created as its child and is destroyed with it.
    // The menu is deleted in the destructor's body, before any member goes.
    QWidget window;
    QKFontPopUpButton* button = new QKFontPopUpButton(&window);
    QMenu* menu = nullptr;
    FontPopUp()
    {
        button->addItem(QStringLiteral("Default"));
        button->setItemData(0, QFontDatabase::systemFont(QFontDatabase::GeneralFont), Qt::FontRole);
        button->insertSeparator(1);
        // The separator takes an index too: 0 is "Default", 1 the separator, 2 and 4 the first
        // family, and 3 the other. Item 2 is made current.
        button->addItems({anyFamily(), otherFamily(), anyFamily()});
        button->setCurrentIndex(2);
        window.setGeometry(100, 100, 300, 200);
        window.show();
        menu = button->makeFontMenu();
        // popup returns at once, where exec would hold the constructor until the menu closed.
        menu->popup(QPoint(120, 120));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    }
    ~FontPopUp() { delete menu; }
    // Separators carry no data and are passed over. The casts rely on each action with an index
    // being a widget action whose default widget is a QKFontMenuItemView.
    QKFontMenuItemView* viewOfItem(int index) const
    {
        for (QAction* action : menu->actions())
            if (action->data().isValid() && action->data().toInt() == index)
                return static_cast<QKFontMenuItemView*>(static_cast<QWidgetAction*>(action)->defaultWidget());
        return nullptr;
    }
};

} // namespace

TEST(FontMenuItem, ATallNameShrinksAPointAtATimeIntoTheItemAndIsCentred)
{
    QKFontMenuItemView view(QRect(0, 0, 200, 20));
    QFont big(anyFamily());
    // The fraction is deliberate: shrinking in steps of one from 40.7 would never reach a whole
    // size unless the fraction were dropped.
    big.setPointSizeF(40.7);
    view.updateTitle(QStringLiteral("Tall Name"), big);
    const QFont fitted = view.titleView()->titleFont();
    const QRectF box = view.titleBoundingBox();
    EXPECT_LT(fitted.pointSizeF(), 40.0);
    EXPECT_EQ(fitted.pointSizeF(), std::trunc(fitted.pointSizeF())) << "whole points only";
    EXPECT_LE(box.height(), 16.0) << "the item's height less 4";
    // One point larger would not have fitted.
    QFont larger = fitted;
    larger.setPointSizeF(fitted.pointSizeF() + 1);
    // The height is counted in whole pixels, from the floor of the top to the ceiling of the
    // bottom.
    EXPECT_GT(std::ceil(QFontMetricsF(larger).tightBoundingRect("Tall Name").bottom())
            - std::floor(QFontMetricsF(larger).tightBoundingRect("Tall Name").top()),
        16.0);
    EXPECT_EQ(box.x(), 25.0);
    // The space left over is halved and rounded down: a box 15 high in an item of 20 starts at 2.
    EXPECT_EQ(box.y(), std::floor((20 - box.height()) / 2));
    EXPECT_EQ(view.width(), int(box.width() + 25.0)) << "the text's width plus 50";

    // An item too low for any text stops at one point instead of shrinking for ever.
    QKFontMenuItemView low(QRect(0, 0, 200, 3));
    low.updateTitle(QStringLiteral("Name"), big);
    EXPECT_EQ(low.titleView()->titleFont().pointSizeF(), 1.0);
}

TEST(FontMenuItem, AFontTheSystemCannotDrawFallsBackToTheSystemFontWithOneLogLine)
{
    LogCapture log;
    QKFontMenuItemView view(QRect(0, 0, 200, 32));
    QFont missing(QStringLiteral("No Such Family Ledgerwick"));
    missing.setPointSizeF(14);
    view.updateTitle(QStringLiteral("Missing"), missing);
    EXPECT_EQ(view.titleView()->titleFont().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // The fallback brings its own size, 13, and does not keep the 14 that was asked for.
    EXPECT_EQ(view.titleView()->titleFont().pointSizeF(), 13.0);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().startsWith(
        "Couldn't show the font menu title Missing in the font "));
    EXPECT_TRUE(log.lines.first().endsWith(".  Using the system font."));
}

TEST(FontMenuItem, EachItemShowsItsOwnFaceAndEveryViewIsAsWideAsTheWidestTitle)
{
    FontPopUp popUp;
    const QList<QAction*> actions = popUp.menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions.at(1)->isSeparator());
    // Titles are two points larger than the menu's font and then cut to whole points: 10.5 would
    // give 12.5 and so 12.
    const double size = popUp.menu->font().pointSizeF() + 2;
    EXPECT_EQ(popUp.viewOfItem(3)->titleView()->titleFont().family(), otherFamily());
    EXPECT_EQ(popUp.viewOfItem(2)->titleView()->titleFont().family(), anyFamily());
    EXPECT_EQ(popUp.viewOfItem(2)->titleView()->titleFont().pointSizeF(), std::trunc(size));
    EXPECT_TRUE(popUp.viewOfItem(2)->menuItem()->isChecked()) << "the current item carries the check mark";
    EXPECT_FALSE(popUp.viewOfItem(3)->menuItem()->isChecked());
    double widest = 0;
    // Index 1 is left out because it is the separator and has no view.
    for (int index : {0, 2, 3, 4})
        widest = std::max(widest, popUp.viewOfItem(index)->titleBoundingBox().right());
    for (int index : {0, 2, 3, 4})
        EXPECT_EQ(popUp.viewOfItem(index)->width(), int(widest));
}

TEST(FontMenuItem, OnlyAPressAndItsReleaseChooseAfterTheBlink)
{
    FontPopUp popUp;
    QSignalSpy activated(popUp.button, &QComboBox::activated);
    QKFontMenuItemView* view = popUp.viewOfItem(3);
    // This is what arrives when the button was pressed elsewhere and let go over the item.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::qWait(200); // longer than the blink a choice waits for
    EXPECT_EQ(activated.count(), 0) << "a release without a press on the same view chooses nothing";
    EXPECT_TRUE(popUp.menu->isVisible());

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_TRUE(view->blinkingSelection());
    EXPECT_EQ(activated.count(), 0) << "the choice waits for the blink";
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 1000));
    EXPECT_EQ(activated.first().first().toInt(), 3);
    EXPECT_EQ(popUp.button->currentIndex(), 3);
    EXPECT_FALSE(popUp.menu->isVisible()) << "the menu closes";
}

TEST(FontMenuItem, ReturnOrASpaceAfterAPauseChoosesTheHighlightedItemButASpaceWhileTypingDoesNot)
{
    FontPopUp popUp;
    QSignalSpy activated(popUp.button, &QComboBox::activated);
    QKFontMenuItemView* view = popUp.viewOfItem(4);
    popUp.menu->setActiveAction(view->menuItem());
    ASSERT_TRUE(view->isHighlighted());
    EXPECT_TRUE(view->selectionView()->isShown());
    EXPECT_FALSE(popUp.viewOfItem(2)->selectionView()->isShown());

    QTest::keyClick(view, Qt::Key_M);
    // These spaces follow the M at once, so they count as part of a typed name.
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::qWait(200); // longer than the blink a choice waits for
    EXPECT_EQ(activated.count(), 0) << "spaces close behind other keys belong to type-to-select";

    // Together with the 200 ms above, about 450 ms have passed since the last key.
    QTest::qWait(250); // the typing pause runs out
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 1000));
    EXPECT_EQ(popUp.button->currentIndex(), 4);

    // A second pop-up is needed because the first has made its choice. Item 2 is current at the
    // start, so ending at 0 shows that Return made the change.
    FontPopUp again;
    QSignalSpy chosen(again.button, &QComboBox::activated);
    QKFontMenuItemView* first = again.viewOfItem(0);
    again.menu->setActiveAction(first->menuItem());
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 1; }, 1000));
    EXPECT_EQ(again.button->currentIndex(), 0);
}
