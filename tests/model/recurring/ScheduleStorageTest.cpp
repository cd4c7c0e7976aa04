/*
 * Stores a recurring schedule in SQLite, reads it back, and checks that failed reads and writes
 * leave no partial result. The fixture builds one schedule in memory, with two split lines and two
 * committed occurrences, but does not write it, so a test that needs rows calls writeToSQLite3
 * first. Results are then judged through load(), through row counts or through the recorded
 * errors. Failures are provoked in the database itself, by renaming a child table or adding a
 * trigger that refuses inserts. The last test uses a second schedule, a transfer, to turn due
 * dates into entries in two accounts.
 */
#include "RecurringTestSupport.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"

using namespace recurringtest;

namespace {

class ScheduleStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Errors are kept statically, outside the fixture. One left by an earlier test could
        // satisfy the containsErrorNamed checks below, so the list has to start empty.
        QKErrors::removeAllErrors();
        account = document.addAccount(QStringLiteral("Checking"));
        schedule = LGRAccountSchedule::schedule();
        schedule->setIdee(LGRMakeIdee(1, 77));
        schedule->setAccount(account.get());
        schedule->setDate(20240105);
        schedule->setIsDebit(true);
        schedule->setDescription(QStringLiteral("Rent"));
        schedule->setRepeatIntervalType(22);
        schedule->setRepeatInterval(2);
        schedule->setCustomIntervalType(0);
        // The qualifier is 32768 and the data 512. As they differ, a load that swapped the two
        // columns would fail the field checks.
        schedule->setCustomIntervalQualifier(1 << 15);
        schedule->setCustomIntervalData(1 << 9);
        schedule->setRepeatUntilType(3);
        schedule->setRepeatUntil(20251231);
        schedule->setAlternateDayStyle(2);
        // No amount is set on the schedule itself. The -1000 expected after loading is the sum of
        // the two split lines, -900 and -100.
        schedule->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRMakeIdee(1, 5), QStringLiteral("Flat"), QStringLiteral("Landlord"), -900);
        schedule->addSplitLineItemWithCategoryDescriptionToFromAmount(
            LGRMakeIdee(1, 6), QStringLiteral("Garage"), QString(), -100);
        // Committed out of date order on purpose: the loaded list must come back sorted.
        for (const int32_t day : { 20240331, 20240128 }) {
            auto entry = LGRAccountEntry::entry();
            // The remainder gives each entry its own number: 20240331 becomes 331 and 20240128
            // becomes 128. The linked entries use the same numbers with creator 2, which is where
            // the later check for (2, 331) comes from.
            entry->setIdee(LGRMakeIdee(1, day % 1000));
            entry->setLinkedEntry(LGRMakeIdee(2, day % 1000));
            entry->setDate(day);
            schedule->commitEntry(entry.get());
        }
    }

    // Reads the first schedule row of the fixture's account. Null means either that no row was
    // found or that scheduleWithSQLite3 refused to build the schedule, so a test of the second
    // case should also look at the recorded errors.
    std::shared_ptr<LGRAccountSchedule> load()
    {
        // The joined QByteArray is a temporary that lives only to the end of this declaration, so
        // the pointer from constData() is valid only while the constructor runs.
        QKStatement query(document.database(),
            (QByteArray("SELECT ") + LGRAccountSchedule::scheduleColumnList(true)
                + " FROM schedules WHERE accountCreator=? AND accountNumber=?")
                .constData());
        // SQLite counts bound parameters from 1, in the order of the question marks: creator
        // first, then number.
        query.bindInt(1, account->idee().creator);
        query.bindInt(2, account->idee().number);
        if (query.step() != SQLITE_ROW)
            return nullptr;
        return LGRAccountSchedule::scheduleWithSQLite3(query);
    }

    TestDocument document;
    std::shared_ptr<LGRAccount> account;
    std::shared_ptr<LGRAccountSchedule> schedule;
};

TEST_F(ScheduleStorageTest, WriteAndLoadKeepEveryFieldAndChild)
{
    ASSERT_TRUE(schedule->writeToSQLite3(document.database()));
    ASSERT_TRUE(schedule->writeToSQLite3(document.database())); // a second write replaces, never duplicates
    EXPECT_EQ(document.count("SELECT count(*) FROM schedules"), 1);
    // The child rows must be replaced along with their parent. If the second write only added
    // them, both child counts would be 4.
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulesplitlineitems"), 2);
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulecommittedentries"), 2);

    auto loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->idee(), schedule->idee());
    EXPECT_EQ(loaded->date(), 20240105);
    EXPECT_EQ(loaded->description(), QStringLiteral("Rent"));
    EXPECT_EQ(loaded->repeatIntervalType(), 22);
    EXPECT_EQ(loaded->repeatInterval(), 2);
    EXPECT_EQ(loaded->customIntervalType(), 0);
    EXPECT_EQ(loaded->customIntervalQualifier(), 1 << 15);
    EXPECT_EQ(loaded->customIntervalData(), 1 << 9);
    EXPECT_EQ(loaded->repeatUntilType(), 3);
    EXPECT_EQ(loaded->repeatUntil(), 20251231);
    EXPECT_EQ(loaded->alternateDayStyle(), 2);
    ASSERT_EQ(loaded->splitLineItems().size(), 2);
    EXPECT_EQ(loaded->splitLineItems().at(0)->description(), QStringLiteral("Flat"));
    EXPECT_DOUBLE_EQ(loaded->amount(), -1000);
    ASSERT_EQ(loaded->committedEntries().size(), 2);
    // The January entry was committed second but comes first here, which shows the sorting. Index
    // 1 is therefore the March entry, with linked number 331.
    EXPECT_EQ(loaded->committedEntries().at(0).committedDate, 20240128);
    EXPECT_EQ(loaded->committedEntries().at(1).linkedEntry, LGRMakeIdee(2, 331));
    EXPECT_EQ(loaded->lastCommittedDate(), 20240331);

    // A copy shares nothing with its source.
    auto copy = loaded->scheduleCopy();
    EXPECT_EQ(copy->idee(), loaded->idee());
    // This compares pointers, so it shows that the copy has split line objects of its own. The
    // dictionary comparison after it shows that their contents still agree.
    EXPECT_NE(copy->splitLineItems().at(0), loaded->splitLineItems().at(0));
    EXPECT_EQ(copy->asDictionary(), loaded->asDictionary());
}

// A schedule whose committed rows cannot be read is not built at all: built from part of its rows and written back
// later, it would lose the missing occurrences for good and offer them again.
TEST_F(ScheduleStorageTest, FailedChildReadFailsTheWholeLoad)
{
    ASSERT_TRUE(schedule->writeToSQLite3(document.database()));
    // The schedule's own row stays readable. Only the query for its committed rows fails, and it
    // fails while being prepared, because the table name no longer exists.
    document.exec("ALTER TABLE schedulecommittedentries RENAME TO hidden");
    EXPECT_EQ(load(), nullptr);
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));

    // The first table is put back before the second is hidden, so each half of the test has
    // exactly one unreadable child table.
    document.exec("ALTER TABLE hidden RENAME TO schedulecommittedentries");
    document.exec("ALTER TABLE schedulesplitlineitems RENAME TO hidden");
    // Without this, the errors from the first half would satisfy the final hasActualErrors check.
    QKErrors::removeAllErrors();
    // Starts as true so that the false expected below can only have been written by the call.
    bool ok = true;
    QKStatement query(document.database(),
        (QByteArray("SELECT ") + LGRAccountSchedule::scheduleColumnList() + " FROM schedules").constData());
    ASSERT_EQ(query.step(), SQLITE_ROW);
    EXPECT_TRUE(LGRAccountSchedule::SQLite3ToScheduleDictionary(query, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(QKErrors::hasActualErrors());
}

TEST_F(ScheduleStorageTest, FailedWriteLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(schedule->writeToSQLite3(document.database()));
    // RAISE(ABORT) undoes just the refused statement and leaves an open transaction open. The
    // writer therefore has to roll back for the other tables to keep their old rows.
    document.exec("CREATE TRIGGER refuse BEFORE INSERT ON schedulesplitlineitems BEGIN SELECT RAISE(ABORT, 'full'); "
                  "END");
    schedule->setDescription(QStringLiteral("Rent, raised"));
    auto entry = LGRAccountEntry::entry();
    // Memory now holds three committed occurrences while the database holds two. The count of 2
    // further down shows that the third never got through.
    entry->setDate(20240526);
    schedule->commitEntry(entry.get());
    EXPECT_FALSE(schedule->writeToSQLite3(document.database()));
    // A trigger fires when the insert runs, not when it is prepared, so the step error is the one
    // to expect.
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_EQ(document.count("SELECT count(*) FROM schedules WHERE description='Rent'"), 1);
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulesplitlineitems"), 2);
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulecommittedentries"), 2);
    EXPECT_TRUE(sqlite3_get_autocommit(document.database())); // no transaction left open
}

TEST_F(ScheduleStorageTest, RemovalLeavesATombstoneAndTheCommittedRows)
{
    ASSERT_TRUE(schedule->writeToSQLite3(document.database()));
    ASSERT_TRUE(schedule->removeFromSQLite3(document.database()));
    EXPECT_EQ(document.count("SELECT count(*) FROM schedules"), 0);
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulesplitlineitems"), 0);
    // Removing the schedule deletes its split lines but keeps the record of occurrences already
    // committed.
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulecommittedentries"), 2);
    EXPECT_EQ(document.count("SELECT count(*) FROM removedschedules WHERE creator=1 AND number=77"), 1);
}

TEST_F(ScheduleStorageTest, DictionaryReadingKeepsDefaultsAndDropsFlagsASchedulecannotHave)
{
    QVariantMap dictionary = schedule->asDictionary();
    // The source schedule has style 2, so the 0 read back is the default for a missing key and not
    // a value carried over.
    dictionary.remove(QStringLiteral("alternateDayStyle"));
    // A value of the wrong type is read as an empty list; the rest of the dictionary is still
    // used.
    dictionary[QStringLiteral("committedEntries")] = QStringLiteral("not a list");
    // After reading, the schedule is not void, imported or reconciled, whatever the stored flags
    // say, while its debit state survives.
    dictionary[QStringLiteral("entryFlags")] = 0x1 | 0x80 | 0x2000 | 0x4000;
    auto read = LGRAccountSchedule::scheduleWithDictionary(dictionary);
    EXPECT_EQ(read->alternateDayStyle(), 0);
    EXPECT_TRUE(read->committedEntries().isEmpty());
    EXPECT_FALSE(read->isVoid());
    EXPECT_FALSE(read->isImported());
    EXPECT_FALSE(read->reconciled());
    EXPECT_TRUE(read->isDebit());
}

// Committing turns the due occurrences into entries, records them so they are not offered again and gives a
// transfer its other half in the linked account.
TEST_F(ScheduleStorageTest, CommittingDueOccurrencesOfATransfer)
{
    datetest::ScopedTimeZone zone("Europe/Berlin");
    // The clock stands at 20 March 2024, 09:00 in Berlin, so the dates do not depend on when or
    // where the test runs.
    datetest::ScopedClock clock(datetest::local(2024, 3, 20, 9));
    auto savings = document.addAccount(QStringLiteral("Savings"));
    auto transfer = LGRAccountSchedule::schedule();
    transfer->setIdee(LGRMakeIdee(1, 88));
    transfer->setAccount(account.get());
    transfer->setDate(20240201);
    transfer->setAmount(-50);
    transfer->setIsDebit(true);
    transfer->setIsLinked(true);
    transfer->setLinkedAccount(savings->idee());
    transfer->setLinkedExchangedAmount(-50);
    transfer->setDescription(QStringLiteral("Saving"));
    // With this type the dates run month by month from the start date: 20240201, 20240301, then
    // 20240401, which is the next date left after committing through 20 March.
    transfer->setRepeatIntervalType(4);
    ASSERT_TRUE(transfer->writeToSQLite3(document.database()));

    bool ok = false;
    const LGRAccountEntryList made
        = transfer->commitOccurrencesThroughDate(20240320, &document, document.database(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(made.size(), 4); // 1 February and 1 March, each with its other half
    EXPECT_EQ(account->entries().size(), 2);
    ASSERT_EQ(savings->entries().size(), 2);
    const auto& half = savings->entries().first();
    // The schedule takes 50 out of the checking account, so the other half must be a deposit of
    // +50, with the sign turned round.
    EXPECT_TRUE(half->isDeposit());
    EXPECT_DOUBLE_EQ(half->amount(), 50);
    EXPECT_EQ(half->type().number, 100); // the transfer type
    EXPECT_TRUE(account->entries().first()->isScheduled());
    EXPECT_EQ(half->linkedEntry(), account->entries().first()->idee());
    EXPECT_EQ(account->entries().first()->linkedEntry(), half->idee());
    EXPECT_EQ(transfer->committedEntries().size(), 2);
    // The committed record points to the half in the linked account, not to the entry made in the
    // schedule's own account.
    EXPECT_EQ(transfer->committedEntries().first().linkedEntry, half->idee());
    EXPECT_TRUE(transfer->entryDatesFromDateToDate(transfer->date(), 20240320).isEmpty());
    EXPECT_EQ(transfer->nextEntryDate(), 20240401);
    EXPECT_EQ(document.count("SELECT count(*) FROM schedulecommittedentries WHERE scheduleNumber=88"), 2);

    // Nothing is due any more: committing again makes nothing.
    EXPECT_TRUE(transfer->commitOccurrencesThroughDate(20240320, &document, document.database(), &ok).isEmpty());
    EXPECT_TRUE(ok);

    // A failed write puts memory back as the database still has it.
    document.exec("CREATE TRIGGER refuse BEFORE INSERT ON schedulecommittedentries BEGIN SELECT RAISE(ABORT, 'x'); "
                  "END");
    // Moving the end date to 10 April makes the occurrence of 1 April due, so there is something
    // to write and the trigger is reached. Afterwards all three lists are back at two items, and
    // 20240401 is still offered as the next date.
    EXPECT_TRUE(transfer->commitOccurrencesThroughDate(20240410, &document, document.database(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(transfer->committedEntries().size(), 2);
    EXPECT_EQ(account->entries().size(), 2);
    EXPECT_EQ(savings->entries().size(), 2);
    EXPECT_EQ(transfer->nextEntryDate(), 20240401);
}

} // namespace
