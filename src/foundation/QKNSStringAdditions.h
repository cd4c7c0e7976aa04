#pragma once

#include "foundation/QKCharacterSet.h"
#include "foundation/QKStringEncodings.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <cstdint>

// The text operations the whole program shares. Every operation returns a new text and leaves its argument as it
// was; positions and lengths are UTF-16 code units unless a comment says otherwise.
namespace QKNSStringAdditions {

// Paths. "~" stands for the home folder the program is given ($HOME), "!" for the user's real home folder as the
// user database records it (they differ when the program runs with a home of its own, as in a sandbox); the
// preferences store paths abbreviated with stringByAbbreviatingWithTildeOrExclamationMarkInPath and expand them with
// stringByExpandingTildeOrExclamationMarkInPath. A home folder is matched by whole path components only.
QString stringByExpandingTildeInPathWithRealHomeDirectory(const QString& path);
QString stringByExpandingExclamationMarkInPathWithRealHomeDirectory(const QString& path);
QString stringByExpandingTildeOrExclamationMarkInPath(const QString& path);
QString stringByAbbreviatingWithExclamationMarkInPath(const QString& path);
QString stringByAbbreviatingWithTildeOrExclamationMarkInPath(const QString& path);
QString stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(const QString& path);
// "~", "~/rest" and "~user/rest" expanded; any other text unchanged.
QString stringByExpandingTildeInPath(const QString& path);
// The user's home folder from the user database; $HOME when the database has no record of the user.
QString realHomeDirectory();

// The extension of the last path component when it is 3 or 4 letters or digits ("qif"); otherwise the empty text.
QString fileExtension(const QString& path);
QString stringByDeletingFileExtension(const QString& path);
QString stringByDeletingSuffix(const QString& text, const QString& suffix);

// Capitalisation (the current locale's case rules).
QString stringByCapitalizingOnlyFirstWord(const QString& text);
// Lower case, with the first letter of each word in upper case; a word starts after white space or a line break
// ("hello (world)-again" gives "Hello (World)-again"). A digit at a word's start counts as its first letter.
QString stringByCapitalizingEveryWord(const QString& text);
bool isOnlyFirstWordCapitalized(const QString& text);
bool isEveryWordCapitalized(const QString& text);
// Lower case, each character put in upper case when the process's random() gives an odd number.
QString stringByRandomizingCase(const QString& text);

// Characters (surrogate pairs count as one character).
QString stringByReplacingCharactersInSetWithString(
    const QString& text, const QKCharacterSet& set, const QString& replacement);
QString withoutCharactersInSet(const QString& text, const QKCharacterSet& set);
// The composed characters (a base with its marks, a surrogate pair) in reverse order.
QString stringByReversingString(const QString& text);
// The longest prefix whose length in bytes in the encoding is at most `byteLength`, never cutting a surrogate pair
// (characters the encoding cannot hold count as one byte "?"). A negative limit leaves the text unchanged.
QString stringByTruncatingToByteLengthUsingEncoding(
    const QString& text, qsizetype byteLength, QKStringEncoding encoding);
// The text before the first occurrence of `marker`; the whole text when it does not occur (or is empty).
QString substringToString(const QString& text, const QString& marker);
bool hasPrefixCaseInsensitive(const QString& text, const QString& prefix, bool caseInsensitive);
bool hasSuffixCaseInsensitive(const QString& text, const QString& suffix, bool caseInsensitive);

// Numbers read the way the whole program reads numbers out of texts: leading white space skipped, an optional sign,
// then digits ("12abc" is 12, "abc" is 0). Values beyond the type's range saturate. Always "." as decimal mark,
// whatever the locale.
int64_t integerValue(const QString& text);
int32_t intValue(const QString& text);
double doubleValue(const QString& text);
bool boolValue(const QString& text);

QList<int64_t> componentsAsIntegerNumbersSeparatedByString(const QString& text, const QString& separator);
QList<double> componentsAsDoubleNumbersSeparatedByString(const QString& text, const QString& separator);

// The 20-byte SHA-1 digest of the text's UTF-8 bytes up to the first NUL.
QByteArray SHA1(const QString& text);

// Version texts: -1 when `version` is the lower one, 1 when it is higher, 0 when they are equal. "1.0b2" is lower
// than "1.0"; "1.0" equals "1.0.0"; a null `other` is lower than any version.
int compareToVersionString(const QString& version, const QString& other);
int compareToVersionString_Reversed(const QString& version, const QString& other);

// Compares two texts with runs of decimal digits compared by their value ("a9" before "a10"), other characters by
// their code; -1, 0 or 1.
int numericCompare(const QString& a, const QString& b);

// The order of texts shown to people, the platform's "localized standard compare": letter case ignored, runs of
// digits compared by their value ("Check 2" before "Check 10"), diacritics and everything else as the user's locale
// orders them; under the C locale (a bare environment, which has no collation of its own) the English rules.
// -1, 0 or 1. Every localised order of the program comes from here or from localizedCompare below.
int localizedStandardCompare(const QString& a, const QString& b);

// The collation underneath: the texts in the given locale's order (English rules for the C locale), letter case
// ignored or not, runs of digits by their value or digit by digit. -1, 0 or 1.
int localizedCompare(const QString& a, const QString& b, const QLocale& locale, bool caseInsensitive, bool numeric);

} // namespace QKNSStringAdditions
