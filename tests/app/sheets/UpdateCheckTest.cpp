// The update check against a feed served on 127.0.0.1 by the test itself.

#include "preferences/sheets/QKRestrictedTextBrowser.h"
#include "app/sheets/QKUpdateCheck.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers every request with the body, or never answers (a stalled server); counts connections.
class FeedServer : public QObject {
public:
    // Listens on port 0, so the system picks a free port; url() reads that port back and is usable
    // once the constructor has run.
    explicit FeedServer(QByteArray body, bool stall = false)
        : m_body(std::move(body))
        , m_stall(stall)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until nextPendingConnection returns null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                // The socket is the context object here, so this handler goes away with its socket
                // and not with the server.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    requests.append(socket->readAll());
                    // A stalled server records the request and leaves the socket open without a
                    // byte, so the client can end only by its own timeout.
                    if (m_stall)
                        return;
                    // Content-Length is taken from the byte count of the body, which lets the
                    // client tell a complete answer from a cut one.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    // Closes after the pending bytes are written, as the Connection: close header
                    // announced.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path = QStringLiteral("/feed.xml")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int connections = 0;
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_body;
    bool m_stall;
};

// Builds one feed entry. The default message is escaped HTML, so an XML reader gets back plain
// <p>Better.</p>; an empty message leaves the element out altogether, which the "no message" row
// relies on. The extra text is inserted as it stands and must be well-formed XML.
QByteArray item(const char* version, const char* build, const char* extra = "",
    const char* message = "<message>&lt;p&gt;Better.&lt;/p&gt;</message>")
{
    return QByteArray("<updateItem><version>") + version + "</version><bundleVersion>" + build + "</bundleVersion>"
        + message + extra + "</updateItem>";
}

QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><updates>" + items + "</updates>";
}

// The skipped versions are reached through static functions and so are shared by separate
// QKUpdateCheck objects. They are cleared before and after each test, so that a skip made in one
// cannot hide an update in the next.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QKUpdateCheck::setSkippedVersions({});
        opened.clear();
        // linkOpener() hands out a reference, and assigning to it puts a recorder in place of the
        // opener: a followed link lands in opened.
        QKRestrictedTextBrowser::linkOpener() = [this](const QUrl& url) { opened.append(url); };
    }
    void TearDown() override { QKUpdateCheck::setSkippedVersions({}); }

    // Runs a check to its end and answers which window it showed: "update", "none" (no updates), "error" or "".
    QString run(QKUpdateCheck& check, bool background)
    {
        // The rows of the tests are measured against these values: version 2.5, build 1300, on
        // system 12.0. A minimum system of 99.0 or a maximum of 11.9 therefore rules an item out.
        check.setInstalledVersion({ QStringLiteral("2.5"), 1300, QStringLiteral("12.0") });
        QSignalSpy done(&check, &QKUpdateCheck::checkFinished);
        if (background)
            check.checkForUpdatesInBackground();
        else
            check.checkForUpdates();
        // The wait succeeds only if checkFinished arrives while its event loop runs, within 5
        // seconds; a signal sent before the wait began would not count.
        EXPECT_TRUE(done.wait(5000));
        // The first visible window decides the answer, so a window left open by an earlier run of
        // the same check would be reported again.
        if (check.updateWindow()->isVisible())
            return QStringLiteral("update");
        if (check.noUpdatesWindow()->isVisible())
            return QStringLiteral("none");
        if (check.errorWindow()->isVisible())
            return QStringLiteral("error");
        return QString();
    }

    QList<QUrl> opened;
};

TEST_F(UpdateCheckTest, ChoosesTheItemAFeedOffers)
{
    // Version ranks before build: 2.4 with build 1400 is no update for 2.5 with build 1300, though
    // 1400 is higher. Within version 2.5, build 1302 wins over 1301 although the feed lists it
    // second.
    const struct {
        const char* name;
        QByteArray body;
        bool background;
        // Maps a version to the list of its skipped builds. In the background row 2.6 (1400) is
        // skipped, and 2.5 (1301) is still not offered in its place, though it is newer than the
        // installed build.
        QVariantMap skipped;
        QString window;
        QString build; // of the offered item
    } rows[] = {
        { "newer build", feed(item("2.5", "1301")), false, {}, "update", "1301" },
        { "same build", feed(item("2.5", "1300")), false, {}, "none", "" },
        { "older version", feed(item("2.4", "1400")), false, {}, "none", "" },
        { "higher build first", feed(item("2.5", "1301") + item("2.5", "1302")), false, {}, "update", "1302" },
        { "system too old for the newest", feed(item("2.6", "1400", "<minimumSystemVersion>99.0</minimumSystemVersion>")
              + item("2.5", "1301")), false, {}, "update", "1301" },
        { "system too new", feed(item("2.6", "1400", "<maximumSystemVersion>11.9</maximumSystemVersion>")), false, {},
            "none", "" },
        { "installed build outside", feed(item("2.6", "1400", "<minimumBundleVersion>1350</minimumBundleVersion>")),
            false, {}, "none", "" },
        { "no message", feed(item("2.6", "1400", "", "")), false, {}, "none", "" },
        { "skipped, background", feed(item("2.6", "1400") + item("2.5", "1301")), true,
            { { QStringLiteral("2.6"), QVariantList { QStringLiteral("1400") } } }, "", "" },
        { "skipped, explicit", feed(item("2.6", "1400")), false,
            { { QStringLiteral("2.6"), QVariantList { QStringLiteral("1400") } } }, "update", "1400" },
        { "bad XML", "<updates><updateItem>", false, {}, "error", "" },
        { "bad XML, background", "<updates", true, {}, "", "" },
        { "document type", "<!DOCTYPE updates [<!ENTITY a \"aaaa\">]><updates>" + item("2.6", "1400") + "</updates>",
            false, {}, "error", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FeedServer server(row.body);
        QKUpdateCheck check;
        check.setFeedURL(server.url());
        // Set anew for each row, since the list outlives the check object of the row before.
        QKUpdateCheck::setSkippedVersions(row.skipped);
        EXPECT_EQ(run(check, row.background), row.window);
        if (!row.build.isEmpty()) {
            EXPECT_EQ(check.updateItem().value(QStringLiteral("bundleVersion")).toString(), row.build);
        }
        // Exactly one connection: the feed is fetched once, also when it is malformed or offers
        // nothing.
        EXPECT_EQ(server.connections, 1);
    }
}

TEST_F(UpdateCheckTest, SkipThenBackgroundShowsNothingAndAStalledServerTimesOut)
{
    FeedServer server(feed(item("2.6", "1400")));
    QKUpdateCheck check;
    check.setFeedURL(server.url());
    ASSERT_EQ(run(check, false), QStringLiteral("update"));
    // Acts on the item the run above offered, so that run must have ended with "update".
    check.updateWindowSkipButton();
    EXPECT_EQ(QKUpdateCheck::skippedVersions().value(QStringLiteral("2.6")).toList(),
        QVariantList { QStringLiteral("1400") });
    EXPECT_EQ(run(check, true), QString());
    // An explicit check shows the skipped item again; the skip holds for background checks.
    EXPECT_EQ(run(check, false), QStringLiteral("update"));

    FeedServer stalled(QByteArray(), true);
    QKUpdateCheck waiting;
    waiting.setFeedURL(stalled.url());
    // Far below the 5 seconds run() waits, so the check's own timeout ends the request and not the
    // test's.
    waiting.setTransferTimeout(300);
    EXPECT_EQ(run(waiting, false), QStringLiteral("error"));
    EXPECT_FALSE(waiting.progressWindow()->isVisible());
}

TEST_F(UpdateCheckTest, OnlyHTTPSLeavesTheMachine)
{
    EXPECT_TRUE(QKUpdateCheck::isAllowedFeedURL(QUrl(QStringLiteral("https://example.org/feed.xml"))));
    // Plain http passes for the loopback address, which is what lets the other tests use
    // FeedServer.
    EXPECT_TRUE(QKUpdateCheck::isAllowedFeedURL(QUrl(QStringLiteral("http://127.0.0.1:8080/feed.xml"))));
    EXPECT_FALSE(QKUpdateCheck::isAllowedFeedURL(QUrl(QStringLiteral("http://example.org/feed.xml"))));
    EXPECT_FALSE(QKUpdateCheck::isAllowedFeedURL(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(QKUpdateCheck::isAllowedFeedURL(QUrl(QStringLiteral("ftp://example.org/feed.xml"))));
    QKUpdateCheck check;
    check.setFeedURL(QUrl(QStringLiteral("http://example.org/feed.xml")));
    EXPECT_EQ(run(check, false), QStringLiteral("error")) << "refused before any connection";
}

TEST_F(UpdateCheckTest, AHostileMessageRunsLoadsAndOpensNothing)
{
    QTcpServer spy;
    ASSERT_TRUE(spy.listen(QHostAddress::LocalHost, 0));
    int spyConnections = 0;
    // Counts whatever tries to fetch the remote image or style sheet, since both addresses point
    // at this listener.
    QObject::connect(&spy, &QTcpServer::newConnection, [&] { ++spyConnections; });
    const QString remote = QStringLiteral("http://127.0.0.1:%1/pixel.png").arg(spy.serverPort());
    // CDATA carries the markup through the XML reader unescaped, so the view receives the script,
    // image, link and anchor tags as written.
    const QByteArray message = ("<message><![CDATA[<p>New!</p><script>document.write('owned')</script>"
                                "<img src=\"" + remote + "\"><img src=\"file:///etc/hostname\">"
                                "<link rel=\"stylesheet\" href=\"" + remote + "\">"
                                "<a href=\"file:///etc/passwd\">local</a> <a href=\"javascript:alert(1)\">script</a> "
                                "<a href=\"https://example.org/notes\">notes</a>]]></message>")
                                   .toUtf8();
    FeedServer server(feed(item("2.6", "1400", "<moreInfoURL>file:///etc/passwd</moreInfoURL>", message.constData())));
    QKUpdateCheck check;
    check.setFeedURL(server.url());
    ASSERT_EQ(run(check, false), QStringLiteral("update"));
    QKRestrictedTextBrowser* view = check.messageView();
    view->resize(400, 300);
    view->grab(); // lays the page out, which asks for its images
    QTest::qWait(200); // no connection may be made meanwhile
    EXPECT_EQ(spyConnections, 0);
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("owned")));
    EXPECT_FALSE(check.moreInfoURL().isValid()) << "a file: page is no More Info address";

    // The signal is sent directly, so the link handler is tested without finding the anchors on
    // the laid-out page. The last address is relative and has no scheme.
    for (const char* link : { "file:///etc/passwd", "javascript:alert(1)", "notes.html" })
        Q_EMIT view->anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_TRUE(opened.isEmpty());
    Q_EMIT view->anchorClicked(QUrl(QStringLiteral("https://example.org/notes")));
    // The list was empty just before, so this proves that the https link was passed on once and
    // unchanged.
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("https://example.org/notes")) });
    EXPECT_TRUE(view->source().isEmpty()) << "the page never navigates";
}

} // namespace
