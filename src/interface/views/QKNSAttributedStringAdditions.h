#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <memory>

// Formatted text of the kit's messages and lists. An attributed string is a QTextDocument here.

// A document that never fetches anything: images, style sheets and links of an HTML fragment that point elsewhere
// (files, the network) load as nothing, so a message cannot reach outside the program.
class QKLocalTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

namespace QKComboBoxCellAdditions {

// The text in blue, underlined, with the link to the URL.
std::unique_ptr<QTextDocument> attributedStringWithLinkForURL(const QString& text, const QUrl& url);
// An HTML fragment read under the kit's head (the system font at the size); null when it cannot be read.
std::unique_ptr<QTextDocument> attributedStringWithHTMLStringFontSize(const QString& html, float fontSize);
// A text table of the rows (each a list of cells; the first row gives the column count) with a 1-point border
// when a border colour is given. An empty list gives an empty document.
std::unique_ptr<QTextDocument> tableAttributedStringWithRows(
    const QList<QStringList>& rows, const QColor& backgroundColor, const QColor& borderColor);
// The text with the characters of `set` cut from both ends (formats kept); only such characters give "".
QString attributedStringByTrimmingCharactersInSet(const QString& text, const QString& set);
// The first value of a character format property from the start of the document; an invalid QVariant when none.
QVariant attribute(const QTextDocument& text, int property);
// Every run of the document moved to the family (keeping size and weight).
void substituteFontFamily(QTextDocument& text, const QString& family);

} // namespace QKComboBoxCellAdditions

// Bold faces of the last 21 fonts asked for, oldest first.
class QKBoldFontCache {
public:
    static QFont cachedBoldFontForFont(const QFont& font);
    static QList<QFont> cachedSourceFonts();
    static void clear();
};

namespace QKNSFontAdditions {

// The font itself when it has the bold trait, else its bold face.
QFont boldFace(const QFont& font);
// A font whose digits all take the same width. Qt 6.4 has no font features, so a family whose digits are
// proportional is replaced by a family of the same style whose digits are tabular; one with tabular digits stays.
QFont fontWithMonospacedDigits(const QFont& font);
// Whether the family's ten digits have one advance.
bool hasTabularDigits(const QFont& font);
// The font at the size; the font itself when it already has it.
QFont QKfontWithSize(const QFont& font, double size);
// The stand-ins for the platform's named fonts.
QFont systemFontOfSize(double size);
QFont boldSystemFontOfSize(double size);

} // namespace QKNSFontAdditions
