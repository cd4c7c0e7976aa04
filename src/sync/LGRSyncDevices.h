#pragma once

#include "sync/LGRSyncDiscovery.h"
#include "sync/QKServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <sqlite3.h>

// The device list of a local-network sync without its window: the other computers that publish the sync service
// (never this one), whether each can sync with the open document, the status text its row shows, and the picture of
// each computer, which the computers hand each other over a second service while the list is up.
//
// A picture is another computer's bytes: it is taken only up to 64 KiB, only as a PNG, and only from a computer
// this one asked for it.
class LGRSyncDevices : public QObject, private QKServerDelegate {
    Q_OBJECT
public:
    struct Device {
        LGRSyncDiscovery::Service service;
        bool canSync = false;
        QString statusText;
        QByteArray iconPNG; // empty until the computer sent its picture
    };

    static constexpr int syncVersion = 2;
    static constexpr int64_t maximumIconLength = 64 * 1024;

    explicit LGRSyncDevices(QObject* parent = nullptr);
    ~LGRSyncDevices() override;

    // Reads the open document's synced documents and data version. false (errors collected) when a statement failed;
    // what was read stays.
    bool setDatabase(sqlite3* db);
    void setDataVersion(int32_t version) { m_dataVersion = version; }
    int32_t dataVersion() const { return m_dataVersion; }
    // This computer's own sync service, never listed.
    void setOwnPublication(const LGRServicePublication* publication) { m_ownPublication = publication; }
    // This computer's picture (PNG bytes) and name for the picture service; the shipped picture by default.
    void setComputer(const QString& name, const QByteArray& iconPNG = QByteArray());
    static QByteArray shippedComputerIcon();

    // Starts finding computers and publishing this one's picture; false when the discovery daemon cannot be reached.
    bool start();
    void stop();
    bool isBrowsing() const { return m_browsing; }

    // The listed computers, in the order found.
    const QList<Device>& devices() const { return m_devices; }
    const Device* deviceNamed(const QString& name) const;
    bool syncPossibleForService(const LGRSyncDiscovery::Service& service) const;
    QString statusTextForService(const LGRSyncDiscovery::Service& service) const;

    // Lists another computer's resolved service (what discovery does; galleries and tests hand their own), and a
    // computer's picture by its address.
    void addService(const LGRSyncDiscovery::Service& service) { serviceResolved(service); }
    void setIconForAddress(const QString& address, const QByteArray& png);

    // For tests: how long a service may take to resolve.
    void setResolveTimeout(int milliseconds);

Q_SIGNALS:
    void devicesChanged();

private:
    void serviceResolved(const LGRSyncDiscovery::Service& service);
    void serviceRemoved(const QString& name);
    void iconServiceResolved(const LGRSyncDiscovery::Service& service);
    void refresh();
    void serverDidAcceptConnection(QKServer* server, QTcpServer* listener, QTcpSocket* child,
        const QString& address) override;
    void serverDidReceiveData(QKServer* server, const QByteArray& data, QTcpSocket* socket,
        const QString& address) override;

    struct SyncedDocument {
        QString documentID;
        int32_t syncedDate = 0;
    };
    QList<SyncedDocument> m_syncedDocuments;
    int32_t m_dataVersion = 0;
    const LGRServicePublication* m_ownPublication = nullptr;
    QString m_computerName;
    QByteArray m_computerIcon;
    bool m_browsing = false;

    LGRServiceBrowser m_syncBrowser;
    LGRServiceBrowser m_iconBrowser;
    LGRServicePublication m_iconPublication;
    QKServer* m_iconServer = nullptr;
    QList<Device> m_devices;
    QHash<QTcpSocket*, QByteArray> m_iconReceiving; // connections this computer opened to ask for a picture
    QHash<QString, QByteArray> m_icons; // by address; kept from one browsing pass to the next
};
