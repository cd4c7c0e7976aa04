/*
 * Runs LGRMenuValidator against a real window, menu bar and shortcuts. The validator asks for the
 * state through a callback, so a test changes the shared `state`, then opens a menu or presses a
 * key and looks at the items or counts the triggered signals. Shortcuts are delivered to an active
 * window, which is why SetUp waits for one. The main menu is registered globally and has to be
 * taken back after each test.
 */
#include "MenuStates.h"
#include "interface/controls/LGRSheetControls.h"
#include "register/LGRMenuValidator.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A register window stand-in: a menu bar with File and Entry menus, and the window's hidden new-deposit key.
class MenuValidatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = menutest::ready();

        window.menuBar()->addMenu(QStringLiteral("Ledgerwick"));
        fileMenu = window.menuBar()->addMenu(QStringLiteral("File"));
        entryMenu = window.menuBar()->addMenu(QStringLiteral("Entry"));
        deposit = item(entryMenu, "New Deposit", 0, QKeySequence(Qt::CTRL | Qt::Key_D));
        remove = item(entryMenu, "Remove Entry", 11, QKeySequence(Qt::CTRL | Qt::Key_Backspace));
        // The callback returns a copy of the member as it is at that moment, so changes made by a
        // test count from the next validation on.
        validator = std::make_unique<LGRMenuValidator>([this] { return state; });
        validator->addMenu(entryMenu, LGRMenu::entry);
        const LGRMenuValidator::HiddenKeys keys = validator->addHiddenKeys(&window);
        hiddenDeposit = keys.deposit;
        hiddenScheduledDeposit = keys.scheduledDeposit;
        // Needed for the calls that find a main menu item by its title, such as holding the Entry
        // menu during a sheet.
        LGRSetMainMenu(window.menuBar());

        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // Restores the Entry menu while the main menu is still registered, in case a test stopped
        // before doing so itself. The registration is then cleared because the menu bar dies with
        // the window.
        LGRRestoreMainMenuItem(QStringLiteral("Entry"));
        LGRSetMainMenu(nullptr);
    }
    QAction* item(QMenu* menu, const char* title, int tag, const QKeySequence& keys)
    {
        QAction* action = menu->addAction(QString::fromUtf8(title));
        // The tag, together with the menu it was registered under, tells the validator which rule
        // applies.
        LGRMenuValidator::setTagOfAction(action, tag);
        action->setShortcut(keys);
        return action;
    }
    // Opens the menu as the user would, reads what it shows, and closes it again.
    template <typename Read> void whileOpen(QMenu* menu, Read read)
    {
        // popup returns at once, unlike exec, so the items can be read while the menu is open.
        menu->popup(window.geometry().center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        read();
        menu->hide();
    }

    LGRMenuValidationState state;
    QMainWindow window;
    QMenu* fileMenu = nullptr;
    QMenu* entryMenu = nullptr;
    QAction* deposit = nullptr;
    QAction* remove = nullptr;
    QAction* hiddenDeposit = nullptr;
    QAction* hiddenScheduledDeposit = nullptr;
    // Declared last and so destroyed first, while the window and menus it works on still exist.
    std::unique_ptr<LGRMenuValidator> validator;
};

TEST_F(MenuValidatorTest, OpeningTheMenuValidatesItsItemsAndClosingGivesThemBack)
{
    state.selectedEntryCount = 2;
    state.listSelectionCount = 2;
    state.account = false; // deposit needs an account
    whileOpen(entryMenu, [&] {
        EXPECT_FALSE(deposit->isEnabled());
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_EQ(remove->text(), QStringLiteral("Remove Entries"));
    });
    EXPECT_TRUE(deposit->isEnabled()); // so its shortcut still reaches the validator

    // Items added after registration are validated too.
    QAction* later = item(entryMenu, "Change", 10, QKeySequence());
    state.selectedEntryCount = 0;
    state.listSelectionCount = 0;
    whileOpen(entryMenu, [&] { EXPECT_FALSE(later->isEnabled()); });
}

TEST_F(MenuValidatorTest, ShortcutsFireOnlyWhenTheirItemCould)
{
    // The spies count actions that really fired, which is the point here: a refused key leaves its
    // action enabled but sends no signal.
    QSignalSpy hidden(hiddenDeposit, &QAction::triggered);
    QSignalSpy hiddenScheduled(hiddenScheduledDeposit, &QAction::triggered);
    QSignalSpy menuDeposit(deposit, &QAction::triggered);

    // Without a current account the new-deposit keys do nothing.
    state.account = false;
    state.view = LGRRegisterView::allAccounts;
    state.mode = 10;
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_EQ(hiddenScheduled.count(), 0);
    EXPECT_EQ(menuDeposit.count(), 0);
    // The refusal must not disable the action, or the same key could not get through once the
    // state allows it again.
    EXPECT_TRUE(hiddenDeposit->isEnabled());

    state.account = true;
    state.view = LGRRegisterView::singleAccount;
    state.mode = 0;
    // The same three keys now fire once each, with no menu opened in between, so the state is
    // checked at the key press itself.
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(hiddenScheduled.count(), 1);
    EXPECT_EQ(menuDeposit.count(), 1);

    // A modal window up: the scheduled deposit waits, the plain deposit does not ask about it.
    state.modal = true;
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(hiddenScheduled.count(), 1);
    EXPECT_EQ(hidden.count(), 2);
    // Cleared so that the refusal below can come from the reopening alone.
    state.modal = false;

    // While the document reopens after a sync nothing fires.
    state.openingState = LGROpeningState::Reloading;
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(hidden.count(), 2);
}

TEST_F(MenuValidatorTest, AMenuHeldDisabledDuringASheetKeepsItsItemsFromActing)
{
    QSignalSpy menuDeposit(deposit, &QAction::triggered);
    LGRSaveAndDisableMainMenuItem(QStringLiteral("Entry"));
    ASSERT_FALSE(LGRMainMenuAutoenablesItems());

    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(menuDeposit.count(), 0);
    // Without an account a validation would disable the deposit item. It stays enabled below,
    // which shows that the pass skipped the held menu.
    state.account = false;
    validator->validateMenu(entryMenu); // a validation pass leaves the held menu alone
    EXPECT_FALSE(entryMenu->menuAction()->isEnabled());
    EXPECT_TRUE(deposit->isEnabled());
    // Put back so that the key can fire again once the menu is restored; the count of 1 then comes
    // from that last press.
    state.account = true;

    LGRRestoreMainMenuItem(QStringLiteral("Entry"));
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(menuDeposit.count(), 1);
}

} // namespace
