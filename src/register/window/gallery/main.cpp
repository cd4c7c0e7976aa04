// The whole register window on a small document: two accounts with entries, a split entry, a transfer, a schedule,
// the accounts drawer open; each of the four modes of the register in turn.
#include "app/LGRDocumentWindow.h"
#include "app/prefs/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "register/window/LGRRegisterWindow.h"

#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Builds one entry and appends it to the account's list in memory; nothing is stored until main
// writes the accounts. The returned pointer is shared with that list, so the caller can go on
// changing the entry, as the split and the transfer do.
std::shared_ptr<LGRAccountEntry> addEntry(LGRAccountsDocument& document, LGRAccount& account, int32_t date,
    double amount, const QString& toFrom, const QString& description, const QString& category)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document.nextID());
    entry->setAccount(&account);
    entry->setDate(date);
    entry->setAmount(amount);
    // The sign picks the kind: -84.17 makes a debit, 2450.00 a deposit. Zero also lands on the
    // deposit side, so a caller that means a debit without an amount of its own has to mark it
    // afterwards.
    amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
    entry->setToFrom(toFrom);
    entry->setDescription(description);
    // An empty name leaves the category unset, as for the split entry and both halves of the
    // transfer.
    if (!category.isEmpty())
        entry->setCategory(document.addCategoryWithFullName(category)->idee());
    account.entries().append(entry);
    return entry;
}

// The currency comes from the document, so the document must have been read before an account is
// added.
std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& document, const QString& name)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document.nextIdee());
    account->setCurrency(document.currency());
    document.addAccount(account);
    return account;
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        // The day is held at 14 March 2026 so the pictures do not change with the calendar: the
        // rent entry of 20 March lies in the future, and the schedule of 1 April is 18 days off.
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        QTemporaryDir folder;
        const QString package = folder.filePath("Household.lwaccounts");
        LGRAccountsDocument::createAccountsPackageAtPath(package);
        // Declared after the temporary folder and so destroyed before it, while the package is
        // still on disk.
        LGRAccountsDocument document;
        if (document.readFromURL(package) != 1) {
            std::fprintf(stderr, "the gallery document did not open\n");
            ++gallery::failures();
            return;
        }
        auto checking = addAccount(document, "Checking");
        auto savings = addAccount(document, "Savings");
        checking->setStartingBalance(1200.0);
        addEntry(document, *checking, 20260301, 2450.00, "Acme Corp", "Salary", "Income:Salary")->setCleared(true);
        addEntry(document, *checking, 20260302, -84.17, "Corner Grocer", "Groceries", "Food:Groceries")->setCleared(true);
        auto split = addEntry(document, *checking, 20260305, 0, "Hardware Barn", "Paint and tools", "");
        // addEntry took the amount 0 for a deposit, but the two lines added below are spending:
        // -42.50 and -129.99, together -172.49.
        split->setIsDebit(true);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName("Home:Repairs")->idee(), "Paint", "Hardware Barn", -42.50);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName("Home:Tools")->idee(), "Drill", "Hardware Barn", -129.99);
        split->setIsExpandedInEntry(true);
        auto out = addEntry(document, *checking, 20260310, -500.00, "Savings", "Monthly saving", "");
        auto in = addEntry(document, *savings, 20260310, 500.00, "Checking", "Monthly saving", "");
        // Each half names the other's entry and account, so both entries need their idees before
        // either can be linked.
        out->setIsLinked(true);
        out->setLinkedEntry(in->idee());
        out->setLinkedAccount(savings->idee());
        in->setIsLinked(true);
        in->setLinkedEntry(out->idee());
        in->setLinkedAccount(checking->idee());
        addEntry(document, *checking, 20260312, -35.20, "Phone Co", "Phone bill", "Utilities:Phone");
        addEntry(document, *checking, 20260320, -950.00, "Landlord", "Rent (future)", "Home:Rent");
        auto rent = LGRAccountSchedule::schedule();
        rent->setIdee(document.nextIdee());
        rent->setAccount(checking.get());
        rent->setIsDebit(true);
        rent->setDate(20260401);
        rent->setAmount(-950.0);
        rent->setToFrom("Landlord");
        rent->setDescription("Rent");
        rent->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        rent->setRepeatInterval(1);
        checking->addSchedule(rent);
        // The running balances are worked out before the account is written. Entries and the
        // schedule are stored by calls of their own.
        for (const auto& account : { checking, savings }) {
            account->cacheRunningBalances();
            account->writeToSQLite3(document.database());
            document.writeEntriesToSQLite3(account->entries(), document.database());
        }
        rent->writeToSQLite3(document.database());
        document.setCurrentAccountIdee(checking->idee());
        LGRPreferences::sharedPreferences()->setShowAccountsDrawer(true);

        LGRDocumentWindow window(document, std::make_unique<LGRRegisterWindow>());
        auto& content = dynamic_cast<LGRRegisterWindow&>(window.content());
        window.resize(1180, 600);
        window.show();
        window.postLoad(nullptr);
        // postLoad returns before the register is filled, because that step runs from timers. The
        // wait keeps events moving for up to 3000 ms; running out of time counts as a failure, yet
        // the pictures are still taken.
        if (!QTest::qWaitFor([&content] { return content.controller()->postLoadDone(); }, 3000))
            ++gallery::failures();
        // Opening the drawer after loading widens the frame, so the size is set again before the
        // first picture.
        window.resize(1180, 600);
        LGRAccountsDocumentController* controller = content.controller();
        controller->entryOutlineViewController()->selectEntry(split);
        gallery::shoot(&window, "register_window_entries");

        controller->accountModeControlSelected(1);
        content.reconcileTab()->reconcile_Statement_StatementBalance_Field->setText("3530.83");
        // Called directly, the action takes the figure without waiting for the typing pause. The
        // starting balance and the two cleared entries make 1200.00 + 2450.00 - 84.17 = 3565.83,
        // so the statement's 3530.83 is 35.00 lower.
        content.reconcileTab()->reconcile_Statement_StatementBalance_Field_Action();
        gallery::shoot(&window, "register_window_reconcile");

        controller->accountModeControlSelected(2);
        gallery::shoot(&window, "register_window_schedules");

        controller->accountModeControlSelected(3);
        gallery::shoot(&window, "register_window_summary");

        controller->accountModeControlSelected(0);
        controller->toggleAccountsDrawer();
        controller->Account_Deselect();
        gallery::shoot(&window, "register_window_no_account");
        // The content still gets its closing step here, while the document is alive.
        window.closeWithoutAsking();
        LWClock::setFixedNow(std::nullopt);
    });
}
