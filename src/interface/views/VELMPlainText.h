#pragma once

#include <QLabel>
#include <QString>

// What a person typed or a file or another computer brought (an account's name, a payee, a currency's symbol, a
// file's name, a peer's name) is shown as it stands. Qt reads a label's or a tool tip's text that looks like markup as
// markup, so an account named "<b>Big</b> Checking" would be shown as a bold "Big" and " Checking"; and it reads
// "[*]" in a window title as the place of the modified mark.
namespace VELMPlainText {

// Makes the label show every text it is given as it stands; answers the label, so it can wrap the label's making.
template <typename Label> Label* label(Label* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

// For places that have no plain format of their own (tool tips, a message box's informative text): text that may be
// read as markup becomes markup that shows it as it stands; any other text stays as it is.
QString markup(const QString& text);

// A window title showing the text as it stands.
QString windowTitle(const QString& text);

} // namespace VELMPlainText
