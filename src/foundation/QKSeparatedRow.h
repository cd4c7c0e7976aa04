#pragma once

#include "foundation/QKSeparatedValues.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The one walk through a row of delimited text (see QKSeparatedValues.h for its quote rules), for readers that keep
// where rows start and make a row's values only when they are asked for.
namespace QKNSStringAdditions {

inline bool isSeparatedValuesQuoteMark(QChar c)
{
    return c == QChar(0x22) || c == QChar(0x201C) || c == QChar(0x201D);
}

// Walks the row that starts at `i`, up to `end`. Each character that belongs to a value goes to
// `sink.character(position)` by its position in the text, each end of a value to `sink.endField()`; `i` is left after
// the line break that ended the row, or at `end`.
template <typename Sink>
void walkSeparatedRow(const QString& text, qsizetype& i, qsizetype end, QChar separator, QKQuoteRule rule, Sink& sink)
{
    bool quoted = false;
    bool fieldStarted = false;
    while (i < end) {
        const QChar c = text.at(i);
        const bool atFieldStart = !fieldStarted;
        fieldStarted = true;
        if (c == QChar(0x0A) || c == QChar(0x0D)) {
            ++i;
            if (!quoted)
                break;
            sink.character(i - 1);
        } else if (isSeparatedValuesQuoteMark(c)) {
            if (!quoted && rule == QKQuoteRule::AtFieldStart && !atFieldStart) {
                sink.character(i++);
            } else if (!quoted) {
                quoted = true;
                ++i;
            } else if (i == end - 1) {
                ++i;
            } else if (isSeparatedValuesQuoteMark(text.at(i + 1))) {
                sink.character(i + 1);
                i += 2;
            } else {
                quoted = false;
                ++i;
            }
        } else if (c == separator) {
            ++i;
            if (quoted) {
                sink.character(i - 1);
            } else {
                sink.endField();
                fieldStarted = false;
            }
        } else {
            sink.character(i++);
        }
    }
    sink.endField();
}

// The values of a walked row (or only the one at `wanted`), each made from the runs of the text it covers: an
// unquoted value is one run, so it costs one copy. An empty value is the empty text, never a null one.
struct QKSeparatedRowValues {
    explicit QKSeparatedRowValues(const QString& text, qsizetype wanted = -1)
        : text(text)
        , wanted(wanted)
    {
    }

    const QString& text;
    qsizetype wanted;
    QStringList values;
    qsizetype field = 0;
    QString value;
    qsizetype runStart = -1;
    qsizetype runEnd = -1;

    void character(qsizetype at)
    {
        if (wanted >= 0 && field != wanted)
            return;
        if (at == runEnd) {
            ++runEnd;
            return;
        }
        if (runStart >= 0)
            value += QStringView(text).mid(runStart, runEnd - runStart);
        runStart = at;
        runEnd = at + 1;
    }
    void endField()
    {
        if (wanted < 0 || field == wanted) {
            if (runStart >= 0 && value.isEmpty())
                value = text.mid(runStart, runEnd - runStart);
            else if (runStart >= 0)
                value += QStringView(text).mid(runStart, runEnd - runStart);
            values << (value.isNull() ? QStringLiteral("") : value);
        }
        ++field;
        value = QString();
        runStart = runEnd = -1;
    }
};

} // namespace QKNSStringAdditions
