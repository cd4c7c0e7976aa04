#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>

class QFileSystemWatcher;
class QSocketNotifier;

// Notices a new day: at every local midnight, when the system clock is set (a timerfd armed at the coming midnight
// with TFD_TIMER_CANCEL_ON_SET wakes when the clock jumps), and when the time zone changes (a watch on
// "/etc/localtime"). Each time it compares today's date number with the last one seen, announces dayChanged when they
// differ, and re-arms for the next local midnight: exactly one wake-up is pending at any time.
class LGRClockWatch : public QObject {
    Q_OBJECT
public:
    explicit LGRClockWatch(QObject* parent = nullptr);
    ~LGRClockWatch() override;

    // The file whose change means a new time zone; "/etc/localtime" unless a test names another.
    void setTimeZoneFilePath(const QString& path);

    // The first run (the launch makes it 10 s after starting); every later run re-arms itself.
    void systemTimeChange();
    bool isArmed() const;
    QDateTime nextMidnight() const { return m_nextMidnight; }
    int32_t lastSystemTimeChangeDate() const { return m_lastDate; }
    int runCount() const { return m_runs; }

Q_SIGNALS:
    // Today's date number differs from the last one seen.
    void dayChanged();

private:
    void timerFired();
    void timeZoneFileChanged();
    void arm();

    int m_timerFD = -1;
    QSocketNotifier* m_notifier = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QString m_timeZoneFile;
    QDateTime m_nextMidnight;
    int32_t m_lastDate = 0;
    int m_runs = 0;
};
