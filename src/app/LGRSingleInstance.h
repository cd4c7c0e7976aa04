#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running application per user: the first start listens on a local socket in the user's runtime folder, and a
// later start hands the paths it was given to it and ends. What arrives is only ever a list of paths to open
// (absolute, of existing items); anything else is dropped.
class LGRSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit LGRSingleInstance(QObject* parent = nullptr);
    ~LGRSingleInstance() override;

    // The socket's path: "<runtime folder>/com.orlix.ledgerwick.socket".
    static QString socketPath();
    // Hands the paths to a running application. true when one took them (this process should then end).
    static bool handOver(const QStringList& paths, int timeoutMilliseconds = 2000);
    // Starts listening (a socket left by an ended run is replaced). false when that failed; the application then runs
    // on its own.
    bool listen();
    bool isListening() const;

    // Longest message taken from one connection.
    static constexpr qint64 maximumMessageSize = 64 * 1024;

Q_SIGNALS:
    void pathReceived(const QString& path);

private:
    QLocalServer* m_server = nullptr;
};
