#pragma once

// A session bus of the test's own (dbus-daemon, installed by scripts/install-deps), so what the program says on the
// desktop's bus can be heard without reaching the machine's own session.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace lwtest {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) {
            ADD_FAILURE() << "dbus-daemon is installed by scripts/install-deps";
            return;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the bus could not be started (the failure is recorded).
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// The desktop's notification service on a bus: what it was asked to show. The bus's own thread hands it the
// requests, so what it heard is read through received().
class NotificationDesktop : public QDBusVirtualObject {
public:
    // Each as application, icon, title, text.
    QList<QStringList> received() const
    {
        const QMutexLocker locked(&m_mutex);
        return m_received;
    }

    // Takes the service's name on the bus at `address`; false (and a failure recorded) when it can't.
    bool listen(const QString& address)
    {
        QDBusConnection desktop = QDBusConnection::connectToBus(address, connectionName());
        if (!desktop.isConnected() || !desktop.registerService(QStringLiteral("org.freedesktop.Notifications"))
            || !desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this)) {
            ADD_FAILURE() << "the notification service could not be served on " << address.toStdString();
            return false;
        }
        return true;
    }
    ~NotificationDesktop() override
    {
        QDBusConnection(connectionName()).unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(connectionName());
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\"><method name=\"Notify\"/></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() != QStringLiteral("Notify") || arguments.size() < 5)
            return false;
        uint id = 0;
        {
            const QMutexLocker locked(&m_mutex);
            m_received.append({ arguments.at(0).toString(), arguments.at(2).toString(), arguments.at(3).toString(),
                arguments.at(4).toString() });
            id = uint(m_received.size());
        }
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }

private:
    mutable QMutex m_mutex;
    QList<QStringList> m_received;
    static QString connectionName() { return QStringLiteral("lwtest-notification-desktop"); }
};

} // namespace lwtest
