#pragma once

// Runs the sync-peer helper program (lw_sync_peer) as a child process and collects the lines it prints, for the
// tests and the benchmark that play two computers.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class LGRSyncPeerProcess {
public:
    explicit LGRSyncPeerProcess(const QString& program)
        : m_program(program)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
        });
    }
    ~LGRSyncPeerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    LGRSyncPeerProcess(const LGRSyncPeerProcess&) = delete;
    LGRSyncPeerProcess& operator=(const LGRSyncPeerProcess&) = delete;

    void start(const QStringList& arguments) { process.start(m_program, arguments); }
    // The text after "key " of the last line that starts so.
    QString value(const QString& key) const
    {
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines.at(i).startsWith(key + QLatin1Char(' ')))
                return lines.at(i).mid(key.size() + 1);
        return QString();
    }
    bool finished() const { return process.state() == QProcess::NotRunning; }

    QProcess process;
    QStringList lines;

private:
    QString m_program;
};
