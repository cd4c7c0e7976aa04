/*
 * Checks the character sets against sample code points and the string encodings against known
 * bytes. The sets come from functions returning references to shared objects, which the tests
 * query directly or copy before changing. The encoding tests decode files from the test data
 * folder or byte literals, compare the text, and in part encode it again to get the same bytes
 * back. Input that cannot be converted is expected to give an empty result, unless the caller
 * allows loss and takes replacement characters instead.
 */
#include "foundation/QKNSCharacterSetAdditions.h"
#include "foundation/QKStringEncodings.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace QKNSCharacterSetAdditions;

namespace {

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. If the
// file cannot be opened, the failure is recorded and the caller goes on with empty bytes.
QByteArray readTestData(const QString& name)
{
    QFile file(lwtest::testDataPath("text/" + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

TEST(CharacterSetsTest, SharedSetsAreBuiltOnce)
{
    // Compares addresses, not contents: two calls must return the very same object.
    EXPECT_EQ(&decimalDigitCharacterSet(), &decimalDigitCharacterSet());
    EXPECT_EQ(&datePunctuationCharacterSet(), &datePunctuationCharacterSet());
    EXPECT_EQ(&nonAlphanumericCharacterSet(), &nonAlphanumericCharacterSet());

    // A copy is the caller's own: changing it leaves the shared set as it was.
    QKCharacterSet digits = decimalDigitCharacterSet();
    digits.addCharactersInString("-.");
    // Inverting after the addition turns digits, "-" and "." into the characters left out, so 'a'
    // becomes a member while '5' and '-' stop being members.
    digits.invert();
    EXPECT_FALSE(digits.characterIsMember('5'));
    EXPECT_FALSE(digits.characterIsMember('-'));
    EXPECT_TRUE(digits.characterIsMember('a'));
    EXPECT_TRUE(decimalDigitCharacterSet().characterIsMember('5'));
    EXPECT_FALSE(decimalDigitCharacterSet().characterIsMember('-'));
}

TEST(CharacterSetsTest, OwnSets)
{
    const QString datePunctuation = "/\\-.,*+^!@#$%&()_=[]{}|;:'\"<>`~ ";
    // Guards the literal above, whose escapes are easy to get wrong: 32 characters, counting one
    // backslash, one double quote and the final space.
    ASSERT_EQ(datePunctuation.size(), 32);
    // Goes through ASCII and the Latin blocks up to U+024F, so a character wrongly added to the
    // set is noticed as well as a missing one.
    for (char32_t c = 0; c < 0x250; ++c) {
        const bool listed = c < 0x80 && datePunctuation.contains(QChar(c));
        EXPECT_EQ(datePunctuationCharacterSet().longCharacterIsMember(c), listed) << int(c);
        EXPECT_FALSE(emptyCharacterSet().longCharacterIsMember(c));
    }
    // The emoji lies beyond U+FFFF and does not fit in one QChar, which is why these checks use
    // the function taking a full code point.
    for (char32_t c : { U'a', U'Z', U'é', U'文', U'😀', U' ' })
        EXPECT_TRUE(nonDecimalDigitCharacterSet().longCharacterIsMember(c)) << int(c);
    // U+0663 is an Arabic-Indic digit and U+1D7CE a mathematical bold one. Both are decimal digits
    // in Unicode, so the set may not stop at '0' to '9'.
    for (char32_t c : { U'0', U'9', char32_t(0x0663), char32_t(0x1D7CE) })
        EXPECT_FALSE(nonDecimalDigitCharacterSet().longCharacterIsMember(c)) << int(c);
    EXPECT_TRUE(nonAlphanumericCharacterSet().longCharacterIsMember('.'));
    EXPECT_FALSE(nonAlphanumericCharacterSet().longCharacterIsMember(U'ß'));
}

// The samples sit where the categories are easily confused. U+01C5 is a titlecase letter:
// uppercase and capitalized, but not lowercase. The combining accent U+0301 counts as a letter,
// and U+00BD (one half) is alphanumeric without being a decimal digit. U+200B and U+FEFF are
// format characters, yet belong to the control set. Illegal covers both the unassigned U+0378 and
// a value just past the last code point.
TEST(CharacterSetsTest, StandardSetsFollowTheUnicodeCategories)
{
    const struct {
        // A function pointer, so that a row names its set and the loop fetches it through the same
        // call other code uses.
        const QKCharacterSet& (*set)();
        const char* name;
        std::initializer_list<char32_t> members;
        std::initializer_list<char32_t> others;
    } cases[] = {
        { alphanumericCharacterSet, "alphanumeric", { 'a', '7', 0x0301, 0x00BD }, { '-', ' ', 0x20AC } },
        { letterCharacterSet, "letter", { 'a', 0x00E9, 0x6587, 0x0301 }, { '7', '_' } },
        { uppercaseLetterCharacterSet, "uppercase", { 'A', 0x00C9, 0x01C5 }, { 'a', '1' } },
        { lowercaseLetterCharacterSet, "lowercase", { 'a', 0x00DF }, { 'A', 0x01C5 } },
        { capitalizedLetterCharacterSet, "capitalized", { 0x01C5 }, { 'A', 'a' } },
        { decimalDigitCharacterSet, "decimalDigit", { '0', 0x0663, 0x1D7CE }, { 0x00BD, 'x' } },
        { whitespaceCharacterSet, "whitespace", { ' ', '\t', 0x00A0, 0x202F }, { '\n', 0x2028, 'x' } },
        { newlineCharacterSet, "newline", { '\n', '\r', 0x0B, 0x0C, 0x85, 0x2028, 0x2029 }, { ' ', '\t' } },
        { whitespaceAndNewlineCharacterSet, "whitespaceAndNewline", { ' ', '\t', '\n', 0x85, 0x2029 }, { 'x' } },
        { punctuationCharacterSet, "punctuation", { '-', '.', '(', 0x201C }, { '+', '$' } },
        { symbolCharacterSet, "symbol", { '+', '$', 0x20AC, 0x1F600 }, { '-', 'a' } },
        { controlCharacterSet, "control", { 0x00, 0x1F, 0x7F, 0x200B, 0xFEFF }, { ' ', 'a' } },
        { nonBaseCharacterSet, "nonBase", { 0x0301, 0x20DD }, { 'e' } },
        { decomposableCharacterSet, "decomposable", { 0x00E9, 0x00C5 }, { 'e', 0x00DF } },
        { illegalCharacterSet, "illegal", { 0x0378, 0x10FFFF + 1 }, { 'a', 0x1F600 } },
    };
    for (const auto& c : cases) {
        for (char32_t member : c.members)
            EXPECT_TRUE(c.set().longCharacterIsMember(member)) << c.name << " " << std::hex << uint32_t(member);
        for (char32_t other : c.others)
            EXPECT_FALSE(c.set().longCharacterIsMember(other)) << c.name << " " << std::hex << uint32_t(other);
    }
}

TEST(CharacterSetsTest, ChangingASet)
{
    // The amount fields' refused characters: everything but digits, "-" and the decimal separator, plus all white
    // space.
    QKCharacterSet refused = decimalDigitCharacterSet();
    // Added before the inversion, "-" and "," end up among the accepted characters, like the
    // digits.
    refused.addCharactersInString("-,");
    refused.invert();
    // Has to come after the inversion. Joined in before it, white space would be inverted along
    // with the digits and become accepted.
    refused.formUnionWithCharacterSet(whitespaceAndNewlineCharacterSet());
    for (QChar c : QString("a$.()' \n\t"))
        EXPECT_TRUE(refused.characterIsMember(c)) << int(c.unicode());
    for (QChar c : QString("0123456789-,"))
        EXPECT_FALSE(refused.characterIsMember(c)) << int(c.unicode());

    QKCharacterSet set = QKCharacterSet::characterSetWithCharactersInString("abc");
    set.removeCharactersInString("b");
    // The second number is a length, not an end: 0x4E00 + 0x5200 = 0xA000, so the range ends at
    // U+9FFF and contains the U+6587 checked below.
    set.addCharactersInRange(0x4E00, 0x5200);
    EXPECT_TRUE(set.characterIsMember('a'));
    EXPECT_FALSE(set.characterIsMember('b'));
    EXPECT_TRUE(set.longCharacterIsMember(0x6587));
    // 'a', 'c' and the ideographs are letters and survive the intersection.
    set.formIntersectionWithCharacterSet(letterCharacterSet());
    EXPECT_TRUE(set.characterIsMember('a'));
    // One matching character is enough, here the final "c".
    EXPECT_TRUE(set.containsCharacterOfString("xyz c"));
    EXPECT_FALSE(set.containsCharacterOfString("xyz"));
    // Inverted, adding and removing still mean what they say.
    set.invert();
    // Inverting has just taken 'a' out and let 'z' in, so both calls really change something. 'y'
    // and 'c' are left alone and show the plain effect of the inversion.
    set.addCharactersInString("a");
    set.removeCharactersInString("z");
    EXPECT_TRUE(set.characterIsMember('a'));
    EXPECT_FALSE(set.characterIsMember('z'));
    EXPECT_TRUE(set.characterIsMember('y'));
    EXPECT_FALSE(set.characterIsMember('c'));
}

TEST(CharacterSetsTest, DecodesWindowsLatin1AndMacRoman)
{
    const auto windows
        = QKStringEncodings::stringWithDataEncoding(readTestData("windows-1252.txt"), QKWindowsCP1252StringEncoding);
    ASSERT_TRUE(windows);
    EXPECT_EQ(*windows, QString::fromUtf8("Café – 12,50 € “Bäckerei” ™\r\n"));

    const auto mac
        = QKStringEncodings::stringWithDataEncoding(readTestData("mac-roman.txt"), QKMacOSRomanStringEncoding);
    ASSERT_TRUE(mac);
    EXPECT_EQ(*mac, QString::fromUtf8("Crème brûlée • 5 € ƒ ™ π\n"));

    // The same bytes read in the wrong encoding give other characters, not the same text.
    const auto wrong
        = QKStringEncodings::stringWithDataEncoding(readTestData("mac-roman.txt"), QKISOLatin1StringEncoding);
    ASSERT_TRUE(wrong);
    // Latin-1 gives a character to each byte, so decoding with the wrong encoding succeeds. The
    // error can be seen only in the text, not in the result being empty.
    EXPECT_NE(*wrong, *mac);

    // Written back, each gives its bytes again.
    EXPECT_EQ(QKStringEncodings::dataUsingEncodingAllowLossyConversion(*mac, QKMacOSRomanStringEncoding),
        readTestData("mac-roman.txt"));
    EXPECT_EQ(QKStringEncodings::dataUsingEncodingAllowLossyConversion(*windows, QKWindowsCP1252StringEncoding),
        readTestData("windows-1252.txt"));
}

TEST(CharacterSetsTest, InvalidBytesAndUnencodableCharacters)
{
    // The literal is split because a hex escape takes in as many hex digits as follow, and "c" is
    // one. Byte 0x81 has no character in Windows-1252.
    const QByteArray undefinedInWindows("ab\x81"
                                        "c");
    EXPECT_FALSE(QKStringEncodings::stringWithDataEncoding(undefinedInWindows, QKWindowsCP1252StringEncoding));
    // With true as the last argument the bad byte becomes U+FFFD and the text around it is kept.
    EXPECT_EQ(QKStringEncodings::stringWithDataEncoding(undefinedInWindows, QKWindowsCP1252StringEncoding, true),
        QString("ab") + QChar(0xFFFD) + "c");
    // 0xC3 opens a two-byte sequence in UTF-8, but "(" is not a continuation byte.
    EXPECT_FALSE(QKStringEncodings::stringWithDataEncoding("\xC3(", QKUTF8StringEncoding));
    EXPECT_FALSE(QKStringEncodings::stringWithDataEncoding("abc", 999));

    const QString euro = QString::fromUtf8("5 €");
    EXPECT_FALSE(QKStringEncodings::dataUsingEncodingAllowLossyConversion(euro, QKISOLatin1StringEncoding));
    EXPECT_FALSE(QKStringEncodings::canBeConvertedToEncoding(euro, QKASCIIStringEncoding));
    EXPECT_EQ(QKStringEncodings::dataUsingEncodingAllowLossyConversion(euro, QKISOLatin1StringEncoding, true), "5 ?");
    // The emoji takes two UTF-16 units and must still become a single question mark, not one for
    // each unit.
    EXPECT_EQ(
        QKStringEncodings::dataUsingEncodingAllowLossyConversion(QString::fromUtf8("a😀b"), QKASCIIStringEncoding, true),
        "a?b");

    // The text is "5", a space and the euro sign: 1 + 1 + 3 bytes in UTF-8, one byte each in
    // Windows-1252, and 3 × 2 in UTF-16, which leaves no room for a byte order mark. An unknown
    // encoding gives 0.
    EXPECT_EQ(QKStringEncodings::lengthOfBytesUsingEncoding(euro, QKUTF8StringEncoding), 5);
    EXPECT_EQ(QKStringEncodings::lengthOfBytesUsingEncoding(euro, QKWindowsCP1252StringEncoding), 3);
    EXPECT_EQ(QKStringEncodings::lengthOfBytesUsingEncoding(euro, QKUnicodeStringEncoding), 6);
    EXPECT_EQ(QKStringEncodings::lengthOfBytesUsingEncoding(euro, 999), 0);

    // A stateful encoding is closed properly and reads back.
    const QString japanese = QString::fromUtf8("円 and 円");
    const auto jis = QKStringEncodings::dataUsingEncodingAllowLossyConversion(japanese, QKISO2022JPStringEncoding);
    ASSERT_TRUE(jis);
    // ISO-2022-JP switches character sets with escape sequences. This text ends in a kanji, so the
    // encoder has to add the switch back to ASCII after the last character.
    EXPECT_TRUE(jis->endsWith("\x1b(B"));
    EXPECT_EQ(QKStringEncodings::stringWithDataEncoding(*jis, QKISO2022JPStringEncoding), japanese);
}

TEST(CharacterSetsTest, DetectsTheEncodingOfAFile)
{
    QKStringEncoding used = 0;
    // The byte order mark decides the encoding and is not part of the returned text. The literal
    // is split so that the "c" is not read as part of the hex escape.
    EXPECT_EQ(QKStringEncodings::stringWithDataUsedEncoding("\xEF\xBB\xBF"
                                                            "caf\xC3\xA9",
                  &used),
        QString::fromUtf8("café"));
    EXPECT_EQ(used, QKUTF8StringEncoding);
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(QKStringEncodings::stringWithDataUsedEncoding(QByteArray("\xFF\xFEh\0i\0", 6), &used), "hi");
    EXPECT_EQ(used, QKUnicodeStringEncoding);
    EXPECT_EQ(QKStringEncodings::stringWithDataUsedEncoding(QByteArray("\xFE\xFF\0h\0i", 6), &used), "hi");
    // Without a mark, bytes that form valid UTF-8 are taken as UTF-8.
    EXPECT_EQ(QKStringEncodings::stringWithDataUsedEncoding("caf\xC3\xA9", &used), QString::fromUtf8("café"));
    EXPECT_EQ(used, QKUTF8StringEncoding);
    // These bytes are not valid UTF-8, so the default C string encoding is used. The expected text
    // holds only while that default reads them as Windows-1252 does.
    EXPECT_EQ(QKStringEncodings::stringWithDataUsedEncoding(readTestData("windows-1252.txt"), &used),
        QString::fromUtf8("Café – 12,50 € “Bäckerei” ™\r\n"));
    EXPECT_EQ(used, QKStringEncodings::defaultCStringEncoding());

    const QList<QKStringEncoding> available = QKStringEncodings::availableStringEncodings();
    for (QKStringEncoding e : { QKUTF8StringEncoding, QKWindowsCP1252StringEncoding, QKMacOSRomanStringEncoding,
             QKISOLatin1StringEncoding, QKUnicodeStringEncoding }) {
        EXPECT_TRUE(available.contains(e)) << e;
        EXPECT_FALSE(QKStringEncodings::localizedNameOfStringEncoding(e).isEmpty()) << e;
    }
    EXPECT_EQ(QKStringEncodings::localizedNameOfStringEncoding(QKMacOSRomanStringEncoding), "Western (Mac OS Roman)");
    EXPECT_TRUE(QKStringEncodings::localizedNameOfStringEncoding(999).isEmpty());
}

} // namespace
