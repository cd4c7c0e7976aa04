/*
 * Tests LWUserDefaults, which keeps named suites of settings in INI files below the isolated home
 * of the test environment. Asking twice for a suite name gives the same object, so each test works
 * with suite names of its own to avoid seeing another's values. To check what really reached the
 * disk, a file is written or copied into place before its suite is first asked for. The remaining
 * tests cover the typed getters, with their conversions and fallbacks, and the registered defaults
 * that lie beneath stored values.
 */
#include "platform/LWUserDefaults.h"

#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <limits>

namespace {

QString suiteFilePath(const QString& fileName)
{
    return lwtest::isolatedHome() + "/.config/Orlix Software, Inc./" + fileName;
}

// Creates the folder first, because QFile does not. Call it before the suite is first asked for,
// as that is when its file is read. The file is closed, and so flushed, on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(UserDefaults, OneObjectPerSuiteInTheMakersConfigFolder)
{
    LWUserDefaults& standard = LWUserDefaults::standardUserDefaults();
    // The standard defaults are an ordinary suite under the name "standard", although their file
    // is named differently.
    EXPECT_EQ(&standard, &LWUserDefaults::withSuiteName("standard"));
    EXPECT_EQ(standard.filePath(), suiteFilePath("Ledgerwick 2.ini"));
    LWUserDefaults& group = LWUserDefaults::withSuiteName("R7TQM2XW4J.com.orlix.ledgerwick");
    EXPECT_EQ(&group, &LWUserDefaults::withSuiteName("R7TQM2XW4J.com.orlix.ledgerwick"));
    EXPECT_EQ(group.filePath(), suiteFilePath("R7TQM2XW4J.com.orlix.ledgerwick.ini"));
    // A suite name cannot lead out of the folder: the slash becomes an underscore and another one
    // is put in front.
    EXPECT_EQ(LWUserDefaults::withSuiteName("../escape").filePath(), suiteFilePath("_.._escape.ini"));
}

TEST(UserDefaults, PropertyListValuesComeBackFromTheFileWithTheirTypes)
{
    const QVariantMap recent { { "path", "/home/u/Accounts.lwaccounts" },
        { "opened", QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC) }, { "count", qint64(3) },
        { "pinned", true } };
    // Several values are awkward for an INI file. QSettings gives a leading "@" a special meaning,
    // splits unquoted text at commas, and on its own reads a list of one element back as a plain
    // string.
    const QVariantMap typed {
        { "LGRRecentDocuments", QVariantList { recent, recent } },
        { "updateCheckSkippedVersions", QVariantList { "2.0.1" } },
        { "empty", QVariantList() },
        { "numbers", QVariantList { qint64(1), 2.5, true } },
        { "windowBackgroundColor", "@not a directive, really" },
        { "bookmark", QByteArray("\x00\x01\xff", 3) },
        { "lastCheck", QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC) },
        { "nested", QVariantMap { { "list", QVariantList { QVariantMap { { "a", qint64(1) } } } } } },
    };
    LWUserDefaults& writer = LWUserDefaults::withSuiteName("roundtrip-writer");
    for (auto it = typed.begin(); it != typed.end(); ++it)
        ASSERT_TRUE(writer.setObjectForKey(it.value(), it.key())) << it.key().toStdString();
    ASSERT_TRUE(writer.setIntegerForKey(12, "useCount"));
    ASSERT_TRUE(writer.setObjectForKey(QVariant::fromValue(std::numeric_limits<quint64>::max()), "big"));
    ASSERT_TRUE(writer.setObjectForKey(0.1, "ratio"));
    ASSERT_TRUE(writer.setBoolForKey(true, "showedHelpOffer"));
    // Has to come before the copy below, so that the values set above are in the file.
    ASSERT_TRUE(writer.synchronize());

    // A suite seen for the first time reads its file from disk, so a copy shows what the file holds.
    ASSERT_TRUE(QFile::copy(writer.filePath(), suiteFilePath("roundtrip-reader.ini")));
    // The name must match that of the copied file without its ".ini", and must not have been asked
    // for earlier.
    LWUserDefaults& reader = LWUserDefaults::withSuiteName("roundtrip-reader");
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        const QVariant back = reader.objectForKey(it.key());
        // Compared on its own because QVariant equality would let a number of another width pass.
        EXPECT_EQ(back.metaType(), it.value().metaType()) << it.key().toStdString();
        EXPECT_EQ(back, it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(reader.arrayForKey("LGRRecentDocuments").size(), 2);
    EXPECT_EQ(reader.dictionaryForKey("nested"), typed.value("nested").toMap());
    EXPECT_EQ(reader.dataForKey("bookmark"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reader.integerForKey("useCount"), 12);
    // The stored quint64 is too large for the result and is held at the largest qint64 instead of
    // wrapping to -1.
    EXPECT_EQ(reader.integerForKey("big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reader.doubleForKey("ratio"), 0.1);
    EXPECT_TRUE(reader.boolForKey("showedHelpOffer"));
    // The eight typed values and the four set one by one: useCount, big, ratio and
    // showedHelpOffer.
    EXPECT_EQ(reader.dictionaryRepresentation().size(), typed.size() + 4);

    // Numbers stay plain text in the file, readable by a plain QSettings reader and by hand.
    QSettings plain(writer.filePath(), QSettings::IniFormat);
    EXPECT_EQ(plain.value("useCount").toInt(), 12);
    EXPECT_TRUE(plain.value("showedHelpOffer").toBool());
}

TEST(UserDefaults, TypedGettersConvertHandWrittenValuesOrGiveTheDefault)
{
    // Keys without a group belong to the [General] section in QSettings' INI format, so the
    // getters find them by their bare names.
    writeFile(suiteFilePath("handwritten.ini"),
        "[General]\nloggingMode=2\nflagYes=YES\nflagOne=1\nflagWord=maybe\nname=hello\nratio=0.25\nfraction=7.9\n");
    LWUserDefaults& defaults = LWUserDefaults::withSuiteName("handwritten");
    EXPECT_EQ(defaults.integerForKey("loggingMode"), 2);
    // 7.9 is cut to 7, not rounded to 8.
    EXPECT_EQ(defaults.integerForKey("fraction"), 7);
    EXPECT_EQ(defaults.integerForKey("name", -1), -1);
    EXPECT_EQ(defaults.integerForKey("missing", 5), 5);
    EXPECT_TRUE(defaults.boolForKey("flagYes"));
    EXPECT_TRUE(defaults.boolForKey("flagOne"));
    // "maybe" is neither true nor false, so the answer is the default passed in; asking with both
    // defaults proves it.
    EXPECT_TRUE(defaults.boolForKey("flagWord", true));
    EXPECT_FALSE(defaults.boolForKey("flagWord", false));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("ratio"), 0.25);
    EXPECT_EQ(defaults.stringForKey("name"), "hello");
    EXPECT_EQ(defaults.stringForKey("missing", "fallback"), "fallback");
    // A plain string is not wrapped into a list of one; the default is returned.
    EXPECT_EQ(defaults.arrayForKey("name", { "default" }), QVariantList { "default" });
    EXPECT_TRUE(defaults.dictionaryForKey("name").isEmpty());

    // Stored numbers and booleans convert between each other as the platform's defaults do.
    defaults.setIntegerForKey(0, "zero");
    defaults.setBoolForKey(true, "on");
    // A stored 0 counts as false and takes precedence over the default of true.
    EXPECT_FALSE(defaults.boolForKey("zero", true));
    EXPECT_EQ(defaults.integerForKey("on"), 1);
    EXPECT_EQ(defaults.stringForKey("zero"), "0");
    // The text the file holds, before it is read again as after.
    EXPECT_EQ(defaults.objectForKey("on"), QVariant("true"));
}

TEST(UserDefaults, RegisteredDefaultsRemovalAndRefusedValues)
{
    LWUserDefaults& defaults = LWUserDefaults::withSuiteName("registered");
    // Registered values answer only while nothing is stored under the key. Storing false hides the
    // registered true, and removing the stored value brings it back.
    defaults.registerDefaults({ { "useCustomSheets", true }, { "loggingMode", 1 } });
    EXPECT_TRUE(defaults.boolForKey("useCustomSheets"));
    ASSERT_TRUE(defaults.setBoolForKey(false, "useCustomSheets"));
    EXPECT_FALSE(defaults.boolForKey("useCustomSheets"));
    defaults.removeObjectForKey("useCustomSheets");
    EXPECT_TRUE(defaults.boolForKey("useCustomSheets"));

    ASSERT_TRUE(defaults.setIntegerForKey(3, "loggingMode"));
    ASSERT_TRUE(defaults.setObjectForKey(QVariant(), "loggingMode")); // null removes
    // The stored 3 is gone, so the registered 1 shows through.
    EXPECT_EQ(defaults.integerForKey("loggingMode"), 1);

    // Values no property list can hold are refused and change nothing.
    ASSERT_TRUE(defaults.setObjectForKey("kept", "k"));
    // A null on its own removes the key, but a null inside a list is an error and leaves the old
    // value.
    EXPECT_FALSE(defaults.setObjectForKey(QVariantList { QVariant() }, "k"));
    // A QDate without a time is refused, whereas the QDateTime values in the round-trip test are
    // accepted.
    EXPECT_FALSE(defaults.setObjectForKey(QVariant(QDate(2020, 1, 2)), "k"));
    EXPECT_EQ(defaults.stringForKey("k"), "kept");
    // A null key is refused.
    EXPECT_FALSE(defaults.setObjectForKey("x", QString()));
}
