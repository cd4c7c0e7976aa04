// Text decoded from files of unknown encoding (imports, old documents). The first byte picks an encoding; the rest is
// the data. Decoding ends for every encoding; text decoded without loss encodes and decodes to itself, and a
// character set made from a text holds each of its characters.

#include "FuzzSupport.h"

#include "foundation/QKCharacterSet.h"
#include "foundation/QKStringEncodings.h"

namespace {

QString withoutLeadingMarks(QString text)
{
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::Input input { data, size };
    const uint8_t choice = input.takeByte();
    const QByteArray bytes = input.rest();

    static const QList<QKStringEncoding> encodings = QKStringEncodings::availableStringEncodings();
    const QKStringEncoding encoding = encodings.at(choice % encodings.size());

    QKStringEncoding used = 0;
    QKStringEncodings::stringWithDataUsedEncoding(bytes, &used);
    QKStringEncodings::stringWithDataEncoding(bytes, encoding, true);
    if (const std::optional<QString> text = QKStringEncodings::stringWithDataEncoding(bytes, encoding)) {
        QKStringEncodings::lengthOfBytesUsingEncoding(*text, encoding);
        QKStringEncodings::canBeConvertedToEncoding(*text, encoding);
        if (const std::optional<QByteArray> encoded
            = QKStringEncodings::dataUsingEncodingAllowLossyConversion(*text, encoding)) {
            const std::optional<QString> again = QKStringEncodings::stringWithDataEncoding(*encoded, encoding);
            LW_FUZZ_CHECK(again.has_value());
            // A U+FEFF that starts the text reads as a byte-order mark and is dropped, as every reader does.
            LW_FUZZ_CHECK(withoutLeadingMarks(*again) == withoutLeadingMarks(*text));
        }

        const QKCharacterSet set = QKCharacterSet::characterSetWithCharactersInString(*text);
        const QKCharacterSet inverted = set.invertedSet();
        QKCodePointReader reader(*text);
        for (qsizetype i = 0; i < text->size(); i += std::max<qsizetype>(reader.width, 1)) {
            const char32_t c = reader.at(i);
            LW_FUZZ_CHECK(set.longCharacterIsMember(c));
            LW_FUZZ_CHECK(!inverted.longCharacterIsMember(c));
        }
    }
    return 0;
}
