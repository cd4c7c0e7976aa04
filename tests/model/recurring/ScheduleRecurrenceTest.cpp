/*
 * Checks repeating schedules by the exact dates they yield, the next due date, the number pending
 * up to today, their sort order and their wording. One table of rules feeds both the generator
 * test and the next-date test, so the two answers are held to the same cases. Tests move a
 * schedule forward by committing an entry, after which that entry's date is no longer yielded.
 * Dates are plain yyyymmdd integers, and -1 stands for no next date. Zone and clock are fixed
 * because pending counts depend on today.
 */
#include "RecurringTestSupport.h"

#include "model/recurring/LGRAccountSchedule.h"

#include <QElapsedTimer>

using namespace recurringtest;

namespace {

// One rule, the window to ask for and the dates it must give. Rows are filled by position, so a
// field added or moved here shifts the meaning of the values in the table.
struct RecurrenceCase {
    const char* name;
    // Codes as the rows use them: 0 once, 1 daily, 2 weekly, 3 every two weeks, 4 monthly, 5
    // yearly, 10 quarterly, 11 last day of the quarter. The custom rules are 20 days, 21 weeks, 22
    // months, 23 years and 24 quarters, and these take their step from interval.
    int32_t intervalType;
    int32_t interval;
    int32_t customType;
    // A bit mask. With ordinals, bit 0 is the 1st, bit 2 the 3rd and bit 12 the 13th match in the
    // period. For yearly rules, months start at bit 16, so (1 | 8 | 64) << 16 is January, April
    // and July.
    int32_t qualifier;
    // Also a bit mask, read by mode: either days of the week, or days of the month where bit n - 1
    // is day n, so 1 << 14 is the 15th and 1 << 30 the 31st.
    int32_t data;
    // 1 repeats without end, 2 stops after a number of times and 3 stops at a date; until holds
    // that number or date. Committed entries use up the number: 3 times with one committed leaves
    // two dates.
    int32_t untilType;
    int32_t until;
    // What happens to a date on a weekend: 0 leaves it, 1 moves a Saturday back to Friday, 2 moves
    // it on to Monday.
    int32_t style;
    // Serves as both the schedule's start and the first day of the window.
    int32_t date;
    int32_t to;
    QList<int32_t> committed;
    QList<int32_t> expected;
};

std::shared_ptr<LGRAccountSchedule> scheduleOf(const RecurrenceCase& c)
{
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setIdee(LGRMakeIdee(1, 500));
    schedule->setDate(c.date);
    schedule->setRepeatIntervalType(c.intervalType);
    schedule->setRepeatInterval(c.interval);
    schedule->setCustomIntervalType(c.customType);
    schedule->setCustomIntervalQualifier(c.qualifier);
    schedule->setCustomIntervalData(c.data);
    schedule->setRepeatUntilType(c.untilType);
    schedule->setRepeatUntil(c.until);
    schedule->setAlternateDayStyle(c.style);
    for (const int32_t day : c.committed) {
        auto entry = LGRAccountEntry::entry();
        // The remainder gives committed entries distinct ids within a row, for example 40101 for
        // 20240101.
        entry->setIdee(LGRMakeIdee(1, day % 100000));
        entry->setDate(day);
        schedule->commitEntry(entry.get());
    }
    return schedule;
}

// The mode chooses between counting matches, such as the last Friday, and naming days directly.
// The quarterly row for the first Friday passes the each-day mode and still counts matches.
const int32_t kOrdinalMode = 0;
const int32_t kEachDayMode = 10;
const int32_t kLast = 1 << 15;
// A single bit that matches either day of the weekend, so with kLast it picks whichever comes
// later: Sunday 28 January, but Saturday would win in a month ending on one.
const int32_t kWeekendDay = 1 << 9;
const int32_t kFriday = 1 << 5;
const int32_t kMonday = 1 << 1;
const int32_t kThursday = 1 << 4;

// Windows include their end, but moved dates are judged by the day they fall on before the move.
// Under style 1, Saturday 15 June becomes Friday 14 June and is yielded although the window ends
// on the 14th; under style 2 it becomes Monday 17 June, past a window ending on the 15th. Months
// too short for the start day are skipped, except that yearly rules fall back to 28 February. The
// invalid until date 20240231 still stops the monthly rule between 10 February and 10 March.
const RecurrenceCase kCases[] = {
    { "month-end pinning: monthly on 31 January skips short months", 4, 1, 10, 1, 1, 1, 1, 0, 20240131, 20240831, {},
        { 20240131, 20240331, 20240531, 20240731, 20240831 } },
    { "yearly on 29 February gives 28 February in common years", 5, 1, 10, 1, 1, 1, 1, 0, 20240229, 20281231, {},
        { 20240229, 20250228, 20260228, 20270228, 20280229 } },
    { "biweekly", 3, 1, 10, 1, 1, 1, 1, 0, 20240103, 20240215, {}, { 20240103, 20240117, 20240131, 20240214 } },
    { "every 2 weeks on Monday and Thursday counts weeks from the schedule's week", 21, 2, 10, 1, kMonday | kThursday,
        1, 1, 0, 20240103, 20240131, {}, { 20240104, 20240115, 20240118, 20240129 } },
    { "style 1 moves a Saturday back to Friday and stretches a Friday window end", 4, 1, 10, 1, 1, 1, 1, 1, 20240115,
        20240614, {}, { 20240115, 20240215, 20240315, 20240415, 20240515, 20240614 } },
    { "style 2 moves a Saturday to the Monday after the window end", 4, 1, 10, 1, 1, 1, 1, 2, 20240515, 20240615, {},
        { 20240515, 20240617 } },
    { "daily schedules never move", 1, 1, 10, 1, 1, 1, 1, 1, 20240614, 20240616, {}, { 20240614, 20240615, 20240616 } },
    { "last weekend day of the month", 22, 1, kOrdinalMode, kLast, kWeekendDay, 1, 1, 0, 20240101, 20240430, {},
        { 20240128, 20240225, 20240331, 20240428 } },
    { "first Friday of every quarter", 24, 1, 10, 1, kFriday, 1, 1, 0, 20240101, 20241231, {},
        { 20240105, 20240405, 20240705, 20241004 } },
    { "quarterly on 30 November skips the pinned February date", 10, 1, 10, 1, 1, 1, 1, 0, 20231130, 20241231, {},
        { 20231130, 20240530, 20240830, 20241130 } },
    { "last day of every quarter", 11, 1, 10, 1, 1, 1, 1, 0, 20240215, 20241231, {},
        { 20240331, 20240630, 20240930, 20241231 } },
    { "every year in January, April and July on the 15th", 23, 1, kEachDayMode, (1 | 8 | 64) << 16, 1 << 14, 1, 1, 0,
        20240101, 20241231, {}, { 20240115, 20240415, 20240715 } },
    { "every 3 days", 20, 3, 10, 1, 1, 1, 1, 0, 20240101, 20240110, {}, { 20240101, 20240104, 20240107, 20240110 } },
    { "repeat until a date", 4, 1, 10, 1, 1, 3, 20240410, 0, 20240110, 20241231, {},
        { 20240110, 20240210, 20240310, 20240410 } },
    { "repeat 3 times", 2, 1, 10, 1, 1, 2, 3, 0, 20240101, 20241231, {}, { 20240101, 20240108, 20240115 } },
    { "repeat 3 times with one committed", 2, 1, 10, 1, 1, 2, 3, 0, 20240101, 20241231, { 20240101 },
        { 20240108, 20240115 } },
    { "repeat 0 times yields nothing", 1, 1, 10, 1, 1, 2, 0, 0, 20240101, 20241231, {}, {} },
    { "a custom monthly 31st only exists in long months", 22, 1, kEachDayMode, 1, 1 << 30, 1, 1, 0, 20240101, 20240630,
        {}, { 20240131, 20240331, 20240531 } },
    { "a damaged until day still ends the window", 4, 1, 10, 1, 1, 3, 20240231, 0, 20240110, 20241231, {},
        { 20240110, 20240210 } },
    { "once", 0, 1, 10, 1, 1, 1, 1, 0, 20240305, 20240310, {}, { 20240305 } },
    { "unused rule codes yield nothing", 8, 1, 10, 1, 1, 1, 1, 0, 20240101, 20241231, {}, {} },
};

class ScheduleRecurrenceTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the zone is in place before the clock's local
    // time is worked out. That day is when New York's clocks go forward, which puts a 23-hour day
    // at the edge of the pending count.
    datetest::ScopedTimeZone zone { "America/New_York" };
    datetest::ScopedClock clock { datetest::local(2024, 3, 10, 12) };
};

TEST_F(ScheduleRecurrenceTest, GeneratorGivesTheExactDatesOfEachRule)
{
    for (const RecurrenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scheduleOf(c)->entryDatesFromDateToDate(c.date, c.to), c.expected);
    }
}

// The next due date is the first date the generator yields, before and after committing it.
TEST_F(ScheduleRecurrenceTest, NextDueDateAgreesWithTheGenerator)
{
    for (const RecurrenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.intervalType == 0 || c.intervalType == 8)
            continue; // neither has a next date, whatever the generator yields for "once"
        auto schedule = scheduleOf(c);
        // Each round commits the date just found, so the next one starts from the following
        // occurrence. The row with 3 times and one committed gives 8 January, then 15 January, and
        // in the third round nothing, which must read as -1.
        for (int round = 0; round < 3; ++round) {
            // The far end replaces the row's own window, which could cut off the next date after a
            // commit or two.
            const QList<int32_t> dates = schedule->entryDatesFromDateToDate(schedule->date(), 20991231);
            schedule->recacheNextEntryDate();
            EXPECT_EQ(schedule->nextEntryDate(), dates.isEmpty() ? -1 : dates.first()) << "round " << round;
            if (dates.isEmpty())
                break;
            auto entry = LGRAccountEntry::entry();
            entry->setDate(dates.first());
            schedule->commitEntry(entry.get());
        }
    }
    // This picks the "once" row by position, so a row inserted above it in the table means
    // changing the index.
    RecurrenceCase once = kCases[19];
    EXPECT_EQ(scheduleOf(once)->nextEntryDate(), -1);
}

// A repeat interval below 1 from a pasted schedule or a damaged row is taken as 1, and a pattern that selects no day
// answers at once instead of searching to the end of time.
TEST_F(ScheduleRecurrenceTest, DamagedRulesNeverHang)
{
    // Starting from a default schedule's dictionary supplies the remaining keys, so only the
    // values under test differ from a normal paste.
    QVariantMap pasted = LGRAccountSchedule::schedule()->asDictionary();
    pasted[QStringLiteral("date")] = 20240101;
    pasted[QStringLiteral("repeatIntervalType")] = 20;
    pasted[QStringLiteral("repeatInterval")] = 0;
    auto schedule = LGRAccountSchedule::scheduleWithDictionary(pasted);
    EXPECT_EQ(schedule->repeatInterval(), 1);
    EXPECT_EQ(
        schedule->entryDatesFromDateToDate(20240101, 20240103), (QList<int32_t> { 20240101, 20240102, 20240103 }));

    for (const int32_t code : { 21, 22, 23, 24 }) {
        SCOPED_TRACE(code);
        pasted[QStringLiteral("repeatIntervalType")] = code;
        pasted[QStringLiteral("repeatInterval")] = -5;
        // Empty masks select no day and no occurrence, so no date can ever match. The window up to
        // the year 9999 would expose a search that steps through it period by period, and the time
        // limit covers both calls.
        pasted[QStringLiteral("customIntervalData")] = 0;
        pasted[QStringLiteral("customIntervalQualifier")] = 0;
        auto empty = LGRAccountSchedule::scheduleWithDictionary(pasted);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(empty->nextEntryDate(), -1);
        EXPECT_TRUE(empty->entryDatesFromDateToDate(20240101, 99991231).isEmpty());
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// Intervals longer than the calendar (a damaged row, a peer) and patterns whose days never come: the first
// occurrence is still found, and after it the search ends with no next date instead of running for minutes or
// answering a day beyond its bound.
TEST_F(ScheduleRecurrenceTest, HugeIntervalsAndDaysThatNeverComeEndTheSearch)
{
    const int32_t kJanuary = 1 << 16;
    const int32_t kFebruary = 1 << 17;
    // The largest interval is the maximum of a 32-bit integer, so adding it to a current month or
    // day in that width would overflow. 1 January 2024 is a Monday and opens a month, a quarter
    // and a year, so most rules match at once. Starting on the 15th misses the 1st, and the next
    // candidate lies beyond the calendar.
    struct Case {
        const char* name;
        int32_t code, interval, customType, qualifier, data, date;
        int32_t first; // the first occurrence, -1 for none
    } cases[] = {
        { "every 2147483647 months on the 1st", 22, 2147483647, kEachDayMode, 1, 1, 20240101, 20240101 },
        { "every 2147483647 months on the 1st, from the 15th", 22, 2147483647, kEachDayMode, 1, 1, 20240115, -1 },
        { "every 30000000 years on 1 January", 23, 30000000, kEachDayMode, kJanuary, 1, 20240101, 20240101 },
        { "every 30000000 quarters on the 1st Monday", 24, 30000000, kOrdinalMode, 1, kMonday, 20240101, 20240101 },
        { "every 2147483647 weeks on Monday", 21, 2147483647, kEachDayMode, 1, kMonday, 20240101, 20240101 },
        { "every 2147483647 days", 20, 2147483647, kEachDayMode, 1, 1, 20240101, 20240101 },
        { "every year on 30 February", 23, 1, kEachDayMode, kFebruary, 1 << 29, 20240101, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto schedule = LGRAccountSchedule::schedule();
        schedule->setDate(c.date);
        schedule->setRepeatIntervalType(c.code);
        schedule->setRepeatInterval(c.interval);
        schedule->setCustomIntervalType(c.customType);
        schedule->setCustomIntervalQualifier(c.qualifier);
        schedule->setCustomIntervalData(c.data);
        const QList<int32_t> expected = c.first == -1 ? QList<int32_t>() : QList<int32_t> { c.first };
        // The search runs to the schedule's own furthest date, so a day past that bound would show
        // up as an extra element.
        EXPECT_EQ(schedule->entryDatesFromDateToDate(c.date, LGRAccountSchedule::distantFutureDateNumber), expected);
        EXPECT_EQ(schedule->nextEntryDate(), c.first);
        if (c.first == -1)
            continue;
        // With the first occurrence used up, the next lies a whole interval away, outside the
        // calendar, and the answer has to be -1.
        auto entry = LGRAccountEntry::entry();
        entry->setDate(c.first);
        schedule->commitEntry(entry.get());
        schedule->recacheNextEntryDate();
        EXPECT_EQ(schedule->nextEntryDate(), -1) << "after the first occurrence";
    }
}

TEST_F(ScheduleRecurrenceTest, PendingCountFollowsTodayAndCommits)
{
    TestDocument document;
    auto account = document.addAccount(QStringLiteral("Checking"));
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setDate(20240301);
    schedule->setRepeatIntervalType(1);
    schedule->setAccount(account.get());
    EXPECT_EQ(schedule->numberOfPendingScheduledEntries(), 10); // 1 to 10 March
    auto entry = LGRAccountEntry::entry();
    entry->setDate(20240301);
    schedule->commitEntry(entry.get());
    schedule->commitEntry(entry.get()); // a date is committed once
    EXPECT_EQ(schedule->committedEntries().size(), 1);
    schedule->setModifiedDate(1.0);
    // With 1 March committed, the 2nd to the 10th remain; today counts as pending.
    EXPECT_EQ(schedule->numberOfPendingScheduledEntries(), 9);
    EXPECT_EQ(schedule->nextEntryDate(), 20240302);

    // Disabling schedules on the account overrides the rule in all three queries, though 2 to 10
    // March were still open a moment ago.
    account->setSchedulesDisabled(true);
    EXPECT_EQ(schedule->nextEntryDate(), -1);
    EXPECT_EQ(schedule->numberOfPendingScheduledEntries(), 0);
    EXPECT_TRUE(schedule->entryDatesFromDateToDate(20240301, 20240310).isEmpty());
}

// The undated schedule has the lowest id, so it would come first if ids decided; a missing date
// has to outweigh that. Ids settle only equal dates, which is why 2 sorts before 3. The reversed
// comparator turns both around, putting the undated schedule first and 3 before 2.
TEST_F(ScheduleRecurrenceTest, NextDateComparatorPutsUndatedSchedulesLast)
{
    auto dated = LGRAccountSchedule::schedule();
    dated->setIdee(LGRMakeIdee(1, 2));
    dated->setDate(20240301);
    auto undated = LGRAccountSchedule::schedule();
    undated->setIdee(LGRMakeIdee(1, 1));
    undated->setDate(20240301);
    undated->setRepeatIntervalType(0);
    auto sameDate = LGRAccountSchedule::schedule();
    sameDate->setIdee(LGRMakeIdee(1, 3));
    sameDate->setDate(20240301);
    EXPECT_EQ(dated->nextEntryDateIsGreaterThan(*undated), -1);
    EXPECT_EQ(undated->nextEntryDateIsGreaterThan(*dated), 1);
    EXPECT_EQ(dated->nextEntryDateIsGreaterThan(*sameDate), -1);
    EXPECT_EQ(dated->nextEntryDateIsGreaterThan_Reversed(*undated), 1);
    EXPECT_EQ(sameDate->nextEntryDateIsGreaterThan_Reversed(*dated), -1);
}

TEST_F(ScheduleRecurrenceTest, RuleTexts)
{
    // Day names, month names and ordinals are compared as English text, so the locale is pinned
    // for the length of the test.
    datetest::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    auto schedule = LGRAccountSchedule::schedule();
    struct TextCase {
        int32_t code, n, type, qualifier, data;
        const char* text;
    } cases[] = {
        { 21, 2, 10, 1, kMonday | kThursday, "Every 2 weeks on Monday and Thursday" },
        { 22, 1, 0, 1 | 4, 1 << 2, "Every month on the 1st and 3rd Tuesday" },
        { 22, 1, 0, kLast, 1 << 8, "Every month on the last weekday" },
        { 23, 1, 10, (1 | 8 | 64) << 16, 1 << 14, "Every year in January, April and July on the 15th" },
        { 24, 2, 0, 1 | (1 << 12), kFriday, "Every 2 quarters on the 1st and 13th Friday" },
    };
    // One schedule is reused for all cases, so each pass sets the five rule fields again; one left
    // out would carry over from the case before.
    for (const TextCase& c : cases) {
        schedule->setRepeatIntervalType(c.code);
        schedule->setRepeatInterval(c.n);
        schedule->setCustomIntervalType(c.type);
        schedule->setCustomIntervalQualifier(c.qualifier);
        schedule->setCustomIntervalData(c.data);
        EXPECT_EQ(schedule->customScheduleDescription(), QString::fromUtf8(c.text));
    }
    schedule->setRepeatIntervalType(20);
    // An interval of 1 drops the number and uses the singular, unlike the repeat count below,
    // which keeps it as "1 Time".
    schedule->setRepeatInterval(1);
    EXPECT_EQ(schedule->repeatIntervalAsString(), QStringLiteral("Every Day"));
    schedule->setRepeatInterval(3);
    EXPECT_EQ(schedule->repeatIntervalAsString(), QStringLiteral("Every 3 Days"));
    schedule->setRepeatUntilType(2);
    schedule->setRepeatUntil(1);
    EXPECT_EQ(schedule->repeatUntilAsString(), QStringLiteral("1 Time"));
    schedule->setRepeatUntil(4);
    EXPECT_EQ(schedule->repeatUntilAsString(), QStringLiteral("4 Times"));
}

} // namespace
