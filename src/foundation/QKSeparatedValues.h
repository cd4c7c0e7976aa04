#pragma once

#include "foundation/QKTextRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// Delimited text (tab- or comma-separated values) in both directions: reading a file's rows and values, and writing
// rows with each field quoted where it must be.
//
// Reading: the straight double quote and the curved quotes U+201C and U+201D are all quote marks. A quote mark
// outside quotes starts a quoted stretch anywhere in a value (it is dropped); inside quotes, two marks in a row give
// one mark, and one mark ends the stretch. Separators and line breaks inside quotes belong to the value. Every line
// break (CR or LF) outside quotes ends a row, so the LF of a CR LF pair and an empty line each give a row with one
// empty value; line breaks at the very start of the text are skipped. Text after a closing quote joins the value.
// Where a quote mark may open quoted text. Anywhere is the rule of the program's own files; AtFieldStart is the rule
// of outside files, where a mark inside a value («12" pipe») is a character of it: opened there, the quotes would
// swallow every later separator and row.
enum class QKQuoteRule { Anywhere, AtFieldStart };

namespace QKNSStringAdditions {

QList<QStringList> separatedValuesWithValueSeparator(const QString& text, QChar separator);
QList<QStringList> separatedValuesWithValueSeparator(const QString& text, QChar separator, QKQuoteRule rule);
// The ranges of the rows, each with the line break that ends it.
QList<QKTextRange> separatedValuesLineRangesWithValueSeparator(const QString& text, QChar separator = QChar());
// The values of the one row that starts in `range` (line breaks at its start skipped); empty when the range reaches
// past the end of the text.
QStringList separatedValuesLineComponentsInRangeValueSeparator(const QString& text, QKTextRange range, QChar separator);
QStringList separatedValuesLineComponentsWithValueSeparator(const QString& text, QChar separator);
// One map per row from each name to the row's value at the same position; without names the first row's values are
// the names (and that row gives a map of its own too). Rows holding nothing (an empty line, the LF of a CR LF pair)
// are skipped; any other row whose number of values differs from the number of names makes the whole result empty.
QList<QVariantMap> separatedValuesWithValueSeparatorValueNames(
    const QString& text, QChar separator, const std::optional<QStringList>& valueNames);

// The text as one field of delimited text: double quotes doubled, and the whole between double quotes when it held a
// double quote or holds the delimiter, a line feed or a carriage return.
QString stringByFormattingAsDataFieldWithDelimiter(const QString& text, const QString& delimiter);
// The values joined with the delimiter, each text in its field form; a value that is not a text gives an empty field.
QString stringWithLineComponentsFieldDelimiter(const QVariantList& values, const QString& fieldDelimiter);
QString stringWithLineComponentsFieldDelimiter(const QStringList& values, const QString& fieldDelimiter);
// The rows joined with the line delimiter; nothing follows the last row.
QString stringWithLinesWithComponentsFieldDelimiterLineDelimiter(
    const QList<QVariantList>& rows, const QString& fieldDelimiter, const QString& lineDelimiter);
QString stringWithLinesWithComponentsFieldDelimiterLineDelimiter(
    const QList<QStringList>& rows, const QString& fieldDelimiter, const QString& lineDelimiter);

// The text's lines, each with its terminator (LF, CR, CR LF, U+0085, U+2028 or U+2029), or without it.
QList<QKTextRange> lineRanges(const QString& text);
QList<QKTextRange> lineRangesWithoutLineTerminators(const QString& text);

} // namespace QKNSStringAdditions
