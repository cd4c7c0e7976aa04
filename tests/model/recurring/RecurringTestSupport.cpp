/*
 * Sets up a small accounts document on a real SQLite file in a temporary directory, then fills it
 * with accounts, entries and categories that are kept in memory only. Accounts, categories,
 * entries and types made here draw their ids from one nextID counter, so an id is not reused
 * within a document. The household fixture builds on these helpers and hands its summary a
 * combined list of entries, which has to be taken again after an account gains an entry.
 */
#include "RecurringTestSupport.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntrySplitLineItem.h"

namespace recurringtest {

TestDocument::TestDocument()
{
    const QByteArray path = dir.filePath(QStringLiteral("Accounts.db")).toUtf8();
    EXPECT_EQ(sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    // The document's own schema, as every opened document has it.
    EXPECT_TRUE(LGRDocumentSchema::createInSQLite3(m_db));
    // The dollar goes in first because currency() returns the head of this list and addAccount
    // falls back on it; further currencies must be appended behind it.
    m_currencies.append(std::make_shared<LGRCurrency>(QStringLiteral("USD"), QStringLiteral("US Dollar"),
        QStringLiteral("$"), true, QStringLiteral(","), QStringLiteral("."), 1.0, 20240101));
}

TestDocument::~TestDocument()
{
    // The document lets go of its accounts while the database is still open. The temporary
    // directory is a member, so it is removed only after this body has closed the file.
    m_accounts.clear();
    sqlite3_close_v2(m_db);
}

void TestDocument::exec(const char* sql)
{
    // SQLite allocates the message on failure and leaves it to the caller to release with
    // sqlite3_free, which accepts null, so success needs no separate path.
    char* message = nullptr;
    const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
}

// Reads the first column of the first row, so the query must yield one: SELECT COUNT(*) does so
// even on an empty table, while a plain select without a match fails the step expectation.
int64_t TestDocument::count(const char* sql)
{
    QKStatement query(m_db, sql);
    EXPECT_TRUE(query.isValid()) << sql;
    EXPECT_EQ(query.step(), SQLITE_ROW) << sql;
    return query.columnInt(0);
}

std::shared_ptr<LGRCurrency> TestDocument::currencyWithCode(const QString& code)
{
    for (const auto& currency : m_currencies)
        if (currency->code().compare(code, Qt::CaseInsensitive) == 0)
            return currency;
    return nullptr;
}

std::shared_ptr<LGRCategory> TestDocument::categoryWithIdee(const UIID& idee)
{
    for (const auto& top : m_categories) {
        if (top->idee() == idee)
            return top;
        for (const auto& child : top->allChildren())
            if (child->idee() == idee)
                return child;
    }
    return nullptr;
}

// Walks the colon-separated path from the top, reusing levels that exist and creating the others,
// and returns the last one. After Home:Rent, a call for Home:Utilities finds Home and adds only
// Utilities. Names are compared with case, so home would become a second top category.
std::shared_ptr<LGRCategory> TestDocument::addCategoryWithFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    std::shared_ptr<LGRCategory> parent;
    for (const QString& name : fullName.split(QLatin1Char(':'))) {
        std::shared_ptr<LGRCategory> found;
        const LGRCategoryList& level = parent ? parent->children() : m_categories;
        for (const auto& category : level)
            if (category->name() == name)
                found = category;
        if (!found) {
            found = LGRCategory::category();
            found->setName(name);
            found->setIdee(nextID());
            if (parent)
                parent->addChild(found);
            else
                m_categories.append(found);
        }
        parent = found;
    }
    return parent;
}

std::shared_ptr<LGRAccount> TestDocument::accountWithIdee(const UIID& idee)
{
    for (const auto& account : m_accounts)
        if (account->idee() == idee)
            return account;
    return nullptr;
}

std::shared_ptr<LGRAccount> TestDocument::addAccount(const QString& name, std::shared_ptr<LGRCurrency> currency)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(nextID());
    account->setAccountsController(this);
    account->setCurrency(currency ? currency : this->currency());
    account->setEntries(LGRAccountEntryList());
    m_accounts.append(account);
    return account;
}

std::shared_ptr<LGRAccountEntry> TestDocument::addEntry(const std::shared_ptr<LGRAccount>& account, int32_t date,
    double amount, const QString& description, const QString& toFrom, const QString& category)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(nextID());
    entry->setAccount(account.get());
    entry->setDate(date);
    entry->setAmount(amount);
    if (amount < 0)
        entry->setIsDebit(true);
    else
        entry->setIsDeposit(true);
    entry->setDescription(description);
    // A null toFrom leaves the new entry's own value alone, whereas an empty string is set. The
    // category is created on demand, so callers need not build the tree first.
    if (!toFrom.isNull())
        entry->setToFrom(toFrom);
    if (!category.isEmpty())
        entry->setCategory(addCategoryWithFullName(category)->idee());
    account->entries().append(entry);
    return entry;
}

UIID TestDocument::addType(
    const std::shared_ptr<LGRAccount>& account, const QString& name, bool isDeposit, bool isCheck)
{
    auto type = std::make_shared<LGRAccountEntryType>();
    type->setName(name);
    type->setIsDeposit(isDeposit);
    type->setIsCheck(isCheck);
    type->setIdee(nextID());
    account->types().append(type);
    return type->idee();
}

void HouseholdSummaryTest::SetUp()
{
    euro = std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), false,
        QStringLiteral("."), QStringLiteral(","), 2.0, 20240101);
    document.currencies().append(euro);
    checking = document.addAccount(QStringLiteral("Checking"));
    checking->setStartingBalance(1000);
    savings = document.addAccount(QStringLiteral("Euro Savings"), euro);
    savings->setStartingBalance(100);

    document.addEntry(checking, 20240105, -150, "Rent", "Landlord", "Home:Rent")->setCleared(true);
    document.addEntry(checking, 20240115, 2000, "Salary", "Employer", "Income");
    split = document.addEntry(checking, 20240210, -100, "Market run", "Market");
    // The two split lines, -60 and -40, add up to the entry's -100; a change to one of the three
    // amounts has to keep that sum.
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        document.addCategoryWithFullName(QStringLiteral("Food"))->idee(), QStringLiteral("Groceries"), QString(), -60);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(
        document.addCategoryWithFullName(QStringLiteral("Home:Utilities"))->idee(), QString(), QString(), -40);
    document.addEntry(checking, 20240320, -30, "Dinner", "Cafe", "Food")->setTaxDeductible(true);
    // Leaving out this void fee, checking ends at 1000 - 150 + 2000 - 100 - 30 = 2720 dollars, and
    // savings at 100 + 50 - 10 = 140 euros, worth 280 dollars.
    document.addEntry(checking, 20240405, -20, "Fee", "Bank")->setVoid(true);
    document.addEntry(savings, 20240125, 50, "Interest", "Bank", "Income");
    document.addEntry(savings, 20240301, -10, "Charge", "Bank", "Home:Utilities");

    summary = LGRAccountSummary::accountSummary();
    summary->setAccounts({ checking.get(), savings.get() });
    takeEntries();
    summary->setDateRangeStyle(20);
    summary->setStartDate(20240101);
    summary->setEndDate(20240430);
}

void HouseholdSummaryTest::takeEntries()
{
    // This is a copy, so appending the savings entries leaves the checking account's own list as
    // it was. The result is grouped by account, not sorted by date.
    LGRAccountEntryList entries = checking->entries();
    entries.append(savings->entries());
    summary->setEntries(entries);
}

} // namespace recurringtest
