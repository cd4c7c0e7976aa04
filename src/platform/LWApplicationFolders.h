#pragma once

#include <QString>

// Where the application keeps its own files, by the names the program has always used, placed in the XDG folders:
// the platform's "~/Library/Application Support" is $XDG_DATA_HOME (normally ~/.local/share). These functions only
// answer paths (absolute, without a trailing slash); making the folders is the caller's job.
namespace LWApplicationFolders {

// The maker's and the application's folder names. Fixed, not taken from QCoreApplication, so that every program of
// the maker (the error reporter too) finds the same folders.
inline constexpr const char* makerName = "Orlix Software, Inc.";
inline constexpr const char* applicationFolderName = "Ledgerwick 2";

// The user's home folder.
QString homeFolder();

// $XDG_DATA_HOME: the user's Application Support folder.
QString applicationSupportFolder();

// "<Application Support>/Orlix Software, Inc.": the maker's folder (made with permissions 0700 by its maker).
QString makerApplicationSupportFolder();

// "<Application Support>/Orlix Software, Inc./Ledgerwick 2": the application's own folder (preferences, backups).
QString applicationApplicationSupportFolder();

// "<maker's folder>/Temporary Items": holds each running process's temporary folder.
QString temporaryItemsFolder();

// "<application's folder>/Backups": the automatic backups.
QString backupsFolder();

// "<application's folder>/Ledgerwick 2 Preferences": the preferences property list.
QString preferencesFilePath();

// "$XDG_CACHE_HOME/Orlix Software, Inc./Ledgerwick 2": files that may be thrown away.
QString cachesFolder();

// $XDG_RUNTIME_DIR (Qt's fallback when it is unset or unusable): sockets and locks of the running session.
QString runtimeFolder();

} // namespace LWApplicationFolders
