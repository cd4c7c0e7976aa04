#include "platform/LWClock.h"

#include <QTimeZone>
#include <mutex>

namespace LWClock {

namespace {
std::mutex clockMutex;
std::optional<QDateTime> fixedMoment;
} // namespace

QDateTime now()
{
    std::lock_guard lock(clockMutex);
    if (fixedMoment)
        return fixedMoment->toLocalTime();
    return QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

double timeIntervalSinceReferenceDate()
{
    // Time stamps need no time zone: reading the clock as UTC milliseconds spares the local-time conversion (and the
    // C library's check of the zone file behind it), which records made by the thousand would otherwise pay each.
    constexpr qint64 referenceMSecsSinceEpoch = 978307200000; // 2001-01-01T00:00:00Z
    qint64 msecs;
    {
        std::lock_guard lock(clockMutex);
        msecs = fixedMoment ? fixedMoment->toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    }
    return static_cast<double>(msecs - referenceMSecsSinceEpoch) / 1000.0;
}

void setFixedNow(std::optional<QDateTime> moment)
{
    std::lock_guard lock(clockMutex);
    fixedMoment = std::move(moment);
}

void advance(qint64 milliseconds)
{
    std::lock_guard lock(clockMutex);
    if (fixedMoment)
        fixedMoment = fixedMoment->addMSecs(milliseconds);
}

} // namespace LWClock
