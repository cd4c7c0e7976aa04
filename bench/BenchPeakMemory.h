#pragma once

// A process's peak resident memory so far (VmHWM), read from its status file.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchdocument {

// In MiB, of the process with the id (this process's own when none is given); 0 when the system does not say.
inline double peakMebibytes(const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace benchdocument
