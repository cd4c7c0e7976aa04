/*
 * Pins down how XML text becomes nested QVariantMap values: an element with children turns into a
 * map, one with plain text into a string, and siblings of the same name into a list. The tests
 * hand bytes or a file URL to the factory and compare the whole result or walk down into it. The
 * fixture gathers log lines in one shared list during a test, so the tests can also tell a
 * finished document from a broken one by what was logged.
 */
#include "foundation/QKLog.h"
#include "foundation/QKXMLDictionaryFactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class XMLDictionaryFactory : public ::testing::Test {
protected:
    QStringList logged;
    void SetUp() override
    {
        QKLogSetSink([this](const QString& line) { logged.append(line); });
    }
    // The sink holds a pointer to this fixture, so it has to go before the fixture does; a later
    // log line would append to a destroyed list.
    void TearDown() override { QKLogSetSink(nullptr); }
};

} // namespace

TEST_F(XMLDictionaryFactory, ElementsBecomeTextsDictionariesAndLists)
{
    const QVariantMap result = QKXMLDictionaryFactory::dictionaryWithData(R"(<?xml version="1.0"?>
<!-- a comment -->
<root version="2">
    <item>A</item>
    <item>B</item>
    <name>X</name>
    <empty attribute="dropped"/>
    <pair><a>1</a><b>2</b></pair>
    <row><v>1</v></row><row><v>2</v></row><row><v>3</v></row>
    <ns:tag xmlns:ns="urn:x">prefixed</ns:tag>
    <padded>  keep my blanks  </padded>
    <escaped>a &amp; b</escaped>
    <cdata><![CDATA[dropped]]></cdata>
</root>)");
    ASSERT_EQ(result.keys(), QStringList { "root" });
    const QVariantMap root = result.value("root").toMap();
    // Two siblings of one name give a list, while the single "name" below stays a plain string, so
    // the shape of a value depends on how often its element occurs.
    EXPECT_EQ(root.value("item"), (QVariantList { "A", "B" }));
    EXPECT_EQ(root.value("name"), "X");
    // Without text or children the value is an empty map, not an empty string, and the attribute
    // leaves no trace.
    EXPECT_EQ(root.value("empty"), QVariantMap());
    EXPECT_EQ(root.value("pair"), (QVariantMap { { "a", "1" }, { "b", "2" } }));
    // Three rows, because the second turns the single value into a list and the third must be
    // appended to that list, not wrapped in another one.
    const QVariantList rows = root.value("row").toList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(2), (QVariantMap { { "v", "3" } }));
    EXPECT_EQ(root.value("ns:tag"), "prefixed");
    EXPECT_EQ(root.value("padded"), "  keep my blanks  ");
    EXPECT_EQ(root.value("escaped"), "a & b");
    EXPECT_EQ(root.value("cdata"), QVariantMap());
    EXPECT_FALSE(root.contains("version"));
    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ(logged, QStringList { "Finished reading the XML document." });
}

TEST_F(XMLDictionaryFactory, OFXStatusesCanBeReadByKeyPath)
{
    const QVariantMap result = QKXMLDictionaryFactory::dictionaryWithData(R"(<?xml version="1.0"?>
<?OFX OFXHEADER="200" VERSION="211"?>
<OFX>
  <SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS></SONRS></SIGNONMSGSRSV1>
  <BANKMSGSRSV1>
    <STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE></STATUS></STMTTRNRS>
    <STMTTRNRS><TRNUID>2</TRNUID><STATUS><CODE>2000</CODE></STATUS></STMTTRNRS>
  </BANKMSGSRSV1>
</OFX>)");
    const QVariantMap ofx = result.value("OFX").toMap();
    // A missing level yields an empty map from toMap(), so a wrong path ends in a failed
    // comparison below and not in a crash.
    const QVariantMap status = ofx.value("SIGNONMSGSRSV1").toMap().value("SONRS").toMap().value("STATUS").toMap();
    EXPECT_EQ(status.value("CODE"), "0");
    const QVariantList statements = ofx.value("BANKMSGSRSV1").toMap().value("STMTTRNRS").toList();
    ASSERT_EQ(statements.size(), 2);
    EXPECT_EQ(statements.at(1).toMap().value("STATUS").toMap().value("CODE"), "2000");
}

TEST_F(XMLDictionaryFactory, TextAfterChildrenAndMixedContent)
{
    const QVariantMap result = QKXMLDictionaryFactory::dictionaryWithData(
        "<r><after><child>c</child>tail</after><mixed>head<b>bold</b> rest</mixed><next>n</next></r>");
    const QVariantMap r = result.value("r").toMap();
    EXPECT_EQ(r.value("after"), "tail"); // the children are lost
    // Here the text comes before the child, and the child's own text is joined in between; in
    // "after" above, the child's "c" does not reach the parent's text.
    EXPECT_EQ(r.value("mixed"), "headbold rest");
    EXPECT_EQ(r.value("next"), "n"); // the run goes on normally
}

TEST_F(XMLDictionaryFactory, ABrokenDocumentGivesWhatWasBuiltAndLogs)
{
    // The end tag of r meets the still open "bad", which breaks the document. By then "done" and
    // "inner" are complete, and "open" already hangs in its parent although its end tag never
    // came.
    const QVariantMap result
        = QKXMLDictionaryFactory::dictionaryWithData("<r><done>yes</done><open><inner>x</inner><bad></r>");
    const QVariantMap r = result.value("r").toMap();
    EXPECT_EQ(r.value("done"), "yes");
    EXPECT_EQ(r.value("open").toMap().value("inner"), "x");
    // Counted before the two calls below, since they could add lines of their own.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith("parserError:  ")) << logged.first().toStdString();

    EXPECT_TRUE(QKXMLDictionaryFactory::dictionaryWithData("").isEmpty());
    EXPECT_TRUE(QKXMLDictionaryFactory::dictionaryWithData("not xml").isEmpty());
}

TEST_F(XMLDictionaryFactory, ReadsFilesAndReusesAFactory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statement.xml");
    {
        // The inner scope closes the file, so the bytes are on disk before the factory reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<a><b>1</b></a>");
    }
    const QVariantMap expected { { "a", QVariantMap { { "b", "1" } } } };
    EXPECT_EQ(QKXMLDictionaryFactory::dictionaryWithContentsOfURL(QUrl::fromLocalFile(path)), expected);
    EXPECT_EQ(QKNSMutableDictionaryAdditions::initXMLDictionaryWithContentsOfURL(QUrl::fromLocalFile(path)), expected);
    EXPECT_TRUE(
        QKXMLDictionaryFactory::dictionaryWithContentsOfURL(QUrl::fromLocalFile(dir.filePath("none.xml"))).isEmpty());

    // A broken file gives its partial result without a log line.
    logged.clear();
    {
        QFile file(path);
        // WriteOnly on its own truncates, so nothing of the complete document above remains.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<a><b>1</b><c>");
    }
    // The unclosed "c" is present as an empty map: an element is attached to its parent when it
    // starts, not when it ends.
    EXPECT_EQ(QKXMLDictionaryFactory::dictionaryWithContentsOfURL(QUrl::fromLocalFile(path)),
        (QVariantMap { { "a", QVariantMap { { "b", "1" }, { "c", QVariantMap() } } } }));
    EXPECT_TRUE(logged.isEmpty());

    // One factory runs twice. The second result holds only "y", so nothing carries over from the
    // first run, and the path is empty again once the elements have closed.
    QKXMLDictionaryFactory factory;
    EXPECT_EQ(factory.runWithData("<x>1</x>"), (QVariantMap { { "x", "1" } }));
    EXPECT_EQ(factory.runWithData("<y>2</y>"), (QVariantMap { { "y", "2" } }));
    EXPECT_TRUE(factory.elementsPathComponents().isEmpty());
}

TEST_F(XMLDictionaryFactory, DeepAndLongDocumentsAreHandled)
{
    // nested(2, true) gives <d><d>x</d></d>; with closed false the end tags are left out.
    auto nested = [](int depth, bool closed) {
        QByteArray xml;
        for (int i = 0; i < depth; ++i)
            xml += "<d>";
        xml += "x";
        for (int i = 0; closed && i < depth; ++i)
            xml += "</d>";
        return xml;
    };
    // Follows "d" downwards and returns the number of levels with the value at the bottom: {d: {d:
    // "x"}} gives 2 and "x". An empty map also ends the walk and is not counted, so a document cut
    // short comes back with an empty map as its leaf.
    auto depthOf = [](QVariant level) {
        int depth = 0;
        while (level.metaType().id() == QMetaType::QVariantMap && !level.toMap().isEmpty()) {
            level = level.toMap().value("d");
            ++depth;
        }
        return std::make_pair(depth, level);
    };
    // Exactly at the limit the document must still be read in full, text included.
    const auto [depth, leaf]
        = depthOf(QKXMLDictionaryFactory::dictionaryWithData(nested(QKXMLDictionaryFactory::maximumDepth, true)));
    EXPECT_EQ(depth, QKXMLDictionaryFactory::maximumDepth);
    EXPECT_EQ(leaf, "x");
    EXPECT_EQ(logged.last(), "Finished reading the XML document.");

    // Hostile nesting ends as a broken document, with what was built up to the limit.
    for (bool closed : { true, false }) {
        logged.clear();
        // Both variants must give the same result, because reading stops at the limit, long before
        // the first end tag could matter.
        const auto [cutDepth, cutLeaf] = depthOf(QKXMLDictionaryFactory::dictionaryWithData(nested(1'000'000, closed)));
        EXPECT_EQ(cutDepth, QKXMLDictionaryFactory::maximumDepth);
        EXPECT_EQ(cutLeaf, QVariantMap());
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.first().startsWith("parserError:  ")) << logged.first().toStdString();
    }

    QByteArray many = "<list>";
    for (int i = 0; i < 50000; ++i)
        many += "<t>" + QByteArray::number(i) + "</t>";
    many += "</list>";
    const QVariantList items
        = QKXMLDictionaryFactory::dictionaryWithData(many).value("list").toMap().value("t").toList();
    ASSERT_EQ(items.size(), 50000);
    // The last value shows that the list keeps document order.
    EXPECT_EQ(items.last(), "49999");
}
