/*
 * Keeps entries by the day they are dated, created or modified. The data holds one or two numbers,
 * which the qualifier treats either as day numbers or as counts A and B of days, weeks, months,
 * quarters or years around today. filterDates() turns them into a first and last day once, reduces
 * each entry to a day number and compares the two. Because today is read on each call, a relative
 * condition can give another result on another day.
 */
#include "model/recurring/LGRFilterCondition.h"

#include "foundation/QKDateRangeForStyle.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/recurring/LGRScheduleCalendar.h"
#include "platform/LWClock.h"

#include <QStringList>

using namespace LGRScheduleCalendar;

namespace {

// Reads " 12abc" as 12 and a text without a leading number as 0. A value outside 32 bits is held
// at the nearest limit, so 3000000000 gives 2147483647; one too long even for 64 bits gives 0.
int32_t leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
        ++i;
    bool ok = false;
    const qlonglong value = QStringView(text).mid(start, i - start).toLongLong(&ok);
    if (!ok)
        return 0;
    return int32_t(std::clamp<qlonglong>(value, INT32_MIN, INT32_MAX));
}

std::pair<QDate, QDate> rangeOfStyle(int32_t style)
{
    QDateTime start;
    QDateTime end;
    QKDateRangeForStyle(style, &start, &end);
    return { dateOfNumber(QKNSDateAdditions::dateNumber(start)), dateOfNumber(QKNSDateAdditions::dateNumber(end)) };
}

int32_t dayOfTimeStamp(double seconds)
{
    // The stamp counts seconds from the clock's reference date. It is moved to the system's time
    // zone before the day is taken, so an entry made shortly before midnight belongs to the user's
    // day and not to that of another zone.
    return QKNSDateAdditions::dateNumber(
        LWClock::referenceDate().addMSecs(qint64(seconds * 1000.0)).toTimeZone(QTimeZone::systemTimeZone()));
}

} // namespace

std::pair<int32_t, int32_t> LGRFilterCondition::dateNumbersOfData(const QString& data)
{
    // "5,2" gives 5 and 2, "7" gives 7 and 7, and "5," gives 5 and 0. Numbers after the second are
    // ignored.
    const QStringList parts = data.split(QLatin1Char(','));
    const int32_t first = leadingInteger(parts.value(0));
    return { first, parts.size() > 1 ? leadingInteger(parts.at(1)) : first };
}

std::pair<int32_t, int32_t> LGRFilterCondition::dateWindowForQualifier(int32_t qualifier, const QString& data)
{
    const auto [a, b] = dateNumbersOfData(data);
    // Counts beyond any calendar are clamped so the arithmetic stays inside the calendar.
    const int32_t A = std::clamp(a, -100000, 100000);
    const int32_t B = std::clamp(b, -100000, 100000);
    const QDate today = LWClock::today();
    auto window = [](const QDate& start, const QDate& end) {
        return std::pair<int32_t, int32_t> { numberOfDate(start), numberOfDate(end) };
    };
    auto ofStyle = [](int32_t style) {
        const auto [start, end] = rangeOfStyle(style);
        return std::pair<int32_t, int32_t> { numberOfDate(start), numberOfDate(end) };
    };
    // Steps back to the first day of the current week, which relies on dayOfWeek() counting that
    // day as 0.
    const QDate week = today.addDays(-dayOfWeek(today));
    const QDate month = firstDayOfMonth(today);
    const QDate quarter = firstDayOfQuarter(today);
    const QDate year(today.year(), 1, 1);
    switch (qualifier) {
    case 20:
        // Today counts as one of the A days: on the 10th, A = 7 runs from the 4th to the 10th, and
        // the next case from the 10th to the 16th.
        return window(today.addDays(1 - A), today);
    case 21:
        return window(today, today.addDays(A - 1));
    case 22:
        // Both counts go back from today, so on the 10th "5,2" runs from the 5th to the 8th. If
        // the first count is the smaller one, the window is empty.
        return window(today.addDays(-A), today.addDays(-B));
    case 23:
        return ofStyle(QKDateRangeToday);
    case 24:
        return ofStyle(QKDateRangeYesterday);
    case 30:
        // The current week counts as one of the A weeks: A = 2 starts seven days before this week
        // and ends on its last day.
        return window(week.addDays(7 - 7 * int64_t(A)), week.addDays(6));
    case 31:
        return window(week, week.addDays(6 + 7 * int64_t(A) - 7));
    case 32:
        return window(week.addDays(-7 * int64_t(A)), week.addDays(-7 * int64_t(B)));
    case 33:
        return ofStyle(QKDateRangeThisWeek);
    case 34:
        return ofStyle(QKDateRangeLastWeek);
    case 35:
        return ofStyle(QKDateRangeWeekToDate);
    case 40:
        return window(month.addMonths(1 - A), lastDayOfMonth(today));
    case 41:
        // The last day is found by stepping back from the 1st of the month after the window,
        // whatever the month lengths. In May, A = 2 goes from 1 May to 1 July and back to 30 June.
        return window(month, month.addMonths(A).addDays(-1));
    // Whole months, quarters and years counted from the first day of the current one, so that a month of 28 to 31
    // days always starts on its 1st.
    case 42:
        return window(month.addMonths(-A), month.addMonths(-B));
    case 43:
        return ofStyle(QKDateRangeThisMonth);
    case 44:
        return ofStyle(QKDateRangeLastMonth);
    case 45:
        return ofStyle(QKDateRangeMonthToDate);
    case 50:
        // Three months make a quarter and the current one is included: if it began on 1 April, A =
        // 2 starts on 1 January and ends on 30 June.
        return window(quarter.addMonths(3 - 3 * A), lastDayOfQuarter(today));
    case 51:
        return window(quarter, quarter.addMonths(3 * A).addDays(-1));
    case 52:
        return window(quarter.addMonths(-3 * A), quarter.addMonths(-3 * B));
    case 53:
        return ofStyle(QKDateRangeThisQuarter);
    case 54:
        return ofStyle(QKDateRangeLastQuarter);
    case 55:
        return ofStyle(QKDateRangeQuarterToDate);
    case 60:
        return window(year.addYears(1 - A), QDate(today.year(), 12, 31));
    case 61:
        return window(year, QDate(today.year(), 12, 31).addYears(A - 1));
    case 62:
        return window(year.addYears(-A), year.addYears(-B));
    case 63:
        return ofStyle(QKDateRangeThisYear);
    case 64:
        return ofStyle(QKDateRangeLastYear);
    case 65:
        return ofStyle(QKDateRangeYearToDate);
    default:
        // The unclamped numbers are returned, because here they are day numbers and not counts,
        // and a limit of 100000 would change larger ones.
        return { a, b };
    }
}

LGRAccountEntryList LGRFilterCondition::filterDates(const LGRAccountEntryList& entries, int field) const
{
    // The window is found once, before any entry is looked at.
    // Named apart rather than bound as a pair: a lambda may not capture a structured binding under every compiler.
    const auto found = dateWindowForQualifier(m_qualifier, m_data);
    const auto start = found.first;
    const auto end = found.second;
    const int32_t q = m_qualifier;
    // Codes 23 and 24 are left out because they cover a single day and are compared with the start
    // alone. A code in none of the tests below matches nothing, so logic 0 then keeps every entry.
    const bool window = (q >= 20 && q <= 22) || (q >= 30 && q <= 35) || (q >= 40 && q <= 45) || (q >= 50 && q <= 55)
        || (q >= 60 && q <= 65) || q == 70;
    return LGRKeptMembers(entries, [&](const LGRAccountEntry& entry) {
        int32_t day = entry.date();
        if (field == LGRFilterConditionField::DateCreated)
            day = dayOfTimeStamp(entry.createdDate());
        else if (field == LGRFilterConditionField::DateModified)
            day = dayOfTimeStamp(entry.modifiedDate());
        bool matches = false;
        // Before, EqualTo and After use only the first day found; a window includes both its ends.
        // The comparisons need day numbers that grow with time.
        if (q == LGRFilterConditionQualifier::Before)
            matches = day < start;
        else if (q == LGRFilterConditionQualifier::EqualTo || q == 23 || q == 24)
            matches = day == start;
        else if (q == LGRFilterConditionQualifier::After)
            matches = day > start;
        else if (window)
            matches = start <= day && day <= end;
        return matches != (m_logic == 0);
    });
}

LGRAccountEntryList LGRFilterCondition::filter_Date(const LGRAccountEntryList& entries) const
{
    // The three public date filters share one path and differ only in which day of the entry is
    // read, so a change to the comparison reaches all of them.
    return filterDates(entries, LGRFilterConditionField::Date);
}

LGRAccountEntryList LGRFilterCondition::filter_DateCreated(const LGRAccountEntryList& entries) const
{
    return filterDates(entries, LGRFilterConditionField::DateCreated);
}

LGRAccountEntryList LGRFilterCondition::filter_DateModified(const LGRAccountEntryList& entries) const
{
    return filterDates(entries, LGRFilterConditionField::DateModified);
}
