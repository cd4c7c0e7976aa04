/*
 * Checks the conversions between moments and date numbers, where a day is the integer year * 10000
 * + month * 100 + day, along with calendar parts, date arithmetic, differences and formatted text.
 * Results depend on the system time zone, so a test that touches local time first pins a zone
 * through the fixture or a scoped object, and only then builds its moments. Most expectations go
 * through dateNumber() for the day or shown() for the clock time. Several cases sit on month ends,
 * leap days and clock changes, where adding calendar units and adding elapsed seconds give
 * different answers.
 */
#include "DateTestSupport.h"

#include "foundation/QKNSDateAdditions.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace QKNSDateAdditions;
using datetest::local;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so the zone is in place before the body
// creates its first local moment. Tests that need another zone use plain TEST and set their own.
class DateNumber : public ::testing::Test {
protected:
    datetest::ScopedTimeZone zone { "America/New_York" };
};

// Converts to the system zone before formatting, so the text is the local clock time even for a
// moment held in UTC or another zone. Milliseconds are not shown.
QString shown(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

TEST_F(DateNumber, ConvertsBetweenDaysAndMoments)
{
    // 2020 * 10000 + 8 * 100 + 1 gives 20200801; the time of day, here 23:30, has no influence.
    EXPECT_EQ(dateNumber(local(2020, 8, 1, 23, 30)), 20200801);
    EXPECT_EQ(shown(dateWithDateNumber(20200801)), "2020-08-01 00:00:00");
    // A moment given in UTC is counted on the local day: 02:00 UTC on 2 August is still 1 August in New York.
    EXPECT_EQ(dateNumber(QDateTime(QDate(2020, 8, 2), QTime(2, 0), Qt::UTC)), 20200801);

    // The round trip covers a leap day, the last February day of 2100, which has no 29th, and both
    // ends of the year range: 10101 is 1 January of year 1, since 1 * 10000 + 1 * 100 + 1 = 10101.
    for (const int32_t day : { 20200101, 20201231, 20240229, 19000301, 21000228, 99991231, 10101 })
        EXPECT_EQ(dateNumber(dateWithDateNumber(day)), day) << day;

    // No date stays no date; a day past the month's end carries into the next month.
    EXPECT_FALSE(dateWithDateNumber(0).isValid());
    // Zero stands for "no date" in both directions, so callers can test the number without
    // building a date.
    EXPECT_EQ(dateNumber(QDateTime()), 0);
    // February 2021 has 28 days, so day 30 lies two days past its end and becomes 2 March.
    EXPECT_EQ(dateNumber(dateWithDateNumber(20210230)), 20210302);
    // Months carry as well: month 13 of 2020 is January 2021.
    EXPECT_EQ(dateNumber(dateWithDateNumber(20201300 + 1)), 20210101);
    // Day 0 of March is 28 February, and hour 24 of that day is midnight at the start of 1 March.
    EXPECT_EQ(shown(dateWithYearMonthDayHourMinuteSecondTimeZone(2021, 3, 0, 24, 0, 0)), "2021-03-01 00:00:00");
}

TEST_F(DateNumber, ComposesInAGivenTimeZone)
{
    const QDateTime tokyo
        = dateWithYearMonthDayHourMinuteSecondTimeZone(2020, 8, 1, 8, 0, 0, QTimeZone(QByteArrayLiteral("Asia/Tokyo")));
    // Tokyo is nine hours ahead of UTC, so 08:00 on 1 August there is 23:00 on 31 July in UTC.
    EXPECT_EQ(tokyo.toUTC(), QDateTime(QDate(2020, 7, 31), QTime(23, 0), Qt::UTC));
    // The date number is always the system zone's day: 31 July 19:00 in New York.
    EXPECT_EQ(dateNumber(tokyo), 20200731);
}

TEST_F(DateNumber, PartsOfADate)
{
    struct Case {
        QDate day;
        // Weekdays run from 0 for Sunday to 6 for Saturday, and quarters from 0 to 3. dayOfQuarter
        // starts at 1 but weekOfQuarter at 0.
        int32_t weekday, quarter, dayOfQuarter, weekOfQuarter, daysInMonth, daysInQuarter;
    };
    // Weeks of a quarter are blocks of seven days counted from its first day, whatever the
    // weekday: day 7 gives (7 - 1) / 7 = 0 and day 8 gives 1. That is why Saturday 1 August and
    // Sunday 2 August 2020, days 32 and 33, share week 4. The two 31 March rows differ by the leap
    // day: 31 + 29 + 31 = 91 against 90.
    const Case cases[] = {
        { QDate(2020, 8, 1), 6, 2, 32, 4, 31, 92 },
        { QDate(2020, 8, 2), 0, 2, 33, 4, 31, 92 },
        { QDate(2024, 3, 31), 0, 0, 91, 12, 31, 91 },
        { QDate(2023, 3, 31), 5, 0, 90, 12, 31, 90 },
        { QDate(2023, 4, 1), 6, 1, 1, 0, 30, 91 },
        { QDate(2021, 1, 7), 4, 0, 7, 0, 31, 90 },
        { QDate(2021, 1, 8), 5, 0, 8, 1, 31, 90 },
        { QDate(2021, 10, 1), 5, 3, 1, 0, 31, 92 },
        { QDate(2000, 2, 15), 2, 0, 46, 6, 29, 91 },
    };
    for (const Case& c : cases) {
        const QDateTime date = local(c.day.year(), c.day.month(), c.day.day(), 17, 45, 12);
        // Names the day in any failure message from this pass, as the expectations below do not
        // print it.
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(yearOfCommonEra(date), c.day.year());
        EXPECT_EQ(monthOfYear(date), c.day.month());
        EXPECT_EQ(dayOfMonth(date), c.day.day());
        EXPECT_EQ(dayOfWeek(date), c.weekday);
        EXPECT_EQ(quarterOfYear(date), c.quarter);
        EXPECT_EQ(dayOfQuarter(date), c.dayOfQuarter);
        EXPECT_EQ(weekOfQuarter(date), c.weekOfQuarter);
        EXPECT_EQ(daysInMonth(date), c.daysInMonth);
        EXPECT_EQ(daysInQuarter(date), c.daysInQuarter);
        EXPECT_EQ(hourOfDay(date), 17);
        EXPECT_EQ(minuteOfHour(date), 45);
        EXPECT_EQ(secondOfMinute(date), 12);
    }
}

TEST(DateCalendar, LeapYearsAndMonthLengths)
{
    // Years divisible by 400 are leap years, as is 2024, which is divisible by 4 but not by 100.
    // In the next list 1900 and 2100 fail because they divide by 100 but not by 400.
    for (const int32_t year : { 2000, 2024, 1600, 2400 })
        EXPECT_TRUE(isLeapYear(year)) << year;
    for (const int32_t year : { 1900, 2023, 2100, 2019 })
        EXPECT_FALSE(isLeapYear(year)) << year;

    // The month comes before the year in the arguments; swapped values would still compile, as
    // both are integers.
    EXPECT_EQ(QKDaysInMonth(2, 2000), 29);
    EXPECT_EQ(QKDaysInMonth(2, 2024), 29);
    EXPECT_EQ(QKDaysInMonth(2, 1900), 28);
    EXPECT_EQ(QKDaysInMonth(2, 2023), 28);
    EXPECT_EQ(QKDaysInMonth(2, 2100), 28);
    const int32_t lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    for (int32_t month = 1; month <= 12; ++month)
        EXPECT_EQ(QKDaysInMonth(month, 2021), lengths[month - 1]) << month;
    // Month numbers outside 1 to 12 answer February's length.
    EXPECT_EQ(QKDaysInMonth(0, 2024), 29);
    // Month 13 does not carry into the next year here, unlike in dateWithDateNumber().
    EXPECT_EQ(QKDaysInMonth(13, 2023), 28);

    // Quarters count from 0, and only quarter 0 depends on the year, because it holds February.
    EXPECT_EQ(QKDaysInQuarter(0, 2024), 91);
    EXPECT_EQ(QKDaysInQuarter(0, 2023), 90);
    EXPECT_EQ(QKDaysInQuarter(1, 2023), 91);
    EXPECT_EQ(QKDaysInQuarter(2, 2023), 92);
    EXPECT_EQ(QKDaysInQuarter(3, 2023), 92);
}

TEST_F(DateNumber, AddsAcrossMonthEndsAndLeapDays)
{
    struct Case {
        QDateTime from;
        int32_t years, months, days, hours, minutes, seconds;
        const char* expected;
    };
    // Adding months or years keeps the day of the month where it exists and otherwise stops at the
    // month's last day: 31 January 2021 plus a month is 28 February. This differs from composing a
    // date, where 30 February carries into March. Negative amounts go backwards, and 13 months
    // cross a year: 15 November 2020 becomes 15 December 2021.
    const Case cases[] = {
        { local(2021, 1, 31, 9), 0, 1, 0, 0, 0, 0, "2021-02-28 09:00:00" },
        { local(2024, 1, 31, 9), 0, 1, 0, 0, 0, 0, "2024-02-29 09:00:00" },
        { local(2024, 3, 1), 0, 0, -1, 0, 0, 0, "2024-02-29 00:00:00" },
        { local(2024, 2, 29), 1, 0, 0, 0, 0, 0, "2025-02-28 00:00:00" },
        { local(2021, 3, 31), 0, -1, 0, 0, 0, 0, "2021-02-28 00:00:00" },
        { local(2020, 12, 31, 23, 59, 59), 0, 0, 0, 0, 0, 1, "2021-01-01 00:00:00" },
        { local(2020, 11, 15), 0, 13, 0, 0, 0, 0, "2021-12-15 00:00:00" },
        { local(2020, 5, 31), 0, 0, 0, 0, 0, -86400, "2020-05-30 00:00:00" },
        // Years are added before months: 29 February 2024 plus a year is 28 February 2025, plus a month 28 March.
        { local(2024, 2, 29), 1, 1, 0, 0, 0, 0, "2025-03-28 00:00:00" },
        // Minutes and seconds carry into hours and days.
        { local(2021, 6, 30, 23, 30), 0, 0, 0, 0, 90, 30, "2021-07-01 01:00:30" },
    };
    for (const Case& c : cases) {
        const QDateTime result = dateByAddingYearsMonthsDaysHoursMinutesSeconds(
            c.from, c.years, c.months, c.days, c.hours, c.minutes, c.seconds);
        EXPECT_EQ(shown(result), c.expected) << shown(c.from).toStdString();
    }
}

TEST_F(DateNumber, DaysKeepTheClockTimeAcrossDaylightSavingChanges)
{
    // New York springs forward on 14 March 2021 at 02:00 and falls back on 7 November 2021 at 02:00.
    const QDateTime beforeSpring = local(2021, 3, 13, 12);
    const QDateTime nextDay = dateByAddingYearsMonthsDaysHoursMinutesSeconds(beforeSpring, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(shown(nextDay), "2021-03-14 12:00:00");
    // Noon on the 13th is 17:00 UTC and noon on the 14th is 16:00 UTC, so only 23 hours pass.
    // Twenty-four added hours therefore end at 13:00 in the next check.
    EXPECT_EQ(beforeSpring.secsTo(nextDay), 23 * 3600);
    EXPECT_EQ(
        shown(dateByAddingYearsMonthsDaysHoursMinutesSeconds(beforeSpring, 0, 0, 0, 24, 0, 0)), "2021-03-14 13:00:00");

    const QDateTime beforeFall = local(2021, 11, 6, 12);
    const QDateTime afterFall = dateByAddingYearsMonthsDaysHoursMinutesSeconds(beforeFall, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(shown(afterFall), "2021-11-07 12:00:00");
    // In autumn noon moves from 16:00 UTC to 17:00 UTC, which makes the calendar day 25 hours
    // long.
    EXPECT_EQ(beforeFall.secsTo(afterFall), 25 * 3600);

    // A clock time that the change skips moves forward by the gap.
    EXPECT_EQ(shown(dateWithYearMonthDayHourMinuteSecondTimeZone(2021, 3, 14, 2, 30, 0)), "2021-03-14 03:30:00");
    // The day counts of a difference are calendar days, the hours elapsed time.
    int32_t days = -1;
    // Starting from -1 makes a place that was never written fail the check.
    int32_t hours = -1;
    // The later moment comes first and the reference last; a null pointer marks a unit that is not
    // wanted.
    yearsMonthsDaysHoursMinutesSecondsSinceDate(
        nextDay, nullptr, nullptr, &days, nullptr, nullptr, nullptr, beforeSpring);
    EXPECT_EQ(days, 1);
    yearsMonthsDaysHoursMinutesSecondsSinceDate(
        nextDay, nullptr, nullptr, nullptr, &hours, nullptr, nullptr, beforeSpring);
    EXPECT_EQ(hours, 23);
}

TEST(DateNumberMidnightGap, EveryDayOfAYearStartsOnItsOwnDay)
{
    // Until 2019 Sao Paulo moved its clocks forward at midnight: 4 November 2018 began at 01:00.
    datetest::ScopedTimeZone zone("America/Sao_Paulo");
    const QDateTime start = dateWithDateNumber(20181104);
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(shown(start), "2018-11-04 01:00:00");
    EXPECT_EQ(dateNumber(start), 20181104);
    // The loop stops when the day reaches 2019. ASSERT ends the test at the first bad day instead
    // of repeating one fault for the rest of the year.
    for (QDate day(2018, 1, 1); day.year() == 2018; day = day.addDays(1)) {
        const int32_t number = day.year() * 10000 + day.month() * 100 + day.day();
        const QDateTime moment = dateWithDateNumber(number);
        ASSERT_EQ(dateNumber(moment), number);
        const QDate next = day.addDays(1);
        const QDateTime nextStart = dateWithDateNumber(next.year() * 10000 + next.month() * 100 + next.day());
        // One second before the next day's start must still belong to this day, which proves that
        // no earlier moment of the next day was missed. For 3 November, 01:00:00 less a second is
        // 23:59:59 on the 3rd.
        ASSERT_EQ(dateNumber(nextStart.addSecs(-1)), number);
    }
}

TEST_F(DateNumber, DifferencesInTheRequestedUnits)
{
    const QDateTime from = local(2021, 1, 15, 10);
    const QDateTime to = local(2021, 3, 20, 9);
    int32_t years = -1, months = -1, days = -1, hours = -1, minutes = -1, seconds = -1;

    // Larger units are taken out first: two months lead from 15 January to 15 March 10:00, four
    // days to 19 March 10:00, and the remaining 23 hours are dropped because hours were not
    // requested.
    yearsMonthsDaysHoursMinutesSecondsSinceDate(to, nullptr, &months, &days, nullptr, nullptr, nullptr, from);
    EXPECT_EQ(months, 2);
    EXPECT_EQ(days, 4);
    yearsMonthsDaysHoursMinutesSecondsSinceDate(from, nullptr, &months, &days, nullptr, nullptr, nullptr, to);
    EXPECT_EQ(months, -2);
    EXPECT_EQ(days, -4);

    // Units not asked for are left out: days alone count every whole day.
    yearsMonthsDaysHoursMinutesSecondsSinceDate(to, nullptr, nullptr, &days, nullptr, nullptr, nullptr, from);
    // The calendar days number 16 + 28 + 20 = 64, but 09:00 falls short of 10:00, so only 63 are
    // whole.
    EXPECT_EQ(days, 63);

    yearsMonthsDaysHoursMinutesSecondsSinceDate(
        local(2025, 2, 28, 12, 30, 15), &years, &months, &days, &hours, &minutes, &seconds, local(2024, 2, 29, 10));
    // A year after 29 February 2024 is 28 February 2025, as when adding, which leaves just 2:30:15
    // to share out.
    EXPECT_EQ(years, 1);
    EXPECT_EQ(months, 0);
    EXPECT_EQ(days, 0);
    EXPECT_EQ(hours, 2);
    EXPECT_EQ(minutes, 30);
    EXPECT_EQ(seconds, 15);

    // An invalid reference date yields 0 and overwrites the 15 left by the previous call.
    yearsMonthsDaysHoursMinutesSecondsSinceDate(to, nullptr, nullptr, nullptr, nullptr, nullptr, &seconds, QDateTime());
    EXPECT_EQ(seconds, 0);
}

TEST(DateNumberTimeZone, TodayFollowsTheSystemTimeZone)
{
    datetest::ScopedTimeZone zone("UTC");
    datetest::ScopedClock clock(QDateTime(QDate(2020, 8, 1), QTime(3, 30), Qt::UTC));
    EXPECT_EQ(dateNumber(LWClock::now()), 20200801);
    // This has to be made before the zone changes below. Held as a fixed UTC midnight, it would
    // read 17:00 on 31 July in Los Angeles and lose its day.
    const QDateTime firstOfAugust = dateWithDateNumber(20200801);

    // The user travels west: the same moment is still 31 July there.
    datetest::ScopedTimeZone::set("America/Los_Angeles");
    // 03:30 UTC is 20:30 of the previous evening in Los Angeles, seven hours behind in summer.
    EXPECT_EQ(dateNumber(LWClock::now()), 20200731);
    EXPECT_EQ(dateNumber(QDateTime(QDate(2020, 8, 1), QTime(3, 30), Qt::UTC)), 20200731);
    // A day made from a date number keeps its day.
    EXPECT_EQ(dateNumber(firstOfAugust), 20200801);
}

TEST_F(DateNumber, DescribesADateByAPatternInTheCurrentLocale)
{
    const QDateTime date = local(2020, 8, 1, 15, 5, 9);
    {
        datetest::ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The pattern uses the Unicode letters, not Qt's own: EEEE is the full weekday name, h the
        // twelve-hour clock, so 15 shows as 3, and a the AM or PM mark. A doubled letter pads, as
        // in 05.
        EXPECT_EQ(descriptionWithFormat(date, QStringLiteral("EEEE, MMMM d, y h:mm:ss a")),
            "Saturday, August 1, 2020 3:05:09 PM");
        // Text in single quotes is copied literally, so the T is not read as a pattern letter.
        EXPECT_EQ(descriptionWithFormat(date, QStringLiteral("yyyy-MM-dd'T'HH:mm")), "2020-08-01T15:05");
    }
    {
        datetest::ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(
            descriptionWithFormat(date, QStringLiteral("EEEE, d. MMMM y HH:mm")), "Samstag, 1. August 2020 15:05");
    }
}

TEST(DateSystemStartup, MatchesTheKernelsUptime)
{
    QFile uptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
    // The first field of /proc/uptime is the seconds since boot; the second, idle time, is cut
    // off.
    const double kernel = QString::fromLatin1(uptime.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
    const double ours = timeIntervalSinceSystemStartup();
    // If the text above failed to parse, kernel would be 0, and a zero from our side would pass
    // the comparison below without this check.
    EXPECT_GT(ours, 0.0);
    // The two values are read one after the other, so they can only agree within a tolerance.
    EXPECT_NEAR(ours, kernel, 2.0);
}
