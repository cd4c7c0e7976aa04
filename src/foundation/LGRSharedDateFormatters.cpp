/*
 * Keeps one shared date formatter and one shared date-time formatter, made on first request and
 * replaced or dropped on demand. One mutex guards both pointers. Callers receive shared ownership,
 * so a rebuild or release affects later requests while earlier holders keep the old object. The
 * format functions supply locale patterns, which the preference function feeds into the rebuilds.
 */
#include "foundation/LGRSharedDateFormatters.h"

#include <mutex>

namespace {

std::mutex sharedMutex;
std::shared_ptr<QKDateFormatter> sharedDateFormatter;
std::shared_ptr<QKDateFormatter> sharedDateTimeFormatter;

// The default locale is read here, at creation, so a cached formatter does not pick up a later
// change of it until it is rebuilt or released. An empty pattern leaves the format to the styles.
std::shared_ptr<QKDateFormatter> made(QKDateFormatter::Style timeStyle, const QString& pattern)
{
    auto formatter = std::make_shared<QKDateFormatter>(QKDateFormatter::ShortStyle, timeStyle, QLocale());
    if (!pattern.isEmpty())
        formatter->setDateFormat(pattern);
    return formatter;
}

} // namespace

std::shared_ptr<QKDateFormatter> LGRSharedDateFormatter()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedDateFormatter)
        sharedDateFormatter = made(QKDateFormatter::NoStyle, QString());
    return sharedDateFormatter;
}

std::shared_ptr<QKDateFormatter> LGRRebuildSharedDateFormatter(const QString& pattern)
{
    std::lock_guard lock(sharedMutex);
    sharedDateFormatter = made(QKDateFormatter::NoStyle, pattern);
    return sharedDateFormatter;
}

// The next request makes a fresh formatter from the styles, without any pattern set earlier.
void LGRReleaseSharedDateFormatter()
{
    std::lock_guard lock(sharedMutex);
    sharedDateFormatter.reset();
}

std::shared_ptr<QKDateFormatter> LGRSharedDateTimeFormatter()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedDateTimeFormatter)
        sharedDateTimeFormatter = made(QKDateFormatter::ShortStyle, QString());
    return sharedDateTimeFormatter;
}

std::shared_ptr<QKDateFormatter> LGRRebuildSharedDateTimeFormatter(const QString& pattern)
{
    std::lock_guard lock(sharedMutex);
    sharedDateTimeFormatter = made(QKDateFormatter::ShortStyle, pattern);
    return sharedDateTimeFormatter;
}

void LGRReleaseSharedDateTimeFormatter()
{
    std::lock_guard lock(sharedMutex);
    sharedDateTimeFormatter.reset();
}

QString LGRShortDateFormat()
{
    return QKDateFormatter::dateFormatForStyles(QKDateFormatter::ShortStyle, QKDateFormatter::NoStyle, QLocale());
}

QString LGRLongDateFormat()
{
    return QKDateFormatter::dateFormatForStyles(QKDateFormatter::LongStyle, QKDateFormatter::NoStyle, QLocale());
}

QString LGRShortDateTimeFormat()
{
    return QKDateFormatter::dateFormatForStyles(QKDateFormatter::ShortStyle, QKDateFormatter::ShortStyle, QLocale());
}

QString LGRLongDateShortTimeFormat()
{
    return QKDateFormatter::dateFormatForStyles(QKDateFormatter::LongStyle, QKDateFormatter::ShortStyle, QLocale());
}

// 0 selects the short patterns and 5 the long ones; any other value leaves both caches empty, to
// be refilled from the styles on request. The mutex must not be held here, since each call below
// locks it and it is not recursive.
void LGRApplyDateFormatPreference(int dateFormat)
{
    LGRReleaseSharedDateFormatter();
    LGRReleaseSharedDateTimeFormatter();
    if (dateFormat == 0) {
        LGRRebuildSharedDateFormatter(LGRShortDateFormat());
        LGRRebuildSharedDateTimeFormatter(LGRShortDateTimeFormat());
    } else if (dateFormat == 5) {
        LGRRebuildSharedDateFormatter(LGRLongDateFormat());
        LGRRebuildSharedDateTimeFormatter(LGRLongDateShortTimeFormat());
    }
}

// Uses a formatter of its own and leaves the shared ones untouched. Any preference other than 5
// gives the short form.
QString LGRDateStringForDateFormatPreference(const QDate& date, int dateFormat)
{
    const QString pattern = dateFormat == 5 ? LGRLongDateFormat() : LGRShortDateFormat();
    // Noon keeps clear of midnight, an hour that some time zones skip when daylight saving starts.
    return made(QKDateFormatter::NoStyle, pattern)->stringFromDate(QDateTime(date, QTime(12, 0)));
}

QString QKShortDateFormat()
{
    return LGRShortDateFormat();
}
