/*
 * Builds each path from a few base folders that Qt reports, adding the fixed folder names one
 * level at a time. The functions call each other, so the preferences and backups follow the
 * application's folder, which follows the maker's folder. No path is cached: each call asks Qt
 * again.
 */
#include "platform/LWApplicationFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace LWApplicationFolders {

namespace {

// cleanPath also removes doubled and trailing slashes, so a base folder may end in a slash without
// changing the result.
QString joined(const QString& folder, const char* name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + QString::fromUtf8(name));
}

} // namespace

QString homeFolder()
{
    return QDir::cleanPath(QDir::homePath());
}

QString applicationSupportFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString makerApplicationSupportFolder()
{
    return joined(applicationSupportFolder(), makerName);
}

QString applicationApplicationSupportFolder()
{
    return joined(makerApplicationSupportFolder(), applicationFolderName);
}

QString temporaryItemsFolder()
{
    return joined(makerApplicationSupportFolder(), "Temporary Items");
}

QString backupsFolder()
{
    return joined(applicationApplicationSupportFolder(), "Backups");
}

QString preferencesFilePath()
{
    return joined(applicationApplicationSupportFolder(), "Ledgerwick 2 Preferences");
}

QString cachesFolder()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Joined in two steps, maker and then application, to mirror the layout of the data folder.
    return joined(joined(caches, makerName), applicationFolderName);
}

QString runtimeFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

} // namespace LWApplicationFolders
