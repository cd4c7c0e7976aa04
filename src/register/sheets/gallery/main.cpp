// The entry sheets' gallery: the deposit and debit sheets on each tab, the exchange calculator and the reconcile tab
// with its statement popover, over a small document made for the purpose (see GalleryShots.h).

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/sheets/LGRCurrencyExchangeHelper.h"
#include "register/sheets/LGREntrySheetStandaloneHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "register/sheets/LGRSheetImages.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "GalleryShots.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {


std::shared_ptr<LGRAccount> makeAccount(LGRAccountsDocument& document, const QString& name,
    const std::shared_ptr<LGRCurrency>& currency)
{
    // The account gets its name, id, currency and types before it joins the document, and is
    // written to the database last, once its empty entry list is set.
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document.nextID());
    account->setCurrency(currency);
    account->setTypes(document.defaultTypes());
    document.addAccount(account);
    account->setEntries(LGRAccountEntryList());
    account->writeToSQLite3(document.database());
    return account;
}

std::shared_ptr<LGRAccountEntry> makeEntry(LGRAccountsDocument& document, LGRAccount& account, double amount,
    const QString& toFrom, const QString& description, bool cleared)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document.nextID());
    entry->setAccount(&account);
    // The sign decides the kind: 1250.0 makes a deposit and -82.17 a debit, while zero counts as a
    // deposit. The amount itself is stored with its sign.
    entry->setIsDeposit(amount >= 0);
    entry->setIsDebit(amount < 0);
    entry->setDate(20260310);
    entry->setAmount(amount);
    entry->setToFrom(toFrom);
    entry->setDescription(description);
    entry->setCleared(cleared);
    // Type, linked account and linked entry get fresh random ids, which belong to no object made
    // in this gallery, so the entry is no transfer to one of its accounts.
    entry->setType(LGRNewRandomIdee());
    auto category = document.addCategoryWithFullName(QStringLiteral("Household:Groceries"));
    // Every entry asks for the same category by its full name; if the document gives none back, a
    // random id takes its place and the run goes on.
    entry->setCategory(category ? category->idee() : LGRNewRandomIdee());
    entry->setLinkedAccount(LGRNewRandomIdee());
    entry->setLinkedEntry(LGRNewRandomIdee());
    entry->setLinkedExchangedAmount(amount);
    account.addNewEntry(entry);
    entry->writeToSQLite3(document.database());
    // The running balances are worked out after the entry has joined the account, so that they
    // include it. They are brought up to date after each entry, not once at the end.
    account.cacheRunningBalances();
    return entry;
}

void showTab(LGREntrySheetsController& sheets, LGREntrySheet& sheet, int tab)
{
    // The segment is selected first because the handlers below take no tab number and so have to
    // find the choice in the control.
    sheet.Mode_Control->selectSegmentWithTag(tab);
    sheet.isDebit() ? sheets.debitSheet_Mode_Control() : sheets.depositSheet_Mode_Control();
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        // A fixed time keeps pictures that depend on the current day the same from run to run; the
        // last statement of this function lifts it again.
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        // Locals are destroyed in reverse order, so the document declared after this directory
        // goes first and the directory then removes the package.
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("Gallery.lwaccounts"));
        LGRAccountsDocument document;
        // The package has to exist before it is read, and only the answer 1 counts as read.
        // Otherwise the failure is counted and no picture is taken.
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package) || document.readFromURL(package) != 1) {
            std::fprintf(stderr, "the gallery document could not be made\n");
            ++gallery::failures();
            return;
        }
        auto checking = makeAccount(document, QStringLiteral("Checking"), document.currency());
        makeAccount(document, QStringLiteral("Savings"), document.currency());
        auto eur = document.currencyWithCode(QStringLiteral("EUR"));
        // Without a euro currency the account falls back to the document's own, so the run goes on
        // but the transfer below has no second currency.
        auto euro = makeAccount(document, QStringLiteral("Euro Account"), eur ? eur : document.currency());
        makeEntry(document, *checking, 1250.0, QStringLiteral("Acme Corp"), QStringLiteral("Salary"), true);
        makeEntry(document, *checking, -82.17, QStringLiteral("Corner Grocer"), QStringLiteral("Weekly shopping"), true);
        makeEntry(document, *checking, -40.0, QStringLiteral("City Water"), QStringLiteral("Water bill"), false);

        // The host is declared before the controllers that are given its address, so it is
        // destroyed after them.
        LGREntrySheetStandaloneHost host;
        host.doc = &document;
        host.current = checking;
        host.window.resize(900, 640);
        host.window.setWindowTitle(QStringLiteral("Gallery - Checking"));
        host.window.show();
        LGREntrySheetsController sheets(&host);
        // The register window gives the mode segments their pictures; the gallery does it here.
        LGRSheetImages::tintEntryModeControl(sheets.depositSheet->Mode_Control, false);
        LGRSheetImages::tintEntryModeControl(sheets.debitSheet->Mode_Control, true);

        // A deposit with a payer, a category and notes, on each tab.
        auto deposit = LGRAccountEntry::entry();
        deposit->setIdee(document.nextID());
        deposit->setAccount(checking.get());
        deposit->setIsDeposit(true);
        deposit->setDate(20260314);
        deposit->setAmount(318.5);
        deposit->setToFrom(QStringLiteral("Acme Corp"));
        deposit->setDescription(QStringLiteral("Expense refund"));
        deposit->setNotes(QStringLiteral("Travel to the spring fair, receipts in the blue folder."));
        // The two lines, 218.5 and 100.0, add up to the entry's amount of 318.5.
        deposit->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRNewRandomIdee(), QStringLiteral("Train"), QStringLiteral("Acme Corp"), 218.5);
        deposit->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRNewRandomIdee(), QStringLiteral("Hotel"), QStringLiteral("Acme Corp"), 100.0);
        deposit->setType(LGRNewRandomIdee());
        sheets.beginEditingEntry(deposit, true);
        for (int tab = 0; tab < 3; ++tab) {
            // The tab is changed before the shot, and the picture's name takes the tab's
            // identifier, so each round writes its own picture.
            showTab(sheets, *sheets.depositSheet, tab);
            gallery::shoot(sheets.depositSheet, QStringLiteral("sheets_deposit_%1").arg(sheets.depositSheet->tabIdentifier(tab)));
        }
        // The deposit is given up before the debit begins, because the controller holds one entry
        // dictionary for the sheet being edited.
        sheets.DepositSheet_Cancel();

        // A debit transfer into the euro account, split in two lines, with the exchanged column.
        auto debit = LGRAccountEntry::entry();
        debit->setIdee(document.nextID());
        debit->setAccount(checking.get());
        debit->setIsDebit(true);
        debit->setDate(20260314);
        // Split lines take stored amounts, negative for a debit; the debit sheet turns -400.0 and
        // -120.0 and shows 400 and 120.
        debit->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRNewRandomIdee(), QStringLiteral("Rent share"), QString(), -400.0);
        debit->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRNewRandomIdee(), QStringLiteral("Deposit"), QString(), -120.0);
        debit->setType(LGRNewRandomIdee());
        sheets.beginEditingEntry(debit, true, -1, QString(), true);
        const int euroItem = sheets.debitSheet->Account_Accounts_Button->findText(euro->name());
        sheets.debitSheet->Account_Accounts_Button->setCurrentIndex(euroItem);
        // As in showTab, the choice is made first and the handler is called by hand after it. This
        // has to happen before the shots, since they are meant to show the exchanged column.
        sheets.Account_Accounts_Button(*sheets.debitSheet);
        for (int tab = 0; tab < 3; ++tab) {
            showTab(sheets, *sheets.debitSheet, tab);
            gallery::shoot(sheets.debitSheet, QStringLiteral("sheets_debit_%1").arg(sheets.debitSheet->tabIdentifier(tab)));
        }
        sheets.DebitSheet_Cancel();

        // The calculator as the split's exchange button prepares it.
        LGRCurrencyExchangeHelper* calculator = LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
        // The calculator is a shared object that no scope here destroys, so each value it shows is
        // set before the shot and it is hidden again afterwards.
        calculator->setAmountLabelString(QStringLiteral("Split Total:"));
        calculator->setExchangedAmountLabelString(QStringLiteral("Exchanged Total:"));
        calculator->setRateMode(1);
        calculator->setRate(0.92);
        // These are the debit's two lines without their sign, 520.0 together.
        calculator->setAmounts({ 400.0, 120.0 });
        calculator->setSourceCurrencyCode(checking->currency()->code());
        // Code and formatter both come from the account, so they still agree when the euro account
        // had to fall back to the document's currency.
        calculator->setTargetCurrencyCode(euro->currency()->code());
        calculator->setSourceCurrencyFormatter(checking->currency()->formatter());
        calculator->setTargetCurrencyFormatter(euro->currency()->formatter());
        calculator->move(host.window.mapToGlobal(QPoint(40, 60)));
        gallery::shoot(calculator, QStringLiteral("sheets_exchange_calculator"));
        calculator->hide();

        // The reconcile tab with a statement typed, and its popover.
        LGRReconcileTabController reconcile(&host);
        host.window.setCentralWidget(reconcile.view());
        // The two cleared entries give 1250.00 - 82.17 = 1167.83, so the statement agrees with
        // them. The uncleared 40.00 debit would bring the balance to 1127.83.
        checking->setStatementBalance(1167.83);
        reconcile.reconcile_Statement_StatementBalance_Field->setText(
            checking->currency()->formatter()->stringFromNumber(1167.83));
        // The text above was set from code and not typed, so the interface and the balances are
        // brought up to date by hand, once the statement balance is in place.
        reconcile.Reconcile_SyncInterface();
        reconcile.Reconcile_UpdateBalances();
        gallery::shoot(&host.window, QStringLiteral("sheets_reconcile_tab"));
        reconcile.reconcile_Statement_Info_Button_Action();
        gallery::shoot(reconcile.reconcile_Statement_Info_Popover, QStringLiteral("sheets_reconcile_popover"));
        reconcile.reconcile_Statement_Info_Popover->close();
        // setCentralWidget made the window the owner of the view. Taking it back keeps the window
        // from deleting a view that belongs to the reconcile controller, which is destroyed before
        // the window.
        host.window.takeCentralWidget();
        LWClock::setFixedNow(std::nullopt);
    });
}
