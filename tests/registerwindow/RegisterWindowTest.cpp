#include "RegisterWindowFixture.h"
#include "register/accounts/LGRAccountCommands.h"

#include "app/LGRRecentDocuments.h"
#include "platform/LWNotificationCenter.h"
#include "interface/views/QKDrawer.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRDocumentLock.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "support/SheetInput.h"
#include "support/WindowWaits.h"

#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QStackedWidget>

namespace windowtest {
namespace {

const QList<FixtureAccount> twoAccounts = {
    { "Checking", false, { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" } } },
    { "Savings", true, { { 20240302, 500.0, "Bank" } } },
};

// A document whose current account is hidden opens with the hidden accounts listed and that account selected, the
// drawer open, the document among the recent ones and its opening finished only once the post-load step ran.
TEST_F(RegisterWindowTest, AHiddenCurrentAccountOpensListedAndSelectedWithTheDrawerOpen)
{
    const QString package = makeFixture("Hidden", twoAccounts, "Savings");
    ASSERT_TRUE(documentController().openDocumentAtPath(package));
    LGRRegisterWindow* window = registerWindow();
    ASSERT_TRUE(window);
    // The window is up, the register not yet filled: nothing in the menus can act meanwhile.
    EXPECT_EQ(document()->openingState(), LGROpeningState::Opening);
    EXPECT_FALSE(window->validateCommand("depositEntry_MenuItem").value());
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->controller()->postLoadDone(); }, 3000));

    LGRAccountsDocumentController* register_ = window->controller();
    EXPECT_EQ(document()->openingState(), LGROpeningState::Open);
    EXPECT_TRUE(register_->showHiddenAccounts());
    ASSERT_TRUE(register_->currentAccount());
    EXPECT_EQ(register_->currentAccount()->name(), QStringLiteral("Savings"));
    EXPECT_EQ(register_->entryOutlineViewController()->entries().size(), 1);
    EXPECT_TRUE(register_->accountsDrawerIsOpen());
    EXPECT_EQ(controller->documentController().window()->windowTitle(), QStringLiteral("Hidden:  Savings"));
    ASSERT_FALSE(controller->recentDocuments().records().isEmpty());
    EXPECT_EQ(controller->recentDocuments().records().first().path, package);
    // The register is the document's one window: its controls live in the shell's window.
    EXPECT_EQ(register_->window(), controller->documentController().window());
    EXPECT_EQ(register_->controls()->entryList_Outline()->window(), controller->documentController().window());
}

// An account with a password chosen in the drawer asks for it first; the register keeps the account it showed until
// the password is given, and Cancel leaves it there.
TEST_F(RegisterWindowTest, ALockedAccountChosenInTheDrawerAsksForItsPassword)
{
    LGRRegisterWindow* window = openWindow(makeFixture("LockedAccount", twoAccounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    const auto savings = account(QStringLiteral("Savings"));
    ASSERT_TRUE(savings);
    savings->setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    savings->authenticate(std::nullopt);
    ASSERT_FALSE(savings->authenticated());
    if (!register_->showHiddenAccounts())
        register_->toggleHiddenAccounts();
    register_->AccountsList_Redraw();

    VELMOutlineView* drawer = register_->controls()->accountsDrawer_Accounts_Outline();
    const int row = register_->accountsListModel()->rowOfAccount(savings.get());
    ASSERT_GE(row, 0);
    QTest::mouseClick(drawer->viewport(), Qt::LeftButton, {},
        drawer->visualRect(register_->accountsListModel()->index(row, 0)).center());
    LGRAccountAuthenticationSheet* prompt = LGRAccountCommands::of(*register_).authenticationSheet();
    ASSERT_TRUE(QTest::qWaitFor([prompt] { return prompt->isVisible(); }, 3000));
    EXPECT_EQ(register_->currentAccount()->name(), QStringLiteral("Checking"));
    prompt->Cancel_Button->click();
    ASSERT_TRUE(QTest::qWaitFor([prompt] { return !prompt->isVisible(); }, 3000));
    EXPECT_EQ(register_->currentAccount()->name(), QStringLiteral("Checking"));
    EXPECT_FALSE(savings->authenticated());
}

// A document with a password shows nothing of its accounts until the password is given, with the gate held; the right
// password runs the post-load step; Cancel closes it to the launch window even when closing would otherwise quit.
TEST_F(RegisterWindowTest, ALockedDocumentShowsNothingUntilItsPasswordIsGiven)
{
    const QString package = makeFixture("Locked", twoAccounts, "Checking", "secret");
    LGRPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    for (const bool cancel : { true, false }) {
        SCOPED_TRACE(cancel ? "cancelled" : "unlocked");
        ASSERT_TRUE(documentController().openDocumentAtPath(package));
        LGRRegisterWindow* window = registerWindow();
        ASSERT_TRUE(window);
        LGRDocumentLock* lock = window->documentLock();
        ASSERT_TRUE(QTest::qWaitFor([lock] { return lock->sheetIsOpen(); }, 3000));
        EXPECT_FALSE(window->controller()->postLoadDone());
        EXPECT_EQ(window->controller()->accountsListModel()->rowCount(), 0);
        EXPECT_FALSE(window->controller()->currentAccount());
        EXPECT_EQ(document()->canSaveOrSyncCount(), 1);
        if (cancel) {
            QTest::mouseClick(lock->authenticationSheet_Cancel_Button(), Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([this] { return launchWindowShown(); }, 3000));
            EXPECT_FALSE(document());
            continue;
        }
        QTest::keyClicks(lock->authenticationSheet_Password_Field(), QStringLiteral("secret"));
        QTest::mouseClick(lock->authenticationSheet_OK_Button(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->controller()->postLoadDone(); }, 3000));
        EXPECT_EQ(window->controller()->currentAccount()->name(), QStringLiteral("Checking"));
        EXPECT_EQ(window->controller()->accountsListModel()->rowCount(), 2);
        EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
    }
}

// A window the user maximised while the document was locked stays maximised when unlocking opens the accounts
// drawer: the drawer takes its room inside the window.
TEST_F(RegisterWindowTest, UnlockingKeepsTheMaximisedWindow)
{
    const QString package = makeFixture("Maximised", twoAccounts, "Checking", "secret");
    LGRPreferences::sharedPreferences()->setShowAccountsDrawer(true);
    ASSERT_TRUE(documentController().openDocumentAtPath(package));
    LGRRegisterWindow* window = registerWindow();
    ASSERT_TRUE(window);
    LGRDocumentLock* lock = window->documentLock();
    ASSERT_TRUE(QTest::qWaitFor([lock] { return lock->sheetIsOpen(); }, 3000));
    QMainWindow* shown = window->controller()->window();
    shown->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isMaximized(); }, 2000));
    QTest::keyClicks(lock->authenticationSheet_Password_Field(), QStringLiteral("secret"));
    QTest::keyClick(lock->authenticationSheet_Password_Field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->controller()->postLoadDone(); }, 3000));
    EXPECT_TRUE(window->controller()->accountsDrawerIsOpen());
    settle(80); // nothing may take the window out of its maximized state meanwhile
    EXPECT_TRUE(shown->isMaximized());
    // The document window serves the next tests too.
    shown->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([shown] { return !shown->isMaximized(); }, 2000));
}

// Closing the window shows the launch window a moment later, or quits when the preference says so; the frame the
// window had comes back with the next document.
TEST_F(RegisterWindowTest, ClosingShowsTheLaunchWindowOrQuitsAndTheFrameComesBack)
{
    const QString package = makeFixture("Closing", twoAccounts, "Checking");
    // The drawer would move the window to make room for itself.
    LGRPreferences::sharedPreferences()->setShowAccountsDrawer(false);
    for (const bool quit : { true, false }) {
        SCOPED_TRACE(quit ? "quit when closed" : "launch window");
        LGRPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quit);
        ASSERT_TRUE(openWindow(package));
        LGRDocumentWindow* shown = documentController().window();
        const QRect frame(40, 50, 720, 480);
        shown->setGeometry(frame);
        ASSERT_TRUE(lwtest::waitForSteadyGeometry(shown));
        const QRect placed = shown->geometry();
        QFile::remove(LGRPreferencesFilePath());
        shown->close();
        EXPECT_FALSE(document());
        EXPECT_FALSE(launchWindowShown()) << "not at once";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return quit ? QFile::exists(LGRPreferencesFilePath()) : launchWindowShown(); }, 3000));
        // The quit road writes the preferences file; the other shows the launch window.
        EXPECT_EQ(launchWindowShown(), !quit);
        EXPECT_EQ(QFile::exists(LGRPreferencesFilePath()), quit);
        ASSERT_TRUE(openWindow(package));
        // Kept larger than this screen, the frame comes back brought onto it.
        LGRDocumentWindow* again = documentController().window();
        const QRect screen = again->screen()->availableGeometry();
        if (screen.contains(placed)) {
            EXPECT_EQ(again->geometry(), placed);
        } else {
            EXPECT_EQ(again->geometry().top(), placed.top());
            EXPECT_GE(again->frameGeometry().left(), screen.left());
            EXPECT_LE(again->width(), placed.width());
        }
        ASSERT_TRUE(documentController().closeDocument());
        settle();
    }
}

// Menu items of the register, validated as the application's menus open: enabled and title by the window's state.
class RegisterWindowMenus : public RegisterWindowTest {
protected:
    // Checking's entries (100.00 and -30.00) resolved, against a statement of the amount given.
    void resolveCheckingAgainst(double statement)
    {
        const auto checking = account("Checking");
        for (const auto& entry : checking->entries())
            entry->setCleared(true);
        checking->setStatementBalance(statement);
    }
};

TEST_F(RegisterWindowMenus, ItemsFollowTheWindowsState)
{
    QList<FixtureAccount> accounts = twoAccounts;
    accounts[1].hidden = false;
    LGRRegisterWindow* window = openWindow(makeFixture("Menus", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    const auto shown = [&](const char* menuName) {
        QMenu* menu = controller->menuNamed(QLatin1String(menuName));
        Q_EMIT menu->aboutToShow();
        return menu;
    };
    struct Case {
        const char* what;
        std::function<void()> state;
        const char* menu;
        const char* item;
        bool enabled;
        const char* title; // empty: not checked
    };
    const auto selectBoth = [register_] {
        register_->entryOutlineViewController()->selectEntries(register_->entryOutlineViewController()->entries());
    };
    const QList<Case> cases = {
        { "a new deposit", {}, "entryMenu", "depositEntry_MenuItem", true, "" },
        { "a transfer between two accounts", {}, "entryMenu", "transferInEntry_MenuItem", true, "" },
        { "change with two selected", selectBoth, "entryMenu", "editEntry_MenuItem", true, "Change Entries..." },
        { "remove with two selected", selectBoth, "entryMenu", "deleteEntry_MenuItem", true, "Remove Entries" },
        { "duplicate needs one", selectBoth, "entryMenu", "duplicateEntry_MenuItem", false, "" },
        { "schedule edit outside the schedules tab", {}, "scheduleMenu", "schedule_Edit_MenuItem", false, "" },
        { "a new schedule", {}, "scheduleMenu", "schedule_Deposit_MenuItem", true, "" },
        { "drawer open", {}, "windowMenu", "toggleAccountsDrawer_MenuItem", true, "Hide Accounts" },
        { "sync", {}, "file_Menu", "sync_MenuItem", true, "" },
        { "no account: no new deposit", [register_] { register_->Account_Deselect(); }, "entryMenu",
            "depositEntry_MenuItem", false, "" },
        { "no account: no scheduled entries", [register_] { register_->Account_Deselect(); }, "scheduleMenu",
            "schedule_ScheduledEntries_MenuItem", false, "" },
        { "reopening after a sync", [this] { document()->setOpeningState(LGROpeningState::Reloading); }, "file_Menu", "sync_MenuItem", false,
            "" },
        { "reopening after a sync", [this] { document()->setOpeningState(LGROpeningState::Reloading); }, "windowMenu",
            "toggleAccountsDrawer_MenuItem", false, "" },
        // Reconciling needs the resolved balance to meet the statement to the cent.
        { "reconcile at a difference of 0.00", [this] { resolveCheckingAgainst(70.0); }, "account_Menu",
            "reconcileAccount_MenuItem", true, "" },
        { "reconcile at a difference of 0.01", [this] { resolveCheckingAgainst(70.01); }, "account_Menu",
            "reconcileAccount_MenuItem", false, "" },
        { "no reconciliation to reset yet", {}, "account_Menu", "resetReconciled_MenuItem", false, "" },
        { "print the register shown", {}, "file_Menu", "print_MenuItem", true, "" },
        { "nothing to print in the schedules tab",
            [register_] { register_->accountModeControlSelected(2); }, "file_Menu", "print_MenuItem", false, "" },
        { "no account: nothing to export", [register_] { register_->Account_Deselect(); }, "export_Menu",
            "export_QIF_MenuItem", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        register_->accountModeControlSelected(0);
        register_->selectAccount(account("Checking"));
        document()->setOpeningState(LGROpeningState::Open);
        register_->entryOutlineViewController()->selectEntries({ register_->entryOutlineViewController()->entries().first() });
        if (c.state)
            c.state();
        QMenu* menu = shown(c.menu);
        QAction* item = window->action(QLatin1String(c.item));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        if (*c.title) {
            EXPECT_EQ(item->text(), QLatin1String(c.title));
        }
        Q_EMIT menu->aboutToHide();
    }
    document()->setOpeningState(LGROpeningState::Open);
}

// Ctrl+"+" is the hidden key of a new deposit: without a current account it does nothing at all; with one, a deposit
// typed by keys alone is stored, shown selected with its balance, and the gate is down again.
TEST_F(RegisterWindowTest, KeyboardOnlyDepositThroughTheHiddenKey)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Keys", twoAccounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    LGREntrySheet* sheet = window->entrySheets()->sheets()->depositSheet;
    LGRDocumentWindow* shown = documentController().window();

    register_->Account_Deselect();
    const QString before = texts(document()->workingDatabasePath(), "SELECT count(*) FROM entries").value(0);
    QTest::keyClick(shown, Qt::Key_Plus, Qt::ControlModifier);
    QTest::qWait(100); // no sheet may open meanwhile
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
    EXPECT_FALSE(register_->editEntry());
    EXPECT_EQ(texts(document()->workingDatabasePath(), "SELECT count(*) FROM entries").value(0), before);

    register_->selectAccount(account("Checking"));
    activate();
    register_->controls()->entryList_Outline()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
    ASSERT_EQ(QApplication::focusWidget(), sheet->DatePicker->datePicker());
    lwtest::typeDate(sheet->DatePicker->datePicker(), QDate(2024, 3, 18));
    keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Amount_Field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.34"));
    keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Party_Box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Em"));
    EXPECT_EQ(sheet->Party_Box->text(), QStringLiteral("Employer"));
    keyTab();
    if (QApplication::focusWidget() == sheet->Party_Box)
        keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Description_Box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bonus"));
    keyTab();
    if (QApplication::focusWidget() == sheet->Description_Box)
        keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Category_Box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Income:Work"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (sheet->isVisible())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));

    EXPECT_EQ(workingNumber("SELECT count(*) FROM entries WHERE amount=12.34 AND date=20240318 "
                            "AND toFrom='Employer' AND description='Bonus'"),
        1);
    EXPECT_EQ(texts(document()->workingDatabasePath(),
                  "SELECT name FROM categories WHERE name IN ('Income','Work') ORDER BY name"),
        (QStringList { "Income", "Work" }));
    const auto selected = register_->entryOutlineViewController()->selectedEntry();
    ASSERT_TRUE(selected);
    EXPECT_DOUBLE_EQ(selected->amount(), 12.34);
    EXPECT_DOUBLE_EQ(selected->cachedRunningBalance(), 82.34);
    EXPECT_DOUBLE_EQ(workingNumber("SELECT balance FROM accounts WHERE name='Checking'"), 82.34);
}

// While the preferences window is open neither autosave nor sync may run; its closing gives the gate back once,
// however often it was announced.
TEST_F(RegisterWindowTest, ThePreferencesWindowHoldsTheGateWhileItIsOpen)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Preferences", twoAccounts, "Checking"));
    ASSERT_TRUE(window);
    LWNotificationCenter& centre = LWNotificationCenter::defaultCenter();
    centre.postNotificationName(QStringLiteral("LGRPreferencesWindowWillOpenNotification"), nullptr);
    centre.postNotificationName(QStringLiteral("LGRPreferencesWindowWillOpenNotification"), nullptr);
    EXPECT_EQ(document()->canSaveOrSyncCount(), 1);
    centre.postNotificationName(QStringLiteral("LGRPreferencesWindowDidCloseNotification"), nullptr);
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
    centre.postNotificationName(QStringLiteral("LGRPreferencesWindowDidCloseNotification"), nullptr);
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
}

// A double click on the due-entries badge of an account in the drawer opens the reminder sheet, the gate closed until
// the sheet ends; anywhere else on the row it edits the account.
TEST_F(RegisterWindowTest, ADoubleClickOnTheDrawersBadgeOpensTheReminderSheet)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Badge", twoAccounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    const auto checking = account("Checking");
    addDueSchedule("Checking");
    ASSERT_EQ(checking->numberOfPendingScheduledEntries(), 1);
    LGRAccountCommands& commands = LGRAccountCommands::of(*register_);

    VELMOutlineView* outline = register_->controls()->accountsDrawer_Accounts_Outline();
    const QRect row
        = outline->visualRect(register_->accountsListModel()->index(register_->accountsListModel()->rowOfAccount(checking.get()), 0));
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
    EXPECT_EQ(commands.editAccount(), checking) << "the account's settings sheet opens";
    ASSERT_TRUE(QTest::qWaitFor([&commands] { return commands.settingsSheet()->isVisible(); }, 3000));
    EXPECT_FALSE(window->reminderSheet() && window->reminderSheet()->isVisible());
    commands.AccountEditSheet_Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&commands] { return !commands.settingsSheet()->isVisible(); }, 3000));
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);

    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 6, row.center().y()));
    ASSERT_TRUE(window->reminderSheet());
    LGRScheduleReminderSheet* sheet = window->reminderSheet();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    EXPECT_EQ(document()->canSaveOrSyncCount(), 1);
    EXPECT_FALSE(commands.editAccount()) << "the badge does not edit the account";
    sheet->cancel();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
}

// The drawer's picture of an account shows the count of its due entries as it stands: after a schedule is added, when
// the day moves on, once the reminder sheet enters them, and after the schedule is removed.
TEST_F(RegisterWindowTest, TheDrawersBadgeFollowsTheDueCount)
{
    LGRRegisterWindow* window = openWindow(makeFixture("BadgeCount", twoAccounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    const auto checking = account("Checking");
    LGRAccountsListModel* model = register_->accountsListModel();
    const auto picture
        = [&] { return model->index(model->rowOfAccount(checking.get()), 0).data(Qt::DecorationRole).value<QImage>(); };
    const QImage none = picture();

    const auto rent = addMonthlyRent("Checking"); // 1 March, due on the 20th
    ASSERT_EQ(checking->numberOfPendingScheduledEntries(), 1);
    const QImage one = picture();
    EXPECT_NE(one, none) << "a badge for the due entry";

    LWClock::setFixedNow(QDateTime(QDate(2024, 4, 2), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(checking->numberOfPendingScheduledEntries(), 2);
    EXPECT_NE(picture(), one) << "1 April is due as well";

    VELMOutlineView* outline = register_->controls()->accountsDrawer_Accounts_Outline();
    const QRect row = outline->visualRect(model->index(model->rowOfAccount(checking.get()), 0));
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 6, row.center().y()));
    LGRScheduleReminderSheet* sheet = window->reminderSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    ASSERT_TRUE(sheet->ok()) << "both occurrences are marked to be entered";
    ASSERT_EQ(checking->numberOfPendingScheduledEntries(), 0);
    EXPECT_EQ(picture(), none) << "nothing due once both are entered";

    LWClock::setFixedNow(QDateTime(QDate(2024, 5, 2), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(checking->numberOfPendingScheduledEntries(), 1);
    EXPECT_EQ(picture(), one) << "1 May is due";

    checking->removeSchedule(rent);
    EXPECT_EQ(picture(), none);
}

// A statement balance typed in the reconcile tab and not yet taken (its pause still running) is in the package once
// the application quits.
TEST_F(RegisterWindowTest, AStatementBalanceTypedButNotTakenIsStoredOnQuit)
{
    const QString package = makeFixture("Statement", twoAccounts, "Checking");
    LGRRegisterWindow* window = openWindow(package);
    ASSERT_TRUE(window);
    window->controller()->accountModeControlSelected(1);
    QLineEdit* field = window->reconcileTab()->reconcile_Statement_StatementBalance_Field;
    ASSERT_TRUE(field->isVisible());
    EXPECT_TRUE(window->controller()->controls()->reconcileList_Outline()->isVisible()) << "the tab shows its list";
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("70.00"));
    ASSERT_TRUE(window->reconcileTab()->statementUpdatePending());
    controller->quit();
    settle();
    EXPECT_EQ(packageTexts(package, "SELECT statementBalance FROM accounts WHERE name='Checking'"),
        QStringList { "70.0" });
}

// A schedule made through the schedules tab's button and sheet lands on disk and in the tab's table, selected.
TEST_F(RegisterWindowTest, AScheduleMadeThroughTheTabLandsOnDisk)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Schedules", twoAccounts, "Checking"));
    ASSERT_TRUE(window);
    window->controller()->accountModeControlSelected(2);
    ASSERT_EQ(window->controller()->controls()->mainTabView()->currentIndex(), 2);
    QTest::mouseClick(window->scheduleButton("schedule_Debit_Button"), Qt::LeftButton);
    LGRScheduleSheet* sheet = window->scheduleSheets()->debitSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    EXPECT_EQ(document()->canSaveOrSyncCount(), 1);
    sheet->controls->Amount_Field->setFocus();
    sheet->controls->Amount_Field->selectAll();
    QTest::keyClicks(sheet->controls->Amount_Field, QStringLiteral("45.00"));
    sheet->controls->Party_Box->setText(QStringLiteral("Landlord"));
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));

    EXPECT_EQ(workingNumber("SELECT count(*) FROM schedules WHERE amount=-45.0 AND toFrom='Landlord' "
                            "AND repeatIntervalType=4 AND date=20240320"),
        1);
    ASSERT_EQ(window->scheduleModel()->rowCount(), 1);
    ASSERT_TRUE(window->scheduleModel()->selectedSchedule());
    EXPECT_EQ(window->scheduleModel()->selectedSchedule()->toFrom(), QStringLiteral("Landlord"));
    EXPECT_TRUE(window->scheduleButton("schedule_Edit_Button")->isEnabled());
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
}

} // namespace
} // namespace windowtest
