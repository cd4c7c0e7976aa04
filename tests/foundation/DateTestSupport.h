#pragma once

#include "platform/LWClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <ctime>

// Scoped settings for the date tests: the system time zone, the default locale and the clock, each put back as it
// was when the scope ends.
namespace datetest {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_oldZone(qgetenv("TZ"))
    {
        set(zone);
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_oldZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void set(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_hadZone;
    QByteArray m_oldZone;
};

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale)
        : m_old(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(m_old); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_old;
};

class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& moment) { LWClock::setFixedNow(moment); }
    ~ScopedClock() { LWClock::setFixedNow(std::nullopt); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// A local wall-clock moment in the current zone.
inline QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

} // namespace datetest
