/*
 * Turns loose numbers into real Gregorian days and counts for the recurrence rules: intervals are
 * limited to the calendar's span, impossible date numbers fall back to an earlier day, and
 * distances are estimated from the date fields, then corrected by adding them back.
 */
#include "model/recurring/LGRScheduleCalendar.h"

#include <algorithm>

namespace LGRScheduleCalendar {

int32_t intervalWithinCalendar(int32_t repeatIntervalType, int32_t interval)
{
    const int64_t spanInDays = QDate(1, 1, 1).daysTo(lastCalendarDay());
    const int64_t spanInYears = lastDateNumber / 10000;
    int64_t span = 0;
    switch (repeatIntervalType) {
    case 20: // every N days
        span = spanInDays;
        break;
    case 21: // every N weeks
        span = spanInDays / 7;
        break;
    case 22: // every N months
        span = spanInYears * 12;
        break;
    case 24: // every N quarters
        span = spanInYears * 4;
        break;
    default: // every N years, and the rules that read no interval
        span = spanInYears;
        break;
    }
    // The extra one lets an interval step past the end: yearly, 300000 becomes 214749, one above
    // the span of 214748. Zero and negative intervals become 1.
    return int32_t(std::clamp<int64_t>(interval, 1, span + 1));
}

QDate lastDayNotAfter(int32_t dateNumber)
{
    const int year = dateNumber / 10000;
    const int month = dateNumber / 100 % 100;
    const int day = dateNumber % 100;
    // Month 0 falls back to the previous December, so 20240015 gives 31 December 2023.
    if (month < 1)
        return QDate(year - 1, 12, 31);
    if (month > 12)
        return QDate(year, 12, 31);
    if (day < 1)
        return QDate(year, month, 1).addDays(-1);
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// Partial months are dropped towards zero: 31 January to 27 February gives 0, to 28 February 2023
// gives 1.
int64_t wholeMonthsBetween(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    int64_t months = (int64_t(to.year()) - from.year()) * 12 + (to.month() - from.month());
    // The estimate is off by at most one in either direction.
    if (months > 0 && from.addMonths(int(months)) > to)
        --months;
    else if (months < 0 && from.addMonths(int(months)) < to)
        ++months;
    return months;
}

int64_t wholeYearsBetween(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    int64_t years = int64_t(to.year()) - from.year();
    if (years > 0 && from.addYears(int(years)) > to)
        --years;
    else if (years < 0 && from.addYears(int(years)) < to)
        ++years;
    return years;
}

} // namespace LGRScheduleCalendar
