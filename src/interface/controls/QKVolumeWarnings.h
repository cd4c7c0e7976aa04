#pragma once

#include <QString>

// Warnings before a document is opened from, or placed on, a volume that does not keep this system's own file
// metadata (a FAT or NTFS disk, an SMB or other network share). Each kind of location warns until the user turns
// its warning off; the defaults count how often it was shown (−1: never again).
namespace QKVolumeWarnings {

enum class Kind { FileSystem, SMB, FileSharing };

// Local volumes are the file-system kind; of network volumes "cifs", "smb3" and "smbfs" are SMB, the rest file
// sharing.
Kind kindForVolume(bool isLocal, const QString& fileSystemType);
Kind kindOfItemAtPath(const QString& path);
QString defaultsKey(Kind kind);
// The HTML message; the volume's name and format are escaped, so markup in a name shows as text.
QString message(Kind kind, const QString& volumeName, const QString& formatDescription);

// The alert for a location of the kind; true when the user chose the second button ("Open Anyway" or "Continue").
bool confirm(Kind kind, const QString& volumeName, const QString& formatDescription, const QString& statement,
    const QString& firstButton, const QString& secondButton);

} // namespace QKVolumeWarnings

// True to open the document where it is, false when the user wants it moved.
bool QKConfirmOpenDocumentLocationFilesystem(const QString& documentPath);
// True to go on with the chosen location, false to choose another.
bool QKConfirmDocumentLocationFilesystem(const QString& path);
