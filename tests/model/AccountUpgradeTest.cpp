/*
 * Checks how account dictionaries in old forms are brought to version 28. A dictionary, read from
 * a property list or built in the test, is handed to LGRAccount::updateAccountDictionary, which
 * changes it in place, and the resulting keys are then compared. The fixture sets the time zone,
 * the log sink and the path of the old preferences first, since the results for the first account
 * depend on them.
 */
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "platform/LWPropertyList.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <time.h>

namespace {

class AccountUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The legacy dates are moments; the days they fall on are those of UTC here.
        oldTZ = qgetenv("TZ");
        // tzset makes the C library read the changed variable, so both calls are needed, here and
        // when the old value is put back.
        qputenv("TZ", "UTC");
        tzset();
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed; a later log line would otherwise reach a dead object.
        QKLogSetSink([this](const QString& line) { logged.append(line); });
        LGRAccount::setLegacyPreferencesPath(lwtest::testDataPath(QStringLiteral("model/LegacyPreferences.plist")));
    }
    void TearDown() override
    {
        QKLogSetSink({});
        qputenv("TZ", oldTZ);
        tzset();
    }

    static QVariantMap entryAt(const QVariantMap& dictionary, int index)
    {
        // A missing key reads as an empty list, and at() needs an index within the list, so
        // callers must know that the entry exists.
        return dictionary.value(QStringLiteral("entries")).toList().at(index).toMap();
    }

    QByteArray oldTZ;
    QStringList logged;
};

TEST_F(AccountUpgradeTest, VersionOneAccountIsBroughtToTheCurrentForm)
{
    // The test works on a copy of the dictionary read, because the upgrade overwrites what it is
    // given.
    auto read
        = LWPropertyList::dictionaryFromFile(lwtest::testDataPath(QStringLiteral("model/LegacyAccountVersion1.plist")));
    ASSERT_TRUE(read);
    QVariantMap d = *read;
    LGRAccount::updateAccountDictionary(d);

    EXPECT_EQ(d.value("version").toInt(), 28);
    // Renumbering: the second 5 and the second 3 get numbers past the highest.
    QList<int> numbers;
    QList<int> flags;
    QList<int> dates;
    QList<double> amounts;
    // Collecting each field into a list lets one comparison cover all five entries and also show
    // that their order is unchanged.
    for (int i = 0; i < 5; ++i) {
        numbers.append(entryAt(d, i).value("number").toInt());
        flags.append(entryAt(d, i).value("entryFlags").toInt());
        dates.append(entryAt(d, i).value("date").toInt());
        amounts.append(entryAt(d, i).value("amount").toDouble());
    }
    // The highest number already in use is 7, so the two repeats become 8 and 9, and numberCount
    // ends at 10, one past the last number given out.
    EXPECT_EQ(numbers, (QList<int> { 5, 3, 8, 7, 9 }));
    EXPECT_EQ(d.value("numberCount").toInt(), 10);
    EXPECT_EQ(flags, (QList<int> { 17, 2, 1, 2, 1 }));
    EXPECT_EQ(dates, (QList<int> { 20200801, 20200801, 20200802, 20200803, 20200803 }));
    // Cents in decimal, halves away from zero, as the amounts read in the file.
    EXPECT_EQ(amounts, (QList<double> { -12.35, 100.01, -15.84, 0.02, -1.0 }));
    EXPECT_EQ(d.value("startingBalance").toDouble(), 100.01);

    // The split of a debit: negative lines, the empty slot dropped, the old form kept.
    const QVariantList lines = entryAt(d, 2).value("splitLineItems").toList();
    ASSERT_EQ(lines.size(), 2);
    // Whole maps are compared, so the second line must lack a toFrom key and not merely have an
    // empty one. The two amounts, -12.5 and -3.34, add up to the -15.84 of their entry.
    EXPECT_EQ(
        lines.at(0).toMap(), (QVariantMap { { "description", "Food" }, { "toFrom", "Grocer" }, { "amount", -12.5 } }));
    EXPECT_EQ(lines.at(1).toMap(), (QVariantMap { { "description", "Soap" }, { "amount", -3.34 } }));
    EXPECT_TRUE(entryAt(d, 2).contains("split"));

    // The schedule's own date and its list of committed dates both end up as year, month, day
    // numbers, like the entries' dates.
    const QVariantMap schedule = d.value("schedules").toList().first().toMap();
    EXPECT_EQ(schedule.value("date").toInt(), 20210315);
    EXPECT_EQ(schedule.value("committedDates").toList(), (QVariantList { 20200801 }));
    EXPECT_EQ(schedule.value("alternateDayStyle").toInt(), 1);
    EXPECT_EQ(schedule.value("customIntervalType").toInt(), 10);
    EXPECT_EQ(schedule.value("customIntervalQualifier").toLongLong(), 0x40000);
    EXPECT_EQ(schedule.value("customIntervalData").toLongLong(), 0x4000);

    const QVariantMap summary = d.value("summaries").toList().first().toMap();
    EXPECT_EQ(summary.value("startDate").toInt(), 20200101);
    EXPECT_EQ(summary.value("endDate").toInt(), 20201231);
    EXPECT_EQ(d.value("descriptionsStyle").toInt(), 2);
    EXPECT_EQ(d.value("toFromSomeSelectionCount").toInt(), 30);
    EXPECT_EQ(d.value("types").toList().size(), 1);
    // The missing list is reported through the log and does not stop the upgrade; the line arrives
    // by the sink set in SetUp.
    EXPECT_TRUE(logged.join('\n').contains("No inactiveTypes found while upgrading account Old Checking."));

    // The settings of the upgraded form reach the account.
    auto account = LGRAccount::accountWithDictionary(d);
    EXPECT_EQ(account->name(), QStringLiteral("Old Checking"));
    EXPECT_EQ(account->startingBalance(), 100.01);
    EXPECT_EQ(account->descriptionsStyle(), 2);
    ASSERT_EQ(account->types().size(), 1);
    EXPECT_TRUE(account->authenticated());
}

TEST_F(AccountUpgradeTest, OldTransfersBecomeLinkedDebitsAndDeposits)
{
    // The old split form keeps parallel lists, in which one position across descriptions, toFrom
    // and amounts makes up one line.
    const QVariantMap split { { "descriptions", QVariantList { "Move" } }, { "toFrom", QVariantList { "" } },
        { "amounts", QVariantList { 12.5 } } };
    QVariantMap d { { "version", 7 },
        { "entries",
            QVariantList { QVariantMap { { "entryFlags", 0x4 }, { "transferEntry", 11 }, { "transferAccount", 12 },
                               { "split", split } },
                QVariantMap { { "entryFlags", 0xC }, { "split", split } } } } };
    // Both entries carry 0x4 and the same split, and 0x8 tells them apart. Without it the flags
    // gain 0x2, giving 0x6, and the line stays 12.5. With it they gain 0x1, giving 0xD, and the
    // line becomes -12.5.
    LGRAccount::updateAccountDictionary(d);
    EXPECT_EQ(entryAt(d, 0).value("entryFlags").toInt(), 0x6);
    EXPECT_EQ(entryAt(d, 0).value("linkedEntry").toInt(), 11);
    EXPECT_EQ(entryAt(d, 0).value("linkedAccount").toInt(), 12);
    // The entry had no type, and the upgrade fills in -1. The transfer's entry and account
    // numbers, 11 and 12, move unchanged to the linked keys.
    EXPECT_EQ(entryAt(d, 0).value("type").toInt(), -1);
    EXPECT_EQ(entryAt(d, 0).value("splitLineItems").toList().first().toMap().value("amount").toDouble(), 12.5);
    EXPECT_EQ(entryAt(d, 1).value("entryFlags").toInt(), 0xD);
    EXPECT_EQ(entryAt(d, 1).value("splitLineItems").toList().first().toMap().value("amount").toDouble(), -12.5);
}

// Without a version none of the conversion steps leave a trace. Comparing the whole dictionary
// proves it: the entry keeps its single key, and no numberCount appears as it does for version 1.
TEST_F(AccountUpgradeTest, DictionaryWithoutVersionOnlyGetsVersionAndNumber)
{
    QVariantMap d { { "name", "Plain" }, { "entries", QVariantList { QVariantMap { { "number", 5 } } } } };
    LGRAccount::updateAccountDictionary(d);
    EXPECT_EQ(d,
        (QVariantMap { { "name", "Plain" }, { "entries", QVariantList { QVariantMap { { "number", 5 } } } },
            { "version", 28 }, { "number", -1 } }));
}

} // namespace
