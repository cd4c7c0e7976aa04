// The register's commands as a person reaches them: through the application's menus by keys and mouse, the buttons
// and the lists of the window.
#include "RegisterWindowFixture.h"

#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRFilter.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/accounts/LGRFolderSheets.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/schedules/LGRScheduleReminderDataSource.h"
#include "register/schedules/LGRScheduleReminderSheet.h"
#include "interface/views/VELMTableView.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRReconcileTabController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace windowtest {
namespace {

const QList<FixtureAccount> reachAccounts = {
    { "Checking", false,
        { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" }, { 20240307, -12.5, "Cafe" } } },
    { "Savings", false, { { 20240302, 500.0, "Bank" } } },
};

class RegisterReach : public RegisterWindowTest {
protected:
    LGRAccountsDocumentController* register_() { return registerWindow()->controller(); }
    LGRFolderSheets* folders() { return register_()->findChild<LGRFolderSheets*>(); }

    // Whether the item is enabled as its menu opens.
    bool offered(const char* menuName, const char* itemName)
    {
        QMenu* menu = controller->menuNamed(QLatin1String(menuName));
        menu->popup(documentController().window()->mapToGlobal(QPoint(30, 30)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        const bool enabled = registerWindow()->action(QLatin1String(itemName))->isEnabled();
        closeMenus();
        return enabled;
    }
    // The centre of the cell of a list's column at a row, in its viewport.
    static QPoint cellCentre(LGRAccountEntryOutlineViewController* list, int row, const QString& column)
    {
        LGRAccountEntryOutlineView* view = list->outlineView();
        const int logical = list->columnIdentifiers().indexOf(column);
        EXPECT_GE(logical, 0) << column.toStdString();
        if (view->header()->isSectionHidden(logical))
            view->header()->showSection(logical);
        const QModelIndex index = view->model()->index(row, logical);
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
};

// The all-accounts register has its command, and a folder or smart folder left for the whole account is reached
// again from Account > Show Folder, where its Edit and Remove items come back.
TEST_F(RegisterReach, TheAllAccountsRegisterAndFoldersAreReachedFromTheAccountMenu)
{
    ASSERT_TRUE(openWindow(makeFixture("Reach", reachAccounts, "Checking")));
    ASSERT_TRUE(chooseByKeys("account_Menu", { QStringLiteral("allAccounts_MenuItem") }));
    EXPECT_TRUE((register_()->currentOutlineViewController() == register_()->allAccountsOutlineViewController()));
    EXPECT_EQ(register_()->currentAccount(), nullptr);
    EXPECT_EQ(register_()->currentOutlineViewController()->entries().size(), 4);

    clickAccountInDrawer("Checking");
    ASSERT_EQ(register_()->currentAccount(), account("Checking"));
    ASSERT_TRUE(chooseByKeys("account_Menu", { QStringLiteral("folder_Add_MenuItem") }));
    QDialog* folderSheet = folders()->folderEditSheet();
    ASSERT_TRUE(folderSheet && QTest::qWaitFor([folderSheet] { return folderSheet->isVisible(); }, 3000));
    QTest::keyClicks(folders()->folderEditSheet_Name_Field(), QStringLiteral("Bills"));
    QTest::keyClick(folders()->folderEditSheet_Name_Field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([folderSheet] { return !folderSheet->isVisible(); }, 3000));
    activate();
    const auto bills = register_()->currentSubAccount().folder;
    ASSERT_TRUE(bills);

    // Left for the whole account, the folder is chosen again by name; Edit and Remove Folder act on it.
    clickAccountInDrawer("Checking");
    ASSERT_FALSE(register_()->currentSubAccount().folder);
    EXPECT_FALSE(offered("account_Menu", "folder_Edit_MenuItem"));
    ASSERT_TRUE(chooseByKeys("account_Menu", { QStringLiteral("Show Folder"), QStringLiteral("Bills") }));
    EXPECT_EQ(register_()->currentSubAccount().folder, bills);
    EXPECT_TRUE(offered("account_Menu", "folder_Remove_MenuItem"));
    ASSERT_TRUE(chooseByKeys("account_Menu", { QStringLiteral("folder_Edit_MenuItem") }));
    EXPECT_EQ(folders()->editFolder(), bills);
    expectSheetThenCancel(folderSheet);
    ASSERT_TRUE(
        chooseByKeys("account_Menu", { QStringLiteral("Show Folder"), QStringLiteral("All Entries") }));
    EXPECT_FALSE(register_()->currentSubAccount().folder);
    EXPECT_EQ(register_()->currentAccount(), account("Checking"));

    // A smart folder of the document is chosen in the all-accounts register.
    const auto everywhere = LGRNewSmartFolder(*document(), nullptr, QStringLiteral("Everywhere"));
    ASSERT_TRUE(LGRStoreSmartFolder(*document(), nullptr, everywhere, true));
    ASSERT_TRUE(chooseByKeys("account_Menu", { QStringLiteral("allAccounts_MenuItem") }));
    EXPECT_FALSE(register_()->currentSubAccount().smartFolder);
    EXPECT_FALSE(offered("account_Menu", "smartFolder_Edit_MenuItem"));
    ASSERT_TRUE(
        chooseByKeys("account_Menu", { QStringLiteral("Show Folder"), QStringLiteral("Everywhere") }));
    EXPECT_TRUE((register_()->currentOutlineViewController() == register_()->allAccountsOutlineViewController()));
    EXPECT_EQ(register_()->currentSubAccount().smartFolder, everywhere);
    EXPECT_TRUE(offered("account_Menu", "smartFolder_Edit_MenuItem"));
}

// New Schedule from Entry needs one entry of an account's list: the all-accounts register has no account to give
// the schedule. The View menu lists Accounts List once, its hidden-accounts item named for what it will do.
TEST_F(RegisterReach, EntryAndViewMenusOfferEachCommandOnceWhereItCanAct)
{
    QList<FixtureAccount> withHidden = reachAccounts;
    withHidden.append({ "Cash", true, {} });
    ASSERT_TRUE(openWindow(makeFixture("Menus", withHidden, "Checking")));
    LGRAccountEntryOutlineViewController* list = register_()->entryOutlineViewController();
    list->selectEntries({ list->entries().first() });
    EXPECT_TRUE(offered("entryMenu", "entryToSchedule_MenuItem"));
    list->selectEntries(list->entries());
    EXPECT_FALSE(offered("entryMenu", "entryToSchedule_MenuItem"));
    ASSERT_TRUE(chooseByKeys("account_Menu", { QStringLiteral("allAccounts_MenuItem") }));
    LGRAccountEntryOutlineViewController* all = register_()->currentOutlineViewController();
    all->selectEntries({ all->entries().first() });
    EXPECT_TRUE(offered("entryMenu", "duplicateEntry_MenuItem"));
    EXPECT_FALSE(offered("entryMenu", "entryToSchedule_MenuItem")) << "it would do nothing here";

    QMenu* view = controller->menuNamed(QStringLiteral("view_Menu"));
    int accountsLists = 0;
    for (QAction* item : view->actions())
        if (item->menu() && item->text() == QStringLiteral("Accounts List"))
            ++accountsLists;
    EXPECT_EQ(accountsLists, 1);
    ASSERT_TRUE(chooseByKeys(
        "view_Menu", { QStringLiteral("Accounts List"), QStringLiteral("Show Hidden Accounts") }));
    EXPECT_TRUE(register_()->showHiddenAccounts());
    ASSERT_TRUE(chooseByKeys(
        "view_Menu", { QStringLiteral("Accounts List"), QStringLiteral("Hide Hidden Accounts") }));
    EXPECT_FALSE(register_()->showHiddenAccounts());
}

// With one account there is nothing to transfer to: the Transfer button is not shown, on any tab, until a second
// account exists.
TEST_F(RegisterReach, TheTransferButtonShowsOnlyWithASecondAccount)
{
    ASSERT_TRUE(openWindow(makeFixture("Alone", { reachAccounts.first() }, "Checking")));
    QPushButton* transfer = register_()->controls()->transferEntry_Button();
    EXPECT_TRUE(register_()->controls()->depositEntry_Button()->isVisible());
    EXPECT_FALSE(transfer->isVisible());
    register_()->accountModeControlSelected(1);
    register_()->accountModeControlSelected(0);
    EXPECT_FALSE(transfer->isVisible());
}

// Resolve keeps the selection, so many entries are resolved and unresolved in turn; a click in the resolved column
// toggles that entry alone, and the selection stays.
TEST_F(RegisterReach, ResolvingKeepsTheSelectionAndTheResolvedColumnTogglesByClick)
{
    ASSERT_TRUE(openWindow(makeFixture("Resolve", reachAccounts, "Checking")));
    register_()->accountModeControlSelected(1);
    LGRAccountEntryOutlineViewController* list = register_()->reconcileOutlineViewController();
    ASSERT_EQ(register_()->currentOutlineViewController(), list);
    ASSERT_EQ(list->entries().size(), 3);
    const LGRAccountEntryList chosen = { list->entries().at(0), list->entries().at(2) };
    list->selectEntries(chosen);
    auto* reconcile = registerWindow()->findChild<LGRReconcileTabController*>();
    ASSERT_TRUE(reconcile);
    QTest::mouseClick(reconcile->reconcile_Reconcile_Button, Qt::LeftButton);
    EXPECT_TRUE(chosen[0]->cleared() && chosen[1]->cleared());
    EXPECT_EQ(list->selectedEntries(), chosen) << "the selection went";
    QTest::mouseClick(reconcile->reconcile_Reconcile_Button, Qt::LeftButton);
    EXPECT_FALSE(chosen[0]->cleared() || chosen[1]->cleared());
    EXPECT_EQ(list->selectedEntries(), chosen);
    EXPECT_EQ(workingNumber("SELECT count(*) FROM entries WHERE entryFlags & 256"), 0);

    // Entry > Mark > As Resolved acts on the same selection and keeps it.
    ASSERT_TRUE(chooseByKeys("entryMenu", { QStringLiteral("Mark"), QStringLiteral("As Resolved") }));
    EXPECT_TRUE(chosen[0]->cleared() && chosen[1]->cleared());
    EXPECT_EQ(list->selectedEntries(), chosen);

    const auto middle = list->entries().at(1);
    const int row = list->entries().indexOf(middle);
    QTest::mouseClick(list->outlineView()->viewport(), Qt::LeftButton, {}, cellCentre(list, row, "cleared"));
    EXPECT_TRUE(middle->cleared()) << "a click in the resolved column toggles";
    EXPECT_EQ(workingNumber("SELECT count(*) FROM entries WHERE entryFlags & 256"), 3);
}

// The first field of an entry sheet is the one the preferences choose, or the one of the column double-clicked (once
// the sheet took the focus back to its date field after the first field was chosen).
TEST_F(RegisterReach, EntrySheetsOpenInTheFieldTheyAreAskedFor)
{
    ASSERT_TRUE(openWindow(makeFixture("Fields", reachAccounts, "Checking")));
    LGREntrySheetsController* sheets = registerWindow()->entrySheets()->sheets();
    const auto focusIn = [](QWidget* field) {
        return QTest::qWaitFor([field] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == field || field->isAncestorOf(focus));
        }, 2000);
    };
    const auto cancel = [this](LGREntrySheet* sheet) {
        QTest::mouseClick(sheet->Cancel_Button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
        activate();
    };

    LGRPreferences::sharedPreferences()->setSelectWhichFieldFirstWhenAddingEntries(1);
    QTest::mouseClick(register_()->controls()->depositEntry_Button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheets] { return sheets->depositSheet->isVisible(); }, 3000));
    EXPECT_TRUE(focusIn(sheets->depositSheet->Amount_Field))
        << "a new entry starts in its amount, not in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    cancel(sheets->depositSheet);

    LGRAccountEntryOutlineViewController* list = register_()->entryOutlineViewController();
    const auto grocer = list->entries().at(1);
    ASSERT_TRUE(grocer->isDebit());
    // A double-click as the mouse gives it: a click, then the second press as a double-click.
    const QPoint description = cellCentre(list, 1, "description");
    QTest::mouseClick(list->outlineView()->viewport(), Qt::LeftButton, {}, description);
    QTest::mouseDClick(list->outlineView()->viewport(), Qt::LeftButton, {}, description);
    ASSERT_TRUE(QTest::qWaitFor([sheets] { return sheets->debitSheet->isVisible(); }, 3000));
    EXPECT_TRUE(focusIn(sheets->debitSheet->Description_Box)) << "the double-clicked column's field";
    cancel(sheets->debitSheet);

    LGRPreferences::sharedPreferences()->setSelectWhichFieldFirstWhenChangingEntries(1);
    list->selectEntries({ grocer });
    QTest::mouseClick(register_()->controls()->editEntry_Button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheets] { return sheets->debitSheet->isVisible(); }, 3000));
    EXPECT_TRUE(focusIn(sheets->debitSheet->Amount_Field)) << "a change starts in the amount";
    cancel(sheets->debitSheet);
    LGRPreferences::sharedPreferences()->setSelectWhichFieldFirstWhenAddingEntries(0);
    LGRPreferences::sharedPreferences()->setSelectWhichFieldFirstWhenChangingEntries(0);
}

// The list of due entries: a click on an entry's tick box marks it, and the Commit button marks the selected rows (it
// reads Uncommit, and unmarks them, when they are marked), as the tick boxes do; OK then commits what is marked.
TEST_F(RegisterReach, TheDueListsTickBoxAndCommitButtonMarkEntries)
{
    ASSERT_TRUE(openWindow(makeFixture("Due", reachAccounts, "Checking")));
    const auto checking = account("Checking");
    addMonthlyRent("Checking");
    ASSERT_TRUE(chooseByKeys("scheduleMenu", { QStringLiteral("schedule_ScheduledEntries_MenuItem") }));
    LGRScheduleReminderSheet* sheet = registerWindow()->reminderSheet();
    ASSERT_TRUE(sheet && QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    VELMTableView* list = sheet->list();
    LGRScheduleReminderDataSource* due = sheet->dataSource();
    ASSERT_EQ(due->entries().size(), 1);
    const auto occurrence = due->entries().first();
    const bool marked = due->isEntryCommitted(occurrence);

    // The box as it is drawn in its cell.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    const QModelIndex tick = list->model()->index(0, 0);
    option.rect = list->visualRect(tick);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.displayAlignment = Qt::Alignment(tick.data(Qt::TextAlignmentRole).toInt());
    option.checkState = Qt::CheckState(tick.data(Qt::CheckStateRole).toInt());
    const QRect box = static_cast<QWidget*>(list)->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list->viewport());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_NE(due->isEntryCommitted(occurrence), marked) << "a click on the tick box turns the mark over";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(due->isEntryCommitted(occurrence), marked);
    if (!marked)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(due->isEntryCommitted(occurrence));

    list->selectRow(0);
    const auto button = [sheet](const QString& title) -> QPushButton* {
        for (QPushButton* each : sheet->findChildren<QPushButton*>())
            if (each->text() == title)
                return each;
        return nullptr;
    };
    // The button says what a press does: the marked row is unmarked by Uncommit, then marked again by Commit.
    QPushButton* commit = button(QStringLiteral("Uncommit"));
    ASSERT_TRUE(commit && button(QStringLiteral("OK")));
    EXPECT_FALSE(button(QStringLiteral("Commit")));
    QTest::mouseClick(commit, Qt::LeftButton);
    EXPECT_FALSE(due->isEntryCommitted(occurrence));
    EXPECT_EQ(commit->text(), QStringLiteral("Commit"));
    QTest::mouseClick(commit, Qt::LeftButton);
    ASSERT_TRUE(due->isEntryCommitted(occurrence));
    EXPECT_EQ(commit->text(), QStringLiteral("Uncommit"));
    const auto before = checking->entries().size();
    QTest::mouseClick(button(QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
    EXPECT_EQ(checking->entries().size(), before + 1);
    EXPECT_EQ(document()->canSaveOrSyncCount(), 0);
}

// Items the File menu disabled while a modal window was up (the import preview is one) are back once it has gone.
TEST_F(RegisterReach, FileItemsComeBackAfterAModalWindowEnds)
{
    ASSERT_TRUE(openWindow(makeFixture("Modal", reachAccounts, "Checking")));
    QMenu* file = controller->menuNamed(QStringLiteral("file_Menu"));
    QDialog modal(documentController().window());
    QTimer::singleShot(50, &modal, [&] {
        // The items are validated as the menu opens, once the modal window has taken the keyboard (on a busy
        // machine the activation comes late).
        EXPECT_TRUE(QTest::qWaitFor([&] { return modal.isActiveWindow(); }, 5000));
        file->popup(QPoint(40, 40));
        EXPECT_FALSE(registerWindow()->action(QStringLiteral("print_MenuItem"))->isEnabled());
        QTimer::singleShot(50, &modal, [&] {
            closeMenus();
            modal.reject();
        });
    });
    modal.exec();
    settle();
    activate();
    for (const char* name : { "sync_MenuItem", "print_MenuItem", "reveal_MenuItem" })
        EXPECT_TRUE(registerWindow()->action(QLatin1String(name))->isEnabled()) << name;
}

} // namespace
} // namespace windowtest
