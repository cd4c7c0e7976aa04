#pragma once

#include <QString>
#include <cstdint>

// Date-format pattern functions. They keep a pattern's order of day, month and year and its separator while choosing
// the width of each field, for the importers, the register's print view and the typed date field. A null QString
// stands for "none" among the field and separator arguments.

// The pattern's order and its first character that is neither a letter nor a digit ("/" when there is none), with
// the given fields; a missing one is "d", "M" or "yy". The day is found at the first "d", the month at the first "M"
// or "L", the year at the first "y", "Y" or "u".
QString LGRDateFormatWithFields(const QString& pattern, const QString& day = QString(),
    const QString& month = QString(), const QString& year = QString());

// The pattern's order and separator with one- or two-digit day and month and a two-digit year ("dd.MM.yyyy" gives
// "d.M.yy").
QString LGRTwoDigitYearDateFormat(const QString& pattern);

// The pattern's order and separator run (as ". " in "d. MMMM yyyy") with the given fields, or else the pattern's own
// run of "d", "M" or "y", or else "d", "M" or "yy". Only "d", "M" and "y" count as field letters here.
QString QKDateFormatFromPattern(const QString& pattern, const QString& day = QString(),
    const QString& month = QString(), const QString& year = QString(), const QString& separator = QString());

// The month a text names: its integer value when that is 1 to 12, else the position (1 to 12) of the current
// locale's abbreviated month name, then full month name, that equals it ignoring case; else 0.
int32_t QKMonthNumberFromName(const QString& text);
