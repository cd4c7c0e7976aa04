#include "foundation/QKDateRangeForStyle.h"

#include "foundation/QKNSDateAdditions.h"
#include "platform/LWClock.h"

using namespace QKNSDateAdditions;

namespace {

QDateTime dayAt(const QDate& day, int hour, int minute, int second)
{
    return dateWithYearMonthDayHourMinuteSecondTimeZone(day.year(), day.month(), day.day(), hour, minute, second);
}

QDate dayOf(const QDateTime& date)
{
    return date.toLocalTime().date();
}

} // namespace

void QKDateRangeForStyle(int32_t style, QDateTime* start, QDateTime* end)
{
    if (style < QKDateRangeToday || style > QKDateRangeYearToDate)
        return;
    // One reading of the clock, so a range asked for just before midnight never mixes two days.
    const QDateTime now = LWClock::now();
    const QDate today = dayOf(now);

    // The first and the last day of the period.
    QDate first;
    QDate last;
    switch (style) {
    case QKDateRangeToday:
        first = last = today;
        break;
    case QKDateRangeYesterday:
        first = last = dayOf(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, 0, -1, 0, 0, 0));
        break;
    case QKDateRangeLastWeek:
    case QKDateRangeThisWeek:
    case QKDateRangeWeekToDate: {
        // From noon, so that stepping back whole days never meets a daylight-saving change at midnight.
        const QDateTime noon = dayAt(today, 12, 0, 0);
        const int back = dayOfWeek(noon) + (style == QKDateRangeLastWeek ? 7 : 0);
        first = dayOf(dateByAddingYearsMonthsDaysHoursMinutesSeconds(noon, 0, 0, -back, 0, 0, 0));
        last = style == QKDateRangeWeekToDate ? today : first.addDays(6);
        break;
    }
    case QKDateRangeLastMonth:
    case QKDateRangeThisMonth:
    case QKDateRangeMonthToDate: {
        const QDate reference = style == QKDateRangeLastMonth
            ? dayOf(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, -1, 0, 0, 0, 0))
            : today;
        first = QDate(reference.year(), reference.month(), 1);
        last = style == QKDateRangeMonthToDate ? today : first.addMonths(1).addDays(-1);
        break;
    }
    case QKDateRangeLastQuarter:
    case QKDateRangeThisQuarter:
    case QKDateRangeQuarterToDate: {
        const QDate reference = style == QKDateRangeLastQuarter
            ? dayOf(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, -3, 0, 0, 0, 0))
            : today;
        first = QDate(reference.year(), ((reference.month() - 1) / 3) * 3 + 1, 1);
        last = style == QKDateRangeQuarterToDate ? today : first.addMonths(3).addDays(-1);
        break;
    }
    case QKDateRangeLastYear:
    case QKDateRangeThisYear:
    case QKDateRangeYearToDate: {
        const QDate reference = style == QKDateRangeLastYear
            ? dayOf(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, -1, 0, 0, 0, 0, 0))
            : today;
        first = QDate(reference.year(), 1, 1);
        last = style == QKDateRangeYearToDate ? today : QDate(reference.year(), 12, 31);
        break;
    }
    default:
        return;
    }
    // The end is composed as 23:59:59 of the last day rather than "start plus the period minus a second", which
    // in a zone whose daylight-saving change skips midnight would fall on the day after the period.
    if (start)
        *start = dayAt(first, 0, 0, 0);
    if (end)
        *end = dayAt(last, 23, 59, 59);
}
