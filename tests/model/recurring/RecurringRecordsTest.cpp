#include "RecurringTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRRecurringRecords.h"

using namespace recurringtest;

// The account model reaches schedules, filters and summaries only through the installed records: without them it
// must learn that it cannot read an account whole, and the document must install them before it loads anything.
TEST(RecurringRecordsTest, TheDocumentInstallsTheRecordsTheAccountReadsThrough)
{
    QKErrors::removeAllErrors();
    LGRRecurringRecords::setInstalled(nullptr);
    EXPECT_EQ(LGRRecurringRecords::records(), nullptr);
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("recurringRecordsNotInstalled")));
    QKErrors::removeAllErrors();

    {
        LGRAccountsDocument document;
    }
    LGRRecurringRecords* records = LGRRecurringRecords::records();
    ASSERT_NE(records, nullptr);

    // A schedule written and read back the way the account's storage does it, through the hooks only.
    TestDocument document;
    auto account = document.addAccount(QStringLiteral("Checking"));
    auto schedule = records->scheduleWithDictionary(QVariantMap { { QStringLiteral("date"), 20240105 },
        { QStringLiteral("description"), QStringLiteral("Rent") }, { QStringLiteral("repeatIntervalType"), 1 } });
    ASSERT_TRUE(schedule);
    auto entry = records->scheduleAsEntry(schedule);
    entry->setIdee(LGRMakeIdee(1, 77));
    entry->setAccount(account.get());
    ASSERT_TRUE(records->writeScheduleToSQLite3(*schedule, document.database()));

    QKStatement query(document.database(),
        (QByteArray("SELECT ") + records->scheduleColumnList(true)
            + " FROM schedules WHERE accountCreator=? AND accountNumber=?")
            .constData());
    ASSERT_TRUE(query.bindInt(1, account->idee().creator) && query.bindInt(2, account->idee().number));
    ASSERT_EQ(query.step(), SQLITE_ROW);
    bool ok = false;
    const QVariantMap dictionary = records->SQLite3ToScheduleDictionary(query, &ok);
    ASSERT_TRUE(ok);
    auto loaded = records->scheduleWithDictionary(dictionary);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(records->scheduleAsEntry(loaded)->description(), QStringLiteral("Rent"));
    EXPECT_EQ(records->scheduleEntryDatesFromDateToDate(*loaded, 20240105, 20240107),
        (QList<int32_t> { 20240105, 20240106, 20240107 }));

    // A register filter built through the hooks selects by its condition.
    auto rent = document.addEntry(account, 20240105, -900, QStringLiteral("Rent"));
    auto food = document.addEntry(account, 20240106, -40, QStringLiteral("Food"));
    auto filter = records->newFilter();
    auto group = records->newFilterConditionGroup();
    ASSERT_TRUE(records->addConditionWithCategoryLogicQualifierData(*group, 0, 1, 6, QStringLiteral("ren")));
    records->addFilterConditionGroup(*filter, group);
    EXPECT_EQ(records->filterEntries(*filter, { rent, food }), (LGRAccountEntryList { rent }));
}
