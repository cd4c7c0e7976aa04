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
    return static_cast<double>(referenceDate().msecsTo(now())) / 1000.0;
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
