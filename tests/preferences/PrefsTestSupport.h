#pragma once

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Collects log lines for the duration of a test.
struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        QKLogSetSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { QKLogSetSink(nullptr); }
    qsizetype count(const QString& line) const { return lines.count(line); }
};

// Clears what earlier tests left in the error collector, so a test sees only its own errors.
struct ErrorCapture {
    ErrorCapture() { QKErrors::removeAllErrors(); }
    ~ErrorCapture() { QKErrors::removeAllErrors(); }
    bool contains(const QString& name) const { return QKErrors::containsErrorNamed(name); }
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
