// The socket server and client on real loopback connections: listening and rebinding, accepting, pieces of a send
// and the delegate's say between them, closed connections, and the refusal of addresses it must not connect to.

#include "sync/QKServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include "SyncNetworkTestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

using synctest::randomBytes;
using synctest::waitFor;

const QHostAddress kLoopback(QStringLiteral("127.0.0.1"));

// Keeps what the server callbacks deliver, so that a test can wait for a state and compare it
// afterwards.
struct Recorder : QKServerDelegate {
    QList<QString> accepted;
    QByteArray received;
    int emptyChunks = 0;
    QList<quint32> sentCounts;
    int stopAfterAsks = -1; // answer false on this ask (1-based)

    void serverDidAcceptConnection(QKServer*, QTcpServer*, QTcpSocket*, const QString& address) override
    {
        accepted << address;
    }
    void serverDidReceiveData(QKServer*, const QByteArray& data, QTcpSocket*, const QString&) override
    {
        // Empty chunks are counted apart because they add nothing to the received bytes and would
        // otherwise go unnoticed.
        if (data.isEmpty())
            ++emptyChunks;
        received += data;
    }
    bool serverShouldContinueSendingData(QKServer*, const QByteArray&, QTcpSocket*, const QVariant&,
                                         const QVariantMap& status) override
    {
        // The running total is stored before the comparison, so the list's size is the number of
        // the current ask. With stopAfterAsks at 1 the first ask returns false; with -1 no size
        // matches and sending goes on.
        sentCounts << status.value(QStringLiteral("sentBytesCount")).toUInt();
        return sentCounts.size() != stopAfterAsks;
    }
};

// Address and delegate are set before run(), so no connection can arrive unrecorded. Callers read
// the port from portNumber() afterwards.
void listenOnLoopback(QKServer& server, Recorder& recorder)
{
    server.setListenAddress(kLoopback);
    server.setDelegate(&recorder);
    ASSERT_EQ(server.run(), 0);
}

int socketOption(qintptr descriptor, int option)
{
    // Starting at -1 keeps a failed read from looking like an option that is switched off.
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(int(descriptor), SOL_SOCKET, option, &value, &length);
    return value;
}

TEST(SocketServer, ListensOnTheChosenPortAgainAfterStopAndSharesItWithNobody)
{
    QKServer server;
    server.setListenAddress(kLoopback);
    ASSERT_EQ(server.run(), 0);
    const int32_t port = server.portNumber();
    ASSERT_GT(port, 0);
    EXPECT_EQ(server.run(), 0); // a second run keeps the open listener
    EXPECT_EQ(server.portNumber(), port);
    EXPECT_EQ(server.sockets().size(), 1);

    // Address reuse lets a server listen again while old connections on the port are still winding
    // down. Port reuse has to stay off, as it could let a second listener share the port.
    EXPECT_NE(socketOption(server.socket()->socketDescriptor(), SO_REUSEADDR), 0);
    EXPECT_EQ(socketOption(server.socket()->socketDescriptor(), SO_REUSEPORT), 0);
    QKServer intruder(port);
    intruder.setListenAddress(kLoopback);
    EXPECT_EQ(intruder.run(), -1); // nobody else can listen on a port in use

    server.stop();
    EXPECT_TRUE(server.sockets().isEmpty());
    EXPECT_EQ(server.socket(), nullptr);
    // The server keeps its port number through stop(), so the second run must come back on the
    // same port.
    ASSERT_EQ(server.run(), 0);
    EXPECT_EQ(server.portNumber(), port);
}

TEST(SocketServer, SendsInPiecesAndAsksTheDelegateBetweenThem)
{
    QKServer listening;
    Recorder listener;
    listenOnLoopback(listening, listener);

    QKServer connecting;
    Recorder sender;
    connecting.setDelegate(&sender);
    ASSERT_EQ(connecting.connectToAddress(QStringLiteral("127.0.0.1"), listening.portNumber()), 0);
    QTcpSocket* connection = connecting.lastConnection();
    ASSERT_NE(connection, nullptr);
    // The accept is reported through the listener's delegate, possibly after connectToAddress has
    // returned, so the test waits for it.
    ASSERT_TRUE(waitFor([&] { return listener.accepted.size() == 1; }));
    EXPECT_EQ(listener.accepted.first(), QStringLiteral("127.0.0.1"));

    // Data goes out in pieces of at most 50000 bytes, and the delegate is asked after each piece
    // with the total sent so far. 50001 bytes thus need two asks, at 50000 and 50001, and an empty
    // send succeeds without asking.
    struct Case {
        int64_t length;
        int stopAfterAsks;
        int32_t result;
        QList<quint32> asks;
    } cases[] = {
        {0, -1, 0, {}},
        {50000, -1, 0, {50000}},
        {50001, -1, 0, {50000, 50001}},
        {120000, 3, QKServer::StoppedByDelegate, {50000, 100000, 120000}}, // false after the last piece still stops
        {120000, 1, QKServer::StoppedByDelegate, {50000}},
    };
    // The last total reported in a case is what was really sent, even when the delegate stopped
    // it. Over the five cases that makes 0 + 50000 + 50001 + 120000 + 50000 = 270001 bytes.
    int64_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The ask number is the size of this list, so it must be emptied before each case.
        sender.sentCounts.clear();
        sender.stopAfterAsks = c.stopAfterAsks;
        const QByteArray data(c.length, 'd');
        EXPECT_EQ(connecting.sendData(data, connection), c.result);
        EXPECT_EQ(sender.sentCounts, c.asks);
        expected += c.asks.isEmpty() ? 0 : c.asks.last();
    }
    // The listener's buffer is never cleared between cases, hence the comparison with the sum.
    ASSERT_TRUE(waitFor([&] { return listener.received.size() == expected; }));

    // A connection closed by the peer arrives as one empty chunk.
    connecting.disconnectSocket(connection);
    ASSERT_TRUE(waitFor([&] { return listener.emptyChunks == 1; }));
    EXPECT_EQ(connecting.sockets().size(), 0);
}

TEST(SocketServer, RefusesWhatItMustNotConnectTo)
{
    QKServer server;
    // Listening briefly and closing again yields a port on which nothing should answer, so the
    // later connect to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(kLoopback));
    const quint16 freePort = closed.serverPort();
    closed.close();
    // A host name, an IPv6 address and malformed dotted numbers all have to fail; the address must
    // be a valid dotted IPv4 one.
    for (const char* host : {"localhost", "::1", "127.0.0.1.5", "", "999.1.1.1"})
        EXPECT_EQ(server.connectToAddress(QString::fromLatin1(host), 4000), QKServer::Error) << host;
    EXPECT_EQ(server.connectToAddress(QStringLiteral("127.0.0.1"), freePort), QKServer::Error);
    // Failed attempts must leave no socket behind in the server's list.
    EXPECT_TRUE(server.sockets().isEmpty());

    // This object lives on the stack, so the server must neither keep nor delete it.
    QObject stranger;
    server.disconnectSocket(&stranger); // not held: nothing happens
    EXPECT_EQ(server.sendData("x", nullptr), QKServer::Error);
}

// Appends each chunk, because TCP may deliver one send in several parts.
struct ClientRecorder : QKServerClientDelegate {
    QByteArray received;
    void serverClientDidReceiveData(QKServerClient*, const QByteArray& data) override { received += data; }
};

TEST(SocketServer, ClientConnectsSendsAndReceives)
{
    QKServer server;
    Recorder recorder;
    listenOnLoopback(server, recorder);

    QKServerClient client;
    ClientRecorder clientRecorder;
    client.setDelegate(&clientRecorder);
    // Before a connection exists the port reads -1; after connecting it is a positive number.
    EXPECT_EQ(client.portNumber(), -1);
    ASSERT_EQ(client.connectToAddress(QStringLiteral("127.0.0.1"), server.portNumber()), 0);
    EXPECT_GT(client.portNumber(), 0);
    EXPECT_EQ(client.sendData("hello"), 0);
    ASSERT_TRUE(waitFor([&] { return recorder.received == "hello"; }));

    // The greeting has already arrived, so the server must have accepted the connection, and its
    // last one is this client's.
    QTcpSocket* accepted = server.lastConnection();
    ASSERT_NE(accepted, nullptr);
    // The length is given because the zero byte at index 2 would otherwise end the data after two
    // bytes: three raw bytes plus the seven of " answer" make 10. 0xff and 0xfe are not valid
    // UTF-8, so a detour through text would change them and fail the comparison.
    const QByteArray notText("\xff\xfe\x00 answer", 10);
    EXPECT_EQ(server.sendData(notText, accepted), 0);
    ASSERT_TRUE(waitFor([&] { return clientRecorder.received == notText; }));
}

} // namespace
