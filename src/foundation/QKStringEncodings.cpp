#include "foundation/QKStringEncodings.h"

#include <QCoreApplication>
#include <QtEndian>
#include <cerrno>
#include <iconv.h>

namespace QKStringEncodings {

namespace {

struct EncodingInfo {
    QKStringEncoding encoding;
    const char* iconvName;
    const char* name; // English menu name, translated when shown
};

// Menu order: Unicode first, then the Western encodings, then the rest by region.
const EncodingInfo encodingTable[] = {
    { QKUTF8StringEncoding, "UTF-8", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-8)") },
    { QKUnicodeStringEncoding, "UTF-16", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-16)") },
    { QKUTF16BigEndianStringEncoding, "UTF-16BE", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-16BE)") },
    { QKUTF16LittleEndianStringEncoding, "UTF-16LE", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-16LE)") },
    { QKUTF32StringEncoding, "UTF-32", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-32)") },
    { QKUTF32BigEndianStringEncoding, "UTF-32BE", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-32BE)") },
    { QKUTF32LittleEndianStringEncoding, "UTF-32LE", QT_TRANSLATE_NOOP("OrlixKit", "Unicode (UTF-32LE)") },
    { QKASCIIStringEncoding, "ASCII", QT_TRANSLATE_NOOP("OrlixKit", "Western (ASCII)") },
    { QKWindowsCP1252StringEncoding, "CP1252", QT_TRANSLATE_NOOP("OrlixKit", "Western (Windows Latin 1)") },
    { QKISOLatin1StringEncoding, "ISO-8859-1", QT_TRANSLATE_NOOP("OrlixKit", "Western (ISO Latin 1)") },
    { QKISOLatin9StringEncoding, "ISO-8859-15", QT_TRANSLATE_NOOP("OrlixKit", "Western (ISO Latin 9)") },
    { QKMacOSRomanStringEncoding, "MACINTOSH", QT_TRANSLATE_NOOP("OrlixKit", "Western (Mac OS Roman)") },
    { QKDOSLatinUSStringEncoding, "CP437", QT_TRANSLATE_NOOP("OrlixKit", "Latin-US (DOS)") },
    { QKDOSLatin1StringEncoding, "CP850", QT_TRANSLATE_NOOP("OrlixKit", "Western (DOS Latin 1)") },
    { QKWindowsCP1250StringEncoding, "CP1250", QT_TRANSLATE_NOOP("OrlixKit", "Central European (Windows Latin 2)") },
    { QKISOLatin2StringEncoding, "ISO-8859-2", QT_TRANSLATE_NOOP("OrlixKit", "Central European (ISO Latin 2)") },
    { QKMacCentralEuropeanStringEncoding, "MAC-CENTRALEUROPE",
        QT_TRANSLATE_NOOP("OrlixKit", "Central European (Mac OS)") },
    { QKWindowsCP1251StringEncoding, "CP1251", QT_TRANSLATE_NOOP("OrlixKit", "Cyrillic (Windows)") },
    { QKKOI8RStringEncoding, "KOI8-R", QT_TRANSLATE_NOOP("OrlixKit", "Cyrillic (KOI8-R)") },
    { QKWindowsCP1253StringEncoding, "CP1253", QT_TRANSLATE_NOOP("OrlixKit", "Greek (Windows)") },
    { QKWindowsCP1254StringEncoding, "CP1254", QT_TRANSLATE_NOOP("OrlixKit", "Turkish (Windows Latin 5)") },
    { QKJapaneseEUCStringEncoding, "EUC-JP", QT_TRANSLATE_NOOP("OrlixKit", "Japanese (EUC)") },
    { QKShiftJISStringEncoding, "SHIFT_JIS", QT_TRANSLATE_NOOP("OrlixKit", "Japanese (Shift JIS)") },
    { QKISO2022JPStringEncoding, "ISO-2022-JP", QT_TRANSLATE_NOOP("OrlixKit", "Japanese (ISO 2022-JP)") },
    { QKGB18030StringEncoding, "GB18030", QT_TRANSLATE_NOOP("OrlixKit", "Chinese (GB 18030)") },
    { QKBig5StringEncoding, "BIG5", QT_TRANSLATE_NOOP("OrlixKit", "Traditional Chinese (Big 5)") },
    { QKEUCKRStringEncoding, "EUC-KR", QT_TRANSLATE_NOOP("OrlixKit", "Korean (EUC)") },
    // Every other encoding the system's converter knows, so a statement in any of them can be read as written.
    { QKWindowsBalticRimStringEncoding, "CP1257", QT_TRANSLATE_NOOP("OrlixKit", "Baltic (Windows)") },
    { QKISOLatin7StringEncoding, "ISO-8859-13", QT_TRANSLATE_NOOP("OrlixKit", "Baltic (ISO Latin 7)") },
    { QKISOLatin4StringEncoding, "ISO-8859-4", QT_TRANSLATE_NOOP("OrlixKit", "Baltic (ISO Latin 4)") },
    { QKDOSBalticRimStringEncoding, "CP775", QT_TRANSLATE_NOOP("OrlixKit", "Baltic (DOS)") },
    { QKISOLatin3StringEncoding, "ISO-8859-3", QT_TRANSLATE_NOOP("OrlixKit", "Western (ISO Latin 3)") },
    { QKISOLatin6StringEncoding, "ISO-8859-10", QT_TRANSLATE_NOOP("OrlixKit", "Nordic (ISO Latin 6)") },
    { QKISOLatin8StringEncoding, "ISO-8859-14", QT_TRANSLATE_NOOP("OrlixKit", "Celtic (ISO Latin 8)") },
    { QKISOLatin10StringEncoding, "ISO-8859-16", QT_TRANSLATE_NOOP("OrlixKit", "Romanian (ISO Latin 10)") },
    { QKISOLatin5StringEncoding, "ISO-8859-9", QT_TRANSLATE_NOOP("OrlixKit", "Turkish (ISO Latin 5)") },
    { QKISOLatinCyrillicStringEncoding, "ISO-8859-5", QT_TRANSLATE_NOOP("OrlixKit", "Cyrillic (ISO 8859-5)") },
    { QKISOLatinArabicStringEncoding, "ISO-8859-6", QT_TRANSLATE_NOOP("OrlixKit", "Arabic (ISO 8859-6)") },
    { QKISOLatinGreekStringEncoding, "ISO-8859-7", QT_TRANSLATE_NOOP("OrlixKit", "Greek (ISO 8859-7)") },
    { QKISOLatinHebrewStringEncoding, "ISO-8859-8", QT_TRANSLATE_NOOP("OrlixKit", "Hebrew (ISO 8859-8)") },
    { QKISOLatinThaiStringEncoding, "ISO-8859-11", QT_TRANSLATE_NOOP("OrlixKit", "Thai (ISO 8859-11)") },
    { QKWindowsHebrewStringEncoding, "CP1255", QT_TRANSLATE_NOOP("OrlixKit", "Hebrew (Windows)") },
    { QKWindowsArabicStringEncoding, "CP1256", QT_TRANSLATE_NOOP("OrlixKit", "Arabic (Windows)") },
    { QKWindowsVietnameseStringEncoding, "CP1258", QT_TRANSLATE_NOOP("OrlixKit", "Vietnamese (Windows)") },
    { QKWindowsKoreanJohabStringEncoding, "JOHAB", QT_TRANSLATE_NOOP("OrlixKit", "Korean (Windows Johab)") },
    { QKDOSThaiStringEncoding, "CP874", QT_TRANSLATE_NOOP("OrlixKit", "Thai (Windows, DOS)") },
    { QKDOSLatin2StringEncoding, "CP852", QT_TRANSLATE_NOOP("OrlixKit", "Central European (DOS Latin 2)") },
    { QKDOSCyrillicStringEncoding, "CP855", QT_TRANSLATE_NOOP("OrlixKit", "Cyrillic (DOS)") },
    { QKDOSRussianStringEncoding, "CP866", QT_TRANSLATE_NOOP("OrlixKit", "Russian (DOS)") },
    { QKDOSGreekStringEncoding, "CP737", QT_TRANSLATE_NOOP("OrlixKit", "Greek (DOS)") },
    { QKDOSGreek1StringEncoding, "CP851", QT_TRANSLATE_NOOP("OrlixKit", "Greek (DOS Greek 1)") },
    { QKDOSGreek2StringEncoding, "CP869", QT_TRANSLATE_NOOP("OrlixKit", "Greek (DOS Greek 2)") },
    { QKDOSTurkishStringEncoding, "CP857", QT_TRANSLATE_NOOP("OrlixKit", "Turkish (DOS)") },
    { QKDOSPortugueseStringEncoding, "CP860", QT_TRANSLATE_NOOP("OrlixKit", "Portuguese (DOS)") },
    { QKDOSIcelandicStringEncoding, "CP861", QT_TRANSLATE_NOOP("OrlixKit", "Icelandic (DOS)") },
    { QKDOSHebrewStringEncoding, "CP862", QT_TRANSLATE_NOOP("OrlixKit", "Hebrew (DOS)") },
    { QKDOSCanadianFrenchStringEncoding, "CP863", QT_TRANSLATE_NOOP("OrlixKit", "Canadian French (DOS)") },
    { QKDOSArabicStringEncoding, "CP864", QT_TRANSLATE_NOOP("OrlixKit", "Arabic (DOS)") },
    { QKDOSNordicStringEncoding, "CP865", QT_TRANSLATE_NOOP("OrlixKit", "Nordic (DOS)") },
    { QKDOSChineseSimplifStringEncoding, "CP936", QT_TRANSLATE_NOOP("OrlixKit", "Simplified Chinese (Windows, DOS)") },
    { QKDOSKoreanStringEncoding, "CP949", QT_TRANSLATE_NOOP("OrlixKit", "Korean (Windows, DOS)") },
    { QKDOSChineseTradStringEncoding, "CP950", QT_TRANSLATE_NOOP("OrlixKit", "Traditional Chinese (Windows, DOS)") },
    { QKKOI8UStringEncoding, "KOI8-U", QT_TRANSLATE_NOOP("OrlixKit", "Ukrainian (KOI8-U)") },
    { QKMacCyrillicStringEncoding, "MACCYRILLIC", QT_TRANSLATE_NOOP("OrlixKit", "Cyrillic (Mac OS)") },
    { QKMacUkrainianStringEncoding, "MACUKRAINIAN", QT_TRANSLATE_NOOP("OrlixKit", "Ukrainian (Mac OS)") },
    { QKMacGreekStringEncoding, "MACGREEK", QT_TRANSLATE_NOOP("OrlixKit", "Greek (Mac OS)") },
    { QKMacTurkishStringEncoding, "MACTURKISH", QT_TRANSLATE_NOOP("OrlixKit", "Turkish (Mac OS)") },
    { QKMacCroatianStringEncoding, "MACCROATIAN", QT_TRANSLATE_NOOP("OrlixKit", "Croatian (Mac OS)") },
    { QKMacIcelandicStringEncoding, "MACICELAND", QT_TRANSLATE_NOOP("OrlixKit", "Icelandic (Mac OS)") },
    { QKMacRomanianStringEncoding, "MACROMANIA", QT_TRANSLATE_NOOP("OrlixKit", "Romanian (Mac OS)") },
    { QKMacArabicStringEncoding, "MACARABIC", QT_TRANSLATE_NOOP("OrlixKit", "Arabic (Mac OS)") },
    { QKMacHebrewStringEncoding, "MACHEBREW", QT_TRANSLATE_NOOP("OrlixKit", "Hebrew (Mac OS)") },
    { QKMacThaiStringEncoding, "MACTHAI", QT_TRANSLATE_NOOP("OrlixKit", "Thai (Mac OS)") },
    { QKGBKStringEncoding, "GBK", QT_TRANSLATE_NOOP("OrlixKit", "Simplified Chinese (GBK)") },
    { QKEUCCNStringEncoding, "EUC-CN", QT_TRANSLATE_NOOP("OrlixKit", "Simplified Chinese (GB 2312)") },
    { QKHZGB2312StringEncoding, "HZ", QT_TRANSLATE_NOOP("OrlixKit", "Simplified Chinese (HZ GB 2312)") },
    { QKISO2022CNStringEncoding, "ISO-2022-CN", QT_TRANSLATE_NOOP("OrlixKit", "Chinese (ISO 2022-CN)") },
    { QKEUCTWStringEncoding, "EUC-TW", QT_TRANSLATE_NOOP("OrlixKit", "Traditional Chinese (EUC)") },
    { QKBig5HKSCSStringEncoding, "BIG5-HKSCS", QT_TRANSLATE_NOOP("OrlixKit", "Traditional Chinese (Big 5 HKSCS)") },
    { QKISO2022KRStringEncoding, "ISO-2022-KR", QT_TRANSLATE_NOOP("OrlixKit", "Korean (ISO 2022-KR)") },
};

const EncodingInfo* infoFor(QKStringEncoding encoding)
{
    for (const auto& info : encodingTable) {
        if (info.encoding == encoding)
            return &info;
    }
    return nullptr;
}

// Closes the descriptor on every return path.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

enum class Direction { Decode, Encode };

// Runs a whole conversion. On an invalid or unrepresentable sequence: fails, or (lossy) writes `replacement` and
// skips one input unit: a byte when decoding, a UTF-16 character (one or two code units) when encoding.
std::optional<QByteArray> convert(
    Converter& converter, const QByteArray& input, Direction direction, bool lossy, const QByteArray& replacement)
{
    QByteArray output;
    output.resize(qMax<qsizetype>(64, input.size() * 2 + 16));
    size_t written = 0;
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());

    // One iconv call; with no input left it flushes the converter's state (a closing shift sequence).
    auto step = [&](bool flush) -> size_t {
        while (true) {
            char* out = output.data() + written;
            size_t outLeft = size_t(output.size()) - written;
            const size_t result = flush ? iconv(converter.handle(), nullptr, nullptr, &out, &outLeft)
                                        : iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
            written = size_t(out - output.data());
            if (result == size_t(-1) && errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            return result;
        }
    };

    while (inLeft > 0) {
        if (step(false) != size_t(-1))
            continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end of the input.
        if (!lossy)
            return std::nullopt;
        size_t skip = 1;
        if (direction == Direction::Encode) {
            skip = 2;
            if (inLeft >= 4) {
                const char16_t first = qFromLittleEndian<char16_t>(in);
                const char16_t second = qFromLittleEndian<char16_t>(in + 2);
                if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second))
                    skip = 4;
            }
            // A stateful encoding returns to its initial state before the plain replacement.
            step(true);
        }
        skip = qMin(skip, inLeft);
        in += skip;
        inLeft -= skip;
        if (size_t(output.size()) - written < size_t(replacement.size()))
            output.resize(qsizetype(written) + replacement.size() + output.size());
        memcpy(output.data() + written, replacement.constData(), size_t(replacement.size()));
        written += size_t(replacement.size());
    }
    if (step(true) == size_t(-1) && !lossy)
        return std::nullopt;
    output.resize(qsizetype(written));
    return output;
}

QByteArray utf16LittleEndian(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<char16_t>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString fromUtf16LittleEndian(const QByteArray& bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar* data = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        data[i] = QChar(qFromLittleEndian<char16_t>(bytes.constData() + 2 * i));
    return text;
}

bool isUnicodeWithMark(QKStringEncoding encoding)
{
    return encoding == QKUnicodeStringEncoding || encoding == QKUTF32StringEncoding;
}

} // namespace

QList<QKStringEncoding> availableStringEncodings()
{
    static const QList<QKStringEncoding> available = [] {
        QList<QKStringEncoding> list;
        for (const auto& info : encodingTable) {
            Converter probe(info.iconvName, "UTF-16LE");
            if (probe.valid())
                list << info.encoding;
        }
        return list;
    }();
    return available;
}

bool isAvailableStringEncoding(QKStringEncoding encoding)
{
    return availableStringEncodings().contains(encoding);
}

QString localizedNameOfStringEncoding(QKStringEncoding encoding)
{
    const EncodingInfo* info = infoFor(encoding);
    return info ? QCoreApplication::translate("OrlixKit", info->name) : QString();
}

QKStringEncoding defaultCStringEncoding()
{
    return QKWindowsCP1252StringEncoding;
}

std::optional<QString> stringWithDataEncoding(const QByteArray& data, QKStringEncoding encoding, bool lossy)
{
    const EncodingInfo* info = infoFor(encoding);
    if (!info)
        return std::nullopt;
    QByteArray input = data;
    // A UTF-8 byte-order mark is no character of the text; iconv keeps it.
    if (encoding == QKUTF8StringEncoding && input.startsWith("\xEF\xBB\xBF"))
        input.remove(0, 3);
    Converter converter("UTF-16LE", info->iconvName);
    if (!converter.valid())
        return std::nullopt;
    const auto output = convert(converter, input, Direction::Decode, lossy, QByteArray("\xFD\xFF", 2));
    if (!output)
        return std::nullopt;
    QString text = fromUtf16LittleEndian(*output);
    // The explicit-order encodings keep a byte-order mark as U+FEFF; it is no part of the text either.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::optional<QByteArray> dataUsingEncodingAllowLossyConversion(
    const QString& text, QKStringEncoding encoding, bool allowLossyConversion)
{
    const EncodingInfo* info = infoFor(encoding);
    if (!info)
        return std::nullopt;
    QByteArray replacement("?");
    if (allowLossyConversion) {
        Converter questionMark(info->iconvName, "ASCII");
        if (!questionMark.valid())
            return std::nullopt;
        auto converted = convert(questionMark, QByteArray("?"), Direction::Encode, false, QByteArray());
        if (!converted)
            return std::nullopt;
        replacement = *converted;
        // The replacement of a marked Unicode encoding must not carry its own mark.
        if (isUnicodeWithMark(encoding)) {
            const qsizetype unit = encoding == QKUnicodeStringEncoding ? 2 : 4;
            replacement = replacement.right(unit);
        }
    }
    Converter converter(info->iconvName, "UTF-16LE");
    if (!converter.valid())
        return std::nullopt;
    return convert(converter, utf16LittleEndian(text), Direction::Encode, allowLossyConversion, replacement);
}

bool canBeConvertedToEncoding(const QString& text, QKStringEncoding encoding)
{
    return dataUsingEncodingAllowLossyConversion(text, encoding, false).has_value();
}

qsizetype lengthOfBytesUsingEncoding(const QString& text, QKStringEncoding encoding)
{
    QKStringEncoding counted = encoding;
    if (encoding == QKUnicodeStringEncoding)
        counted = QKUTF16BigEndianStringEncoding;
    else if (encoding == QKUTF32StringEncoding)
        counted = QKUTF32BigEndianStringEncoding;
    const auto data = dataUsingEncodingAllowLossyConversion(text, counted, true);
    return data ? data->size() : 0;
}

QString stringWithDataUsedEncoding(const QByteArray& data, QKStringEncoding* usedEncoding)
{
    auto decodeAs = [&](QKStringEncoding encoding, bool lossy) -> std::optional<QString> {
        auto text = stringWithDataEncoding(data, encoding, lossy);
        if (text && usedEncoding)
            *usedEncoding = encoding;
        return text;
    };
    std::optional<QString> text;
    if (data.startsWith("\xEF\xBB\xBF"))
        text = decodeAs(QKUTF8StringEncoding, true);
    else if (data.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) || data.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        text = decodeAs(QKUTF32StringEncoding, true);
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        text = decodeAs(QKUnicodeStringEncoding, true);
    if (!text)
        text = decodeAs(QKUTF8StringEncoding, false);
    if (!text)
        text = decodeAs(defaultCStringEncoding(), true);
    return text.value_or(QString());
}

} // namespace QKStringEncodings
