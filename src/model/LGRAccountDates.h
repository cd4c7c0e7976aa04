#pragma once

#include <QDate>
#include <cstdint>

// The few calendar facts the account needs: date numbers (year*10000 + month*100 + day) of the local calendar and
// time stamps (seconds since 2001-01-01 00:00:00 UTC), both from the one clock.
namespace LGRAccountDates {

int32_t todayDateNumber();
double now();
int32_t dateNumberFromDate(const QDate& date);
QDate dateFromDateNumber(int32_t dateNumber);
// The local calendar day of a moment given in whole seconds since 1970-01-01 00:00:00 UTC (the legacy form).
int32_t dateNumberFromSecondsSince1970(int64_t seconds);
// 0 (Sunday) to 6 (Saturday).
int dayOfWeek(const QDate& date);
// (day of the quarter - 1) / 7.
int weekOfQuarter(const QDate& date);

} // namespace LGRAccountDates
