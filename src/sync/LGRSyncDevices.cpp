/*
 * Keeps the list of computers found by m_syncBrowser and works out, for each, whether it can sync
 * and what its row says. Two flows feed the list: resolved sync services become rows, and resolved
 * picture services lead to a connection over which the other computer sends a PNG. Pictures are
 * stored by address and rows by service, so either may arrive first; refresh() joins them,
 * recomputes all rows and emits devicesChanged(). Call setDatabase() before start(), because it
 * does not refresh rows already listed.
 */
#include "sync/LGRSyncDevices.h"

#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "model/recurring/LGRScheduleCalendar.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QTcpSocket>
#include <QtEndian>

namespace {

QString browserText(const char* text) { return QCoreApplication::translate("LGRSyncServerBrowser", text); }

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// Frames a picture as the receiving side expects it: the total length as 8 little-endian bytes, 8
// zero bytes, then the PNG. The length counts the 16-byte header, so a 100-byte PNG is announced
// as 116.
QByteArray iconMessage(const QByteArray& png)
{
    QByteArray message(16, '\0');
    qToLittleEndian<quint64>(quint64(16 + png.size()), message.data());
    return message + png;
}

} // namespace

LGRSyncDevices::LGRSyncDevices(QObject* parent)
    : QObject(parent)
{
    m_computerName = QSysInfo::machineHostName();
    connect(&m_syncBrowser, &LGRServiceBrowser::serviceResolved, this, &LGRSyncDevices::serviceResolved);
    connect(&m_syncBrowser, &LGRServiceBrowser::serviceRemoved, this, &LGRSyncDevices::serviceRemoved);
    connect(&m_iconBrowser, &LGRServiceBrowser::serviceResolved, this, &LGRSyncDevices::iconServiceResolved);
}

LGRSyncDevices::~LGRSyncDevices() { stop(); }

QByteArray LGRSyncDevices::shippedComputerIcon()
{
    QFile file(LWBundle::pathForResource(QStringLiteral("SyncComputer"), QStringLiteral("png")));
    return file.open(QIODevice::ReadOnly) ? file.read(maximumIconLength) : QByteArray();
}

// The name is used at the next start(), where an empty one becomes "Unnamed Computer". An empty
// picture makes start() load the shipped one.
void LGRSyncDevices::setComputer(const QString& name, const QByteArray& iconPNG)
{
    m_computerName = name;
    m_computerIcon = iconPNG;
}

void LGRSyncDevices::setResolveTimeout(int milliseconds)
{
    m_syncBrowser.setResolveTimeout(milliseconds);
    m_iconBrowser.setResolveTimeout(milliseconds);
}

// A null db only empties the list of synced documents and keeps the data version. An empty
// `general` table also keeps the former version and still counts as success.
bool LGRSyncDevices::setDatabase(sqlite3* db)
{
    m_syncedDocuments.clear();
    if (!db)
        return true;
    {
        QKStatement select(db, "SELECT CAST(documentID AS TEXT),syncedDate FROM synceddocuments");
        if (!select.isValid())
            return false;
        int result;
        while ((result = select.step()) == SQLITE_ROW)
            m_syncedDocuments.append({ select.columnText(0), int32_t(select.columnInt(1)) });
        if (result != SQLITE_DONE)
            return false;
    }
    QKStatement version(db, "SELECT dataVersion FROM general");
    const int result = version.step();
    if (result == SQLITE_ROW)
        m_dataVersion = int32_t(version.columnInt(0));
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

bool LGRSyncDevices::start()
{
    stop();
    m_devices.clear();
    if (m_computerIcon.isEmpty())
        m_computerIcon = shippedComputerIcon();
    // The server has to run before the picture service is published, since the publication carries
    // its port number.
    m_iconServer = new QKServer(0, this);
    m_iconServer->setDelegate(this);
    if (m_iconServer->run() != QKServer::Success || !m_syncBrowser.browse(QLatin1String(LGRSyncDiscovery::syncServiceType))) {
        stop();
        return false;
    }
    // The pictures are a courtesy: the list works without them.
    const QString name = m_computerName.isEmpty() ? browserText("Unnamed Computer") : m_computerName;
    m_iconPublication.publish(name, QLatin1String(LGRSyncDiscovery::iconServiceType), m_iconServer->portNumber());
    m_iconBrowser.browse(QLatin1String(LGRSyncDiscovery::iconServiceType));
    m_browsing = true;
    Q_EMIT devicesChanged();
    return true;
}

// Leaves m_devices and m_icons as they are; start() empties the device list, while the pictures
// serve the next pass.
void LGRSyncDevices::stop()
{
    m_syncBrowser.stop();
    m_iconBrowser.stop();
    m_iconPublication.stop();
    // The keys are sockets of the server ended below, so no entry may outlive it.
    m_iconReceiving.clear();
    if (m_iconServer) {
        // Detached first, so that stopping the server cannot call back into this object. Deletion
        // waits for the event loop, as stop() may be reached from one of the server's own
        // callbacks.
        m_iconServer->setDelegate(nullptr);
        m_iconServer->stop();
        m_iconServer->deleteLater();
        m_iconServer = nullptr;
    }
    m_browsing = false;
}

// The pointer leads into m_devices and holds only until the list next changes.
const LGRSyncDevices::Device* LGRSyncDevices::deviceNamed(const QString& name) const
{
    for (const Device& device : m_devices)
        if (device.service.name == name)
            return &device;
    return nullptr;
}

bool LGRSyncDevices::syncPossibleForService(const LGRSyncDiscovery::Service& service) const
{
    // Presence is tested apart from the value because a missing entry reads as 0, which would
    // match a data version that is still 0.
    const auto& txt = service.txt;
    return txt.contains(QStringLiteral("dataVersion")) && txt.contains(QStringLiteral("syncVersion"))
        && txt.value(QStringLiteral("dataVersion")).toInt() == m_dataVersion
        && txt.value(QStringLiteral("syncVersion")).toInt() == syncVersion;
}

QString LGRSyncDevices::statusTextForService(const LGRSyncDiscovery::Service& service) const
{
    const auto& txt = service.txt;
    const QString update = browserText("Update both devices to the latest version before syncing.");
    if (!syncPossibleForService(service)) {
        const QString appName = QString::fromUtf8(txt.value(QStringLiteral("appName")));
        const auto versionText = [&](int theirs, int ours) {
            // All three texts go in through a single arg() call, so a peer's name that contains
            // "%2" is shown as it stands.
            return (theirs < ours ? browserText("%1 has an older version of %2 installed.  %3")
                                  : browserText("%1 has a newer version of %2 installed.  %3"))
                .arg(service.name, appName, update);
        };
        // A differing data version is reported ahead of the sync version: with 12 here and 11
        // there, the other computer has the older version.
        if (txt.contains(QStringLiteral("dataVersion")) && txt.contains(QStringLiteral("appName"))
            && txt.value(QStringLiteral("dataVersion")).toInt() != m_dataVersion)
            return versionText(txt.value(QStringLiteral("dataVersion")).toInt(), m_dataVersion);
        if (txt.contains(QStringLiteral("syncVersion")) && txt.contains(QStringLiteral("appName")))
            return versionText(txt.value(QStringLiteral("syncVersion")).toInt(), syncVersion);
        return browserText("Syncing with %1 isn't possible.  %2").arg(service.name, update);
    }
    if (!txt.contains(QStringLiteral("documentID")))
        return browserText("Ready to sync.");
    const QString documentID = QString::fromUtf8(txt.value(QStringLiteral("documentID")));
    for (const SyncedDocument& synced : m_syncedDocuments) {
        if (synced.documentID != documentID)
            continue;
        const QDate date = LGRScheduleCalendar::dateOfNumber(synced.syncedDate);
        // A listed document without a usable date gets the neutral text rather than "Never
        // synced."
        if (synced.syncedDate <= 0 || !date.isValid())
            return browserText("Ready to sync.");
        return browserText("Last synced on %1.").arg(QLocale().toString(date, QLocale::ShortFormat));
    }
    return browserText("Never synced.");
}

void LGRSyncDevices::setIconForAddress(const QString& address, const QByteArray& png)
{
    if (png.size() > maximumIconLength || !png.startsWith(pngSignature))
        return;
    m_icons.insert(address, png);
    refresh();
}

void LGRSyncDevices::refresh()
{
    for (Device& device : m_devices) {
        device.canSync = syncPossibleForService(device.service);
        device.statusText = statusTextForService(device.service);
        device.iconPNG = m_icons.value(device.service.address);
    }
    Q_EMIT devicesChanged();
}

// The own service is recognised by its published name, which can differ from the requested one,
// such as "Name (2)" after a conflict. A name already listed keeps its first entry, so names stay
// unique and serviceRemoved() can stop at the first match.
void LGRSyncDevices::serviceResolved(const LGRSyncDiscovery::Service& service)
{
    if (m_ownPublication && service.name == m_ownPublication->publishedName())
        return; // this computer
    if (deviceNamed(service.name))
        return;
    m_devices.append({ service, false, QString(), QByteArray() });
    refresh();
}

void LGRSyncDevices::serviceRemoved(const QString& name)
{
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).service.name == name) {
            m_devices.removeAt(i);
            Q_EMIT devicesChanged();
            return;
        }
    }
}

void LGRSyncDevices::iconServiceResolved(const LGRSyncDiscovery::Service& service)
{
    if (!m_iconServer || service.name == m_iconPublication.publishedName())
        return;
    // Connecting is the whole request, as the other side sends its picture on accepting. The
    // socket is noted at once, because serverDidReceiveData() ignores data from sockets not in
    // m_iconReceiving.
    if (m_iconServer->connectToAddress(service.address, service.port, 5) == QKServer::Success)
        m_iconReceiving.insert(m_iconServer->lastConnection(), QByteArray());
}

void LGRSyncDevices::serverDidAcceptConnection(QKServer* server, QTcpServer*, QTcpSocket* child, const QString&)
{
    if (!m_computerIcon.isEmpty())
        server->sendData(iconMessage(m_computerIcon), child, QVariant(), 5);
}

// Collects one picture across however many chunks it arrives in. For a message of 116 bytes
// arriving as 10, 50 and 56, the first call waits for the header, the second (60 bytes) for the
// rest, and the third completes it.
void LGRSyncDevices::serverDidReceiveData(QKServer* server, const QByteArray& data, QTcpSocket* socket,
    const QString& address)
{
    if (!m_iconReceiving.contains(socket))
        return; // nobody was asked for anything on this connection
    QByteArray& received = m_iconReceiving[socket];
    const auto give_up = [&] {
        m_iconReceiving.remove(socket);
        server->disconnectSocket(socket);
    };
    // Checked before appending, so the buffer never grows past 65536 + 16 bytes.
    if (data.isEmpty() || received.size() + data.size() > maximumIconLength + 16) {
        give_up();
        return;
    }
    received += data;
    if (received.size() < 16)
        return;
    const quint64 length = qFromLittleEndian<quint64>(received.constData());
    // The announced length must cover the header and a PNG signature (24 bytes) and stay within
    // the limit, the second 8 bytes must be zero, and nothing may follow the picture.
    if (length < 16 + 8 || length > quint64(maximumIconLength + 16) || qFromLittleEndian<quint64>(received.constData() + 8) != 0
        || quint64(received.size()) > length) {
        give_up();
        return;
    }
    if (quint64(received.size()) < length)
        return;
    // Copied out first: give_up() removes the hash entry that `received` refers to.
    const QByteArray png = received.mid(16);
    give_up();
    if (!png.startsWith(pngSignature))
        return;
    m_icons.insert(address, png);
    refresh();
}
