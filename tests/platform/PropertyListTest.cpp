/*
 * Tests LWPropertyList in both directions: XML and binary input decoded into QVariant trees, and
 * QVariant trees written as XML. Good data is checked by reading it back against known contents,
 * with metatypes compared as well where a number's width matters; bad data must give an empty
 * result and, where the test asks for one, a message. Binary input comes from the test data files
 * or is assembled byte by byte by chainedArrays, which can build nesting and sharing that no
 * written value here would produce. The tests share helpers but no state, so they can run in any
 * order.
 */
#include "platform/LWPropertyList.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Takes whole seconds only. The XML writer drops milliseconds, so a sample date that had them
// would not survive a round trip.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// The open is checked with EXPECT_TRUE because gtest's fatal ASSERT macros need a function
// returning void. When the open fails, the failure is recorded and the caller gets an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The same values as tests/data/platform/sample.*.plist.
QVariantMap sampleContents()
{
    // Ends up as a list inside a dictionary inside the "list" array, so the sample covers
    // containers within containers.
    QVariantMap nested { { "nested", QVariantList { true } } };
    // Integers are spelled as qint64 because the comparison includes the metatype: a plain 42
    // would be an int and not match what the reader returns. "big" is 18446744073709551615, which
    // does not fit a qint64 and so has to come back as quint64.
    return QVariantMap {
        { "string", QStringLiteral("Grüße & <tags>") },
        { "empty", QString("") },
        { "integer", qint64(42) },
        { "negative", qint64(-7) },
        { "big", QVariant::fromValue(std::numeric_limits<quint64>::max()) },
        { "real", 1.5 },
        { "yes", true },
        { "no", false },
        { "date", utc(2020, 8, 1, 12, 30, 15) },
        { "far", utc(2100, 1, 1) },
        { "old", utc(1900, 6, 15) },
        { "data", QByteArray("\x00\x01\x02\xab", 4) },
        { "list", QVariantList { "a", qint64(2), nested } },
        { "emptyList", QVariantList() },
        { "emptyDict", QVariantMap() },
    };
}

// Metatype and value are compared separately because QVariant equality converts between numeric
// types: an int 2 equals a qint64 2. The metatype check covers the top-level entries; values
// inside lists and dictionaries are compared by equality alone.
void expectSameTypesAndValues(const QVariantMap& actual, const QVariantMap& expected)
{
    // A differing key set stops the comparison here, since value() would give an invalid QVariant
    // for each missing key. The fatal assertion leaves this helper, not the test that called it.
    ASSERT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(actual.value(it.key()).metaType(), it.value().metaType()) << it.key().toStdString();
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
    }
}

} // namespace

TEST(PropertyList, ReadsXMLAndBinaryFilesIntoTheSameValues)
{
    // Both files are held against the same expected map, which also proves that they agree with
    // each other.
    for (const char* name : { "platform/sample.xml.plist", "platform/sample.binary.plist" }) {
        SCOPED_TRACE(name);
        QString error;
        LWPropertyList::Format format;
        std::optional<QVariant> value
            = LWPropertyList::readFile(lwtest::testDataPath(name), LWPropertyList::Strict, &error, &format);
        // Fatal, because the optional is dereferenced below.
        ASSERT_TRUE(value) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        // The expected format is taken from the file name: "platform/sample.binary.plist" contains
        // "binary", the XML sample does not.
        EXPECT_EQ(
            format, QString(name).contains("binary") ? LWPropertyList::Format::Binary : LWPropertyList::Format::XML);
        expectSameTypesAndValues(value->toMap(), sampleContents());
        // Dates count from 2001-01-01 UTC and come back in UTC.
        EXPECT_EQ(value->toMap().value("date").toDateTime().timeSpec(), Qt::UTC);
    }
}

TEST(PropertyList, WrittenXMLReadsBackUnchanged)
{
    QVariantMap value = sampleContents();
    // The digits of this number, 9223372036854775808, are one more than the largest qint64, so
    // reading them as a positive number and negating afterwards would overflow.
    value.insert("min", QVariant::fromValue(std::numeric_limits<qint64>::min()));
    // An XML parser turns a literal "\r\n" or a lone "\r" into "\n", so carriage returns survive
    // only when written as character references. The two trailing spaces show that strings are not
    // trimmed.
    value.insert("lineEnds", QStringLiteral("one\r\ntwo\rthree\n\ttabbed  "));
    // The text "&amp;" has to have its own ampersand escaped, or it would come back as "&". The
    // sequence "]]>" may not stand unescaped in XML text.
    value.insert("markup", QStringLiteral("]]> &amp; <key>x</key> \"quoted\""));
    // The emoji lies outside the 16-bit range and is a surrogate pair in a QString. A proper pair
    // has to pass, while a lone surrogate is refused in a later test.
    value.insert("wide", QStringLiteral("emoji \U0001F600 and CJK \u4E2D"));
    value.insert("tiny", 0.1);
    // The largest finite double. Text rounded up in its last digits would read back as infinity.
    value.insert("huge", 1.7976931348623157e308);
    // An empty key is a key like others and must not be dropped or refused.
    value.insert("", QStringLiteral("empty key"));
    value.insert("deep", QVariantMap { { "a", QVariantMap { { "b", QVariantList { QVariantList { 1.25 } } } } } });

    QString error;
    std::optional<QByteArray> xml = LWPropertyList::toXMLData(value, LWPropertyList::Strict, &error);
    ASSERT_TRUE(xml) << error.toStdString();
    EXPECT_TRUE(xml->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist"));
    std::optional<QVariant> back = LWPropertyList::readData(*xml, LWPropertyList::Strict, &error);
    ASSERT_TRUE(back) << error.toStdString();
    expectSameTypesAndValues(back->toMap(), value);

    // Numbers are written the same whatever the locale: shortest round-trip text with a point.
    EXPECT_TRUE(xml->contains("<real>0.1</real>"));
    EXPECT_TRUE(xml->contains("<real>1.5</real>"));
    // The largest quint64 is written in full as an unsigned number, not as the -1 that the same
    // bits mean in a signed type.
    EXPECT_TRUE(xml->contains("<integer>18446744073709551615</integer>"));
    EXPECT_TRUE(xml->contains("<date>2100-01-01T00:00:00Z</date>"));
}

TEST(PropertyList, WritesOtherQtTypesAsTheirPropertyListKind)
{
    // Neither QVariantHash, QStringList nor int is what the reader returns. They are written as
    // dictionary, array and integer, and so come back as QVariantMap, QVariantList and qint64.
    QVariantHash hash { { "b", 2 }, { "a", QStringList { "x", "y" } } };
    // The local time 05:06:07.890 at an offset of 3600 seconds is 04:06:07.890 in UTC. It reads
    // back as 04:06:07: the fraction is cut off, as rounding would give second 8.
    QVariantMap value { { "hash", hash }, { "int", int(-3) }, { "uint", uint(7) }, { "float", 0.5f },
        { "local", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890), QTimeZone(3600)) } };
    std::optional<QByteArray> xml = LWPropertyList::toXMLData(value);
    ASSERT_TRUE(xml);
    std::optional<QVariant> back = LWPropertyList::readData(*xml);
    ASSERT_TRUE(back);
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.value("hash").toMap().value("a"), (QVariantList { "x", "y" }));
    EXPECT_EQ(map.value("hash").toMap().value("b"), QVariant(qint64(2)));
    EXPECT_EQ(map.value("int"), QVariant(qint64(-3)));
    EXPECT_EQ(map.value("uint"), QVariant(qint64(7)));
    // 0.5 is exact in both float and double, so the widened value can be compared for equality.
    // With 0.1f the double read back would differ from 0.1.
    EXPECT_EQ(map.value("float"), QVariant(0.5));
    // The XML form keeps whole seconds, in UTC.
    EXPECT_EQ(map.value("local").toDateTime(), utc(2021, 3, 4, 4, 6, 7));
}

TEST(PropertyList, RefusesValuesNoPropertyListCanHoldAndSaysWhere)
{
    struct Case {
        // Names the case in the trace, while "where" is the path that the error text must contain:
        // a quoted key for a dictionary entry, an index for an array element.
        const char* what;
        QVariant value;
        const char* where;
    };
    // The url case puts a valid 1 first, so the path has to be [1] and not merely the first index.
    // The control character string is split in two because a \x escape takes all hex digits that
    // follow, and "\x01b" would be the single character 0x1B. Two days after 9999-12-31 is
    // 10000-01-02, whose year no longer fits four digits.
    const Case cases[] = {
        { "null", QVariantMap { { "k", QVariant() } }, "[\"k\"]" },
        { "url", QVariantList { 1, QUrl("https://example.org") }, "[1]" },
        { "control character",
            QVariantMap { { "k",
                QString("a\x01"
                        "b") } },
            "[\"k\"]" },
        { "lone surrogate", QVariantList { QString(QChar(0xD800)) }, "[0]" },
        { "invalid date", QVariantList { QDateTime() }, "[0]" },
        { "year 10000", QVariantList { utc(9999, 12, 31).addDays(2) }, "[0]" },
        { "uid in strict mode", QVariantList { QVariant::fromValue(LWPropertyListUID { 1 }) }, "[0]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(LWPropertyList::toXMLData(c.value, LWPropertyList::Strict, &error));
        EXPECT_TRUE(error.contains(c.where)) << error.toStdString();
        // The check that writes nothing has to agree with the writer under the same options.
        EXPECT_FALSE(LWPropertyList::isPropertyListValue(c.value, LWPropertyList::Strict));
    }
    // Too deep to write.
    QVariant deep = QVariantList();
    // Starts from one empty list and wraps it maximumDepth + 1 times, which makes maximumDepth + 2
    // nested lists.
    for (int i = 0; i < LWPropertyList::maximumDepth + 1; ++i)
        deep = QVariantList { deep };
    EXPECT_FALSE(LWPropertyList::toXMLData(deep));
}

TEST(PropertyList, StrictModeRefusesUIDsUnlessAskedFor)
{
    const QString path = lwtest::testDataPath("platform/archive.binary.plist");
    QString error;
    // Strict alone refuses the file because it holds UIDs. The same file loads below, so it is not
    // damaged.
    EXPECT_FALSE(LWPropertyList::readFile(path, LWPropertyList::Strict, &error));
    EXPECT_TRUE(error.contains("UID")) << error.toStdString();

    // UIDs are accepted without Strict, or with Strict when AllowUID is added. Both entries are
    // wrapped in Options because the elements of the braced list need one common type.
    for (LWPropertyList::Options options : { LWPropertyList::Options(LWPropertyList::NoOptions),
             LWPropertyList::Options(LWPropertyList::Strict | LWPropertyList::AllowUID) }) {
        std::optional<QVariant> archive = LWPropertyList::readFile(path, options, &error);
        ASSERT_TRUE(archive) << error.toStdString();
        const QVariantMap map = archive->toMap();
        // A UID is an index into "$objects" and is handed over as it stands, not followed. The
        // checks walk the chain by hand: root refers to object 1, its name refers to object 2, and
        // that is the string "Checking".
        EXPECT_EQ(map.value("$top").toMap().value("root"), QVariant::fromValue(LWPropertyListUID { 1 }));
        EXPECT_EQ(map.value("$objects").toList().value(1).toMap().value("name"),
            QVariant::fromValue(LWPropertyListUID { 2 }));
        EXPECT_EQ(map.value("$objects").toList().value(2), QVariant("Checking"));
        // Written as XML, a UID takes the dictionary form keyed archives use there.
        std::optional<QByteArray> xml = LWPropertyList::toXMLData(*archive, options);
        ASSERT_TRUE(xml);
        EXPECT_TRUE(xml->contains("<key>CF$UID</key>"));
    }
}

TEST(PropertyList, RefusesMalformedXMLWithAMessage)
{
    // The cases cover empty input, broken structure, bad element content and wrong encoding. Some
    // are near misses: -9223372036854775809 is one below the smallest qint64, February 30 is not a
    // day, one date lacks its Z, and "1,5" uses a decimal comma. The bytes 0xFF 0xFE are not valid
    // UTF-8.
    const char* cases[] = {
        "",
        "   \n",
        "not xml at all",
        "<plist version=\"1.0\"></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><dict><key>a</key><string>b</string>",
        "<plist><array><string>x</string></plist>",
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer>99999999999999999999999</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>1,5</real></plist>",
        "<plist><real>one</real></plist>",
        "<plist><date>garbage</date></plist>",
        "<plist><date>2021-02-30T00:00:00Z</date></plist>",
        "<plist><date>2021-02-03T00:00:00</date></plist>",
        "<plist><data>!!!</data></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><key>a</key></plist>",
        "<plist><set/></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><string>a</string></plist><plist/>",
        "<plist><string>&unknown;</string></plist>",
        "<plist><array>text<string>a</string></array></plist>",
        "<plist><string>\xff\xfe</string></plist>",
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        QString error;
        // Reads with NoOptions, so the refusals do not depend on strict mode. The wording of the
        // message is left free; it just has to be there.
        EXPECT_FALSE(LWPropertyList::readData(QByteArray(xml), LWPropertyList::NoOptions, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, ReadsTheXMLVariantsOtherWritersProduce)
{
    struct Case {
        const char* xml;
        QVariant expected;
    };
    // Read under Strict, so these forms count as valid: a root without a plist element, spaces and
    // a plus sign around an integer, and hexadecimal, where 0x1F is 16 + 15 = 31. In the data case
    // AAEC decodes to 00 01 02 and qw== to AB, with the white space between them skipped. For a
    // repeated key the last value wins. Fractions of a second are read, although the writer leaves
    // them out.
    const Case cases[] = {
        { "<string>bare root</string>", "bare root" },
        { "<?xml version=\"1.0\"?><!-- c --><plist><string><![CDATA[a<b]]></string></plist>", "a<b" },
        { "<plist><string/></plist>", QString("") },
        { "<plist><integer> +17 </integer></plist>", qint64(17) },
        { "<plist><integer>0x1F</integer></plist>", qint64(31) },
        { "<plist><integer>-9223372036854775808</integer></plist>",
            QVariant::fromValue(std::numeric_limits<qint64>::min()) },
        { "<plist><real>-infinity</real></plist>", -std::numeric_limits<double>::infinity() },
        { "<plist><real>2</real></plist>", 2.0 },
        { "<plist><real>1e-3</real></plist>", 0.001 },
        { "<plist><date>2001-01-01T00:00:00.250Z</date></plist>",
            QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 250), Qt::UTC) },
        { "<plist><data>\n\tAAEC\n\tqw==\n</data></plist>", QByteArray("\x00\x01\x02\xab", 4) },
        { "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></plist>",
            QVariantMap { { "a", qint64(2) } } },
        { "<plist><string>a&amp;b&#x41;&#13;</string></plist>", "a&bA\r" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        QString error;
        std::optional<QVariant> value = LWPropertyList::readData(QByteArray(c.xml), LWPropertyList::Strict, &error);
        ASSERT_TRUE(value) << error.toStdString();
        EXPECT_EQ(*value, c.expected);
    }
}

TEST(PropertyList, TruncatedOrDamagedBinaryInputIsRefusedSafely)
{
    const QByteArray sample = fileBytes(lwtest::testDataPath("platform/sample.binary.plist"));
    // The whole sample must decode first; otherwise the refusals below would prove nothing about
    // the cuts.
    ASSERT_TRUE(LWPropertyList::readData(sample));
    // Tries each length from 0 to one byte short of the whole. The 32-byte trailer sits at the
    // very end, so even the longest cut leaves it misplaced.
    for (qsizetype length = 0; length < sample.size(); ++length) {
        QString error;
        EXPECT_FALSE(LWPropertyList::readData(sample.left(length), LWPropertyList::NoOptions, &error)) << length;
        EXPECT_FALSE(error.isEmpty());
    }
    // Random damage may still decode to something; it must never crash or hang.
    QRandomGenerator random(20240601);
    // The generator has a fixed seed, so each run makes the same damaged copies and a crash can be
    // repeated.
    for (int round = 0; round < 20000; ++round) {
        QByteArray damaged = sample;
        // bounded(4) gives 0 to 3, so one to four bytes are overwritten.
        const int changes = 1 + random.bounded(4);
        // Positions run from 8 to the last byte. The first eight, the signature, stay intact so
        // that the input is still recognised as a binary property list.
        for (int i = 0; i < changes; ++i)
            damaged[8 + random.bounded(damaged.size() - 8)] = char(random.bounded(256));
        (void)LWPropertyList::readData(damaged);
    }
    QString error;
    // Everything after the signature is unchanged, so the version digits alone cause the refusal.
    EXPECT_FALSE(LWPropertyList::readData(QByteArray("bplist15") + sample.mid(8), LWPropertyList::NoOptions, &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// A binary property list of `count` objects: each array refers `width` times to the next one, the last is false.
// With width 1 it nests count-1 deep; with width 2 it stands for 2^count values.
QByteArray chainedArrays(quint32 count, int width, bool loop = false)
{
    // For count 2 and width 1 the result is: signature at 0, array at 8 (marker and one 4-byte
    // reference), false at 13, offset table at 14 holding 8 and 13, trailer at 22, 54 bytes in
    // all.
    QByteArray data("bplist00");
    QList<quint32> offsets;
    // Puts the highest byte first, as the format requires: 258 in 4 bytes becomes 00 00 01 02.
    auto bigEndian = [](quint64 value, int bytes) {
        QByteArray out;
        for (int i = bytes - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // Writes the count - 1 arrays. Comparing i + 1 with count avoids the unsigned wrap that count
    // - 1 would have for a count of 0.
    for (quint32 i = 0; i + 1 < count; ++i) {
        offsets.append(quint32(data.size()));
        // The high half of the marker says array, the low half is the number of elements. This
        // holds for widths up to 14, as 15 in the low half announces a separate length.
        data += char(0xA0 | width);
        // Each reference is the same 4-byte object index, so a width of 2 shares one object twice
        // instead of storing two. With loop set, the array refers to its own index.
        for (int w = 0; w < width; ++w)
            data += bigEndian(loop ? i : i + 1, 4);
    }
    offsets.append(quint32(data.size()));
    // The marker for false, the one object that refers to nothing and so ends the chain.
    data += char(0x08);
    // Taken before the table is appended, since the trailer must give the place where the table
    // starts.
    const quint64 tableOffset = quint64(data.size());
    for (quint32 offset : offsets)
        data += bigEndian(offset, 4);
    // The trailer is 32 bytes: these six zeros, two size bytes and three 8-byte numbers.
    data += QByteArray(6, '\0');
    // The size of a table offset, then that of an object reference. Both must match the 4 bytes
    // used above, or the reader would split the numbers wrongly.
    data += char(4);
    data += char(4);
    // The object count, the index of the root object and the table's place. The root is object 0,
    // the outermost array.
    data += bigEndian(count, 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return data;
}

} // namespace

TEST(PropertyList, HostileNestingAndSharingAreRefused)
{
    QString error;
    // Within the limits the same shapes decode.
    std::optional<QVariant> shallow = LWPropertyList::readData(chainedArrays(100, 1), LWPropertyList::Strict, &error);
    // 100 objects make 99 nested arrays around the false.
    ASSERT_TRUE(shallow) << error.toStdString();
    std::optional<QVariant> shared = LWPropertyList::readData(chainedArrays(10, 2), LWPropertyList::Strict, &error);
    // Ten objects with two references each expand to 1 + 2 + ... + 512 = 1023 values, which is
    // still accepted.
    ASSERT_TRUE(shared) << error.toStdString();
    EXPECT_EQ(shared->toList().size(), 2);

    // 99999 nested arrays. A decoder that recursed once per level without a limit could run out of
    // stack here.
    EXPECT_FALSE(LWPropertyList::readData(chainedArrays(100000, 1), LWPropertyList::NoOptions, &error));
    EXPECT_TRUE(error.contains("nested")) << error.toStdString();
    // A file of 552 bytes that stands for about 2^40 values. The nesting is a mere 39 arrays, so
    // the refusal has to come from counting the expanded values and not from the depth.
    EXPECT_FALSE(LWPropertyList::readData(chainedArrays(40, 2), LWPropertyList::NoOptions, &error));
    EXPECT_TRUE(error.contains("expands")) << error.toStdString();
    // Object 0 is an array whose single element is object 0 itself.
    EXPECT_FALSE(LWPropertyList::readData(chainedArrays(2, 1, true), LWPropertyList::NoOptions, &error));
    EXPECT_TRUE(error.contains("contains itself")) << error.toStdString();

    // No tag is ever closed, yet the message must speak of nesting. The depth therefore has to be
    // checked while the opening tags are read, before the missing end is noticed.
    QByteArray deepXML = "<plist>";
    for (int i = 0; i < 100000; ++i)
        deepXML += "<array>";
    EXPECT_FALSE(LWPropertyList::readData(deepXML, LWPropertyList::NoOptions, &error));
    EXPECT_TRUE(error.contains("nested")) << error.toStdString();
}

TEST(PropertyList, DictionaryReadersInsistOnADictionary)
{
    QString error;
    // A valid property list, refused just because its root is an array.
    EXPECT_FALSE(LWPropertyList::dictionaryFromData("<plist><array/></plist>", LWPropertyList::NoOptions, &error));
    EXPECT_FALSE(error.isEmpty());
    std::optional<QVariantMap> map
        = LWPropertyList::dictionaryFromFile(lwtest::testDataPath("platform/sample.binary.plist"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("integer"), QVariant(qint64(42)));
    // A file that cannot be opened is reported with its name, so that the message can be
    // understood on its own.
    EXPECT_FALSE(LWPropertyList::dictionaryFromFile(lwtest::testDataPath("platform/missing.plist"), {}, &error));
    EXPECT_TRUE(error.contains("missing.plist")) << error.toStdString();
}

TEST(PropertyList, WritingAFileReplacesItWholeOrLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Preferences.plist");
    const QVariantMap first { { "version", 1 } };
    const QVariantMap second { { "version", 2 }, { "list", QVariantList { "a" } } };
    QString error;
    ASSERT_TRUE(LWPropertyList::writeXMLFile(first, path, LWPropertyList::Strict, &error)) << error.toStdString();
    // The second write goes over the file made by the first, so an existing target must be
    // replaced. The version read back is 2.
    ASSERT_TRUE(LWPropertyList::writeXMLFile(second, path, LWPropertyList::Strict, &error)) << error.toStdString();
    EXPECT_EQ(LWPropertyList::dictionaryFromFile(path)->value("version"), QVariant(qint64(2)));

    // A value that cannot be written leaves the old file as it was, and no temporary file behind.
    const QByteArray before = fileBytes(path);
    // The null value makes the writer fail. The message names the target file, so the caller need
    // not add it.
    EXPECT_FALSE(LWPropertyList::writeXMLFile(QVariantMap { { "bad", QVariant() } }, path, {}, &error));
    EXPECT_TRUE(error.contains("Preferences.plist")) << error.toStdString();
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "Preferences.plist" });

    // A missing folder is not created; the write fails with a message.
    EXPECT_FALSE(LWPropertyList::writeXMLFile(first, dir.filePath("no such folder/x.plist"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Every width a number is read into counts; a flag counts only when asked, and texts or data never do.
TEST(PropertyList, NumbersOfEveryWidthAndFlagsOnlyWhenAsked)
{
    struct Case {
        const char* name;
        QVariant value;
        bool number;
        bool numberOrBoolean;
    };
    // QVariant would convert the text "12" or a boolean to an int on request, so being convertible
    // is not the test here: the stored type decides. 1 << 40 and the largest quint64 need more
    // than 32 bits.
    const Case cases[] = {
        { "int", QVariant(int(3)), true, true },
        { "qint64", QVariant(qint64(1) << 40), true, true },
        { "quint64", QVariant(std::numeric_limits<quint64>::max()), true, true },
        { "short", QVariant::fromValue<short>(2), true, true },
        { "double", QVariant(2.5), true, true },
        { "float", QVariant(1.5f), true, true },
        { "bool", QVariant(true), false, true },
        { "text of digits", QVariant(QStringLiteral("12")), false, false },
        { "data", QVariant(QByteArray("1")), false, false },
        { "none", QVariant(), false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LWPropertyList::isNumber(c.value), c.number) << c.name;
        EXPECT_EQ(LWPropertyList::isNumberOrBoolean(c.value), c.numberOrBoolean) << c.name;
    }
}
