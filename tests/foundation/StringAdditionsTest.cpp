/*
 * Checks text helpers against literal inputs and expected results: home-folder marks in paths,
 * file extensions, letter case, character sets, cuts to a byte length, numbers in texts, SHA-1 and
 * version order. Where a test has a table, one loop runs its rows and streams the row's text into
 * the failure message, so a failing row can be told from its neighbours. The tests share no
 * fixture and can run in any order; the one piece of process-wide state set here is the seed of
 * random().
 */
#include "foundation/QKNSCharacterSetAdditions.h"
#include "foundation/QKNSStringAdditions.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

using namespace QKNSStringAdditions;

namespace {

// The test program runs with $HOME pointed at a temporary folder, so "~" (the given home) and "!" (the user's real
// home) name different folders here, as they do in a sandbox.
TEST(StringAdditionsTest, PathsAbbreviateAndExpandTheTwoHomeFolders)
{
    const QString home = QDir::homePath();
    const QString real = realHomeDirectory();
    // With an empty home the expected texts below would shrink to plain absolute paths such as
    // "/Documents/a.lwaccounts", so the test stops here.
    ASSERT_FALSE(home.isEmpty());

    EXPECT_EQ(stringByExpandingTildeInPath("~/Documents/a.lwaccounts"), home + "/Documents/a.lwaccounts");
    EXPECT_EQ(stringByExpandingTildeInPath("~"), home);
    // A tilde counts only at the start of the path.
    EXPECT_EQ(stringByExpandingTildeInPath("/tmp/~x"), "/tmp/~x");
    EXPECT_EQ(stringByExpandingTildeOrExclamationMarkInPath("~/x"), home + "/x");
    EXPECT_EQ(stringByExpandingTildeOrExclamationMarkInPath("!/x"), real + "/x");
    // Here "~" stands for the real home, unlike in the two calls above that expand it to the given
    // one.
    EXPECT_EQ(stringByExpandingTildeInPathWithRealHomeDirectory("~/x"), real + "/x");
    EXPECT_EQ(stringByExpandingExclamationMarkInPathWithRealHomeDirectory("!/x"), real + "/x");
    // The mark must be a whole path component, so "!x" is an ordinary name and stays.
    EXPECT_EQ(stringByExpandingExclamationMarkInPathWithRealHomeDirectory("!x"), "!x");

    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath(home + "/Backups/b.zip"), "~/Backups/b.zip");
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath(home), "~");
    EXPECT_EQ(stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(home + "/a"), "~/a");
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath("/var/tmp/a"), "/var/tmp/a");
    // Only whole folder names match: a sibling folder whose name starts like the home folder is no home.
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath(home + "extra/a"), home + "extra/a");
    EXPECT_EQ(stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(home + "extra/a"), home + "extra/a");

    // The checks inside need two separate homes. If they were the same folder, or one lay within
    // the other, a path below the real home could also be a path below the given one, and "~"
    // would be as fitting an answer as "!".
    if (real != home && !real.startsWith(home + "/") && !home.startsWith(real + "/")) {
        EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath(real + "/Library/x"), "!/Library/x");
        EXPECT_EQ(stringByAbbreviatingWithExclamationMarkInPath(real + "/Library/x"), "!/Library/x");
        EXPECT_EQ(stringByAbbreviatingWithExclamationMarkInPath(real + "x/y"), real + "x/y");
        EXPECT_EQ(stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(real + "/x"), "~/x");
        // Round trip: the path shortens to "!/Library/x", and expanding that must give back the
        // full path.
        EXPECT_EQ(stringByExpandingTildeOrExclamationMarkInPath(
                      stringByAbbreviatingWithTildeOrExclamationMarkInPath(real + "/Library/x")),
            real + "/Library/x");
    }
    // A path that is already abbreviated passes through unchanged.
    EXPECT_EQ(stringByAbbreviatingWithExclamationMarkInPath("~/x"), "~/x");
}

TEST(StringAdditionsTest, FileExtensions)
{
    // An empty extension goes with an unchanged path. "backup2" holds a digit, "t-x" a hyphen and
    // "gz" has just two letters, so none of them counts as an extension; nor does a dot in a
    // folder name or one that opens the file name. Case is kept, as in "OFX".
    const struct {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        { "report.qif", "qif", "report" },
        { "/a.b/statement.OFX", "OFX", "/a.b/statement" },
        { "data.json", "json", "data" },
        { "archive.backup2", "", "archive.backup2" },
        { "notes.t-x", "", "notes.t-x" },
        { "a.gz", "", "a.gz" },
        { "folder.d/file", "", "folder.d/file" },
        { ".hidden", "", ".hidden" },
        { "noextension", "", "noextension" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileExtension(c.path), QString(c.extension)) << c.path;
        EXPECT_EQ(stringByDeletingFileExtension(c.path), QString(c.withoutExtension)) << c.path;
    }
    EXPECT_EQ(stringByDeletingSuffix("Checking copy", " copy"), "Checking");
    // A suffix that is absent leaves the text as it was.
    EXPECT_EQ(stringByDeletingSuffix("Checking", " copy"), "Checking");
}

TEST(StringAdditionsTest, Capitalisation)
{
    // The opening bracket is passed over to reach the "w", while the hyphen starts no new word, so
    // "again" stays lower case.
    EXPECT_EQ(stringByCapitalizingEveryWord("hello (world)-again"), "Hello (World)-again");
    // The rest of each word is lowered, and the double space and line break survive. "1st" starts
    // with a digit, and its letters stay small.
    EXPECT_EQ(stringByCapitalizingEveryWord("GROCERY  store\nÉCOLE 1st"), "Grocery  Store\nÉcole 1st");
    EXPECT_EQ(stringByCapitalizingOnlyFirstWord("THE Corner SHOP"), "The corner shop");
    // The first letter need not be the first character: the quotation mark is skipped.
    EXPECT_EQ(stringByCapitalizingOnlyFirstWord("\"quoted\" TEXT"), "\"Quoted\" text");
    EXPECT_EQ(stringByCapitalizingOnlyFirstWord(""), "");

    // Texts without letters satisfy both questions. A capital inside a word, as in "McDonald" or
    // "shOp", fails both. In "(the) Corner shop 42" the bracketed word is not the one judged, so
    // "Corner" can still count as the capitalised first word.
    const struct {
        const char* text;
        bool onlyFirst;
        bool every;
    } cases[] = {
        { "", true, true },
        { "Corner shop", true, false },
        { "Corner Shop", false, true },
        { "corner shop", false, false },
        { "Corner shOp", false, false },
        { "McDonald", false, false },
        { "(the) Corner shop 42", true, false },
        { "Ünder über", true, false },
        { "42 17", true, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOnlyFirstWordCapitalized(QString::fromUtf8(c.text)), c.onlyFirst) << c.text;
        EXPECT_EQ(isEveryWordCapitalized(QString::fromUtf8(c.text)), c.every) << c.text;
    }

    // The fixed seed makes random() repeat its sequence from run to run. The text has 84 letters
    // (21 in each of four copies), so a result that is wholly lower or wholly upper case by chance
    // is out of the question in practice.
    srandom(42);
    const QString text = QString("The Quick Brown Fox Jumps").repeated(4);
    const QString randomised = stringByRandomizingCase(text);
    // Lowering both sides shows that only the case may change, not the letters or their order.
    EXPECT_EQ(randomised.toLower(), text.toLower());
    EXPECT_NE(randomised, randomised.toLower());
    EXPECT_NE(randomised, randomised.toUpper());
}

TEST(StringAdditionsTest, CharacterOperations)
{
    const QKCharacterSet& digits = QKNSCharacterSetAdditions::decimalDigitCharacterSet();
    // Each member is replaced by itself: "22" becomes "##", not a single "#".
    EXPECT_EQ(stringByReplacingCharactersInSetWithString("a1b22c", digits, "#"), "a#b##c");
    // The replacement holds members of the set itself; they are not replaced again.
    EXPECT_EQ(stringByReplacingCharactersInSetWithString("a1b", digits, "99"), "a99b");
    // Removing the inverse of a set keeps just its members, so the comma, point, space and dollar
    // sign go.
    EXPECT_EQ(withoutCharactersInSet("1,234.56 $", QKNSCharacterSetAdditions::decimalDigitCharacterSet().invertedSet()),
        "123456");
    // A character outside the 16-bit range is one character, not two halves.
    const QString emoji = QString::fromUtf8("x😀y");
    EXPECT_EQ(withoutCharactersInSet(emoji, QKNSCharacterSetAdditions::symbolCharacterSet()), "xy");

    EXPECT_EQ(stringByReversingString(QString::fromUtf8("abc")), "cba");
    // The "e" and its combining accent move as one unit. Reversing code by code would put the
    // accent on another character and swap the two halves of the emoji.
    EXPECT_EQ(stringByReversingString(QString::fromUtf8("ae\u0301😀z")), QString::fromUtf8("z😀e\u0301a"));
    EXPECT_EQ(stringByReversingString(""), "");

    EXPECT_EQ(substringToString("Food:Groceries", ":"), "Food");
    // A separator that does not occur, or an empty one, yields the whole text.
    EXPECT_EQ(substringToString("Food", ":"), "Food");
    EXPECT_EQ(substringToString("Food", ""), "Food");
    // The last argument switches case-blind matching on; with false the same pair must not match.
    EXPECT_TRUE(hasPrefixCaseInsensitive("Checking Account", "checking", true));
    EXPECT_FALSE(hasPrefixCaseInsensitive("Checking Account", "checking", false));
    EXPECT_TRUE(hasSuffixCaseInsensitive("Checking Account", "ACCOUNT", true));
    EXPECT_FALSE(hasSuffixCaseInsensitive("Checking Account", "ACCOUNT", false));
}

TEST(StringAdditionsTest, TruncatesToTheLongestPrefixThatFitsTheByteLength)
{
    // A negative limit means no limit. "é" takes two bytes in UTF-8, so 5 bytes hold two of them,
    // but one byte in CP1252, where all three fit. The emoji takes four bytes: "a😀" needs 1 + 4 =
    // 5, and a limit of 4 leaves "a". In the 16-bit encoding 2 bytes hold one "€", so no byte
    // order mark is counted.
    const struct {
        const char* text;
        qsizetype limit;
        QKStringEncoding encoding;
        const char* result;
    } cases[] = {
        { "abcdef", 3, QKUTF8StringEncoding, "abc" }, { "abcdef", 6, QKUTF8StringEncoding, "abcdef" },
        { "abcdef", -1, QKUTF8StringEncoding, "abcdef" }, { "abcdef", 0, QKUTF8StringEncoding, "" },
        { "ééé", 5, QKUTF8StringEncoding, "éé" }, { "ééé", 5, QKWindowsCP1252StringEncoding, "ééé" },
        // The first estimate (four characters) falls short of the longest fit: "aaaa€" takes exactly 7 bytes.
        { "aaaa€€€€", 7, QKUTF8StringEncoding, "aaaa€" },
        // Never half of a character outside the 16-bit range.
        { "a😀b", 4, QKUTF8StringEncoding, "a" }, { "a😀b", 5, QKUTF8StringEncoding, "a😀" },
        { "€€", 2, QKUnicodeStringEncoding, "€" },
        { "x", 0, QKUTF8StringEncoding, "x" }, // one character is left as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringByTruncatingToByteLengthUsingEncoding(QString::fromUtf8(c.text), c.limit, c.encoding),
            QString::fromUtf8(c.result))
            << c.text << " " << c.limit;
    }
}

TEST(StringAdditionsTest, NumbersInTexts)
{
    constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t min64 = std::numeric_limits<int64_t>::min();
    // Reading skips leading spaces, takes a sign and digits, and stops at the first other
    // character. Without digits the result is 0, and a number out of range is held at the nearer
    // limit instead of wrapping round.
    const struct {
        const char* text;
        int64_t value;
    } integers[] = { { "42", 42 }, { "  -17abc", -17 }, { "+8", 8 }, { "abc", 0 }, { "", 0 }, { "12.9", 12 },
        { "9223372036854775807", max64 }, { "99999999999999999999999", max64 }, { "-9223372036854775808", min64 },
        { "-99999999999999999999999", min64 } };
    for (const auto& c : integers)
        EXPECT_EQ(integerValue(c.text), c.value) << c.text;
    // The 32-bit reader is held at its own limits, not cut down from the 64-bit value.
    EXPECT_EQ(intValue("99999999999"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(intValue("-99999999999"), std::numeric_limits<int32_t>::min());

    // An exponent mark without digits is ignored, so "1e" is 1. A comma is no decimal point, so
    // "2,5" is 2. Too large a number becomes infinity and too small a one 0.
    const struct {
        const char* text;
        double value;
    } doubles[] = { { "2.5", 2.5 }, { " -0.125x", -0.125 }, { ".5", 0.5 }, { "1e3", 1000 }, { "1e", 1 }, { "2,5", 2 },
        { "abc", 0 }, { "1e999", std::numeric_limits<double>::infinity() }, { "1e-999", 0 } };
    for (const auto& c : doubles)
        EXPECT_EQ(doubleValue(c.text), c.value) << c.text;

    // An empty or unreadable part still yields a 0, so each number keeps the position of its part.
    EXPECT_EQ(componentsAsIntegerNumbersSeparatedByString("1,2,,x3, 4", ","), (QList<int64_t> { 1, 2, 0, 0, 4 }));
    EXPECT_EQ(componentsAsDoubleNumbersSeparatedByString("0.5;-2", ";"), (QList<double> { 0.5, -2 }));
    // The empty text is one empty part, hence one 0 and not an empty list.
    EXPECT_EQ(componentsAsIntegerNumbersSeparatedByString("", ","), (QList<int64_t> { 0 }));

    EXPECT_TRUE(boolValue("YES"));
    // Leading spaces and zeros are passed over until the 7 decides.
    EXPECT_TRUE(boolValue("  007"));
    EXPECT_FALSE(boolValue("0"));
    EXPECT_FALSE(boolValue("no"));
}

TEST(StringAdditionsTest, SHA1OfTheUtf8BytesUpToTheFirstNul)
{
    EXPECT_EQ(SHA1("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Texts that differ only behind the NUL share one digest.
    EXPECT_EQ(SHA1(QString("abc") + QChar(0) + "def"), SHA1("abc"));
    EXPECT_EQ(SHA1("").toHex(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(
        SHA1(QString::fromUtf8("é")).toHex(), "bf15be717ac1b080b4f1c456692825891ff5073d"); // the two UTF-8 bytes C3 A9
}

TEST(StringAdditionsTest, VersionComparison)
{
    // Runs of digits compare as numbers, so 10 is above 9. Missing parts count as zero, which
    // makes "1.0" equal to "1.0.0" and "" equal to "0". A "b" part ranks below the bare version:
    // "1.0b2" comes before "1.0".
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        { "2.10", "2.9", 1 },
        { "1.0", "1.0.0", 0 },
        { "1.0.0", "1.0", 0 },
        { "1.0b1", "1.0b2", -1 },
        { "1.0b2", "1.0", -1 },
        { "1.0", "1.0b2", 1 },
        { "1.0b10", "1.0b9", 1 },
        { "1.0.1", "1.0", 1 },
        { "1.0", "1.0.1", -1 },
        { "1.0.00", "1.0", 0 },
        { "10.15.7", "11.0", -1 },
        { "2.0 (build 7)", "2.0 (build 12)", -1 },
        { "", "0", 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareToVersionString(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // The reversed form must give the exact negation, so that it can sort newest first.
        EXPECT_EQ(compareToVersionString_Reversed(c.a, c.b), -c.order) << c.a << " vs " << c.b;
    }
    // A null text ranks below a real version.
    EXPECT_EQ(compareToVersionString("1.0", QString()), 1);

    EXPECT_EQ(numericCompare("a9", "a10"), -1);
    // Leading zeros carry no weight, so these two texts are equal though spelt differently.
    EXPECT_EQ(numericCompare("a010", "a10"), 0);
    EXPECT_EQ(numericCompare("b", "a10"), 1);
    EXPECT_EQ(numericCompare("a", "ab"), -1);
}

} // namespace
