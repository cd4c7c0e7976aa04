#include "register/accounts/LGRAccountCommands.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "preferences/LGRAccountPreferences.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"
#include "register/accounts/LGRAccountSettingsSave.h"
#include "register/accounts/LGRAccountSettingsSheet.h"
#include "register/accounts/LGRAccountSheetButtons.h"
#include "register/accounts/LGRAllAccountsRegister.h"
#include "register/accounts/LGRFolderSheets.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The identity an action carries for its account, as one number.
QVariant ideeData(const UIID& idee)
{
    return QVariant::fromValue<qulonglong>(idee.packed());
}

UIID ideeOfData(const QVariant& data)
{
    const qulonglong packed = data.toULongLong();
    return UIID { static_cast<int32_t>(static_cast<uint32_t>(packed & 0xffffffffu)),
        static_cast<int32_t>(static_cast<uint32_t>(packed >> 32)) };
}

} // namespace

// ---- Password sheet ---------------------------------------------------------------------------------------------

LGRAccountAuthenticationSheet::LGRAccountAuthenticationSheet(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("accountAuthenticationSheet"));
    setWindowTitle(tr("Password"));
    VELMWindow::attach(this)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    auto* outer = new QHBoxLayout(this);
    Icon_View = new VELMImageView(this);
    Icon_View->setFixedSize(64, 64);
    outer->addWidget(Icon_View, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    Title_Field = VELMPlainText::label(new QLabel(this));
    Title_Field->setWordWrap(true);
    Password_Field = new QLineEdit(this);
    Password_Field->setObjectName(QStringLiteral("accountAuthenticationSheet_Password_Field"));
    Password_Field->setEchoMode(QLineEdit::Password);
    PasswordAlert_Field = new QLabel(this);
    PasswordAlert_Field->setStyleSheet(QStringLiteral("color: #b00000"));
    column->addWidget(Title_Field);
    column->addWidget(Password_Field);
    column->addWidget(PasswordAlert_Field);
    LGRAddOKCancelRow(this, column, OK_Button, Cancel_Button);
    // Return answers OK however the prompt was left the last time: a Cancel clicked once must not become the button
    // Return presses when the prompt comes again.
    Cancel_Button->setAutoDefault(false);
    outer->addLayout(column, 1);
    connect(OK_Button, &QPushButton::clicked, this, &LGRAccountAuthenticationSheet::okRequested);
    connect(Cancel_Button, &QPushButton::clicked, this, &LGRAccountAuthenticationSheet::cancelRequested);
}

void LGRAccountAuthenticationSheet::setTitle(const QString& text)
{
    Title_Field->setText(text);
    // A wrapped label is laid out at a width of its own choosing and one line's height unless told both: the sheet
    // would then cut its first line and run its last into the field. The sentence gets a width of about forty
    // letters in the font in use and the height its lines take there, and the sheet is sized around them.
    const int width = std::max(280, Title_Field->fontMetrics().averageCharWidth() * 40);
    Title_Field->setFixedWidth(width);
    Title_Field->setMinimumHeight(Title_Field->heightForWidth(width));
    adjustSize();
}

// ---- Commands ---------------------------------------------------------------------------------------------------

LGRAccountCommands& LGRAccountCommands::of(LGRAccountsDocumentController& window)
{
    if (auto* commands = dynamic_cast<LGRAccountCommands*>(window.accountActions()))
        return *commands;
    return *new LGRAccountCommands(window);
}

LGRAccountCommands::LGRAccountCommands(LGRAccountsDocumentController& window)
    : QObject(&window)
    , m_window(window)
{
    window.setAccountActions(this);
}

LGRAccountCommands::~LGRAccountCommands()
{
    delete m_authenticationSheet.data();
    delete m_settingsSheet.data();
}

LGRAccountsDocument* LGRAccountCommands::document() const
{
    return m_window.document();
}

QString LGRAccountCommands::newAccountName(const QList<std::shared_ptr<LGRAccount>>& accounts)
{
    for (qsizetype n = 1;; ++n) {
        const QString candidate = tr("%1 %2").arg(tr("Account")).arg(accounts.size() + n);
        const bool taken = std::any_of(
            accounts.begin(), accounts.end(), [&](const auto& account) { return account->name() == candidate; });
        if (!taken)
            return candidate;
    }
}

void LGRAccountCommands::Account_Add()
{
    LGRAccountsDocument* doc = document();
    if (!doc || (m_settingsSheet && m_settingsSheet->isVisible()))
        return;
    m_window.raiseGate();
    auto account = std::make_shared<LGRAccount>();
    account->setAccountsController(doc);
    account->setName(newAccountName(doc->accounts()));
    // The default icon the settings sheet shows is the one the account keeps unless another is chosen.
    account->setIcon(VELMAccountIconImages::defaultIconData(false));
    account->setHighResolutionIcon(VELMAccountIconImages::defaultIconData(true));
    account->setStartingBalance(0.0);
    account->setCurrency(doc->currency());
    // Saved first, so that Cancel hands every identity used meanwhile out again, the account's among them.
    doc->ideeGenerator().saveCounter();
    account->setIdee(doc->nextID());
    account->setTypes(doc->defaultTypes());
    for (const auto& summary : doc->defaultSummaries())
        account->addSummary(summary);
    account->setSmartFolders(doc->defaultSmartFolders());
    account->authenticate(QString());
    m_editAccount = account;
    m_editAccountIsNew = true;
    openSettingsSheet();
}

void LGRAccountCommands::Account_Edit()
{
    LGRAccountsDocument* doc = document();
    if (!doc || !m_window.currentAccount() || (m_settingsSheet && m_settingsSheet->isVisible()))
        return;
    m_window.raiseGate();
    m_editAccount = m_window.currentAccount();
    m_editAccountIsNew = false;
    doc->ideeGenerator().saveCounter();
    openSettingsSheet();
}

void LGRAccountCommands::Account_Lock()
{
    const auto account = m_window.currentAccount();
    if (!account)
        return;
    account->authenticate(std::nullopt);
    m_window.Account_Deselect();
    // Nothing of the account stays in a view, shown or not: All Accounts and the closed sheets held it too.
    if (m_allAccounts)
        m_allAccounts->accountWasLocked();
    emptyClosedSheets();
    Account_Menu_Show_Menu_Populate();
}

void LGRAccountCommands::emptyClosedSheets()
{
    QMainWindow* window = m_window.window();
    if (!window)
        return;
    for (QDialog* sheet : window->findChildren<QDialog*>()) {
        if (sheet->isVisible()
            || !(sheet->inherits("LGREntrySheet") || sheet->inherits("LGRScheduleSheet")
                || sheet->inherits("LGRAccountSettingsSheet")))
            continue;
        // Dates are left as they are: a date field's own editor is never empty, and a date tells nothing by itself.
        for (QLineEdit* field : sheet->findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(field->parentWidget())) {
                const QSignalBlocker quiet(field);
                field->clear();
            }
        for (QTextEdit* notes : sheet->findChildren<QTextEdit*>()) {
            const QSignalBlocker quiet(notes);
            notes->clear();
        }
        for (QPlainTextEdit* notes : sheet->findChildren<QPlainTextEdit*>()) {
            const QSignalBlocker quiet(notes);
            notes->clear();
        }
        // The pop-ups that list the accounts keep their heading; the accounts are listed again as the sheet opens.
        for (QComboBox* accounts : sheet->findChildren<QComboBox*>()) {
            const QSignalBlocker quiet(accounts);
            for (int item = accounts->count() - 1; item >= 0; --item)
                if (accounts->itemData(item).metaType() == QMetaType::fromType<std::shared_ptr<LGRAccount>>())
                    accounts->removeItem(item);
        }
    }
    // The Account menu's list of accounts is made again as it opens (empty while the document is locked).
    Account_Menu_Show_Menu_Populate();
    // The password prompt names the account it last asked for; it is named again each time it is asked.
    if (m_authenticationSheet && !m_authenticationSheet->isVisible()) {
        m_authenticationSheet->Title_Field->clear();
        m_authenticationSheet->Password_Field->clear();
        m_authenticationSheet->PasswordAlert_Field->clear();
    }
}

void LGRAccountCommands::Account_Remove()
{
    LGRAccountsDocument* doc = document();
    const auto removed = m_window.currentAccount();
    if (!doc || !removed)
        return;
    m_window.raiseGate();
    if (doc->accounts().size() == 1) {
        QKAlert alert(QString(), tr("Unable to remove the Account \"%1\".").arg(removed->name()),
            tr("The last Account in a document can't be removed.  To remove it create a new Account first."),
            VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")), { tr("OK") });
        alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
        m_window.runAlert(alert, true);
        m_window.lowerGate();
        return;
    }
    const QImage icon = LGRAccountRemovalIcon(*removed);
    QKAlert alert(QString(), tr("Are you sure you want to permanently remove the Account \"%1\"?").arg(removed->name()),
        tr("You can't undo this action."), icon, { tr("OK"), tr("Cancel") });
    // OK is the question's default: Return answers it once its count-down is over, and does nothing before.
    alert.buttonAtIndex(0)->countdownForSeconds(removalCountdownSeconds);
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    if (m_window.runAlert(alert, true) != 0) {
        m_window.lowerGate();
        return;
    }
    m_window.cancelPendingSaveOrSync();

    // The account that takes its place: the one after it in its list, or the one before when it was the last.
    LGRAccountList list = removed->hidden() ? doc->accounts_Hidden() : doc->accounts_Visible();
    const qsizetype index = list.indexOf(removed);
    list.removeAll(removed);
    const qsizetype nextIndex = index == list.size() ? index - 1 : index;
    const auto next = nextIndex >= 0 && nextIndex < list.size() ? list.at(nextIndex) : nullptr;

    // Removed from disk first: when that fails the account stays where it is, shown, and the errors say why.
    if (!LGRRunShowingErrors(m_window.window(), [&] { return LGRRemoveAccount(*doc, removed); })) {
        m_window.lowerGate();
        return;
    }
    m_window.Account_Deselect();
    // Leaving the account stored its view settings again; they go with it.
    doc->removeAccountPreferencesForAccountWithIdee(removed->idee());
    m_window.accountsListModel()->reload();
    m_window.AccountsList_Redraw();
    selectAccount(next);
    m_window.controls()->scrollToCurrentAccount();
    Account_Menu_Show_Menu_Populate();
    m_window.documentDidChange();
    m_window.lowerGate();
}

// ---- Selection and the password prompt ------------------------------------------------------------------------

void LGRAccountCommands::selectAccount(const std::shared_ptr<LGRAccount>& account)
{
    if (account && !account->authenticated()) {
        if (!m_window.showHiddenAccounts() && account->hidden())
            m_window.toggleHiddenAccounts();
        Account_Authenticate(account);
        return;
    }
    if (m_allAccounts && m_allAccounts->isShown())
        m_allAccounts->accounts_Enter();
    m_window.selectAccount(account);
    Account_Menu_Show_Menu_Populate();
}

LGRAccountAuthenticationSheet* LGRAccountCommands::authenticationSheet()
{
    if (!m_authenticationSheet) {
        m_authenticationSheet = new LGRAccountAuthenticationSheet(m_window.window());
        connect(m_authenticationSheet, &LGRAccountAuthenticationSheet::okRequested, this,
            &LGRAccountCommands::AccountAuthenticationSheet_OK);
        connect(m_authenticationSheet, &LGRAccountAuthenticationSheet::cancelRequested, this,
            &LGRAccountCommands::AccountAuthenticationSheet_Cancel);
    }
    return m_authenticationSheet;
}

void LGRAccountCommands::Account_Authenticate(const std::shared_ptr<LGRAccount>& account)
{
    if (!account || m_authenticatingAccount)
        return;
    m_authenticatingAccount = account;
    if (account->authenticated()) {
        m_authenticatingAccount.reset();
        selectAccount(account);
        return;
    }
    m_returnAccount = m_window.currentAccount();
    m_window.raiseGate();
    m_gateHeldByPrompt = true;
    LGRAccountAuthenticationSheet* sheet = authenticationSheet();
    sheet->Icon_View->setImage(LGRAccountAlertIcon(account->highResolutionIcon(), QStringLiteral("lock")));
    sheet->setTitle(tr("The Account \"%1\" is protected by a password.").arg(account->name()));
    sheet->Password_Field->clear();
    sheet->PasswordAlert_Field->clear();
    sheet->OK_Button->setEnabled(true);
    sheet->OK_Button->setDefault(true);
    if (QMainWindow* window = m_window.window()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    VELMSheetService::beginSheet(sheet, m_window.window());
    sheet->Password_Field->setFocus(Qt::OtherFocusReason);
}

void LGRAccountCommands::closeAuthenticationSheet()
{
    if (!m_authenticationSheet)
        return;
    VELMSheetService::endSheet(m_authenticationSheet);
    m_authenticationSheet->hide();
}

void LGRAccountCommands::AccountAuthenticationSheet_OK()
{
    const auto account = m_authenticatingAccount;
    if (!account || !m_authenticationSheet)
        return;
    if (!account->authenticate(m_authenticationSheet->Password_Field->text())) {
        if (VELMWindow* kit = VELMWindow::forWindow(m_authenticationSheet))
            kit->shake();
        m_authenticationSheet->PasswordAlert_Field->setText(tr("The entered password is incorrect."));
        return;
    }
    closeAuthenticationSheet();
    m_window.AccountsList_Redraw();
    selectAccount(account);
    m_authenticatingAccount.reset();
    m_returnAccount.reset();
    if (std::exchange(m_gateHeldByPrompt, false))
        m_window.lowerGate();
}

void LGRAccountCommands::AccountAuthenticationSheet_Cancel()
{
    if (!m_authenticatingAccount)
        return;
    closeAuthenticationSheet();
    // The account shown before the prompt, unless it has left the document (or was locked) meanwhile.
    auto back = m_returnAccount;
    LGRAccountsDocument* doc = document();
    if (back && (!doc || !doc->accounts().contains(back) || !back->authenticated()))
        back.reset();
    m_window.selectAccount(back);
    if (!back) {
        // The drawer keeps no stale selection of the prompted row.
        m_window.controls()->clearAccountSelection();
    }
    Account_Menu_Show_Menu_Populate();
    m_authenticatingAccount.reset();
    m_returnAccount.reset();
    if (std::exchange(m_gateHeldByPrompt, false))
        m_window.lowerGate();
}

// ---- Show submenu -----------------------------------------------------------------------------------------------

void LGRAccountCommands::Account_Menu_Show_Menu_Populate(QMenu* menu)
{
    m_showMenu = menu;
    Account_Menu_Show_Menu_Populate();
}

void LGRAccountCommands::Account_Menu_Show_Menu_Populate()
{
    QMenu* menu = m_showMenu.data();
    LGRAccountsDocument* doc = document();
    if (!menu)
        return;
    // The item being chosen may be the one asking for the refill: the old items go once its signal has run.
    for (QAction* item : menu->actions()) {
        menu->removeAction(item);
        if (item->parent() == menu)
            item->deleteLater();
    }
    // A locked document names none of its accounts, in a menu as anywhere else.
    if (!doc || !doc->authenticated())
        return;
    const auto addGroup = [&](const LGRAccountList& accounts) {
        if (!menu->actions().isEmpty() && !menu->actions().last()->isSeparator())
            menu->addSeparator();
        for (const auto& account : accounts) {
            QAction* item = menu->addAction(account->name());
            item->setData(ideeData(account->idee()));
            item->setCheckable(true);
            item->setChecked(account == m_window.currentAccount());
            connect(item, &QAction::triggered, this, [this, item] { Account_Menu_AccountSelect(item); });
        }
    };
    addGroup(doc->accounts_Visible());
    if (!doc->accounts_Hidden().isEmpty()) {
        QAction* toggle
            = menu->addAction(m_window.showHiddenAccounts() ? tr("Hide Hidden Accounts") : tr("Show Hidden Accounts"));
        toggle->setData(10);
        toggle->setObjectName(QStringLiteral("Account_Menu_ToggleHiddenAccounts"));
        connect(toggle, &QAction::triggered, this, [this] {
            m_window.toggleHiddenAccounts();
            Account_Menu_Show_Menu_Populate();
        });
        if (m_window.showHiddenAccounts()) {
            menu->addSeparator();
            addGroup(doc->accounts_Hidden());
        }
    }
}

void LGRAccountCommands::Account_Menu_AccountSelect(QAction* item)
{
    LGRAccountsDocument* doc = document();
    if (!item || !doc)
        return;
    const auto account = doc->accountWithIdee(ideeOfData(item->data()));
    if (!account)
        return;
    selectAccount(account);
    m_window.controls()->scrollToCurrentAccount();
}

// ---- Settings sheet ---------------------------------------------------------------------------------------------

LGRAccountSettingsSheet* LGRAccountCommands::settingsSheet()
{
    if (!m_settingsSheet) {
        m_settingsSheet = new LGRAccountSettingsSheet(m_window.window());
        connect(m_settingsSheet, &LGRAccountSettingsSheet::okRequested, this, &LGRAccountCommands::AccountEditSheet_OK);
        connect(m_settingsSheet, &LGRAccountSettingsSheet::cancelRequested, this,
            &LGRAccountCommands::AccountEditSheet_Cancel);
    }
    return m_settingsSheet;
}

void LGRAccountCommands::openSettingsSheet()
{
    LGRAccountSettingsSheet* sheet = settingsSheet();
    sheet->populate(*document(), m_editAccount, m_editAccountIsNew);
    if (QMainWindow* window = m_window.window()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    VELMSheetService::beginSheet(sheet, m_window.window());
    sheet->Name_Field->setFocus(Qt::OtherFocusReason);
    sheet->Name_Field->selectAll();
}

void LGRAccountCommands::closeSettingsSheet()
{
    if (!m_settingsSheet)
        return;
    m_settingsSheet->setFocus(Qt::OtherFocusReason);
    VELMSheetService::endSheet(m_settingsSheet);
    m_settingsSheet->hide();
    m_settingsSheet->clear();
}

bool LGRAccountCommands::askToScaleAmounts()
{
    QKAlert alert(QString(),
        tr("The selected Account's Currency has changed.  Would you like to apply the new Currency rate to your "
           "existing Entries and Schedules?"),
        tr("You can't undo this action."), VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")),
        { tr("OK"), tr("Cancel") });
    // Return must not convert every amount by accident.
    alert.buttonAtIndex(0)->setKeyEquivalent(QString());
    alert.buttonAtIndex(1)->setKeyEquivalent(QStringLiteral("\033"));
    return m_window.runAlert(alert, true) == 0;
}

void LGRAccountCommands::AccountEditSheet_OK()
{
    LGRAccountsDocument* doc = document();
    if (!doc || !m_editAccount || !m_settingsSheet || !m_settingsSheet->shownTabMayExit())
        return;
    m_window.cancelPendingSaveOrSync();
    LGRAccountSettings settings = m_settingsSheet->settings();
    const auto account = m_editAccount;
    const bool isNew = m_editAccountIsNew;
    closeSettingsSheet();
    const auto oldCurrency = account->currency();
    if (!isNew && settings.currency && oldCurrency && settings.currency != oldCurrency
        && settings.currency->code() != oldCurrency->code() && oldCurrency->rate() != 0.0 && askToScaleAmounts())
        settings.scaleFactor = settings.currency->rate() / oldCurrency->rate();

    const auto previous = m_window.currentAccount();
    // A new account starts with the view settings of the account shown, or the default ones.
    std::optional<QVariantMap> keptPreferences;
    if (isNew) {
        m_window.storeAccountPreferences();
        if (previous) {
            QVariantMap record = doc->accountPreferencesForAccountWithIdee(previous->idee());
            LGRAccountPreferences preferences(record);
            preferences.setCheckPrintingStartingCheckNumber(100);
            QVariantMap copy = preferences.asDictionary();
            doc->setAccountPreferencesForAccountWithIdee(account->idee(), copy);
        }
    }
    const bool saved = LGRRunShowingErrors(
        m_window.window(), [&] { return LGRSaveAccountSettings(*doc, account, isNew, settings); });
    if (!saved) {
        if (isNew) {
            doc->removeAccountPreferencesForAccountWithIdee(account->idee());
            doc->ideeGenerator().restoreCounter();
        }
        m_window.accountsListModel()->reload();
        m_window.AccountsList_Redraw();
        if (previous)
            m_window.selectAccount(previous);
        m_editAccount.reset();
        m_window.lowerGate();
        return;
    }
    // Enabling or disabling schedules moves their next dates.
    for (const auto& schedule : account->schedules())
        schedule->recacheNextEntryDate();
    m_window.accountsListModel()->reload();
    m_window.AccountsList_Redraw();
    // The account shown is shown again with its new settings, unless they hide it from a drawer that lists only
    // shown accounts: choosing it would list the hidden accounts instead, so the first account listed takes its place.
    // The drawer's reload above may already have let go of the account (its row went): what counts is that it was
    // the account shown when the sheet opened.
    const bool outOfSight = account->hidden() && !m_window.showHiddenAccounts();
    if (isNew || (account == previous && !outOfSight))
        selectAccount(account);
    else if (outOfSight && account == previous) {
        std::shared_ptr<LGRAccount> first;
        LGRAccountsListModel* listed = m_window.accountsListModel();
        for (int row = 0; listed && !first && row < listed->rowCount(); ++row)
            first = listed->accountAtRow(row);
        selectAccount(first);
    }
    if (m_allAccounts && m_allAccounts->isShown())
        m_allAccounts->allAccounts_AccountBalance_Field_Update();
    m_window.controls()->scrollToCurrentAccount();
    Account_Menu_Show_Menu_Populate();
    m_window.AccountBalance_Field_Update();
    m_window.documentDidChange();
    m_editAccount.reset();
    m_window.lowerGate();
}

void LGRAccountCommands::AccountEditSheet_Cancel()
{
    // The first account of an empty document can only be finished with OK, Escape included.
    if (!m_editAccount || (m_settingsSheet && !m_settingsSheet->Cancel_Button->isEnabled()))
        return;
    if (m_editAccountIsNew && document())
        document()->ideeGenerator().restoreCounter();
    closeSettingsSheet();
    m_editAccount.reset();
    m_window.lowerGate();
}

// ---- All-accounts register --------------------------------------------------------------------------------------

LGRAllAccountsRegister& LGRAccountCommands::allAccounts()
{
    if (!m_allAccounts)
        m_allAccounts = new LGRAllAccountsRegister(m_window, this);
    return *m_allAccounts;
}

void LGRAccountCommands::selectAllAccountsWithSubAccount(const std::shared_ptr<LGRFilter>& smartFolder)
{
    allAccounts().selectAllAccountsWithSubAccount(smartFolder);
    Account_Menu_Show_Menu_Populate();
}

void LGRAccountCommands::documentWillReopenInPlace()
{
    if (m_allAccounts)
        m_allAccounts->documentWillReopenInPlace();
}

void LGRAccountCommands::documentOptionsDidChange()
{
    if (m_allAccounts)
        m_allAccounts->documentOptionsDidChange();
}

void LGRAccountCommands::documentDidReopenInPlace()
{
    if (!m_allAccounts)
        return;
    const bool wasShown = m_allAccounts->isShown();
    m_allAccounts->documentDidReopenInPlace();
    if (wasShown || m_allAccounts->isShown())
        Account_Menu_Show_Menu_Populate();
}
