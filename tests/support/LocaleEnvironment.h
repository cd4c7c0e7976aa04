#pragma once

// The locale variables of the environment set for a test and put back after it, so a test reads the region it names
// whatever locale the machine running it has.

#include <QByteArray>
#include <QList>
#include <QPair>

#include <initializer_list>
#include <optional>

namespace lwtest {

class LocaleEnvironment {
public:
    // Every locale variable is cleared first; then each pair given is set ({"LANG", "en_GB.UTF-8"}).
    LocaleEnvironment(std::initializer_list<QPair<const char*, const char*>> values)
    {
        for (const char* name : names) {
            m_saved.append({ name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt });
            qunsetenv(name);
        }
        for (const auto& [name, value] : values)
            qputenv(name, value);
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr const char* names[]
        = { "LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LC_PAPER", "LC_MESSAGES", "LANG", "LANGUAGE" };
    QList<QPair<const char*, std::optional<QByteArray>>> m_saved;
};

} // namespace lwtest
