#pragma once

#include <QDateTime>
#include <cstdint>

// Named periods relative to today (weeks run from Sunday to Saturday; quarters begin in January, April, July and
// October; today is the current day of LWClock in the system time zone).
enum QKDateRangeStyle : int32_t {
    QKDateRangeToday = 0,
    QKDateRangeYesterday = 1,
    QKDateRangeLastWeek = 2,
    QKDateRangeLastMonth = 3,
    QKDateRangeLastQuarter = 4,
    QKDateRangeLastYear = 5,
    QKDateRangeThisWeek = 6,
    QKDateRangeThisMonth = 7,
    QKDateRangeThisQuarter = 8,
    QKDateRangeThisYear = 9,
    QKDateRangeWeekToDate = 10,
    QKDateRangeMonthToDate = 11,
    QKDateRangeQuarterToDate = 12,
    QKDateRangeYearToDate = 13,
};

// Fills start with 00:00:00 on the period's first day and end with 23:59:59 on its last day (local time). Either
// place may be null. A style outside 0 to 13 leaves both places untouched.
void QKDateRangeForStyle(int32_t style, QDateTime* start, QDateTime* end);
