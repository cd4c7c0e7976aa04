#pragma once

#include "../../foundation/DateTestSupport.h"
#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace recurringtest {

// The least document the records need: a real database file with the tables of schedules, filters and summaries,
// a category tree, currencies and accounts. Stands in for the accounts document, which sits above this library.
class TestDocument : public LGRAccountsDocumentInterface {
public:
    TestDocument();
    ~TestDocument() override;

    sqlite3* database() override { return m_db; }
    UIID nextID() override { return LGRMakeIdee(1, m_next++); }
    QList<std::shared_ptr<LGRCurrency>>& currencies() override { return m_currencies; }
    std::shared_ptr<LGRCurrency> currency() override { return m_currencies.first(); }
    std::shared_ptr<LGRCurrency> currencyWithCode(const QString& code) override;
    std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) override;
    std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString& fullName) override;
    QList<std::shared_ptr<LGRAccount>> accounts() override { return m_accounts; }
    std::shared_ptr<LGRAccount> accountWithIdee(const UIID& idee) override;
    bool writeEntriesToSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>&, sqlite3*) override { return true; }
    bool updateEntriesSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>&, sqlite3*) override { return true; }
    bool updateEntryFlagsInEntries(const QList<std::shared_ptr<LGRAccountEntry>>&) override { return true; }

    // An account with no stored entries (its list starts empty) in the given currency (the document's by default).
    std::shared_ptr<LGRAccount> addAccount(const QString& name, std::shared_ptr<LGRCurrency> currency = nullptr);
    // An entry added to the account: negative amounts are debits, others deposits.
    std::shared_ptr<LGRAccountEntry> addEntry(const std::shared_ptr<LGRAccount>& account, int32_t date, double amount,
        const QString& description, const QString& toFrom = QString(), const QString& category = QString());
    // A type of the account; the entry types of a fixture.
    UIID addType(const std::shared_ptr<LGRAccount>& account, const QString& name, bool isDeposit, bool isCheck = false);
    void exec(const char* sql);
    int64_t count(const char* sql);

    QTemporaryDir dir;

private:
    sqlite3* m_db = nullptr;
    int32_t m_next = 10000;
    QList<std::shared_ptr<LGRCurrency>> m_currencies;
    LGRCategoryList m_categories;
    QList<std::shared_ptr<LGRAccount>> m_accounts;
};

inline QDateTime noonOf(int32_t dateNumber)
{
    return datetest::local(dateNumber / 10000, dateNumber / 100 % 100, dateNumber % 100, 12);
}

// Two accounts in two currencies (euros worth two of the document's dollars), a split entry, a void entry and a
// category tree, January to April 2024, and a summary of both accounts over that window.
class HouseholdSummaryTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The summary takes the accounts' entries as they are now.
    void takeEntries();

    datetest::ScopedTimeZone zone { "Australia/Sydney" };
    datetest::ScopedClock clock { datetest::local(2024, 6, 1, 10) };
    TestDocument document;
    std::shared_ptr<LGRCurrency> euro;
    std::shared_ptr<LGRAccount> checking, savings;
    std::shared_ptr<LGRAccountEntry> split;
    std::shared_ptr<LGRAccountSummary> summary;
};

} // namespace recurringtest
