#pragma once

#include "foundation/QKError.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <sys/types.h>

class QDir;

// The file manager's questions about items, volumes and folders. Volume facts come from statfs and
// /proc/self/mountinfo: the type name is the kernel's ("ext4", "btrfs", "vfat", "cifs", "nfs", ...), the volume of
// an item is the mount point that holds it.
namespace QKNSFileManagerAdditions {

// Access and kind.
bool isAccessibleFileAtPath(const QString& path); // may read and write (access mode 6)
bool isAccessibleFileAtPathMode(const QString& path, int mode); // access(2) modes: 4 read, 2 write, 1 execute
bool isDirectoryAtPath(const QString& path);
QString permissionsDescriptionOfItemAtPath(const QString& path); // "rwa", "r-a", "---", ...
// Makes a folder and every missing folder above it readable by its owner alone (0700), as every folder that holds
// the user's data is made. Folders already there stay as they are. false with the system's reason (the path that failed
// and its error) when a folder cannot be made or a file is in the way.
bool createPrivateDirectoryAtPath(const QString& path, QString* reason = nullptr);

// Volumes and file systems.
QString volumeOfItemAtPath(const QString& path); // the mount point holding the item (or its nearest existing folder)
QString volumeOfItemAtURL(const QUrl& url);
QString fileSystemTypeOfItemAtPath(const QString& path); // empty (and logged) when nothing can be learnt
// Tests make a folder seem to lie on another kind of volume: the hook answers a type name for a path, or none to let
// the system say. Every question about a volume's type and locality asks it first. None installed: the system alone.
using FileSystemTypeHook = std::function<std::optional<QString>(const QString& path)>;
void setFileSystemTypeHook(FileSystemTypeHook hook);
bool fileSystemTypeOfItemAtPathIsAppleNative(const QString& path);
bool volumeOfItemAtPathIsLocal(const QString& path);
bool volumeOfItemAtPathHasUniqueID(const QString& path);
QString fileSystemBSDDeviceOfItemAtPath(const QString& path);
QString fileSystemFormatDescriptionOfItemAtPath(const QString& path);
QString fileSystemFormatDescriptionOfItemAtURL(const QUrl& url);
bool fileReferencedAtPathIsTheSameFileReferencedAtPath(const QString& path, const QString& otherPath);
// Whether the volume holding the item (or its nearest existing folder) is mounted read-only (statvfs's ST_RDONLY):
// nothing there can be written, whatever the permissions say. Tests may answer for the system: the hook gives a
// path's answer, or none to let the system say.
bool volumeOfItemAtPathIsReadOnly(const QString& path);
using ReadOnlyVolumeHook = std::function<std::optional<bool>(const QString& path)>;
void setReadOnlyVolumeHook(ReadOnlyVolumeHook hook);
bool fileReferencedByURLIsTheSameFileReferencedByURL(const QUrl& url, const QUrl& otherURL);

// Whether a file-system type keeps this system's own metadata, so that plain copies and renames are safe there:
// the local Linux file systems, and the names the documents' older home used ("apfs", "hfs", "afpfs", and
// "smbfs" of subtype 4 or 6).
bool fileSystemTypeIsAppleNative(const QString& type, uint32_t subtype = 0);
// FAT volumes ("msdos", "vfat"), where replacing an item must go through moving the old one aside.
bool fileSystemTypeIsMSDOS(const QString& type);
bool fileSystemTypeIsNetwork(const QString& type);

// Listings.
std::optional<QStringList> subpathsOfDirectoryAtPathReturnAbsolutePaths(
    const QString& folder, bool absolute, QKError* error = nullptr);
QStringList contentsOfDirectoryAtPathReturnAbsolutePaths(
    const QString& folder, bool absolute, QKError* error = nullptr);
QStringList visibleContentsOfDirectoryAtPathReturnAbsolutePaths(const QString& folder, bool absolute);
// The path of the entry among names in folder that is the item of this identity (lstat's device and file number),
// found after a rename moved it; empty when none is, or when the identity is unknown (file number 0).
QString entryWithIdentity(const QDir& folder, const QStringList& names, dev_t device, ino_t fileNumber);

struct QKDirectoryEntry {
    QString path;
    bool isDirectory = false;
};
// Every entry readdir gives, "." and ".." included; nothing when the folder cannot be opened.
std::optional<QList<QKDirectoryEntry>> readdirContentsOfDirectoryAtPath(const QString& folder);
// Removes "._name" files whose "name" is missing; the others stay.
void removeOrphanedAppleDoubleFilesInDirectoryAtPath(const QString& folder);
// The same two for a folder's file URL.
inline std::optional<QList<QKDirectoryEntry>> readdirContentsOfDirectoryAtURL(const QUrl& folder)
{
    return readdirContentsOfDirectoryAtPath(folder.toLocalFile());
}
inline void removeOrphanedAppleDoubleFilesInDirectoryAtURL(const QUrl& folder)
{
    removeOrphanedAppleDoubleFilesInDirectoryAtPath(folder.toLocalFile());
}

// Diagnostics written through the log.
void logDebugInfoForFileAtPath(const QString& path);

} // namespace QKNSFileManagerAdditions
