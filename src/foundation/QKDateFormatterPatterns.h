#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

// Date-format patterns in the Unicode date-field notation (letters such as d, M, y, E, H, a; text in single quotes;
// "''" for a quote), the form every stored or exchanged pattern of the system takes. QLocale describes its formats in
// Qt's own notation; these functions translate them and do the writing and reading that the date formatter needs.
namespace QKDateFormatterPatterns {

// One element of a pattern: a field (a letter repeated count times) or literal text.
struct Token {
    QChar letter; // null for literal text
    int count = 0;
    QString literal;

    bool isField() const { return !letter.isNull(); }
};

QList<Token> tokenize(const QString& pattern);

// The pattern of a token list; literal letters and quotes are quoted.
QString patternFromTokens(const QList<Token>& tokens);

// The Unicode pattern for a Qt format string (as QLocale::dateFormat answers it).
QString patternFromQtFormat(const QString& qtFormat);

// The pattern without its first field of the letter, and without the spaces and punctuation that joined it to its
// neighbour ("EEEE, MMMM d, y" without E is "MMMM d, y").
QString patternWithoutField(const QString& pattern, QChar letter);

// The date as text by the pattern, with the names of the locale; the fields are those of the date in the zone, or in
// the system time zone when none is given.
QString format(const QDateTime& date, const QString& pattern, const QLocale& locale,
    const std::optional<QTimeZone>& zone = std::nullopt);

// Reads a text that must match the whole pattern. Missing fields take those of 1 January 2000, 00:00:00 (as the
// platform's formatter does); a two-digit year is placed in the hundred years that begin 80 years before today. An
// invalid QDateTime when the text does not match or names a day that does not exist.
QDateTime parse(const QString& text, const QString& pattern, const QLocale& locale,
    const std::optional<QTimeZone>& zone = std::nullopt);

} // namespace QKDateFormatterPatterns
