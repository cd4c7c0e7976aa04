#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class QAbstractSocket;
class QTcpServer;
class QTcpSocket;
class QKServer;

// What a socket server tells its owner. Every operation is optional: the defaults do nothing and let sends go on.
class QKServerDelegate {
public:
    virtual ~QKServerDelegate() = default;
    virtual void serverDidAcceptConnection(QKServer* server, QTcpServer* listener, QTcpSocket* child,
                                           const QString& address)
    {
        (void)server, (void)listener, (void)child, (void)address;
    }
    // A chunk of bytes as it arrived; an empty chunk when the peer closed the connection.
    virtual void serverDidReceiveData(QKServer* server, const QByteArray& data, QTcpSocket* socket,
                                      const QString& address)
    {
        (void)server, (void)data, (void)socket, (void)address;
    }
    // Asked after each piece of a send; false stops the send. `status` holds "sentBytesCount".
    virtual bool serverShouldContinueSendingData(QKServer* server, const QByteArray& data, QTcpSocket* socket,
                                                 const QVariant& address, const QVariantMap& status)
    {
        (void)server, (void)data, (void)socket, (void)address, (void)status;
        return true;
    }
};

// A small IPv4 TCP server and connector on the thread's event loop: listening sockets that accept connections,
// accepted connections and connections it opened itself. Every received chunk goes to the delegate; sends go out in
// pieces of bounded size with a time-out each, so a long transfer can report progress and be stopped between pieces.
//
// Listening sockets allow a quick rebind of their port (SO_REUSEADDR) and nothing more: a port shared with another
// process (SO_REUSEPORT) would let that process take over this one's connections.
class QKServer : public QObject {
    Q_OBJECT
public:
    enum : int32_t {
        Success = 0,
        Error = -1,
        TimedOut = -2,
        NoSocket = -42,
        NoRunLoopSource = 100,
        StoppedByDelegate = 4242,
    };
    static constexpr int64_t pieceLength = 50000;

    static QKServer* sharedServer();
    explicit QKServer(int32_t portNumber = 0, QObject* parent = nullptr);
    ~QKServer() override;

    // The address listening sockets bind to: every IPv4 address unless set (tests use 127.0.0.1).
    void setListenAddress(const QHostAddress& address) { m_listenAddress = address; }
    QHostAddress listenAddress() const { return m_listenAddress; }

    // Opens the listening socket on portNumber() (0: any free port, which portNumber() then holds). A second run while
    // the listener is open keeps it. -1 when no listening socket could be made.
    int32_t run();
    QTcpServer* createSocket();
    // A further listening socket on `port` (0: any), kept in sockets(); none when it cannot be made.
    QTcpServer* createSocketWithPort(int32_t port);
    // Closes every socket, first to last, and forgets the listener; run() listens again on the same port.
    void stop();

    // Connects to a dotted IPv4 address; the new connection is the last of sockets(). 0, -1 (refused, not IPv4,
    // failed) or -2 (no answer within the time-out).
    int32_t connectToAddress(const QString& host, int32_t portNumber, int timeoutSeconds = 10);

    int32_t sendData(const QByteArray& data, QTcpSocket* socket, const QVariant& address = QVariant())
    {
        return sendData(data, socket, address, 60);
    }
    // Writes the data in pieces of at most pieceLength bytes, waiting up to `timeoutSeconds` for each; asks the
    // delegate after each piece. 0, the failing piece's error, or 4242 when the delegate stopped the send.
    int32_t sendData(const QByteArray& data, QTcpSocket* socket, const QVariant& address, int timeoutSeconds);
    // Closes and forgets a socket this server holds; anything else is left alone.
    void disconnectSocket(QObject* socket);

    QTcpServer* socket() const { return m_listener; }
    const QList<QObject*>& sockets() const { return m_sockets; }
    QTcpSocket* lastConnection() const;
    int32_t portNumber() const { return m_portNumber; }
    void setPortNumber(int32_t port) { m_portNumber = port; }
    QKServerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QKServerDelegate* delegate) { m_delegate = delegate; }

    // The IPv4 text of a connection's peer ("" when it has none).
    static QString peerAddressText(const QAbstractSocket* socket);

private:
    void adopt(QTcpSocket* socket);
    void acceptConnections(QTcpServer* listener);

    QTcpServer* m_listener = nullptr;
    QList<QObject*> m_sockets;
    int32_t m_portNumber = 0;
    QKServerDelegate* m_delegate = nullptr;
    QHostAddress m_listenAddress = QHostAddress(QHostAddress::AnyIPv4);
};

class QKServerClient;

class QKServerClientDelegate {
public:
    virtual ~QKServerClientDelegate() = default;
    virtual void serverClientDidReceiveData(QKServerClient* client, const QByteArray& data)
    {
        (void)client, (void)data;
    }
};

// One IPv4 TCP connection that connects, sends, and hands what it receives to its delegate.
class QKServerClient : public QObject {
    Q_OBJECT
public:
    explicit QKServerClient(QObject* parent = nullptr);
    ~QKServerClient() override;

    void setDelegate(QKServerClientDelegate* delegate) { m_delegate = delegate; }
    QKServerClientDelegate* delegate() const { return m_delegate; }
    // The local port; -1 before the connection has one.
    int32_t portNumber() const;
    // 0, -1 (refused, not IPv4) or -2 (no answer within 30 seconds). The client can try again after a failure.
    int32_t connectToAddress(const QString& host, int32_t portNumber, int timeoutSeconds = 30);
    // Received data reaches the delegate from the event loop once connected; always 0.
    int32_t run() { return 0; }
    // Writes all of the data within 30 seconds; 0, -1 or -2.
    int32_t sendData(const QByteArray& data, int timeoutSeconds = 30);
    void receiveData(const QByteArray& data);

private:
    QTcpSocket* m_socket = nullptr;
    QKServerClientDelegate* m_delegate = nullptr;
};
