#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <memory>

class QPainter;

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
// A document ready for tableCellAttributedStringWithString: empty, remembering the table's column count and colours.
std::unique_ptr<QTextDocument> tableAttributedStringWithNumberOfColumns(
    int columns, const QColor& backgroundColor, const QColor& borderColor);
// Puts the text into the cell at (row, column) of the document's table, with the cell's own colours and a 1-point
// border when a border colour is given. The table is made on the first cell (with the column count and colours
// the document remembers) and grows to reach the cell; a missing text gives an empty cell.
void tableCellAttributedStringWithString(QTextDocument& table, const QString& text, const QColor& backgroundColor,
    const QColor& borderColor, int column, int row);
// Draws the text laid out in the rect's size with its top left corner at the rect's origin, clipped to the rect.
void drawTranslatedFromOriginInRect(QPainter* painter, const QTextDocument& text, const QRectF& rect);
// The text with the characters of `set` cut from both ends (formats kept); only such characters give "".
QString attributedStringByTrimmingCharactersInSet(const QString& text, const QString& set);
// The first value of a character format property from the start of the document; an invalid QVariant when none.
QVariant attribute(const QTextDocument& text, int property);
// Every run of the document moved to the family (keeping size and weight); runs without a font take the family at
// 13 points.
void substituteFontFamily(QTextDocument& text, const QString& family);
// A copy of the document with substituteFontFamily applied; the original is left as it was.
std::unique_ptr<QTextDocument> attributedStringBySubstitutingFontFamily(const QTextDocument& text, const QString& family);
// Sets a character format property over the whole document, keeping the other properties; an invalid value removes
// it where present.
void replaceAttribute(QTextDocument& text, int property, const QVariant& value);
// Every run that has a font gets the font's bold face (through QKBoldFontCache).
void boldFace(QTextDocument& text);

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
// The font with proportional digits where it can be made. Qt 6.4 cannot switch a font's digit spacing, and the
// families installed here set digits tabular, so the font comes back as it is.
QFont fontWithProportionalDigits(const QFont& font);
// How far below the baseline (positive downwards) custom drawing puts an underline so that it sits where the text
// layout of the same font would put it.
double adjustedUnderlinePosition(const QFont& font);
// The stand-ins for the platform's named fonts.
QFont systemFontOfSize(double size);
QFont boldSystemFontOfSize(double size);
QFont messageFontOfSize(double size);
QFont titleBarFontOfSize(double size);
// The user's font (the application's general font) at the size, in its bold face.
QFont boldUserFontOfSize(double size);

} // namespace QKNSFontAdditions
