// Two sync peers on loopback in one process: a whole exchange with the passcode proved and both files carried
// sealed; a wrong passcode that lets no byte of the document out; and a hostile peer speaking raw bytes, which gets
// the error or refusal frame and leaves the listening peer idle with its document untouched.

#include "app/prefs/LWKeyedArchiver.h"
#include "foundation/QKLog.h"
#include "sync/LGRSpake2.h"
#include "sync/LGRSyncServer.h"
#include "sync/QKServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "SyncNetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using synctest::randomBytes;
using synctest::waitFor;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Peer : LGRSyncServerDelegate, LGRSyncDocumentController {
    QKServer* socketServer = new QKServer;
    LGRSyncServer peer{socketServer};
    QString documentPath; // what the listening side sends
    QString mergedPath; // what the initiating side sends back
    QByteArray receivedActual, receivedFinal;
    int requests = 0;
    bool finished = false, wrongPasscode = false, peerErred = false, refused = false;

    explicit Peer(const QString& passcode)
    {
        socketServer->setParent(&peer);
        socketServer->setListenAddress(QHostAddress(QStringLiteral("127.0.0.1")));
        peer.setDelegate(this);
        peer.setDocumentController(this);
        peer.setDocumentID(QStringLiteral("8F1C6B0E-document"));
        peer.setPasscode(passcode);
        peer.setTimeouts(2000, 3000);
    }
    QString processActualDataRequestDictionary(const QVariantMap&) override
    {
        ++requests;
        return documentPath;
    }
    bool syncServerDidReceiveActualDataDatabase(LGRSyncServer* server, const QString& path) override
    {
        receivedActual = readFile(path);
        return server->sendFinalData(mergedPath);
    }
    bool syncServerDidReceiveFinalDataDatabase(LGRSyncServer*, const QString& path) override
    {
        receivedFinal = readFile(path);
        return true;
    }
    void syncServerDidFinishSyncing(LGRSyncServer*) override { finished = true; }
    void syncServerPasscodeDidNotMatch(LGRSyncServer*) override { wrongPasscode = true; }
    void syncServerPeerDidErr(LGRSyncServer*) override { peerErred = true; }
    void syncServerDidRefusePeer(LGRSyncServer*) override { refused = true; }
};

struct SyncPeerTest : ::testing::Test {
    QTemporaryDir directory;
    QByteArray listenerDocument = randomBytes(180000, 21); // several 610 records
    QByteArray mergedDocument = randomBytes(520000, 22); // two 710 records

    void listen(Peer& listening)
    {
        listening.documentPath = directory.filePath(QStringLiteral("listening.db"));
        writeFile(listening.documentPath, listenerDocument);
        ASSERT_EQ(listening.peer.run(), 0);
        EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForConnectionState);
    }
    void prepare(Peer& listening, Peer& initiating)
    {
        initiating.mergedPath = directory.filePath(QStringLiteral("merged.db"));
        writeFile(initiating.mergedPath, mergedDocument);
        listen(listening);
    }
    // A raw peer with both connections up, the listening peer waiting for the permission request.
    void connectRaw(Peer& listening, struct RawPeer& raw);
};

// Carries the sync connection between the peers and flips one bit of what the listening peer sends, at `flipAt`.
struct Relay {
    QTcpServer server;
    QTcpSocket* fromInitiator = nullptr;
    QTcpSocket toListener;
    int64_t forwarded = 0;
    int64_t flipAt; // -1: flip nothing
    QByteArray captured; // everything carried, both ways

    Relay(quint16 listenerPort, int64_t flip)
        : flipAt(flip)
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        toListener.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), listenerPort);
        toListener.waitForConnected(3000);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            fromInitiator = server.nextPendingConnection();
            QObject::connect(fromInitiator, &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = fromInitiator->readAll();
                captured += bytes;
                toListener.write(bytes);
            });
        });
        QObject::connect(&toListener, &QTcpSocket::readyRead, [this] {
            QByteArray bytes = toListener.readAll();
            if (flipAt >= forwarded && flipAt < forwarded + bytes.size()) {
                const qsizetype at = qsizetype(flipAt - forwarded);
                bytes[at] = char(bytes.at(at) ^ 0x10);
            }
            forwarded += bytes.size();
            captured += bytes;
            if (fromInitiator)
                fromInitiator->write(bytes);
        });
    }
};

TEST_F(SyncPeerTest, TheSamePasscodeSyncsBothFilesSealed)
{
    Peer listening(QStringLiteral("31415"));
    Peer initiating(QStringLiteral("31415"));
    prepare(listening, initiating);
    // The published record never holds the passcode.
    EXPECT_FALSE(listening.peer.TXTRecordDictionary().contains(QStringLiteral("passcode")));
    EXPECT_EQ(listening.peer.TXTRecordDictionary().value(QStringLiteral("syncVersion")).toByteArray(), "2");

    QStringList logged;
    QKLogSetSink([&](const QString& line) { logged << line; });
    Relay relay(quint16(listening.socketServer->portNumber()), -1);
    ASSERT_TRUE(initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), relay.server.serverPort()));
    ASSERT_TRUE(waitFor([&] { return listening.finished && initiating.finished; }));
    QKLogSetSink({});
    EXPECT_TRUE(initiating.receivedActual == listenerDocument);
    // Neither document nor the passcode is readable on the wire, and the passcode is never logged.
    for (int64_t at : {0, 49000, 120000, 179000}) {
        EXPECT_FALSE(relay.captured.contains(listenerDocument.mid(at, 24))) << at;
        EXPECT_FALSE(relay.captured.contains(mergedDocument.mid(at, 24))) << at;
    }
    EXPECT_GT(relay.captured.size(), listenerDocument.size() + mergedDocument.size());
    EXPECT_FALSE(relay.captured.contains("31415"));
    EXPECT_FALSE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("31415")));
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_TRUE(listening.receivedFinal == mergedDocument);
    EXPECT_EQ(listening.requests, 1);
    EXPECT_EQ(initiating.peer.state(), LGRSyncServer::IdleState);
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
}

TEST_F(SyncPeerTest, AWrongPasscodeLetsNoByteOfTheDocumentOut)
{
    Peer listening(QStringLiteral("31415"));
    Peer initiating(QStringLiteral("31416"));
    prepare(listening, initiating);
    ASSERT_TRUE(initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), listening.socketServer->portNumber()));
    ASSERT_TRUE(waitFor([&] { return initiating.wrongPasscode && listening.peerErred; }));
    EXPECT_EQ(listening.requests, 0);
    EXPECT_TRUE(initiating.receivedActual.isEmpty());
    EXPECT_TRUE(listening.receivedFinal.isEmpty());
    EXPECT_EQ(initiating.peer.state(), LGRSyncServer::IdleState);
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
}

TEST_F(SyncPeerTest, AFlippedBitInTheSealedDocumentEndsTheExchange)
{
    Peer listening(QStringLiteral("31415"));
    Peer initiating(QStringLiteral("31415"));
    prepare(listening, initiating);
    Relay relay(quint16(listening.socketServer->portNumber()), 100000); // inside the 610 body
    ASSERT_TRUE(initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), relay.server.serverPort()));
    ASSERT_TRUE(waitFor([&] { return initiating.refused && listening.peerErred; }));
    EXPECT_TRUE(initiating.receivedActual.isEmpty());
    EXPECT_FALSE(initiating.finished);
    EXPECT_FALSE(listening.finished);
    EXPECT_EQ(initiating.peer.state(), LGRSyncServer::IdleState);
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
}

const QByteArray kErrorFrame = QByteArray::fromHex("08000000feffffff");

// A raw connection speaking the protocol by hand.
struct RawPeer {
    QTcpSocket sync, control;
    QByteArray fromSync, fromControl;

    RawPeer()
    {
        QObject::connect(&sync, &QTcpSocket::readyRead, [this] { fromSync += sync.readAll(); });
        QObject::connect(&control, &QTcpSocket::readyRead, [this] { fromControl += control.readAll(); });
    }
    bool connectBoth(quint16 port)
    {
        sync.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        if (!sync.waitForConnected(3000))
            return false;
        sync.write(LGRSyncServer::syncOpener);
        if (!waitFor([&] { return fromSync.size() >= 8 && fromSync.size() >= int(LGRSyncMessageHeader::decode(fromSync.constData()).length); }))
            return false;
        const auto body = LWKeyedArchiver::unarchiveObjectWithData(fromSync.mid(8));
        fromSync.clear();
        if (!body)
            return false;
        control.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")),
                              quint16(body->toMap().value(QStringLiteral("portNumber")).toInt()));
        if (!control.waitForConnected(3000))
            return false;
        control.write(LGRSyncServer::controlOpener);
        return control.waitForBytesWritten(3000);
    }
};

void SyncPeerTest::connectRaw(Peer& listening, RawPeer& raw)
{
    listen(listening);
    ASSERT_TRUE(raw.connectBoth(quint16(listening.socketServer->portNumber())));
    ASSERT_TRUE(waitFor([&] { return listening.peer.state() == LGRSyncServer::WaitingForSyncPermissionRequestState; }));
}

TEST_F(SyncPeerTest, AHostilePeerGetsTheErrorFrameAndLeavesTheListenerIdle)
{
    LGRSyncMessageHeader shortHeader;
    shortHeader.length = 4;
    shortHeader.type = 500;
    const struct Case {
        const char* name;
        QByteArray onSync;
    } cases[] = {
        {"a final data frame before any proof", LGRSyncFrame(710, "not sealed at all")},
        {"actual data sent to the listener", LGRSyncFrame(610)},
        {"a length below the header", shortHeader.encoded()},
        {"a request that is no archive", LGRSyncFrame(500, "garbage")},
        {"a request without a share", LGRSyncFrame(500, LWKeyedArchiver::archivedDataWithRootObject(QVariantMap{{"name", "x"}}))},
        {"the data request out of turn", LGRSyncFrame(600, LWKeyedArchiver::archivedDataWithRootObject(QVariantMap()))},
        {"two frames at once", LGRSyncFrame(500) + LGRSyncFrame(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer listening(QStringLiteral("27182"));
        RawPeer raw;
        connectRaw(listening, raw);
        raw.sync.write(c.onSync);
        ASSERT_TRUE(waitFor([&] { return raw.fromControl == kErrorFrame; }));
        EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
        EXPECT_EQ(listening.requests, 0);
        EXPECT_TRUE(listening.refused);
    }
}

TEST_F(SyncPeerTest, AnInitiatorThatSkipsTheCheckStillGetsNoDocument)
{
    // A peer that guessed the passcode wrong but goes on regardless: the listener checks its confirmation itself.
    Peer listening(QStringLiteral("27182"));
    RawPeer raw;
    connectRaw(listening, raw);
    LGRSpake2 guess(LGRSpake2::Role::A, "initiating", "listening",
                    QByteArrayLiteral("Ledgerwick sync 2\n"));
    ASSERT_TRUE(guess.startWithPasscode(QStringLiteral("27183")));
    raw.sync.write(LGRSyncFrame(500, LWKeyedArchiver::archivedDataWithRootObject(
                                         QVariantMap{{"name", "guesser"}, {"share", guess.share()}})));
    ASSERT_TRUE(waitFor([&] {
        return raw.fromSync.size() >= 8
            && raw.fromSync.size() == int(LGRSyncMessageHeader::decode(raw.fromSync.constData()).length);
    }));
    const auto permission = LWKeyedArchiver::unarchiveObjectWithData(raw.fromSync.mid(8));
    ASSERT_TRUE(permission);
    ASSERT_TRUE(guess.finish(permission->toMap().value("share").toByteArray()));
    EXPECT_FALSE(guess.verifyPeerConfirmation(permission->toMap().value("confirmation").toByteArray()));
    raw.fromSync.clear();
    raw.sync.write(LGRSyncFrame(600, LWKeyedArchiver::archivedDataWithRootObject(
                                         QVariantMap{{"confirmation", guess.confirmation()}})));
    ASSERT_TRUE(waitFor([&] { return raw.fromControl == kErrorFrame; }));
    EXPECT_TRUE(listening.wrongPasscode);
    EXPECT_EQ(listening.requests, 0);
    EXPECT_TRUE(raw.fromSync.isEmpty()); // no byte of the document
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
}

TEST_F(SyncPeerTest, WrongOpenersAndStrangersAreRefused)
{
    for (const char* opener : {"hullo", "hello!", "HELLO", "hello again"}) {
        SCOPED_TRACE(opener);
        Peer listening(QStringLiteral("27182"));
        listen(listening);
        QTcpSocket raw;
        QByteArray answer;
        QObject::connect(&raw, &QTcpSocket::readyRead, [&] { answer += raw.readAll(); });
        raw.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(listening.socketServer->portNumber()));
        ASSERT_TRUE(raw.waitForConnected(3000));
        // Sent in two pieces: an opener is judged whole, not by its first read.
        raw.write(QByteArray(opener).left(3));
        raw.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        raw.write(QByteArray(opener).mid(3));
        ASSERT_TRUE(waitFor([&] { return answer == kErrorFrame; }));
        EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
    }

    // A third connection during an exchange gets the refusal frame; the exchange goes on.
    Peer listening(QStringLiteral("27182"));
    RawPeer raw;
    connectRaw(listening, raw);
    QTcpSocket third;
    QByteArray answer;
    QObject::connect(&third, &QTcpSocket::readyRead, [&] { answer += third.readAll(); });
    third.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(listening.socketServer->portNumber()));
    ASSERT_TRUE(third.waitForConnected(3000));
    third.write("hello");
    ASSERT_TRUE(waitFor([&] { return answer.size() == 8; }));
    EXPECT_EQ(answer, QByteArray::fromHex("0800000000000000"));
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForSyncPermissionRequestState);
}

TEST_F(SyncPeerTest, ASilentPeerTimesOut)
{
    Peer listening(QStringLiteral("27182"));
    listening.peer.setTimeouts(1000, 300);
    RawPeer raw;
    connectRaw(listening, raw);
    ASSERT_TRUE(waitFor([&] { return listening.peer.state() == LGRSyncServer::IdleState; }, 3000));
}

} // namespace

namespace {

TEST_F(SyncPeerTest, AnInitiatorThatCannotConnectStopsAndSaysSo)
{
    struct Failed : Peer {
        using Peer::Peer;
        int failures = 0;
        void syncServerDidFailToConnect(LGRSyncServer*) override { ++failures; }
    } initiating(QStringLiteral("31415"));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), port));
    EXPECT_FALSE(initiating.peer.connectToAddress(QStringLiteral("peer.local"), port));
    EXPECT_EQ(initiating.failures, 2);
    EXPECT_EQ(initiating.peer.state(), LGRSyncServer::IdleState);
}

} // namespace
