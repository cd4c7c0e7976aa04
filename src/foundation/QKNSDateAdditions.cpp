/*
 * Converts between QDateTime, date numbers and calendar fields, and does calendar arithmetic in
 * local time. Composing first carries out-of-range fields into a real day, then adds the time of
 * day and the zone. The accessors reduce their input to local fields and give 0 for an invalid
 * date. Differences move a cursor from the reference date toward the target, largest unit first,
 * so each unit sees only what the larger ones left. The one state kept between calls is a
 * formatter per thread.
 */
#include "foundation/QKNSDateAdditions.h"

#include "foundation/QKDateFormatter.h"

#include <QLocale>
#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>

namespace {

constexpr int32_t monthLengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
constexpr qint64 secondsPerDay = 86400;

// C++ division truncates toward zero, which would put month -1 in year 0; rounding down gives -1 /
// 12 = -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // A remainder with operands of opposite sign means the exact quotient is negative and
    // truncation has rounded it up by one.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive b the result lies in 0 to b - 1, also for negative a: floorMod(-1, 12) is 11.
qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// The Gregorian day of the fields, carrying months into years and days into months. Qt's calendar has no year 0
// (year -1 is 1 BC), so astronomical years at or below 0 are moved down by one.
QDate carriedDate(qint64 year, qint64 month, qint64 day)
{
    // Counts months from January of year 0. Month 13 of 2020 gives 24252, which splits into year
    // 2021 and remainder 0, January; month 0 gives 24239, December 2019.
    const qint64 months = year * 12 + (month - 1);
    qint64 y = floorDiv(months, 12);
    const int m = static_cast<int>(floorMod(months, 12)) + 1;
    if (y <= 0)
        --y;
    // Has to come before the casts to int, which could turn a huge year into a plausible one.
    if (y < std::numeric_limits<int>::min() / 2 || y > std::numeric_limits<int>::max() / 2)
        return QDate();
    const QDate first(static_cast<int>(y), m, 1);
    if (!first.isValid())
        return QDate();
    // Starting from the 1st lets any day number work, where QDate would reject 31 April outright:
    // day 31 of April becomes 1 May, and day 0 the last day of March.
    return first.addDays(day - 1);
}

QDateTime atInstant(qint64 msecsSinceEpoch, const std::optional<QTimeZone>& zone)
{
    return zone ? QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, *zone)
                : QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
}

// Wall-clock fields in a zone; a time that a daylight-saving change skips is taken with the offset in force before
// the change, which lands after the gap by the gap's length (02:30 on a spring-forward night becomes 03:30).
QDateTime composed(const QDate& date, qint64 secondsIntoDay, const std::optional<QTimeZone>& zone)
{
    if (!date.isValid())
        return QDateTime();
    // The seconds may be negative or exceed a day. Minus 60 gives day -1 and 86340 seconds, 23:59
    // of the day before; hour 24 gives day +1 and midnight.
    const QDate day = date.addDays(floorDiv(secondsIntoDay, secondsPerDay));
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(floorMod(secondsIntoDay, secondsPerDay)));
    QDateTime result = zone ? QDateTime(day, time, *zone) : QDateTime(day, time, Qt::LocalTime);
    if (result.isValid())
        return result;
    // The fields are read as if they were UTC, then corrected by the offset of a day earlier. For
    // a skipped 02:30 with offsets of +1 h before and +2 h after, this gives 01:30 UTC, shown as
    // 03:30.
    const qint64 naive = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = atInstant(naive - secondsPerDay * 1000, zone).offsetFromUtc();
    return atInstant(naive - qint64(offsetBefore) * 1000, zone);
}

QDate localDate(const QDateTime& date)
{
    return date.isValid() ? date.toLocalTime().date() : QDate();
}

QDateTime local(const QDateTime& date)
{
    return date.toLocalTime();
}

// Saturates instead of wrapping: a century counted in seconds alone exceeds the int32_t range and
// is reported as 2147483647.
int32_t clampedToInt32(qint64 value)
{
    return static_cast<int32_t>(
        std::clamp<qint64>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The largest count n >= 0 of steps from `from` toward `to` (direction sign) that does not pass `to`, starting the
// search at an estimate.
template <typename Step>
qint64 wholeSteps(const QDateTime& from, const QDateTime& to, int sign, qint64 estimate, Step step)
{
    // Each trial steps from the starting point, not from the previous trial, because month ends
    // clip: 31 January plus two months is 31 March, but two single steps would end on 28 March.
    const auto fits = [&](qint64 n) {
        const QDateTime moved = step(from, sign * n);
        return sign > 0 ? moved <= to : moved >= to;
    };
    // The estimate compares calendar fields only and can be too high: 15 December 2020 to 10
    // January 2021 suggests one year, which passes the target, so it drops to 0. The second loop
    // corrects an estimate that is too low.
    qint64 n = std::max<qint64>(0, estimate);
    while (n > 0 && !fits(n))
        --n;
    while (fits(n + 1))
        ++n;
    return n;
}

// One formatter per thread for descriptionWithFormat, made again when the current locale changes.
struct DescriptionFormatter {
    QString localeName;
    std::unique_ptr<QKDateFormatter> formatter;
};

} // namespace

namespace QKNSDateAdditions {

int32_t dateNumber(const QDateTime& date)
{
    const QDate day = localDate(date);
    if (!day.isValid())
        return 0;
    return day.year() * 10000 + day.month() * 100 + day.day();
}

QDateTime dateWithDateNumber(int32_t dateNumber)
{
    // 10000 is the first number whose year part is 1.
    if (dateNumber < 10000)
        return QDateTime();
    // 20200801 splits into 2020, 8 and 1. Impossible days are not rejected but carried: 20200230
    // becomes 1 March 2020.
    return dateWithYearMonthDayHourMinuteSecondTimeZone(
        dateNumber / 10000, (dateNumber / 100) % 100, dateNumber % 100, 0, 0, 0, std::nullopt);
}

QDateTime dateWithYearMonthDayHourMinuteSecondTimeZone(int32_t year, int32_t month, int32_t day, int32_t hour,
    int32_t minute, int32_t second, const std::optional<QTimeZone>& timeZone)
{
    // Widened before multiplying, since a large hour count times 3600 would overflow 32 bits.
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    return composed(carriedDate(year, month, day), seconds, timeZone);
}

QString descriptionWithFormat(const QDateTime& date, const QString& pattern)
{
    thread_local DescriptionFormatter cache;
    const QLocale locale;
    if (!cache.formatter || cache.localeName != locale.name()) {
        cache.formatter = std::make_unique<QKDateFormatter>();
        cache.formatter->setLocale(locale);
        cache.localeName = locale.name();
    }
    // Set on every call, because the cached formatter still holds the pattern of the call before.
    cache.formatter->setDateFormat(pattern);
    return cache.formatter->stringFromDate(date);
}

int32_t yearOfCommonEra(const QDateTime& date)
{
    return localDate(date).year();
}

int32_t monthOfYear(const QDateTime& date)
{
    return localDate(date).month();
}

int32_t dayOfMonth(const QDateTime& date)
{
    return localDate(date).day();
}

int32_t dayOfWeek(const QDateTime& date)
{
    const QDate day = localDate(date);
    // Qt counts Monday 1 to Sunday 7, so the remainder changes only Sunday, to 0. An invalid date
    // gives 0 too, so a caller that must tell it from Sunday has to check validity first.
    return day.isValid() ? day.dayOfWeek() % 7 : 0;
}

int32_t hourOfDay(const QDateTime& date)
{
    return date.isValid() ? local(date).time().hour() : 0;
}

int32_t minuteOfHour(const QDateTime& date)
{
    return date.isValid() ? local(date).time().minute() : 0;
}

int32_t secondOfMinute(const QDateTime& date)
{
    return date.isValid() ? local(date).time().second() : 0;
}

int32_t quarterOfYear(const QDateTime& date)
{
    const QDate day = localDate(date);
    return day.isValid() ? (day.month() - 1) / 3 : 0;
}

int32_t dayOfQuarter(const QDateTime& date)
{
    const QDate day = localDate(date);
    if (!day.isValid())
        return 0;
    int32_t result = day.day();
    // Starts at the quarter's first month and adds the full months before the current one: for 15
    // May it starts at 4, adds April's 30 and gives 45.
    for (int month = ((day.month() - 1) / 3) * 3 + 1; month < day.month(); ++month)
        result += QKDaysInMonth(month, day.year());
    return result;
}

int32_t weekOfQuarter(const QDateTime& date)
{
    return date.isValid() ? (dayOfQuarter(date) - 1) / 7 : 0;
}

int32_t daysInMonth(const QDateTime& date)
{
    const QDate day = localDate(date);
    return day.isValid() ? QKDaysInMonth(day.month(), day.year()) : 0;
}

int32_t daysInQuarter(const QDateTime& date)
{
    const QDate day = localDate(date);
    return day.isValid() ? QKDaysInQuarter((day.month() - 1) / 3, day.year()) : 0;
}

bool isLeapYear(const QDateTime& date)
{
    const QDate day = localDate(date);
    return day.isValid() && isLeapYear(day.year());
}

bool isLeapYear(int32_t year)
{
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

QDateTime dateByAddingYearsMonthsDaysHoursMinutesSeconds(
    const QDateTime& date, int32_t years, int32_t months, int32_t days, int32_t hours, int32_t minutes, int32_t seconds)
{
    if (!date.isValid())
        return QDateTime();
    QDateTime result = local(date);
    // The order affects the result: 30 January 2021 plus one month and one day is 28 February,
    // then 1 March; adding the day first would end on 28 February.
    if (years)
        result = result.addYears(years);
    if (months)
        result = result.addMonths(months);
    if (days)
        result = result.addDays(days);
    // Summed before it is applied, so amounts of opposite sign cancel: one hour and minus 60
    // minutes leave the date unchanged.
    const qint64 elapsed = qint64(hours) * 3600 + qint64(minutes) * 60 + seconds;
    if (elapsed)
        result = result.addSecs(elapsed);
    return result;
}

void yearsMonthsDaysHoursMinutesSecondsSinceDate(const QDateTime& date, int32_t* years, int32_t* months, int32_t* days,
    int32_t* hours, int32_t* minutes, int32_t* seconds, const QDateTime& sinceDate)
{
    if (!date.isValid() || !sinceDate.isValid()) {
        for (int32_t* place : { years, months, days, hours, minutes, seconds })
            if (place)
                *place = 0;
        return;
    }
    // From 31 January 2020 to 15 March 2021 with years, months and days asked for: one year moves
    // the cursor to 31 January 2021, one month to 28 February, and 15 days remain.
    const QDateTime to = local(date);
    QDateTime cursor = local(sinceDate);
    const int sign = to >= cursor ? 1 : -1;

    if (years) {
        const qint64 estimate = sign * qint64(to.date().year() - cursor.date().year());
        const qint64 n = wholeSteps(
            cursor, to, sign, estimate, [](const QDateTime& d, qint64 k) { return d.addYears(static_cast<int>(k)); });
        *years = clampedToInt32(sign * n);
        cursor = cursor.addYears(static_cast<int>(sign * n));
    }
    // If years were not asked for, the cursor has not moved and their span is counted here: the
    // same pair of dates then gives 13 months.
    if (months) {
        const qint64 estimate = sign
            * (qint64(to.date().year() - cursor.date().year()) * 12 + (to.date().month() - cursor.date().month()));
        const qint64 n = wholeSteps(
            cursor, to, sign, estimate, [](const QDateTime& d, qint64 k) { return d.addMonths(static_cast<int>(k)); });
        *months = clampedToInt32(sign * n);
        cursor = cursor.addMonths(static_cast<int>(sign * n));
    }
    if (days) {
        // Calendar days ignore the time of day, so 23:00 to 01:00 the next morning estimates 1 and
        // is corrected to 0.
        const qint64 estimate = sign * cursor.date().daysTo(to.date());
        const qint64 n
            = wholeSteps(cursor, to, sign, estimate, [](const QDateTime& d, qint64 k) { return d.addDays(k); });
        *days = clampedToInt32(sign * n);
        cursor = cursor.addDays(sign * n);
    }
    // The smaller units are elapsed time, so plain division (truncating toward zero) gives the whole count.
    const std::pair<int32_t*, qint64> elapsedUnits[] = { { hours, 3600 }, { minutes, 60 }, { seconds, 1 } };
    for (const auto& [place, unitSeconds] : elapsedUnits) {
        if (!place)
            continue;
        // Both parts of a negative difference keep the sign: minus 5400 seconds gives -1 hour and
        // -30 minutes. A fraction below a whole second is dropped.
        const qint64 n = cursor.msecsTo(to) / (unitSeconds * 1000);
        *place = clampedToInt32(n);
        // Moves by the unclamped count, so a saturated result does not distort the smaller units.
        cursor = cursor.addSecs(n * unitSeconds);
    }
}

double timeIntervalSinceSystemStartup()
{
    timespec uptime {};
    // The boot-time clock includes time spent suspended; the monotonic clock, used if the first is
    // unavailable, does not on Linux.
    if (clock_gettime(CLOCK_BOOTTIME, &uptime) != 0)
        clock_gettime(CLOCK_MONOTONIC, &uptime);
    const qint64 milliseconds = qint64(uptime.tv_sec) * 1000 + uptime.tv_nsec / 1000000;
    return static_cast<double>(milliseconds) / 1000.0;
}

} // namespace QKNSDateAdditions

int32_t QKDaysInMonth(int32_t month, int32_t year)
{
    // The range test also guards the table index below. February is decided here because its
    // length depends on the year.
    if (month < 1 || month > 12 || month == 2)
        return QKNSDateAdditions::isLeapYear(year) ? 29 : 28;
    return monthLengths[month - 1];
}

int32_t QKDaysInQuarter(int32_t quarter, int32_t year)
{
    int32_t days = 0;
    // Quarter 1 covers months 4 to 6: 30 + 31 + 30 = 91 days.
    for (int32_t month = quarter * 3 + 1; month <= quarter * 3 + 3; ++month)
        days += QKDaysInMonth(month, year);
    return days;
}
