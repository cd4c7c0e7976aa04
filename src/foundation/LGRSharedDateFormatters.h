#pragma once

#include "foundation/QKDateFormatter.h"

#include <QString>
#include <memory>

// The two formatters that write the dates of registers, lists, printouts and reports, kept for the process: one for
// dates and one for dates with a time of day. Gregorian calendar, system time zone, the locale current when they are
// made. The application releases and rebuilds them when the language and region settings or the date-format
// preference change. A caller that keeps a formatter keeps a working one; a rebuild affects later requests.

// The shared date formatter; made in the short date style when there is none.
std::shared_ptr<QKDateFormatter> LGRSharedDateFormatter();

// Replaces the shared date formatter with a new one in the short date style, or with the pattern when one is given
// (a null or empty pattern counts as none); answers it.
std::shared_ptr<QKDateFormatter> LGRRebuildSharedDateFormatter(const QString& pattern = QString());

// Forgets the shared date formatter; the next request makes a new one.
void LGRReleaseSharedDateFormatter();

// The same for the shared date-and-time formatter (short date and short time styles).
std::shared_ptr<QKDateFormatter> LGRSharedDateTimeFormatter();
std::shared_ptr<QKDateFormatter> LGRRebuildSharedDateTimeFormatter(const QString& pattern = QString());
void LGRReleaseSharedDateTimeFormatter();

// Lets go of the shared date and date-and-time formatters and, for the date format preference 0 (short) or 5 (long),
// makes them again at once in the current locale's style of that length (the date-and-time one with a short time);
// for any other value they are made on first use.
void LGRApplyDateFormatPreference(int dateFormat);

// The date as the shared date formatter writes it under the date format preference 0 or 5 in the current locale: the
// preferences' samples show what the registers will show. Any other value writes the short style.
QString LGRDateStringForDateFormatPreference(const QDate& date, int dateFormat);

// The patterns of the current locale's styles, in the Gregorian calendar.
QString LGRShortDateFormat();
QString LGRLongDateFormat();
QString LGRShortDateTimeFormat();
QString LGRLongDateShortTimeFormat();

// The kit's own copy of LGRShortDateFormat.
QString QKShortDateFormat();
