// The check box that governs a group of controls, and the button that takes no clicks.
#include "interface/controls/LGRReconcileStatementInfoUnclickableButton.h"
#include "interface/controls/QKEnableControlsButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Three ways of changing the state run in turn, setState, a mouse click and the space bar, and
// after each the listed controls, the focus and the stacking are read again.
TEST(EnableControlsButton, ControlsFocusAndStackingFollowTheStateHoweverItIsSet)
{
    QWidget window;
    auto* button = new QKEnableControlsButton(QStringLiteral("Check #:"), &window);
    auto* number = new QLineEdit(&window);
    auto* memo = new QLineEdit(&window);
    auto* cover = new QWidget(&window);
    button->setGeometry(10, 10, 100, 20);
    number->setGeometry(120, 10, 80, 20);
    memo->setGeometry(120, 40, 80, 20);
    cover->setGeometry(0, 0, 50, 50);
    button->setControlsToEnableWhenOn({ number, memo });
    EXPECT_FALSE(number->isEnabled()) << "off at once";
    EXPECT_FALSE(memo->isEnabled());
    button->setViewToSetAsFirstResponderWhenOn(number);
    button->setViewToMoveBehindWhenOn(cover);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // From code, as a sheet filling its controls does: the same as a click, focus included.
    button->setState(1);
    EXPECT_TRUE(number->isEnabled());
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_EQ(window.focusWidget(), number);
    // Qt keeps the children of a widget in stacking order, the lowest first. One index less than
    // the cover therefore means directly beneath it, and the last place means on top of every
    // sibling.
    const QObjectList& order = window.children();
    EXPECT_EQ(order.indexOf(button) + 1, order.indexOf(cover)) << "just below the view while on";

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->state(), 0);
    EXPECT_FALSE(number->isEnabled());
    EXPECT_EQ(window.children().constLast(), button) << "above its siblings while off";

    // A focus view that takes no focus leaves the focus where it was.
    memo->setFocusPolicy(Qt::NoFocus);
    button->setViewToSetAsFirstResponderWhenOn(memo);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(button->state(), 1) << "the space bar turns it on";
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_EQ(window.focusWidget(), button);

    // The list is emptied while the button is on and memo enabled, so turning it off has nothing
    // left to disable.
    button->setControlsToEnableWhenOn({});
    button->setState(0);
    EXPECT_TRUE(memo->isEnabled()) << "a control no longer listed is left alone";
}

// Both buttons have the same geometry and the title is created second, so it covers the other one
// completely.
TEST(UnclickableButton, ClicksAndKeysPassWhileItCanHoldTheFocus)
{
    QWidget window;
    auto* behind = new QPushButton(QStringLiteral("Behind"), &window);
    behind->setGeometry(0, 0, 200, 40);
    auto* title = new LGRReconcileStatementInfoUnclickableButton(QStringLiteral("Statement Information"), &window);
    title->setGeometry(0, 0, 200, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy pressed(title, &QAbstractButton::clicked);
    QSignalSpy reached(behind, &QAbstractButton::clicked);

    // The click goes to the native window, so Qt itself looks for the widget under the point (100,
    // 20). Sent straight to title, it would skip that search and prove nothing about the button
    // behind.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(title->isDown());
    EXPECT_EQ(reached.count(), 1) << "the click reaches what lies behind";

    // hasFocus() is true only in the active window, so activation has to be complete before the
    // focus is checked.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    title->setFocus();
    EXPECT_TRUE(title->hasFocus());
    QTest::keyClick(title, Qt::Key_Space);
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 0);
    title->setEnabled(false);
    EXPECT_FALSE(title->hasFocus()) << "a disabled button lets the focus go";
}
