/*
 * Copies log lines to additional files and cuts a log file down to its tail. Added files share one
 * descriptor list, which the installed sink walks for each line. Trimming puts a new file at the
 * path while an open descriptor stays with the old one, so trim a file before adding it.
 */
#include "foundation/QKLogFiles.h"

#include "foundation/QKLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {
std::mutex filesMutex;
std::vector<int> logFiles;
} // namespace

int32_t QKAddLogFile(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    {
        // Released before the sink is installed: logging holds the sink lock when it takes this
        // one, so taking them here in the opposite order could deadlock.
        std::lock_guard lock(filesMutex);
        logFiles.push_back(descriptor);
    }
    QKLogSetLevelledSink([](const QString& line, int32_t level) {
        QKLogWriteToStandardError(line, level);
        const QByteArray bytes = line.toUtf8() + '\n';
        std::lock_guard lock(filesMutex);
        for (int file : logFiles) {
            if (::write(file, bytes.constData(), size_t(bytes.size())) < 0) {
                // A full or vanished log file must not stop the program; the line still went to standard error.
            }
        }
    });
    return 0;
}

void QKTrimLogFile(const QString& path, int32_t limit)
{
    const QFileInfo info(path);
    if (!info.isFile() || limit < 0 || info.size() < limit)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    const auto encoding = QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    const QString text = decoder(data);
    // Bytes were compared earlier, characters here: with limit 100, 60 two-byte characters pass as
    // 120 bytes but are left alone.
    if (decoder.hasError() || text.size() < limit)
        return;
    QSaveFile trimmed(path);
    if (!trimmed.open(QIODevice::WriteOnly))
        return;
    trimmed.write(text.right(limit).toUtf8());
    trimmed.commit();
}
