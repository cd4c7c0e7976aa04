#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountsDocument;

// What the reminder timing needs of the register window. The window controller implements it; tests give their own.
class LGRReminderTimingHost {
public:
    virtual ~LGRReminderTimingHost() = default;
    virtual LGRAccountsDocument* reminderDocument() = 0;
    // None in the all-accounts view.
    virtual std::shared_ptr<LGRAccount> reminderCurrentAccount() = 0;
    // The window is visible and has no sheet attached.
    virtual bool reminderWindowIsFree() = 0;
    // An application-modal window is up (QApplication::activeModalWidget()).
    virtual bool reminderModalWindowIsUp() = 0;
    // Seconds since the last user input event.
    virtual double reminderSecondsSinceLastInput() = 0;
    // Opens the reminder sheet; the gate is already closed for it.
    virtual void reminderOpenSheet() = 0;
    // A new calendar day: redraw the accounts list and the schedule button.
    virtual void reminderDayDidChange() { }
};

// When the reminder sheet opens by itself, and the watcher that notices a new day. Every delay falls due at a time of
// the program's clock (LWClock): a pending call is held with its due time, and a test that moves the clock runs what
// has fallen due with runDueCalls() without waiting. At most one reminder check and one day-change call are pending.
// Main thread only; no window needed.
class LGRReminderTiming : public QObject {
    Q_OBJECT
public:
    static constexpr double reCheckSeconds = 15.0;
    static constexpr double gateRetrySeconds = 0.05;
    static constexpr double busyRetrySeconds = 10.0;
    static constexpr double idleSeconds = 10.0;

    explicit LGRReminderTiming(LGRReminderTimingHost* host, QObject* parent = nullptr);
    ~LGRReminderTiming() override;

    // Cancels any pending check and arms the next one from the view state's interval style and last reminder.
    void scheduleScheduleReminderTimer();
    // The delayed check itself.
    void scheduleReminderTimer();
    void cancelReminderTimer();
    // The last day the reminder list shows: today plus the look-ahead preference.
    static int32_t scheduleLookAheadDate();
    // Day-change check, then the next call at the local midnight that begins tomorrow.
    void systemTimeChange();
    // The window is set up: today is remembered and the first day-change check follows after 15 s.
    void startDayChangeWatch();
    void stopDayChangeWatch();
    int32_t lastSystemTimeChangeDate() const { return m_lastSystemTimeChangeDate; }

    // The due time of the pending check or day-change call; none when nothing is pending.
    std::optional<QDateTime> reminderDue() const { return m_reminderDue; }
    std::optional<QDateTime> dayChangeDue() const { return m_dayChangeDue; }
    // Runs every pending call whose due time the clock has reached (a moved test clock), oldest first.
    void runDueCalls();

    // The check time the interval style gives for a last reminder, with a last reminder later than now counted as
    // now (a clock set back or a merged view state would otherwise arm a check years ahead); none for "never" and
    // unknown styles.
    static std::optional<QDateTime> targetForStyle(int32_t style, const QDateTime& lastReminder, const QDateTime& now);

private:
    void queueReminder(double seconds);
    void queueDayChange(const QDateTime& due);
    void armTimer(const QString& key, const QDateTime& due);
    void fire(const QString& key);

    LGRReminderTimingHost* m_host;
    std::optional<QDateTime> m_reminderDue;
    std::optional<QDateTime> m_dayChangeDue;
    int32_t m_lastSystemTimeChangeDate = 0;
};
