/*
 * Runs two independent chains of delayed calls, one for reminder checks and one for the change of
 * day. armTimer stores a due time and starts a timer, and fire compares that due time with the
 * program's clock before it runs the check. Each check normally queues its successor; the reminder
 * chain pauses when it opens the sheet or has no document, and scheduleScheduleReminderTimer
 * starts it again. A change of day also re-arms the reminder.
 */
#include "register/schedules/LGRReminderTiming.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"
#include "platform/LWDelayedCalls.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace {

// The key names the timer and also selects the due time that belongs to it, in armTimer and in
// fire.
const QString kReminderKey = QStringLiteral("scheduleReminderTimer");
const QString kDayChangeKey = QStringLiteral("systemTimeChange");

using namespace QKNSDateAdditions;

} // namespace

LGRReminderTiming::LGRReminderTiming(LGRReminderTimingHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

LGRReminderTiming::~LGRReminderTiming()
{
    // The queued calls capture this, so none may outlive the object.
    LWDelayedCalls::cancelAll(this);
}

std::optional<QDateTime> LGRReminderTiming::targetForStyle(
    int32_t style, const QDateTime& lastReminder, const QDateTime& now)
{
    // No valid last reminder also counts as now, so a first reminder waits one full interval: at
    // 10:00, style 1 gives 10:15.
    const QDateTime last = !lastReminder.isValid() || lastReminder > now ? now : lastReminder;
    switch (style) {
    case 0:
        return dateByAddingYearsMonthsDaysHoursMinutesSeconds(last, 0, 0, 0, 0, 5, 0);
    case 1:
        return dateByAddingYearsMonthsDaysHoursMinutesSeconds(last, 0, 0, 0, 0, 15, 0);
    case 2:
        return dateByAddingYearsMonthsDaysHoursMinutesSeconds(last, 0, 0, 0, 0, 30, 0);
    case 3:
        return dateByAddingYearsMonthsDaysHoursMinutesSeconds(last, 0, 0, 0, 1, 0, 0);
    case 10:
        // Going through the date number drops the time of day: 3 May 08:00 and 3 May 16:20 both
        // give 4 May.
        return dateWithDateNumber(dateNumber(dateByAddingYearsMonthsDaysHoursMinutesSeconds(last, 0, 0, 1, 0, 0, 0)));
    default:
        return std::nullopt;
    }
}

void LGRReminderTiming::scheduleScheduleReminderTimer()
{
    // Comes before the early returns, so that having no document or the style "never" leaves no
    // older check waiting.
    cancelReminderTimer();
    LGRAccountsDocument* document = m_host->reminderDocument();
    if (!document)
        return;
    const auto account = m_host->reminderCurrentAccount();
    // The all-accounts view has no account identity; its settings are kept under the identity made
    // of two zeros.
    const UIID viewIdee = account ? account->idee() : LGRMakeIdee(0, 0);
    const LGRAccountPreferences viewState(document->accountPreferencesForAccountWithIdee(viewIdee));
    const QString name = account ? account->name() : tr("All Accounts");
    const int32_t style = viewState.scheduleReminderIntervalStyle();
    if (style == 100) {
        QKLog(QStringLiteral("Next Schedule Reminder for %1:  Never").arg(name));
        return;
    }
    const QDateTime now = LWClock::now();
    std::optional<QDateTime> target = targetForStyle(style, viewState.scheduleReminderLastReminderDate(), now);
    if (!target)
        return;
    if (*target > now) {
        armTimer(kReminderKey, *target);
    } else {
        // The target has passed, for example 09:30 when it is now 10:00. The check follows shortly
        // instead of at once, and target is changed so that the log shows the time really armed.
        target = now.addMSecs(qint64(reCheckSeconds * 1000));
        armTimer(kReminderKey, *target);
    }
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss");
    QKLog(QStringLiteral("Next Schedule Reminder for %1:  %2").arg(name, descriptionWithFormat(*target, pattern)));
}

void LGRReminderTiming::queueReminder(double seconds)
{
    armTimer(kReminderKey, LWClock::now().addMSecs(qint64(seconds * 1000)));
}

void LGRReminderTiming::cancelReminderTimer()
{
    // Clearing the due time matters as much as stopping the timer: fire ignores a call that has
    // none.
    m_reminderDue.reset();
    LWDelayedCalls::cancel(kReminderKey, this);
}

void LGRReminderTiming::scheduleReminderTimer()
{
    LGRAccountsDocument* document = m_host->reminderDocument();
    // While saving is closed off no sheet may open, so the check returns after the short gate
    // delay.
    if (document && !document->canSaveOrSync()) {
        queueReminder(gateRetrySeconds);
        return;
    }
    const auto account = m_host->reminderCurrentAccount();
    // The account is part of the test, so in the all-accounts view the check just repeats every
    // ten seconds and opens nothing.
    const bool ready = m_host->reminderWindowIsFree() && !m_host->reminderModalWindowIsUp() && account
        && m_host->reminderSecondsSinceLastInput() >= idleSeconds;
    if (!ready) {
        queueReminder(busyRetrySeconds);
        return;
    }
    // No check may be left waiting while the sheet is open. This path queues none, so the next one
    // comes from scheduleScheduleReminderTimer.
    cancelReminderTimer();
    if (account->hasPendingScheduledEntries()) {
        if (document)
            document->setCanSaveOrSync(false);
        m_host->reminderOpenSheet();
        return;
    }
    queueReminder(double(LGRPreferences::sharedPreferences()->scheduleReminderInterval()));
}

// The type selects the unit of the amount: type 1 with amount 2 adds 14 days, so 28 June gives 12
// July. A type without a case gives today.
int32_t LGRReminderTiming::scheduleLookAheadDate()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const int32_t amount = preferences->scheduleLookAhead();
    const QDateTime now = LWClock::now();
    switch (preferences->scheduleLookAheadType()) {
    case 0:
        return dateNumber(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, 0, amount, 0, 0, 0));
    case 1:
        return dateNumber(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, 0, 7 * amount, 0, 0, 0));
    case 2:
        return dateNumber(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, amount, 0, 0, 0, 0));
    case 4:
        return dateNumber(dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, amount, 0, 0, 0, 0, 0));
    default:
        return dateNumber(now);
    }
}

void LGRReminderTiming::startDayChangeWatch()
{
    m_lastSystemTimeChangeDate = dateNumber(LWClock::now());
    queueDayChange(LWClock::now().addMSecs(qint64(reCheckSeconds * 1000)));
}

void LGRReminderTiming::stopDayChangeWatch()
{
    m_dayChangeDue.reset();
    LWDelayedCalls::cancel(kDayChangeKey, this);
}

void LGRReminderTiming::systemTimeChange()
{
    const QDateTime now = LWClock::now();
    const int32_t today = dateNumber(now);
    // Tests for a different day, not a later one, so a clock set back across midnight counts as
    // well.
    if (today != m_lastSystemTimeChangeDate) {
        m_lastSystemTimeChangeDate = today;
        m_host->reminderDayDidChange();
        scheduleScheduleReminderTimer();
    }
    stopDayChangeWatch();
    // Tomorrow's own year, month and day carry over month and year ends: 31 December 18:00 leads
    // to 1 January 00:00.
    const QDateTime tomorrow = dateByAddingYearsMonthsDaysHoursMinutesSeconds(now, 0, 0, 1, 0, 0, 0);
    queueDayChange(dateWithYearMonthDayHourMinuteSecondTimeZone(
        yearOfCommonEra(tomorrow), monthOfYear(tomorrow), dayOfMonth(tomorrow), 0, 0, 0));
}

void LGRReminderTiming::queueDayChange(const QDateTime& due)
{
    armTimer(kDayChangeKey, due);
}

void LGRReminderTiming::armTimer(const QString& key, const QDateTime& due)
{
    (key == kReminderKey ? m_reminderDue : m_dayChangeDue) = due;
    // A due time already past gives a wait of 0 and not a negative one.
    const qint64 ms = std::max<qint64>(0, LWClock::now().msecsTo(due));
    // A wait longer than a timer can hold is cut short; the call then finds itself not yet due and waits again.
    const int delay = int(std::min<qint64>(ms, 24LL * 3600 * 1000));
    LWDelayedCalls::perform(
        key, delay, [this, key] { fire(key); }, this);
}

void LGRReminderTiming::fire(const QString& key)
{
    std::optional<QDateTime>& due = key == kReminderKey ? m_reminderDue : m_dayChangeDue;
    if (!due)
        return;
    if (LWClock::now() < *due) {
        // The timer ran by the machine's time, but the program's clock has not reached the due time yet.
        armTimer(key, *due);
        return;
    }
    // Cleared before the check runs, because the check may arm the same key again and a later
    // reset would wipe out the new due time.
    due.reset();
    // When runDueCalls got here ahead of the timer, that timer is still running and would call a
    // second time.
    LWDelayedCalls::cancel(key, this);
    if (key == kReminderKey)
        scheduleReminderTimer();
    else
        systemTimeChange();
}

// The rounds are limited so that a check which keeps queuing itself with no delay cannot loop for
// ever.
void LGRReminderTiming::runDueCalls()
{
    // Each call may queue the next; run until nothing more is due now.
    for (int round = 0; round < 64; ++round) {
        const QDateTime now = LWClock::now();
        const bool reminder = m_reminderDue && *m_reminderDue <= now;
        const bool dayChange = m_dayChangeDue && *m_dayChangeDue <= now;
        if (!reminder && !dayChange)
            return;
        // On equal due times the day change goes first, since it may re-arm the reminder for the
        // new day.
        if (dayChange && (!reminder || *m_dayChangeDue <= *m_reminderDue))
            fire(kDayChangeKey);
        else
            fire(kReminderKey);
    }
}
