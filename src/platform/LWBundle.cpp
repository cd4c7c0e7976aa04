/*
 * Finds resource files by trying a list of folders in order, and answers the application's names
 * and versions. The list is built anew on each lookup, so a changed environment variable takes
 * effect at once. Names and versions come from QCoreApplication where it has them and from fixed
 * values otherwise.
 */
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace LWBundle {

QStringList resourceFolders()
{
    QStringList folders;
    for (const char* variable : { "LEDGERWICK_BUILD_RESOURCES", "LEDGERWICK_RESOURCES" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            folders << value;
    }
    // applicationDirPath needs an application object; without one, the two folders beside the
    // executable are left out.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty()) {
        folders << appDir + QStringLiteral("/resources");
        folders << QDir::cleanPath(appDir + QStringLiteral("/../share/ledgerwick"));
    }
    folders << QStringLiteral(LW_BUILD_RESOURCES_DIR) << QStringLiteral(LW_SOURCE_RESOURCES_DIR);
    // Keeps the first of equal entries, so the order of the search does not change.
    folders.removeDuplicates();
    return folders;
}

QString pathForResource(const QString& name, const QString& type)
{
    if (name.isEmpty())
        return QString();
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    for (const QString& folder : resourceFolders()) {
        const QString candidate = folder + QLatin1Char('/') + fileName;
        // The first match wins, so a file in an earlier folder hides one of the same name in a
        // later folder.
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

QString bundleIdentifier()
{
    return QStringLiteral("com.orlix.ledgerwick");
}

QString executableName()
{
    return QStringLiteral("Ledgerwick");
}

QString bundleName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? executableName() : name;
}

QString nameWithoutVersion()
{
    const QString name = bundleName();
    const QString major = shortVersionString().section(QLatin1Char('.'), 0, 0);
    // The space belongs to the suffix: with version 2.0.0, "Ledgerwick 2" becomes "Ledgerwick",
    // while "Ledgerwick 12" stays whole. The size test below keeps a name that is nothing but the
    // suffix from becoming empty.
    const QString suffix = QLatin1Char(' ') + major;
    return !major.isEmpty() && name.size() > suffix.size() && name.endsWith(suffix) ? name.chopped(suffix.size())
                                                                                    : name;
}

QString shortVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("2.0.0") : version;
}

QString buildVersion()
{
    return QStringLiteral("1200");
}

} // namespace LWBundle
