// The All Accounts totals and the look-ups of categories, currencies and check addresses, on a document whose
// accounts differ in every way that decides what counts: currency, hidden, excluded, locked, void and future entries.

#include "AccountsDocumentFixture.h"

#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/LGRCheckTo.h"

namespace documenttest {
namespace {

// Builds a small document in a fresh package and checks what its totals and look-ups return. SetUp
// opens the package and installs three currencies, one of which no account uses. The helpers then
// add accounts and entries straight to the open document, so each test states its own data before
// asking for results. Totals are read after the combined entry list has been reset, because the
// entries are added behind it. The category test goes on to the working database file, to show
// that a replacement reaches the stored rows as well as the objects in memory.
class DocumentLookupsTest : public AccountsDocumentTest {
protected:
    // The base fixture is set up first, since the package is made and opened with its help. A
    // result of 1 means the document opened; the assertion stops the test here otherwise, before
    // the document is used.
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        int result = 0;
        document = open(makePackage(QStringLiteral("Lookups")), &result);
        ASSERT_EQ(result, 1);
        base = std::make_shared<LGRCurrency>(QVariantMap { { "code", "USD" }, { "rate", 1.0 } });
        // One euro counts as two units of the base currency, so an amount of 10 in a euro account
        // adds 20 to a total.
        euro = std::make_shared<LGRCurrency>(QVariantMap { { "code", "EUR" }, { "rate", 2.0 } });
        unused = std::make_shared<LGRCurrency>(QVariantMap { { "code", "CHF" }, { "rate", 1.5 } });
        // Replaces the whole currency list, so the look-ups by code have just these three to
        // choose from.
        document->currencies() = { base, euro, unused };
        document->setCurrency(base);
    }

    // The optional callback runs last, on an account that already has its currency and starting
    // balance, so a test can change a single trait such as hidden or locked. When it is left out
    // the empty function is skipped, as calling it would throw.
    std::shared_ptr<LGRAccount> account(const QString& name, const std::shared_ptr<LGRCurrency>& currency, double start,
        const std::function<void(LGRAccount&)>& set = {})
    {
        auto made = addAccount(*document, name);
        made->setCurrency(currency);
        made->setStartingBalance(start);
        if (set)
            set(*made);
        return made;
    }

    // The sign of the amount decides the kind of entry: -10 becomes a debit, 50 a deposit, and
    // zero would count as a deposit. Dates are whole numbers in year, month, day order, so
    // 20260105 is 5 January 2026.
    std::shared_ptr<LGRAccountEntry> entry(LGRAccount& account, int32_t date, double amount, uint32_t flags = 0)
    {
        auto made = LGRAccountEntry::entry();
        made->setIdee(document->nextIdee());
        made->setDate(date);
        made->setAmount(amount);
        made->setIsDebit(amount < 0);
        made->setIsDeposit(amount >= 0);
        // The flags are added to those a new entry starts with, rather than replacing them.
        made->setEntryFlags(made->entryFlags() | flags);
        account.addNewEntry(made);
        // Done after every addition, so that the cached balances take in the entry just added.
        account.cacheRunningBalances();
        return made;
    }

    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRCurrency> base;
    std::shared_ptr<LGRCurrency> euro;
    // Listed in the document but given to no account, which makes it the negative case for the
    // in-use check.
    std::shared_ptr<LGRCurrency> unused;
};

} // namespace

TEST_F(DocumentLookupsTest, AllAccountsTotalsCountOnlyUnlockedIncludedAccountsInTheBaseCurrency)
{
    // With no accounts the list is empty, the balance is zero and the first and last entries are
    // null.
    EXPECT_TRUE(document->allAccountsEntries().isEmpty());
    EXPECT_EQ(document->allAccountsBalance(), 0.0);
    EXPECT_EQ(document->allAccountsFirstEntry(), nullptr);
    EXPECT_EQ(document->allAccountsLastEntry(), nullptr);

    auto checking = account(QStringLiteral("Checking"), base, 100.0);
    auto spent = entry(*checking, 20260105, -10.0, LGREntryFlags::Cleared);
    auto earliest = entry(*checking, 20260101, 50.0);
    entry(*checking, 20260103, -5.0, LGREntryFlags::Cleared | LGREntryFlags::Void);
    auto future = entry(*checking, 20991231, 20.0);
    auto abroad = account(QStringLiteral("Abroad"), euro, 0.0);
    // Shares its date with the earliest entry in Checking but belongs to an account added later,
    // which sets up the tie checked below.
    auto sameDay = entry(*abroad, 20260101, 10.0, LGREntryFlags::Cleared);
    account(QStringLiteral("Hidden"), base, 1.0, [](LGRAccount& a) { a.setHidden(true); });
    auto excluded
        = account(QStringLiteral("Excluded"), base, 1000.0, [](LGRAccount& a) { a.setExcludedFromAllAccounts(true); });
    // Dated before everything that counts, as is the locked account's entry, so either would show
    // up as the first entry if its account were let in.
    entry(*excluded, 20000101, -999.0, LGREntryFlags::Cleared);
    auto locked = account(QStringLiteral("Locked"), base, 500.0, [](LGRAccount& a) { a.setAuthenticated(false); });
    entry(*locked, 20000101, 7.0, LGREntryFlags::Cleared);
    // The list was read above while the document was still empty; the reset lets the checks below
    // see what was added since.
    document->resetAllAccountsEntries();

    // Four entries from Checking plus one from Abroad. The void entry is listed too, though it
    // adds nothing to the totals.
    EXPECT_EQ(document->allAccountsEntries().size(), 5) << "the excluded and the locked accounts add no entries";
    EXPECT_DOUBLE_EQ(document->allAccountsBalance(), 181.0); // 160 + 10 EUR at rate 2 + 1 hidden
    EXPECT_DOUBLE_EQ(document->allAccountsTodaysBalance(), 161.0); // without the entry dated 2099
    // 100 from Checking, 0 from Abroad and 1 from Hidden; the 1000 and the 500 stay out.
    EXPECT_DOUBLE_EQ(document->allAccountsStartingBalance(), 101.0);
    EXPECT_DOUBLE_EQ(document->allAccountsResolvedBalance(), 111.0); // 101 - 10 + 20, the void entry left out
    // The balance less the resolved part, 181 - 111, which is the uncleared 50 and 20.
    EXPECT_DOUBLE_EQ(document->allAccountsUnresolvedBalance(), 70.0);
    EXPECT_DOUBLE_EQ(document->allAccountsDebitsTotal(), -10.0);
    EXPECT_DOUBLE_EQ(document->allAccountsDepositsTotal(), 90.0); // 50 + 20 + 10 EUR at rate 2
    EXPECT_EQ(document->allAccountsFirstEntry(), earliest) << "of two on the earliest day, the first listed";
    EXPECT_NE(document->allAccountsFirstEntry(), sameDay);
    EXPECT_EQ(document->allAccountsLastEntry(), future);
    EXPECT_EQ(document->entryWithIdee(spent->idee()), spent);

    // Before the document's password is given the balance is none of the user's business; the rest still counts.
    document->setAuthenticated(false);
    EXPECT_EQ(document->allAccountsBalance(), 0.0);
    EXPECT_DOUBLE_EQ(document->allAccountsResolvedBalance(), 111.0);
    // Still the balance less the resolved part, but the balance now reads as zero: 0 - 111.
    EXPECT_DOUBLE_EQ(document->allAccountsUnresolvedBalance(), -111.0);
}

TEST_F(DocumentLookupsTest, CategoriesAreFoundByFullNameAndMadeOnlyWhereMissing)
{
    // Makes all three levels at once, so the count taken next already includes Home, Utilities and
    // Water.
    auto water = document->addCategoryWithFullName(QStringLiteral("Home:Utilities:Water"));
    ASSERT_NE(water, nullptr);
    const qsizetype count = document->allCategories().size();
    auto utilities = document->categoryWithFullName(QStringLiteral("home:UTILITIES"));
    ASSERT_NE(utilities, nullptr);
    EXPECT_EQ(utilities->name(), QStringLiteral("Utilities"));
    EXPECT_EQ(document->addCategoryWithFullName(QStringLiteral("HOME:utilities:water")), water) << "found, not made";
    auto gas = document->addCategoryWithFullName(QStringLiteral("home:Utilities:Gas"));
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(document->allCategories().size(), count + 1) << "only the missing level is made";
    EXPECT_EQ(document->categoryWithFullName(QStringLiteral("Home:Utilities:Gas")), gas);
    EXPECT_EQ(document->categoryWithName(QStringLiteral("home"))->name(), QStringLiteral("Home"));
    EXPECT_EQ(document->categoryWithName(QStringLiteral("Utilities")), nullptr) << "only the top level by name";
    EXPECT_EQ(document->categoryWithIdee(gas->idee()), gas);
    EXPECT_EQ(document->categoryWithFullName(QStringLiteral("Home:Utilities:Power")), nullptr);
    // The empty part between the two colons is dropped, and each remaining part yields the full
    // name down to its level.
    EXPECT_EQ(LGRAccountsDocument::categoryFullNamesInString(QStringLiteral("A::B:C")),
        QStringList({ QStringLiteral("A"), QStringLiteral("A:B"), QStringLiteral("A:B:C") }));
    EXPECT_TRUE(document->allCategoriesFullNames().contains(QStringLiteral("Home:Utilities:Gas")));

    // In use through an entry's split line; replaced everywhere, in memory and in the working copy.
    auto checking = addAccount(*document, QStringLiteral("Checking"));
    auto bill = LGRAccountEntry::entry();
    bill->setIdee(document->nextIdee());
    bill->setDate(20260105);
    bill->setAmount(-30.0);
    auto line = std::make_shared<LGRAccountEntrySplitLineItem>();
    line->setAmount(-30.0);
    line->setCategory(water->idee());
    bill->addSplitLineItem(line);
    checking->addNewEntry(bill);
    // Stores the bill and its split line, so that the substitution has a row in the database to
    // change and not just an object in memory.
    ASSERT_TRUE(document->writeEntriesToSQLite3({ bill }, document->database()));
    EXPECT_TRUE(document->categoryIsInUse(water.get()));
    EXPECT_FALSE(document->categoryIsInUse(gas.get()));
    // Utilities is asked about its children: Water is used by the bill, and that is enough
    // although Gas is not.
    EXPECT_TRUE(document->categoryChildrenAreInUse(utilities.get()));
    // The new category comes first and the one being replaced second. Water loses its use but
    // stays in the category list, as the names read from the file at the end show.
    ASSERT_TRUE(document->substituteCategoryIdeeForCategoryIdee(gas->idee(), water->idee()));
    EXPECT_FALSE(document->categoryIsInUse(water.get()));
    EXPECT_TRUE(document->categoryIsInUse(gas.get()));
    const QString working = document->workingDatabasePath();
    // The document lets go of its database before the test queries the same file by its path.
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_EQ(integer(working, "SELECT categoryNumber FROM splitlineitems"), gas->idee().number)
        << "the stored line names the new category";
    EXPECT_EQ(texts(working, "SELECT name FROM categories ORDER BY name"),
        QStringList(
            { QStringLiteral("Gas"), QStringLiteral("Home"), QStringLiteral("Utilities"), QStringLiteral("Water") }));
}

TEST_F(DocumentLookupsTest, CurrenciesAndCheckAddressesAreFoundByTheirTexts)
{
    EXPECT_EQ(document->currencyWithCode(QStringLiteral("eur")), euro);
    EXPECT_EQ(document->currencyWithCode(QStringLiteral("XXX")), nullptr);
    auto abroad = account(QStringLiteral("Abroad"), euro, 0.0);
    // The account alone puts the euro in use, as no entry exists yet.
    EXPECT_TRUE(document->currencyIsInUse(euro.get()));
    EXPECT_FALSE(document->currencyIsInUse(unused.get()));

    const auto address = [&](const char* to, const char* text) {
        auto made = std::make_shared<LGRCheckAddress>();
        made->setIdee(document->nextIdee());
        made->setTo(QLatin1String(to));
        made->setAddress(QLatin1String(text));
        document->checkAddresses().append(made);
        return made;
    };
    auto oak = address("Landlord", "2 Oak Road");
    auto main = address("Landlord", "1 Main Street");
    // Differs from the address before it only in letter case, so the two count as one text when
    // related addresses are gathered.
    auto shouted = address("LANDLORD", "1 MAIN STREET");
    auto other = address("Grocer", "3 Market Square");
    auto payee = std::make_shared<LGRCheckTo>();
    payee->setTo(QStringLiteral("Landlord"));
    // Ties the Oak Road address to the payee alone; neither check below names it.
    payee->setLastCheckAddress(oak->idee());
    document->checkTos().append(payee);
    // One check names each spelling of the Main Street address, and the payee is spelled
    // differently too, so matching has to ignore case on both sides.
    for (const auto& [to, named] : { std::pair { "landlord", main }, std::pair { "Landlord", shouted } }) {
        auto check = LGRAccountEntry::entry();
        check->setIdee(document->nextIdee());
        check->setDate(20260105);
        check->setAmount(-700.0);
        check->setToFrom(QLatin1String(to));
        check->setCheckAddress(named->idee());
        abroad->addNewEntry(check);
    }
    document->resetAllAccountsEntries();

    EXPECT_EQ(document->checkToWithTo(QStringLiteral("LANDLORD")), payee);
    EXPECT_EQ(document->checkAddressWithIdee(other->idee()), other);
    // Oak and both spellings of Main Street match whatever the case; the grocer's address does
    // not.
    EXPECT_EQ(document->checkAddressesWithTo(QStringLiteral("landlord")).size(), 3);
    // The payee's last address, then those its checks name, one per address text, sorted by that text.
    EXPECT_EQ(document->checkAddressesRelatedToTo(QStringLiteral("landlord")),
        (QList<std::shared_ptr<LGRCheckAddress>> { main, oak }));
    EXPECT_TRUE(document->checkAddressIsInUse(main->idee()));
    EXPECT_FALSE(document->checkAddressIsInUse(oak->idee())) << "named by the payee, by no check";
}

} // namespace documenttest
