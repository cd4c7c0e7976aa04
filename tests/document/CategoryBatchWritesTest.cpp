#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"

#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

// A category replaced across a whole document: the entries and schedules that used it are written together, and the
// rows must come out as the records' own whole writes leave them.
namespace documenttest {
namespace {

const UIID oldCategory = LGRMakeIdee(7, 50);
const UIID newCategory = LGRMakeIdee(7, 60);
const UIID otherCategory = LGRMakeIdee(7, 70);

class CategoryBatchWritesTest : public AccountsDocumentTest {
protected:
    // Records of every shape: the old category on the record, on one of its lines, on both, or nowhere.
    template <typename Record> void shape(Record& record, int i)
    {
        record.setIdee(document->nextIdee());
        record.setDate(20260101 + i % 28);
        record.setIsDebit(true);
        record.setDescription(QStringLiteral("Record %1").arg(i));
        record.setCategory(i % 3 == 0 ? otherCategory : oldCategory);
        if (i % 2 == 0) {
            record.addSplitLineItemWithCategoryDescriptionToFromAmount(
                i % 4 == 0 ? oldCategory : otherCategory, QStringLiteral("Part one"), QStringLiteral("Shop"), -12.34);
            record.addSplitLineItemWithCategoryDescriptionToFromAmount(
                otherCategory, QStringLiteral("Part two"), QString(), -5.66);
            record.setAmount(record.splitTotal());
        } else {
            record.setAmount(-(i * 10.25));
        }
        if (i % 5 == 0)
            record.setLinkedEntry(LGRMakeIdee(9, 1000 + i));
    }

    static QStringList rows(sqlite3* db, const char* sql) { return lwtest::queryRows(db, sql); }

    // Every stored column but the rowid; an unlinked entry's linked number is random on each update, so it is
    // compared only as "set"; lines in their order within their record.
    QStringList stored(sqlite3* db)
    {
        QStringList all;
        all += rows(db,
            "SELECT accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,categoryCreator,"
            "categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,scheduleNumber,"
            "linkedEntryCreator,CASE WHEN linkedEntryCreator=0 THEN linkedEntryNumber<>0 ELSE linkedEntryNumber END,"
            "linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,"
            "userModifiedDate,createdDate FROM entries ORDER BY creator,number");
        all += rows(db, "SELECT * FROM splitlineitems ORDER BY entryCreator,entryNumber,rowid");
        all += rows(db, "SELECT * FROM schedules ORDER BY creator,number");
        all += rows(db, "SELECT * FROM schedulesplitlineitems ORDER BY entryCreator,entryNumber,rowid");
        return all;
    }

    std::unique_ptr<LGRAccountsDocument> document;
};

TEST_F(CategoryBatchWritesTest, AReplacedCategoryLeavesTheRowsWholeWritesLeave)
{
    LWClock::setFixedNow(QDateTime(QDate(2026, 5, 1), QTime(12, 0)));
    int result = 0;
    document = open(makePackage(QStringLiteral("Categories")), &result);
    ASSERT_EQ(result, 1);
    auto account = addAccount(*document, QStringLiteral("Checking"));
    sqlite3* db = document->database();

    LGREntryList entries;
    LGRAccountScheduleList schedules;
    for (int i = 0; i < 150; ++i) {
        auto entry = LGRAccountEntry::entry();
        shape(*entry, i);
        account->addNewEntry(entry);
        entries.append(entry);
        auto schedule = LGRAccountSchedule::schedule();
        shape(*schedule, i);
        schedule->setModifiedDates(806000000.0);
        account->addSchedule(schedule);
        schedules.append(schedule);
    }
    ASSERT_TRUE(document->writeNewEntriesToSQLite3(entries, db));
    // The last schedule never reached the database, and one entry lost a stored line: both are written whole.
    for (qsizetype i = 0; i + 1 < schedules.size(); ++i)
        ASSERT_TRUE(schedules[i]->writeToSQLite3(db));
    const QByteArray dropLine = "DELETE FROM splitlineitems WHERE rowid=(SELECT min(rowid) FROM splitlineitems WHERE "
                                "entryNumber="
        + QByteArray::number(entries[4]->idee().number) + ")";
    ASSERT_EQ(sqlite3_exec(db, dropLine.constData(), nullptr, nullptr, nullptr), SQLITE_OK);

    const auto uses = [](const LGRAccountEntry& record) {
        bool used = record.category() == oldCategory;
        for (const auto& line : record.splitLineItems())
            used = used || line->category() == oldCategory;
        return used;
    };
    LGREntryList changedEntries;
    LGRAccountScheduleList changedSchedules;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (uses(*entries[i]))
            changedEntries.append(entries[i]);
        if (uses(*schedules[i]))
            changedSchedules.append(schedules[i]);
    }
    ASSERT_GE(changedEntries.size(), 64);
    ASSERT_GE(changedSchedules.size(), 64);

    ASSERT_EQ(sqlite3_exec(db, "SAVEPOINT comparing", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(document->substituteCategoryIdeeForCategoryIdee(newCategory, oldCategory));
    const QStringList together = stored(db);
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK TO comparing; RELEASE comparing", nullptr, nullptr, nullptr), SQLITE_OK);

    // The same records written one by one, whole, from the memory the substitution left.
    for (const auto& schedule : changedSchedules)
        ASSERT_TRUE(schedule->writeToSQLite3(db));
    ASSERT_TRUE(document->updateEntriesSQLite3(changedEntries, db));
    EXPECT_EQ(together, stored(db));
    EXPECT_EQ(rows(db,
                  "SELECT (SELECT count(*) FROM entries WHERE categoryNumber=50)"
                  "+(SELECT count(*) FROM splitlineitems WHERE categoryNumber=50)"
                  "+(SELECT count(*) FROM schedules WHERE categoryNumber=50 OR modifiedDate=806000000.0 AND "
                  "categoryNumber=60)+(SELECT count(*) FROM schedulesplitlineitems WHERE categoryNumber=50)"),
        QStringList { "1:0" });
    LWClock::setFixedNow(std::nullopt);
}

} // namespace
} // namespace documenttest
