/*
 * Maps the running desktop to the program that edits its language and region settings, and starts
 * that program. desktops() holds the fixed table; find() walks the session's desktop names against
 * it and takes the first entry whose program is found; current() feeds find() the real environment
 * and search path. open() then launches the result.
 */
#include "app/sheets/LGRSystemLanguageSettings.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

struct Desktop {
    const char* name; // as XDG_CURRENT_DESKTOP spells it, compared without regard to case
    // Source text, translated by find() at lookup, so the table is not tied to one language.
    const char* settingsName;
    const char* program;
    QStringList arguments;
};

// The context given to QT_TRANSLATE_NOOP has to equal the one find() passes to translate(), or the
// translations would not be found.
QList<Desktop> desktops()
{
    return {
        { "GNOME", QT_TRANSLATE_NOOP("LGRSystemLanguageSettings", "Region & Language"), "gnome-control-center",
            { QStringLiteral("region") } },
        { "Unity", QT_TRANSLATE_NOOP("LGRSystemLanguageSettings", "Region & Language"), "gnome-control-center",
            { QStringLiteral("region") } },
        { "KDE", QT_TRANSLATE_NOOP("LGRSystemLanguageSettings", "Region & Language"), "systemsettings",
            { QStringLiteral("kcm_regionandlang") } },
        { "Cinnamon", QT_TRANSLATE_NOOP("LGRSystemLanguageSettings", "Languages"), "cinnamon-settings",
            { QStringLiteral("language") } },
        { "MATE", QT_TRANSLATE_NOOP("LGRSystemLanguageSettings", "Language Support"), "gnome-language-selector", {} },
        { "XFCE", QT_TRANSLATE_NOOP("LGRSystemLanguageSettings", "Language Support"), "gnome-language-selector", {} },
    };
}

} // namespace

std::optional<LGRSystemLanguageSettings> LGRSystemLanguageSettings::find(
    const QString& currentDesktop, const std::function<QString(const QString&)>& findExecutable)
{
    const QList<Desktop> known = desktops();
    // "ubuntu:GNOME" is tried as "ubuntu", which matches no entry, then as "GNOME".
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const Desktop& candidate : known) {
            if (desktop.trimmed().compare(QLatin1String(candidate.name), Qt::CaseInsensitive) != 0)
                continue;
            const QString path = findExecutable ? findExecutable(QString::fromLatin1(candidate.program)) : QString();
            // A matching desktop without its program does not end the search: later names still
            // get their turn.
            if (path.isEmpty())
                continue;
            return LGRSystemLanguageSettings {
                QCoreApplication::translate("LGRSystemLanguageSettings", candidate.settingsName), path,
                candidate.arguments };
        }
    }
    return std::nullopt;
}

std::optional<LGRSystemLanguageSettings> LGRSystemLanguageSettings::current()
{
    return find(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        [](const QString& program) { return QStandardPaths::findExecutable(program); });
}

bool LGRSystemLanguageSettings::open() const
{
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}
