/*
 * Covers writing and reading dates by pattern, the application's shared formatters, a date field
 * formatter with a fallback day, and the functions that rearrange patterns or turn month names
 * into numbers. Results depend on the locale, the time zone and the current day, so the tests set
 * all three: the fixture fixes zone and clock, and locales are set per formatter or per block.
 * Days are mostly compared as numbers such as 20200801, with 0 for no date. The shared formatters
 * keep the locale they were made under, so they must be released before a test relies on a
 * different one.
 */
#include "DateTestSupport.h"

#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormats.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/VELMDateFormatter.h"

#include <gtest/gtest.h>

using datetest::local;
using QKNSDateAdditions::dateNumber;

namespace {

const QLocale unitedStates(QLocale::English, QLocale::UnitedStates);
const QLocale germany(QLocale::German, QLocale::Germany);

class DateFormatters : public ::testing::Test {
protected:
    // A shared formatter left by an earlier test would still write in that test's locale.
    // Releasing again in TearDown keeps this fixture's formatters from reaching later tests.
    void SetUp() override
    {
        LGRReleaseSharedDateFormatter();
        LGRReleaseSharedDateTimeFormatter();
    }
    void TearDown() override
    {
        LGRReleaseSharedDateFormatter();
        LGRReleaseSharedDateTimeFormatter();
    }
    datetest::ScopedTimeZone zone { "Europe/Berlin" };
    // 12 August 2020, 10:00. Both the range for two-digit years and the fallback day of the date
    // field formatter are counted from here.
    datetest::ScopedClock clock { local(2020, 8, 12, 10) };
};

} // namespace

TEST_F(DateFormatters, StylePatternsAndSharedFormattersUnderTwoLocales)
{
    struct Case {
        QLocale locale;
        const char *shortFormat, *longFormat, *shortDateTime, *longDateShortTime;
        const char *date, *dateTime;
    };
    const Case cases[] = {
        { unitedStates, "M/d/yy", "MMMM d, y", "M/d/yy h:mm a", "MMMM d, y h:mm a", "8/1/20", "8/1/20 3:05 PM" },
        { germany, "dd.MM.yy", "d. MMMM y", "dd.MM.yy HH:mm", "d. MMMM y HH:mm", "01.08.20", "01.08.20 15:05" },
    };
    // The 9 seconds appear in none of the patterns, so the text read back below gives 15:05 with
    // no seconds.
    const QDateTime date = local(2020, 8, 1, 15, 5, 9);
    for (const Case& c : cases) {
        datetest::ScopedLocale locale(c.locale);
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(LGRShortDateFormat(), c.shortFormat);
        EXPECT_EQ(QKShortDateFormat(), c.shortFormat);
        EXPECT_EQ(LGRLongDateFormat(), c.longFormat);
        EXPECT_EQ(LGRShortDateTimeFormat(), c.shortDateTime);
        EXPECT_EQ(LGRLongDateShortTimeFormat(), c.longDateShortTime);

        // Without the release the second round would get the formatters made for the first locale.
        LGRReleaseSharedDateFormatter();
        LGRReleaseSharedDateTimeFormatter();
        EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(date), c.date);
        EXPECT_EQ(LGRSharedDateTimeFormatter()->stringFromDate(date), c.dateTime);
        // What the shared formatter writes it reads back.
        EXPECT_EQ(dateNumber(LGRSharedDateFormatter()->dateFromString(c.date)), 20200801);
        EXPECT_EQ(LGRSharedDateTimeFormatter()->dateFromString(c.dateTime), local(2020, 8, 1, 15, 5));
    }
}

TEST_F(DateFormatters, SharedFormatterIsKeptUntilReleasedOrRebuilt)
{
    const QDateTime date = local(2020, 8, 1);
    datetest::ScopedLocale english(unitedStates);
    const std::shared_ptr<QKDateFormatter> first = LGRSharedDateFormatter();
    EXPECT_EQ(LGRSharedDateFormatter(), first);

    datetest::ScopedLocale german(germany);
    // Made under the earlier locale, it keeps writing that way until the application releases it.
    EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(date), "8/1/20");
    LGRReleaseSharedDateFormatter();
    EXPECT_EQ(LGRSharedDateFormatter()->dateStyle(), QKDateFormatter::ShortStyle);
    EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(date), "01.08.20");

    // Rebuilding replaces the shared object at once: the next call for the shared formatter
    // answers this very one.
    const std::shared_ptr<QKDateFormatter> rebuilt = LGRRebuildSharedDateFormatter(LGRLongDateFormat());
    EXPECT_EQ(LGRSharedDateFormatter(), rebuilt);
    EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(date), "1. August 2020");
    EXPECT_EQ(
        LGRRebuildSharedDateTimeFormatter(QStringLiteral("y-MM-dd HH:mm"))->stringFromDate(date), "2020-08-01 00:00");
    // A caller that kept the first formatter still holds a working one.
    EXPECT_EQ(first->stringFromDate(date), "8/1/20");
}

TEST_F(DateFormatters, WritesPatternFields)
{
    struct Case {
        QLocale locale;
        const char *pattern, *expected;
    };
    // In the leap year 2020 the months up to July have 213 days, so 1 August is day 214. Berlin is
    // on summer time, hence +0200, and the 45 milliseconds must be padded to 045.
    const QDateTime date = local(2020, 8, 1, 9, 5, 7).addMSecs(45);
    const Case cases[] = {
        { unitedStates, "EEE, MMM d, yyyy h:mm:ss a", "Sat, Aug 1, 2020 9:05:07 AM" },
        { unitedStates, "EEEE d MMMM yy", "Saturday 1 August 20" },
        { unitedStates, "'Week' w, 'quarter' Q, D 'day of the year'", "Week 31, quarter 3, 214 day of the year" },
        { unitedStates, "HH:mm:ss.SSS Z", "09:05:07.045 +0200" },
        { unitedStates, "h 'o''clock' a, G", "9 o'clock AM, AD" },
        { germany, "EEEE, d. MMMM y", "Samstag, 1. August 2020" },
        { germany, "dd.MM.yyyy HH:mm", "01.08.2020 09:05" },
        { germany, "LLLL y", "August 2020" },
    };
    for (const Case& c : cases) {
        QKDateFormatter formatter;
        formatter.setLocale(c.locale);
        formatter.setDateFormat(QString::fromUtf8(c.pattern));
        EXPECT_EQ(formatter.stringFromDate(date), QString::fromUtf8(c.expected)) << c.pattern;
    }
    QKDateFormatter utc;
    utc.setLocale(unitedStates);
    // 09:05 at +02:00 is 07:05 in UTC, and XXX writes an offset of zero as "Z".
    utc.setTimeZone(QTimeZone::utc());
    utc.setDateFormat(QStringLiteral("yyyy-MM-dd HH:mm XXX"));
    EXPECT_EQ(utc.stringFromDate(date), "2020-08-01 07:05 Z");
    // An invalid date gives an empty text.
    EXPECT_EQ(utc.stringFromDate(QDateTime()), "");
}

// A day written from its date number, without the system's time zone, reads as its local midnight does: in a zone
// whose clocks skip midnight, east and west of Greenwich, with patterns of every date field, a time and a zone.
TEST_F(DateFormatters, ADayIsWrittenAsItsLocalMidnightInEveryZone)
{
    const char* patterns[] = { "d MMM y", "EEEE, d. MMMM y", "M/d/yy", "'Week' w, D 'day of the year'",
        "yyyy-MM-dd HH:mm a", "d MMM y zzzz", "dd.MM.yyyy 'z'" };
    // In São Paulo the clocks skipped midnight on 4 November 2018; the two days in 2026 are those
    // on which Berlin changes its clocks. 10101 is 1 January of the year 1, as 1 * 10000 + 1 * 100
    // + 1.
    const int32_t days[] = { 20181104, 20260329, 20261025, 20240229, 19991231, 20880108, 10101 };
    for (const char* zone : { "America/Sao_Paulo", "Pacific/Kiritimati", "America/Adak", "Europe/Berlin" }) {
        // Takes over from the fixture's Berlin for one round of the loop.
        datetest::ScopedTimeZone inZone(zone);
        for (const QLocale& locale : { unitedStates, germany })
            for (const char* pattern : patterns) {
                QKDateFormatter formatter;
                formatter.setLocale(locale);
                formatter.setDateFormat(QString::fromUtf8(pattern));
                for (const int32_t day : days)
                    EXPECT_EQ(formatter.stringFromDateNumber(day),
                        formatter.stringFromDate(QKNSDateAdditions::dateWithDateNumber(day)))
                        << zone << " " << pattern << " " << day;
                // 0 is the number for no date and is written as an empty text.
                EXPECT_EQ(formatter.stringFromDateNumber(0), "");
            }
    }
}

TEST_F(DateFormatters, ReadsTextsThatMatchTheWholePattern)
{
    struct Case {
        QLocale locale;
        const char *pattern, *text;
        int32_t expected; // 0: not a date
    };
    // Reading is lenient about leading zeros, letter case, a four-digit year for "yy" and blanks
    // around the text. It is strict about separators, leftover characters and days that do not
    // exist, such as 30 February. In the last row the ten K take 4294967295, which would turn into
    // -1 if it were squeezed into 32 bits.
    const Case cases[] = {
        { unitedStates, "M/d/yy", "8/1/20", 20200801 },
        { unitedStates, "M/d/yy", "08/01/2020", 20200801 },
        { unitedStates, "MMM d, y", "aug 1, 2020", 20200801 },
        { unitedStates, "MMMM d, y", "February 29, 2024", 20240229 },
        { unitedStates, "EEEE, MMMM d, y", "Saturday, August 1, 2020", 20200801 },
        { unitedStates, "yyyyMMdd", "20200801", 20200801 },
        { unitedStates, "M/d/yy", "2/30/20", 0 },
        { unitedStates, "M/d/yy", "2/29/23", 0 },
        { unitedStates, "M/d/yy", "13/1/20", 0 },
        { unitedStates, "M/d/yy", "8/1/20x", 0 },
        { unitedStates, "M/d/yy", "8-1-20", 0 },
        { unitedStates, "M/d/yy", "", 0 },
        // Two-digit years fall in the hundred years that begin 80 years before today (1940 to 2039).
        { unitedStates, "M/d/yy", "1/1/39", 20390101 },
        { unitedStates, "M/d/yy", "1/1/40", 19400101 },
        { germany, "dd.MM.yyyy", "01.08.2020", 20200801 },
        { germany, "d. MMMM y", "1. März 2021", 20210301 },
        { germany, "d. MMM y", "3. Okt. 2021", 20211003 },
        { germany, "dd.MM.yy", " 01.08.20 ", 20200801 },
        // Fields wider than 64 bits or an int: out of range, not wrapped round into one.
        { unitedStates, "uuuuuuuuuuuuuuuuuuuuM", "999999999999999999991", 0 },
        { unitedStates, "KKKKKKKKKKyyyyMMdd", "429496729520200801", 0 },
    };
    for (const Case& c : cases) {
        QKDateFormatter formatter;
        formatter.setLocale(c.locale);
        formatter.setDateFormat(QString::fromUtf8(c.pattern));
        const QDateTime date = formatter.dateFromString(QString::fromUtf8(c.text));
        // A date that could not be read comes back invalid and has the number 0, the value the
        // table uses for a refusal.
        EXPECT_EQ(dateNumber(date), c.expected) << c.pattern << " / " << c.text;
    }

    QKDateFormatter withTime;
    withTime.setLocale(unitedStates);
    withTime.setDateFormat(QStringLiteral("M/d/yy h:mm a"));
    // On the 12-hour clock 12 AM is hour 0 and 12 PM is hour 12.
    EXPECT_EQ(withTime.dateFromString(QStringLiteral("8/1/20 12:30 AM")), local(2020, 8, 1, 0, 30));
    EXPECT_EQ(withTime.dateFromString(QStringLiteral("8/1/20 12:30 PM")), local(2020, 8, 1, 12, 30));
    EXPECT_EQ(withTime.dateFromString(QStringLiteral("8/1/20 3:05 pm")), local(2020, 8, 1, 15, 5));
    withTime.setDateFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssXXX"));
    // 13:00 at four hours behind UTC is 17:00 UTC. Both sides are compared in UTC, so the zone of
    // the parsed date plays no part.
    EXPECT_EQ(withTime.dateFromString(QStringLiteral("2020-08-01T13:00:00-04:00")).toUTC(),
        QDateTime(QDate(2020, 8, 1), QTime(17, 0), Qt::UTC));

    // Some value that is no date: a failed read must leave it as it was and fill in the error
    // text.
    QVariant value = 42;
    QString error;
    withTime.setDateFormat(QStringLiteral("M/d/yy"));
    EXPECT_FALSE(withTime.getObjectValueForStringErrorDescription(&value, QStringLiteral("soon"), &error));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(withTime.getObjectValueForStringErrorDescription(&value, QStringLiteral("8/1/20"), &error));
    EXPECT_EQ(value.toDateTime(), local(2020, 8, 1));
    // A plain QDate is accepted as well, whereas a text is not a date and gives a null string,
    // even if it looks like one.
    EXPECT_EQ(withTime.stringForObjectValue(QDate(2020, 8, 1)), "8/1/20");
    EXPECT_TRUE(withTime.stringForObjectValue(QStringLiteral("8/1/20")).isNull());
}

TEST_F(DateFormatters, DateFieldFormatterFallsBackToTheDayItWasMade)
{
    // The fallback day is taken here, while the clock stands at 12 August. It is that day's
    // midnight, without the 10:00 of the clock.
    VELMDateFormatter formatter(QStringLiteral("M/d/yy"), false);
    formatter.setLocale(unitedStates);
    // The clock moves on; the default stays the day the formatter was made.
    LWClock::setFixedNow(local(2020, 8, 15, 18));

    // An empty text, words and an impossible day are all answered with success and the fallback
    // day, unlike the plain formatter, which refuses them.
    for (const char* text : { "", "not a date", "2/30/20" }) {
        QVariant value;
        EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QString::fromUtf8(text), nullptr))
            << text;
        EXPECT_EQ(value.toDateTime(), local(2020, 8, 12)) << text;
    }
    QVariant value;
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QStringLiteral("8/3/20"), nullptr));
    EXPECT_EQ(value.toDateTime(), local(2020, 8, 3));

    // With an invalid fallback the read still succeeds but delivers an invalid value, so a caller
    // has to check the value and not just the result.
    formatter.setDefaultObjectValue(QDateTime());
    EXPECT_FALSE(formatter.defaultObjectValue().isValid());
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QStringLiteral("?"), nullptr));
    EXPECT_FALSE(value.isValid());
}

TEST(DateFormatPatterns, TwoDigitYearAndFieldOrder)
{
    struct Case {
        const char *pattern, *expected;
    };
    // Only the order of the fields and the separator are taken from the pattern; the widths become
    // d, M and yy. Without a separator "/" is used. A missing day or month leaves its place empty,
    // and a missing year is still written, so "d" gives "d//yy". L counts as a month here, u and Y
    // as a year.
    const Case twoDigit[] = {
        { "M/d/yy", "M/d/yy" },
        { "dd.MM.yyyy", "d.M.yy" },
        { "y-MM-dd", "yy-M-d" },
        { "yyyy/MM/dd", "yy/M/d" },
        { "ddMMyyyy", "d/M/yy" },
        { "d", "d//yy" },
        { "LL/dd/uuuu", "M/d/yy" },
        { "dd.MM.YYYY", "d.M.yy" },
        { "", "//yy" },
    };
    for (const Case& c : twoDigit)
        EXPECT_EQ(LGRTwoDigitYearDateFormat(QString::fromUtf8(c.pattern)), c.expected) << c.pattern;
    // A null text keeps the usual form of that field, here "d" for the day, while the month is
    // replaced by "MMM".
    EXPECT_EQ(LGRDateFormatWithFields(QStringLiteral("dd.MM.yyyy"), QString(), QStringLiteral("MMM")), "d.MMM.yy");

    // Here the fields keep their widths. One separator is taken from the pattern and used in both
    // places, so the ". " after the day in "d. MMMM yyyy" also follows the month. Text after the
    // last field is dropped.
    const Case fromPattern[] = {
        { "dd.MM.yyyy", "dd.MM.yyyy" },
        { "M/d/yy", "M/d/yy" },
        { "d. MMMM yyyy", "d. MMMM. yyyy" },
        { "y-MM-dd", "y-MM-dd" },
        // Only d, M and y count here: "L" and "u" are not fields.
        { "LL/dd/uuuu", "dd//yy" },
        { "dd.MM.yyyy.", "dd.MM.yyyy" },
        { "ddMMyyyy", "dd/MM/yyyy" },
    };
    for (const Case& c : fromPattern)
        EXPECT_EQ(QKDateFormatFromPattern(QString::fromUtf8(c.pattern)), c.expected) << c.pattern;
    EXPECT_EQ(QKDateFormatFromPattern(QStringLiteral("dd.MM.yy"), QString(), QString(), QStringLiteral("yyyy")),
        "dd.MM.yyyy");
    // The arguments are day, month, year and separator, but the fields come out in the order of
    // the pattern, month first.
    EXPECT_EQ(QKDateFormatFromPattern(QStringLiteral("M/d/yy"), QStringLiteral("dd"), QStringLiteral("MM"),
                  QStringLiteral("yyyy"), QStringLiteral("-")),
        "MM-dd-yyyy");
}

TEST(DateFormatPatterns, MonthNumbersFromNamesUnderTwoLocales)
{
    // Numbers need no particular locale, and what follows the digits is ignored, as in "3rd".
    for (const char* text : { "3", "03", " 3", "3rd" })
        EXPECT_EQ(QKMonthNumberFromName(QString::fromUtf8(text)), 3) << text;
    // Anything outside 1 to 12 gives 0, the answer for no month.
    for (const char* text : { "13", "0", "", "-3" })
        EXPECT_EQ(QKMonthNumberFromName(QString::fromUtf8(text)), 0) << text;
    {
        // Short and long names are found in any letter case, but only those of the current locale,
        // so the German "Okt." gives 0.
        datetest::ScopedLocale locale(unitedStates);
        for (const char* text : { "Mar", "mar", "MARCH", "march" })
            EXPECT_EQ(QKMonthNumberFromName(QString::fromUtf8(text)), 3) << text;
        EXPECT_EQ(QKMonthNumberFromName(QStringLiteral("October")), 10);
        EXPECT_EQ(QKMonthNumberFromName(QStringLiteral("Okt.")), 0);
    }
    {
        datetest::ScopedLocale locale(germany);
        // "MÄRZ" needs case folding beyond ASCII to match "März".
        for (const char* text : { "März", "MÄRZ", "märz" })
            EXPECT_EQ(QKMonthNumberFromName(QString::fromUtf8(text)), 3) << text;
        // The German short name is matched with its full stop and in lower case.
        EXPECT_EQ(QKMonthNumberFromName(QStringLiteral("okt.")), 10);
        EXPECT_EQ(QKMonthNumberFromName(QStringLiteral("Oktober")), 10);
        EXPECT_EQ(QKMonthNumberFromName(QStringLiteral("October")), 0);
    }
}
