#include "app/LGRFileBookmark.h"
#include "app/LGRSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(FileBookmark, ResolvesOnlyWhileTheSameFileIsAtThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Household.lwaccounts"));
    ASSERT_TRUE(QDir().mkpath(path));
    const auto bookmark = LGRFileBookmark::bookmarkDataWithPath(path);
    ASSERT_TRUE(bookmark.has_value());
    EXPECT_EQ(LGRFileBookmark::resolve(*bookmark), path);

    // Moved away: the record still names its path, but no longer resolves; another item put there does not either.
    ASSERT_TRUE(QDir().rename(path, dir.filePath(QStringLiteral("Moved.lwaccounts"))));
    EXPECT_FALSE(LGRFileBookmark::resolve(*bookmark).has_value());
    EXPECT_EQ(LGRFileBookmark::recordedPath(*bookmark), path);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(LGRFileBookmark::resolve(*bookmark).has_value());

    EXPECT_FALSE(LGRFileBookmark::bookmarkDataWithPath(dir.filePath(QStringLiteral("Missing"))).has_value());
    EXPECT_FALSE(LGRFileBookmark::bookmarkDataWithPath(QStringLiteral("relative/path")).has_value());
}

TEST(FileBookmark, DataFromTheSettingsThatIsNoRecordNamesNothing)
{
    const QByteArray relative = QByteArrayLiteral("lwbookmark1\n1\n2\n") + QByteArrayLiteral("a/b").toBase64();
    const QByteArray badNumber = QByteArrayLiteral("lwbookmark1\nx\n2\n") + QByteArrayLiteral("/tmp").toBase64();
    for (const QByteArray& data : { QByteArray(), QByteArrayLiteral("file:///tmp"), relative, badNumber,
             QByteArrayLiteral("lwbookmark1\n1\n2\n!!!"), QByteArray(20000, 'a') }) {
        EXPECT_TRUE(LGRFileBookmark::recordedPath(data).isEmpty()) << data.left(40).toStdString();
        EXPECT_FALSE(LGRFileBookmark::resolve(data).has_value());
    }
}

// A running application takes paths from a later start; it acts only on whole messages of existing absolute paths.
TEST(SingleInstance, TakesTheExistingAbsolutePathsOfAWholeMessage)
{
    QTemporaryDir dir;
    LGRSingleInstance running;
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &LGRSingleInstance::pathReceived);

    const QString package = dir.filePath(QStringLiteral("Household.lwaccounts"));
    ASSERT_TRUE(QDir().mkpath(package));
    // The later start waits for the answer, which the running side gives from its event loop.
    std::atomic<int> handed { -1 };
    std::thread later([&] { handed = LGRSingleInstance::handOver({ package }, 5000) ? 1 : 0; });
    const bool answered = QTest::qWaitFor([&] { return handed >= 0; }, 6000);
    later.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(handed, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
    EXPECT_EQ(received.takeFirst().at(0).toString(), package);

    const auto send = [](const QByteArray& message) {
        QLocalSocket socket;
        socket.connectToServer(LGRSingleInstance::socketPath());
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        socket.waitForBytesWritten(2000);
        QTest::qWait(100); // the line stays open a moment, as a sender's would
        socket.disconnectFromServer();
    };
    // Relative, missing and cut-off messages are dropped; an endless one is cut off.
    send("relative/Household.lwaccounts\n--end--\n");
    send(dir.filePath(QStringLiteral("Missing.lwaccounts")).toUtf8() + "\n--end--\n");
    send(package.toUtf8() + "\n");
    send(QByteArray(LGRSingleInstance::maximumMessageSize + 10, 'a'));
    QTest::qWait(200); // nothing may arrive meanwhile
    EXPECT_EQ(received.size(), 0);
}

} // namespace
