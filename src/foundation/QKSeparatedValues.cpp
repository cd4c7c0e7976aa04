#include "foundation/QKSeparatedValues.h"

#include "foundation/QKSeparatedRow.h"

namespace QKNSStringAdditions {

namespace {

bool isLineBreak(QChar c)
{
    return c == QChar(0x0A) || c == QChar(0x0D);
}

// Reads one row from `i` up to `end`: the row's values, or only its extent when `values` is null. Leaves `i` after
// the line break that ended the row, or at `end`.
void readRow(const QString& text, qsizetype& i, qsizetype end, QChar separator, QStringList* values,
    QKQuoteRule rule = QKQuoteRule::Anywhere)
{
    if (!values) {
        struct Extent {
            void character(qsizetype) { }
            void endField() { }
        } extent;
        walkSeparatedRow(text, i, end, separator, rule, extent);
        return;
    }
    QKSeparatedRowValues row(text);
    walkSeparatedRow(text, i, end, separator, rule, row);
    *values << row.values;
}

qsizetype skipLeadingLineBreaks(const QString& text, qsizetype i, qsizetype end)
{
    while (i < end && isLineBreak(text.at(i)))
        ++i;
    return i;
}

// The length of the line terminator at `i` (0 when there is none).
qsizetype terminatorLength(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == QChar(0x0D))
        return (i + 1 < text.size() && text.at(i + 1) == QChar(0x0A)) ? 2 : 1;
    if (c == QChar(0x0A) || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
        return 1;
    return 0;
}

QList<QKTextRange> lines(const QString& text, bool withTerminators)
{
    QList<QKTextRange> ranges;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype terminator = terminatorLength(text, i);
        if (terminator == 0) {
            ++i;
            continue;
        }
        ranges << QKTextRange { start, (withTerminators ? i + terminator : i) - start };
        i += terminator;
        start = i;
    }
    if (start < text.size())
        ranges << QKTextRange { start, text.size() - start };
    return ranges;
}

} // namespace

QList<QStringList> separatedValuesWithValueSeparator(const QString& text, QChar separator)
{
    return separatedValuesWithValueSeparator(text, separator, QKQuoteRule::Anywhere);
}

QList<QStringList> separatedValuesWithValueSeparator(const QString& text, QChar separator, QKQuoteRule rule)
{
    QList<QStringList> rows;
    qsizetype i = skipLeadingLineBreaks(text, 0, text.size());
    while (i < text.size()) {
        QStringList row;
        readRow(text, i, text.size(), separator, &row, rule);
        rows << row;
    }
    return rows;
}

QList<QKTextRange> separatedValuesLineRangesWithValueSeparator(const QString& text, QChar)
{
    QList<QKTextRange> ranges;
    qsizetype i = skipLeadingLineBreaks(text, 0, text.size());
    while (i < text.size()) {
        const qsizetype start = i;
        readRow(text, i, text.size(), QChar(), nullptr);
        ranges << QKTextRange { start, i - start };
    }
    return ranges;
}

QStringList separatedValuesLineComponentsInRangeValueSeparator(const QString& text, QKTextRange range, QChar separator)
{
    if (range.location < 0 || range.length < 0 || range.end() > text.size())
        return {};
    qsizetype i = skipLeadingLineBreaks(text, range.location, range.end());
    QStringList row;
    readRow(text, i, range.end(), separator, &row);
    return row;
}

QStringList separatedValuesLineComponentsWithValueSeparator(const QString& text, QChar separator)
{
    return separatedValuesLineComponentsInRangeValueSeparator(text, QKTextRange { 0, text.size() }, separator);
}

QList<QVariantMap> separatedValuesWithValueSeparatorValueNames(
    const QString& text, QChar separator, const std::optional<QStringList>& valueNames)
{
    if (valueNames && valueNames->isEmpty())
        return {};
    const QList<QKTextRange> ranges = separatedValuesLineRangesWithValueSeparator(text, separator);
    if (ranges.isEmpty())
        return {};
    const QStringList names = valueNames
        ? *valueNames
        : separatedValuesLineComponentsInRangeValueSeparator(text, ranges.first(), separator);
    if (names.isEmpty())
        return {};
    QList<QVariantMap> result;
    for (const QKTextRange& range : ranges) {
        const QStringList values = separatedValuesLineComponentsInRangeValueSeparator(text, range, separator);
        // A blank line, or the second half of a CR LF pair, is no row of data; counting it as one would empty the
        // result of every file with Windows line ends.
        if (values.size() == 1 && values.first().isEmpty())
            continue;
        if (values.size() != names.size())
            return {};
        QVariantMap row;
        for (qsizetype k = 0; k < names.size(); ++k)
            row.insert(names.at(k), values.at(k));
        result << row;
    }
    return result;
}

QString stringByFormattingAsDataFieldWithDelimiter(const QString& text, const QString& delimiter)
{
    const bool hadQuote = text.contains(QLatin1Char('"'));
    QString field = text;
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    if (hadQuote || (!delimiter.isEmpty() && text.contains(delimiter)) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + field + QLatin1Char('"');
    return text;
}

QString stringWithLineComponentsFieldDelimiter(const QVariantList& values, const QString& fieldDelimiter)
{
    QStringList fields;
    fields.reserve(values.size());
    for (const QVariant& value : values) {
        if (value.metaType().id() == QMetaType::QString)
            fields << stringByFormattingAsDataFieldWithDelimiter(value.toString(), fieldDelimiter);
        else
            fields << QString();
    }
    return fields.join(fieldDelimiter);
}

QString stringWithLineComponentsFieldDelimiter(const QStringList& values, const QString& fieldDelimiter)
{
    QStringList fields;
    fields.reserve(values.size());
    for (const QString& value : values)
        fields << stringByFormattingAsDataFieldWithDelimiter(value, fieldDelimiter);
    return fields.join(fieldDelimiter);
}

QString stringWithLinesWithComponentsFieldDelimiterLineDelimiter(
    const QList<QVariantList>& rows, const QString& fieldDelimiter, const QString& lineDelimiter)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QVariantList& row : rows)
        lines << stringWithLineComponentsFieldDelimiter(row, fieldDelimiter);
    return lines.join(lineDelimiter);
}

QString stringWithLinesWithComponentsFieldDelimiterLineDelimiter(
    const QList<QStringList>& rows, const QString& fieldDelimiter, const QString& lineDelimiter)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows)
        lines << stringWithLineComponentsFieldDelimiter(row, fieldDelimiter);
    return lines.join(lineDelimiter);
}

QList<QKTextRange> lineRanges(const QString& text)
{
    return lines(text, true);
}

QList<QKTextRange> lineRangesWithoutLineTerminators(const QString& text)
{
    return lines(text, false);
}

} // namespace QKNSStringAdditions
