/*
 * Checks how an account turns its entries into balances, totals and lookups, and what becomes of
 * the balance when the account is stored and read again. The in-memory tests fill an account
 * through one entry helper and call cacheRunningBalances() before they read the figures. The
 * database tests store an account, edit it or take a table away, and in the failure tests open the
 * document again. The rule behind those failures is that a register read in part must not replace
 * the stored balance.
 */
#include "AccountTestDatabase.h"

#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <QTimeZone>

using namespace accounttest;

namespace {

// Dates are whole numbers in the order year, month, day, so 20200805 is 5 August 2020 and a later
// day is a larger number.
struct EntrySpec {
    int32_t number;
    int32_t date;
    double amount;
    bool isVoid = false;
    // Goes to the entry's cleared flag. It is separate from `reconciled`, so an entry can be
    // resolved and not yet reconciled.
    bool resolved = false;
    bool reconciled = false;
};

// The sign chooses the kind: below zero is a debit, zero or more a deposit. An entry made with 0
// therefore starts as a deposit, which the split entry of the last test relies on.
std::shared_ptr<LGRAccountEntry> makeEntry(const EntrySpec& spec)
{
    auto entry = LGRAccountEntry::entry();
    // The number is the second half of the identity. Tests find the entry again by it, and it
    // decides the order of entries that share a date.
    entry->setIdee(LGRMakeIdee(0, spec.number));
    entry->setDate(spec.date);
    if (spec.amount < 0)
        entry->setIsDebit(true);
    else
        entry->setIsDeposit(true);
    entry->setAmount(spec.amount);
    entry->setVoid(spec.isVoid);
    entry->setCleared(spec.resolved);
    entry->setReconciled(spec.reconciled);
    return entry;
}

// The expected figures are compared exactly, without a tolerance, so they hold only when sums are
// rounded to cents: 0.10 + 0.20 + 0.30 in doubles is 0.6000000000000001, and the case expects
// 0.60.
struct BalanceCase {
    const char* name;
    double startingBalance;
    std::vector<EntrySpec> entries;
    // A locked account reads 0.00 as its balance, while today's balance and the running balances
    // keep their real figures: 50.00 and a deposit of 25.00 still give 75.00 there.
    bool locked;
    double balance;
    // Leaves out entries dated after today. From 100.00, with -20.00 on the 8th and 5.00 on the
    // 18th, it is 80.00 where `balance` is 85.00.
    double todaysBalance;
    std::vector<std::pair<int32_t, double>> runningBalances; // entry number, its running balance
};

// Today's balance depends on the current day, so the clock is held at one moment for the length of
// a case. With the real clock the entry of 11 August 2020 would count as past and
// EverythingAfterToday would fail.
class AccountBalancesTest : public ::testing::TestWithParam<BalanceCase> {
protected:
    void SetUp() override { LWClock::setFixedNow(QDateTime(QDate(2020, 8, 10), QTime(12, 0))); }
    // Lifts the fixed time again; it is not held by the fixture object and would otherwise reach
    // the tests that run afterwards.
    void TearDown() override { LWClock::setFixedNow(std::nullopt); }
};

// Today is 2020-08-10 in every case.
const BalanceCase kCases[] = {
    { "NoEntries", 10.005, {}, false, 10.01, 10.01, {} },
    { "CentsWithoutResidue", 0.0, { { 1, 20200801, 0.10 }, { 2, 20200802, 0.20 }, { 3, 20200803, 0.30 } }, false, 0.60,
        0.60, { { 1, 0.10 }, { 2, 0.30 }, { 3, 0.60 } } },
    { "VoidEntryCountsAsZero", 100.0, { { 1, 20200808, -20.00 }, { 2, 20200813, -50.00, true }, { 3, 20200818, 5.00 } },
        false, 85.00, 80.00, { { 1, 80.00 }, { 2, 80.00 }, { 3, 85.00 } } },
    { "SameDayOrderedByIdentity", 0.0, { { 9, 20200805, -1.00 }, { 4, 20200805, 10.00 } }, false, 9.00, 9.00,
        { { 4, 10.00 }, { 9, 9.00 } } },
    { "EverythingAfterToday", 50.0, { { 1, 20200811, 25.00 } }, false, 75.00, 50.00, { { 1, 75.00 } } },
    { "LockedAccountShowsNoBalance", 50.0, { { 1, 20200801, 25.00 } }, true, 0.0, 75.00, { { 1, 75.00 } } },
};

// A void entry keeps its place in the order but adds nothing: 100.00 - 20.00 gives 80.00, the void
// -50.00 leaves 80.00, and 5.00 makes 85.00. On one day the lower identity goes first, so entry 4
// gives 10.00 and entry 9, although added earlier, then gives 9.00.
TEST_P(AccountBalancesTest, RunningBalancesAndTotals)
{
    const BalanceCase& c = GetParam();
    LGRAccount account;
    account.setStartingBalance(c.startingBalance);
    account.setEntries(LGRAccountEntryList());
    for (const auto& spec : c.entries)
        account.addNewEntry(makeEntry(spec));
    if (c.locked) {
        // A password is set and none is offered, so authenticate() answers false and the account
        // stays locked for the checks below.
        account.setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
        EXPECT_FALSE(account.authenticate(std::nullopt));
    }
    account.cacheRunningBalances();
    EXPECT_EQ(account.balance(), c.balance);
    EXPECT_EQ(account.todaysBalance(), c.todaysBalance);
    // Entries are looked up by identity and not by position, so the same loop still fits after the
    // list has been reversed.
    for (const auto& [number, running] : c.runningBalances)
        EXPECT_EQ(account.entryWithIdee(LGRMakeIdee(0, number))->cachedRunningBalance(), running) << number;
    // Recomputing gives the same values: the order does not depend on the list's order.
    std::reverse(account.entries().begin(), account.entries().end());
    account.cacheRunningBalances();
    for (const auto& [number, running] : c.runningBalances)
        EXPECT_EQ(account.entryWithIdee(LGRMakeIdee(0, number))->cachedRunningBalance(), running) << number;
}

// Google Test needs a distinct name without spaces for each case, so a new row in the table must
// follow that.
INSTANTIATE_TEST_SUITE_P(Cases, AccountBalancesTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<BalanceCase>& info) { return std::string(info.param.name); });

// The void 40.40 appears in none of the figures. Debits are -10.10 - 20.20 - 0.05 = -30.35, and
// the one deposit left is 30.30.
TEST(AccountTotalsTest, SumsAndCountsLeaveOutVoidEntries)
{
    LGRAccount account;
    account.setStartingBalance(100.0);
    account.setEntries(LGRAccountEntryList());
    account.addNewEntry(makeEntry({ 1, 20200101, -10.10, false, true, false })); // resolved debit
    account.addNewEntry(makeEntry({ 2, 20200102, -20.20, false, true, true })); // reconciled debit
    account.addNewEntry(makeEntry({ 3, 20200103, 30.30, false, true, false })); // resolved deposit
    account.addNewEntry(makeEntry({ 4, 20200104, 40.40, true, true, false })); // void
    account.addNewEntry(makeEntry({ 5, 20200105, -0.05, false, false, false })); // unresolved
    account.cacheRunningBalances();
    EXPECT_EQ(account.debitsTotal(), -30.35);
    EXPECT_EQ(account.depositsTotal(), 30.30);
    // Balance of the resolved entries, starting balance included: 100.00 - 10.10 - 20.20 + 30.30 =
    // 100.00. The expected sum is rounded too, because the plain double sum may carry a residue.
    EXPECT_EQ(account.resolvedBalance(), QKRoundToCents(100.0 - 10.10 - 20.20 + 30.30));
    // Also counts from the starting balance: 100.00 - 20.20 = 79.80. The unresolved balance after
    // it does not, and is just the -0.05.
    EXPECT_EQ(account.reconciledTotal(), 79.80);
    EXPECT_EQ(account.unresolvedBalance(), -0.05);
    // Entries 1 and 3 are resolved but not reconciled, -10.10 + 30.30 = 20.20, again without the
    // starting balance. The counts below are of the same two entries.
    EXPECT_EQ(account.resolvedUnreconciledTotal(), 20.20);
    EXPECT_EQ(account.resolvedUnreconciledDebitsTotal(), -10.10);
    EXPECT_EQ(account.resolvedUnreconciledDepositsTotal(), 30.30);
    EXPECT_EQ(account.resolvedUnreconciledCount(), 2);
    EXPECT_EQ(account.resolvedUnreconciledDebitsCount(), 1);
    EXPECT_EQ(account.resolvedUnreconciledDepositsCount(), 1);
    // "Before" leaves the given day out and "through" takes it in: 100.00 - 10.10 - 20.20 = 69.70,
    // then the 30.30 of that day makes 100.00.
    EXPECT_EQ(account.runningBalanceBeforeDate(20200103), 69.70);
    EXPECT_EQ(account.runningBalanceThroughDate(20200103), 100.00);
}

class AccountEntriesTest : public AccountDatabaseTest {
protected:
    // An account (0-1) of the document with one folder (0-50), both loaded and empty.
    std::pair<std::shared_ptr<LGRAccount>, std::shared_ptr<LGRAccountFolder>> accountWithFolder()
    {
        auto account = std::make_shared<LGRAccount>();
        account->setIdee(LGRMakeIdee(0, 1));
        document->addAccount(account);
        account->setEntries(LGRAccountEntryList());
        auto folder = std::make_shared<LGRAccountFolder>();
        folder->setIdee(LGRMakeIdee(0, 50));
        folder->setEntries({});
        account->addFolder(folder);
        return { account, folder };
    }
};

// An entry added, removed or replaced while a folder is selected changes the folder's list and the account's merged
// list together, so the balance (and the balance stored after the edit) counts it.
TEST_F(AccountEntriesTest, FolderEntriesStayInTheMergedList)
{
    const auto [account, folder] = accountWithFolder();
    // The account's row is stored while it has no entries, so the -12.34 found in it later has to
    // come from a write made after the edit.
    ASSERT_TRUE(account->writeToSQLite3(db()));

    // With the folder selected, addNewEntry() puts the entry in the folder's list as well as in
    // the account's.
    account->setSubAccountFolder(folder);
    auto entry = makeEntry({ 7, 20200101, -12.34 });
    account->addNewEntry(entry);
    EXPECT_EQ(folder->entries().size(), 1);
    EXPECT_EQ(account->entries().size(), 1);
    account->cacheRunningBalances();
    EXPECT_EQ(account->balance(), -12.34);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    ASSERT_TRUE(account->writePostEntryEditDataToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE folderNumber=50"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE balance=-12.34"), 1);

    // Same identity as the first entry but another object. The comparisons below are of pointers,
    // so they show that both lists hold the new object and not the old one.
    auto replacement = makeEntry({ 7, 20200101, -1.00 });
    account->replaceEntryWithEntry(entry, replacement);
    EXPECT_EQ(folder->entries().first(), replacement);
    EXPECT_EQ(account->entries().first(), replacement);
    EXPECT_EQ(account->folderWithEntry(replacement.get()), folder);

    account->removeEntry(replacement);
    EXPECT_TRUE(folder->entries().isEmpty());
    EXPECT_TRUE(account->entries().isEmpty());
    account->cacheRunningBalances();
    EXPECT_EQ(account->balance(), 0.0);
}

// A register that could not be read whole is not taken for the whole register: the stored balance stays.
TEST_F(AccountEntriesTest, FailedLoadKeepsTheStoredBalance)
{
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 1));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    account->addNewEntry(makeEntry({ 7, 20200101, 500.00 }));
    // Has to come before the write, so that the row is stored with 500.00, the figure the reopened
    // account must keep.
    account->cacheRunningBalances();
    ASSERT_TRUE(account->writeToSQLite3(db()));
    ASSERT_TRUE(account->entries().first()->writeToSQLite3(db()));
    // Without the table the query for the entries cannot be prepared. Loading the accounts still
    // succeeds, and the failure shows in the error list and in entriesLoadedCompletely().
    exec("ALTER TABLE entries RENAME TO entriesElsewhere");

    auto reopened = reopen();
    ASSERT_TRUE(reopened->accounts_Load());
    auto read = reopened->accounts().first();
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    EXPECT_FALSE(read->entriesLoadedCompletely());
    EXPECT_EQ(read->cachedBalance(), 500.00);
    // A change that the write must store. Finding 99 beside 500.0 in one row proves that the write
    // took place and passed over the balance.
    read->setLastToAccount(LGRMakeIdee(0, 99));
    EXPECT_TRUE(read->writePostEntryEditDataToSQLite3(reopened->database()));
    EXPECT_EQ(
        countFromSecondConnection("SELECT count(*) FROM accounts WHERE balance=500.0 AND lastToAccountNumber=99"), 1);
}

// The three entries are chosen so that list order, date and time of edit disagree: c is added last
// but has the earliest date, and b is edited after a on the same date.
TEST_F(AccountEntriesTest, LookupsOverTheRegister)
{
    LGRAccount account;
    account.setEntries(LGRAccountEntryList());
    EXPECT_FALSE(account.firstEntry());
    EXPECT_FALSE(account.lastEnteredEntry());
    auto a = makeEntry({ 1, 20200105, -1.0 });
    auto b = makeEntry({ 2, 20200105, -2.0 });
    auto c = makeEntry({ 3, 20200101, -3.0 });
    a->setToFrom(QStringLiteral("Grocer"));
    a->setCategory(LGRMakeIdee(0, 900));
    a->setUserModifiedDate(10.0);
    a->setModifiedDate(10.0);
    b->setToFrom(QStringLiteral("Baker"));
    // Gives b a line to "grocer" although the entry itself is to "Baker". The category lookup
    // finds this line, while the lookup of entries by name still answers a.
    b->addSplitLineItemWithCategoryDescriptionToFromAmount(
        LGRMakeIdee(0, 901), QString(), QStringLiteral("grocer"), -2.0);
    b->setUserModifiedDate(20.0);
    b->setModifiedDate(20.0);
    for (const auto& entry : { a, b, c })
        account.addNewEntry(entry);
    EXPECT_EQ(account.firstEntry(), c);
    EXPECT_EQ(account.lastEntry(), a); // equal dates: the first in the list wins
    // Case does not matter in the comparison, and an empty name finds no entry.
    EXPECT_EQ(account.lastEnteredEntryWithToFrom(QStringLiteral("GROCER")), a);
    EXPECT_FALSE(account.lastEnteredEntryWithToFrom(QString()));
    // The later edit's split line wins; the entry being edited never proposes its own category.
    EXPECT_EQ(account.lastCategoryForToFromExceptInEntry(QStringLiteral("Grocer"), nullptr), LGRMakeIdee(0, 901));
    // With b left out, a is the remaining match, so its category 900 is proposed in place of 901.
    EXPECT_EQ(account.lastCategoryForToFromExceptInEntry(QStringLiteral("Grocer"), b.get()), LGRMakeIdee(0, 900));
}

} // namespace

// An entry whose split lines cannot be read is left out, so the register is not the whole register: the account (and
// the folder holding the entry) does not count as loaded completely, and the stored balance stays. Read both through
// the document's opening pass and through each register's own query.
TEST_F(AccountEntriesTest, EntryWhoseSplitLinesCannotBeReadLeavesTheRegisterIncomplete)
{
    // Four rounds, since the flag must be right for an entry inside and outside a folder, and on
    // both ways of reading a register.
    for (const bool inFolder : { false, true }) {
        for (const bool throughOpeningPass : { true, false }) {
            SCOPED_TRACE(testing::Message() << "in folder " << inFolder << ", opening pass " << throughOpeningPass);
            // The rounds use the same database and the same identities, so rows of the round
            // before would collide or be counted again.
            exec("DELETE FROM accounts; DELETE FROM entries; DELETE FROM folders; DELETE FROM splitlineitems;");
            const auto [account, folder] = accountWithFolder();
            if (inFolder)
                account->setSubAccountFolder(folder);
            auto plain = makeEntry({ 7, 20200101, 200.00 });
            // Starts at 0 and takes its amount from its lines, 100.00 + 200.00 = 300.00. With the
            // plain 200.00 the register comes to 500.00.
            auto split = makeEntry({ 8, 20200102, 0 });
            split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 9), {}, {}, 100.00);
            split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 9), {}, {}, 200.00);
            for (const auto& entry : { plain, split }) {
                account->addNewEntry(entry);
                ASSERT_TRUE(entry->writeToSQLite3(db()));
            }
            account->cacheRunningBalances();
            EXPECT_EQ(account->cachedBalance(), 500.00);
            ASSERT_TRUE(account->writeToSQLite3(db()));
            exec("ALTER TABLE splitlineitems RENAME TO elsewhere");

            // Errors pile up in a shared list. Without clearing it, the error of an earlier round
            // would satisfy the check below.
            QKErrors::removeAllErrors();
            auto reopened = reopen();
            std::shared_ptr<LGRAccount> read;
            if (throughOpeningPass) {
                ASSERT_TRUE(reopened->accounts_Load());
                ASSERT_EQ(reopened->accounts().size(), 1);
                read = reopened->accounts().first();
            } else {
                // Reads the account from its row alone, without accounts_Load(), so the entries
                // come from the register's own query. The statement must stay on its row while the
                // account is built from it.
                QKStatement select(reopened->database(), LGRAccount::accountSelectSQL().constData());
                ASSERT_EQ(select.step(), SQLITE_ROW);
                read = LGRAccount::accountWithSQLite3(select.get(), reopened.get());
                ASSERT_TRUE(read);
            }
            EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
            // The plain entry is the one left. A balance computed from it would be 200.00, which
            // is what the writes below must not store.
            EXPECT_EQ(read->entries().size(), 1);
            EXPECT_FALSE(read->entriesLoadedCompletely());
            ASSERT_EQ(read->folders().size(), 1);
            // The folder is marked incomplete when the unreadable entry was its own; with the
            // entry outside it, the folder did load whole.
            EXPECT_EQ(read->folders().first()->entriesLoadedCompletely(), !inFolder);
            // Neither the post-edit write nor a whole write stores a balance of the entries read, nor does a copy.
            read->cacheRunningBalances();
            read->setLastToAccount(LGRMakeIdee(0, 99));
            EXPECT_TRUE(read->writePostEntryEditDataToSQLite3(reopened->database()));
            EXPECT_EQ(countFromSecondConnection(
                          "SELECT count(*) FROM accounts WHERE balance=500.0 AND lastToAccountNumber=99"),
                1);
            read->setName(QStringLiteral("Renamed"));
            EXPECT_TRUE(read->writeToSQLite3(reopened->database()));
            EXPECT_EQ(
                countFromSecondConnection("SELECT count(*) FROM accounts WHERE balance=500.0 AND name='Renamed'"), 1);
            // A copy takes the mark with it; otherwise writing the copy could store the partial
            // balance.
            EXPECT_FALSE(LGRAccount::accountWithAccount(*read)->entriesLoadedCompletely());
            // Gives the table its name back, because the next round begins by deleting its rows.
            exec("ALTER TABLE elsewhere RENAME TO splitlineitems");
        }
    }
}
