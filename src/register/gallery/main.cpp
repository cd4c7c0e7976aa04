// The register window on a small document: two accounts, a split entry, a void entry, a transfer, a future entry,
// the accounts drawer open.
#include "document/LGRAccountsDocument.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"

#include <QTemporaryDir>

namespace {

std::shared_ptr<LGRAccountEntry> addEntry(LGRAccountsDocument& document, LGRAccount& account, int32_t date,
    double amount, const QString& toFrom, const QString& description, const QString& category)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document.nextID());
    entry->setAccount(&account);
    entry->setDate(date);
    entry->setAmount(amount);
    amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
    entry->setToFrom(toFrom);
    entry->setDescription(description);
    if (!category.isEmpty())
        entry->setCategory(document.addCategoryWithFullName(category)->idee());
    account.entries().append(entry);
    return entry;
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        QTemporaryDir folder;
        const QString package = folder.filePath("Gallery.lwaccounts");
        LGRAccountsDocument::createAccountsPackageAtPath(package);
        LGRAccountsDocument document;
        if (document.readFromURL(package) != 1) {
            std::fprintf(stderr, "the gallery document did not open\n");
            ++gallery::failures();
            return;
        }
        auto checking = std::make_shared<LGRAccount>();
        checking->setName("Checking");
        checking->setIdee(document.nextIdee());
        checking->setCurrency(document.currency());
        document.addAccount(checking);
        auto savings = std::make_shared<LGRAccount>();
        savings->setName("Savings");
        savings->setIdee(document.nextIdee());
        savings->setCurrency(document.currency());
        document.addAccount(savings);
        checking->setStartingBalance(1200.0);
        addEntry(document, *checking, 20260301, 2450.00, "Acme Corp", "Salary", "Income:Salary");
        addEntry(document, *checking, 20260302, -84.17, "Corner Grocer", "Groceries", "Food:Groceries");
        auto split = addEntry(document, *checking, 20260305, 0, "Hardware Barn", "Paint and tools", "");
        split->setIsDebit(true);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName("Home:Repairs")->idee(), "Paint", "Hardware Barn", -42.50);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            document.addCategoryWithFullName("Home:Tools")->idee(), "Drill", "Hardware Barn", -129.99);
        split->setIsExpandedInEntry(true);
        auto voided = addEntry(document, *checking, 20260307, -60.00, "City Parking", "Fine (appealed)", "Car:Fees");
        voided->setVoid(true);
        auto out = addEntry(document, *checking, 20260310, -500.00, "Savings", "Monthly saving", "");
        auto in = addEntry(document, *savings, 20260310, 500.00, "Checking", "Monthly saving", "");
        out->setIsLinked(true);
        out->setLinkedEntry(in->idee());
        out->setLinkedAccount(savings->idee());
        in->setIsLinked(true);
        in->setLinkedEntry(out->idee());
        in->setLinkedAccount(checking->idee());
        auto cleared = addEntry(document, *checking, 20260312, -35.20, "Phone Co", "Phone bill", "Utilities:Phone");
        cleared->setCleared(true);
        addEntry(document, *checking, 20260320, -950.00, "Landlord", "Rent (future)", "Home:Rent");
        for (const auto& account : { checking, savings }) {
            account->writeToSQLite3(document.database());
            document.writeEntriesToSQLite3(account->entries(), document.database());
        }
        document.setOpeningState(1);

        LGRAccountsDocumentController controller(&document);
        controller.window()->resize(1100, 520);
        controller.selectAccount(checking);
        controller.toggleAccountsDrawer();
        controller.AccountsList_Redraw();
        controller.entryOutlineViewController()->selectEntry(split);
        gallery::shoot(controller.window(), "register_list_and_drawer");

        controller.toggleAccountsDrawer();
        controller.AccountBalance_PopUp(9);
        controller.entryOutlineViewController()->selectEntries({ cleared, voided });
        gallery::shoot(controller.window(), "register_selection_total");
        controller.close();
        LWClock::setFixedNow(std::nullopt);
    });
}
