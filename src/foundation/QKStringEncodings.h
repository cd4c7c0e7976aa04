#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Text encodings of outside files (imports and exports), converted by iconv. Encodings are named by the numbers that
// stored documents and preferences use for them (the account's import settings keep such a number), so the numbers
// below must never change.
using QKStringEncoding = uint64_t;

enum : QKStringEncoding {
    QKASCIIStringEncoding = 1,
    QKJapaneseEUCStringEncoding = 3,
    QKUTF8StringEncoding = 4,
    QKISOLatin1StringEncoding = 5,
    QKShiftJISStringEncoding = 8,
    QKISOLatin2StringEncoding = 9,
    QKUnicodeStringEncoding = 10, // UTF-16 with a byte-order mark
    QKWindowsCP1251StringEncoding = 11,
    QKWindowsCP1252StringEncoding = 12,
    QKWindowsCP1253StringEncoding = 13,
    QKWindowsCP1254StringEncoding = 14,
    QKWindowsCP1250StringEncoding = 15,
    QKISO2022JPStringEncoding = 21,
    QKMacOSRomanStringEncoding = 30,
    QKMacCentralEuropeanStringEncoding = 0x8000001D,
    QKISOLatin9StringEncoding = 0x8000020F,
    QKDOSLatinUSStringEncoding = 0x80000400,
    QKDOSLatin1StringEncoding = 0x80000410,
    QKGB18030StringEncoding = 0x80000632,
    QKEUCKRStringEncoding = 0x80000940,
    QKKOI8RStringEncoding = 0x80000A02,
    QKBig5StringEncoding = 0x80000A03,
    QKUTF32StringEncoding = 0x8c000100, // with a byte-order mark
    QKUTF16BigEndianStringEncoding = 0x90000100,
    QKUTF16LittleEndianStringEncoding = 0x94000100,
    QKUTF32BigEndianStringEncoding = 0x98000100,
    QKUTF32LittleEndianStringEncoding = 0x9c000100,
    // The rest of the regional encodings, by the same numbering.
    QKMacArabicStringEncoding = 0x80000004,
    QKMacHebrewStringEncoding = 0x80000005,
    QKMacGreekStringEncoding = 0x80000006,
    QKMacCyrillicStringEncoding = 0x80000007,
    QKMacThaiStringEncoding = 0x80000015,
    QKMacTurkishStringEncoding = 0x80000023,
    QKMacCroatianStringEncoding = 0x80000024,
    QKMacIcelandicStringEncoding = 0x80000025,
    QKMacRomanianStringEncoding = 0x80000026,
    QKMacUkrainianStringEncoding = 0x80000098,
    QKISOLatin3StringEncoding = 0x80000203,
    QKISOLatin4StringEncoding = 0x80000204,
    QKISOLatinCyrillicStringEncoding = 0x80000205,
    QKISOLatinArabicStringEncoding = 0x80000206,
    QKISOLatinGreekStringEncoding = 0x80000207,
    QKISOLatinHebrewStringEncoding = 0x80000208,
    QKISOLatin5StringEncoding = 0x80000209,
    QKISOLatin6StringEncoding = 0x8000020A,
    QKISOLatinThaiStringEncoding = 0x8000020B,
    QKISOLatin7StringEncoding = 0x8000020D,
    QKISOLatin8StringEncoding = 0x8000020E,
    QKISOLatin10StringEncoding = 0x80000210,
    QKDOSGreekStringEncoding = 0x80000405,
    QKDOSBalticRimStringEncoding = 0x80000406,
    QKDOSGreek1StringEncoding = 0x80000411,
    QKDOSLatin2StringEncoding = 0x80000412,
    QKDOSCyrillicStringEncoding = 0x80000413,
    QKDOSTurkishStringEncoding = 0x80000414,
    QKDOSPortugueseStringEncoding = 0x80000415,
    QKDOSIcelandicStringEncoding = 0x80000416,
    QKDOSHebrewStringEncoding = 0x80000417,
    QKDOSCanadianFrenchStringEncoding = 0x80000418,
    QKDOSArabicStringEncoding = 0x80000419,
    QKDOSNordicStringEncoding = 0x8000041A,
    QKDOSRussianStringEncoding = 0x8000041B,
    QKDOSGreek2StringEncoding = 0x8000041C,
    QKDOSThaiStringEncoding = 0x8000041D,
    QKDOSChineseSimplifStringEncoding = 0x80000421,
    QKDOSKoreanStringEncoding = 0x80000422,
    QKDOSChineseTradStringEncoding = 0x80000423,
    QKWindowsHebrewStringEncoding = 0x80000505,
    QKWindowsArabicStringEncoding = 0x80000506,
    QKWindowsBalticRimStringEncoding = 0x80000507,
    QKWindowsVietnameseStringEncoding = 0x80000508,
    QKWindowsKoreanJohabStringEncoding = 0x80000510,
    QKGBKStringEncoding = 0x80000631,
    QKISO2022CNStringEncoding = 0x80000830,
    QKISO2022KRStringEncoding = 0x80000840,
    QKEUCCNStringEncoding = 0x80000930,
    QKEUCTWStringEncoding = 0x80000931,
    QKHZGB2312StringEncoding = 0x80000A05,
    QKBig5HKSCSStringEncoding = 0x80000A06,
    QKKOI8UStringEncoding = 0x80000A08,
};

namespace QKStringEncodings {

// The encodings this system can convert, in the order the encoding menus show them.
QList<QKStringEncoding> availableStringEncodings();
bool isAvailableStringEncoding(QKStringEncoding encoding);

// The encoding's name for menus ("Western (Windows Latin 1)"); the empty text for an unknown number.
QString localizedNameOfStringEncoding(QKStringEncoding encoding);

// The 8-bit encoding assumed for files that are neither Unicode nor valid UTF-8: Windows Latin 1, the encoding of
// most bank downloads outside Unicode.
QKStringEncoding defaultCStringEncoding();

// Decodes bytes. Strictly, a byte sequence that is not valid in the encoding (or an encoding this system does not
// have) gives no text; with `lossy`, each invalid byte becomes U+FFFD and the rest is kept. A leading byte-order mark
// of a Unicode encoding is not part of the text.
std::optional<QString> stringWithDataEncoding(const QByteArray& data, QKStringEncoding encoding, bool lossy = false);

// Encodes a text. A character the encoding cannot hold makes the conversion fail, or with `allowLossyConversion`
// becomes "?". No result for an encoding this system does not have.
std::optional<QByteArray> dataUsingEncodingAllowLossyConversion(
    const QString& text, QKStringEncoding encoding, bool allowLossyConversion = false);

bool canBeConvertedToEncoding(const QString& text, QKStringEncoding encoding);

// The number of bytes the text takes in the encoding, counting each character it cannot hold as one "?" and leaving
// out any byte-order mark; 0 for an encoding this system does not have.
qsizetype lengthOfBytesUsingEncoding(const QString& text, QKStringEncoding encoding);

// Decodes bytes whose encoding is not known: a byte-order mark decides first, then valid UTF-8, else the default
// 8-bit encoding (never fails). The encoding used is stored through `usedEncoding` when given.
QString stringWithDataUsedEncoding(const QByteArray& data, QKStringEncoding* usedEncoding = nullptr);

} // namespace QKStringEncodings
