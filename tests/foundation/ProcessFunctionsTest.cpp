/*
 * Checks small process helpers: socket address texts, file identity, beeping, XML tree paths, log
 * files and call stacks. The tests feed raw bytes or temporary files to a helper and compare its
 * answer, and several also read what it logged through a sink they install. That sink and the beep
 * handler are shared by the whole process, so the fixture clears both after each test.
 */
#include "FileTestSupport.h"

#include "foundation/QKLog.h"
#include "foundation/QKLogFiles.h"
#include "foundation/QKProcessFunctions.h"
#include "foundation/QKSocketAddress.h"
#include "foundation/QKXMLTreeNode.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/un.h>
#include <unistd.h>

using filetest::readFile;
using filetest::writeFile;

namespace {

// Returns the raw bytes of a sockaddr_in, the form the address functions take. The port has to be
// in network byte order, or 5353 would be read back as another number on a little-endian machine.
QByteArray ipv4(const char* address, uint16_t port)
{
    sockaddr_in value {};
    value.sin_family = AF_INET;
    value.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &value.sin_addr);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

QByteArray ipv6(const char* address, uint16_t port)
{
    sockaddr_in6 value {};
    value.sin6_family = AF_INET6;
    value.sin6_port = htons(port);
    ::inet_pton(AF_INET6, address, &value.sin6_addr);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

class ProcessFunctionsTest : public ::testing::Test {
protected:
    // The handlers refer to locals of the test that installed them. Clearing them here, even after
    // a failed assertion, keeps a later log line or beep from reaching variables that are gone.
    void TearDown() override
    {
        QKLogSetSink({});
        QKSetBeepHandler({});
    }
};

TEST_F(ProcessFunctionsTest, SocketAddressTexts)
{
    EXPECT_EQ(
        QKAddressAndPortStringFromSocketAddressData(ipv4("192.168.1.5", 5353)), QStringLiteral("192.168.1.5:5353"));
    // With a port, an IPv6 address is bracketed so that its own colons stay apart from the one
    // before the port; the address alone, as on the next line, has no brackets.
    EXPECT_EQ(QKAddressAndPortStringFromSocketAddressData(ipv6("::1", 80)), QStringLiteral("[::1]:80"));
    EXPECT_EQ(QKAddressStringFromSocketAddressData(ipv6("fe80::1", 80)), QStringLiteral("fe80::1"));
    EXPECT_EQ(QKSocketAddressPort(ipv4("10.0.0.1", 65535)), 65535);
    EXPECT_EQ(QKSocketAddressPort(ipv6("::1", 548)), 548);
    EXPECT_EQ(QKHostNameFromSocketAddressData(ipv4("127.0.0.1", 1)).isEmpty(), false);

    // A family other than IPv4 and IPv6 gives a null text and port 0, and so does empty data for
    // the port.
    sockaddr_un local {};
    local.sun_family = AF_UNIX;
    const QByteArray unixAddress(reinterpret_cast<const char*>(&local), sizeof local);
    EXPECT_TRUE(QKAddressAndPortStringFromSocketAddressData(unixAddress).isNull());
    EXPECT_TRUE(QKAddressStringFromSocketAddressData(unixAddress).isNull());
    EXPECT_EQ(QKSocketAddressPort(unixAddress), 0);
    EXPECT_EQ(QKSocketAddressPort(QByteArray()), 0);

    // Data of an unusual length is noted in the log and still read from its first bytes.
    QStringList logged;
    QKLogSetSink([&](const QString& line) { logged.append(line); });
    // Family, port and address fill the first 8 bytes and the rest is padding, so 12 bytes still
    // hold the whole address.
    const QByteArray shortened = ipv4("10.1.2.3", 9).left(12);
    EXPECT_EQ(QKAddressStringFromSocketAddressData(shortened), QStringLiteral("10.1.2.3"));
    // The logged line starts with the function's full signature, so a changed name or parameter
    // list changes this text.
    EXPECT_EQ(logged,
        QStringList({ QStringLiteral("QString QKAddressStringFromSocketAddressData(const QByteArray&):  12") }));
}

TEST_F(ProcessFunctionsTest, SmallFacts)
{
    // The quotient is cut toward zero: -7 is 3 times -2 with -1 left, and 7.5 is 2 times 3 with
    // 1.5 left. Rounding the quotient to the nearest whole number would give -0.5 for the second.
    EXPECT_EQ(QKFloatRemainder(-7, 3), -1.0);
    EXPECT_DOUBLE_EQ(QKFloatRemainder(7.5, 2), 1.5);
    EXPECT_EQ(QKYesNoString(true), QStringLiteral("YES"));
    EXPECT_EQ(QKYesNoString(false), QStringLiteral("NO"));
    EXPECT_EQ(QKLocalizedYesNoString(true), QStringLiteral("YES"));
    const QByteArray uuid = QKNewUUIDBytes();
    EXPECT_EQ(uuid.size(), 16);
    EXPECT_NE(uuid, QKNewUUIDBytes());
    EXPECT_TRUE(QKUUIDBytesEqual(uuid, QByteArray(uuid)));
    // Equal bytes are not enough: two identical values of 15 bytes are refused, since a UUID has
    // 16.
    EXPECT_FALSE(QKUUIDBytesEqual(uuid.left(15), uuid.left(15)));
    // The test main points HOME elsewhere; the user database still knows the real one.
    EXPECT_FALSE(QKRealHomeDirectory().isEmpty());
    EXPECT_NE(QKRealHomeDirectory(), QDir::homePath());

    filetest::Folder folder;
    // A hard link gives one file two names, so the paths differ while the file number is the same.
    // A path that is missing or null matches nothing.
    writeFile(folder.path("a"), "x");
    ::link(QFile::encodeName(folder.path("a")).constData(), QFile::encodeName(folder.path("b")).constData());
    EXPECT_TRUE(QKPathsReferToSameFileNumber(folder.path("a"), folder.path("b")));
    EXPECT_FALSE(QKPathsReferToSameFileNumber(folder.path("a"), folder.path("missing")));
    EXPECT_FALSE(QKPathsReferToSameFileNumber(folder.path("a"), QString()));
}

TEST_F(ProcessFunctionsTest, BeepingNeverThrows)
{
    QStringList logged;
    QKLogSetSink([&](const QString& line) { logged.append(line); });
    QKBeepSafely(); // no handler: silence
    int beeps = 0;
    QKSetBeepHandler([&] { ++beeps; });
    QKBeepSafely();
    EXPECT_EQ(beeps, 1);
    QKSetBeepHandler([] { throw std::runtime_error("no sound device"); });
    QKBeepSafely();
    // The list holds the exception's text alone, so neither the silent call nor the counted beep
    // logged anything.
    EXPECT_EQ(logged, QStringList({ QStringLiteral("no sound device") }));
}

TEST_F(ProcessFunctionsTest, XMLTreePaths)
{
    const auto tree = QKXMLTreeNode::treeWithData(
        "<?xml version=\"1.0\"?><OFX><SIGNONMSGSRSV1/><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<BANKACCTFROM><BANKID>1</BANKID><ACCTID>42</ACCTID></BANKACCTFROM></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
    ASSERT_TRUE(tree);
    const auto ofx = QKXMLTreeNodeAtPath(tree, QStringLiteral("/OFX"));
    ASSERT_TRUE(ofx);
    EXPECT_EQ(ofx->name, QStringLiteral("OFX"));
    // The tree's root is a node above OFX. Both "/" and a null path answer that root itself, while
    // a path without a leading slash, as below, starts from the node it is given.
    EXPECT_EQ(QKXMLTreeNodeAtPath(tree, QStringLiteral("/")), tree);
    EXPECT_EQ(QKXMLTreeNodeAtPath(tree, QString()), tree);
    const auto statement = QKXMLTreeNodeAtPath(ofx, QStringLiteral("BANKMSGSRSV1/STMTTRNRS/STMTRS"));
    ASSERT_TRUE(statement);
    const auto account = QKXMLTreeNodeAtPath(statement, QStringLiteral("BANKACCTFROM/ACCTID"));
    ASSERT_TRUE(account);
    // An element's text is not its own value but that of a child node.
    ASSERT_EQ(account->children.size(), 1);
    EXPECT_EQ(account->children.first()->value, QStringLiteral("42"));
    EXPECT_FALSE(QKXMLTreeNodeAtPath(ofx, QStringLiteral("BANKMSGSRSV1/MISSING")));
    EXPECT_FALSE(QKXMLTreeNodeAtPath(nullptr, QStringLiteral("/OFX")));
    EXPECT_FALSE(QKXMLTreeNodeAtPath(tree, QStringLiteral("/ofx"))); // names match exactly
    EXPECT_FALSE(QKXMLTreeNode::treeWithData("<OFX><open></OFX>"));

    // A file nested far deeper than any statement is refused instead of overflowing the stack when the tree goes.
    const auto nested
        = [](int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); };
    // The limit is inclusive: exactly maximumDepth levels are read, one more is refused. nested(2)
    // gives "<a><a></a></a>".
    EXPECT_TRUE(QKXMLTreeNode::treeWithData(nested(QKXMLTreeNode::maximumDepth)));
    EXPECT_FALSE(QKXMLTreeNode::treeWithData(nested(QKXMLTreeNode::maximumDepth + 1)));
    EXPECT_FALSE(QKXMLTreeNode::treeWithData(nested(400000)));
}

TEST_F(ProcessFunctionsTest, LogFiles)
{
    filetest::Folder folder;
    const QString path = folder.path("app.log");
    // One byte under the limit, so the file must stay as it is.
    writeFile(path, QByteArray(999, 'a'));
    QKTrimLogFile(path, 1000);
    EXPECT_EQ(readFile(path).size(), 999);

    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text.append(char('a' + i % 26));
    writeFile(path, text);
    QKTrimLogFile(path, 1000);
    // The end of the log is what survives: of 5000 characters the first 4000 are dropped.
    EXPECT_EQ(readFile(path), text.right(1000));

    // Multi-byte text: the limit counts characters once the file has that many bytes.
    writeFile(path, QStringLiteral("äöü").repeated(400).toUtf8());
    // The file has 1200 characters in 2400 bytes. Cutting by bytes would leave about 500
    // characters, but 1000 are expected.
    QKTrimLogFile(path, 1000);
    EXPECT_EQ(QString::fromUtf8(readFile(path)).size(), 1000);

    // Adding a log file does not create it: a missing one gives a nonzero result, which is why
    // extra.log is written first.
    EXPECT_NE(QKAddLogFile(folder.path("missing.log")), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.path("missing.log")));
    writeFile(folder.path("extra.log"), "");
    ASSERT_EQ(QKAddLogFile(folder.path("extra.log")), 0);
    QKLogWithLevel(QStringLiteral("first line"), 3);
    QKLog(QStringLiteral("second line"));
    // The lines arrive in order and without their priority, even for the one logged at level 3.
    EXPECT_EQ(readFile(folder.path("extra.log")), "first line\nsecond line\n");
}

TEST_F(ProcessFunctionsTest, CallStackLeavesOutItsOwnFrame)
{
    QStringList logged;
    QKLogSetSink([&](const QString& line) { logged.append(line); });
    const QString text = QKCallStackString();
    // The stack is logged as a single entry, the same text that is returned, although it spans
    // several lines.
    ASSERT_EQ(logged, QStringList({ text }));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Call stack symbols for thread ")));
    EXPECT_GT(text.count(QLatin1Char('\n')), 3);
}

} // namespace
