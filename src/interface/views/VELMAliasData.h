#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// Alias records: a small record of a file (its path, and the device and file number of what was there) that finds
// the file again after it was moved or renamed nearby. The shell's recent documents keep the same record, so one
// format serves both. The data may come back from the user's settings: it is read as untrusted input.

struct VELMAliasRecord {
    QString path;
    quint64 device = 0;
    quint64 fileNumber = 0;
};

// The record of what is at the path; none for an empty or relative path or a path where nothing exists.
std::optional<QByteArray> VELMAliasDataFromPath(const QString& path);
// The same for a local file URL; none for any other URL.
std::optional<QByteArray> VELMAliasDataFromURL(const QUrl& url);
// Where the file is now: the recorded path while the same file is there; else the same file found by its device and
// file number in the recorded folder or up to two folders above it (searched a few levels deep, links not followed);
// else the recorded path while something still exists there (a document saved by replacing its file); else none.
std::optional<QString> VELMPathFromAliasData(const QByteArray& data);
std::optional<QUrl> VELMURLFromAliasData(const QByteArray& data);

// The record's fields; none for data that is not a record.
std::optional<VELMAliasRecord> VELMAliasRecordFromData(const QByteArray& data);
// Whether the recorded file itself (same device and file number) is at the recorded path.
bool VELMAliasRecordIsAtItsPath(const VELMAliasRecord& record);
