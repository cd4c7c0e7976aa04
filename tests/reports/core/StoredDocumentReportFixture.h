/*
 * Makes the small household document that report tests share: it fills one document object, saves
 * it, drops it, then opens the package again and sets up a summary over the entries read back. A
 * test has to call build() itself and check it for fatal failures before using the document or
 * summary, as both are null until then. The clock stays pinned to 1 June 2024 for as long as the
 * fixture lives.
 */
#pragma once

#include "../../document/AccountsDocumentFixture.h"
#include "../../foundation/DateTestSupport.h"

#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"

namespace reportstest {

using namespace documenttest;

// Two accounts, the second in euros, written into a new package and read back by a fresh document object: the
// report is made from what the file holds.
class StoredDocumentReportFixture : public AccountsDocumentTest {
protected:
    void build()
    {
        const QString package = makePackage(QStringLiteral("Household"));
        int result = 0;
        auto first = open(package, &result);
        ASSERT_EQ(result, 1);
        // The euro must exist and differ from the document's own currency, or the savings entries
        // would need no conversion and the tests would not exercise it.
        ASSERT_NE(first->currencyWithCode(QStringLiteral("EUR")), nullptr);
        ASSERT_FALSE(first->currency()->code() == QStringLiteral("EUR"));
        // A euro worth two of the document's currency, stored with the document's currencies.
        first->currencyWithCode(QStringLiteral("EUR"))->setRate(2.0);
        auto checking = addAccount(*first, QStringLiteral("Checking"));
        // Built by hand so that the currency is set before the account is written to the database.
        auto savings = std::make_shared<LGRAccount>();
        savings->setName(QStringLiteral("Euro Savings"));
        savings->setIdee(first->nextIdee());
        savings->setCurrency(first->currencyWithCode(QStringLiteral("EUR")));
        first->addAccount(savings);
        ASSERT_TRUE(savings->writeToSQLite3(first->database()));

        LGRAccountEntryList written;
        // The sign of the amount picks the flag: below zero is a debit, zero or more a deposit.
        // The entry is returned so that the caller can still mark it or split it before everything
        // is written.
        auto add = [&](LGRAccount& account, int32_t date, double amount, const char* description, const char* toFrom,
                       const char* category) {
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(first->nextIdee());
            entry->setDate(date);
            entry->setAmount(amount);
            entry->setIsDebit(amount < 0);
            entry->setIsDeposit(amount >= 0);
            entry->setDescription(QString::fromUtf8(description));
            entry->setToFrom(QString::fromUtf8(toFrom));
            if (*category)
                entry->setCategory(first->addCategoryWithFullName(QString::fromUtf8(category))->idee());
            account.addNewEntry(entry);
            written.append(entry);
            return entry;
        };
        add(*checking, 20240105, -150, "Rent", "Landlord", "Home:Rent")->setCleared(true);
        add(*checking, 20240115, 2000, "Salary", "Employer", "Income");
        // The two split lines, -60 and -40, add up to the entry's -100.
        auto split = add(*checking, 20240210, -100, "Market run", "Market", "");
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            first->addCategoryWithFullName(QStringLiteral("Food"))->idee(), QStringLiteral("Groceries"), {}, -60);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(
            first->addCategoryWithFullName(QStringLiteral("Home:Utilities"))->idee(), {}, {}, -40);
        add(*checking, 20240320, -30, "Dinner", "Cafe", "Food")->setTaxDeductible(true);
        add(*checking, 20240405, -20, "Fee", "Bank", "")->setVoid(true);
        add(*checking, 20240412, -5, "Item 10", "Shop", "Home:Repairs:Roof");
        add(*checking, 20240413, -7, "Item 2", "Shop", "");
        add(*savings, 20240125, 50, "Interest", "Bank", "Income");
        add(*savings, 20240301, -10, "Charge", "Bank", "Home:Utilities");
        // This comes after the cleared, void, tax and split changes above, so that the stored
        // entries include them.
        ASSERT_TRUE(first->writeEntriesToSQLite3(written, first->database()));
        writeBack(*first);
        first.reset();

        document = open(package, &result);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(document->accounts().size(), 2);
        summary = LGRAccountSummary::accountSummary();
        LGRAccountEntryList entries;
        QList<LGRAccount*> accounts;
        for (const auto& account : document->accounts()) {
            accounts.append(account.get());
            entries.append(account->entries());
        }
        // Seven entries from checking and two from savings; the split one still counts once.
        ASSERT_EQ(entries.size(), 9);
        summary->setAccounts(accounts);
        summary->setEntries(entries);
        summary->setDateRangeStyle(20);
        // The range covers every entry above, from 5 January to 13 April.
        summary->setStartDate(20240101);
        summary->setEndDate(20240430);
        summary->setShowStyle(1);
    }

    datetest::ScopedClock clock { datetest::local(2024, 6, 1, 10) };
    // Declared before the summary, so it is destroyed after it; the summary is given plain
    // pointers to this document's accounts.
    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccountSummary> summary;
};

} // namespace reportstest
