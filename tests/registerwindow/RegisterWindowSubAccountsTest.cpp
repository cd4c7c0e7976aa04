/*
 * Drives the register window the way a user does, by menu keys, drawer clicks and sheets, and
 * checks that commands and stored view state follow what the register shows. The three tests build
 * their own package from the same two accounts, open it, and reach the rest through the window's
 * controller. The state they turn on is the controller's current account and sub-account: a step
 * changes it, and the test then reads which items are enabled or which object a sheet edits.
 * Sheets may appear and vanish with a delay, so a test waits for a sheet's visibility before it
 * goes on.
 */
#include "RegisterWindowFixture.h"

#include "preferences/LGRAccountPreferences.h"
#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRFilter.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterSearch.h"
#include "register/LGRRegisterViewMenu.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAccountSettingsSheet.h"
#include "register/accounts/LGRFolderSheets.h"
#include "register/accounts/LGROptionsSheet.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKDrawer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

namespace windowtest {
namespace {

// Neither account is hidden, so both can be clicked in the drawer. The four amounts are all
// different, which leaves a sort by amount just one possible order in each direction.
const QList<FixtureAccount> folderAccounts = {
    { "Checking", false,
        { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" }, { 20240307, -12.5, "Cafe" } } },
    { "Savings", false, { { 20240302, 500.0, "Bank" } } },
};

class RegisterWindowSubAccounts : public RegisterWindowTest {
protected:
    // Wraps a single item name in the list the base method takes. The call must be qualified,
    // because this method hides the base's one of the same name. Tests also use a false result as
    // proof that an item cannot be chosen.
    bool chooseByKeys(const char* menuName, const char* itemName)
    {
        return RegisterWindowTest::chooseByKeys(menuName, { QLatin1String(itemName) });
    }
    // The trailing underscore is needed because register is a reserved word in C++.
    LGRAccountsDocumentController* register_() { return registerWindow()->controller(); }
    // Looked up by type among the controller's child objects on each call, giving null if there is
    // none.
    LGRFolderSheets* folders() { return register_()->findChild<LGRFolderSheets*>(); }
};

// The Account menu's folder and smart folder items follow the folder or smart folder the register shows: made by
// keys, it can be edited by keys; choosing the account in the drawer shows it whole again, and the edit items go.
TEST_F(RegisterWindowSubAccounts, EditItemsFollowTheFolderShown)
{
    ASSERT_TRUE(openWindow(makeFixture("Folders", folderAccounts, "Checking")));
    // No folder or smart folder is shown yet, so neither edit item may be reachable.
    EXPECT_FALSE(chooseByKeys("account_Menu", "folder_Edit_MenuItem"));
    EXPECT_FALSE(chooseByKeys("account_Menu", "smartFolder_Edit_MenuItem"));

    ASSERT_TRUE(chooseByKeys("account_Menu", "folder_Add_MenuItem"));
    QDialog* folderSheet = folders()->folderEditSheet();
    // The null check comes first, so a sheet that was never made fails the assertion instead of
    // crashing in the wait.
    ASSERT_TRUE(folderSheet && QTest::qWaitFor([folderSheet] { return folderSheet->isVisible(); }, 3000));
    QTest::keyClicks(folders()->folderEditSheet_Name_Field(), QStringLiteral("Bills"));
    QTest::keyClick(folders()->folderEditSheet_Name_Field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([folderSheet] { return !folderSheet->isVisible(); }, 3000));
    activate();
    // Confirming the sheet must also show the new folder. The folder is kept to compare with the
    // one edited below and to be shown again later.
    const auto bills = register_()->currentSubAccount().folder;
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->name(), QStringLiteral("Bills"));

    ASSERT_TRUE(chooseByKeys("account_Menu", "folder_Edit_MenuItem"));
    EXPECT_EQ(folders()->editFolder(), bills);
    EXPECT_EQ(folders()->folderEditSheet_Name_Field()->text(), QStringLiteral("Bills"));
    expectSheetThenCancel(folderSheet);
    EXPECT_FALSE(chooseByKeys("account_Menu", "smartFolder_Edit_MenuItem"));
    EXPECT_FALSE(chooseByKeys("account_Menu", "folder_Add_MenuItem")) << "a folder is added to the whole account";

    // The current account's row in the drawer shows it whole; so does choosing another account and coming back.
    clickAccountInDrawer("Checking");
    EXPECT_FALSE(register_()->currentSubAccount().folder);
    EXPECT_FALSE(chooseByKeys("account_Menu", "folder_Edit_MenuItem"));
    // Shows the folder again first. The click above had already left it, so without this step
    // going to Savings and back would prove nothing.
    LGRSelectAccountSubAccount(*register_(), account("Checking"), bills, nullptr);
    clickAccountInDrawer("Savings");
    clickAccountInDrawer("Checking");
    EXPECT_EQ(register_()->currentAccount(), account("Checking"));
    EXPECT_FALSE(register_()->currentSubAccount().folder);

    // A smart folder of the account, then one of the document shown in the all-accounts register.
    ASSERT_TRUE(chooseByKeys("account_Menu", "smartFolder_Add_MenuItem"));
    QDialog* smartSheet = folders()->smartFolderEditSheet();
    ASSERT_TRUE(smartSheet && QTest::qWaitFor([smartSheet] { return smartSheet->isVisible(); }, 3000));
    // Confirms the sheet just as it opened, with nothing typed, so its initial values must be
    // enough to make a smart folder.
    ASSERT_TRUE(folders()->smartFolderEditSheet_OK());
    activate();
    const auto today = register_()->currentSubAccount().smartFolder;
    ASSERT_TRUE(today);
    ASSERT_TRUE(chooseByKeys("account_Menu", "smartFolder_Edit_MenuItem"));
    ASSERT_TRUE(folders()->editSmartFolder());
    // Compared by idee and not as objects, so the check holds even if the sheet edits a copy.
    EXPECT_EQ(folders()->editSmartFolder()->idee(), today->idee());
    expectSheetThenCancel(smartSheet);
    EXPECT_FALSE(chooseByKeys("account_Menu", "folder_Edit_MenuItem"));

    // The null account makes this a smart folder of the document, which the all-accounts register
    // can show.
    const auto everywhere = LGRNewSmartFolder(*document(), nullptr, QStringLiteral("Everywhere"));
    ASSERT_TRUE(LGRStoreSmartFolder(*document(), nullptr, everywhere, true));
    register_()->selectAllAccountsWithSubAccount(everywhere);
    EXPECT_EQ(register_()->currentSubAccount().smartFolder, everywhere);
    ASSERT_TRUE(chooseByKeys("account_Menu", "smartFolder_Edit_MenuItem"));
    EXPECT_EQ(folders()->editSmartFolder()->idee(), everywhere->idee());
    expectSheetThenCancel(smartSheet);
    EXPECT_FALSE(chooseByKeys("account_Menu", "folder_Edit_MenuItem"));
}

// The drawer's buttons act on what the register shows: an account's Edit and Remove, and Add's New Folder; in the
// all-accounts register Edit opens its options, or the smart folder narrowing it, which Remove then removes. Edit
// opens the account's settings.
TEST_F(RegisterWindowSubAccounts, DrawerButtonsFollowTheAccountShown)
{
    ASSERT_TRUE(openWindow(makeFixture("DrawerButtons", folderAccounts, "Checking")));
    QKDrawer* drawer = register_()->controls()->accountsDrawer();
    auto* edit = drawer->findChild<QPushButton*>(QStringLiteral("accountsDrawer_Edit_Button"));
    auto* remove = drawer->findChild<QPushButton*>(QStringLiteral("accountsDrawer_Remove_Button"));
    auto* add = drawer->findChild<QMenu*>(QStringLiteral("accountsDrawer_Add_Menu"));
    ASSERT_TRUE(edit && remove && add);
    // Sends the menu's own signals instead of popping it up, and reads the item between them,
    // since its enabled state is brought up to date as the menu opens. Ending with aboutToHide
    // lets the next call start from a closed menu.
    const auto offered = [&](const char* name) {
        Q_EMIT add->aboutToShow();
        const bool enabled = registerWindow()->action(QLatin1String(name))->isEnabled();
        Q_EMIT add->aboutToHide();
        return enabled;
    };
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(offered("accountsDrawer_Add_Folder_MenuItem"));

    // Null means no smart folder narrows the register. Remove then has nothing to act on, and a
    // new folder has no account to go into.
    register_()->selectAllAccountsWithSubAccount(nullptr);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(offered("accountsDrawer_Add_Folder_MenuItem"));
    EXPECT_TRUE(offered("accountsDrawer_Add_SmartFolder_MenuItem"));
    EXPECT_TRUE(offered("accountsDrawer_Add_Account_MenuItem"));
    QTest::mouseClick(edit, Qt::LeftButton);
    // Looked up only after the click, so it does not matter whether the sheet exists before it is
    // first needed.
    auto* options = register_()->window()->findChild<LGROptionsSheet*>();
    ASSERT_TRUE(options && QTest::qWaitFor([options] { return options->isVisible(); }, 3000));
    QTest::mouseClick(options->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([options] { return !options->isVisible(); }, 3000));
    activate();

    // Narrowed by a smart folder of the document: Edit edits it, Remove asks and removes it, and the whole register
    // is shown again.
    const auto standingOrders = LGRNewSmartFolder(*document(), nullptr, QStringLiteral("Standing Orders"));
    ASSERT_TRUE(LGRStoreSmartFolder(*document(), nullptr, standingOrders, true));
    register_()->selectAllAccountsWithSubAccount(standingOrders);
    EXPECT_TRUE(edit->isEnabled());
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(folders()->editSmartFolder());
    EXPECT_EQ(folders()->editSmartFolder()->idee(), standingOrders->idee());
    expectSheetThenCancel(folders()->smartFolderEditSheet());
    QStringList asked;
    // Answers the alert in place of the user and must be set before Remove is clicked. The answer
    // 0 lets the removal go ahead, as the checks below show.
    folders()->runAlert = [&asked](QKAlert& alert) {
        asked << alert.statement();
        return 0;
    };
    QTest::mouseClick(remove, Qt::LeftButton);
    // Comparing the whole list checks the wording and also that the question came exactly once.
    EXPECT_EQ(asked,
        QStringList { QStringLiteral("Are you sure you want to permanently remove the selected Smart Folder?") });
    // The removal must reach both the document in memory and the filters table of its working
    // database.
    EXPECT_FALSE(document()->smartFolders().contains(standingOrders));
    EXPECT_TRUE(texts(document()->workingDatabasePath(), "SELECT name FROM filters").isEmpty());
    // With the smart folder gone the buttons are back to the state of the whole register: Edit on,
    // Remove off.
    EXPECT_FALSE(register_()->currentSubAccount().smartFolder);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    clickAccountInDrawer("Savings");
    // Edit acts on what is shown, so without the switch to Savings the click would open the
    // options sheet again.
    ASSERT_EQ(register_()->currentAccount(), account("Savings"));
    ASSERT_TRUE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    LGRAccountSettingsSheet* sheet = LGRAccountCommands::of(*register_()).settingsSheet();
    ASSERT_TRUE(sheet && QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    EXPECT_EQ(sheet->Name_Field->text(), QStringLiteral("Savings"));
    QTest::mouseClick(sheet->Cancel_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
}

// The all-accounts register keeps its own view under (0, 0): a hidden column, the sort and the selection come back
// when the document is opened again.
TEST_F(RegisterWindowSubAccounts, AllAccountsViewComesBackAfterReopening)
{
    const QString package = makeFixture("AllAccountsView", folderAccounts, "Checking");
    ASSERT_TRUE(openWindow(package));
    register_()->selectAllAccountsWithSubAccount(nullptr);
    LGRAccountEntryOutlineViewController* list = register_()->allAccountsOutlineViewController();
    ASSERT_EQ(register_()->currentOutlineViewController(), list);
    LGRRegisterViewMenu* menu = register_()->registerViewMenu();
    // Items are found by tag, not by title or position, and trigger() runs them as a user's choice
    // would.
    LGRRegisterSearch::itemWithTag(menu->columnsMenu(), 8)->trigger(); // "category" hidden
    LGRRegisterSearch::itemWithTag(menu->sortByMenu(), 6)->trigger(); // by amount
    // Captures the list pointer by reference, so after reopening the same lambda reads the new
    // controller once the pointer is reassigned.
    const auto amounts = [&list] {
        QList<double> shown;
        for (const auto& entry : list->entries())
            shown.append(entry->amount());
        return shown;
    };
    const QList<double> sorted = amounts();
    // Three entries from Checking and one from Savings.
    ASSERT_EQ(sorted.size(), 4);
    // Either direction passes: -30, -12.5, 100, 500 or the reverse.
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()) || std::is_sorted(sorted.rbegin(), sorted.rend()))
        << "sorted by amount";
    // Two rows that do not touch, so a selection restored as one block or as a single row would be
    // noticed.
    const LGRAccountEntryList chosen = { list->entries().at(1), list->entries().at(3) };
    list->selectEntries(chosen);
    // Nothing is saved explicitly before this, so the view has to be stored by the time the
    // document is closed.
    ASSERT_TRUE(documentController().closeDocument());
    settle();

    ASSERT_TRUE(openWindow(package));
    // Read before the all-accounts register is selected again, so that selection cannot have
    // filled the record.
    const QVariantMap record = document()->accountPreferencesForAccountWithIdee(UIID { 0, 0 });
    // Stays empty if no table is stored under that identifier, and the check of the selected
    // column then fails.
    QVariantMap table;
    for (const QVariant& each : record.value("tables").toList())
        if (each.toMap().value("identifier").toString() == QLatin1String("allAccounts"))
            table = each.toMap();
    EXPECT_EQ(table.value("selectedColumn").toString(), QStringLiteral("amount"));
    EXPECT_EQ(table.value("selectedIdees").toList().size(), 2);
    for (const QVariant& column : table.value("columns").toList())
        EXPECT_EQ(column.toMap().value("width").typeId(), QMetaType::LongLong) << "whole widths";

    register_()->selectAllAccountsWithSubAccount(nullptr);
    list = register_()->allAccountsOutlineViewController();
    EXPECT_FALSE(list->showsColumn("category"));
    // A column left alone must still be there, which shows that only the chosen one was hidden.
    EXPECT_TRUE(list->showsColumn("toFrom"));
    EXPECT_EQ(list->highlightedColumnIdentifier(), QStringLiteral("amount"));
    EXPECT_EQ(amounts(), sorted);
    QList<UIID> selected;
    for (const auto& entry : list->selectedEntries())
        selected.append(entry->idee());
    // The order counts too: row 1 must come before row 3. Idees are compared because the chosen
    // entries belong to the document closed above. The outer parentheses keep the macro from
    // splitting the braced list at its comma.
    EXPECT_EQ(selected, (QList<UIID> { chosen.at(0)->idee(), chosen.at(1)->idee() }));
}

} // namespace
} // namespace windowtest
