// Two computers syncing for real: the sync-peer helper program runs twice, each on its own copy of one document
// that was edited apart, over loopback through a relay that records (and can cut) the sync connection. Both working
// copies must end with the same records, each its own general row, each naming the other as synced.

#include "MergeTestSupport.h"

#include "sync/LGRSyncFrames.h"
#include "sync/LGRSyncServer.h"
#include "sync/QKServer.h"
#include "sync/tools/LGRSyncPeerProcess.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include "SyncNetworkTestSupport.h"

using mergetest::Doc;
using mergetest::MergeFixture;
using synctest::waitFor;

namespace {

const char* const kOtherDocumentID = "7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF";

// One run of the helper program.
struct PeerProcess : LGRSyncPeerProcess {
    PeerProcess()
        : LGRSyncPeerProcess(QStringLiteral(LW_SYNC_PEER_PATH))
    {
    }
};

// Carries the sync connection; records both directions and closes both sides once a direction carried more than
// its cut (-1: never).
struct ComputersRelay {
    QTcpServer server;
    QTcpSocket* fromInitiator = nullptr;
    QTcpSocket toListener;
    QByteArray fromListenerBytes, fromInitiatorBytes;
    int64_t cutFromListenerAt = -1, cutFromInitiatorAt = -1;
    bool cut = false;

    explicit ComputersRelay(quint16 listenerPort)
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        QObject::connect(&server, &QTcpServer::newConnection, [this, listenerPort] {
            fromInitiator = server.nextPendingConnection();
            toListener.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), listenerPort);
            QObject::connect(fromInitiator, &QTcpSocket::readyRead, [this] {
                carry(fromInitiator->readAll(), fromInitiatorBytes, cutFromInitiatorAt, toListener);
            });
        });
        QObject::connect(&toListener, &QTcpSocket::readyRead, [this] {
            if (fromInitiator)
                carry(toListener.readAll(), fromListenerBytes, cutFromListenerAt, *fromInitiator);
        });
    }
    void carry(const QByteArray& bytes, QByteArray& record, int64_t cutAt, QTcpSocket& to)
    {
        if (cut)
            return;
        record += bytes;
        to.write(bytes);
        if (cutAt >= 0 && record.size() > cutAt) {
            cut = true;
            toListener.abort();
            fromInitiator->abort();
        }
    }
};

// The message types of the frames in one direction's bytes (a cut frame counts).
QList<int32_t> frameTypes(const QByteArray& bytes)
{
    QList<int32_t> types;
    int64_t at = 0;
    while (at + LGRSyncMessageHeader::size <= bytes.size()) {
        const LGRSyncMessageHeader header = LGRSyncMessageHeader::decode(bytes.constData() + at);
        types << header.type;
        if (header.length < uint32_t(LGRSyncMessageHeader::size))
            break;
        at += header.length;
    }
    return types;
}

struct Options {
    std::function<QString(const QString& shown)> typedPasscode; // none: what the listener shows
    int timeout = 20000;
    int64_t cutFromListenerAt = -1, cutFromInitiatorAt = -1;
    // Called once both documents are set aside for the sync, before the initiator connects.
    std::function<void()> beforeConnecting;
    // The listener turns the initiator away and waits on: the run ends with the initiator.
    bool listenerWaitsOn = false;
};

class SyncTwoComputersTest : public MergeFixture {
protected:
    QString here, there; // the initiating and the listening computer's working copies

    void SetUp() override
    {
        MergeFixture::SetUp();
        {
            Doc d(base);
            for (int n = 1000; n < 1040; ++n)
                d.entry(0, 100, 1, n, n / 10.0, 20);
            d.category(1, 300, "Groceries", 20);
        }
        here = copyOfBase("here.db");
        there = copyOfBase("there.db");
        // Edited apart: adds on both, one entry changed both ways, one removed here and changed there.
        Doc h(here), t(there);
        t.exec(QStringLiteral("UPDATE general SET documentID='%1'").arg(kOtherDocumentID));
        h.entry(0, 100, 1, 2000, 77.25, 40, "description='bought here'");
        t.entry(0, 100, 1, 2001, 88.50, 40, "description='bought there'");
        h.exec("UPDATE entries SET amount=11,modifiedDate=50 WHERE creator=1 AND number=1001");
        t.exec("UPDATE entries SET amount=12,modifiedDate=60 WHERE creator=1 AND number=1001");
        h.exec("DELETE FROM entries WHERE creator=1 AND number=1002");
        h.tombstone("entries", 1, 1002, 70);
        t.exec("UPDATE entries SET amount=99,modifiedDate=65 WHERE creator=1 AND number=1002");
    }

    struct Run {
        PeerProcess listener, initiator;
        std::unique_ptr<ComputersRelay> relay;
        QString typed; // the passcode the initiator was given
    };
    // Runs both helpers to their end, the initiator through the relay.
    void runSync(Run& run, const Options& options = Options())
    {
        const QString timeout = QString::number(options.timeout);
        run.listener.start({ "--document", there, "--listen", "--timeout", timeout });
        ASSERT_TRUE(waitFor([&] { return !run.listener.value("passcode").isEmpty(); }, 20000))
            << run.listener.lines.join('\n').toStdString();
        run.relay = std::make_unique<ComputersRelay>(quint16(run.listener.value("port").toInt()));
        run.relay->cutFromListenerAt = options.cutFromListenerAt;
        run.relay->cutFromInitiatorAt = options.cutFromInitiatorAt;
        const QString shown = run.listener.value("passcode");
        run.typed = options.typedPasscode ? options.typedPasscode(shown) : shown;
        run.initiator.start({ "--document", here, "--connect",
            QStringLiteral("127.0.0.1:%1").arg(run.relay->server.serverPort()), "--passcode", run.typed, "--timeout",
            timeout, "--wait" });
        ASSERT_TRUE(waitFor([&] { return run.initiator.lines.contains("ready"); }, 20000))
            << run.initiator.lines.join('\n').toStdString();
        if (options.beforeConnecting)
            options.beforeConnecting();
        run.initiator.process.write("go\n");
        ASSERT_TRUE(waitFor(
            [&] { return (options.listenerWaitsOn || run.listener.finished()) && run.initiator.finished(); }, 60000))
            << run.listener.lines.join('\n').toStdString() << "\n--\n"
            << run.initiator.lines.join('\n').toStdString();
    }
    static void expectSucceeded(const Run& run)
    {
        EXPECT_EQ(run.initiator.process.exitCode(), 0) << run.initiator.lines.join('\n').toStdString();
        EXPECT_EQ(run.listener.process.exitCode(), 0) << run.listener.lines.join('\n').toStdString();
    }

    // What each document keeps of its own general row: identity, data version, and the creator its opening
    // registered (which the helper writes when it opens the file, so it is compared between the two).
    static QString general(const QString& path)
    {
        return Doc(path).rows("SELECT documentID,dataVersion FROM general").join('\n');
    }
    static QString creator(const QString& path) { return Doc(path).value("SELECT hex(creator) FROM general"); }
    static QStringList synced(const QString& path)
    {
        return Doc(path).rows("SELECT documentID FROM synceddocuments ORDER BY 1");
    }
};

TEST_F(SyncTwoComputersTest, BothDocumentsEndWithTheSameRecordsAndNameEachOther)
{
    const QString generalHere = general(here), generalThere = general(there);
    Run run;
    runSync(run);
    expectSucceeded(run);

    EXPECT_TRUE(QKsqlite3_integrityCheckFile(here));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(there));
    EXPECT_EQ(mergetest::dataRows(Doc(here)), mergetest::dataRows(Doc(there)));
    const Doc h(here);
    EXPECT_EQ(h.value("SELECT count(*) FROM entries WHERE description IN ('bought here','bought there')"), "2");
    EXPECT_EQ(h.value("SELECT amount FROM entries WHERE creator=1 AND number=1001"), "12");
    EXPECT_EQ(general(here), generalHere);
    EXPECT_EQ(general(there), generalThere);
    EXPECT_NE(creator(here), creator(there));
    EXPECT_EQ(Doc(there).value(QStringLiteral("SELECT count(*) FROM creators WHERE hex(creator)='%1'").arg(creator(there))), "1");
    EXPECT_EQ(synced(here), QStringList({ kOtherDocumentID }));
    EXPECT_EQ(synced(there), QStringList({ "0F5A1E2C-1111-2222-3333-444455556666" }));

    // Nothing of either database is readable on the wire, and the passcode never travels.
    const QByteArray wire = run.relay->fromListenerBytes + run.relay->fromInitiatorBytes;
    EXPECT_GT(run.relay->fromListenerBytes.size(), 8192);
    EXPECT_GT(run.relay->fromInitiatorBytes.size(), 8192);
    for (const char* text : { "SQLite format 3", "bought here", "bought there", "Checking", "Groceries" })
        EXPECT_FALSE(wire.contains(text)) << text;
    EXPECT_FALSE(wire.contains(run.typed.toUtf8()));
}

// The listening computer turns a wrong passcode away and waits on: the passcode typed right then syncs.
TEST_F(SyncTwoComputersTest, AWrongPasscodeMovesNoByteOfEitherDocument)
{
    QByteArray bytesHere, bytesThere;
    Run run;
    Options options;
    options.beforeConnecting = [&] {
        bytesHere = mergetest::fileBytes(here);
        bytesThere = mergetest::fileBytes(there);
    };
    options.typedPasscode = [](const QString& shown) {
        return QStringLiteral("%1").arg((shown.toInt() + 1) % 100000, 5, 10, QLatin1Char('0'));
    };
    options.listenerWaitsOn = true;
    runSync(run, options);
    EXPECT_NE(run.initiator.process.exitCode(), 0);
    EXPECT_FALSE(run.listener.finished()) << run.listener.lines.join('\n').toStdString();
    EXPECT_TRUE(run.initiator.lines.join('\n').contains("syncServerWrongPasscode"))
        << run.initiator.lines.join('\n').toStdString();
    EXPECT_FALSE(frameTypes(run.relay->fromListenerBytes).contains(LGRSyncMessageType::ActualData));
    EXPECT_TRUE(mergetest::fileBytes(here) == bytesHere);
    EXPECT_TRUE(mergetest::fileBytes(there) == bytesThere);

    PeerProcess again;
    again.start({ "--document", here, "--connect", QStringLiteral("127.0.0.1:%1").arg(run.listener.value("port")),
        "--passcode", run.listener.value("passcode"), "--timeout", "20000" });
    ASSERT_TRUE(waitFor([&] { return run.listener.finished() && again.finished(); }, 60000))
        << run.listener.lines.join('\n').toStdString() << "\n--\n" << again.lines.join('\n').toStdString();
    EXPECT_EQ(again.process.exitCode(), 0) << again.lines.join('\n').toStdString();
    EXPECT_EQ(run.listener.process.exitCode(), 0) << run.listener.lines.join('\n').toStdString();
    EXPECT_EQ(mergetest::dataRows(Doc(here)), mergetest::dataRows(Doc(there)));
}

TEST_F(SyncTwoComputersTest, AConnectionCutMidwayHarmsNeitherDocumentAndTheNextSyncSucceeds)
{
    const QStringList rowsHere = mergetest::dataRows(Doc(here)), rowsThere = mergetest::dataRows(Doc(there));
    for (const bool duringListenersData : { true, false }) {
        SCOPED_TRACE(duringListenersData ? "cut during the listener's data" : "cut during the merged data");
        Run run;
        Options options;
        options.timeout = 4000;
        // The frames before the documents are a few hundred bytes; each document is larger than 8 KiB.
        (duringListenersData ? options.cutFromListenerAt : options.cutFromInitiatorAt) = 6000;
        runSync(run, options);
        EXPECT_TRUE(run.relay->cut);
        EXPECT_NE(run.listener.process.exitCode(), 0);
        EXPECT_NE(run.initiator.process.exitCode(), 0);
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(here));
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(there));
        EXPECT_EQ(mergetest::dataRows(Doc(there)), rowsThere);
        if (duringListenersData)
            EXPECT_EQ(mergetest::dataRows(Doc(here)), rowsHere);
        else
            EXPECT_NE(mergetest::dataRows(Doc(here)), rowsHere) << "the initiator keeps its merge";
    }
    Run run;
    runSync(run);
    expectSucceeded(run);
    EXPECT_EQ(mergetest::dataRows(Doc(here)), mergetest::dataRows(Doc(there)));
}

// Each wrong passcode typed at the other computer counts once against the listener's bound of five a minute: four
// mistypes still leave the right passcode its sync.
TEST_F(SyncTwoComputersTest, FourWrongPasscodesLeaveTheRightOneItsSync)
{
    PeerProcess listener;
    listener.start({ "--document", there, "--listen", "--timeout", "20000" });
    ASSERT_TRUE(waitFor([&] { return !listener.value("passcode").isEmpty(); }, 20000))
        << listener.lines.join('\n').toStdString();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(listener.value("port"));
    const QString shown = listener.value("passcode");
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const bool right = attempt == 5;
        const QString typed
            = right ? shown : QStringLiteral("%1").arg((shown.toInt() + attempt) % 100000, 5, 10, QLatin1Char('0'));
        PeerProcess initiator;
        initiator.start({ "--document", here, "--connect", address, "--passcode", typed, "--timeout", "20000" });
        ASSERT_TRUE(waitFor([&] { return initiator.finished(); }, 30000)) << initiator.lines.join('\n').toStdString();
        const QString said = initiator.lines.join('\n');
        if (!right) {
            EXPECT_TRUE(said.contains("syncServerWrongPasscode")) << said.toStdString();
            EXPECT_FALSE(listener.finished()) << listener.lines.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(said.contains("syncServerTooManyAttempts")) << said.toStdString();
        EXPECT_EQ(initiator.process.exitCode(), 0) << said.toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return listener.finished(); }, 30000));
    EXPECT_EQ(listener.process.exitCode(), 0) << listener.lines.join('\n').toStdString();
    EXPECT_EQ(mergetest::dataRows(Doc(here)), mergetest::dataRows(Doc(there)));
}

// A broken or hostile computer answers the listener's document with a merged file that lacks one of the tables the
// registers are read from. The listener refuses it with the reason, ends the sync as failed, and its document keeps
// what it held (once it took such a file as a sync that worked, and every later save of the document failed).
TEST_F(SyncTwoComputersTest, AMergedFileLackingATableIsRefusedAndTheDocumentKeepsItsRecords)
{
    // Plays the initiating computer: sends the listener's own document back, a table dropped.
    struct Hostile : LGRSyncServerDelegate, LGRSyncDocumentController {
        QKServer* socketServer = new QKServer;
        LGRSyncServer peer { socketServer };
        QString scratch, dropped;
        bool stopped = false;
        explicit Hostile(const QString& passcode)
        {
            socketServer->setParent(&peer);
            peer.setDelegate(this);
            peer.setDocumentController(this);
            peer.setPasscode(passcode);
            peer.setTimeouts(10000, 20000);
        }
        QString processActualDataRequestDictionary(const QVariantMap&) override { return QString(); }
        bool syncServerDidReceiveActualDataDatabase(LGRSyncServer* server, const QString& path) override
        {
            QFile::remove(scratch);
            if (!QFile::copy(path, scratch))
                return false;
            Doc(scratch).exec(QStringLiteral("DROP TABLE %1").arg(dropped));
            return server->sendFinalData(scratch);
        }
        void syncServerDidFinishSyncing(LGRSyncServer*) override { stopped = true; }
        void syncServerPeerDidErr(LGRSyncServer*) override { stopped = true; }
        void syncServerDidRefusePeer(LGRSyncServer*) override { stopped = true; }
        void syncServerDidTimeOut(LGRSyncServer*, int32_t) override { stopped = true; }
    };
    const QStringList rowsThere = mergetest::dataRows(Doc(there));
    for (const char* table : { "entries", "accounts", "categories", "modifications", "splitlineitems" }) {
        SCOPED_TRACE(table);
        PeerProcess listener;
        listener.start({ "--document", there, "--listen", "--timeout", "20000" });
        ASSERT_TRUE(waitFor([&] { return !listener.value("passcode").isEmpty(); }, 20000))
            << listener.lines.join('\n').toStdString();
        Hostile initiator(listener.value("passcode"));
        initiator.scratch = dir.filePath(QStringLiteral("hostile.db"));
        initiator.dropped = QString::fromLatin1(table);
        ASSERT_TRUE(initiator.peer.connectToAddress(QStringLiteral("127.0.0.1"), listener.value("port").toInt()));
        ASSERT_TRUE(waitFor([&] { return listener.finished(); }, 30000)) << listener.lines.join('\n').toStdString();
        const QString said = listener.lines.join('\n');
        EXPECT_NE(listener.process.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("finished failed")) << said.toStdString();
        EXPECT_TRUE(said.contains("The synced data cannot be used.")) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Missing: %1").arg(QString::fromLatin1(table)))) << said.toStdString();
        EXPECT_TRUE(waitFor([&] { return initiator.stopped; })) << "the other computer hears that it was refused";
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(there));
        EXPECT_EQ(Doc(there).value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                                  "name='%1'")
                                       .arg(QString::fromLatin1(table))),
            "1");
        EXPECT_EQ(mergetest::dataRows(Doc(there)), rowsThere);
    }
}

} // namespace
