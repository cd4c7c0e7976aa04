#include "foundation/QKLog.h"

#include "foundation/QKVersions.h"

#include "platform/LWBundle.h"
#include "platform/LWUserDefaults.h"
#include "platform/LWUserDefaults.h"

#include <cstdio>
#include <mutex>

std::atomic<int32_t> LGRLoggingMode { 0 };

namespace {

std::mutex sinkMutex;
QKLogSink currentSink;

void writeToStandardError(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace

void QKLog(const QString& message)
{
    QKLogSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink)
        sink(message);
    else
        writeToStandardError(message);
}

void QKLogSetSink(QKLogSink sink)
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
