// The register window's account commands, password prompt, Show submenu and all-accounts register: the work is done
// by LGRAccountCommands (src/register/accounts); these are the window's entry points for its menus and drawer.

#include "register/LGRAccountsDocumentController.h"
#include "register/accounts/LGRAccountCommands.h"

LGRAccountCommands& LGRAccountsDocumentController::accountCommands()
{
    if (!m_accountCommands)
        m_accountCommands = new LGRAccountCommands(*this);
    return *m_accountCommands;
}

void LGRAccountsDocumentController::Account_Add()
{
    accountCommands().Account_Add();
}

void LGRAccountsDocumentController::Account_Edit()
{
    accountCommands().Account_Edit();
}

void LGRAccountsDocumentController::Account_Remove()
{
    accountCommands().Account_Remove();
}

void LGRAccountsDocumentController::Account_Lock()
{
    accountCommands().Account_Lock();
}

void LGRAccountsDocumentController::selectAccountAsking(const std::shared_ptr<LGRAccount>& account)
{
    accountCommands().selectAccount(account);
}

void LGRAccountsDocumentController::Account_Menu_Show_Menu_Populate(QMenu* menu)
{
    accountCommands().Account_Menu_Show_Menu_Populate(menu);
}

void LGRAccountsDocumentController::selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder)
{
    accountCommands().selectAllAccountsWithSubAccount(smartFolder);
}
