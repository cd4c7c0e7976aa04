/*
 * Checks how an account proposes its next check number, and how scaleAmounts() divides its money
 * by a given number. The check number cases run in memory. The scaling tests store an account with
 * entries, schedules and transfers, scale it once, and compare the objects and the database rows
 * with the same expected figures. Scaling is one step for all of these: either everything follows,
 * including the other half of a transfer in another account, or nothing changes.
 */
#include "AccountTestDatabase.h"

#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <limits>

using namespace accounttest;

namespace {

// An entry that counts for check numbering unless `excluded` is set. Its amount is the same for
// all, as numbering does not depend on it here.
std::shared_ptr<LGRAccountEntry> check(int32_t number, int32_t checkNumber, bool excluded = false)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(LGRMakeIdee(0, number));
    entry->setIsDebit(true);
    entry->setIsCheck(true);
    entry->setCheckNumber(checkNumber);
    entry->setExcludedFromAutomaticCheckNumbering(excluded);
    entry->setAmount(-1.0);
    return entry;
}

// The proposal is the first free number after the last one used: with 100, 101 and 105 taken and
// 100 last, it is 102. When the last number lies above the highest check, the highest counts
// instead, so last 110 with 105 as highest gives 106.
TEST(AccountCheckNumbersTest, NextAvailableCheckNumber)
{
    struct Case {
        const char* name;
        // Proposed as it stands when no check has been written: starting 101 and last 0 give 101.
        int32_t starting;
        int32_t last;
        // An excluded check does not occupy its number. With 10 in use and 11 and 12 excluded, 11
        // is proposed, not 13.
        std::vector<std::pair<int32_t, bool>> checks; // number, excluded
        int32_t expected;
    };
    const Case cases[] = {
        { "StartingNumberFirst", 101, 0, {}, 101 },
        { "AfterTheHighest", 1, 100, { { 100, false }, { 101, false }, { 102, false } }, 103 },
        { "FirstGapAfterTheLast", 1, 100, { { 100, false }, { 101, false }, { 105, false } }, 102 },
        { "LastAboveTheHighest", 1, 110, { { 100, false }, { 105, false } }, 106 },
        { "LastIsTheHighest", 1, 105, { { 104, false }, { 105, false } }, 106 },
        { "ArchivedChecksIgnored", 1, 10, { { 10, false }, { 11, true }, { 12, true } }, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LGRAccount account;
        account.setStartingCheckNumber(c.starting);
        account.setLastCheckNumber(c.last);
        account.setEntries(LGRAccountEntryList());
        // Gives each entry of the case its own identity; it has nothing to do with the check
        // number.
        int32_t number = 1;
        for (const auto& [checkNumber, excluded] : c.checks)
            account.addNewEntry(check(number++, checkNumber, excluded));
        // Built as a check and then turned into a deposit, so it keeps the number 500. It is in
        // the register in every case, and if it counted, the highest number would be 500
        // throughout.
        auto deposit = check(number++, 500);
        deposit->setIsDeposit(true); // a deposit with a check number counts for nothing
        account.addNewEntry(deposit);
        EXPECT_EQ(account.nextAvailableCheckNumber(), c.expected);
    }
}

// A debit for a negative amount, else a deposit.
std::shared_ptr<LGRAccountEntry> entryOf(int32_t number, double amount)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(LGRMakeIdee(0, number));
    if (amount < 0)
        entry->setIsDebit(true);
    else
        entry->setIsDeposit(true);
    entry->setAmount(amount);
    return entry;
}

// The members are filled by makeAccountWithSchedules(), which a test calls first. The last test
// builds its own two accounts and leaves them null.
class AccountScalingTest : public AccountDatabaseTest {
protected:
    // An account with one stored entry, a plain schedule and a split schedule, all stored, and a statement balance.
    void makeAccountWithSchedules()
    {
        // The function returns nothing because a Google Test ASSERT can stand only in a void
        // function.
        account = std::make_shared<LGRAccount>();
        account->setIdee(LGRMakeIdee(0, 1));
        account->setName(QStringLiteral("Lire"));
        document->addAccount(account);
        account->setEntries(LGRAccountEntryList());
        entry = entryOf(10, -12345.00);
        account->addNewEntry(entry);
        rent = LGRAccountSchedule::schedule();
        rent->setIdee(LGRMakeIdee(0, 30));
        rent->setDate(20240101);
        rent->setIsDebit(true);
        rent->setAmount(-500.00);
        shopping = LGRAccountSchedule::schedule();
        shopping->setIdee(LGRMakeIdee(0, 31));
        shopping->setDate(20240101);
        shopping->setIsDebit(true);
        // Two lines of -50.00 and -25.00. The schedule's amount is then set from their total,
        // -75.00.
        shopping->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRMakeIdee(0, 0), QStringLiteral("Food"), QString(), -50.00);
        shopping->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRMakeIdee(0, 0), QStringLiteral("Soap"), QString(), -25.00);
        shopping->setAmount(shopping->splitTotal());
        account->addSchedule(rent);
        account->addSchedule(shopping);
        // Computed before the account is written, so that the stored row starts with the balance
        // -12345.00.
        account->cacheRunningBalances();
        ASSERT_TRUE(account->writeToSQLite3(db()));
        ASSERT_TRUE(entry->writeToSQLite3(db()));
        ASSERT_TRUE(rent->writeToSQLite3(db()));
        ASSERT_TRUE(shopping->writeToSQLite3(db()));
        // Stores the figure itself, after the account's row has been written: the failed write
        // below still finds 10.0 in the database.
        ASSERT_TRUE(account->setStatementBalance(10.00));
    }

    std::shared_ptr<LGRAccount> account;
    std::shared_ptr<LGRAccountEntry> entry;
    std::shared_ptr<LGRAccountSchedule> rent, shopping;
};

// Schedules are divided like the entries (split lines one by one, the amount following their total) and stored in
// the same write, so a later occurrence is never committed at the old amount.
TEST_F(AccountScalingTest, SchedulesAreDividedAndStoredWithTheEntries)
{
    makeAccountWithSchedules();
    // By 100 the rent goes from -500.00 to -5.00 and the lines from -50.00 and -25.00 to -0.50 and
    // -0.25, so the split schedule's amount becomes -0.75.
    ASSERT_TRUE(account->scaleAmounts(100.0));
    EXPECT_EQ(rent->amount(), -5.00);
    EXPECT_EQ(shopping->splitLineItems().at(0)->amount(), -0.50);
    EXPECT_EQ(shopping->splitLineItems().at(1)->amount(), -0.25);
    EXPECT_EQ(shopping->amount(), -0.75);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE number=10 AND amount=-123.45"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM schedules WHERE number=30 AND amount=-5.0"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM schedules WHERE number=31 AND amount=-0.75"), 1);
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM schedulesplitlineitems WHERE entryNumber=31 AND amount IN (-0.5,-0.25)"),
        2);
    // Counts the whole table after the two lines with new amounts were counted. Both being 2 shows
    // that the old rows were replaced and not left beside the new ones.
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM schedulesplitlineitems"), 2);
}

// Both halves of a transfer inside one account are its own entries: each is divided once, not once more when the
// other is brought in line with it.
TEST_F(AccountScalingTest, BothHalvesOfATransferWithinTheAccountAreDividedOnce)
{
    makeAccountWithSchedules();
    auto out = entryOf(20, -100.00);
    auto in = entryOf(21, 100.00);
    // Each half names this same account and the other half, so scaling meets both as entries and
    // again as partners. Divided twice, 100.00 would end at 0.01 and not at 1.00.
    for (const auto& [half, other] : { std::pair { out, in }, std::pair { in, out } }) {
        half->setIsLinked(true);
        half->setLinkedAccount(account->idee());
        half->setLinkedEntry(other->idee());
        account->addNewEntry(half);
        ASSERT_TRUE(half->writeToSQLite3(db()));
    }
    ASSERT_TRUE(account->scaleAmounts(100.0));
    EXPECT_EQ(out->amount(), -1.00);
    EXPECT_EQ(in->amount(), 1.00);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE number IN (20,21) AND abs(amount)=1.0"), 2);
    // The halves cancel out, -1.00 + 1.00, so the balance is the first entry's -12345.00 / 100 =
    // -123.45. The statement balance goes from 10.00 to 0.10.
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM accounts WHERE number=1 AND balance=-123.45 AND statementBalance=0.1"),
        1);
}

// A write that fails part-way leaves nothing scaled, in memory or in the database.
TEST_F(AccountScalingTest, AFailedWriteScalesNothing)
{
    makeAccountWithSchedules();
    // A temporary trigger lives on this connection only: the document runs no trigger a file carries.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON schedulesplitlineitems BEGIN SELECT RAISE(ABORT, 'full'); END;");
    // Scaling stores the split schedule's lines anew, and the trigger refuses that insert, so the
    // whole call answers false.
    EXPECT_FALSE(account->scaleAmounts(100.0));
    EXPECT_EQ(entry->amount(), -12345.00);
    EXPECT_EQ(rent->amount(), -500.00);
    // Stops the test here if lines were lost, because the next checks read a line by its index.
    ASSERT_EQ(shopping->splitLineItems().size(), 2);
    EXPECT_EQ(shopping->splitLineItems().at(0)->amount(), -50.00);
    EXPECT_EQ(shopping->amount(), -75.00);
    EXPECT_EQ(account->statementBalance(), 10.00);
    EXPECT_EQ(account->balance(), -12345.00);
    // These rows belong to tables the trigger does not touch. Their old amounts show that the
    // refusal of one insert undid or prevented the other writes too.
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE number=10 AND amount=-12345.0"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM schedules WHERE number=30 AND amount=-500.0"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE number=1 AND statementBalance=10.0"), 1);
    // SQLite answers nonzero when no transaction is open, so zero would mean that the failed write
    // was never rolled back or ended.
    EXPECT_NE(sqlite3_get_autocommit(db()), 0) << "a transaction was left open";
}

// A debit, a split debit, a deposit and one half of a transfer are scaled together. The partner of
// the transfer lies in another account, on which the test never calls scaleAmounts().
TEST_F(AccountScalingTest, DividesAmountsAndStoresTheOtherHalvesOfTransfers)
{
    auto francs = std::make_shared<LGRAccount>();
    francs->setIdee(LGRMakeIdee(0, 1));
    francs->setName(QStringLiteral("Francs"));
    auto other = std::make_shared<LGRAccount>();
    other->setIdee(LGRMakeIdee(0, 2));
    other->setName(QStringLiteral("Other"));
    // With one currency on both sides the two halves carry the same figure, so the partner of
    // -3.00 is expected at 3.00.
    other->setCurrency(francs->currency()); // the same currency record
    for (const auto& account : { francs, other }) {
        document->addAccount(account);
        account->setEntries(LGRAccountEntryList());
    }
    auto plain = LGRAccountEntry::entry();
    plain->setIdee(LGRMakeIdee(0, 10));
    plain->setIsDebit(true);
    plain->setAmount(-12345.00);
    auto split = LGRAccountEntry::entry();
    split->setIdee(LGRMakeIdee(0, 11));
    split->setIsDebit(true);
    // No amount is set on the entry itself; it follows its lines, -75.00 before scaling and -0.75
    // after.
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "a", "x", -50.00);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "b", "y", -25.00);
    auto thirds = LGRAccountEntry::entry();
    thirds->setIdee(LGRMakeIdee(0, 12));
    thirds->setIsDeposit(true);
    thirds->setAmount(10.00);
    auto transfer = LGRAccountEntry::entry();
    transfer->setIdee(LGRMakeIdee(0, 13));
    transfer->setIsDebit(true);
    transfer->setAmount(-300.00);
    auto partner = LGRAccountEntry::entry();
    partner->setIdee(LGRMakeIdee(0, 20));
    partner->setIsDeposit(true);
    partner->setAmount(300.00);
    // The link is set on both halves, each naming the other's account and entry.
    transfer->setIsLinked(true);
    transfer->setLinkedAccount(other->idee());
    transfer->setLinkedEntry(partner->idee());
    partner->setIsLinked(true);
    partner->setLinkedAccount(francs->idee());
    partner->setLinkedEntry(transfer->idee());
    for (const auto& entry : { plain, split, thirds, transfer })
        francs->addNewEntry(entry);
    other->addNewEntry(partner);
    for (const auto& account : { francs, other }) {
        // Both rows get their balances before scaling, so the 3.0 found later for the other
        // account must come from the scaling itself.
        account->cacheRunningBalances();
        ASSERT_TRUE(account->writeToSQLite3(db()));
        for (const auto& entry : account->entries())
            ASSERT_TRUE(entry->writeToSQLite3(db()));
    }
    ASSERT_TRUE(francs->setStatementBalance(10.00));

    // Zero, infinity and a value that is not a number are refused as divisors, and the entry
    // checked below keeps its amount.
    EXPECT_FALSE(francs->scaleAmounts(0.0));
    EXPECT_FALSE(francs->scaleAmounts(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(francs->scaleAmounts(std::nan("")));
    EXPECT_EQ(plain->amount(), -12345.00);

    ASSERT_TRUE(francs->scaleAmounts(100.0));
    EXPECT_EQ(plain->amount(), -123.45);
    EXPECT_EQ(split->splitLineItems().at(0)->amount(), -0.50);
    EXPECT_EQ(split->splitLineItems().at(1)->amount(), -0.25);
    EXPECT_EQ(split->amount(), -0.75);
    EXPECT_EQ(thirds->amount(), 0.10);
    EXPECT_EQ(francs->statementBalance(), 0.10);
    // Sum of the four scaled entries: -123.45 - 0.75 + 0.10 - 3.00 = -127.10.
    EXPECT_EQ(francs->balance(), -123.45 - 0.75 + 0.10 - 3.00);
    // The other half follows, in memory, in its account's balance and in the database.
    EXPECT_EQ(partner->amount(), 3.00);
    EXPECT_EQ(other->balance(), 3.00);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE number=20 AND amount=3.0"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE number=2 AND balance=3.0"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE number=1 AND statementBalance=0.1"), 1);

    // Dividing rounds to cents: 0.10 / 3 is 0.0333..., stored in the entry as 0.03.
    EXPECT_TRUE(francs->scaleAmounts(3.0));
    EXPECT_EQ(thirds->amount(), 0.03);
}

} // namespace
