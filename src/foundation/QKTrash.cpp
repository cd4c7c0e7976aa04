#include "foundation/QKTrash.h"

#include "foundation/QKFileSystemQueries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <unistd.h>

namespace QKTrash {

namespace {

QString homeTrash()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/Trash"));
}

// A trash record is small; anything larger is not one.
constexpr qint64 largestRecord = 64 * 1024;

struct Record {
    QString path;
    QDateTime deleted;
};

// The "[Trash Info]" group's Path (percent-encoded; relative paths are relative to the volume's top) and
// DeletionDate.
Record readRecord(const QString& recordPath, const QString& top)
{
    QFile file(recordPath);
    if (file.size() > largestRecord || !file.open(QIODevice::ReadOnly))
        return {};
    Record record;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup)
            continue;
        if (line.startsWith("Path=")) {
            const QString path = QUrl::fromPercentEncoding(line.mid(5));
            record.path = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : top + QLatin1Char('/') + path);
        } else if (line.startsWith("DeletionDate=")) {
            record.deleted = QDateTime::fromString(QString::fromUtf8(line.mid(13)), Qt::ISODate);
        }
    }
    return record;
}

} // namespace

QStringList trashFoldersForItemAtPath(const QString& path)
{
    QStringList folders { homeTrash() };
    const QString top = QKNSFileManagerAdditions::volumeOfItemAtPath(path);
    const QString uid = QString::number(::getuid());
    for (const QString& trash : { top + QStringLiteral("/.Trash/") + uid, top + QStringLiteral("/.Trash-") + uid })
        if (QFileInfo(trash).isDir())
            folders << QDir::cleanPath(trash);
    folders.removeDuplicates();
    return folders;
}

bool isPathInTrash(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.contains(QStringLiteral("/.Trash")) || clean == homeTrash()
        || clean.startsWith(homeTrash() + QLatin1Char('/'));
}

QString trashedLocationOfItem(const QString& originalPath, dev_t device, ino_t fileNumber)
{
    const QString original = QDir::cleanPath(originalPath);
    QString recorded;
    QDateTime latest;
    for (const QString& trash : trashFoldersForItemAtPath(original)) {
        const QDir files(trash + QStringLiteral("/files"));
        const QStringList names
            = files.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString moved = QKNSFileManagerAdditions::entryWithIdentity(files, names, device, fileNumber);
        if (!moved.isEmpty())
            return moved;
        // A copy has another identity: the trash's record of where each item came from names it. The latest one
        // wins when the same place was trashed more than once. A volume's trash may record paths from the top of
        // the volume; the user's own trash records whole paths.
        QString top = QStringLiteral("/");
        if (QFileInfo(trash).fileName().startsWith(QStringLiteral(".Trash-")))
            top = QFileInfo(trash).absolutePath();
        else if (trash != homeTrash())
            top = QFileInfo(QFileInfo(trash).absolutePath()).absolutePath();
        for (const QString& name : names) {
            const Record record
                = readRecord(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"), top);
            if (record.path == original && (recorded.isEmpty() || record.deleted > latest)) {
                recorded = files.filePath(name);
                latest = record.deleted;
            }
        }
    }
    return recorded;
}

} // namespace QKTrash
