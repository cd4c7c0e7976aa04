#pragma once

// The text a label puts on screen, as a person reads it, for tests that look for it.

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace lwtest {

// The text with any markup read as markup.
inline QString plain(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// What a label puts on screen: its text read as markup only when the label reads markup.
inline QString shownText(const QLabel* label)
{
    return label->textFormat() == Qt::PlainText ? label->text() : plain(label->text());
}

} // namespace lwtest
