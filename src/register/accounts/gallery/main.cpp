// The accounts gallery: the account settings sheet on each tab, the icon menu, the password prompt, the removal
// alert and the all-accounts register, over a small document made for the purpose (see GalleryShots.h).

#include "GalleryShots.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAccountIconChooser.h"
#include "register/accounts/LGRAccountSettingsSheet.h"
#include "register/accounts/LGRAllAccountsRegister.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Takes the id from the document, adds the account to it and writes its row at once, so the caller
// gets an account that is already in both the document and the database. Entries come later
// through makeEntry.
std::shared_ptr<LGRAccount> makeAccount(
    LGRAccountsDocument& document, const QString& name, const std::shared_ptr<LGRCurrency>& currency, double starting)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document.nextID());
    account->setCurrency(currency);
    account->setStartingBalance(starting);
    account->setTypes(document.defaultTypes());
    account->setDescriptionsStyle(2);
    account->setPreferredDebitDescriptions({ QStringLiteral("Groceries"), QStringLiteral("Rent") });
    account->setPreferredDepositDescriptions({ QStringLiteral("Salary") });
    document.addAccount(account);
    account->setEntries(LGRAccountEntryList());
    account->writeToSQLite3(document.database());
    return account;
}

// The sign of the amount picks both flags and the description: -82.17 becomes a debit called
// Groceries, 1250.0 a deposit called Salary, and zero would count as a deposit. Dates are whole
// numbers in year, month, day order, so 20260301 is 1 March 2026.
void makeEntry(LGRAccountsDocument& document, LGRAccount& account, int32_t date, double amount, const QString& toFrom)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document.nextID());
    // The entry is handed the account's plain address, not a shared pointer, so the account has to
    // stay alive as long as the entry may use it.
    entry->setAccount(&account);
    entry->setIsDeposit(amount >= 0);
    entry->setIsDebit(amount < 0);
    entry->setDate(date);
    entry->setAmount(amount);
    entry->setToFrom(toFrom);
    entry->setDescription(amount < 0 ? QStringLiteral("Groceries") : QStringLiteral("Salary"));
    entry->setCleared(true);
    account.addNewEntry(entry);
    entry->writeToSQLite3(document.database());
    // Done after the entry has joined the account, because balances cached earlier would not count
    // its amount.
    account.cacheRunningBalances();
}

// The alert the window puts up next, photographed and dismissed with its last button.
void shootNextAlert(LGRAccountsDocumentController& window, const QString& name)
{
    // Call this before the step that opens the alert. If that step waits in an event loop of its
    // own, the timer still fires there, while code placed after the step would not run until the
    // alert had gone. The window is captured by reference and must outlive the polling.
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, &window, name] {
        QKAlert* alert = window.presentedAlert();
        // Returning without stopping the timer means another try 50 ms later, until an alert is
        // really on the screen.
        if (!alert || !alert->window()->isVisible())
            return;
        // Stopped before the picture and the click, so that a timeout arriving while either of
        // them handles events cannot enter this function a second time.
        timer->stop();
        gallery::shoot(alert->window(), name);
        alert->buttonAtIndex(alert->buttonCount() - 1)->click();
        // Deletion is deferred because this code runs inside the timer's own signal; deleting the
        // timer here would destroy the sender and the captured values still in use.
        timer->deleteLater();
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        // With the clock held at 14 March 2026 the pictures do not depend on the day they are
        // taken, and the entries below, dated 1 to 12 March, all lie in the past.
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        // Declared before the document and the window, so it is destroyed after them and the
        // package folder stays on disk while they exist.
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("Gallery.lwaccounts"));
        LGRAccountsDocument document;
        // The read is tried only when the package was created, and 1 is the one answer taken as
        // success. Otherwise the failure is counted and no picture is made.
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package) || document.readFromURL(package) != 1) {
            std::fprintf(stderr, "the gallery document could not be made\n");
            ++gallery::failures();
            return;
        }
        document.setOpeningState(LGROpeningState::Open);
        auto checking = makeAccount(document, QStringLiteral("Checking"), document.currency(), 250.0);
        auto savings = makeAccount(document, QStringLiteral("Savings"), document.currency(), 1000.0);
        auto eur = document.currencyWithCode(QStringLiteral("EUR"));
        // Falls back to the document's currency when EUR is not found, so the account is not given
        // a null currency.
        auto travel = makeAccount(document, QStringLiteral("Travel Money"), eur ? eur : document.currency(), 300.0);
        // Starting balances plus these entries come to 1417.83 for Checking (250 + 1250 - 82.17),
        // 1200 for Savings and 255 for Travel Money.
        makeEntry(document, *checking, 20260301, 1250.0, QStringLiteral("Acme Corp"));
        makeEntry(document, *checking, 20260305, -82.17, QStringLiteral("Corner Grocer"));
        makeEntry(document, *savings, 20260310, 200.0, QStringLiteral("Checking"));
        makeEntry(document, *travel, 20260312, -45.0, QStringLiteral("Cafe"));

        LGRAccountsDocumentController window(&document);
        window.window()->resize(900, 560);
        window.window()->show();
        window.selectAccount(checking);
        LGRAccountCommands& commands = LGRAccountCommands::of(window);

        // The settings sheet on each tab.
        window.Account_Edit();
        LGRAccountSettingsSheet* sheet = commands.settingsSheet();
        // The order must match the tab numbers given to modeControlAction, since the index serves
        // for both: tab 0 is saved as accounts_settings_general, tab 4 as
        // accounts_settings_security.
        const QStringList tabs = { "general", "descriptions", "tofrom", "types", "security" };
        for (int tab = 0; tab < tabs.size(); ++tab) {
            sheet->modeControlAction(tab);
            gallery::shoot(sheet, QStringLiteral("accounts_settings_%1").arg(tabs.at(tab)));
        }
        // The icon menu, opened beside the sheet.
        sheet->modeControlAction(0);
        QMenu* icons = sheet->Icon_Button->itemMenu();
        // popup returns at once, where exec would wait for a choice and keep the next line from
        // taking the picture.
        icons->popup(sheet->mapToGlobal(QPoint(80, 60)));
        gallery::shoot(icons, QStringLiteral("accounts_icon_menu"));
        // The action is looked up by object name; without it, or without a submenu on it, this
        // picture is skipped and the run goes on.
        if (QAction* cars = icons->findChild<QAction*>(QStringLiteral("accounticon_car_red")); cars && cars->menu()) {
            cars->menu()->popup(sheet->mapToGlobal(QPoint(240, 60)));
            gallery::shoot(cars->menu(), QStringLiteral("accounts_icon_submenu"));
            cars->menu()->hide();
        }
        icons->hide();
        commands.AccountEditSheet_Cancel();

        // The password prompt, with the refusal shown.
        savings->setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
        // The password is set and authenticate called without one before the account is selected,
        // so that the selection brings up the prompt.
        savings->authenticate(std::nullopt);
        commands.selectAccount(savings);
        LGRAccountAuthenticationSheet* prompt = commands.authenticationSheet();
        prompt->Password_Field->setText(QStringLiteral("wrong"));
        // The text "wrong" does not match the password "pw" set above, so OK is refused and the
        // prompt stays up for its picture until Cancel.
        commands.AccountAuthenticationSheet_OK();
        gallery::shoot(prompt, QStringLiteral("accounts_password_prompt"));
        commands.AccountAuthenticationSheet_Cancel();

        // The removal alert (cancelled).
        shootNextAlert(window, QStringLiteral("accounts_remove_alert"));
        window.Account_Remove();

        // The all-accounts register and its summary tab.
        window.selectAllAccountsWithSubAccount(nullptr);
        LGRAllAccountsRegister& all = commands.allAccounts();
        all.allAccounts_AccountBalance_PopUp(LGRAllAccountsRegister::ResolvedTotal);
        gallery::shoot(window.window(), QStringLiteral("accounts_all_accounts"));
        all.allAccountsModeControlAction(11);
        gallery::shoot(window.window(), QStringLiteral("accounts_all_accounts_summary"));
        window.close();
    });
}
