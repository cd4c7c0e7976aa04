// Finding sync peers on a network: two peers in one process publish the same computer name to a real discovery
// daemon, which the test starts in a private network of its own (a new network and mount namespace with only the
// loopback interface, its own message bus and daemon), so no real network is touched. Each must list the other and
// never itself, resolve it to 127.0.0.1 and its port, receive its picture, and notice when it leaves.

#include "sync/LGRSyncDevices.h"
#include "sync/LGRSyncDiscovery.h"
#include "sync/QKServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include "SyncNetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using synctest::waitFor;

const char* const kInsideVariable = "LW_IN_PRIVATE_NETWORK";

TEST(SyncDiscoveryTest, TXTRecordsReadBackAndHostileOnesAreBounded)
{
    const LGRSyncDiscovery::TXTRecord record { { "dataVersion", "28" }, { "syncVersion", "2" },
        { "documentID", "0F5A1E2C-1111" }, { "appName", "Ledgerwick" } };
    EXPECT_EQ(LGRSyncDiscovery::decodeTXTRecord(LGRSyncDiscovery::encodeTXTRecord(record)), record);
    // An item whose length runs past the end, an item without a key, a repeated key (the first counts).
    const QByteArray hostile = QByteArray("\x04" "a=11" "\x02" "=x" "\x04" "a=22" "\x09" "b=1", 16);
    EXPECT_EQ(LGRSyncDiscovery::decodeTXTRecord(hostile), (LGRSyncDiscovery::TXTRecord { { "a", "11" } }));
    EXPECT_TRUE(LGRSyncDiscovery::decodeTXTRecord(QByteArray(70000, '\x01')).isEmpty());
}

// Re-runs the test below inside the private network; skipped where the system allows no such namespace.
TEST(SyncDiscoveryTest, TwoPeersFindEachOtherInAPrivateNetwork)
{
    if (qEnvironmentVariableIsSet(kInsideVariable))
        GTEST_SKIP() << "this is the run inside";
    if (QProcess::execute(QStringLiteral("unshare"), { "-rn", "true" }) != 0)
        GTEST_SKIP() << "this system allows no private network namespace";
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kInsideVariable, "1");
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("unshare"),
        { "-rnm", QStringLiteral(LW_SOURCE_DIR "/tests/sync/discovery/in-private-network.sh"),
            QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
            "--gtest_filter=SyncDiscoveryInside.*" });
    ASSERT_TRUE(inside.waitForFinished(120000));
    const QString output = QString::fromUtf8(inside.readAll());
    if (inside.exitCode() == 77)
        GTEST_SKIP() << output.toStdString();
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

struct DiscoveryPeer {
    QKServer syncServer;
    LGRServicePublication publication;
    LGRSyncDevices devices;
    QByteArray icon;

    DiscoveryPeer(const QByteArray& documentID, const QByteArray& picture)
        : icon(picture)
    {
        syncServer.setListenAddress(QHostAddress(QStringLiteral("127.0.0.1")));
        EXPECT_EQ(syncServer.run(), QKServer::Success);
        EXPECT_TRUE(publication.publish(QStringLiteral("Test Computer"),
            QLatin1String(LGRSyncDiscovery::syncServiceType), syncServer.portNumber(),
            { { "dataVersion", "28" }, { "syncVersion", "2" }, { "documentID", documentID },
                { "appName", "Ledgerwick" } }));
        devices.setDataVersion(28);
        devices.setOwnPublication(&publication);
        devices.setComputer(QStringLiteral("Test Computer"), picture);
    }
    bool listsOnly(const DiscoveryPeer& other) const
    {
        return devices.devices().size() == 1 && !other.publication.publishedName().isEmpty()
            && devices.devices().first().service.name == other.publication.publishedName();
    }
};

TEST(SyncDiscoveryInside, TwoPeersListEachOtherNeverThemselvesAndSwapPictures)
{
    if (!qEnvironmentVariableIsSet(kInsideVariable))
        GTEST_SKIP() << "runs only inside the private network";
    QByteArray pictureA = LGRSyncDevices::shippedComputerIcon(), pictureB = pictureA;
    ASSERT_FALSE(pictureA.isEmpty());
    pictureB.append("B"); // bytes after the PNG's end: a different picture that still reads
    DiscoveryPeer a("DOC-A-0001", pictureA), b("DOC-B-0002", pictureB);
    ASSERT_TRUE(waitFor([&] { return a.publication.isPublished() && b.publication.isPublished(); }, 20000));
    // The same computer name twice on one daemon: the second is published under another name and keeps it.
    EXPECT_NE(a.publication.publishedName(), b.publication.publishedName());
    EXPECT_TRUE(a.publication.publishedName().startsWith("Test Computer"));
    ASSERT_TRUE(a.devices.start());
    ASSERT_TRUE(b.devices.start());

    ASSERT_TRUE(waitFor(
        [&] {
            return a.listsOnly(b) && b.listsOnly(a) && !a.devices.devices().first().iconPNG.isEmpty()
                && !b.devices.devices().first().iconPNG.isEmpty();
        },
        30000));
    const LGRSyncDevices::Device seenByA = a.devices.devices().first();
    EXPECT_EQ(seenByA.service.address, "127.0.0.1");
    EXPECT_EQ(seenByA.service.port, b.syncServer.portNumber());
    EXPECT_FALSE(seenByA.service.txt.contains("passcode"));
    EXPECT_EQ(seenByA.service.txt.value("documentID"), "DOC-B-0002");
    EXPECT_TRUE(seenByA.canSync);
    EXPECT_EQ(seenByA.statusText, "Never synced.");
    EXPECT_TRUE(seenByA.iconPNG == pictureB);
    EXPECT_TRUE(b.devices.devices().first().iconPNG == pictureA);
    EXPECT_EQ(b.devices.devices().first().service.port, a.syncServer.portNumber());

    // B leaves the network.
    b.publication.stop();
    EXPECT_TRUE(waitFor([&] { return a.devices.devices().isEmpty(); }, 20000));
    a.devices.stop();
    b.devices.stop();
}

} // namespace
