// The register window's entry points for its account menus and drawer: the work is done by the account commands the
// account editing library installs (LGRAccountActions). Without them a window adds, edits and locks nothing, and an
// account chosen is shown directly unless it is locked.

#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountActions.h"

void LGRAccountsDocumentController::setAccountActions(LGRAccountActions* actions)
{
    m_accountActions = actions;
}

void LGRAccountsDocumentController::Account_Add()
{
    if (m_accountActions)
        m_accountActions->Account_Add();
}

void LGRAccountsDocumentController::Account_Edit()
{
    if (m_accountActions)
        m_accountActions->Account_Edit();
}

void LGRAccountsDocumentController::Account_Remove()
{
    if (m_accountActions)
        m_accountActions->Account_Remove();
}

void LGRAccountsDocumentController::Account_Lock()
{
    if (m_accountActions)
        m_accountActions->Account_Lock();
}

void LGRAccountsDocumentController::selectAccountAsking(const std::shared_ptr<LGRAccount>& account)
{
    if (m_accountActions)
        m_accountActions->selectAccount(account);
    else
        selectWholeAccount(account);
}

void LGRAccountsDocumentController::Account_Menu_Show_Menu_Populate(QMenu* menu)
{
    if (m_accountActions)
        m_accountActions->Account_Menu_Show_Menu_Populate(menu);
}

void LGRAccountsDocumentController::selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder)
{
    if (m_accountActions)
        m_accountActions->selectAllAccountsWithSubAccount(smartFolder);
}
