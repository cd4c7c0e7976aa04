#include "sync/LGRSyncDiscovery.h"

#include "foundation/QKLog.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <dns_sd.h>

namespace LGRSyncDiscovery {

QByteArray encodeTXTRecord(const TXTRecord& record)
{
    QByteArray bytes;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const QByteArray item = it.key().toUtf8() + '=' + it.value();
        if (it.key().isEmpty() || item.size() > 255)
            continue; // an item holds at most 255 bytes; a longer one cannot be published
        bytes += char(item.size());
        bytes += item;
    }
    return bytes;
}

TXTRecord decodeTXTRecord(const QByteArray& bytes)
{
    TXTRecord record;
    if (bytes.size() > 65535)
        return record;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = uint8_t(bytes.at(at));
        const QByteArray item = bytes.mid(at + 1, length);
        at += 1 + length;
        if (item.size() != length)
            break; // cut short
        const qsizetype equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        if (key.isEmpty())
            continue;
        const QString name = QString::fromUtf8(key);
        if (!record.contains(name)) // the first of a repeated key counts
            record.insert(name, equals < 0 ? QByteArray() : item.mid(equals + 1));
    }
    return record;
}

} // namespace LGRSyncDiscovery

namespace {

// The compatibility library of the daemon warns on standard error at every first use unless told not to.
void quietCompatibilityWarning()
{
    static const bool set = [] {
        qputenv("AVAHI_COMPAT_NOWARN", "1");
        return true;
    }();
    (void)set;
}

// A request to the daemon whose answers come on its socket: watched on the event loop, deallocated with the object.
struct Watched {
    DNSServiceRef ref = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;

    Watched() = default;
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    ~Watched() { reset(); }

    // Ends the request now; never from inside its own answer (DNSServiceProcessResult is still using it).
    void reset()
    {
        notifier.reset();
        if (ref)
            DNSServiceRefDeallocate(ref);
        ref = nullptr;
    }
    // Watches the request made into `ref`; false (and nothing held) when the request failed.
    bool watch(DNSServiceErrorType error, QObject* owner)
    {
        if (error != kDNSServiceErr_NoError || !ref) {
            QKLog(QStringLiteral("DNS service request failed: %1").arg(error));
            ref = nullptr;
            return false;
        }
        const int fd = DNSServiceRefSockFD(ref);
        if (fd < 0) {
            reset();
            return false;
        }
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        DNSServiceRef watched = ref;
        QObject::connect(notifier.get(), &QSocketNotifier::activated, owner, [this, watched] {
            // The answer may end this very request (the callback resets it); take it once per wakeup.
            // A request whose connection to the daemon failed is silenced; its owner ends it.
            if (ref == watched && DNSServiceProcessResult(watched) != kDNSServiceErr_NoError && ref == watched
                && notifier)
                notifier->setEnabled(false);
        });
        return true;
    }
};

// Ends a request later, from the event loop: it may be the one whose answer is being handled right now.
template <typename T> void retire(std::shared_ptr<T> request)
{
    if (!request)
        return;
    QTimer::singleShot(0, [request] { });
}

struct PendingContext {
    LGRServiceBrowser* browser;
    QString name;
};

} // namespace

struct LGRServicePublication::Request : Watched { };

struct LGRServiceBrowser::Request : Watched { };

struct LGRServiceBrowser::Pending {
    PendingContext context;
    Watched resolve;
    Watched query;
    LGRSyncDiscovery::Service service;
    uint32_t interfaceIndex = 0;
    QTimer timer;
};

struct LGRDiscoveryCallbacks {
    static void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* name,
        const char*, const char*, void* context)
    {
        static_cast<LGRServicePublication*>(context)->registered(error, QString::fromUtf8(name ? name : ""));
    }

    static void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
        DNSServiceErrorType error, const char* name, const char* type, const char* domain, void* context)
    {
        auto* browser = static_cast<LGRServiceBrowser*>(context);
        if (error != kDNSServiceErr_NoError || !name)
            return;
        if (flags & kDNSServiceFlagsAdd)
            browser->found(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain),
                interfaceIndex);
        else
            browser->removed(QString::fromUtf8(name));
    }

    static void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
        DNSServiceErrorType error, const char*, const char* hostTarget, uint16_t port, uint16_t txtLength,
        const unsigned char* txt, void* context)
    {
        auto* pending = static_cast<PendingContext*>(context);
        if (error != kDNSServiceErr_NoError || !hostTarget) {
            pending->browser->drop(pending->name);
            return;
        }
        pending->browser->resolved(pending->name, QString::fromUtf8(hostTarget), ntohs(port),
            QByteArray(reinterpret_cast<const char*>(txt), txtLength), interfaceIndex);
    }

    static void DNSSD_API queryReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error,
        const char*, uint16_t recordType, uint16_t recordClass, uint16_t dataLength, const void* data, uint32_t,
        void* context)
    {
        auto* pending = static_cast<PendingContext*>(context);
        if (error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd) || recordType != kDNSServiceType_A
            || recordClass != kDNSServiceClass_IN || dataLength != 4)
            return;
        quint32 address;
        std::memcpy(&address, data, 4);
        pending->browser->addressed(pending->name, QHostAddress(qFromBigEndian(address)).toString());
    }
};

// ---- Publication -----------------------------------------------------------------------------------------------

LGRServicePublication::LGRServicePublication(QObject* parent)
    : QObject(parent)
{
}

LGRServicePublication::~LGRServicePublication() = default;

bool LGRServicePublication::publish(
    const QString& name, const QString& type, int32_t port, const LGRSyncDiscovery::TXTRecord& txt)
{
    stop();
    m_name = name;
    m_type = type;
    m_port = port;
    m_txt = LGRSyncDiscovery::encodeTXTRecord(txt);
    m_attempt = 1;
    return registerName();
}

bool LGRServicePublication::registerName()
{
    quietCompatibilityWarning();
    retire(std::shared_ptr<Request>(m_request.release()));
    m_request = std::make_unique<Request>();
    // An empty record is published as one empty item, as the format wants at least one.
    const QByteArray txt = m_txt.isEmpty() ? QByteArray(1, '\0') : m_txt;
    const QByteArray typeBytes = m_type.toUtf8();
    DNSServiceErrorType error;
    do {
        // The daemon may refuse a name it already holds at once, or answer so later (registered()).
        const QString name = m_attempt == 1 ? m_name : QStringLiteral("%1 (%2)").arg(m_name).arg(m_attempt);
        const QByteArray nameBytes = name.toUtf8().left(63);
        error = DNSServiceRegister(&m_request->ref, 0, 0, nameBytes.constData(),
            typeBytes.constData(), nullptr, nullptr, htons(uint16_t(m_port)), uint16_t(txt.size()), txt.constData(),
            &LGRDiscoveryCallbacks::registerReply, this);
    } while (error == kDNSServiceErr_NameConflict && ++m_attempt < 100);
    if (!m_request->watch(error, this)) {
        m_request.reset();
        return false;
    }
    return true;
}

void LGRServicePublication::registered(int32_t error, const QString& name)
{
    if (error == kDNSServiceErr_NameConflict && m_attempt < 100) {
        // Someone holds the name: publish under the next one, from the event loop (this request is still inside
        // its own callback).
        ++m_attempt;
        m_publishedName.clear();
        QTimer::singleShot(0, this, [this] {
            if (m_request)
                registerName();
        });
        return;
    }
    if (error != kDNSServiceErr_NoError) {
        m_publishedName.clear();
        QKLog(QStringLiteral("Publishing %1 failed: %2").arg(m_type).arg(error));
        Q_EMIT failed(error);
        return;
    }
    m_publishedName = name;
    Q_EMIT published(name);
}

void LGRServicePublication::stop()
{
    if (m_request && m_request->notifier)
        m_request->notifier->setEnabled(false);
    retire(std::shared_ptr<Request>(m_request.release()));
    m_publishedName.clear();
}

// ---- Browser ----------------------------------------------------------------------------------------------------

LGRServiceBrowser::LGRServiceBrowser(QObject* parent)
    : QObject(parent)
{
}

LGRServiceBrowser::~LGRServiceBrowser() { stop(); }

bool LGRServiceBrowser::browse(const QString& type)
{
    stop();
    quietCompatibilityWarning();
    m_type = type;
    m_browse = std::make_unique<Request>();
    const QByteArray typeBytes = type.toUtf8();
    const DNSServiceErrorType error = DNSServiceBrowse(
        &m_browse->ref, 0, 0, typeBytes.constData(), nullptr, &LGRDiscoveryCallbacks::browseReply, this);
    if (!m_browse->watch(error, this)) {
        m_browse.reset();
        return false;
    }
    return true;
}

void LGRServiceBrowser::stop()
{
    // Any of these may be answering right now (a receiver of serviceRemoved stops the browser): each is silenced at
    // once and ended from the event loop.
    if (m_browse && m_browse->notifier)
        m_browse->notifier->setEnabled(false);
    retire(std::shared_ptr<Request>(m_browse.release()));
    for (const std::shared_ptr<Pending>& pending : std::as_const(m_pending)) {
        for (Watched* request : { &pending->resolve, &pending->query })
            if (request->notifier)
                request->notifier->setEnabled(false);
        pending->timer.stop();
        retire(pending);
    }
    m_pending.clear();
    m_services.clear();
}

void LGRServiceBrowser::found(const QString& name, const QString& type, const QString& domain, uint32_t interfaceIndex)
{
    if (m_pending.contains(name) || m_services.contains(name))
        return;
    auto pending = std::make_shared<Pending>();
    pending->context = { this, name };
    pending->service.name = name;
    pending->service.type = type;
    pending->interfaceIndex = interfaceIndex;
    const QByteArray nameBytes = name.toUtf8(), typeBytes = type.toUtf8(), domainBytes = domain.toUtf8();
    const DNSServiceErrorType error = DNSServiceResolve(&pending->resolve.ref, 0, interfaceIndex, nameBytes.constData(),
        typeBytes.constData(), domainBytes.constData(), &LGRDiscoveryCallbacks::resolveReply, &pending->context);
    if (!pending->resolve.watch(error, this))
        return;
    pending->timer.setSingleShot(true);
    QObject::connect(&pending->timer, &QTimer::timeout, this, [this, name] { drop(name); });
    pending->timer.start(m_resolveTimeout);
    m_pending.insert(name, pending);
}

void LGRServiceBrowser::resolved(
    const QString& name, const QString& hostName, int32_t port, const QByteArray& txt, uint32_t interfaceIndex)
{
    const std::shared_ptr<Pending> pending = m_pending.value(name);
    if (!pending || !pending->service.hostName.isEmpty())
        return;
    pending->service.hostName = hostName;
    pending->service.port = port;
    pending->service.txt = LGRSyncDiscovery::decodeTXTRecord(txt);
    // The compatibility library has no address look-up of its own: the host's A record is asked for directly.
    const QByteArray host = hostName.toUtf8();
    const DNSServiceErrorType error = DNSServiceQueryRecord(&pending->query.ref, 0, interfaceIndex, host.constData(),
        kDNSServiceType_A, kDNSServiceClass_IN, &LGRDiscoveryCallbacks::queryReply, &pending->context);
    pending->query.watch(error, this);
}

void LGRServiceBrowser::addressed(const QString& name, const QString& address)
{
    const std::shared_ptr<Pending> pending = m_pending.value(name);
    if (!pending)
        return;
    LGRSyncDiscovery::Service service = pending->service;
    service.address = address;
    retire(m_pending.take(name));
    m_services.insert(name, service);
    Q_EMIT serviceResolved(service);
}

void LGRServiceBrowser::removed(const QString& name)
{
    retire(m_pending.take(name));
    if (m_services.remove(name))
        Q_EMIT serviceRemoved(name);
}

void LGRServiceBrowser::drop(const QString& name)
{
    retire(m_pending.take(name));
}
