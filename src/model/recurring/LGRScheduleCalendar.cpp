#include "model/recurring/LGRScheduleCalendar.h"

namespace LGRScheduleCalendar {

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
