#include "app/LGRFileBookmark.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <sys/stat.h>

namespace LGRFileBookmark {

namespace {

constexpr char magic[] = "lwbookmark1";
constexpr qsizetype maximumSize = 16 * 1024;

struct Record {
    QString path;
    quint64 device = 0;
    quint64 fileNumber = 0;
};

std::optional<Record> parse(const QByteArray& data)
{
    if (data.size() > maximumSize)
        return std::nullopt;
    const QList<QByteArray> parts = data.split('\n');
    if (parts.size() != 4 || parts[0] != magic)
        return std::nullopt;
    bool deviceOK = false;
    bool numberOK = false;
    Record record;
    record.device = parts[1].toULongLong(&deviceOK);
    record.fileNumber = parts[2].toULongLong(&numberOK);
    record.path = QString::fromUtf8(QByteArray::fromBase64(parts[3], QByteArray::AbortOnBase64DecodingErrors));
    if (!deviceOK || !numberOK || record.path.isEmpty() || !QDir::isAbsolutePath(record.path)
        || record.path.contains(QChar::Null))
        return std::nullopt;
    return record;
}

bool statPath(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

std::optional<QByteArray> bookmarkDataWithPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    struct stat info {};
    if (!statPath(clean, info))
        return std::nullopt;
    return QByteArray(magic) + '\n' + QByteArray::number(static_cast<quint64>(info.st_dev)) + '\n'
        + QByteArray::number(static_cast<quint64>(info.st_ino)) + '\n' + clean.toUtf8().toBase64();
}

QString recordedPath(const QByteArray& data)
{
    const std::optional<Record> record = parse(data);
    return record ? record->path : QString();
}

std::optional<QString> resolve(const QByteArray& data)
{
    const std::optional<Record> record = parse(data);
    struct stat info {};
    if (!record || !statPath(record->path, info))
        return std::nullopt;
    if (static_cast<quint64>(info.st_dev) != record->device || static_cast<quint64>(info.st_ino) != record->fileNumber)
        return std::nullopt;
    return record->path;
}

} // namespace LGRFileBookmark
