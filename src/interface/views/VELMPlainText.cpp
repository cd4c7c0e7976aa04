/*
 * Escapes only what Qt would interpret, so plain strings come back unchanged.
 */
#include "interface/views/VELMPlainText.h"

#include <QTextDocument>

namespace VELMPlainText {

QString markup(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

QString windowTitle(const QString& text)
{
    QString title = text;
    // Qt shows a doubled "[*][*]" as one literal "[*]".
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace VELMPlainText
