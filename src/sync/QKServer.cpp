/*
 * Opens IPv4 TCP connections, blocks while connecting or sending, and passes received bytes from
 * the event loop to a delegate. QKServer keeps listeners and connections in one ordered list,
 * m_sockets: a socket enters it once it listens, is accepted or has connected, and sends and
 * closes work only on sockets found there. Both classes share the connecting and flushing helpers,
 * so their result codes mean the same. A socket leaves the list through disconnectSocket(), which
 * stop() and the destructor also go through.
 */
#include "sync/QKServer.h"

#include "foundation/QKLog.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Writes what the socket still buffers, within the deadline: 0, -1 or -2.
int32_t flush(QTcpSocket* socket, const QDeadlineTimer& deadline)
{
    // One wait may write only part of the buffer, so the loop runs until nothing is left. Each
    // wait gets only the time that remains: with 60 s allowed and 45 s used, the next gets 15 s.
    while (socket->bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return QKServer::TimedOut;
        if (!socket->waitForBytesWritten(int(left))) {
            if (socket->error() == QAbstractSocket::SocketTimeoutError
                && socket->state() == QAbstractSocket::ConnectedState)
                return QKServer::TimedOut;
            return QKServer::Error;
        }
    }
    return QKServer::Success;
}

// The dotted IPv4 address a text names, or none: host names and IPv6 are not connected to.
QHostAddress ipv4Address(const QString& host)
{
    QHostAddress address;
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    return address;
}

int32_t connectSocket(QTcpSocket* socket, const QString& host, int32_t port, int timeoutSeconds)
{
    const QHostAddress address = ipv4Address(host);
    // The range is checked before the cast to quint16, which would turn 65537 into port 1. Port 0
    // means any free port to a listener, but is no port to connect to.
    if (address.isNull() || port <= 0 || port > 65535)
        return QKServer::Error;
    socket->connectToHost(address, quint16(port));
    if (socket->waitForConnected(timeoutSeconds * 1000))
        return QKServer::Success;
    const bool timedOut = socket->error() == QAbstractSocket::SocketTimeoutError;
    // Returns the socket to the unconnected state, so that QKServerClient can use its one socket
    // for another attempt.
    socket->abort();
    return timedOut ? QKServer::TimedOut : QKServer::Error;
}

} // namespace

QKServer* QKServer::sharedServer()
{
    // Made by the first call and without a parent. It belongs to the thread of that call, whose
    // event loop delivers its sockets' signals.
    static QKServer* shared = new QKServer(0);
    return shared;
}

QKServer::QKServer(int32_t portNumber, QObject* parent)
    : QObject(parent)
    , m_portNumber(portNumber)
{
}

QKServer::~QKServer() { stop(); }

QString QKServer::peerAddressText(const QAbstractSocket* socket)
{
    bool ok = false;
    const quint32 v4 = socket->peerAddress().toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : QString();
}

int32_t QKServer::run()
{
    if (m_listener && m_listener->isListening())
        return Success;
    return createSocket() ? Success : Error;
}

QTcpServer* QKServer::createSocket()
{
    // A failed attempt leaves m_listener and m_portNumber as they were.
    QTcpServer* listener = createSocketWithPort(m_portNumber);
    if (!listener)
        return nullptr;
    m_listener = listener;
    m_portNumber = listener->serverPort();
    return listener;
}

QTcpServer* QKServer::createSocketWithPort(int32_t port)
{
    if (port < 0 || port > 65535)
        return nullptr;
    // Qt sets SO_REUSEADDR on listening sockets, so a port comes back at once after its listener closed.
    auto* listener = new QTcpServer(this);
    if (!listener->listen(m_listenAddress, quint16(port))) {
        QKLog(QStringLiteral("could not listen on port %1: %2").arg(port).arg(listener->errorString()));
        delete listener;
        return nullptr;
    }
    connect(listener, &QTcpServer::newConnection, this, [this, listener] { acceptConnections(listener); });
    m_sockets.append(listener);
    return listener;
}

void QKServer::acceptConnections(QTcpServer* listener)
{
    // One newConnection signal can stand for several waiting connections, so all of them are taken
    // here.
    while (QTcpSocket* child = listener->nextPendingConnection()) {
        // Qt makes the listener the parent of an accepted socket; without the new parent, deleting
        // the listener would delete its connections too.
        child->setParent(this);
        // Comes before the delegate call because sendData() refuses a socket that is not in
        // m_sockets, and the delegate may answer at once.
        adopt(child);
        const QString address = peerAddressText(child);
        if (m_delegate)
            m_delegate->serverDidAcceptConnection(this, listener, child, address);
        QKLog(QStringLiteral("accepted connection from %1 (%2 %3)")
                  .arg(address)
                  .arg(quintptr(listener), 0, 16)
                  .arg(quintptr(child), 0, 16));
    }
}

void QKServer::adopt(QTcpSocket* socket)
{
    m_sockets.append(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // TCP keeps no message boundaries: a chunk may hold part of what the peer sent in one
        // call, or several sends together, so the delegate has to reassemble them.
        const QByteArray data = socket->readAll();
        if (!data.isEmpty() && m_delegate)
            m_delegate->serverDidReceiveData(this, data, socket, peerAddressText(socket));
    });
    // A closed connection arrives as one empty chunk, as the callers expect of a socket layer.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // The closed socket stays in m_sockets until disconnectSocket() or stop() removes it.
        if (m_delegate)
            m_delegate->serverDidReceiveData(this, QByteArray(), socket, peerAddressText(socket));
    });
}

QTcpSocket* QKServer::lastConnection() const
{
    // Looks at the newest entry only: when a listener was added last, the cast gives null even if
    // older connections exist.
    return m_sockets.isEmpty() ? nullptr : qobject_cast<QTcpSocket*>(m_sockets.last());
}

int32_t QKServer::connectToAddress(const QString& host, int32_t portNumber, int timeoutSeconds)
{
    auto* socket = new QTcpSocket(this);
    // The socket is adopted only once connected, so a failed attempt never reaches the delegate or
    // m_sockets.
    const int32_t result = connectSocket(socket, host, portNumber, timeoutSeconds);
    if (result != Success) {
        delete socket;
        return result;
    }
    adopt(socket);
    return Success;
}

int32_t QKServer::sendData(const QByteArray& data, QTcpSocket* socket, const QVariant& address, int timeoutSeconds)
{
    const int64_t total = data.size();
    if (total == 0)
        return Success;
    // The list is searched by pointer value before the socket is used, so a pointer to one already
    // closed and deleted gives Error without being dereferenced.
    if (!socket || !m_sockets.contains(socket) || socket->state() != QAbstractSocket::ConnectedState)
        return Error;
    int64_t sent = 0;
    while (sent < total) {
        const int64_t piece = std::min(pieceLength, total - sent);
        // Each piece gets a fresh deadline: 120000 bytes go out as 50000, 50000 and 20000, and
        // with 60 s each the whole send may take up to 180 s.
        const QDeadlineTimer deadline{std::chrono::seconds(timeoutSeconds)};
        if (socket->write(data.constData() + sent, piece) != piece)
            return Error;
        const int32_t written = flush(socket, deadline);
        if (written != Success)
            return written;
        sent += piece;
        // Also asked after the last piece, so StoppedByDelegate can be returned although all the
        // data was written.
        if (m_delegate
            && !m_delegate->serverShouldContinueSendingData(
                this, data, socket, address, {{QStringLiteral("sentBytesCount"), quint32(sent)}}))
            return StoppedByDelegate;
    }
    return Success;
}

void QKServer::disconnectSocket(QObject* socket)
{
    if (!socket || !m_sockets.contains(socket))
        return;
    m_sockets.removeOne(socket);
    socket->disconnect(this); // no empty chunk for a connection closed on this side
    if (auto* connection = qobject_cast<QTcpSocket*>(socket))
        connection->abort();
    else if (auto* listener = qobject_cast<QTcpServer*>(socket))
        listener->close();
    if (socket == m_listener)
        m_listener = nullptr;
    // Deletion waits for the event loop because the delegate may call this from inside one of the
    // socket's own signals.
    socket->deleteLater();
}

void QKServer::stop()
{
    while (!m_sockets.isEmpty())
        disconnectSocket(m_sockets.first());
    m_listener = nullptr;
}

QKServerClient::QKServerClient(QObject* parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray data = m_socket->readAll();
        if (!data.isEmpty())
            receiveData(data);
    });
}

QKServerClient::~QKServerClient() = default;

int32_t QKServerClient::portNumber() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState ? int32_t(m_socket->localPort()) : -1;
}

int32_t QKServerClient::connectToAddress(const QString& host, int32_t portNumber, int timeoutSeconds)
{
    // Runs before the new address is checked, so even an invalid host or port ends the current
    // connection.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    return connectSocket(m_socket, host, portNumber, timeoutSeconds);
}

int32_t QKServerClient::sendData(const QByteArray& data, int timeoutSeconds)
{
    if (data.isEmpty())
        return QKServer::Success;
    // Unlike QKServer::sendData(), this queues everything in one write under a single deadline,
    // with no progress calls.
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->write(data) != data.size())
        return QKServer::Error;
    return flush(m_socket, QDeadlineTimer(std::chrono::seconds(timeoutSeconds)));
}

void QKServerClient::receiveData(const QByteArray& data)
{
    // The bytes may be anything a peer sent, a document among them: only their count is logged.
    QKLog(QStringLiteral("client received:  %1 bytes").arg(data.size()));
    if (m_delegate)
        m_delegate->serverClientDidReceiveData(this, data);
}
