#pragma once

#include <memory>

class LGRAccount;
class LGRFilter;
class QMenu;

// What the register window's account commands do for it: adding, editing, removing and locking accounts, the password
// prompt before a locked account is shown, the Show submenu and the all-accounts register. The commands live in the
// account editing library above the register; the register reaches them only through this interface, which that
// library's commands install on the window's controller.
class LGRAccountActions {
public:
    virtual ~LGRAccountActions() = default;

    virtual void Account_Add() = 0;
    virtual void Account_Edit() = 0;
    virtual void Account_Remove() = 0;
    virtual void Account_Lock() = 0;
    // Makes the account current, asking for its password first when it is locked.
    virtual void selectAccount(const std::shared_ptr<LGRAccount>& account) = 0;
    virtual void Account_Menu_Show_Menu_Populate(QMenu* menu) = 0;
    virtual void selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder) = 0;
};
