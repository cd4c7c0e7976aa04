/*
 * Text helpers for home-relative paths, letter case, byte-limited truncation, lenient number
 * reading and the comparison of numbers, versions and localized text. Loops over whole characters
 * read through QKCodePointReader and then advance by the width of the character just read, so the
 * read must come before the step. Paths know two homes, the platform's, written "~", and the real
 * one, written "!". Number readers take the longest numeric start of the text and give zero when
 * there is none, while comparisons answer -1, 0 or 1. The functions keep no state of their own
 * except the collators that localizedCompare holds per thread.
 */
#include "foundation/QKNSStringAdditions.h"

#include "foundation/QKDataAdditions.h"
#include "foundation/QKNSCharacterSetAdditions.h"
#include "foundation/QKProcessFunctions.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace QKNSStringAdditions {

namespace {

QString homeFromPasswd(const struct passwd* entry)
{
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

// An unknown user is not an error for getpwnam_r: it returns 0 and leaves the result pointer null,
// which then gives an empty text.
QString passwdHomeOfUser(const QString& user)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit, hence the fixed size in its place.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    const QByteArray name = user.toLocal8Bit();
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0)
        return QString();
    // The entry's strings point into the buffer, so the home is copied into a QString before the
    // buffer is destroyed.
    return homeFromPasswd(found);
}

// A single "/" is kept, so the root does not turn into an empty path.
QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// On Unix, Qt takes this from HOME, so it can differ from the real home directory.
QString platformHomeDirectory()
{
    return withoutTrailingSlashes(QDir::homePath());
}

// The part of `path` after `home` ("" or "/..."), when `home` is a whole-component prefix of it; a null text
// otherwise. A home of "/" would make every path look like one inside it, so it matches nothing.
QString restAfterHome(const QString& path, const QString& home)
{
    if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(home))
        return QString();
    const QString rest = path.mid(home.size());
    // Guards against a sibling whose name merely starts the same: with the home "/home/ann", the
    // path "/home/anna/x" leaves "a/x" and does not match.
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        return QString();
    // Callers test for null to learn whether the path lies in the home, so a path equal to the
    // home must give a text that is empty but not null.
    return rest.isNull() ? QStringLiteral("") : rest;
}

bool isLetter(char32_t c)
{
    return QKNSCharacterSetAdditions::letterCharacterSet().longCharacterIsMember(c);
}

bool isUppercase(char32_t c)
{
    return QKNSCharacterSetAdditions::uppercaseLetterCharacterSet().longCharacterIsMember(c);
}

bool isAlphanumeric(char32_t c)
{
    return QKNSCharacterSetAdditions::alphanumericCharacterSet().longCharacterIsMember(c);
}

bool isWhitespaceOrNewline(char32_t c)
{
    return QKNSCharacterSetAdditions::whitespaceAndNewlineCharacterSet().longCharacterIsMember(c);
}

// Returns a text and not a character, because upper-casing can lengthen it: "ß" becomes "SS".
QString upperCasedCharacter(const QString& text, qsizetype at, qsizetype width)
{
    return QLocale().toUpper(text.mid(at, width));
}

// Words split at white space and line breaks; empty words dropped.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString current;
    QKCodePointReader reader(text);
    for (qsizetype i = 0; i < text.size(); i += reader.width) {
        const char32_t c = reader.at(i);
        if (isWhitespaceOrNewline(c)) {
            if (!current.isEmpty())
                words << current;
            current.clear();
        } else {
            current += text.mid(i, reader.width);
        }
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

// Whether a word that begins with a letter has an upper-case letter after its first character.
bool hasUppercaseAfterFirst(const QString& word)
{
    QKCodePointReader reader(word);
    // Read only to set the width, so that the scan starts at the second character even when the
    // first is a surrogate pair.
    reader.at(0);
    for (qsizetype i = reader.width; i < word.size(); i += reader.width) {
        if (isUppercase(reader.at(i)))
            return true;
    }
    return false;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The length of the run of decimal digits (any script) at `from`.
qsizetype digitRunLength(const QString& text, qsizetype from)
{
    qsizetype end = from;
    // Looks at single UTF-16 units, so digits stored as surrogate pairs end the run.
    while (end < text.size() && text.at(end).category() == QChar::Number_DecimalDigit)
        ++end;
    return end - from;
}

// The value of a run of decimal digits, saturating.
int64_t digitRunValue(const QString& text, qsizetype from, qsizetype length)
{
    int64_t value = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const int digit = text.at(i).digitValue();
        // Tested before the multiplication, since signed overflow is undefined: value * 10 + digit
        // fits exactly when value is at most (max - digit) / 10.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

qsizetype skipWhitespace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isWhitespaceOrNewline(text.at(i).unicode()))
        ++i;
    return i;
}

} // namespace

// Falls back to the platform's home when no real one is known; either way the result has no
// trailing slash, so a rest that starts with "/" can be appended.
QString realHomeDirectory()
{
    const QString home = QKRealHomeDirectory();
    return home.isEmpty() ? platformHomeDirectory() : withoutTrailingSlashes(home);
}

QString stringByExpandingTildeInPathWithRealHomeDirectory(const QString& path)
{
    // Only "~/" counts: a lone "~" and "~ann/x" come back unchanged. The slash is kept by mid(1)
    // and joins the two parts.
    if (!path.startsWith(QLatin1String("~/")))
        return path;
    return realHomeDirectory() + path.mid(1);
}

QString stringByExpandingExclamationMarkInPathWithRealHomeDirectory(const QString& path)
{
    if (!path.startsWith(QLatin1String("!/")))
        return path;
    return realHomeDirectory() + path.mid(1);
}

// Handles "~", "~/x" and "~ann/x". A user who is not found leaves the path as it was.
QString stringByExpandingTildeInPath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~ann/x" the slash is at 4, so three characters are taken: "ann". For "~/x" the length
    // is 0 and the empty name stands for the current user; without a slash, -1 takes all the rest.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    const QString home = user.isEmpty() ? platformHomeDirectory() : passwdHomeOfUser(user);
    if (home.isEmpty())
        return path;
    // With the root as home, joining would give "//x", so the rest alone is returned. A lone "~"
    // still gives "/".
    if (home == QLatin1String("/") && !rest.isEmpty())
        return rest;
    return home + rest;
}

QString stringByExpandingTildeOrExclamationMarkInPath(const QString& path)
{
    if (path.startsWith(QLatin1String("!/")))
        return stringByExpandingExclamationMarkInPathWithRealHomeDirectory(path);
    return stringByExpandingTildeInPath(path);
}

// Looks only at the real home, and leaves a path that already starts with "~/" alone. The home
// itself becomes "!".
QString stringByAbbreviatingWithExclamationMarkInPath(const QString& path)
{
    if (path.startsWith(QLatin1String("~/")))
        return path;
    const QString rest = restAfterHome(path, realHomeDirectory());
    return rest.isNull() ? path : QLatin1Char('!') + rest;
}

QString stringByAbbreviatingWithTildeOrExclamationMarkInPath(const QString& path)
{
    // The platform's home is tried first, so "~" is used when both homes are the same directory.
    QString rest = restAfterHome(path, platformHomeDirectory());
    if (!rest.isNull())
        return QLatin1Char('~') + rest;
    rest = restAfterHome(path, realHomeDirectory());
    if (!rest.isNull())
        return QLatin1Char('!') + rest;
    return path;
}

// The result no longer says which home matched. Where the two differ, expanding it with
// stringByExpandingTildeInPath leads to the platform's home, even for a path that came from the
// real one.
QString stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(const QString& path)
{
    QString rest = restAfterHome(path, platformHomeDirectory());
    if (rest.isNull())
        rest = restAfterHome(path, realHomeDirectory());
    return rest.isNull() ? path : QLatin1Char('~') + rest;
}

// Accepts only three or four letters or digits after the last dot of the last component:
// "a/b.jpeg" gives "jpeg", while "main.c" and "v1.25" give nothing.
QString fileExtension(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place marks a hidden file, so ".txt" has no extension.
    if (dot <= 0)
        return QString();
    const QString extension = name.mid(dot + 1);
    if (extension.size() < 3 || extension.size() > 4)
        return QString();
    for (QChar c : extension) {
        if (!c.isLetterOrNumber())
            return QString();
    }
    return extension;
}

QString stringByDeletingFileExtension(const QString& path)
{
    const QString extension = fileExtension(path);
    if (extension.isEmpty())
        return path;
    // The extra 1 is the dot: "a/b.txt" has 7 characters, and 7 - 3 - 1 leaves "a/b".
    return path.left(path.size() - extension.size() - 1);
}

QString stringByDeletingSuffix(const QString& text, const QString& suffix)
{
    if (suffix.isEmpty() || !text.endsWith(suffix))
        return text;
    return text.left(text.size() - suffix.size());
}

QString stringByCapitalizingOnlyFirstWord(const QString& text)
{
    const QString lower = QLocale().toLower(text);
    QKCodePointReader reader(lower);
    for (qsizetype i = 0; i < lower.size(); i += reader.width) {
        const char32_t c = reader.at(i);
        // Leading punctuation is passed over, so "(HELLO World" becomes "(Hello world". A digit
        // ends the search as well: "3 APPLES" becomes "3 apples".
        if (isAlphanumeric(c))
            return lower.left(i) + upperCasedCharacter(lower, i, reader.width) + lower.mid(i + reader.width);
    }
    return lower;
}

QString stringByCapitalizingEveryWord(const QString& text)
{
    const QString lower = QLocale().toLower(text);
    QString result;
    result.reserve(lower.size());
    bool atWordStart = true;
    QKCodePointReader reader(lower);
    for (qsizetype i = 0; i < lower.size(); i += reader.width) {
        const char32_t c = reader.at(i);
        if (isWhitespaceOrNewline(c)) {
            atWordStart = true;
            result += lower.mid(i, reader.width);
        } else if (atWordStart && isAlphanumeric(c)) {
            // A leading digit uses up the word's start, so "3RD" becomes "3rd" and not "3Rd".
            // Punctuation does not: "(foo" becomes "(Foo". Only white space starts a new word, so
            // "well-known" becomes "Well-known".
            atWordStart = false;
            result += isLetter(c) ? upperCasedCharacter(lower, i, reader.width) : lower.mid(i, reader.width);
        } else {
            result += lower.mid(i, reader.width);
        }
    }
    return result;
}

// A text without any word that begins with a letter, the empty text included, gives true.
bool isOnlyFirstWordCapitalized(const QString& text)
{
    bool first = true;
    for (const QString& word : wordsOf(text)) {
        QKCodePointReader reader(word);
        const char32_t initial = reader.at(0);
        // Such words are passed over and do not count as the first: in "2 Big houses" the capital
        // is expected on "Big".
        if (!isLetter(initial))
            continue;
        // The first counted word must start in upper case and the later ones must not.
        if (first ? !isUppercase(initial) : isUppercase(initial))
            return false;
        if (hasUppercaseAfterFirst(word))
            return false;
        first = false;
    }
    return true;
}

// Strict about the rest of each word too: "McDonald" and "USA" give false. A text with no word
// that begins with a letter gives true.
bool isEveryWordCapitalized(const QString& text)
{
    for (const QString& word : wordsOf(text)) {
        QKCodePointReader reader(word);
        const char32_t initial = reader.at(0);
        if (!isLetter(initial))
            continue;
        if (!isUppercase(initial) || hasUppercaseAfterFirst(word))
            return false;
    }
    return true;
}

QString stringByRandomizingCase(const QString& text)
{
    const QString lower = QLocale().toLower(text);
    QString result;
    result.reserve(lower.size());
    QKCodePointReader reader(lower);
    for (qsizetype i = 0; i < lower.size(); i += reader.width) {
        // Called only to set the width of the character at i, which the slices and the loop's step
        // use.
        reader.at(i);
        if (::random() & 1)
            result += upperCasedCharacter(lower, i, reader.width);
        else
            result += lower.mid(i, reader.width);
    }
    return result;
}

QString stringByReplacingCharactersInSetWithString(
    const QString& text, const QKCharacterSet& set, const QString& replacement)
{
    QString result;
    result.reserve(text.size());
    QKCodePointReader reader(text);
    for (qsizetype i = 0; i < text.size(); i += reader.width) {
        // Each member is replaced on its own and runs are not merged: two spaces replaced by "_"
        // give "__".
        if (set.longCharacterIsMember(reader.at(i)))
            result += replacement;
        else
            result += text.mid(i, reader.width);
    }
    return result;
}

QString withoutCharactersInSet(const QString& text, const QKCharacterSet& set)
{
    return stringByReplacingCharactersInSetWithString(text, set, QString());
}

// Reverses by grapheme cluster and not by unit, so surrogate pairs stay intact and a combining
// accent stays on its letter.
QString stringByReversingString(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QStringList clusters;
    qsizetype start = 0;
    // The finder starts at 0, so the first boundary it reports is the end of the first cluster.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.prepend(text.mid(start, end - start));
        start = end;
    }
    return clusters.join(QString());
}

// A negative limit, or a text of at most one unit, returns the text as it is. With "aéb" in UTF-8
// and a limit of 2 the prefixes take 0, 1, 3 and 4 bytes, so the result is "a".
QString stringByTruncatingToByteLengthUsingEncoding(
    const QString& text, qsizetype byteLength, QKStringEncoding encoding)
{
    if (byteLength < 0 || text.size() <= 1
        || QKStringEncodings::lengthOfBytesUsingEncoding(text, encoding) <= byteLength)
        return text;
    // Prefix lengths that do not cut a surrogate pair, then the longest that fits (byte length grows with length).
    std::vector<qsizetype> boundaries { 0 };
    QKCodePointReader reader(text);
    for (qsizetype i = 0; i < text.size(); i += reader.width) {
        reader.at(i);
        boundaries.push_back(i + reader.width);
    }
    size_t low = 0; // known to fit
    size_t high = boundaries.size() - 1; // known not to fit
    // The early return has already shown that the whole text is too long, which makes the upper
    // bound true from the start. The loop ends when the two bounds are neighbours, so low is the
    // longest prefix that fits.
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (QKStringEncodings::lengthOfBytesUsingEncoding(text.left(boundaries[middle]), encoding) <= byteLength)
            low = middle;
        else
            high = middle;
    }
    return text.left(boundaries[low]);
}

// The marker itself is not part of the result; an empty or absent marker gives the whole text.
QString substringToString(const QString& text, const QString& marker)
{
    if (marker.isEmpty())
        return text;
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

bool hasPrefixCaseInsensitive(const QString& text, const QString& prefix, bool caseInsensitive)
{
    // Differs from QString::startsWith, which answers true for an empty prefix.
    if (prefix.isEmpty())
        return false;
    return text.startsWith(prefix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool hasSuffixCaseInsensitive(const QString& text, const QString& suffix, bool caseInsensitive)
{
    if (suffix.isEmpty())
        return false;
    return text.endsWith(suffix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// Skips white space, takes one sign and then the ASCII digits up to the first other character: "
// -42abc" gives -42 and "abc" gives 0. Values out of range saturate instead of wrapping.
int64_t integerValue(const QString& text)
{
    qsizetype i = skipWhitespace(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a negative number, whose range is one larger, then negated when positive.
    int64_t value = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // Division truncates toward zero, so this holds exactly when value * 10 - digit would pass
        // the lowest value. From -922337203685477580 a digit 8 still fits and gives the minimum,
        // while a 9 saturates. The digits that follow are then ignored.
        if (value < (lowest + digit) / 10) {
            value = lowest;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so "9223372036854775808" gives the maximum
    // instead of overflowing in the negation.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

// Clamps where a plain cast would wrap: "3000000000" gives 2147483647.
int32_t intValue(const QString& text)
{
    const int64_t value = integerValue(text);
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Copies only the sign, ASCII digits, point and exponent into a literal for std::from_chars, which
// ignores the locale. Words such as "inf" or "nan" therefore give 0, and the decimal mark is
// always a point.
double doubleValue(const QString& text)
{
    qsizetype i = skipWhitespace(text);
    std::string literal;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        if (text.at(i) == QLatin1Char('-'))
            literal += '-';
        // A plus sign is skipped without being copied, since from_chars does not accept one.
        ++i;
    }
    bool anyDigit = false;
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i, anyDigit = true)
        literal += char(text.at(i).unicode());
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        literal += '.';
        for (++i; i < text.size() && isAsciiDigit(text.at(i)); ++i, anyDigit = true)
            literal += char(text.at(i).unicode());
    }
    // Digits may stand on either side of the point, so ".5" and "5." are read, while "-" and "."
    // alone give 0.
    if (!anyDigit)
        return 0.0;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        // The exponent is gathered apart and added only once it has a digit, so "2e" and "2e+"
        // read as 2.
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            exponent += char(text.at(j++).unicode());
        if (j < text.size() && isAsciiDigit(text.at(j))) {
            for (; j < text.size() && isAsciiDigit(text.at(j)); ++j)
                exponent += char(text.at(j).unicode());
            literal += exponent;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the size of the exponent the literal says.
        const bool negative = literal.front() == '-';
        const size_t e = literal.find('e');
        const bool tiny = e != std::string::npos && literal.compare(e + 1, 1, "-") == 0;
        // from_chars leaves the value untouched when it is out of range, so the result is made
        // here: "1e999" gives infinity and "-1e-999" gives negative zero.
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    (void)end;
    return value;
}

// After white space, a sign and zeros, the next character decides alone: "Yes", "true" and "007"
// are true; "no", "000" and "0.5" are false.
bool boolValue(const QString& text)
{
    qsizetype i = skipWhitespace(text);
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

namespace {
QStringList componentsSeparatedByString(const QString& text, const QString& separator)
{
    // QString::split with an empty separator would cut between the characters; here the text stays
    // one part.
    if (separator.isEmpty())
        return { text };
    return text.split(separator);
}
} // namespace

// Empty and unreadable parts count as 0 and keep their places: "1,,x" split at "," gives 1, 0, 0.
QList<int64_t> componentsAsIntegerNumbersSeparatedByString(const QString& text, const QString& separator)
{
    QList<int64_t> numbers;
    for (const QString& part : componentsSeparatedByString(text, separator))
        numbers << integerValue(part);
    return numbers;
}

QList<double> componentsAsDoubleNumbersSeparatedByString(const QString& text, const QString& separator)
{
    QList<double> numbers;
    for (const QString& part : componentsSeparatedByString(text, separator))
        numbers << doubleValue(part);
    return numbers;
}

QByteArray SHA1(const QString& text)
{
    // Only the UTF-8 bytes before the first NUL are hashed, so texts that differ only after it
    // have the same digest.
    QByteArray bytes = text.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QKNSDataAdditions::SHA1(bytes);
}

// Orders digit runs by value and other units by code, so "file9" comes before "file10". Leading
// zeros do not count: "a01" and "a1" give 0, so a result of 0 does not mean the texts are
// identical.
int numericCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype runA = digitRunLength(a, i);
        const qsizetype runB = digitRunLength(b, j);
        if (runA > 0 && runB > 0) {
            // Compare by value without converting: skip leading zeros, then the longer run is larger, then digit
            // by digit.
            qsizetype startA = i;
            qsizetype startB = j;
            // Stops before the last digit, so "000" keeps one zero and compares equal to "0".
            while (startA < i + runA - 1 && a.at(startA).digitValue() == 0)
                ++startA;
            while (startB < j + runB - 1 && b.at(startB).digitValue() == 0)
                ++startB;
            const qsizetype lengthA = i + runA - startA;
            const qsizetype lengthB = j + runB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                const int da = a.at(startA + k).digitValue();
                const int db = b.at(startB + k).digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            // The runs are equal in value but may differ in length, so the two positions advance
            // separately and can drift apart.
            i += runA;
            j += runB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i).unicode() < b.at(j).unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // All that was compared is equal, so the text with something left over is the larger: "a"
    // comes before "a1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

namespace {

// "10b2" gives the number 10 and the suffix "b2"; a part without leading digits, such as "rc", has
// the number 0.
struct VersionPart {
    int64_t number = 0;
    QString suffix; // null when the part is all digits
};

VersionPart versionPart(const QString& part)
{
    const qsizetype digits = digitRunLength(part, 0);
    VersionPart result;
    result.number = digitRunValue(part, 0, digits);
    if (digits < part.size())
        result.suffix = part.mid(digits);
    return result;
}

// Any character that is not alphanumeric separates: "1.2-b3" gives "1", "2", "b3". Empty parts are
// kept, so "1..2" has three parts and an empty version has one.
QStringList versionParts(const QString& version)
{
    QStringList parts;
    QString current = QStringLiteral("");
    QKCodePointReader reader(version);
    for (qsizetype i = 0; i < version.size(); i += reader.width) {
        if (isAlphanumeric(reader.at(i))) {
            current += version.mid(i, reader.width);
        } else {
            parts << current;
            current = QStringLiteral("");
        }
    }
    parts << current;
    return parts;
}

} // namespace

// Compares part by part, the number first and then the suffix, so "1.10" is above "1.9". A null
// `other` ranks below any version, while an empty one is compared like the rest.
int compareToVersionString(const QString& version, const QString& other)
{
    if (other.isNull())
        return 1;
    const QStringList mine = versionParts(version);
    const QStringList theirs = versionParts(other);
    const qsizetype common = qMin(mine.size(), theirs.size());
    for (qsizetype i = 0; i < common; ++i) {
        const VersionPart a = versionPart(mine.at(i));
        const VersionPart b = versionPart(theirs.at(i));
        if (a.number != b.number)
            return a.number < b.number ? -1 : 1;
        // A suffix ranks below the bare number: in "1.0b2" against "1.0" the last parts are "0b2"
        // and "0", the numbers are equal, and the version with the suffix is the lower.
        if (!a.suffix.isNull() && b.suffix.isNull())
            return -1;
        if (a.suffix.isNull() && !b.suffix.isNull())
            return 1;
        if (!a.suffix.isNull()) {
            const int order = numericCompare(a.suffix, b.suffix);
            if (order != 0)
                return order;
        }
    }
    // Extra parts that equal zero do not count: "1.0.0" equals "1.0", while "1.0.1" is above it.
    const QStringList& longer = mine.size() > theirs.size() ? mine : theirs;
    for (qsizetype i = common; i < longer.size(); ++i) {
        if (numericCompare(longer.at(i), QStringLiteral("0")) != 0)
            return mine.size() > theirs.size() ? 1 : -1;
    }
    return 0;
}

// Swapping the arguments, rather than negating the result, means that the null test applies to
// `version` here.
int compareToVersionString_Reversed(const QString& version, const QString& other)
{
    return compareToVersionString(other, version);
}

int localizedCompare(const QString& a, const QString& b, const QLocale& locale, bool caseInsensitive, bool numeric)
{
    // QCollator may not be shared between threads and is costly to set up: each thread keeps one per kind of
    // comparison and sets it up again only when the locale asked for changes.
    struct Kept {
        int kind;
        QLocale requested;
        QCollator collator;
    };
    thread_local std::vector<Kept> kept;
    // The two flags make four kinds, 0 to 3, so a thread keeps at most four collators.
    const int kind = (caseInsensitive ? 1 : 0) | (numeric ? 2 : 0);
    auto found = std::find_if(kept.begin(), kept.end(), [kind](const Kept& item) { return item.kind == kind; });
    if (found == kept.end() || found->requested != locale) {
        // Qt compares code units in the C locale and ignores the numeric mode there, so C stands for English rules.
        const QLocale wanted
            = locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
        if (found == kept.end()) {
            kept.push_back(Kept { kind, locale, QCollator(wanted) });
            // push_back may move the elements and invalidate the earlier iterator, so it is taken
            // anew.
            found = kept.end() - 1;
            found->collator.setCaseSensitivity(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            found->collator.setNumericMode(numeric);
        } else {
            // The locale asked for is stored, not the one put in its place; otherwise C would
            // differ at each call and the collator would be set up every time. Case sensitivity
            // and numeric mode belong to the kind and need no change here.
            found->requested = locale;
            found->collator.setLocale(wanted);
        }
    }
    const int order = found->collator.compare(a, b);
    // The collator promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Reads the default locale at each call, so a change to it takes effect at once. Digits compare by
// value and case is ignored: "File 9" comes before "file 10".
int localizedStandardCompare(const QString& a, const QString& b)
{
    return localizedCompare(a, b, QLocale(), true, true);
}

} // namespace QKNSStringAdditions
