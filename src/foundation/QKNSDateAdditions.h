#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>

// Date numbers and calendar arithmetic. A date number is a calendar day written as year * 10000 + month * 100 + day
// (1 August 2020 is 20200801); 0 means "no date". Points in time are QDateTime values. Every operation works in the
// Gregorian calendar and the system time zone as it is at the moment of the call, so "today" follows the user when
// the time zone changes. Results are in local time (Qt::LocalTime), which keeps a day's wall-clock fields: a date made
// from a date number gives the same date number back even after the time zone has changed.
namespace QKNSDateAdditions {

// Conversions.

// The day of the date in the system time zone as a date number; 0 for an invalid (null) date.
int32_t dateNumber(const QDateTime& date);

// The start of the day (00:00:00, or the first moment of the day where a daylight-saving change skips midnight).
// A month or day outside its range carries into the neighbouring months and years, as composing does; 0 ("no
// date") and date numbers before the year 1 give an invalid (null) QDateTime.
QDateTime dateWithDateNumber(int32_t dateNumber);

// The moment of these calendar fields in the Gregorian calendar of the time zone, or of the system time zone when
// none is given. Fields out of range carry over (month 13 is January of the next year, day 0 the last day of the
// previous month, hour 24 the next day's midnight). A wall-clock time skipped by a daylight-saving change is moved
// forward by the length of the gap.
QDateTime dateWithYearMonthDayHourMinuteSecondTimeZone(int32_t year, int32_t month, int32_t day, int32_t hour,
    int32_t minute, int32_t second, const std::optional<QTimeZone>& timeZone = std::nullopt);

// The date as text by a date-format pattern (Unicode date-field symbols, as "M/d/yy" or "EEEE, MMMM d, y"), in the
// current locale, the Gregorian calendar and the system time zone.
QString descriptionWithFormat(const QDateTime& date, const QString& pattern);

// Parts of a date in the system time zone (0 for an invalid date).
int32_t yearOfCommonEra(const QDateTime& date);
int32_t monthOfYear(const QDateTime& date); // 1 to 12
int32_t dayOfMonth(const QDateTime& date); // 1 to 31
int32_t dayOfWeek(const QDateTime& date); // 0 Sunday to 6 Saturday
int32_t hourOfDay(const QDateTime& date); // 0 to 23
int32_t minuteOfHour(const QDateTime& date);
int32_t secondOfMinute(const QDateTime& date);
int32_t quarterOfYear(const QDateTime& date); // 0 (January to March) to 3 (October to December)
int32_t dayOfQuarter(const QDateTime& date); // 1 to 92
int32_t weekOfQuarter(const QDateTime& date); // 0 for the quarter's days 1 to 7, 1 for days 8 to 14, ...
int32_t daysInMonth(const QDateTime& date);
int32_t daysInQuarter(const QDateTime& date);
bool isLeapYear(const QDateTime& date);

// Whether a year of the Gregorian calendar is a leap year.
bool isLeapYear(int32_t year);

// The date moved by the amounts (negative amounts go back), added one unit at a time from years to seconds. A day
// that the target month lacks after adding years or months becomes the month's last day (31 January plus one month
// is 28 or 29 February); days keep the wall-clock time across daylight-saving changes; hours, minutes and seconds
// are elapsed time.
QDateTime dateByAddingYearsMonthsDaysHoursMinutesSeconds(const QDateTime& date, int32_t years, int32_t months,
    int32_t days, int32_t hours, int32_t minutes, int32_t seconds);

// The calendar difference from sinceDate to date in the units whose place is given (the others are left out of the
// difference), largest first, each the largest whole number of its unit that fits in what the larger units leave;
// negative when date is earlier than sinceDate. Places of an invalid pair of dates are set to 0.
void yearsMonthsDaysHoursMinutesSecondsSinceDate(const QDateTime& date, int32_t* years, int32_t* months, int32_t* days,
    int32_t* hours, int32_t* minutes, int32_t* seconds, const QDateTime& sinceDate);

// Seconds since the computer started (the boot-time clock, in whole milliseconds).
double timeIntervalSinceSystemStartup();

} // namespace QKNSDateAdditions

// The length of a month of a year; any month number outside 1 to 12 gives February's length.
int32_t QKDaysInMonth(int32_t month, int32_t year);

// The sum of the lengths of the three months of a quarter (0 to 3) of a year.
int32_t QKDaysInQuarter(int32_t quarter, int32_t year);
