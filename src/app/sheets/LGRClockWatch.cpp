#include "app/sheets/LGRClockWatch.h"

#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "platform/LWClock.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

LGRClockWatch::LGRClockWatch(QObject* parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
{
    m_timerFD = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFD >= 0) {
        m_notifier = new QSocketNotifier(m_timerFD, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LGRClockWatch::timerFired);
    } else {
        QKLog(QStringLiteral("Unable to make the midnight timer:  %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &LGRClockWatch::timeZoneFileChanged);
    setTimeZoneFilePath(QStringLiteral("/etc/localtime"));
}

LGRClockWatch::~LGRClockWatch()
{
    if (m_timerFD >= 0)
        ::close(m_timerFD);
}

void LGRClockWatch::setTimeZoneFilePath(const QString& path)
{
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    m_timeZoneFile = path;
    if (QFileInfo::exists(path))
        m_watcher->addPath(path);
}

bool LGRClockWatch::isArmed() const
{
    if (m_timerFD < 0)
        return false;
    itimerspec current {};
    return ::timerfd_gettime(m_timerFD, &current) == 0
        && (current.it_value.tv_sec != 0 || current.it_value.tv_nsec != 0);
}

void LGRClockWatch::systemTimeChange()
{
    ++m_runs;
    const int32_t today = QKNSDateAdditions::dateNumber(LWClock::now());
    if (today != m_lastDate) {
        m_lastDate = today;
        Q_EMIT dayChanged();
    }
    arm();
}

void LGRClockWatch::arm()
{
    const QDateTime now = LWClock::now();
    const QDateTime tomorrow = now.addDays(1);
    m_nextMidnight = QKNSDateAdditions::dateWithYearMonthDayHourMinuteSecondTimeZone(
        tomorrow.date().year(), tomorrow.date().month(), tomorrow.date().day(), 0, 0, 0);
    if (m_timerFD < 0)
        return;
    // The wait is measured on the program's clock and set as an absolute time on the system's, which is what lets
    // the kernel tell us when that clock is set while we wait.
    const qint64 wait = std::max<qint64>(now.msecsTo(m_nextMidnight), 1);
    timespec realNow {};
    ::clock_gettime(CLOCK_REALTIME, &realNow);
    const qint64 target = static_cast<qint64>(realNow.tv_sec) * 1000 + realNow.tv_nsec / 1000000 + wait;
    itimerspec value {};
    value.it_value.tv_sec = static_cast<time_t>(target / 1000);
    value.it_value.tv_nsec = static_cast<long>((target % 1000) * 1000000);
    if (::timerfd_settime(m_timerFD, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &value, nullptr) != 0)
        QKLog(QStringLiteral("Unable to arm the midnight timer:  %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void LGRClockWatch::timerFired()
{
    // Either the time came (8 bytes of expirations) or the clock was set (ECANCELED): both are a reason to look.
    uint64_t expirations = 0;
    const ssize_t got = ::read(m_timerFD, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    systemTimeChange();
}

void LGRClockWatch::timeZoneFileChanged()
{
    // The file is usually replaced, not written, which ends the watch: watch the new one.
    if (!m_watcher->files().contains(m_timeZoneFile) && QFileInfo::exists(m_timeZoneFile))
        m_watcher->addPath(m_timeZoneFile);
    systemTimeChange();
}
