#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Which locale's field order and separators the date fields use: the user's short date format renders a fixed day
// (2023-04-01), and the text is looked up in a table of the texts every locale renders, shipped as the resource
// "Date Format Locales.plist" under the system's version.
namespace VELMDateFormatLocales {

// The reference day every format is tried on.
QDate referenceDay();

// The table of this system: rendered text of the reference day → {"localeIdentifier", "dateFormat"}, the first
// locale (by name) to render each text; under the running system's version string.
QVariantMap cacheDateFormatLocales();

// The table for the running system from a file's contents: the key of the same major version; none when the file
// is missing, unreadable, or holds no key for this system.
std::optional<QVariantMap> tableForRunningSystem(const QVariantMap& file);
std::optional<QVariantMap> loadShippedTable();

// The locale whose rendering of the reference day matches the user's format, trying the format and five variants
// (four-digit year; "/" separators; one- and two-digit day and month); the fallback when none matches.
QString localeIdentifierForDateFormat(const QString& format, const QVariantMap& table, const QString& fallback);

// The identifier every date field uses now (computed from the system locale and the shipped table, once).
QString dateFormatLocaleIdentifier();
// The shipped entry's date format for that identifier; the locale's own short format with a four-digit year when
// the table has none.
QString dateFormatForLocaleIdentifier(const QString& identifier);

} // namespace VELMDateFormatLocales
