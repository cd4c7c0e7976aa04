/*
 * Tests the pop-up button and its corner variant: selection by index and tag, opening by key and
 * mouse, choosing by typed letters, accessibility, and clicks passed through to the view behind.
 * Where a menu is expected to open, a timer that closes it is started first, since an open menu
 * would take the events that follow. Openings are counted through the signal sent before the menu
 * shows, so a test can also prove that none opened.
 */
#include "interface/controls/VELMPopUpButton.h"

#include <QAccessible>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Closes the next menu that opens.
void closeNextMenu()
{
    // With no menu open the callback does nothing, so it can also be queued as a guard where none
    // should appear.
    QTimer::singleShot(50, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
}

} // namespace

TEST(KitPopUpButton, SelectionByIndexAndTagAndARefilledMenuAnswersNothing)
{
    VELMPopUpButton button;
    EXPECT_EQ(button.selectedTag(), -1);
    EXPECT_EQ(button.lastItem(), nullptr);
    VELMPopUpButton::setTagOfItem(button.addItemWithTitle("Checking"), 10);
    VELMPopUpButton::setTagOfItem(button.addItemWithTitle("Savings"), 20);
    // A null item is ignored, so the count stays 2.
    button.addItem(nullptr);
    EXPECT_EQ(button.itemMenu()->actions().size(), 2);
    // A null title still makes an item, with empty text. It is the third, at index 2, which makes
    // index 3 below the first one past the end.
    EXPECT_EQ(button.addItemWithTitle(QString())->text(), "");
    button.selectItemWithTag(20);
    EXPECT_EQ(button.selectedItemIndex(), 1);
    EXPECT_EQ(button.text(), "Savings");
    EXPECT_TRUE(button.selectedItem()->isChecked());
    button.selectItemAtIndex(3);
    EXPECT_EQ(button.selectedItemIndex(), 1) << "an index past the items changes nothing";
    // An unknown tag clears the selection and the check mark, whereas an index past the end left
    // both alone.
    button.selectItemWithTag(99);
    EXPECT_EQ(button.selectedItemIndex(), -1);
    EXPECT_EQ(button.text(), "Savings") << "the title stays";
    EXPECT_FALSE(button.itemMenu()->actions().at(1)->isChecked());

    button.selectItemAtIndex(1);
    // Index 1 was selected before the refill. It must not carry over to the new list, where it
    // would point at Card.
    button.removeAllItems();
    button.addItemWithTitle("Cash");
    button.addItemWithTitle("Card");
    EXPECT_EQ(button.selectedItem(), nullptr) << "nobody chose an item of the new list";
    EXPECT_EQ(button.selectedItemIndex(), -1);
}

TEST(KitPopUpButton, KeysOpenTheMenuOverTheButtonOrBelowIt)
{
    QWidget window;
    auto* button = new VELMPopUpButton(&window);
    button->setGeometry(20, 20, 120, 24);
    button->addItemWithTitle("One");
    button->addItemWithTitle("Two");
    button->selectItemAtIndex(1);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    // Key events need a focused button, and focus needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    int shown = 0;
    QObject::connect(button, &VELMPopUpButton::menuAboutToShow, [&] { ++shown; });

    // Each key opens the menu once, so each gets its own closing timer and the count ends at 3.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Up, Qt::Key_Down}) {
        closeNextMenu();
        QTest::keyClick(button, key);
    }
    EXPECT_EQ(shown, 3);
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(shown, 3) << "a right click shows nothing";

    QAction* under = nullptr;
    // The out parameter names the item to lay over the button. As a pop-up that is the selected
    // item, at the button's top left corner; as a pull-down there is none, and the menu starts 4
    // pixels under the button, at y 28 for a height of 24. The offset is added to that point, and
    // null may be passed when the item is not wanted.
    EXPECT_EQ(button->menuPosition(&under), button->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(under, button->selectedItem());
    button->setPullsDown(true);
    const QPoint plain = button->menuPosition(&under);
    EXPECT_EQ(under, nullptr);
    EXPECT_EQ(plain, button->mapToGlobal(QPoint(0, button->height() + 4)));
    button->setPullDownOffset(QPointF(10, 0));
    EXPECT_EQ(button->menuPosition(nullptr), plain + QPoint(10, 0));

    button->setEnabled(false);
    closeNextMenu();
    QTest::keyClick(button, Qt::Key_Space);
    // The wait of 80 ms is longer than the 50 ms timer, so the guard has run before the test ends.
    QTest::qWait(80); // no menu may open meanwhile
    EXPECT_EQ(shown, 3) << "a disabled button ignores keys";
}

// Letters choose the item whose title they begin, spaces among them too, and never open the menu that would take the
// keys after them; Return is the window's, for its default button.
TEST(KitPopUpButton, TypedLettersChooseAnItemAndReturnAnswersTheWindow)
{
    // A dialog is used because it is what hands Return to its default button.
    QDialog window;
    auto* button = new VELMPopUpButton(&window);
    button->setGeometry(20, 20, 120, 24);
    VELMPopUpButton::setTagOfItem(button->addItemWithTitle("To:"), 0);
    VELMPopUpButton::setTagOfItem(button->addItemWithTitle("To Account:"), 1);
    button->selectItemAtIndex(0);
    auto* ok = new QPushButton("OK", &window);
    ok->setGeometry(20, 60, 80, 24);
    ok->setDefault(true);
    int shown = 0;
    int answered = 0;
    QObject::connect(button, &VELMPopUpButton::menuAboutToShow, [&] { ++shown; });
    QObject::connect(button->itemMenu(), &QMenu::triggered,
        [&](QAction* item) { button->selectItemAtIndex(int(button->itemMenu()->actions().indexOf(item))); });
    QObject::connect(ok, &QPushButton::clicked, [&] { ++answered; });
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();

    // Shift pressed for a capital on the way is part of the title being typed, not its end.
    QTest::keyClicks(button, "to");
    // Shift is sent as a key of its own without text, as a keyboard does; a plain key click would
    // skip that step.
    QTest::sendKeyEvent(QTest::Press, button, Qt::Key_Shift, QString(), Qt::NoModifier);
    // Space opens the menu when nothing is being typed. Here it must extend the text instead: "to"
    // fits both items, and only "to a" singles out the second, whose tag is 1.
    QTest::sendKeyEvent(QTest::Click, button, Qt::Key_Space, QStringLiteral(" "), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, button, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Release, button, Qt::Key_Shift, QString(), Qt::ShiftModifier);
    EXPECT_EQ(button->selectedTag(), 1);
    // The spaces in this text are a further check that none of them opens the menu.
    QTest::keyClicks(button, "nd some more");
    EXPECT_EQ(button->selectedTag(), 1) << "letters that begin no item choose nothing";
    EXPECT_EQ(shown, 0) << "no menu opened to take the keys";
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(shown, 0);
}

TEST(KitPopUpButton, AccessibleRoleAndValue)
{
    VELMPopUpButton button;
    button.addItemWithTitle("Monthly");
    button.addItemWithTitle("Weekly");
    button.selectItemAtIndex(1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(accessible->text(QAccessible::Value), "Weekly");
    // Index -1 clears the selection, unlike an index past the end, and the accessible value
    // follows the selection.
    button.selectItemAtIndex(-1);
    EXPECT_EQ(accessible->text(QAccessible::Value), "");
}

namespace {
// Stands behind the corner button and counts the presses that get through. Not calling the base
// class keeps the event accepted here, so it goes no further up.
struct PressCounter : QWidget {
    using QWidget::QWidget;
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
} // namespace

TEST(KitPopUpButton, ACornerButtonFadesAndLetsClicksThroughWhileAResizeCursorShows)
{
    QWidget window;
    auto* behind = new PressCounter(&window);
    behind->setGeometry(0, 0, 200, 200);
    // Created after the view behind it, the button lies on top and would normally take the click.
    auto* button = new QKCornerViewPopUpButton(&window);
    button->setGeometry(180, 180, 16, 16);
    button->addItemWithTitle("Columns");
    window.setGeometry(100, 100, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int shown = 0;
    QObject::connect(button, &VELMPopUpButton::menuAboutToShow, [&] { ++shown; });
    QEnterEvent enter(QPointF(4, 4), QPointF(184, 184), button->mapToGlobal(QPointF(4, 4)));

    // The cursor has to be set before the enter event, since the button decides on fading when the
    // pointer comes in. Override cursors form a stack for the whole application, so this one is
    // taken off again below.
    QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->targetAlpha(), 0.0);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(behind->presses, 1) << "the click reaches the view behind";
    QGuiApplication::restoreOverrideCursor();

    QTest::mouseMove(button, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(185, 185), button->mapToGlobal(QPointF(5, 5)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The pointer never left the button, so no second enter event comes; the move is what makes it
    // look at the cursor again and fade back in.
    QCoreApplication::sendEvent(button, &move);
    EXPECT_EQ(button->targetAlpha(), 1.0);
    closeNextMenu();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(shown, 1) << "under the arrow it is an ordinary pop-up";
    EXPECT_EQ(behind->presses, 1);
}
