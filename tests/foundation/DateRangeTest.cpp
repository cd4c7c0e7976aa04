/*
 * Checks how a named period becomes a pair of moments around today, and how ranges of date numbers
 * are compared, intersected and stored. The period tests fix the zone first and then the clock,
 * since today depends on both, and compare the resulting moments as date numbers. The range tests
 * need neither, because a range is just two integers, with both end days included. Such integers
 * sort in calendar order, as the year fills the highest digits and the day the lowest.
 */
#include "DateTestSupport.h"

#include "foundation/QKDateNumberRange.h"
#include "foundation/QKDateRangeForStyle.h"
#include "foundation/QKNSDateAdditions.h"

#include <gtest/gtest.h>

using QKNSDateAdditions::dateNumber;

namespace {

// One expected period: the day taken as today, the style asked for, and the first and last day of
// the answer as date numbers, both included.
struct RelativeCase {
    QDate today;
    int32_t style;
    int32_t first;
    int32_t last;
};

// Checks one period on a clock stopped half a minute before midnight, so that a range built by
// adding time to now, instead of from the day, would spill into tomorrow. The caller must set the
// time zone beforehand, because the clock is given in local time.
void expectRange(const RelativeCase& c)
{
    datetest::ScopedClock clock(datetest::local(c.today.year(), c.today.month(), c.today.day(), 23, 59, 30));
    QDateTime start;
    QDateTime end;
    QKDateRangeForStyle(c.style, &start, &end);
    SCOPED_TRACE("today " + c.today.toString(Qt::ISODate).toStdString() + ", style " + std::to_string(c.style));
    EXPECT_EQ(dateNumber(start), c.first);
    EXPECT_EQ(dateNumber(end), c.last);
    // The end is the last whole second of the last day, not the first moment of the day after.
    // QTime compares milliseconds too, so they must be zero.
    EXPECT_EQ(end.toLocalTime().time(), QTime(23, 59, 59));
    // Comparing the day alone would accept any hour. Going through the date number also works
    // where the day begins at 01:00.
    EXPECT_EQ(QKNSDateAdditions::dateWithDateNumber(c.first), start) << "the start is the first moment of its day";
}

} // namespace

TEST(DateRangeForStyle, NamedPeriodsAroundToday)
{
    datetest::ScopedTimeZone zone("America/New_York");
    const QDate wednesday(2020, 8, 12);
    const QDate endOfMarch(2021, 3, 31);
    // The "ToDate" styles end with today, while the "This" styles run to the end of the period
    // even when it lies ahead. The 31sts matter for the "Last" styles: a month before 31 March has
    // to stop at 28 February, because carrying the three extra days would land on 3 March and
    // answer with March again. Saturday 2 January 2021 belongs to the week that began on 27
    // December, so both of its weeks start in the old year.
    const RelativeCase cases[] = {
        { wednesday, QKDateRangeToday, 20200812, 20200812 },
        { wednesday, QKDateRangeYesterday, 20200811, 20200811 },
        { wednesday, QKDateRangeThisWeek, 20200809, 20200815 },
        { wednesday, QKDateRangeLastWeek, 20200802, 20200808 },
        { wednesday, QKDateRangeWeekToDate, 20200809, 20200812 },
        { wednesday, QKDateRangeThisMonth, 20200801, 20200831 },
        { wednesday, QKDateRangeMonthToDate, 20200801, 20200812 },
        { wednesday, QKDateRangeThisQuarter, 20200701, 20200930 },
        { wednesday, QKDateRangeQuarterToDate, 20200701, 20200812 },
        { wednesday, QKDateRangeThisYear, 20200101, 20201231 },
        // A week starts on its Sunday and ends on its Saturday.
        { QDate(2020, 8, 9), QKDateRangeThisWeek, 20200809, 20200815 },
        { QDate(2020, 8, 15), QKDateRangeThisWeek, 20200809, 20200815 },
        { QDate(2020, 8, 9), QKDateRangeLastWeek, 20200802, 20200808 },
        // Month ends, leap days and the turn of the year.
        { endOfMarch, QKDateRangeLastMonth, 20210201, 20210228 },
        { endOfMarch, QKDateRangeLastQuarter, 20201001, 20201231 },
        { endOfMarch, QKDateRangeThisQuarter, 20210101, 20210331 },
        { QDate(2024, 3, 31), QKDateRangeLastMonth, 20240201, 20240229 },
        { QDate(2024, 5, 31), QKDateRangeLastQuarter, 20240101, 20240331 },
        { QDate(2024, 3, 1), QKDateRangeYesterday, 20240229, 20240229 },
        { QDate(2021, 1, 1), QKDateRangeYesterday, 20201231, 20201231 },
        { QDate(2021, 1, 15), QKDateRangeLastYear, 20200101, 20201231 },
        { QDate(2021, 1, 15), QKDateRangeYearToDate, 20210101, 20210115 },
        { QDate(2021, 1, 2), QKDateRangeLastWeek, 20201220, 20201226 },
        { QDate(2021, 1, 2), QKDateRangeThisWeek, 20201227, 20210102 },
        // The week holding the spring-forward Sunday.
        { QDate(2021, 3, 17), QKDateRangeThisWeek, 20210314, 20210320 },
    };
    for (const RelativeCase& c : cases)
        expectRange(c);
}

TEST(DateRangeForStyle, PeriodsStayOnTheirDaysWhereMidnightIsSkipped)
{
    // Sao Paulo's clocks went from 00:00 to 01:00 on Sunday 4 November 2018: that week starts at 01:00 and still
    // ends on Saturday 10 November, not in the first hour of the 11th.
    datetest::ScopedTimeZone zone("America/Sao_Paulo");
    // Counting seven times 24 hours from 01:00 on the 4th, less a second, would end at 00:59:59 on
    // the 11th; the week has to be counted in calendar days.
    expectRange({ QDate(2018, 11, 7), QKDateRangeThisWeek, 20181104, 20181110 });
    // The trap here runs backwards: 168 hours before midnight on 11 November is 23:00 on the 3rd,
    // a day too early.
    expectRange({ QDate(2018, 11, 14), QKDateRangeLastWeek, 20181104, 20181110 });
    expectRange({ QDate(2018, 11, 4), QKDateRangeToday, 20181104, 20181104 });
    // The 4th lasted only 23 hours, so 24 hours before midnight on the 5th also falls on the 3rd.
    expectRange({ QDate(2018, 11, 5), QKDateRangeYesterday, 20181104, 20181104 });
}

TEST(DateRangeForStyle, OtherStylesAndMissingPlaces)
{
    datetest::ScopedTimeZone zone("Europe/Berlin");
    datetest::ScopedClock clock(datetest::local(2020, 8, 12, 9));
    // A recognisable old date, far from any period around the pinned day, shows whether the call
    // wrote to its places.
    const QDateTime untouched = datetest::local(1999, 1, 1);
    // For a number that names no period, both places keep what they held, so a caller must give
    // them a value beforehand.
    for (const int32_t style : { 14, -1, 100 }) {
        QDateTime start = untouched;
        QDateTime end = untouched;
        QKDateRangeForStyle(style, &start, &end);
        EXPECT_EQ(start, untouched) << style;
        EXPECT_EQ(end, untouched) << style;
    }
    // Either place may be null when only one end is wanted, and the other is still filled in: the
    // month before 12 August 2020 runs from 1 to 31 July.
    QDateTime end;
    QKDateRangeForStyle(QKDateRangeLastMonth, nullptr, &end);
    EXPECT_EQ(dateNumber(end), 20200731);
    QDateTime start;
    QKDateRangeForStyle(QKDateRangeLastMonth, &start, nullptr);
    EXPECT_EQ(dateNumber(start), 20200701);
    // With both places null there is nothing to compare; the call just has to return.
    QKDateRangeForStyle(QKDateRangeToday, nullptr, nullptr);
}

TEST(DateNumberRange, OverlapContainmentAndOrder)
{
    const QKDateNumberRange january = QKMakeDateNumberRange(20200101, 20200131);
    const QKDateNumberRange february = QKMakeDateNumberRange(20200201, 20200229);
    // Begins on the day january ends. That single shared day counts as an overlap, while january
    // and february merely touch and have no day in common.
    const QKDateNumberRange lateJanuary = QKMakeDateNumberRange(20200131, 20200215);

    EXPECT_TRUE(QKDateNumberRangesOverlap(january, lateJanuary));
    EXPECT_TRUE(QKDateNumberRangesOverlap(lateJanuary, january));
    EXPECT_FALSE(QKDateNumberRangesOverlap(january, february));
    EXPECT_FALSE(QKDateNumberRangesOverlap(february, january));

    // Both end days are inside the range; the days directly before and after are not.
    EXPECT_TRUE(QKDateNumberRangeContainsDateNumber(january, 20200101));
    EXPECT_TRUE(QKDateNumberRangeContainsDateNumber(january, 20200131));
    EXPECT_FALSE(QKDateNumberRangeContainsDateNumber(january, 20200201));
    EXPECT_FALSE(QKDateNumberRangeContainsDateNumber(january, 20191231));

    EXPECT_TRUE(QKEqualDateNumberRanges(january, QKMakeDateNumberRange(20200101, 20200131)));
    EXPECT_FALSE(QKEqualDateNumberRanges(january, lateJanuary));
    // The empty range is 0,0. It is a different value from the -1,0 that an intersection without
    // common days returns.
    EXPECT_TRUE(QKEqualDateNumberRanges(QKEmptyDateNumberRange(), QKMakeDateNumberRange(0, 0)));

    // Order is decided by the first day, and by the last day only when the first days are equal.
    // With the same start, an end of 31 January sorts after 2 January and before 1 February.
    EXPECT_EQ(QKCompareDateNumberRanges(january, february), -1);
    EXPECT_EQ(QKCompareDateNumberRanges(february, january), 1);
    EXPECT_EQ(QKCompareDateNumberRanges(january, QKMakeDateNumberRange(20200101, 20200102)), 1);
    EXPECT_EQ(QKCompareDateNumberRanges(january, QKMakeDateNumberRange(20200101, 20200201)), -1);
    EXPECT_EQ(QKCompareDateNumberRanges(january, january), 0);
}

TEST(DateNumberRange, IntersectionIsEmptyExactlyWhenTheRangesDoNotOverlap)
{
    struct Case {
        QKDateNumberRange a, b, expected;
    };
    // The answer for "no common day". Its last value is below its first, so it cannot be mistaken
    // for a real range.
    const QKDateNumberRange none { -1, 0 };
    // A common part runs from the later start to the earlier end: 1 to 31 January with 15 January
    // to 15 February gives 15 to 31 January. For January and February this would be 20200201 to
    // 20200131, a start past the end, and the answer is none. Several pairs appear in both orders,
    // as the order must not matter.
    const Case cases[] = {
        { { 20200101, 20200131 }, { 20200115, 20200215 }, { 20200115, 20200131 } },
        { { 20200115, 20200215 }, { 20200101, 20200131 }, { 20200115, 20200131 } },
        { { 20200101, 20201231 }, { 20200301, 20200331 }, { 20200301, 20200331 } },
        { { 20200101, 20200131 }, { 20200131, 20200215 }, { 20200131, 20200131 } },
        { { 20200201, 20200229 }, { 20200101, 20200131 }, none },
        // The first range ends before the second begins: no common day either, whichever comes first.
        { { 20200101, 20200131 }, { 20200201, 20200229 }, none },
        { { 20200101, 20200110 }, { 20200301, 20200331 }, none },
    };
    for (const Case& c : cases) {
        const QKDateNumberRange result = QKIntersectionOfDateNumberRanges(c.a, c.b);
        EXPECT_TRUE(QKEqualDateNumberRanges(result, c.expected))
            << QKStringFromDateNumberRange(c.a).toStdString() << " and "
            << QKStringFromDateNumberRange(c.b).toStdString() << " gave "
            << QKStringFromDateNumberRange(result).toStdString();
        // Ties the two functions together: the intersection is none in exactly those cases where
        // the overlap test says no.
        EXPECT_EQ(QKEqualDateNumberRanges(result, none), !QKDateNumberRangesOverlap(c.a, c.b));
    }
}

TEST(DateNumberRange, TextForm)
{
    const QKDateNumberRange year2020 = QKMakeDateNumberRange(20200101, 20201231);
    // The text is both numbers in decimal with a comma and no space; negative values keep their
    // sign, so -1,0 survives the round trip.
    EXPECT_EQ(QKStringFromDateNumberRange(year2020), "20200101,20201231");
    EXPECT_TRUE(QKEqualDateNumberRanges(QKDateNumberRangeFromString("20200101,20201231"), year2020));
    EXPECT_EQ(QKStringFromDateNumberRange(QKMakeDateNumberRange(-1, 0)), "-1,0");
    EXPECT_TRUE(QKEqualDateNumberRanges(QKDateNumberRangeFromString("-1,0"), QKMakeDateNumberRange(-1, 0)));
    // Each part is read like intValue: leading spaces skipped, digits up to the first other character.
    EXPECT_TRUE(QKEqualDateNumberRanges(
        QKDateNumberRangeFromString(" 20200101, 20201231x"), QKMakeDateNumberRange(20200101, 20201231)));
    // A part without leading digits reads as 0 and does not spoil the other part.
    EXPECT_TRUE(QKEqualDateNumberRanges(QKDateNumberRangeFromString("abc,7"), QKMakeDateNumberRange(0, 7)));
    // Exactly two parts are needed. With one or three, even valid numbers are dropped and the
    // result is the empty range, so a lone 20200101 is not taken as a start.
    for (const char* text : { "20200101,20200131,20200201", "20200101", "", ",," })
        EXPECT_TRUE(QKEqualDateNumberRanges(QKDateNumberRangeFromString(text), QKEmptyDateNumberRange())) << text;
}

TEST(DateNumberRange, DataFormIsEightLittleEndianBytesAndShortDataIsRefused)
{
    // The negative second value shows that the sign survives, which real date numbers would not
    // reveal.
    const QKDateNumberRange range = QKMakeDateNumberRange(20200801, -2);
    const QByteArray data = QKNSDataAdditions::dataWithDateNumberRange(range);
    // 20200801 is 0x01343d61, stored lowest byte first as 61 3d 34 01; -2 is 0xfffffffe and
    // becomes fe ff ff ff. The first day comes before the last. The bytes are spelled out because
    // a round trip alone would also pass with another byte order.
    EXPECT_EQ(data.toHex(), "613d3401feffffff");
    const auto back = QKNSDataAdditions::asDateNumberRange(data);
    // ASSERT, not EXPECT: reading *back from an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(QKEqualDateNumberRanges(*back, range));

    // Only the first eight bytes count.
    const auto longer = QKNSDataAdditions::asDateNumberRange(data + QByteArray("\x01\x02\x03\x04", 4));
    ASSERT_TRUE(longer.has_value());
    EXPECT_TRUE(QKEqualDateNumberRanges(*longer, range));

    // Every length from 0 to 7 gives no value at all; four bytes would hold a complete first day,
    // but half a range is not returned.
    for (int size = 0; size < 8; ++size)
        EXPECT_FALSE(QKNSDataAdditions::asDateNumberRange(data.left(size)).has_value()) << size;
}
