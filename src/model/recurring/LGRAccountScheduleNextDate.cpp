/*
 * Finds a schedule's next uncommitted date, counts its pending occurrences, compares schedules by
 * next date and puts their rules into words. Simple rules step days from the schedule's own date
 * through firstFreeDay, while rule codes 21 to 24 search one window of dates after another with
 * entryDatesWithinBudget. The next date is cached until recacheNextEntryDate is called, the
 * pending count until the day or the modification time changes. The descriptions read the same bit
 * masks as the search, so a change of encoding has to be made in both.
 */
#include "model/recurring/LGRAccountSchedule.h"

#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/recurring/LGRScheduleCalendar.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>

using namespace LGRScheduleCalendar;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LGRAccountSchedule", text);
}

// The first free occurrence of a rule that steps raw days forward from the anchor; none when every day up to the
// bound is taken: a day beyond the bound is no next date.
template <typename RawDay, typename Adjust, typename IsFree>
QDate firstFreeDay(const QDate& bound, RawDay rawDay, Adjust adjust, IsFree isFree)
{
    QDate raw;
    for (int64_t i = 0; i < maximumSteps; ++i) {
        raw = rawDay(i);
        // The bound is tested on the raw day, before adjustment. The adjusted day may still lie
        // beyond it, which the caller checks.
        if (!raw.isValid() || raw > bound)
            return QDate();
        // No value from adjust skips this step only; the search goes on with the next one.
        const std::optional<QDate> adjusted = adjust(raw);
        if (adjusted && isFree(*adjusted))
            return *adjusted;
    }
    return QDate();
}

QString joinedList(const QStringList& items)
{
    if (items.isEmpty())
        return QString();
    QString text = items.first();
    // Takes the middle items only, so three items read "a, b and c", two "a and b", and one stands
    // alone.
    for (qsizetype i = 1; i + 1 < items.size(); ++i)
        text += QStringLiteral(", %1").arg(items.at(i));
    if (items.size() > 1)
        text += QStringLiteral(" %1 %2").arg(tr("and"), items.last());
    return text;
}

// n must lie between 1 and 31; it indexes the table unchecked.
QString ordinalText(int n)
{
    static const char* const ordinals[] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th",
        "11th", "12th", "13th", "14th", "15th", "16th", "17th", "18th", "19th", "20th", "21st", "22nd", "23rd", "24th",
        "25th", "26th", "27th", "28th", "29th", "30th", "31st" };
    return tr(ordinals[n - 1]);
}

// Weekday names from Sunday, in the user's language.
QString weekdayName(int weekday)
{
    // Qt numbers the days from Monday = 1 to Sunday = 7, while the masks here start with Sunday =
    // 0.
    return QLocale().standaloneDayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat);
}

// The low bits are the ordinals counted from the front and bit 15 is "last": 0x8001 gives "1st"
// and "last".
QStringList ordinalList(int32_t qualifier, int bits)
{
    QStringList items;
    for (int bit = 0; bit < bits; ++bit)
        if (qualifier & (1 << bit))
            items.append(ordinalText(bit + 1));
    if (qualifier & (1 << 15))
        items.append(tr("last"));
    return items;
}

// Bits 0 to 6 are the weekdays from Sunday and bits 7 to 9 are groups of days: 0x42 gives Monday
// and Saturday.
QStringList dayKindList(int32_t data)
{
    QStringList items;
    for (int bit = 0; bit < 7; ++bit)
        if (data & (1 << bit))
            items.append(weekdayName(bit));
    if (data & (1 << 7))
        items.append(tr("day"));
    if (data & (1 << 8))
        items.append(tr("weekday"));
    if (data & (1 << 9))
        items.append(tr("weekend day"));
    return items;
}

// Bit 0 is the 1st: 0x4001 gives "1st" and "15th".
QStringList dayOfMonthList(int32_t data)
{
    QStringList items;
    for (int bit = 0; bit < 31; ++bit)
        if (data & (1 << bit))
            items.append(ordinalText(bit + 1));
    return items;
}

} // namespace

int32_t LGRAccountSchedule::nextEntryDate() const
{
    if (accountSchedulesDisabled()) {
        // The -1 is cached too, so once schedules are enabled again, recacheNextEntryDate has to
        // be called before a date is computed.
        m_nextEntryDate = -1;
        return -1;
    }
    // -1 is a valid cached answer, "none"; only -2 leads to a new search.
    if (m_nextEntryDate >= -1)
        return m_nextEntryDate;
    m_nextEntryDate = computeNextEntryDate();
    return m_nextEntryDate;
}

int32_t LGRAccountSchedule::computeNextEntryDate() const
{
    // Counts committed records, skipped occurrences among them: a limit of 3 is used up by three
    // records.
    if (m_repeatUntilType == LGRRepeatUntil::Times && m_committedEntries.size() >= m_repeatUntil)
        return -1;
    const QDate anchor = dateOfNumber(date());
    if (!anchor.isValid())
        return -1;
    QDate bound = dateOfNumber(distantFutureDateNumber);
    if (m_repeatUntilType == LGRRepeatUntil::Date) {
        const QDate until = dateOfNumber(m_repeatUntil);
        // Looks two days past the limit because adjustment can move a day back by up to two. With
        // a limit of Friday 20240105, a raw Sunday 20240107 under style 1 becomes 20240105 and
        // still counts.
        bound = std::min((until.isValid() ? until : lastDayNotAfter(m_repeatUntil)).addDays(2), lastCalendarDay());
    }
    const int32_t n = intervalWithinCalendar(m_repeatIntervalType, m_repeatInterval);
    const int32_t style = m_alternateDayStyle;
    auto isFree = [this](const QDate& day) { return !dateIsCommitted(numberOfDate(day)); };
    // Style 1 moves Saturday and Sunday back to Friday, style 2 moves them on to Monday; any other
    // style leaves the day alone.
    auto adjusted = [style](const QDate& day) -> std::optional<QDate> {
        const int weekday = dayOfWeek(day);
        if (style == 1 && (weekday == 6 || weekday == 0))
            return day.addDays(weekday == 6 ? -1 : -2);
        if (style == 2 && (weekday == 6 || weekday == 0))
            return day.addDays(weekday == 6 ? 2 : 1);
        return day;
    };
    // Used by the daily, weekly and biweekly rules, which take no account of the alternate day
    // style.
    auto plain = [](const QDate& day) -> std::optional<QDate> { return day; };

    QDate candidate;
    switch (m_repeatIntervalType) {
    case LGRRepeatInterval::Daily:
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return anchor.addDays(i); }, plain, isFree);
        break;
    case LGRRepeatInterval::Weekly:
    case LGRRepeatInterval::Biweekly: {
        const int step = m_repeatIntervalType == LGRRepeatInterval::Weekly ? 7 : 14;
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return anchor.addDays(i * step); }, plain, isFree);
        break;
    }
    case LGRRepeatInterval::Monthly:
    case LGRRepeatInterval::Quarterly: {
        const int step = m_repeatIntervalType == LGRRepeatInterval::Monthly ? 1 : 3;
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return anchor.addMonths(int(i * step)); },
            [&](const QDate& raw) -> std::optional<QDate> {
                // addMonths shortens a day the month lacks: 20240131 plus one month is 20240229.
                // Such months are skipped, not moved to their last day. Counting from the anchor
                // each time keeps later months on the 31st.
                if (raw.day() != anchor.day())
                    return std::nullopt;
                return adjusted(raw);
            },
            isFree);
        break;
    }
    case LGRRepeatInterval::Yearly:
        // Unlike the monthly rule there is no day check, so an anchor of 20240229 gives 20250228
        // in the next year.
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return anchor.addYears(int(i)); }, adjusted, isFree);
        break;
    case LGRRepeatInterval::LastDayOfMonth:
        // Steps from the first of the month, a day that no month lacks, and only then goes to the
        // month's end.
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return lastDayOfMonth(firstDayOfMonth(anchor).addMonths(int(i))); }, adjusted,
            isFree);
        break;
    case LGRRepeatInterval::LastDayOfQuarter:
        // Moving to the quarter's end can pass the bound after the stepped day was within it; the
        // test below the switch catches that.
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return anchor.addMonths(int(i * 3)); },
            [&](const QDate& raw) { return adjusted(lastDayOfQuarter(raw)); }, isFree);
        break;
    case LGRRepeatInterval::EveryNDays:
        // With a step of 3 from 20240101 the third day is Sunday 20240107, which style 2 moves to
        // 20240108.
        candidate = firstFreeDay(
            bound, [&](int64_t i) { return anchor.addDays(i * n); }, adjusted, isFree);
        break;
    case LGRRepeatInterval::EveryNWeeks:
    case LGRRepeatInterval::EveryNMonths:
    case LGRRepeatInterval::EveryNYears:
    case LGRRepeatInterval::EveryNQuarters: {
        // A pattern that names no day can never yield one; the editors never store it, a damaged file might.
        const bool ordinal = m_repeatIntervalType == LGRRepeatInterval::EveryNQuarters
            || (m_repeatIntervalType != LGRRepeatInterval::EveryNWeeks && m_customIntervalType == 0);
        const bool eachDay = m_repeatIntervalType != LGRRepeatInterval::EveryNWeeks
            && m_repeatIntervalType != LGRRepeatInterval::EveryNQuarters && m_customIntervalType == 10;
        // Bits outside these masks name no day: 0x7f is the weekdays, 0x3ff the kinds of day,
        // 0x9fff thirteen ordinals and "last", 0x7fffffff the days of a month, 0xfff0000 the
        // months. A yearly rule needs a month as well as a day. The last condition rejects monthly
        // and yearly rules whose custom type is neither 0 nor 10.
        const bool noDays = (m_repeatIntervalType == LGRRepeatInterval::EveryNWeeks && !(m_customIntervalData & 0x7f))
            || (ordinal && (!(m_customIntervalData & 0x3ff) || !(m_customIntervalQualifier & 0x9fff)))
            || (eachDay && !(m_customIntervalData & 0x7fffffff))
            || (m_repeatIntervalType == LGRRepeatInterval::EveryNYears && !(m_customIntervalQualifier & 0xfff0000))
            || (!ordinal && !eachDay && m_repeatIntervalType != LGRRepeatInterval::EveryNWeeks);
        if (noDays)
            return -1;
        // The size only decides how the search is cut up. A monthly rule from 20240115 looks
        // through 20240415, then from there through 20240715.
        auto windowEnd = [&](const QDate& start) {
            switch (m_repeatIntervalType) {
            case LGRRepeatInterval::EveryNMonths:
                return start.addMonths(3);
            case LGRRepeatInterval::EveryNWeeks:
                return start.addMonths(1);
            default:
                return start.addYears(1);
            }
        };
        // Windows follow each other without overlap in what they add; consecutive windows share their ends. All the
        // windows of one search share one budget of steps: a rule whose days (almost) never come must not run for
        // minutes window after window.
        int64_t budget = maximumSteps;
        // Each window costs a step on top of those its search takes, so even a run of empty
        // windows comes to an end. With the budget spent, no candidate is set and the answer is
        // -1.
        for (QDate start = anchor; start.isValid() && start <= bound && budget > 0; --budget) {
            const QDate end = std::min(windowEnd(start), lastCalendarDay());
            const QList<int32_t> dates = entryDatesWithinBudget(numberOfDate(start), numberOfDate(end), false, budget);
            // The dates are ascending and leave out committed ones, so the first is the one
            // wanted.
            if (!dates.isEmpty()) {
                candidate = dateOfNumber(dates.first());
                break;
            }
            // The window can grow no further here; going on would set the start to this same day
            // again.
            if (end >= lastCalendarDay())
                break;
            start = end;
        }
        break;
    }
    default:
        return -1;
    }
    // A day beyond the search's bound is no next date, however it was reached.
    if (!candidate.isValid() || candidate > bound)
        return -1;
    const int32_t number = numberOfDate(candidate);
    switch (m_repeatUntilType) {
    case LGRRepeatUntil::Forever:
    case LGRRepeatUntil::Times:
        return number;
    case LGRRepeatUntil::Date:
        // The schedule's own date is tested too, since adjustment may move the first occurrence
        // before it. With an anchor of Sunday 20240107 and a limit of 20240105, style 1 gives
        // 20240105, but the schedule starts after its limit and has no date.
        return (number <= m_repeatUntil && date() <= m_repeatUntil) ? number : -1;
    default:
        // An unknown limit allows no occurrence: answer "none" rather than a date the generator would not give.
        return -1;
    }
}

int32_t LGRAccountSchedule::numberOfPendingScheduledEntries() const
{
    return numberOfPendingScheduledEntries(numberOfDate(LWClock::today()));
}

int32_t LGRAccountSchedule::numberOfPendingScheduledEntries(int32_t today) const
{
    // Answers before the cache and leaves it alone, so the count kept there can be used again once
    // schedules are enabled.
    if (accountSchedulesDisabled())
        return 0;
    // The rule setters do not touch this key. After changing a rule, the modification time must
    // change as well or the old count is returned.
    if (m_lastNumberOfPendingScheduledEntriesDate == today
        && m_lastNumberOfPendingScheduledEntriesModifiedDate == modifiedDate())
        return m_numberOfPendingScheduledEntries;
    m_numberOfPendingScheduledEntries = int32_t(entryDatesFromDateToDate(date(), today).size());
    m_lastNumberOfPendingScheduledEntriesDate = today;
    m_lastNumberOfPendingScheduledEntriesModifiedDate = modifiedDate();
    return m_numberOfPendingScheduledEntries;
}

namespace {

// Schedules without a next date sort after every dated one.
int64_t nextDateSortValue(int32_t nextDate)
{
    return nextDate == -1 ? INT64_MAX : nextDate;
}

} // namespace

int LGRAccountSchedule::nextEntryDateIsGreaterThan(const LGRAccountSchedule& other) const
{
    const int64_t mine = nextDateSortValue(nextEntryDate());
    const int64_t theirs = nextDateSortValue(other.nextEntryDate());
    if (mine != theirs)
        return mine > theirs ? 1 : -1;
    // Equal dates, or none on both sides, fall back to the identities, so that different schedules
    // keep a steady order.
    return -LGRCompareIdees(idee(), other.idee());
}

// The exact opposite of nextEntryDateIsGreaterThan, tie-break included, so schedules without a
// next date come first.
int LGRAccountSchedule::nextEntryDateIsGreaterThan_Reversed(const LGRAccountSchedule& other) const
{
    const int64_t mine = nextDateSortValue(nextEntryDate());
    const int64_t theirs = nextDateSortValue(other.nextEntryDate());
    if (mine != theirs)
        return mine > theirs ? -1 : 1;
    return LGRCompareIdees(idee(), other.idee());
}

QString LGRAccountSchedule::repeatIntervalAsString() const
{
    switch (m_repeatIntervalType) {
    case 1:
        return tr("Daily");
    case 2:
        return tr("Weekly");
    case 3:
        return tr("Biweekly");
    case 4:
        return tr("Monthly");
    case 5:
        return tr("Yearly");
    case 6:
        return tr("Last Day Of Month");
    case 10:
        return tr("Quarterly");
    case 11:
        return tr("Last Day Of Quarter");
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: {
        static const char* const single[] = { "Every Day", "Every Week", "Every Month", "Every Year", "Every Quarter" };
        static const char* const units[] = { "Days", "Weeks", "Months", "Years", "Quarters" };
        // Codes 20 to 24 become 0 to 4, the order of both tables: code 22 with an interval of 3
        // reads "Every 3 Months". An interval of 1 uses its own phrase.
        const int index = m_repeatIntervalType - 20;
        if (m_repeatInterval == 1)
            return tr(single[index]);
        return QStringLiteral("%1 %2 %3").arg(tr("Every")).arg(m_repeatInterval).arg(tr(units[index]));
    }
    default:
        return QStringLiteral("");
    }
}

QString LGRAccountSchedule::repeatUntilAsString() const
{
    // The limit value is read by its type: a number of occurrences for Times, a date number for
    // Date.
    switch (m_repeatUntilType) {
    case LGRRepeatUntil::Forever:
        return tr("Forever");
    case LGRRepeatUntil::Times:
        return QStringLiteral("%1 %2").arg(m_repeatUntil).arg(m_repeatUntil == 1 ? tr("Time") : tr("Times"));
    case LGRRepeatUntil::Date:
        return QStringLiteral("%1 %2").arg(tr("Until"),
            LGRSharedDateFormatter()->stringFromDateNumber(m_repeatUntil));
    default:
        return QStringLiteral("");
    }
}

QString LGRAccountSchedule::customScheduleDescription() const
{
    const int32_t n = m_repeatInterval;
    const int32_t qualifier = m_customIntervalQualifier;
    const int32_t data = m_customIntervalData;
    auto every = [n](const char* one, const char* many) { return n == 1 ? tr(one) : tr(many).arg(n); };
    auto appendList = [](QString& text, const QStringList& items) { text += joinedList(items); };
    QString text;
    switch (m_repeatIntervalType) {
    case 21: {
        // With an interval of 2 and data 0x0a, bits 1 and 3, this reads "Every 2 weeks on Monday
        // and Wednesday".
        text = every("Every week on", "Every %1 weeks on") + QLatin1Char(' ');
        QStringList days;
        for (int bit = 0; bit < 7; ++bit)
            if (data & (1 << bit))
                days.append(weekdayName(bit));
        appendList(text, days);
        return text;
    }
    case 22:
        text = every("Every month on the", "Every %1 months on the") + QLatin1Char(' ');
        // Type 10 lists days of the month, type 0 pairs ordinals with kinds of day: qualifier 1
        // and data 4 read "Every month on the 1st Tuesday".
        if (m_customIntervalType == 10) {
            appendList(text, dayOfMonthList(data));
        } else if (m_customIntervalType == 0) {
            appendList(text, ordinalList(qualifier, 4));
            text += QLatin1Char(' ');
            appendList(text, dayKindList(data));
        }
        return text;
    case 23: {
        text = every("Every year in", "Every %1 years in") + QLatin1Char(' ');
        QStringList months;
        // The months sit in bits 16 to 27, above the ordinals, so one qualifier holds both:
        // 0x30002 means January and February with "2nd".
        for (int b = 0; b < 12; ++b)
            if (qualifier & (1 << (16 + b)))
                months.append(QLocale().standaloneMonthName(b + 1, QLocale::LongFormat));
        appendList(text, months);
        text += QStringLiteral(" %1 ").arg(tr("on the"));
        if (m_customIntervalType == 0) {
            appendList(text, ordinalList(qualifier, 4));
            text += QLatin1Char(' ');
            appendList(text, dayKindList(data));
        } else if (m_customIntervalType == 10) {
            appendList(text, dayOfMonthList(data));
        }
        return text;
    }
    case 24:
        text = every("Every quarter on the", "Every %1 quarters on the") + QLatin1Char(' ');
        // Thirteen ordinals, matching the low bits of the 0x9fff mask in computeNextEntryDate;
        // months and years show four.
        appendList(text, ordinalList(qualifier, 13));
        text += QLatin1Char(' ');
        appendList(text, dayKindList(data));
        return text;
    default:
        return QStringLiteral("");
    }
}
