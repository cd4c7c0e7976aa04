/*
 * Converts between calendar dates and integers such as 20240315, with today and the current time
 * taken from LWClock.
 */
#include "model/LGRAccountDates.h"

#include "platform/LWClock.h"

#include <QDateTime>

namespace LGRAccountDates {

int32_t todayDateNumber()
{
    return dateNumberFromDate(LWClock::today());
}

double now()
{
    return LWClock::timeIntervalSinceReferenceDate();
}

int32_t dateNumberFromDate(const QDate& date)
{
    if (!date.isValid())
        return 0;
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QDate dateFromDateNumber(int32_t dateNumber)
{
    // A date number of 0 gives an invalid date, which dateNumberFromDate turns back into 0.
    return QDate(dateNumber / 10000, (dateNumber / 100) % 100, dateNumber % 100);
}

int32_t dateNumberFromSecondsSince1970(int64_t seconds)
{
    return dateNumberFromDate(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).date());
}

int dayOfWeek(const QDate& date)
{
    // Qt numbers Sunday 7; the remainder makes it 0.
    return date.dayOfWeek() % 7;
}

int weekOfQuarter(const QDate& date)
{
    // May gives (5 - 1) / 3 * 3 + 1 = 4, April.
    const QDate quarterStart(date.year(), ((date.month() - 1) / 3) * 3 + 1, 1);
    const int dayOfQuarter = static_cast<int>(quarterStart.daysTo(date)) + 1;
    return (dayOfQuarter - 1) / 7;
}

} // namespace LGRAccountDates
