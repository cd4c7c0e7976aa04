#include "foundation/QKLog.h"

#include "platform/LWBundle.h"

#include <QSettings>
#include <QSysInfo>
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
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orlix Software, Inc."),
        QStringLiteral("Ledgerwick 2"));
    settings.setValue(QStringLiteral("loggingMode"), mode);
    settings.sync();
}

void startUp()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orlix Software, Inc."),
        QStringLiteral("Ledgerwick 2"));
    bool ok = false;
    const int32_t mode = settings.value(QStringLiteral("loggingMode"), 0).toInt(&ok);
    LGRLoggingMode = ok ? mode : 0;
    if (LGRLoggingMode == None)
        return;
    QKLog(QStringLiteral("Logging mode:  %1").arg(nameOfLoggingMode(LGRLoggingMode)));
    QKLog(QStringLiteral("OS version:  %1").arg(QSysInfo::productVersion()));
    QKLog(QStringLiteral("%1 version:  %2 (%3)")
              .arg(LWBundle::executableName(), LWBundle::shortVersionString(), LWBundle::buildVersion()));
}

} // namespace LGRLogging
