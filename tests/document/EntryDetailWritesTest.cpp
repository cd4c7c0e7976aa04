/*
 * Saves one entry and one schedule that hold the same payee and description, then changes those
 * texts in memory and has the document write them. SetUp must store both rows first, because the
 * writes under test update rows that already exist. The tests call the document with lists of
 * entries and schedules, then read the tables back by the database's path and not through the
 * changed objects. One test follows a write that succeeds into the four tables, the other a write
 * that fails partway.
 */
#include "AccountsDocumentFixture.h"

#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"

// Replacing every spelling of a payee or a description: the entries and the schedules that hold it are written in
// one savepoint, split lines included.
namespace documenttest {
namespace {

class EntryDetailWritesTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        int result = 0;
        document = open(makePackage(QStringLiteral("Details")), &result);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null document.
        ASSERT_EQ(result, 1);
        auto account = addAccount(*document, QStringLiteral("Checking"));
        // An entry and a schedule that spell the payee and the description alike, on themselves and on a line.
        const auto fill = [this](LGRAccountEntry& record, int32_t date, double amount) {
            record.setIdee(document->nextIdee());
            record.setDate(date);
            record.setIsDebit(true);
            record.setDescription(QStringLiteral("groceries"));
            record.setToFrom(QStringLiteral("ACME"));
            record.addSplitLineItemWithCategoryDescriptionToFromAmount(
                LGRMakeIdee(0, 0), QStringLiteral("groceries"), QStringLiteral("ACME"), amount);
            // Read after the line is added, so the record's amount agrees with its one split line.
            record.setAmount(record.splitTotal());
        };
        entry = LGRAccountEntry::entry();
        fill(*entry, 20260105, -20.0);
        account->addNewEntry(entry);
        ASSERT_TRUE(document->writeEntriesToSQLite3({ entry }, document->database()));
        schedule = LGRAccountSchedule::schedule();
        fill(*schedule, 20260201, -30.0);
        account->addSchedule(schedule);
        ASSERT_TRUE(schedule->writeToSQLite3(document->database()));
    }

    QStringList stored(const char* sql) { return texts(document->workingDatabasePath(), sql); }

    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccountEntry> entry;
    std::shared_ptr<LGRAccountSchedule> schedule;
};

TEST_F(EntryDetailWritesTest, ARenamedPayeeAndDescriptionReachTheSchedules)
{
    // The cast gives both list elements one type; a braced list of two different pointer types
    // would not compile.
    for (const auto& record : { std::static_pointer_cast<LGRAccountEntry>(schedule), entry }) {
        record->setToFrom(QStringLiteral("Acme Stores"));
        record->splitLineItems().first()->setToFrom(QStringLiteral("Acme Stores"));
    }
    ASSERT_TRUE(document->updateToFromEntriesSchedulesWithSQLite3({ entry }, { schedule }, document->database()));
    // Comparing with a one-element list also shows that the row was changed in place and no second
    // row was added.
    EXPECT_EQ(stored("SELECT toFrom FROM schedules"), QStringList { "Acme Stores" });
    EXPECT_EQ(stored("SELECT toFrom FROM schedulesplitlineitems"), QStringList { "Acme Stores" });
    EXPECT_EQ(stored("SELECT toFrom FROM entries"), QStringList { "Acme Stores" });
    EXPECT_EQ(stored("SELECT toFrom FROM splitlineitems"), QStringList { "Acme Stores" });

    schedule->setDescription(QStringLiteral("Groceries"));
    entry->setDescription(QStringLiteral("Groceries"));
    ASSERT_TRUE(document->updateDescriptionEntriesSchedulesWithSQLite3({ entry }, { schedule }, document->database()));
    EXPECT_EQ(stored("SELECT description FROM schedules"), QStringList { "Groceries" });
    EXPECT_EQ(stored("SELECT description FROM entries"), QStringList { "Groceries" });
}

// A schedule that has no row fails the whole write: the entries' texts stay as stored, and the stamps in memory go
// back to what the database holds.
TEST_F(EntryDetailWritesTest, AFailedScheduleWriteKeepsEveryRowAsItWas)
{
    // Has an identity but is never written, so an update finds no row for it.
    auto stranger = LGRAccountSchedule::schedule();
    stranger->setIdee(document->nextIdee());
    const double entryStamp = entry->modifiedDate();
    entry->setToFrom(QStringLiteral("Acme Stores"));
    stranger->setToFrom(QStringLiteral("Acme Stores"));
    // Cleared first, so the error found below can come only from this write.
    QKErrors::removeAllErrors();
    EXPECT_FALSE(
        document->updateToFromEntriesSchedulesWithSQLite3({ entry }, { schedule, stranger }, document->database()));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_EQ(entry->modifiedDate(), entryStamp);
    EXPECT_EQ(stored("SELECT toFrom FROM entries"), QStringList { "ACME" });
    EXPECT_EQ(stored("SELECT toFrom FROM schedules"), QStringList { "ACME" });
    // The entry has a row and the schedule list is empty, so the field name is what gets this call
    // refused.
    EXPECT_FALSE(document->updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3(
        { entry }, {}, QStringLiteral("notes"), document->database()))
        << "only the two text columns may be named";
}

} // namespace
} // namespace documenttest
