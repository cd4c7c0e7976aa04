/*
 * Picks the locale whose way of writing dates matches the user's short date format. Formats are
 * compared by their output: each renders one reference day, and the resulting text is the key into
 * a table that names a locale. cacheDateFormatLocales builds such a table from the locales Qt
 * knows, under the system's version string, and tableForRunningSystem takes the part for the
 * running major version out of a map of that shape. dateFormatLocaleIdentifier joins loading and
 * lookup and keeps its answer for the life of the process.
 */
#include "interface/controls/VELMDateFormatLocales.h"

#include "foundation/QKDateFormats.h"
#include "foundation/QKLog.h"
#include "foundation/QKVersions.h"
#include "platform/LWBundle.h"
#include "platform/LWPropertyList.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace VELMDateFormatLocales {

QDate referenceDay()
{
    // Day and month differ and have one digit each, so the text reveals both field order and zero
    // padding: M/d/yyyy gives 4/1/2023, d/M/yyyy gives 1/4/2023 and dd/MM/yyyy gives 01/04/2023.
    // Another day would no longer match the keys of tables already made.
    return QDate(2023, 4, 1);
}

namespace {

QString fourDigitYearFormat(const QLocale& locale)
{
    return QKDateFormatFromPattern(locale.dateFormat(QLocale::ShortFormat), QString(), QString(), QStringLiteral("yyyy"));
}

// Language, script and territory, so the identifier names exactly this locale ("sr_Latn_RS", not "sr_RS").
QString fullIdentifier(const QLocale& locale)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLocale::languageToCode(locale.language()), QLocale::scriptToCode(locale.script()),
            QLocale::territoryToCode(locale.territory()));
}

} // namespace

QVariantMap cacheDateFormatLocales()
{
    QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // The first locale to produce a text keeps it, so this sort decides which identifier wins;
    // without it the table would depend on the order in which Qt lists its locales.
    std::sort(locales.begin(), locales.end(),
        [](const QLocale& a, const QLocale& b) { return fullIdentifier(a) < fullIdentifier(b); });
    QVariantMap table;
    for (const QLocale& locale : locales) {
        const QString format = fourDigitYearFormat(locale);
        const QString text = locale.toString(referenceDay(), format);
        if (text.isEmpty() || table.contains(text))
            continue;
        table.insert(text, QVariantMap {{QStringLiteral("localeIdentifier"), fullIdentifier(locale)},
                               {QStringLiteral("dateFormat"), format}});
    }
    QKLog(QStringLiteral("Time to cache dateFormatLocales:  %1 locales").arg(table.size()));
    return QVariantMap {{QKOperatingSystemVersionString(), table}};
}

std::optional<QVariantMap> tableForRunningSystem(const QVariantMap& file)
{
    const QKOperatingSystemVersionRecord running = QKOperatingSystemVersion();
    // The map is walked in ascending key order, so of several keys with the running major version
    // the first whose value is a map is taken.
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        if (QKVersionFromString(it.key()).majorVersion == running.majorVersion
            && it.value().typeId() == QMetaType::QVariantMap)
            return it.value().toMap();
    }
    return std::nullopt;
}

std::optional<QVariantMap> loadShippedTable()
{
    const QString path = LWBundle::pathForResource(QStringLiteral("Date Format Locales"), QStringLiteral("plist"));
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QVariantMap> file = LWPropertyList::dictionaryFromFile(path, LWPropertyList::Strict);
    return file ? tableForRunningSystem(*file) : std::nullopt;
}

QString localeIdentifierForDateFormat(const QString& format, const QVariantMap& table, const QString& fallback)
{
    const QString yyyy = QStringLiteral("yyyy");
    const QString slash = QStringLiteral("/");
    // The first hit ends the search, so the order matters: the user's own digits and separators
    // are tried before replaced ones.
    const QString candidates[] = {
        QKDateFormatFromPattern(format, QString(), QString(), yyyy),
        QKDateFormatFromPattern(format, QString(), QString(), yyyy, slash),
        QKDateFormatFromPattern(format, QStringLiteral("d"), QStringLiteral("M"), yyyy),
        QKDateFormatFromPattern(format, QStringLiteral("dd"), QStringLiteral("MM"), yyyy),
        QKDateFormatFromPattern(format, QStringLiteral("d"), QStringLiteral("M"), yyyy, slash),
        QKDateFormatFromPattern(format, QStringLiteral("dd"), QStringLiteral("MM"), yyyy, slash),
    };
    const QLocale c = QLocale::c();
    for (const QString& candidate : candidates) {
        const QString text = c.toString(referenceDay(), candidate);
        // A text the table lacks gives an empty map and then an empty identifier, which moves the
        // search on to the next candidate.
        const QVariantMap entry = table.value(text).toMap();
        const QString identifier = entry.value(QStringLiteral("localeIdentifier")).toString();
        if (!identifier.isEmpty())
            return identifier;
    }
    return fallback;
}

QString dateFormatLocaleIdentifier()
{
    // Worked out on the first call only; a system locale changed later is not noticed until the
    // program starts again.
    static const QString identifier = [] {
        const QLocale system = QLocale::system();
        const std::optional<QVariantMap> table = loadShippedTable();
        if (!table) {
            QKLog(QStringLiteral("Using default current locale (%1) for date formats").arg(system.name()));
            return system.name();
        }
        const QString found
            = localeIdentifierForDateFormat(system.dateFormat(QLocale::ShortFormat), *table, system.name());
        QKLog(QStringLiteral("dateFormatLocaleIdentifier is now %1").arg(found));
        return found;
    }();
    return identifier;
}

QString dateFormatForLocaleIdentifier(const QString& identifier)
{
    return fourDigitYearFormat(QLocale(identifier));
}

} // namespace VELMDateFormatLocales
