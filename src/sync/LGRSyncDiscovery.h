#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

// Publishing and finding sync peers on the local network through the DNS service-discovery API of the system's mDNS
// daemon. Every request's socket is watched on the thread's event loop, so results arrive while a modal window runs.
// Only IPv4 addresses are looked up, as the sync peer speaks only IPv4.
namespace LGRSyncDiscovery {

inline constexpr const char* syncServiceType = "_Ledgerwick._tcp";
inline constexpr const char* iconServiceType = "_LedgerwickIcon._tcp";

// A TXT record's keys and values as they are published (values are bytes, UTF-8 text by convention).
using TXTRecord = QMap<QString, QByteArray>;
QByteArray encodeTXTRecord(const TXTRecord& record);
// Keys longer than the format allows, or malformed items, are skipped; a record larger than 64 KiB reads as empty.
TXTRecord decodeTXTRecord(const QByteArray& bytes);

// One resolved service of another computer.
struct Service {
    QString name; // the published name, the other computer's name
    QString type;
    QString hostName; // the host target, "name.local."
    QString address; // dotted IPv4
    int32_t port = 0;
    TXTRecord txt;
};

} // namespace LGRSyncDiscovery

// One published service. A name another computer (or another program on this one) already holds is a conflict:
// the service is published again under "name (2)", "name (3)", ... and keeps the name it got.
class LGRServicePublication : public QObject {
    Q_OBJECT
public:
    explicit LGRServicePublication(QObject* parent = nullptr);
    ~LGRServicePublication() override;

    // Starts publishing; false when the daemon cannot be reached (nothing is published then).
    bool publish(const QString& name, const QString& type, int32_t port,
        const LGRSyncDiscovery::TXTRecord& txt = {});
    void stop();
    bool isPublished() const { return !m_publishedName.isEmpty(); }
    // The name the daemon confirmed; empty until then.
    QString publishedName() const { return m_publishedName; }

Q_SIGNALS:
    void published(const QString& name);
    void failed(int32_t error);

private:
    struct Request;
    bool registerName();
    void registered(int32_t error, const QString& name);
    friend struct LGRDiscoveryCallbacks;

    std::unique_ptr<Request> m_request;
    QString m_name, m_type, m_publishedName;
    int32_t m_port = 0;
    QByteArray m_txt;
    int m_attempt = 1;
};

// Finds the services of one type and resolves each to its IPv4 address, port and TXT record. A service that does
// not resolve within 30 seconds is dropped.
class LGRServiceBrowser : public QObject {
    Q_OBJECT
public:
    explicit LGRServiceBrowser(QObject* parent = nullptr);
    ~LGRServiceBrowser() override;

    bool browse(const QString& type);
    void stop();
    void setResolveTimeout(int milliseconds) { m_resolveTimeout = milliseconds; }
    // The resolved services, by name.
    const QHash<QString, LGRSyncDiscovery::Service>& services() const { return m_services; }

Q_SIGNALS:
    void serviceResolved(const LGRSyncDiscovery::Service& service);
    void serviceRemoved(const QString& name);

private:
    struct Request;
    struct Pending;
    void found(const QString& name, const QString& type, const QString& domain, uint32_t interfaceIndex);
    void removed(const QString& name);
    void resolved(const QString& name, const QString& hostName, int32_t port, const QByteArray& txt,
        uint32_t interfaceIndex);
    void addressed(const QString& name, const QString& address);
    void drop(const QString& name);

    friend struct LGRDiscoveryCallbacks;

    std::unique_ptr<Request> m_browse;
    QString m_type;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    QHash<QString, LGRSyncDiscovery::Service> m_services;
    int m_resolveTimeout = 30000;
};
