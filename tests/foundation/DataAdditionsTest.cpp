/*
 * Checks a blocking HTTP fetch and a few helpers for raw bytes: splitting at zero bytes, hex text
 * and SHA-1. The fetches talk to a small local server that looks up the request path and sends
 * back a prepared response, so no outside network is needed. The server lives in the test's own
 * thread and works through its event loop. A fetch from that thread can succeed only if events are
 * handled while it waits, and a fetch from another thread needs the test to pump them.
 */
#include "foundation/QKDataAdditions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {

// A small HTTP/1.1 server on 127.0.0.1 answering each path with a canned response, then closing the connection.
class CannedServer : public QObject {
public:
    std::map<QByteArray, QByteArray> responses; // path -> whole response; paths not listed get no answer at all

    // Port 0 lets the system pick a free port, so test runs side by side do not collide.
    CannedServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // A request can arrive in several pieces, so serve is called for each piece and
                // collects them per socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The path must begin with "/", as it follows the port directly and is also the key looked up
    // in responses.
    QUrl url(const QByteArray& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QString::fromLatin1(path)));
    }

    // Each extra header must end with its own line break, because the blank line that closes the
    // header section is added right after them. Content-Length is worked out from the body.
    static QByteArray response(
        int status, const QByteArray& reason, const QByteArray& body, const QByteArray& extraHeaders = QByteArray())
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    QTcpServer server;
    // Bytes received so far on each socket, kept until the end of the request headers has arrived.
    std::map<QTcpSocket*, QByteArray> received;

    void serve(QTcpSocket* socket)
    {
        QByteArray& request = received[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line reads like "GET /feed.xml HTTP/1.1", so the second word is the path. It
        // is copied out first, since the erase below ends the life of the string that request
        // refers to.
        const QByteArray path = request.split(' ').value(1);
        received.erase(socket);
        auto it = responses.find(path);
        if (it == responses.end())
            return; // never answers
        socket->write(it->second);
        // Qt closes the connection only after the pending bytes have been written, so the response
        // is not cut off.
        socket->disconnectFromHost();
    }
};

} // namespace

TEST(DataAdditions, FetchAnswersTheBodyOfASuccessfulResponse)
{
    CannedServer server;
    const QByteArray feed = "<?xml version=\"1.0\"?><updates><version>2.1</version></updates>";
    server.responses["/feed.xml"] = CannedServer::response(200, "OK", feed);
    server.responses["/moved"] = CannedServer::response(
        301, "Moved Permanently", "", "Location: " + server.url("/feed.xml").toString().toLatin1() + "\r\n");
    server.responses["/empty"] = CannedServer::response(204, "No Content", "");

    // Filled beforehand to show that a successful fetch clears the text.
    QString error = "stale";
    std::optional<QByteArray> data = QKNSDataAdditions::newDataWithContentsOfURLError(server.url("/feed.xml"), &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(*data, feed);
    EXPECT_TRUE(error.isEmpty());

    // The redirect is followed, so the caller gets the feed and not the empty body of the 301.
    data = QKNSDataAdditions::newDataWithContentsOfURLError(server.url("/moved"), &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(*data, feed);

    data = QKNSDataAdditions::newDataWithContentsOfURLError(server.url("/empty"), &error);
    ASSERT_TRUE(data) << error.toStdString();
    // An empty body is still a success: the optional has a value, and that value is empty.
    EXPECT_TRUE(data->isEmpty());
}

// The server sends a body with these statuses too; it must not reach the caller as if it were the
// requested data. The error text has to name the status code.
TEST(DataAdditions, AnErrorStatusIsAFailureNotData)
{
    CannedServer server;
    server.responses["/missing"] = CannedServer::response(404, "Not Found", "<html>Not here</html>");
    server.responses["/broken"] = CannedServer::response(500, "Internal Server Error", "oops");
    for (const QByteArray& path : { QByteArray("/missing"), QByteArray("/broken") }) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(QKNSDataAdditions::newDataWithContentsOfURLError(server.url(path), &error));
        EXPECT_TRUE(error.contains(path == "/missing" ? "404" : "500")) << error.toStdString();
    }
}

TEST(DataAdditions, FetchFailuresAreReportedWithoutHanging)
{
    CannedServer server;
    QString error;
    // The server accepts but never answers: the transfer time-out ends it.
    QElapsedTimer clock;
    clock.start();
    // The last argument shortens the time-out to 300 milliseconds. The bound of 10 seconds below
    // is wide on purpose, so a slow machine does not fail the test.
    EXPECT_FALSE(QKNSDataAdditions::newDataWithContentsOfURLError(server.url("/silent"), &error, 300));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(clock.elapsed(), 10000);

    // Nothing listens there.
    QTcpServer closed;
    // Listening and closing again yields a port number on which a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(QKNSDataAdditions::newDataWithContentsOfURLError(
        QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_FALSE(QKNSDataAdditions::newDataWithContentsOfURLError(QUrl("not a url"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DataAdditions, FetchBlocksAWorkerThreadUntilDone)
{
    CannedServer server;
    server.responses["/feed.xml"] = CannedServer::response(200, "OK", "feed");
    // Built before the worker starts, because the server object belongs to this thread.
    const QUrl url = server.url("/feed.xml");
    std::optional<QByteArray> result;
    QString error;
    std::atomic<bool> done { false };
    QThread* workerThread = nullptr;
    // The worker writes result, error and workerThread without a lock. They are read only after
    // join, which makes those writes visible here.
    std::thread worker([&] {
        workerThread = QThread::currentThread();
        result = QKNSDataAdditions::newDataWithContentsOfURLError(url, &error);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // The server answers from this thread's event loop, so joining straight away would leave the
    // worker without a reply. The loop gives up after 10 seconds.
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    ASSERT_TRUE(result) << error.toStdString();
    EXPECT_EQ(*result, "feed");
    EXPECT_NE(workerThread, QThread::currentThread());
}

TEST(DataAdditions, RangesHexAndDigest)
{
    using namespace QKNSDataAdditions;
    // A range is a start and a length, and the length includes the zero byte: "ab" with its zero
    // is { 0, 3 }, "c" with its zero { 3, 2 }. The trailing "d" has no zero after it and gives no
    // range. The sizes are passed because a zero would otherwise end the literal.
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray("ab\0c\0d", 6)), (QList<QKIndexRange> { { 0, 3 }, { 3, 2 } }));
    EXPECT_EQ(nullTerminatedStringRanges(QByteArray("\0\0", 2)), (QList<QKIndexRange> { { 0, 1 }, { 1, 1 } }));
    EXPECT_TRUE(nullTerminatedStringRanges(QByteArray()).isEmpty());
    EXPECT_TRUE(nullTerminatedStringRanges("no zero").isEmpty());

    // Two upper-case digits per byte, so a leading zero byte is not lost.
    EXPECT_EQ(asHexString(QByteArray("\x00\xab", 2)), "00AB");
    EXPECT_EQ(asHexString(QByteArray()), "");
    // The known SHA-1 digests of the empty text and of "abc", 20 bytes each.
    EXPECT_EQ(asHexString(SHA1(QByteArray())), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_EQ(asHexString(SHA1("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(SHA1("abc").size(), 20);
}
