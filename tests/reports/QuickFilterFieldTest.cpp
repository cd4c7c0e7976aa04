/*
 * Sends key events to a quick filter field and checks which of them it handles itself: Down opens
 * the search menu, Ctrl+Backspace erases from the start of the text to the cursor, and other keys
 * edit normally. The fixture puts the field in a shown window beside an action on the same
 * Ctrl+Backspace keys, and waits for exposure before giving the field focus. The tests then read
 * back the text, the menu's visibility and the action's trigger count.
 */
#include "support/QtPrinters.h"

#include "reports/LGRQuickFilterField.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class QuickFilterFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = new LGRQuickFilterField(&window);
        menu = new QMenu(&window);
        menu->addAction(QStringLiteral("Uncleared Entries"));
        field->setSearchMenu(menu);
        // A window command on the same keys must not run when the field takes them.
        shortcut = new QAction(&window);
        shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
        window.addAction(shortcut);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
    }

    QWidget window;
    LGRQuickFilterField* field = nullptr;
    QMenu* menu = nullptr;
    QAction* shortcut = nullptr;
};

TEST_F(QuickFilterFieldTest, DownOpensTheMenu)
{
    QTest::keyClicks(field, QStringLiteral("rent"));
    // With Shift held, Down is not the menu key, so the menu must still be closed before the plain
    // Down.
    QTest::keyClick(field, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_FALSE(menu->isVisible());
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    EXPECT_EQ(field->text(), QStringLiteral("rent"));
}

TEST_F(QuickFilterFieldTest, CtrlBackspaceErasesToTheStart)
{
    int triggered = 0;
    QObject::connect(shortcut, &QAction::triggered, [&] { ++triggered; });
    struct Case {
        int cursor;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    };
    const Case cases[] = {
        { 9, Qt::ControlModifier, " march" }, // inside the text: what is before the cursor goes
        { 0, Qt::ControlModifier, "groceries march" }, // at the start nothing goes
        { 15, Qt::ControlModifier, "" },
        { 15, Qt::NoModifier, "groceries marc" }, // a plain Backspace erases one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        field->setText(QStringLiteral("groceries march"));
        field->setCursorPosition(c.cursor);
        QTest::keyClick(field, Qt::Key_Backspace, c.modifiers);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.after));
    }
    // Counted over all four cases, so the window action must stay silent even at cursor 0, where
    // the field has nothing to erase.
    EXPECT_EQ(triggered, 0);
    // Other keys edit as in a plain field.
    field->setText(QStringLiteral("ab"));
    field->setCursorPosition(1);
    QTest::keyClicks(field, QStringLiteral("x"));
    // Typing at cursor 1 gives "axb"; End and Shift+Left then select "b", and Delete leaves "ax".
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("ax"));
}

} // namespace
