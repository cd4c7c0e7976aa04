#include "foundation/QKLog.h"

#include "foundation/QKVersions.h"

#include "platform/LWBundle.h"
#include "platform/LWUserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

std::atomic<int32_t> LGRLoggingMode { 0 };

namespace {

// Lines logged from several threads reach a sink one at a time, and a sink replaced is no longer running when the
// call that replaced it returns, so a sink may append to a plain list its owner reads afterwards. Recursive, as a
// sink may itself log.
std::recursive_mutex sinkMutex;
QKLogLevelledSink currentSink;

// The journal names the stream it reads a service's standard error from in JOURNAL_STREAM ("device:inode"); only
// then does a "<n>" prefix mean a priority rather than text. Checked at each line, as standard error can be replaced.
bool standardErrorIsJournal()
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream || !*stream)
        return false;
    struct stat info {};
    if (::fstat(2, &info) != 0)
        return false;
    const QByteArray expected = QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
    return expected == QByteArray(stream);
}

void logLine(const QString& message, int32_t level)
{
    if (level < 0 || level > 7)
        level = QKLogPriorityWarning;
    std::lock_guard lock(sinkMutex);
    if (currentSink)
        currentSink(message, level);
    else
        QKLogWriteToStandardError(message, level);
}

} // namespace

void QKLog(const QString& message)
{
    logLine(message, QKLogPriorityWarning);
}

void QKLogWithLevel(const QString& message, int32_t level)
{
    logLine(message, level);
}

void QKLogWriteToStandardError(const QString& line, int32_t level)
{
    QByteArray bytes = line.toUtf8();
    if (standardErrorIsJournal()) {
        // The journal takes each line of a message as an entry of its own: every one carries the priority.
        const QByteArray prefix = '<' + QByteArray::number(level) + '>';
        bytes.replace('\n', '\n' + prefix);
        bytes.prepend(prefix);
    }
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void QKLogSetSink(QKLogSink sink)
{
    if (sink)
        QKLogSetLevelledSink([sink = std::move(sink)](const QString& line, int32_t) { sink(line); });
    else
        QKLogSetLevelledSink(nullptr);
}

void QKLogSetLevelledSink(QKLogLevelledSink sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}

namespace LGRLogging {

QString nameOfLoggingMode(int32_t mode)
{
    switch (mode) {
    case None:
        return QStringLiteral("None");
    case Some:
        return QStringLiteral("Some");
    case All:
        return QStringLiteral("All");
    default:
        return QString::number(mode);
    }
}

void setLoggingMode(int32_t mode)
{
    LGRLoggingMode = mode;
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(mode, QStringLiteral("loggingMode"));
    defaults.synchronize();
}

void startUp()
{
    LGRLoggingMode = static_cast<int32_t>(
        LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("loggingMode")));
    if (LGRLoggingMode == None)
        return;
    QKLog(QStringLiteral("Logging mode:  %1").arg(nameOfLoggingMode(LGRLoggingMode)));
    QKLog(QStringLiteral("OS version:  %1").arg(QKOperatingSystemVersionString()));
    QKLog(QStringLiteral("%1 version:  %2 (%3)")
              .arg(LWBundle::executableName(), LWBundle::shortVersionString(), LWBundle::buildVersion()));
}

} // namespace LGRLogging
