/*
 * Checks the lists an account holds, first in memory and then against the rows they leave in the
 * database. The helpers build records with creator 0 and a number chosen by the test, so that SQL
 * can pick out their rows. The storage tests put accounts into the document, write through its
 * connection and count through a second one. They run under a fixed clock, on which both the
 * expected stamps and the pending counts rest.
 */
#include "../foundation/DateTestSupport.h"
#include "AccountTestDatabase.h"

#include "model/LGRAccount.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "support/QtPrinters.h"

// An account's entry types with their table, its schedule list with the pending counts, and the removals of its
// summaries and smart folders.
using namespace accounttest;

namespace {

// The modified date of 1.0 lies far from the test clock, so a type stamped later can be told from
// one left as it was made.
std::shared_ptr<LGRAccountEntryType> type(int32_t number, const QString& name, bool deposit, bool check = false)
{
    auto made = std::make_shared<LGRAccountEntryType>();
    made->setIdee(LGRMakeIdee(0, number));
    made->setName(name);
    made->setIsDeposit(deposit);
    made->setIsCheck(check);
    made->setModifiedDate(1.0);
    return made;
}

std::shared_ptr<LGRAccount> newAccount(int32_t number, const QString& name)
{
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, number));
    account->setName(name);
    account->setEntries(LGRAccountEntryList());
    return account;
}

// Seventeen significant digits are enough to bring any double back unchanged, so the text can
// stand in an SQL comparison for equality with a stored date.
QByteArray exactly(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// Goes through the lookups while every list is filled, then deactivates both default types and
// looks again. Lookup by identity covers the active types, and lookup by name covers the inactive
// ones too, but within the debit or deposit side asked for.
TEST(AccountTypesTest, LookupsFindActiveTypesByIdentityAndEveryTypeByExactName)
{
    LGRAccount account;
    auto check = type(1, QStringLiteral("Check"), false, true);
    auto atm = type(2, QStringLiteral("ATM"), false);
    auto deposit = type(3, QStringLiteral("Deposit"), true);
    auto transfer = type(4, QStringLiteral("Transfer"), true);
    auto placeholder = type(5, QStringLiteral("None"), false);
    // Replaces the identity that type() gave. The type still counts among the debit types below,
    // although its identity finds nothing.
    placeholder->setIdee(LGRMakeIdee(QKNullCreator, 5));
    // Shares its name and side with the active ATM type, so the lookup by name has two candidates
    // and their order matters.
    auto retiredATM = type(6, QStringLiteral("ATM"), false);
    account.setTypes({ check, atm, deposit, transfer, placeholder });
    account.setInactiveTypes({ retiredATM });
    account.setDefaultDebitType(check);
    account.setDefaultDepositType(deposit);

    EXPECT_EQ(account.debitTypes(), (LGRAccountEntryTypeList { check, atm, placeholder }));
    EXPECT_EQ(account.depositTypes(), (LGRAccountEntryTypeList { deposit, transfer }));
    EXPECT_EQ(account.typeWithIdee(LGRMakeIdee(0, 2)), atm);
    EXPECT_EQ(account.typeWithIdee(placeholder->idee()), nullptr) << "the no-record creator names no type";
    EXPECT_EQ(account.typeWithIdee(retiredATM->idee()), nullptr) << "retired types are not searched by identity";
    EXPECT_EQ(account.debitEntryTypeForName(QStringLiteral("ATM")), atm) << "an active type before a retired one";
    EXPECT_EQ(account.debitEntryTypeForName(QStringLiteral("atm")), nullptr) << "letter case counts";
    EXPECT_EQ(account.depositEntryTypeForName(QStringLiteral("ATM")), nullptr) << "the other side";
    EXPECT_EQ(account.debitEntryTypeForName(QStringLiteral("Transfer")), nullptr);
    EXPECT_EQ(account.depositEntryTypeForName(QStringLiteral("Transfer")), transfer);

    // Deactivating does three things at once: it takes the type out of the active list, appends it
    // to the inactive list after retiredATM, and clears the default that pointed to it. The debit
    // default is another type and stays.
    account.deactivateType(deposit);
    EXPECT_EQ(account.defaultDepositType(), nullptr);
    EXPECT_EQ(account.defaultDebitType(), check);
    EXPECT_EQ(account.depositTypes(), LGRAccountEntryTypeList { transfer });
    EXPECT_EQ(account.inactiveTypes(), (LGRAccountEntryTypeList { retiredATM, deposit }));
    EXPECT_EQ(account.typeWithIdee(deposit->idee()), nullptr);
    EXPECT_EQ(account.depositEntryTypeForName(QStringLiteral("Deposit")), deposit) << "still known by its name";
    account.deactivateType(check);
    EXPECT_EQ(account.defaultDebitType(), nullptr);
    // A null type is ignored. Of the five types set at the start, deposit and check are gone,
    // which leaves three.
    account.deactivateType(nullptr);
    EXPECT_EQ(account.types().size(), 3);
}

// Fixes the present at noon on 10 March 2024 in Paris, so that stamps can be compared for equality
// and occurrences due through today can be counted by hand.
class AccountRecordsStorageTest : public AccountDatabaseTest {
protected:
    // Members are initialized in the order they are declared, so the zone is in force before the
    // clock's local time is worked out. Keep it first.
    datetest::ScopedTimeZone zone { "Europe/Paris" };
    datetest::ScopedClock clock { datetest::local(2024, 3, 10, 12) };
};

// After a write the table holds exactly the account's active types; other accounts' rows stay; a failed write
// leaves the rows that were there.
TEST_F(AccountRecordsStorageTest, TheTypesTableHoldsExactlyTheActiveTypes)
{
    auto account = newAccount(1, QStringLiteral("Checking"));
    auto other = newAccount(2, QStringLiteral("Savings"));
    document->addAccount(account);
    document->addAccount(other);
    auto check = type(10, QStringLiteral("Check"), false, true);
    auto atm = type(11, QStringLiteral("ATM"), false);
    auto deposit = type(12, QStringLiteral("Deposit"), true);
    auto fee = type(13, QStringLiteral("Fee"), false);
    account->setTypes({ check, atm, deposit, fee });
    other->setTypes({ type(11, QStringLiteral("ATM"), false) }); // the same identity in another account
    ASSERT_TRUE(account->writeTypesToSQLite3(db()));
    ASSERT_TRUE(other->writeTypesToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=1"), 4);

    // Deactivating changes the lists in memory; the row goes with the next write, which takes the
    // count from four to three.
    account->deactivateType(fee);
    ASSERT_TRUE(account->writeTypesToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=1"), 3);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=1 AND name='Fee'"), 0);
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM types WHERE accountNumber=1 AND name='Check' AND isCheck=1 AND isDeposit=0"),
        1);
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM types WHERE accountNumber=1 AND name='Deposit' AND isCheck=0 AND isDeposit=1"),
        1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=2"), 1);

    // A temporary trigger lives on this connection only: the document runs no trigger a file carries.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON types WHEN NEW.name='ATM' BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // A completed write would leave two rows, Check and ATM. The trigger refuses the ATM row, so a
    // count of three means that the Deposit row is still there and that nothing of the failed
    // write was committed.
    account->setTypes({ check, atm });
    EXPECT_FALSE(account->writeTypesToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=1"), 3);
    // The trigger would go on refusing ATM rows inserted on this connection, so it is dropped
    // before the steps that follow.
    exec("DROP TRIGGER refuse");

    // Touching a type stamps it now, in memory and in the account's own row only.
    ASSERT_TRUE(account->updateTypeModifiedDateWithSQLite3(atm.get(), db()));
    // Reading the clock after the update gives the very same value because the test clock stands
    // still; with a running clock the equality checks would fail.
    const double now = LGRModelSupport::now();
    EXPECT_EQ(atm->modifiedDate(), now);
    // Both accounts have a type with number 11, so the stamp is looked for under each account
    // number: one row for account 1, none for account 2.
    const QByteArray touched = "SELECT count(*) FROM types WHERE number=11 AND modifiedDate=" + exactly(now);
    EXPECT_EQ(countFromSecondConnection((touched + " AND accountNumber=1").constData()), 1);
    EXPECT_EQ(countFromSecondConnection((touched + " AND accountNumber=2").constData()), 0);
    EXPECT_FALSE(account->updateTypeModifiedDateWithSQLite3(atm.get(), nullptr));

    // Account 2 keeps its single row, so the removal goes by account number and does not empty the
    // table.
    ASSERT_TRUE(account->removeTypesFromSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=1"), 0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types WHERE accountNumber=2"), 1);

    auto food = document->addCategoryWithFullName(QStringLiteral("Food"));
    ASSERT_NE(food, nullptr);
    // The category was added to the document and not to the account, so the account finds it
    // through the document it belongs to. That is why the account made on the spot below finds
    // nothing.
    EXPECT_EQ(account->categoryWithIdee(food->idee()), food);
    EXPECT_EQ(LGRAccount().categoryWithIdee(food->idee()), nullptr) << "an account outside a document";
}

// Dates are whole numbers in year, month, day order, so 20240301 is 1 March 2024. The date given
// here is the first occurrence from which the repeats are counted.
std::shared_ptr<LGRAccountSchedule> schedule(int32_t number, int32_t date, int32_t intervalType)
{
    auto made = LGRAccountSchedule::schedule();
    made->setIdee(LGRMakeIdee(0, number));
    made->setDate(date);
    made->setRepeatIntervalType(intervalType);
    return made;
}

// The schedule list keeps each schedule once, replaces one in place, and sums the due occurrences of its
// schedules: through today, or through a given day.
TEST_F(AccountRecordsStorageTest, TheScheduleListSumsItsPendingOccurrences)
{
    auto account = newAccount(1, QStringLiteral("Checking"));
    document->addAccount(account);
    auto daily = schedule(30, 20240301, LGRRepeatInterval::Daily);
    // Committing an entry dated 1 March settles that occurrence, so the daily schedule has its
    // first pending one on 2 March.
    auto committed = LGRAccountEntry::entry();
    committed->setDate(20240301);
    daily->commitEntry(committed.get());
    auto monthly = schedule(31, 20240101, LGRRepeatInterval::Monthly);

    // Adding the same schedule again or adding null changes nothing, so four calls leave two
    // schedules. Adding also sets the schedule's link back to its account.
    account->addSchedule(daily);
    account->addSchedule(daily);
    account->addSchedule(nullptr);
    account->addSchedule(monthly);
    ASSERT_EQ(account->schedules().size(), 2);
    EXPECT_EQ(daily->account(), account.get());
    EXPECT_EQ(account->scheduleWithIdee(LGRMakeIdee(0, 31)), monthly);
    EXPECT_EQ(account->scheduleWithIdee(LGRMakeIdee(0, 32)), nullptr);

    // 2 to 10 March of the daily one, 1 January, February and March of the monthly one.
    EXPECT_EQ(account->numberOfPendingScheduledEntries(), 9 + 3);
    EXPECT_TRUE(account->hasPendingScheduledEntries());
    // Through 15 March the daily schedule has the 2nd to the 15th, 14 days. The monthly one still
    // has three, as its next date is 1 April.
    EXPECT_EQ(account->numberOfPendingScheduledEntriesForDate(20240315), 14 + 3);
    // Through 29 February the daily schedule has not begun, and the monthly one has 1 January and
    // 1 February.
    EXPECT_EQ(account->numberOfPendingScheduledEntriesForDate(20240229), 0 + 2);
    // A date of 0 lies before every occurrence and gives no pending entries.
    EXPECT_EQ(account->numberOfPendingScheduledEntriesForDate(0), 0);

    // The copy is a separate object that starts on 1 March, so it has one occurrence due by 10
    // March where the schedule it was copied from has three.
    auto edited = monthly->scheduleCopy();
    edited->setDate(20240301);
    // The schedule to replace comes first and its replacement second. A null replacement must not
    // remove the schedule, and an unlisted first argument must not bring in the second one again,
    // so the list stays daily, monthly after both calls.
    account->replaceScheduleWithSchedule(monthly, nullptr);
    account->replaceScheduleWithSchedule(edited, monthly); // the first is not in the list
    EXPECT_EQ(account->schedules(), (QList<std::shared_ptr<LGRAccountSchedule>> { daily, monthly }));
    account->replaceScheduleWithSchedule(monthly, edited);
    EXPECT_EQ(account->schedules(), (QList<std::shared_ptr<LGRAccountSchedule>> { daily, edited }));
    // The daily schedule still has nine due, and the edited one has just 1 March.
    EXPECT_EQ(account->numberOfPendingScheduledEntries(), 9 + 1);

    // Disabling silences the counts without emptying the list: once enabled again, the account
    // still has both schedules to work with.
    account->setSchedulesDisabled(true);
    EXPECT_EQ(account->numberOfPendingScheduledEntries(), 0);
    EXPECT_FALSE(account->hasPendingScheduledEntries());
    account->setSchedulesDisabled(false);
    account->removeSchedule(daily);
    EXPECT_EQ(account->schedules(), QList<std::shared_ptr<LGRAccountSchedule>> { edited });
    // With the daily schedule and its nine occurrences gone, the single one of the edited schedule
    // remains.
    EXPECT_EQ(account->numberOfPendingScheduledEntries(), 1);
}

// Like type(), this sets an old stamp of 1.0, which the SQL below uses to recognise a summary that
// was not touched.
std::shared_ptr<LGRAccountSummary> summary(int32_t number, const QString& name)
{
    auto made = LGRAccountSummary::accountSummary();
    made->setIdee(LGRMakeIdee(0, number));
    made->setName(name);
    made->setModifiedDate(1.0);
    return made;
}

// Touching a summary writes only its stamp; removing an account's summaries deletes its rows alone, without
// tombstones, and keeps the list in memory.
TEST_F(AccountRecordsStorageTest, SummaryRowsAreTouchedAndRemovedPerAccount)
{
    auto account = newAccount(1, QStringLiteral("Checking"));
    auto other = newAccount(2, QStringLiteral("Savings"));
    document->addAccount(account);
    document->addAccount(other);
    auto spending = summary(40, QStringLiteral("Spending"));
    auto income = summary(41, QStringLiteral("Income"));
    account->addSummary(spending);
    account->addSummary(income);
    other->addSummary(summary(42, QStringLiteral("Savings")));
    ASSERT_TRUE(account->writeSummariesToSQLite3(db()));
    ASSERT_TRUE(other->writeSummariesToSQLite3(db()));

    // Just one of the three stored summaries may carry the new stamp; number 41, in the same
    // account, must still have 1.0.
    ASSERT_TRUE(account->updateSummaryModifiedDateWithSQLite3(spending.get(), db()));
    const double now = LGRModelSupport::now();
    EXPECT_EQ(spending->modifiedDate(), now);
    EXPECT_EQ(
        countFromSecondConnection(("SELECT count(*) FROM summaries WHERE modifiedDate=" + exactly(now)).constData()),
        1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM summaries WHERE number=41 AND modifiedDate=1.0"), 1);
    // This summary is not added to the account or written. Touching it stamps the object in
    // memory, matches no row and still succeeds, and it must not insert a row either.
    auto unstored = summary(43, QStringLiteral("Draft"));
    EXPECT_TRUE(account->updateSummaryModifiedDateWithSQLite3(unstored.get(), db())) << "no row is no failure";
    EXPECT_EQ(unstored->modifiedDate(), now);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM summaries WHERE number=43"), 0);
    EXPECT_FALSE(account->updateSummaryModifiedDateWithSQLite3(spending.get(), nullptr));

    // Three places are checked after the removal: the rows of account 1 are gone while account 2
    // keeps its own, the table of removed summaries stays empty, and the account still holds both
    // summaries in memory.
    ASSERT_TRUE(account->removeSummariesFromSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM summaries WHERE accountNumber=1"), 0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM summaries WHERE accountNumber=2"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM removedsummaries"), 0);
    EXPECT_EQ(account->summaries().size(), 2);
    // Without a database the removal reports failure, as the touch above does.
    EXPECT_FALSE(account->removeSummariesFromSQLite3(nullptr));
}

// Works in memory alone; no smart folder is written to the database here.
TEST_F(AccountRecordsStorageTest, ASmartFolderIsRemovedByItsIndex)
{
    auto account = newAccount(1, QStringLiteral("Checking"));
    document->addAccount(account);
    auto first = LGRFilter::filter();
    auto second = LGRFilter::filter();
    account->addSmartFolder(first);
    account->addSmartFolder(second);
    // Two folders have the indexes 0 and 1, so 2 is the first index past the end. It and the
    // negative one are ignored.
    account->removeSmartFolderAtIndex(2);
    account->removeSmartFolderAtIndex(-1);
    EXPECT_EQ(account->smartFolders().size(), 2);
    account->removeSmartFolderAtIndex(0);
    // The second folder moves up to index 0, so an index kept from before a removal may name
    // another folder afterwards.
    EXPECT_EQ(account->smartFolders(), QList<std::shared_ptr<LGRFilter>> { second });
    // Removal also clears the folder's link to its account, which matters because the test still
    // holds the folder after it has left the list.
    EXPECT_EQ(first->account(), nullptr);
    EXPECT_EQ(second->account(), account.get());
}

} // namespace
