#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

// The names of the hooks not installed, from a list of (installed, name) pairs: what a holder of hooks answers when
// asked which of them the assembled program left empty.
inline QStringList QKMissingHooks(std::initializer_list<std::pair<bool, const char*>> hooks)
{
    QStringList missing;
    for (const auto& [installed, name] : hooks)
        if (!installed)
            missing << QString::fromLatin1(name);
    return missing;
}
