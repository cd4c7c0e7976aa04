/*
 * Fills a fresh accounts document with fixed sample data for pictures. A caller first opens a
 * package with openNewDocument and goes on only if that answers true, because addHousehold draws
 * ids, currency and categories from the document and writes to its database. addHousehold builds
 * its accounts and entries with the two small helpers, then adds what they do not cover: split
 * lines, flags and the links of a transfer. Balances and database rows come last, once all of that
 * is in place.
 */
#pragma once

// Accounts and entries for the register's gallery pictures, made in memory (the caller writes them).

#include "document/LGRAccountsDocument.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"

#include <QDir>
#include <cstdio>
#include <memory>

namespace gallery {

// Neither writes the account nor sets a starting balance; both are left to the caller. The id is
// given at once, so other objects can refer to the account before it is written.
inline std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& document, const QString& name)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document.nextIdee());
    account->setCurrency(document.currency());
    document.addAccount(account);
    return account;
}

// Appends straight to the account's list without writing the entry or refreshing balances. After
// the last entry the caller must call cacheRunningBalances and write the entries, as addHousehold
// does.
inline std::shared_ptr<LGRAccountEntry> addEntry(LGRAccountsDocument& document, LGRAccount& account, int32_t date,
    double amount, const QString& toFrom, const QString& description, const QString& category)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document.nextID());
    entry->setAccount(&account);
    entry->setDate(date);
    entry->setAmount(amount);
    // Sets just one flag: -84.17 marks a debit and 2450.00 a deposit. Zero also lands on deposit,
    // which is why the split purchase below sets its debit flag itself.
    amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
    entry->setToFrom(toFrom);
    entry->setDescription(description);
    // An empty name leaves the entry without a category, as the split purchase and both sides of
    // the transfer need. Otherwise the entry gets the category's id, not the category object.
    if (!category.isEmpty())
        entry->setCategory(document.addCategoryWithFullName(category)->idee());
    account.entries().append(entry);
    return entry;
}

// A new document in the folder, opened; none (the failure counted) when it did not open.
inline bool openNewDocument(LGRAccountsDocument& document, const QString& folder, const QString& name)
{
    const QString package = QDir(folder).filePath(name + QStringLiteral(".lwaccounts"));
    LGRAccountsDocument::createAccountsPackageAtPath(package);
    if (document.readFromURL(package) == 1)
        return true;
    std::fprintf(stderr, "the gallery document did not open\n");
    ++failures();
    return false;
}

// The household the register's pictures show: Checking with a salary, groceries, a split purchase, a void fine, a
// transfer to Savings, a resolved phone bill and a future rent; all written.
struct Household {
    std::shared_ptr<LGRAccount> checking, savings;
    std::shared_ptr<LGRAccountEntry> split, voided, cleared;
};

inline Household addHousehold(LGRAccountsDocument& document)
{
    Household made;
    made.checking = addAccount(document, "Checking");
    made.savings = addAccount(document, "Savings");
    LGRAccount& checking = *made.checking;
    checking.setStartingBalance(1200.0);
    addEntry(document, checking, 20260301, 2450.00, "Acme Corp", "Salary", "Income:Salary");
    addEntry(document, checking, 20260302, -84.17, "Corner Grocer", "Groceries", "Food:Groceries");
    // Entered with amount 0 and no category because its lines carry both: -42.50 for paint and
    // -129.99 for the drill, together -172.49.
    made.split = addEntry(document, checking, 20260305, 0, "Hardware Barn", "Paint and tools", "");
    made.split->setIsDebit(true);
    made.split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        document.addCategoryWithFullName("Home:Repairs")->idee(), "Paint", "Hardware Barn", -42.50);
    made.split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        document.addCategoryWithFullName("Home:Tools")->idee(), "Drill", "Hardware Barn", -129.99);
    made.split->setIsExpandedInEntry(true);
    made.voided = addEntry(document, checking, 20260307, -60.00, "City Parking", "Fine (appealed)", "Car:Fees");
    made.voided->setVoid(true);
    auto out = addEntry(document, checking, 20260310, -500.00, "Savings", "Monthly saving", "");
    auto in = addEntry(document, *made.savings, 20260310, 500.00, "Checking", "Monthly saving", "");
    // Linking waits until both entries exist, since each side needs the other's id. The references
    // cross over: the Checking side names the Savings entry and account, the Savings side those of
    // Checking. Filling in one side only would leave the transfer half linked.
    out->setIsLinked(true);
    out->setLinkedEntry(in->idee());
    out->setLinkedAccount(made.savings->idee());
    in->setIsLinked(true);
    in->setLinkedEntry(out->idee());
    in->setLinkedAccount(checking.idee());
    made.cleared = addEntry(document, checking, 20260312, -35.20, "Phone Co", "Phone bill", "Utilities:Phone");
    made.cleared->setCleared(true);
    addEntry(document, checking, 20260320, -950.00, "Landlord", "Rent (future)", "Home:Rent");
    // Comes after every flag, split line and link has been set, so that the balances and the
    // written rows include them. Each account is written before its entries.
    for (const auto& account : { made.checking, made.savings }) {
        account->cacheRunningBalances();
        account->writeToSQLite3(document.database());
        document.writeEntriesToSQLite3(account->entries(), document.database());
    }
    return made;
}

} // namespace gallery
