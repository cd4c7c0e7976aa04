// Links: lw_import_readers
#include "ImportResultCheck.h"

#include "foundation/QKSeparatedValues.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRTextImport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    importfuzz::quietLog();
    if (size < 4)
        return 0;
    // The first four bytes choose the column layout, the format and the rule; the rest is the file.
    static const int32_t codes[] = { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, -10, -20 };
    QList<int32_t> layout;
    for (int i = 0; i < 3; ++i) {
        layout << codes[data[i] % 16];
        layout << codes[data[i] / 16];
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const QString decoded = LGRImportSupport::decodeImportData(bytes, QKUTF8StringEncoding);
    LGRTextImport reader(decoded);
    // The line ends are made carriage returns in one pass; the library's replacements, one after another, say what
    // that pass must give.
    QString cleaned = decoded;
    cleaned.replace(QStringLiteral("\n\r"), QStringLiteral("\r"));
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    cleaned.replace(u'\n', u'\r');
    if (reader.dataString() != cleaned)
        importfuzz::fail("the line ends were made carriage returns otherwise than by replacing them");
    reader.setDataFormat(data[3] & 1 ? 10 : 0);
    // The line of an unclosed quote is one of the file's lines.
    if (const std::optional<qsizetype> line = reader.unclosedQuoteLine();
        line && (*line < 1 || *line > reader.dataString().count(u'\r') + 1))
        importfuzz::fail("an unclosed quote on a line the file does not have");
    // The rows are read one at a time from where a single walk found them start; they are the rows the whole text
    // gives read at once by the same quote rule, less those holding nothing, and the widest counts the columns.
    QList<QStringList> whole;
    int32_t widest = 0;
    for (const QStringList& row : QKNSStringAdditions::separatedValuesWithValueSeparator(
             reader.dataString(), reader.dataFormat() == 0 ? QChar(u',') : QChar(u'\t'), QKQuoteRule::AtFieldStart)) {
        if (std::any_of(row.begin(), row.end(), [](const QString& field) { return !field.isEmpty(); })) {
            whole << row;
            widest = std::max(widest, int32_t(row.size()));
        }
    }
    if (reader.lines() != whole || reader.widestRowFieldCount() != widest)
        importfuzz::fail("the rows read one at a time differ from the rows of the whole text");
    for (qsizetype r = 0; r < whole.size(); ++r)
        for (qsizetype c = 0; c <= whole.at(r).size(); ++c)
            if (reader.field(r, c) != whole.at(r).value(c, QStringLiteral("")))
                importfuzz::fail("a field read alone differs from its row's");
    reader.setSkipFirstRows(data[3] >> 5);
    reader.setDataLayout(layout);
    reader.setDateFormat(data[3] & 2 ? 12 : 0);
    reader.setEntryKindRuleEnabled(data[3] & 4);
    reader.setEntryKindRuleFieldIndex(1);
    reader.setEntryKindRuleValue(QStringLiteral("debit"));
    // A folded parent's amount is the sum of its lines by construction; the check holds it to that.
    importfuzz::checkResult(reader.parse());
    return 0;
}
