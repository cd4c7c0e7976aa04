// What the register window takes as the current account and its scope: the account shown after its own settings
// hide it, and the entries an account's summary is computed from while a folder or smart folder is shown.

#include "RegisterWindowFixture.h"

#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccountFolder.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "register/LGRAccountsListModel.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAccountSettingsSheet.h"
#include "register/accounts/LGRFolderSheets.h"
#include "reports/LGRSummariesTab.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>

namespace windowtest {
namespace {

const QList<FixtureAccount> scopeAccounts = {
    { "Checking", false,
        { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" }, { 20240320, -7.0, "Kiosk" } } },
    { "Savings", false, { { 20240302, 500.0, "Bank" } } },
    { "Travel", false, {} },
};

class AccountScopes : public RegisterWindowTest {
protected:
    LGRAccountsDocumentController* register_() { return registerWindow()->controller(); }
    QStringList drawerNames()
    {
        QStringList names;
        LGRAccountsListModel* model = register_()->accountsListModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (const auto account = model->accountAtRow(row))
                names << account->name();
        return names;
    }
};

// Unticking "Show Account in the Accounts list" for the account shown, then OK: the first account the drawer lists
// becomes current, with its title and balance; the hidden one is gone from the drawer and stored hidden.
TEST_F(AccountScopes, HidingTheCurrentAccountMakesTheFirstListedOneCurrent)
{
    const QString package = makeFixture("Hide", scopeAccounts, "Savings");
    ASSERT_TRUE(openWindow(package));
    ASSERT_EQ(register_()->currentAccount(), account("Savings"));
    LGRAccountCommands::of(*register_()).Account_Edit();
    LGRAccountSettingsSheet* sheet = LGRAccountCommands::of(*register_()).settingsSheet();
    ASSERT_TRUE(sheet && QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    ASSERT_TRUE(sheet->ShowAccount_Button->isChecked());
    QTest::mouseClick(sheet->ShowAccount_Button, Qt::LeftButton);
    ASSERT_FALSE(sheet->ShowAccount_Button->isChecked());
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));

    EXPECT_EQ(texts(document()->workingDatabasePath(), "SELECT hidden FROM accounts WHERE name='Savings'"),
        QStringList { "1" });
    EXPECT_EQ(drawerNames(), (QStringList { "Checking", "Travel" }));
    ASSERT_EQ(register_()->currentAccount(), account("Checking"));
    EXPECT_TRUE(register_()->mainWindowTitle().contains(QStringLiteral("Checking")))
        << register_()->mainWindowTitle().toStdString();
    EXPECT_FALSE(register_()->mainWindowTitle().contains(QStringLiteral("Savings")));
    const QModelIndex current = register_()->controls()->accountsDrawer_Accounts_Outline()->currentIndex();
    EXPECT_EQ(register_()->accountsListModel()->accountAtRow(current.row()), account("Checking"));
}

// The account tab's summary is computed from what the register shows: the entries of the folder shown (an empty
// one here), the entries the smart folder shown picks (today's: the kiosk), or the whole account.
TEST_F(AccountScopes, TheAccountsSummaryFollowsTheFolderOrSmartFolderShown)
{
    ASSERT_TRUE(openWindow(makeFixture("Scopes", scopeAccounts, "Checking")));
    LGRRegisterWindow* window = registerWindow();
    const auto checking = account("Checking");
    auto* folders = register_()->findChild<LGRFolderSheets*>();
    ASSERT_TRUE(folders);
    const auto bills = std::make_shared<LGRAccountFolder>();
    ASSERT_TRUE(LGRStoreFolder(*document(), *checking, bills, true, QStringLiteral("Bills")));
    const auto today = LGRNewSmartFolder(*document(), checking.get(), QStringLiteral("Today"));
    ASSERT_TRUE(LGRStoreSmartFolder(*document(), checking.get(), today, true));
    for (const auto& summary : document()->defaultSummaries())
        checking->addSummary(summary);
    ASSERT_TRUE(checking->writeSummariesToSQLite3(document()->database()));

    struct Scope {
        const char* name;
        std::shared_ptr<LGRAccountFolder> folder;
        std::shared_ptr<LGRFilter> smartFolder;
        QStringList parties;
    };
    const Scope scopes[] = {
        { "folder", bills, nullptr, {} },
        { "smart folder", nullptr, today, { "Kiosk" } },
        { "whole account", nullptr, nullptr, { "Employer", "Grocer", "Kiosk" } },
    };
    for (const Scope& scope : scopes) {
        SCOPED_TRACE(scope.name);
        LGRSelectAccountSubAccount(*register_(), checking, scope.folder, scope.smartFolder);
        register_()->accountModeControlSelected(3);
        LGRSummariesTab* tab = window->summariesTab();
        ASSERT_TRUE(tab && tab->isVisible());
        ASSERT_TRUE(tab->selectedSummary());
        QStringList parties;
        for (const auto& entry : tab->selectedSummary()->entries())
            parties << entry->toFrom();
        parties.sort();
        EXPECT_EQ(parties, scope.parties);
        register_()->accountModeControlSelected(0);
    }
}

} // namespace
} // namespace windowtest
