// Separated values (imported text files). The first byte picks the separator; the rest is the text. Rows read, written
// back with the writer and read again must be the rows read first, unless a value holds a curved quote: the reader
// takes those as quote marks while the field form, written for other programs, leaves them undoubled.

#include "FuzzSupport.h"

#include "foundation/QKSeparatedValues.h"

using namespace QKNSStringAdditions;

namespace {

// Rows of one empty value are blank lines: the reader skips them at the start and a trailing one leaves no trace in
// the written text, so they are left out of the comparison.
QList<QStringList> withoutBlankRows(const QList<QStringList>& rows)
{
    QList<QStringList> kept;
    for (const QStringList& row : rows) {
        if (!(row.size() == 1 && row.first().isEmpty()))
            kept << row;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::Input input { data, size };
    static const QChar separators[] = { u',', u';', u'\t', u'|' };
    const QChar separator = separators[input.takeByte() % 4];
    const QString text = QString::fromUtf8(input.rest());

    const QList<QStringList> rows = separatedValuesWithValueSeparator(text, separator);
    for (const QKTextRange& range : separatedValuesLineRangesWithValueSeparator(text, separator)) {
        LW_FUZZ_CHECK(range.location >= 0 && range.length >= 0 && range.end() <= text.size());
        separatedValuesLineComponentsInRangeValueSeparator(text, range, separator);
    }
    for (const QKTextRange& range : lineRanges(text))
        LW_FUZZ_CHECK(range.location >= 0 && range.length > 0 && range.end() <= text.size());
    separatedValuesWithValueSeparatorValueNames(text, separator, std::nullopt);

    for (const QStringList& row : rows) {
        for (const QString& value : row) {
            if (value.contains(QChar(0x201C)) || value.contains(QChar(0x201D)))
                return 0;
        }
    }
    const QString written
        = stringWithLinesWithComponentsFieldDelimiterLineDelimiter(rows, QString(separator), QStringLiteral("\n"));
    const QList<QStringList> again = separatedValuesWithValueSeparator(written, separator);
    LW_FUZZ_CHECK(withoutBlankRows(again) == withoutBlankRows(rows));
    return 0;
}
