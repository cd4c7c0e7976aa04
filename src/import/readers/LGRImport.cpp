/*
 * Turns the bytes of an import file into text and gives readers shared helpers for checking and
 * describing the records they build from it. Text passes from readImportFile through
 * decodeImportData, which settles the encoding in a fixed order of tests. The entry helpers work
 * on QVariantMap dictionaries and change them in place, so sentences about one record gather in
 * its lists. Nothing is kept between calls; a file that cannot be read is reported through
 * QKErrors as well as by the false result.
 */
#include "import/readers/LGRImport.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKStringEncodings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace LGRImportSupport {

bool readImportFile(const QString& path, QByteArray* data)
{
    QFile file(path);
    // The empty path is tested first, so it takes the same error route as a file that does not
    // open.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"), path);
        return false;
    }
    *data = file.readAll();
    // readAll gives back whatever it got before a failure, so only the file's error state tells a
    // partly read file from a whole one. On this path the caller's data has already been
    // overwritten.
    if (file.error() != QFileDevice::NoError) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToImport"), path);
        return false;
    }
    return true;
}

bool readImportText(
    const QString& path, uint64_t encoding, QString* text, bool chosenForThisFile, uint64_t* usedEncoding)
{
    QByteArray data;
    if (!readImportFile(path, &data))
        return false;
    *text = decodeImportData(data, encoding, chosenForThisFile, usedEncoding);
    return true;
}

// The result is a view into the caller's text, not a copy, so that text must outlive it. Text of
// nothing but spaces and tabs comes back empty.
QStringView trimSpacesAndTabs(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

bool isASCII(QByteArrayView data)
{
    // The cast matters where char is signed: byte 0xE9 would be negative there and pass as below
    // 128. Empty data counts as ASCII.
    return std::all_of(data.begin(), data.end(), [](char c) { return (unsigned char)c < 0x80; });
}

bool isASCIISuperset(uint64_t encoding)
{
    // The encodings whose bytes below 128 are ASCII, one byte a character; the Unicode encodings of two and four
    // bytes, the Japanese one that switches by escape sequences and the East Asian and DOS ones are left to iconv.
    static const uint64_t supersets[]
        = { QKASCIIStringEncoding, QKUTF8StringEncoding, QKISOLatin1StringEncoding, QKISOLatin2StringEncoding,
              QKISOLatin9StringEncoding, QKWindowsCP1250StringEncoding, QKWindowsCP1251StringEncoding,
              QKWindowsCP1252StringEncoding, QKWindowsCP1253StringEncoding, QKWindowsCP1254StringEncoding,
              QKMacOSRomanStringEncoding, QKMacCentralEuropeanStringEncoding, QKKOI8RStringEncoding };
    return std::find(std::begin(supersets), std::end(supersets), encoding) != std::end(supersets);
}

QString decodeImportData(const QByteArray& data, uint64_t encoding, bool chosenForThisFile, uint64_t* usedEncoding)
{
    // Marked data skips the given encoding entirely, even one chosen for this file, and goes to
    // the detection at the end.
    const bool marked = data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF");
    if (!marked) {
        const bool ascii = isASCII(data);
        // Bytes below 128 are not enough by themselves: "A" in UTF-16 is the bytes 0x41 and 0x00,
        // both below 128, yet read one by one they would give two characters.
        if (ascii && isASCIISuperset(encoding)) {
            if (usedEncoding)
                *usedEncoding = encoding;
            return QString::fromLatin1(data);
        }
        // This trial must come before the given encoding, since a one-byte encoding would accept
        // the UTF-8 bytes and end the search. When UTF-8 is itself the given encoding, the general
        // attempt below covers it.
        if (!ascii && !chosenForThisFile && encoding != QKUTF8StringEncoding) {
            if (const std::optional<QString> text
                = QKStringEncodings::stringWithDataEncoding(data, QKUTF8StringEncoding)) {
                if (usedEncoding)
                    *usedEncoding = QKUTF8StringEncoding;
                return *text;
            }
        }
        // An encoding the person chose holds even where bytes are not valid in it (they read as U+FFFD): the
        // window then shows the result of their choice, not another encoding in its place.
        if (const std::optional<QString> text
            = QKStringEncodings::stringWithDataEncoding(data, encoding, chosenForThisFile)) {
            if (usedEncoding)
                *usedEncoding = encoding;
            return *text;
        }
    }
    // Reached by marked data and by data the given encoding could not decode; the encoding
    // reported is then the detected one, not the one asked for.
    QKStringEncoding used = 0;
    QString text = QKStringEncodings::stringWithDataUsedEncoding(data, &used);
    if (usedEncoding)
        *usedEncoding = used;
    return text;
}

QString unreadableAmountSentence(const QString& text)
{
    return QCoreApplication::translate("LGRImport", "The amount \"%1\" is not a number.").arg(text);
}

QString unreadableDateSentence(const QString& text)
{
    return QCoreApplication::translate("LGRImport", "The date \"%1\" names no day.").arg(text);
}

QString missingValuesSentence(const QString& about, bool date, bool amount)
{
    const char* const named[] = { "The entry \"%1\" has no date.", "The entry \"%1\" has no amount.",
        "The entry \"%1\" has no date and no amount." };
    const char* const unnamed[]
        = { "An entry has no date.", "An entry has no amount.", "An entry has no date and no amount." };
    // Picks the sentence in either table: date alone gives 0, amount alone 1, both 2. Neither
    // would also give 0, so callers must pass at least one as true.
    const int which = date && amount ? 2 : amount ? 1 : 0;
    if (about.isEmpty())
        return QCoreApplication::translate("LGRImport", unnamed[which]);
    return QCoreApplication::translate("LGRImport", named[which]).arg(about);
}

QString cutShortRecordSentence(QStringView record)
{
    return QCoreApplication::translate(
        "LGRImport", "The entry \"%1\" doesn't end as the file's other entries do: the file may have been cut short.")
        .arg(excerpt(record));
}

QString damagedRecordSentence(QStringView record)
{
    return QCoreApplication::translate(
        "LGRImport", "The entry \"%1\" holds a character that no text holds: the file may be damaged there.")
        .arg(excerpt(record));
}

QString excerpt(QStringView record)
{
    constexpr qsizetype longest = 60;
    QString text;
    // Splitting at the carriage return leaves the line feed of a CRLF pair at the start of the
    // next piece, where trimming removes it. "PAcme Corp\r\nT1,250.00" becomes "PAcme Corp
    // T1,250.00".
    for (QStringView line : record.split(u'\r', Qt::SkipEmptyParts)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u' ';
        text += trimmed;
        // Stops once the limit is passed, so a very long record is not joined whole just to be
        // cut. Text of exactly 60 characters stays uncut and gets no ellipsis.
        if (text.size() > longest)
            break;
    }
    if (text.size() > longest)
        text = text.left(longest) + QChar(0x2026);
    return text;
}

void addUnreadable(QVariantMap& entry, const QString& sentence)
{
    // The list taken from the map is a copy, empty when the key is absent, so it has to be stored
    // back after the addition.
    QStringList sentences = entry.value(LGRImportKeys::unreadable).toStringList();
    sentences << sentence;
    entry[LGRImportKeys::unreadable] = sentences;
}

void addMissingValues(QVariantMap& entry, QStringView record, bool date, bool amount)
{
    if (date || amount)
        addUnreadable(entry, missingValuesSentence(excerpt(record), date, amount));
}

void addReadingNote(QVariantMap& map, const QString& sentence)
{
    QStringList sentences = map.value(LGRImportKeys::readingNotes).toStringList();
    sentences << sentence;
    map[LGRImportKeys::readingNotes] = sentences;
}

void negateSplitAmounts(QVariantList& splits)
{
    for (QVariant& split : splits) {
        QVariantMap map = split.toMap();
        map[LGRImportKeys::amount] = -map.value(LGRImportKeys::amount).toDouble();
        // toMap gives a copy; without this assignment the list would keep the old sign.
        split = map;
    }
}

double splitsSum(const QVariantList& splits)
{
    double sum = 0;
    for (const QVariant& split : splits)
        sum += split.toMap().value(LGRImportKeys::amount).toDouble();
    return sum;
}

bool fitSplitsToAmount(QVariantList& splits, double amount)
{
    const double sum = splitsSum(splits);
    // The extra 1e-9 absorbs binary rounding: 100 - 99.99 comes out slightly above 0.01 and would
    // otherwise miss the one-cent tolerance. This test runs before the negated one, so where both
    // would fit, as with amounts near zero, the splits keep their signs.
    if (std::fabs(sum - amount) <= 0.01 + 1e-9)
        return true;
    // Splits of -80 and -40 sum to -120. Against an amount of 120 the first test fails by 240,
    // this one fits exactly, and the splits become 80 and 40.
    if (std::fabs(-sum - amount) <= 0.01 + 1e-9) {
        negateSplitAmounts(splits);
        return true;
    }
    splits.clear();
    return false;
}

void logTimeToParse(const QElapsedTimer& timer)
{
    QKLog(QStringLiteral("Time to parse:  %1").arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 5));
}

QVariantList entryTypesInEntries(const QVariantList& entries, QVariantList types)
{
    // The pairs listed so far, looked up in a set: a file may name many types.
    QSet<std::pair<QString, bool>> listed;
    for (const QVariant& type : std::as_const(types)) {
        const QVariantMap t = type.toMap();
        listed.insert({ t.value(LGRImportKeys::name).toString(), t.value(LGRImportKeys::isDeposit).toBool() });
    }
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        const QString name = entry.value(LGRImportKeys::type).toString();
        if (name.isEmpty())
            continue;
        const bool isDeposit = entry.value(LGRImportKeys::isDeposit).toBool();
        if (listed.contains({ name, isDeposit }))
            continue;
        listed.insert({ name, isDeposit });
        types << QVariantMap { { LGRImportKeys::name, name }, { LGRImportKeys::isDeposit, isDeposit } };
    }
    return types;
}

} // namespace LGRImportSupport
