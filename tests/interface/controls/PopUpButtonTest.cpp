/*
 * Tests the combo box with its own type selection: letters are collected, and after a short pause
 * one search picks an item and sends one activation. A small window fixture counts these
 * activations, so the tests can tell a late or repeated choice from a single one. The switch for
 * this behaviour lives in the user defaults, shared by all tests here, and must be on again when a
 * test ends.
 */
#include "interface/controls/QKPopUpButton.h"
#include "platform/LWUserDefaults.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window is declared before the button because the button's initializer uses it as parent; the
// window also deletes the button.
struct PopUpWindow {
    QWidget window;
    QKPopUpButton* button = new QKPopUpButton(&window);
    int performed = 0;
    int performedIndex = -1;
    PopUpWindow(const QStringList& items)
    {
        button->addItems(items);
        button->setCurrentIndex(0);
        // This signal follows a user's choice and not a change of index from code, so the setup
        // above is not counted.
        QObject::connect(button, &QComboBox::activated, [this](int i) {
            ++performed;
            performedIndex = i;
        });
        window.resize(200, 60);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }
};

} // namespace

TEST(PopUpButton, TypedLettersWithinThePauseSelectOneItemOnce)
{
    // Case is ignored in the search: "ca" fits both Cash and cable, and the first in the list
    // wins.
    PopUpWindow w({"Bank", "Cash", "cable"});
    QTest::keyClick(w.button, Qt::Key_C);
    QTest::qWait(100); // a person's pace between two letters, well within the pause
    QTest::keyClick(w.button, Qt::Key_A);
    EXPECT_EQ(w.button->currentIndex(), 0) << "nothing before the pause";
    EXPECT_EQ(w.button->typeSelection(), "ca");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.performed > 0; }, 1000));
    // A search started per letter would show up here as a second activation.
    QTest::qWait(300); // no second choice may follow
    EXPECT_EQ(w.performed, 1);
    EXPECT_EQ(w.button->currentText(), "Cash");

    // The accessible value is the selected title.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w.button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible->text(QAccessible::Value), "Cash");

    // Shift pressed on the way to a capital is part of the name being typed, not its end.
    QTest::keyClick(w.button, Qt::Key_Escape);
    QTest::keyClick(w.button, Qt::Key_C);
    QTest::sendKeyEvent(QTest::Press, w.button, Qt::Key_Shift, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, w.button, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Release, w.button, Qt::Key_Shift, QString(), Qt::ShiftModifier);
    // The typed text keeps its case, although the search ignores it.
    EXPECT_EQ(w.button->typeSelection(), "cA");

    // Escape forgets the typed text; a new search starts from nothing.
    QTest::keyClick(w.button, Qt::Key_Escape);
    EXPECT_EQ(w.button->typeSelection(), "");
    QTest::keyClick(w.button, Qt::Key_B);
    // Runs the search at once instead of waiting for the pause.
    w.button->typeSelect();
    EXPECT_EQ(w.button->currentText(), "Bank");
}

TEST(PopUpButton, PullDownsNeverPickTheirTitle)
{
    PopUpWindow w({"Actions", "Add", "Remove"});
    w.button->setPullsDown(true);
    // Only the title at index 0 begins with "ac", Add having "ad", so a pull-down must find
    // nothing.
    QTest::keyClicks(w.button, "ac");
    w.button->typeSelect();
    EXPECT_EQ(w.performed, 0);
    // The pause started by the keys may still end after the direct call, so its search is awaited
    // too.
    QTest::qWait(300); // nor after the pause
    EXPECT_EQ(w.performed, 0);
    EXPECT_EQ(w.button->currentIndex(), 0);
}

TEST(PopUpButton, TurningTheDefaultsKeyOffAtRunTimeGivesQtsSearch)
{
    PopUpWindow w({"Bank", "Cash", "cable"});
    ASSERT_TRUE(QKPopUpButton::useCustomTypeSelectionDelay());
    // The key is read at each use: the button already exists and still follows the change.
    LWUserDefaults::standardUserDefaults().setBoolForKey(false, "QKPopUpButtonUseCustomTypeSelectionDelay");
    EXPECT_FALSE(QKPopUpButton::useCustomTypeSelectionDelay());
    QTest::keyClick(w.button, Qt::Key_C);
    EXPECT_EQ(w.button->currentText(), "Cash") << "Qt's own search answers at once";
    // Keys given to Qt's search are not collected here as well.
    EXPECT_EQ(w.button->typeSelection(), "");
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, "QKPopUpButtonUseCustomTypeSelectionDelay");
    EXPECT_TRUE(QKPopUpButton::useCustomTypeSelectionDelay());
    LWUserDefaults::standardUserDefaults().removeObjectForKey("QKPopUpButtonUseCustomTypeSelectionDelay");
    EXPECT_FALSE(QKPopUpButton::useCustomTypeSelectionDelay()) << "a removed value reads as off";
    // Removing the value reads as off, so it is set once more; the other tests depend on the
    // delayed search.
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, "QKPopUpButtonUseCustomTypeSelectionDelay");
}

TEST(PopUpButton, TagsRepresentedObjectsAndMenus)
{
    QKPopUpButton button;
    button.addItemWithTag("Checking", 3, "acct-1");
    button.addItemWithTag("Savings", 7, "acct-2");
    EXPECT_EQ(button.indexOfItemWithTag(7), 1);
    // A tag no item has gives -1 and not the nearest item.
    EXPECT_EQ(button.indexOfItemWithTag(9), -1);
    button.selectItemWithRepresentedObject("acct-2");
    EXPECT_EQ(button.selectedRepresentedObject(), QVariant("acct-2"));
    button.selectItemWithRepresentedObject("nobody");
    EXPECT_EQ(button.currentIndex(), 1) << "an object no item carries keeps the selection";

    QMenu menu;
    EXPECT_EQ(VELMNSMenuAdditions::lastItem(&menu), nullptr);
    auto* a = new QAction("A", &menu);
    auto* b = new QAction("B", &menu);
    // The actions are children of the menu, which therefore deletes them even after they are taken
    // off its list.
    VELMNSMenuAdditions::setItems(&menu, {a, b});
    EXPECT_EQ(VELMNSMenuAdditions::lastItem(&menu), b);
    VELMNSMenuAdditions::setItems(&menu, {});
    EXPECT_TRUE(menu.actions().isEmpty());
}
