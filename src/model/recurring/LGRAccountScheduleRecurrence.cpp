/*
 * Works out the days on which a repeating schedule falls due and turns them into account entries.
 * entryDatesWithinBudget fixes a window from the schedule's start and repeat-until rule, collects
 * candidate days by interval type, then sorts them and drops duplicates, committed days unless
 * wanted, and dates beyond a repeat count. The evaluate methods turn a day into a window that
 * begins at the schedule's own date, and entryForDate builds the entry for a day. The schedule is
 * only read here; the step budget, passed by reference, is what changes and bounds the loops.
 */
#include "model/recurring/LGRAccountSchedule.h"

#include "foundation/QKNSDateAdditions.h"
#include "model/recurring/LGRScheduleCalendar.h"
#include "platform/LWClock.h"

#include <algorithm>

using namespace LGRScheduleCalendar;

namespace {

// Moves a weekend day to a working day: style 1 goes back to Friday, style 2 forward to Monday,
// and another style leaves it alone. Weekdays count from Sunday as 0 to Saturday as 6.
QDate adjustedForStyle(const QDate& day, int32_t style)
{
    const int weekday = dayOfWeek(day);
    if (style == 1) {
        if (weekday == 6)
            return day.addDays(-1);
        if (weekday == 0)
            return day.addDays(-2);
    } else if (style == 2) {
        if (weekday == 6)
            return day.addDays(2);
        if (weekday == 0)
            return day.addDays(1);
    }
    return day;
}

// The days of one period (a month or a quarter) that an ordinal pattern picks: for each ordinal bit the n-th day of
// each selected kind, and for bit 15 the last one of each kind.
void appendOrdinalDays(
    const QDate& first, const QDate& last, int32_t qualifier, int32_t data, int ordinalBits, QList<QDate>& into)
{
    QList<QDate> kinds[10]; // 0..6 weekdays, 7 any day, 8 weekdays, 9 weekend days
    // A day lands in three lists, so a Monday the 1st is the first Monday, first day and first
    // weekday. One call can append it repeatedly; entryDatesWithinBudget removes the repeats.
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const int weekday = dayOfWeek(day);
        kinds[weekday].append(day);
        kinds[7].append(day);
        kinds[(weekday == 0 || weekday == 6) ? 9 : 8].append(day);
    }
    for (int kind = 0; kind < 10; ++kind) {
        if (!(data & (1 << kind)) || kinds[kind].isEmpty())
            continue;
        // Bit 0 stands for the first day of a kind, so qualifier 2 with data 4 picks the second
        // Tuesday. The size test drops an ordinal that the period does not reach.
        for (int bit = 0; bit < ordinalBits; ++bit)
            if ((qualifier & (1 << bit)) && bit < kinds[kind].size())
                into.append(kinds[kind].at(bit));
        if (qualifier & (1 << 15))
            into.append(kinds[kind].last());
    }
}

} // namespace

bool LGRAccountSchedule::canBeCustomized() const
{
    switch (m_repeatIntervalType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 11:
    case 20:
        return false;
    default:
        return true;
    }
}

bool LGRAccountSchedule::canUseAlternateDays() const
{
    switch (m_repeatIntervalType) {
    case 20:
    case 21:
    case 24:
        return false;
    // Custom interval type 10 names days by their number in the month, and entryDatesWithinBudget
    // shifts those off a weekend; the ordinal days of type 0 are added unshifted.
    case 22:
    case 23:
        return m_customIntervalType == 10;
    default:
        return m_repeatIntervalType >= 4;
    }
}

int32_t LGRAccountSchedule::adjustDateNumberForAlternateDayStyle(int32_t dateNumber) const
{
    const QDate day = dateOfNumber(dateNumber);
    return day.isValid() ? numberOfDate(adjustedForStyle(day, m_alternateDayStyle)) : dateNumber;
}

QDateTime LGRAccountSchedule::adjustDateForAlternateDayStyle(const QDateTime& date) const
{
    const int32_t number = QKNSDateAdditions::dateNumber(date);
    if (number == 0)
        return date;
    const int32_t adjusted = adjustDateNumberForAlternateDayStyle(number);
    // A date that needs no shift is returned as it came, not rebuilt from its day number, so it
    // keeps its time of day.
    return adjusted == number ? date : QKNSDateAdditions::dateWithDateNumber(adjusted);
}

QList<int32_t> LGRAccountSchedule::entryDatesFromDateToDateIncludeCommitted(
    int32_t fromDate, int32_t toDate, bool includeCommitted) const
{
    // Each call gets a fresh budget. As it is counted down by reference, a caller of
    // entryDatesWithinBudget can spread one limit over several calls.
    int64_t budget = maximumSteps;
    return entryDatesWithinBudget(fromDate, toDate, includeCommitted, budget);
}

QList<int32_t> LGRAccountSchedule::entryDatesWithinBudget(
    int32_t fromDate, int32_t toDate, bool includeCommitted, int64_t& budget) const
{
    QList<int32_t> result;
    if (accountSchedulesDisabled() || toDate < fromDate)
        return result;
    const QDate anchor = dateOfNumber(date());
    const QDate to = dateOfNumber(toDate);
    // Start and end must both be real days, whereas a fromDate that is not one falls back to the
    // schedule's start below.
    if (!anchor.isValid() || !to.isValid())
        return result;
    const int32_t style = m_alternateDayStyle;
    const int32_t committedCount = int32_t(m_committedEntries.size());
    const int weekdayOfTo = dayOfWeek(to);

    // The window end: with the move back to Friday, a weekend right after a Friday end still yields that Friday.
    QDate end = to;
    switch (m_repeatUntilType) {
    case LGRRepeatUntil::Date: {
        const QDate until = dateOfNumber(m_repeatUntil);
        if (m_repeatUntil <= toDate && date() <= toDate) {
            // A damaged until day (31 February) still ends the window at its place among the date numbers.
            end = until.isValid() ? until : lastDayNotAfter(m_repeatUntil);
        } else if (style == 1) {
            // If toDate is Friday the 5th, the window normally runs on to Sunday the 7th. With an
            // until day of Saturday the 6th it stops there, so an occurrence on the Sunday is not
            // pulled back to Friday.
            if (weekdayOfTo == 5)
                end = numberOfDate(to.addDays(1)) == m_repeatUntil ? to.addDays(1) : to.addDays(2);
            else if (weekdayOfTo == 6)
                end = to.addDays(1);
        }
        break;
    }
    case LGRRepeatUntil::Times:
        // For this type m_repeatUntil is a count, not a day. Once that many entries are committed,
        // none remain unless committed ones are wanted too.
        if (m_repeatUntil <= committedCount && !includeCommitted)
            return result;
        [[fallthrough]];
    case LGRRepeatUntil::Forever:
        if (style == 1) {
            if (weekdayOfTo == 5)
                end = to.addDays(2);
            else if (weekdayOfTo == 6)
                end = to.addDays(1);
        }
        break;
    default:
        break;
    }
    end = std::min(end, lastCalendarDay());
    if (end < anchor)
        return result;

    const QDate start = std::max(anchor, dateOfNumber(fromDate).isValid() ? dateOfNumber(fromDate) : anchor);
    // The final pass tests shifted days against these bounds, not against anchor and end. A
    // Saturday start with style 1 yields the Friday before it, which a test against anchor would
    // drop; a Saturday end with style 2 yields the following Monday.
    const QDate lower = style == 1 ? adjustedForStyle(anchor, 1) : anchor;
    const QDate upper = style == 2 ? adjustedForStyle(end, 2) : end;
    const int32_t n = intervalWithinCalendar(m_repeatIntervalType, m_repeatInterval);

    QList<QDate> candidates;
    // Daily, weekly and ordinal patterns bypass this and add their days unshifted.
    auto takeAdjusted = [&](const QDate& day) { candidates.append(adjustedForStyle(day, style)); };

    switch (m_repeatIntervalType) {
    case LGRRepeatInterval::Once:
        if (m_committedEntries.isEmpty() || includeCommitted)
            candidates.append(lower);
        break;
    case LGRRepeatInterval::Daily:
        for (QDate day = start; day <= end && budget > 0; day = day.addDays(1), --budget)
            candidates.append(day);
        break;
    case LGRRepeatInterval::Weekly:
    case LGRRepeatInterval::Biweekly: {
        const int64_t step = m_repeatIntervalType == LGRRepeatInterval::Weekly ? 7 : 14;
        const int64_t offset = anchor.daysTo(start);
        // Rounds up to the first repetition on or after start: for a weekly schedule and a start
        // 10 days after the anchor, (10 + 6) / 7 * 7 gives day 14.
        QDate day = anchor.addDays((offset + step - 1) / step * step);
        for (; day <= end && budget > 0; day = day.addDays(step), --budget)
            candidates.append(day);
        break;
    }
    case LGRRepeatInterval::Monthly:
    case LGRRepeatInterval::Quarterly: {
        const int64_t step = m_repeatIntervalType == LGRRepeatInterval::Monthly ? 1 : 3;
        // Months before the window cannot yield a date in it; start one period before it.
        int64_t i = std::max<int64_t>(0, wholeMonthsBetween(anchor, start) - step);
        // Keeps i in phase with the anchor: for a quarterly schedule, 8 whole months give 8 - 3 =
        // 5, then 3.
        i -= i % step;
        for (; budget > 0; i += step, --budget) {
            // Counts from the anchor each time, because addMonths shortens the day in a short
            // month and stepping on from that result would keep the shorter day.
            const QDate raw = anchor.addMonths(int(i));
            if (!raw.isValid() || raw > end)
                break;
            // A month without the anchor's day is skipped: after 31 January comes 31 March.
            if (raw.day() != anchor.day())
                continue;
            if (raw >= start)
                takeAdjusted(raw);
        }
        break;
    }
    case LGRRepeatInterval::Yearly: {
        int64_t i = std::max<int64_t>(0, wholeYearsBetween(anchor, start) - 1);
        for (; budget > 0; ++i, --budget) {
            // A 29 February anchor gives 28 February in common years, as addYears falls back to a
            // valid day; unlike the monthly case, that date is kept.
            const QDate raw = anchor.addYears(int(i));
            if (!raw.isValid() || raw > end)
                break;
            if (raw >= start)
                takeAdjusted(raw);
        }
        break;
    }
    case LGRRepeatInterval::LastDayOfMonth: {
        const QDate endBound = end.addDays(1);
        int64_t i = std::max<int64_t>(0, wholeMonthsBetween(firstDayOfMonth(anchor), start) - 1);
        for (; budget > 0; ++i, --budget) {
            const QDate last = lastDayOfMonth(firstDayOfMonth(anchor).addMonths(int(i)));
            if (!last.isValid() || last > endBound)
                break;
            if (last >= start && last <= end)
                takeAdjusted(last);
        }
        break;
    }
    case LGRRepeatInterval::LastDayOfQuarter: {
        int64_t i = std::max<int64_t>(0, wholeMonthsBetween(anchor, start) - 3);
        i -= i % 3;
        for (; budget > 0; i += 3, --budget) {
            const QDate raw = anchor.addMonths(int(i));
            if (!raw.isValid() || raw > end)
                break;
            // The occurrence is the end of the calendar quarter that raw falls in: an anchor of 15
            // February gives 31 March, then 30 June by way of 15 May.
            const QDate last = lastDayOfQuarter(raw);
            if (last >= start && last <= end)
                takeAdjusted(last);
        }
        break;
    }
    case LGRRepeatInterval::EveryNDays: {
        const int64_t offset = anchor.daysTo(start);
        // Starts at the last repetition not after start: with n of 10 and start 25 days on, i is
        // 2, day 20 is passed over and day 30 is taken.
        int64_t i = offset > 0 ? offset / n : 0;
        for (; budget > 0; ++i, --budget) {
            const QDate raw = anchor.addDays(i * n);
            if (!raw.isValid() || raw > end)
                break;
            if (raw >= start)
                takeAdjusted(raw);
        }
        break;
    }
    case LGRRepeatInterval::EveryNWeeks: {
        const int64_t k = anchor.daysTo(start);
        // Goes back to a multiple of n weeks from the anchor, then to that week's Sunday: for n of
        // 2 and k of 24, 3 whole weeks become 2.
        QDate week = anchor.addDays((k / 7) / n * n * 7);
        week = week.addDays(-dayOfWeek(week));
        const QDate lastWeekEnd = end.addDays(6 - dayOfWeek(end));
        for (; week.isValid() && week <= lastWeekEnd && budget > 0; week = week.addDays(7 * int64_t(n)), --budget) {
            // The budget pays for days looked at, not days found, so a pattern that matches
            // nothing uses it up as well.
            budget -= 7;
            for (int bit = 0; bit < 7; ++bit) {
                const QDate day = week.addDays(bit);
                if ((m_customIntervalData & (1 << bit)) && day >= start && day <= end)
                    candidates.append(day);
            }
        }
        break;
    }
    case LGRRepeatInterval::EveryNMonths: {
        const int64_t m = wholeMonthsBetween(anchor, start);
        QDate month = firstDayOfMonth(anchor.addMonths(int(m - m % n)));
        const QDate lastMonthEnd = lastDayOfMonth(end);
        for (; month.isValid() && month <= lastMonthEnd && budget > 0; month = month.addMonths(n), --budget) {
            budget -= month.daysInMonth();
            const QDate monthEnd = lastDayOfMonth(month);
            if (m_customIntervalType == 10) {
                for (int day = 1; day <= month.daysInMonth(); ++day) {
                    const QDate raw(month.year(), month.month(), day);
                    // Bit 0 is the 1st and bit 30 the 31st. The loop ends with the month, so a
                    // chosen 31st gives nothing in April. The window test applies to the day
                    // before its shift.
                    if ((m_customIntervalData & (1 << (day - 1))) && raw >= start && raw <= end)
                        takeAdjusted(raw);
                }
            } else if (m_customIntervalType == 0) {
                QList<QDate> picked;
                appendOrdinalDays(month, monthEnd, m_customIntervalQualifier, m_customIntervalData, 4, picked);
                for (const QDate& day : picked)
                    if (day >= start && day <= end)
                        candidates.append(day);
            }
        }
        break;
    }
    case LGRRepeatInterval::EveryNYears: {
        const int64_t y = wholeYearsBetween(anchor, start);
        QDate year(int(anchor.year() + y - y % n), 1, 1);
        const QDate lastYearEnd(end.year(), 12, 31);
        for (; year.isValid() && year <= lastYearEnd && budget > 0; year = year.addYears(n), --budget) {
            for (int b = 0; b < 12; ++b) {
                // The qualifier holds two fields: bits 16 to 27 select January to December, and
                // the low 16 bits carry the ordinals.
                if (!(m_customIntervalQualifier & (1 << (16 + b))))
                    continue;
                const QDate month = year.addMonths(b);
                budget -= month.daysInMonth();
                if (m_customIntervalType == 10) {
                    for (int day = 1; day <= month.daysInMonth(); ++day)
                        if (m_customIntervalData & (1 << (day - 1)))
                            takeAdjusted(QDate(month.year(), month.month(), day));
                } else if (m_customIntervalType == 0) {
                    appendOrdinalDays(month, lastDayOfMonth(month), m_customIntervalQualifier & 0xffff,
                        m_customIntervalData, 4, candidates);
                }
            }
        }
        break;
    }
    case LGRRepeatInterval::EveryNQuarters: {
        const int64_t m = wholeMonthsBetween(anchor, start);
        QDate quarter = firstDayOfQuarter(anchor.addMonths(int(m - m % (3 * int64_t(n)))));
        const QDate lastQuarterStart = firstDayOfQuarter(end);
        for (; quarter.isValid() && quarter <= lastQuarterStart && budget > 0;
             quarter = quarter.addMonths(3 * n), --budget) {
            budget -= quarter.daysTo(lastDayOfQuarter(quarter)) + 1;
            // Thirteen ordinals cover each weekday in a quarter of up to 91 days. A 92-day quarter
            // has one weekday 14 times, and that last one is reached only through bit 15.
            appendOrdinalDays(
                quarter, lastDayOfQuarter(quarter), m_customIntervalQualifier, m_customIntervalData, 13, candidates);
        }
        break;
    }
    default:
        break;
    }

    // Ordinal kinds overlap, and a Saturday and Sunday can both shift to the same Monday. unique
    // removes only neighbours, so the sort must come first; the cut to a repeat count relies on
    // the order too.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const QDate& day : std::as_const(candidates)) {
        if (day < lower || day > upper)
            continue;
        const int32_t number = numberOfDate(day);
        if (!includeCommitted && dateIsCommitted(number))
            continue;
        result.append(number);
    }
    if (m_repeatUntilType == LGRRepeatUntil::Times && !result.isEmpty()) {
        // With a count of 10 and 4 entries committed, at most 6 dates remain, or 10 when committed
        // ones are included. The earliest are kept.
        const int64_t allowed = includeCommitted ? m_repeatUntil : int64_t(m_repeatUntil) - committedCount;
        if (int64_t(result.size()) > allowed)
            result.resize(std::max<int64_t>(0, allowed));
    }
    return result;
}

QList<int32_t> LGRAccountSchedule::oldEntryDatesFromDateToDate(int32_t fromDate, int32_t toDate) const
{
    return entryDatesFromDateToDate(fromDate, toDate);
}

std::shared_ptr<LGRAccountEntry> LGRAccountSchedule::entryForDate(int32_t dateNumber) const
{
    // The qualified call takes the plain entry's dictionary, not a schedule's version of it.
    // Account, date and modified time are then set for this one occurrence.
    auto entry = LGRAccountEntry::entryWithDictionary(LGRAccountEntry::asDictionary());
    entry->setAccount(account());
    entry->setDate(dateNumber);
    entry->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    entry->setScheduled(true);
    return entry;
}

LGRAccountEntryList LGRAccountSchedule::entriesFromDateToDate(int32_t fromDate, int32_t toDate) const
{
    LGRAccountEntryList entries;
    for (const int32_t day : entryDatesFromDateToDate(fromDate, toDate))
        entries.append(entryForDate(day));
    return entries;
}

LGRAccountEntryList LGRAccountSchedule::evaluateForDateNumber(int32_t dateNumber) const
{
    // Starting at the schedule's own date gathers what has fallen due since then, not just an
    // entry for dateNumber itself.
    return entriesFromDateToDate(date(), dateNumber);
}

LGRAccountEntryList LGRAccountSchedule::evaluateForDate(const QDateTime& day) const
{
    return evaluateForDateNumber(QKNSDateAdditions::dateNumber(day));
}
