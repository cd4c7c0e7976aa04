#pragma once

#include "register/LGRAccountActions.h"

#include "interface/views/VELMImageView.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <memory>

class LGRAccount;
class LGRAccountSettingsSheet;
class LGRAllAccountsRegister;
class LGRAccountsDocument;
class LGRAccountsDocumentController;
class LGRFilter;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The sheet that asks for the password of a locked account before it is shown.
class LGRAccountAuthenticationSheet : public QDialog {
    Q_OBJECT
public:
    explicit LGRAccountAuthenticationSheet(QWidget* parent = nullptr);
    // Shows the sentence over the field on as many lines as it takes, the sheet sized to hold them.
    void setTitle(const QString& text);
    // The account's picture with the lock over it, dimmed while the sheet's window is in the back.
    VELMImageView* Icon_View = nullptr;
    QLabel* Title_Field = nullptr;
    QLineEdit* Password_Field = nullptr;
    QLabel* PasswordAlert_Field = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

Q_SIGNALS:
    void okRequested();
    void cancelRequested();

protected:
    void reject() override { Q_EMIT cancelRequested(); }
};

// The register window's account commands: add, edit, lock and remove, the password prompt of a locked account, the
// Account menu's Show submenu and the account settings sheet's OK and Cancel. Owned by the register window.
class LGRAccountCommands : public QObject, public LGRAccountActions {
    Q_OBJECT
public:
    // The window's account commands, made and installed on the controller the first time they are asked for.
    static LGRAccountCommands& of(LGRAccountsDocumentController& window);
    explicit LGRAccountCommands(LGRAccountsDocumentController& window);
    ~LGRAccountCommands() override;

    LGRAccountsDocumentController& window() const { return m_window; }
    LGRAccountsDocument* document() const;

    // ---- Commands ----
    void Account_Add() override;
    void Account_Edit() override;
    void Account_Lock() override;
    // Empties the fields of the window's closed entry, schedule and account sheets: each keeps what it showed last,
    // which a lock must not leave behind where a screen reader reaches it. Each fills its fields again as it opens.
    void emptyClosedSheets();
    void Account_Remove() override;
    // The name a new account gets: "Account N" for the first N from the number of accounts plus one that no account
    // has (exact comparison).
    static QString newAccountName(const QList<std::shared_ptr<LGRAccount>>& accounts);
    // How long the removal alert's OK stays disabled (tests shorten it).
    static inline int removalCountdownSeconds = 5;

    // ---- Selection with the password prompt ----
    void selectAccount(const std::shared_ptr<LGRAccount>& account) override;
    void Account_Authenticate(const std::shared_ptr<LGRAccount>& account);
    std::shared_ptr<LGRAccount> authenticatingAccount() const { return m_authenticatingAccount; }
    LGRAccountAuthenticationSheet* authenticationSheet();
    void AccountAuthenticationSheet_OK();
    void AccountAuthenticationSheet_Cancel();

    // ---- Show submenu ----
    // Refills the menu (and remembers it, so that later selections refill it too).
    void Account_Menu_Show_Menu_Populate(QMenu* menu) override;
    void Account_Menu_Show_Menu_Populate();
    void Account_Menu_AccountSelect(QAction* item);

    // ---- Settings sheet ----
    LGRAccountSettingsSheet* settingsSheet();
    std::shared_ptr<LGRAccount> editAccount() const { return m_editAccount; }
    bool editAccountIsNew() const { return m_editAccountIsNew; }
    void AccountEditSheet_OK();
    void AccountEditSheet_Cancel();

    // ---- All-accounts register ----
    LGRAllAccountsRegister& allAccounts();
    void selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder) override;
    // Around an in-place reopen of the document: a shown all-accounts register is shown again afterwards with the
    // filter and smart folder it had.
    void documentWillReopenInPlace();
    void documentDidReopenInPlace();
    // After the document options sheet's OK: a shown all-accounts register shows the new figures.
    void documentOptionsDidChange();

private:
    void openSettingsSheet();
    void closeSettingsSheet();
    void closeAuthenticationSheet();
    // Asks whether the amounts follow the new currency; true for OK.
    bool askToScaleAmounts();

    LGRAccountsDocumentController& m_window;
    // Children of the register window, which may go first.
    QPointer<LGRAccountAuthenticationSheet> m_authenticationSheet;
    QPointer<LGRAccountSettingsSheet> m_settingsSheet;
    LGRAllAccountsRegister* m_allAccounts = nullptr;
    std::shared_ptr<LGRAccount> m_authenticatingAccount;
    // What Cancel on the password prompt goes back to: the account current when the prompt opened.
    std::shared_ptr<LGRAccount> m_returnAccount;
    bool m_gateHeldByPrompt = false;
    std::shared_ptr<LGRAccount> m_editAccount;
    bool m_editAccountIsNew = false;
    QPointer<QMenu> m_showMenu;
};
