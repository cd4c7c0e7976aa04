#include "interface/views/VELMAliasData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <sys/stat.h>

namespace {

constexpr char magic[] = "lwbookmark1";
constexpr qsizetype maximumSize = 16 * 1024;
// How far the search for a moved file goes: folders above the recorded one, levels below each, entries looked at.
constexpr int foldersUp = 2;
constexpr int levelsDown = 3;
constexpr int maximumEntries = 20000;

// Absolute in the file system itself: Qt also counts a ":" resource path as absolute, which the system calls would
// take relative to the working folder.
bool isFileSystemAbsolute(const QString& path)
{
    return path.startsWith(QLatin1Char('/'));
}

// What a path names, links followed (as the record was made).
bool statPath(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The entry itself: the search never follows a link.
bool lstatPath(const QString& path, struct stat& info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool sameFile(const struct stat& info, const VELMAliasRecord& record)
{
    return static_cast<quint64>(info.st_dev) == record.device && static_cast<quint64>(info.st_ino) == record.fileNumber;
}

// Looks for the record's file below the folder, breadth first, without following links or leaving the device.
std::optional<QString> findBelow(const QString& folder, const VELMAliasRecord& record, int& budget)
{
    QList<QString> level { folder };
    for (int depth = 0; depth <= levelsDown && !level.isEmpty() && budget > 0; ++depth) {
        QList<QString> next;
        for (const QString& dir : level) {
            const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& name : names) {
                if (--budget < 0)
                    return std::nullopt;
                const QString path = QDir(dir).filePath(name);
                struct stat info {};
                if (!lstatPath(path, info))
                    continue;
                if (sameFile(info, record))
                    return path;
                if (S_ISDIR(info.st_mode) && static_cast<quint64>(info.st_dev) == record.device)
                    next.append(path);
            }
        }
        level = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<VELMAliasRecord> VELMAliasRecordFromData(const QByteArray& data)
{
    if (data.size() > maximumSize)
        return std::nullopt;
    const QList<QByteArray> parts = data.split('\n');
    if (parts.size() != 4 || parts[0] != magic)
        return std::nullopt;
    bool deviceOK = false;
    bool numberOK = false;
    VELMAliasRecord record;
    record.device = parts[1].toULongLong(&deviceOK);
    record.fileNumber = parts[2].toULongLong(&numberOK);
    record.path = QString::fromUtf8(QByteArray::fromBase64(parts[3], QByteArray::AbortOnBase64DecodingErrors));
    if (!deviceOK || !numberOK || !isFileSystemAbsolute(record.path) || record.path.contains(QChar::Null))
        return std::nullopt;
    return record;
}

bool VELMAliasRecordIsAtItsPath(const VELMAliasRecord& record)
{
    struct stat info {};
    return statPath(record.path, info) && sameFile(info, record);
}

std::optional<QByteArray> VELMAliasDataFromPath(const QString& path)
{
    if (!isFileSystemAbsolute(path))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    struct stat info {};
    if (!statPath(clean, info))
        return std::nullopt;
    return QByteArray(magic) + '\n' + QByteArray::number(static_cast<quint64>(info.st_dev)) + '\n'
        + QByteArray::number(static_cast<quint64>(info.st_ino)) + '\n' + clean.toUtf8().toBase64();
}

std::optional<QByteArray> VELMAliasDataFromURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    return VELMAliasDataFromPath(url.toLocalFile());
}

std::optional<QString> VELMPathFromAliasData(const QByteArray& data)
{
    const std::optional<VELMAliasRecord> record = VELMAliasRecordFromData(data);
    if (!record)
        return std::nullopt;
    if (VELMAliasRecordIsAtItsPath(*record))
        return record->path;
    // Moved or renamed: look around where it was, nearest folder first.
    int budget = maximumEntries;
    QString folder = QFileInfo(record->path).absolutePath();
    for (int up = 0; up <= foldersUp && budget > 0; ++up) {
        if (QFileInfo(folder).isDir()) {
            if (std::optional<QString> found = findBelow(folder, *record, budget))
                return QDir::cleanPath(*found);
        }
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    struct stat info {};
    if (statPath(record->path, info))
        return record->path;
    return std::nullopt;
}

std::optional<QUrl> VELMURLFromAliasData(const QByteArray& data)
{
    const std::optional<QString> path = VELMPathFromAliasData(data);
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}
