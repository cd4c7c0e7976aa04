#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The desktop's own settings for language, region and formats, which the preferences sheet's date tab points to:
// dates and numbers follow them, not a setting of this application.
struct LGRSystemLanguageSettings {
    QString name;      // what the desktop calls them, e.g. "Region & Language"
    QString program;   // the settings program, as found on the search path
    QStringList arguments;

    // The settings of the desktop named as in XDG_CURRENT_DESKTOP (a colon-separated list, first match wins), when
    // its settings program is installed; findExecutable answers a program's path or an empty text.
    static std::optional<LGRSystemLanguageSettings> find(
        const QString& currentDesktop, const std::function<QString(const QString&)>& findExecutable);
    // Those of this session's desktop.
    static std::optional<LGRSystemLanguageSettings> current();

    // Starts the settings program without waiting for it; false when it could not be started.
    bool open() const;
};
