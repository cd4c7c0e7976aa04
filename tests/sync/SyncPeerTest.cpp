// Two sync peers on loopback in one process: a whole exchange with the passcode proved and both files carried
// sealed; a wrong passcode that lets no byte of the document out; and a hostile peer speaking raw bytes, which gets
// the error or refusal frame and is turned away alone, the listening peer waiting on for the right one with its
// document untouched.

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "platform/LWKeyedArchiver.h"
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
#include <QTimer>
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
    bool finished = false, wrongPasscode = false, peerErred = false, refused = false, timedOut = false;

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
    void syncServerDidTimeOut(LGRSyncServer*, int32_t) override { timedOut = true; }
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
    // A raw peer with both connections up, the listening peer (listening already) waiting for the permission
    // request.
    void connectRaw(Peer& listening, struct RawPeer& raw);
    // The right peer still syncs with a listener that turned others away.
    void expectTheRightPeerSyncs(Peer& listening)
    {
        Peer initiating(QStringLiteral("27182"));
        initiating.mergedPath = directory.filePath(QStringLiteral("merged.db"));
        writeFile(initiating.mergedPath, mergedDocument);
        ASSERT_TRUE(
            initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), listening.socketServer->portNumber()));
        ASSERT_TRUE(waitFor([&] { return listening.finished && initiating.finished; }));
        EXPECT_TRUE(initiating.receivedActual == listenerDocument);
        EXPECT_TRUE(listening.receivedFinal == mergedDocument);
        EXPECT_EQ(listening.requests, 1);
    }
};

// Carries the sync connection between the peers and flips one bit of what the listening peer sends, at `flipAt`.
// Told to stall, it lets only the first bytes of the initiating peer's merged data through: that peer then seems to
// stop in the middle of its frame.
struct Relay {
    QTcpServer server;
    QTcpSocket* fromInitiator = nullptr;
    QTcpSocket toListener;
    int64_t forwarded = 0;
    int64_t flipAt; // -1: flip nothing
    bool stallsFinalData;
    QByteArray captured; // everything carried, both ways
    QByteArray fromInitiatorBytes;
    int64_t forwardedToListener = 0;

    Relay(quint16 listenerPort, int64_t flip, bool stall = false)
        : flipAt(flip)
        , stallsFinalData(stall)
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        toListener.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), listenerPort);
        toListener.waitForConnected(3000);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            fromInitiator = server.nextPendingConnection();
            QObject::connect(fromInitiator, &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = fromInitiator->readAll();
                captured += bytes;
                fromInitiatorBytes += bytes;
                const int64_t allowed = stallsFinalData ? allowedBytes() : fromInitiatorBytes.size();
                if (allowed > forwardedToListener)
                    toListener.write(fromInitiatorBytes.mid(forwardedToListener, allowed - forwardedToListener));
                forwardedToListener = std::max(forwardedToListener, allowed);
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
    // Stalling: everything before the final-data frame, and four bytes of it.
    int64_t allowedBytes() const
    {
        int64_t at = LGRSyncServer::syncOpener.size();
        while (at + LGRSyncMessageHeader::size <= fromInitiatorBytes.size()) {
            const LGRSyncMessageHeader header = LGRSyncMessageHeader::decode(fromInitiatorBytes.constData() + at);
            if (header.type == LGRSyncMessageType::FinalData)
                return at + 4;
            if (header.length < uint32_t(LGRSyncMessageHeader::size))
                break;
            at += header.length;
        }
        return fromInitiatorBytes.size();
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
    ASSERT_TRUE(waitFor([&] {
        return initiating.wrongPasscode && listening.peer.state() == LGRSyncServer::WaitingForConnectionState
            && listening.socketServer->sockets().size() == 1;
    }));
    EXPECT_EQ(listening.requests, 0);
    EXPECT_TRUE(initiating.receivedActual.isEmpty());
    EXPECT_TRUE(listening.receivedFinal.isEmpty());
    EXPECT_EQ(initiating.peer.state(), LGRSyncServer::IdleState);
    EXPECT_FALSE(listening.peerErred) << "the listener waits on for the right passcode";
    // Typed again, right this time.
    Peer again(QStringLiteral("31415"));
    again.mergedPath = initiating.mergedPath;
    ASSERT_TRUE(again.peer.connectToAddress(QStringLiteral("127.0.0.1"), listening.socketServer->portNumber()));
    ASSERT_TRUE(waitFor([&] { return listening.finished && again.finished; }));
    EXPECT_TRUE(again.receivedActual == listenerDocument);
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

// The first bytes of the merged data reach the listening peer before it enters its wait for them (the order is
// driven here: that wait step is held until they are in). Their time-out stays armed through the state change, so
// a peer that then goes silent cannot hold the document set aside.
TEST_F(SyncPeerTest, MergedDataStalledAfterItsFirstBytesTimesOutWhicheverStepComesFirst)
{
    Peer listening(QStringLiteral("31415"));
    Peer initiating(QStringLiteral("31415"));
    prepare(listening, initiating);
    listening.peer.setTimeouts(2000, 300);
    std::function<void()> heldWait;
    listening.peer.setStepRunnerForTesting([&](const QString& name, std::function<void()> step) {
        if (name == QLatin1String("waitForFinalData"))
            heldWait = std::move(step);
        else
            QTimer::singleShot(0, &listening.peer, std::move(step));
    });
    Relay relay(quint16(listening.socketServer->portNumber()), -1, true);
    ASSERT_TRUE(initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), relay.server.serverPort()));
    ASSERT_TRUE(waitFor([&] { return heldWait && listening.peer.timeoutIsArmed(); }));
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::SendingActualDataState);
    heldWait();
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForFinalDataState);
    EXPECT_TRUE(listening.peer.timeoutIsArmed()) << "a frame partly in keeps its time-out in any state";
    ASSERT_TRUE(waitFor([&] { return listening.timedOut; }, 3000));
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::IdleState);
    EXPECT_TRUE(listening.receivedFinal.isEmpty());
}

const QByteArray kErrorFrame = QByteArray::fromHex("08000000feffffff");

// A raw connection to the listener that collects what it answers.
struct Stranger {
    QTcpSocket socket;
    QByteArray answer;

    explicit Stranger(const Peer& listening)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { answer += socket.readAll(); });
        socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(listening.socketServer->portNumber()));
    }
    bool connected() { return socket.waitForConnected(3000); }
};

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
    ASSERT_TRUE(raw.connectBoth(quint16(listening.socketServer->portNumber())));
    ASSERT_TRUE(waitFor([&] { return listening.peer.state() == LGRSyncServer::WaitingForSyncPermissionRequestState; }));
}

// Each hostile peer is turned away alone: it gets the error frame on its control connection and loses both
// connections, nothing of the exchange reaches the delegate, and the listener waits on; the right peer then syncs.
TEST_F(SyncPeerTest, AHostilePeerIsTurnedAwayAloneAndTheRightPeerStillSyncs)
{
    LGRSyncMessageHeader shortHeader;
    shortHeader.length = 4;
    shortHeader.type = 500;
    const struct Case {
        const char* name;
        QByteArray onSync, onControl;
    } cases[] = {
        {"a final data frame before any proof", LGRSyncFrame(710, "not sealed at all"), {}},
        {"actual data sent to the listener", LGRSyncFrame(610), {}},
        {"a length below the header", shortHeader.encoded(), {}},
        {"a request that is no archive", LGRSyncFrame(500, "garbage"), {}},
        {"a request without a share",
         LGRSyncFrame(500, LWKeyedArchiver::archivedDataWithRootObject(QVariantMap{{"name", "x"}})), {}},
        {"the data request out of turn",
         LGRSyncFrame(600, LWKeyedArchiver::archivedDataWithRootObject(QVariantMap())), {}},
        {"two frames at once", LGRSyncFrame(500) + LGRSyncFrame(500), {}},
        {"an error frame on the control connection", {}, kErrorFrame},
        {"a cancel frame on the control connection", {}, QByteArray::fromHex("08000000ffffffff")},
    };
    Peer listening(QStringLiteral("27182"));
    listen(listening);
    listening.peer.setRefusalsPerMinute(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer raw;
        connectRaw(listening, raw);
        raw.sync.write(c.onSync);
        raw.control.write(c.onControl);
        ASSERT_TRUE(waitFor([&] {
            return listening.peer.state() == LGRSyncServer::WaitingForConnectionState
                && raw.sync.state() == QAbstractSocket::UnconnectedState;
        }));
        if (c.onControl.isEmpty()) {
            EXPECT_EQ(raw.fromControl, kErrorFrame);
        }
        EXPECT_EQ(listening.requests, 0);
        EXPECT_FALSE(listening.refused || listening.peerErred || listening.finished);
    }
    expectTheRightPeerSyncs(listening);
}

TEST_F(SyncPeerTest, AnInitiatorThatSkipsTheCheckStillGetsNoDocument)
{
    // A peer that guessed the passcode wrong but goes on regardless: the listener checks its confirmation itself.
    Peer listening(QStringLiteral("27182"));
    listen(listening);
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
    EXPECT_FALSE(listening.wrongPasscode) << "a stranger's guess is not this computer's sync";
    EXPECT_EQ(listening.requests, 0);
    EXPECT_TRUE(raw.fromSync.isEmpty()); // no byte of the document
    ASSERT_TRUE(waitFor([&] { return listening.peer.state() == LGRSyncServer::WaitingForConnectionState; }));
    expectTheRightPeerSyncs(listening);
}

TEST_F(SyncPeerTest, WrongOpenersAndStrangersAreRefused)
{
    Peer listening(QStringLiteral("27182"));
    listen(listening);
    listening.peer.setRefusalsPerMinute(100);
    for (const char* opener : {"hullo", "hello!", "HELLO", "hello again"}) {
        SCOPED_TRACE(opener);
        Stranger raw(listening);
        ASSERT_TRUE(raw.connected());
        // Sent in two pieces: an opener is judged whole, not by its first read.
        raw.socket.write(QByteArray(opener).left(3));
        raw.socket.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        raw.socket.write(QByteArray(opener).mid(3));
        ASSERT_TRUE(waitFor([&] { return raw.answer == kErrorFrame; }));
        EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForConnectionState);
        EXPECT_FALSE(listening.refused);
    }

    // The listener still takes a peer that opens as one; a third connection during an exchange gets the refusal
    // frame, and the exchange goes on.
    RawPeer raw;
    connectRaw(listening, raw);
    Stranger third(listening);
    ASSERT_TRUE(third.connected());
    third.socket.write("hello");
    ASSERT_TRUE(waitFor([&] { return third.answer.size() == 8; }));
    EXPECT_EQ(third.answer, QByteArray::fromHex("0800000000000000"));
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForSyncPermissionRequestState);
}

// A peer that says nothing after its connections is turned away once the wait is over; the listener waits on.
TEST_F(SyncPeerTest, ASilentPeerTimesOut)
{
    Peer listening(QStringLiteral("27182"));
    listening.peer.setTimeouts(1000, 300);
    listen(listening);
    RawPeer raw;
    connectRaw(listening, raw);
    ASSERT_TRUE(waitFor([&] { return raw.sync.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForConnectionState);
    EXPECT_EQ(raw.fromControl, kErrorFrame);
}

// Beyond the bound of refusals within a minute, new connections are turned away unheard with the refusal frame (and
// the log says so once), and the listener's side hears how long it keeps doing so; it goes on waiting. The real
// sync that comes meanwhile is told why it is turned away, not that it could not connect.
TEST_F(SyncPeerTest, RefusalsBeyondTheBoundTurnNewConnectionsAwayAndSaySo)
{
    struct Listening : Peer {
        using Peer::Peer;
        QList<int64_t> turningAwayFor;
        void syncServerIsTurningAwayConnections(LGRSyncServer*, int64_t milliseconds) override
        {
            turningAwayFor << milliseconds;
        }
    } listening(QStringLiteral("27182"));
    listen(listening);
    listening.peer.setRefusalsPerMinute(2);
    QStringList logged;
    QKLogSetSink([&](const QString& line) { logged << line; });
    QList<QByteArray> answers;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Stranger raw(listening);
        ASSERT_TRUE(raw.connected());
        raw.socket.write("\x01\x02\x03\x04\x05");
        EXPECT_TRUE(waitFor([&] { return raw.socket.state() == QAbstractSocket::UnconnectedState; })) << attempt;
        answers << raw.answer;
        EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForConnectionState);
    }
    QKLogSetSink({});
    ASSERT_EQ(answers.size(), 4);
    EXPECT_EQ(answers[0], kErrorFrame);
    EXPECT_EQ(answers[1], kErrorFrame);
    for (const QByteArray& answer : answers.mid(2)) {
        // The refusal frame, with the seconds until the listener hears connections again.
        ASSERT_GT(answer.size(), LGRSyncMessageHeader::size);
        const LGRSyncMessageHeader header = LGRSyncMessageHeader::decode(answer.constData());
        EXPECT_EQ(header.type, LGRSyncMessageType::Refusal);
        EXPECT_EQ(header.length, uint32_t(answer.size()));
        const auto body = LWKeyedArchiver::unarchiveObjectWithData(answer.mid(LGRSyncMessageHeader::size));
        ASSERT_TRUE(body);
        const int seconds = body->toMap().value(QStringLiteral("retryAfter")).toInt();
        EXPECT_TRUE(seconds >= 1 && seconds <= 60) << seconds;
    }
    EXPECT_EQ(logged.filter(QStringLiteral("refused a connection from 127.0.0.1")).size(), 2);
    EXPECT_EQ(logged.filter(QStringLiteral("unheard")).size(), 1);
    ASSERT_EQ(listening.turningAwayFor.size(), 2);
    for (const int64_t milliseconds : listening.turningAwayFor)
        EXPECT_TRUE(milliseconds > 0 && milliseconds <= 60000) << milliseconds;

    struct Initiating : Peer {
        using Peer::Peer;
        int failures = 0;
        void syncServerDidFailToConnect(LGRSyncServer*) override { ++failures; }
    } initiating(QStringLiteral("27182"));
    QKErrors::removeAllErrors();
    ASSERT_TRUE(initiating.peer.connectToAddress(QStringLiteral("127.0.0.1"), listening.socketServer->portNumber()));
    ASSERT_TRUE(waitFor([&] { return initiating.failures > 0; }));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("syncServerTooManyAttempts")));
    EXPECT_FALSE(QKErrors::containsErrorNamed(QStringLiteral("syncServerUnableToConnect")));
    EXPECT_EQ(initiating.peer.state(), LGRSyncServer::IdleState);
    EXPECT_EQ(listening.requests, 0);
    EXPECT_EQ(listening.turningAwayFor.size(), 3);
    QKErrors::removeAllErrors();
}

// While turning connections away, a flood of silent connections is not all held open for its refusal: a few wait for
// the peer to read it, the rest close at once, so a stranger cannot pile up open sockets on this computer.
TEST_F(SyncPeerTest, AFloodOfTurnedAwayConnectionsIsNotHeldOpen)
{
    Peer listening(QStringLiteral("27182"));
    listen(listening);
    listening.peer.setRefusalsPerMinute(1);
    {
        Stranger first(listening);
        ASSERT_TRUE(first.connected());
        first.socket.write("\x01\x02\x03\x04\x05");
        ASSERT_TRUE(waitFor([&] { return first.socket.state() == QAbstractSocket::UnconnectedState; }));
    }
    std::vector<std::unique_ptr<Stranger>> flood;
    for (int i = 0; i < 20; ++i) {
        flood.push_back(std::make_unique<Stranger>(listening));
        ASSERT_TRUE(flood.back()->connected()) << i;
    }
    const auto open = [&] {
        return std::count_if(flood.begin(), flood.end(), [](const auto& raw) {
            return raw->socket.state() != QAbstractSocket::UnconnectedState;
        });
    };
    ASSERT_TRUE(waitFor([&] { return open() <= 8; }, 1500)) << open();
    EXPECT_EQ(open(), 8);
    // Those held were told why, and close once their moment is up.
    for (const auto& raw : flood) {
        if (raw->socket.state() != QAbstractSocket::UnconnectedState) {
            EXPECT_TRUE(waitFor([&] { return !raw->answer.isEmpty(); }));
        }
    }
    EXPECT_TRUE(waitFor([&] { return open() == 0; }, 5000));
    EXPECT_EQ(listening.peer.state(), LGRSyncServer::WaitingForConnectionState);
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
