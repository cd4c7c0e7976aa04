/*
 * Looks a key up in the system-wide settings or in an in-memory map; once that map holds anything
 * it replaces the file entirely, so a key missing from it reads as an empty string.
 */
#include "preferences/sheets/LGRDeploymentSettings.h"

#include <QSettings>

namespace {

QVariantMap& overrides()
{
    static QVariantMap values;
    return values;
}

} // namespace

namespace LGRDeploymentSettings {

QString value(const QString& key)
{
    if (!overrides().isEmpty())
        return overrides().value(key).toString();
    QSettings settings(
        QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Orlix Software, Inc."), QStringLiteral("Ledgerwick Deployment"));
    return settings.value(key).toString();
}

void setOverrides(const QVariantMap& values)
{
    overrides() = values;
}

} // namespace LGRDeploymentSettings
