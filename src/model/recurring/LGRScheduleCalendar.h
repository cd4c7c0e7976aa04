#pragma once

#include <QDate>
#include <cstdint>

// Calendar-day arithmetic of the recurrence rules. A date number is a calendar day, so the rules work on plain
// Gregorian days: no time zone or daylight-saving change can move an occurrence to a neighbouring day.
namespace LGRScheduleCalendar {

// The work of one question about occurrences (the dates of a window, or the next date with all the windows it
// asks about) stops after this many steps whatever its bounds, so a damaged rule can never hang the program (a
// daily rule from the year 1 to the year 4000 takes fewer).
constexpr int64_t maximumSteps = 1500000;

// The last day a date number can name (yyyymmdd in 32 bits); no occurrence lies beyond it.
constexpr int32_t lastDateNumber = 2147481231;

inline QDate dateOfNumber(int32_t dateNumber)
{
    return QDate(dateNumber / 10000, dateNumber / 100 % 100, dateNumber % 100);
}

// 0 (no date) for a day that no date number can name.
inline int32_t numberOfDate(const QDate& date)
{
    if (!date.isValid() || date.year() > lastDateNumber / 10000)
        return 0;
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// 0 Sunday to 6 Saturday.
inline int dayOfWeek(const QDate& date)
{
    return date.dayOfWeek() % 7;
}

inline QDate firstDayOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

inline QDate lastDayOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

inline QDate firstDayOfQuarter(const QDate& date)
{
    return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
}

inline QDate lastDayOfQuarter(const QDate& date)
{
    const QDate lastMonth(date.year(), (date.month() - 1) / 3 * 3 + 3, 1);
    return lastDayOfMonth(lastMonth);
}

inline QDate lastCalendarDay()
{
    return dateOfNumber(lastDateNumber);
}

// The largest repeat interval that still means something for a rule of that code: a longer one puts every
// occurrence after the first beyond the last day of the calendar just the same, and one that long would overflow
// the date arithmetic.
int32_t intervalWithinCalendar(int32_t repeatIntervalType, int32_t interval);

// The last real day whose date number is not above the given one: itself when it is a day, else the day before the
// place it would have (20240231 gives 29 February 2024).
QDate lastDayNotAfter(int32_t dateNumber);

// The whole months (years) from one day to another: the largest count whose addition to the first day, pinned to
// the month's last day, does not pass the second. Negative when the second day is earlier.
int64_t wholeMonthsBetween(const QDate& from, const QDate& to);
int64_t wholeYearsBetween(const QDate& from, const QDate& to);

} // namespace LGRScheduleCalendar
