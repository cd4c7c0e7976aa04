/*
 * Builds, edits and draws rich text held in text documents, and chooses the fonts for it. The
 * builders return QKLocalTextDocument objects, which load no outside resource, and localCopy keeps
 * that rule for copies. Changes to character formats pass through forEachRun and alter the
 * caller's document in place. A table is made in two steps: the document first carries its column
 * count and colours as properties, and the first cell written creates the table from them. Bold
 * text takes its fonts from QKBoldFontCache, whose one list is shared by all callers.
 */
#include "interface/views/QKNSAttributedStringAdditions.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

// Answers an invalid value whatever the URL, so an image or style sheet named in HTML is not read
// from disk or network.
QVariant QKLocalTextDocument::loadResource(int, const QUrl&)
{
    return QVariant();
}

namespace {

// Only a family counts as a font here: a run that sets just a size or a weight answers false.
bool hasFont(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily);
}

// Rewrites the format of every run, start to end. The changes are gathered first and applied afterwards, because
// setting a format can merge or split the fragments being walked.
template <class Change>
void forEachRun(QTextDocument& text, Change change)
{
    if (text.isEmpty())
        return;
    QList<std::pair<QTextCursor, QTextCharFormat>> changes;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            change(format);
            QTextCursor cursor(&text);
            cursor.setPosition(fragment.position());
            // KeepAnchor selects the whole run: a fragment of 5 characters at position 10 gives
            // the selection 10 to 15.
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            changes.append({ cursor, format });
        }
    }
    // setCharFormat replaces the whole format. Merging would leave in place a property that the
    // change had cleared.
    for (auto& [cursor, format] : changes)
        cursor.setCharFormat(format);
}

// A copy that keeps the kit's rule of loading nothing from outside (QTextDocument::clone would make a plain one).
std::unique_ptr<QTextDocument> localCopy(const QTextDocument& text)
{
    auto copy = std::make_unique<QKLocalTextDocument>();
    // The inserted fragment does not carry the document-wide font and margin, so they are copied
    // separately; without them the copy would be laid out differently.
    copy->setDefaultFont(text.defaultFont());
    copy->setDocumentMargin(text.documentMargin());
    QTextCursor(copy.get()).insertFragment(QTextDocumentFragment(&text));
    return copy;
}

// Dynamic properties that hold the table's settings on a still empty document until its first cell
// is written.
const char* const tableColumnsKey = "QKTableColumns";
const char* const tableBackgroundKey = "QKTableBackground";
const char* const tableBorderKey = "QKTableBorder";

// Looks only at the direct children of the root frame, so a table nested in another is not found.
// Null tells the cell writer that it has to create the table.
QTextTable* firstTable(QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

// A table and its cells take their colours the same way: a given border colour brings a 1-point solid border.
template <class Format>
void setColours(Format& format, const QColor& background, const QColor& border)
{
    // An invalid colour leaves the format as it was, so a cell written again without colours keeps
    // its earlier ones.
    if (background.isValid())
        format.setBackground(background);
    if (border.isValid()) {
        format.setBorderBrush(border);
        format.setBorder(1.0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    }
}

} // namespace

namespace QKComboBoxCellAdditions {

std::unique_ptr<QTextDocument> attributedStringWithLinkForURL(const QString& text, const QUrl& url)
{
    auto document = std::make_unique<QKLocalTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setForeground(QColor(Qt::blue));
    format.setFontUnderline(true);
    format.setAnchor(true);
    format.setAnchorHref(url.toString());
    cursor.insertText(text, format);
    return document;
}

std::unique_ptr<QTextDocument> attributedStringWithHTMLStringFontSize(const QString& html, float fontSize)
{
    // The style goes in front of the caller's HTML, so body text with no size of its own takes the
    // given one: 12 is written as font-size:12.000000px.
    const QString head = QString::asprintf("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
                                           "/></head><style>body {font-family: -apple-system, system-ui, \"Helvetica "
                                           "Neue\", \"Lucida Grande\"; font-size:%fpx; line-height:normal;}</style>",
        static_cast<double>(fontSize));
    auto document = std::make_unique<QKLocalTextDocument>();
    document->setDefaultFont(QKNSFontAdditions::systemFontOfSize(fontSize));
    document->setHtml(head + QStringLiteral("\n\n") + html);
    return document;
}

std::unique_ptr<QTextDocument> tableAttributedStringWithNumberOfColumns(
    int columns, const QColor& backgroundColor, const QColor& borderColor)
{
    auto document = std::make_unique<QKLocalTextDocument>();
    // No table exists yet after this call. A count below 1 is stored as 1.
    document->setProperty(tableColumnsKey, std::max(columns, 1));
    document->setProperty(tableBackgroundKey, backgroundColor);
    document->setProperty(tableBorderKey, borderColor);
    return document;
}

void tableCellAttributedStringWithString(QTextDocument& document, const QString& text, const QColor& backgroundColor,
    const QColor& borderColor, int column, int row)
{
    if (column < 0 || row < 0)
        return;
    QTextTable* table = firstTable(document);
    if (!table) {
        // A document without these properties starts from one column and no colours.
        const QVariant columns = document.property(tableColumnsKey);
        const QColor background = document.property(tableBackgroundKey).value<QColor>();
        const QColor border = document.property(tableBorderKey).value<QColor>();
        QTextTableFormat format;
        // A new table format has a border by default; it is cleared here, and setColours brings
        // one back only for a valid border colour.
        format.setBorder(0);
        setColours(format, background, border);
        format.setCellSpacing(0);
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        // The table starts just large enough for this cell: with 3 stored columns, a first cell at
        // column 1, row 2 makes 3 rows by 3 columns, and one at column 4 makes 5 columns.
        table = cursor.insertTable(row + 1, std::max(columns.isValid() ? columns.toInt() : 1, column + 1), format);
    }
    // cellAt gives an invalid cell outside the table, so the table grows first: with 2 rows,
    // writing to row 4 appends 3.
    if (table->rows() <= row)
        table->appendRows(row + 1 - table->rows());
    if (table->columns() <= column)
        table->appendColumns(column + 1 - table->columns());
    QTextTableCell cell = table->cellAt(row, column);
    QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
    setColours(cellFormat, backgroundColor, borderColor);
    cell.setFormat(cellFormat);
    QTextCursor cursor = cell.firstCursorPosition();
    // Selecting the cell's present content makes insertText replace it, so writing a cell twice
    // keeps only the last text.
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

std::unique_ptr<QTextDocument> tableAttributedStringWithRows(
    const QList<QStringList>& rows, const QColor& backgroundColor, const QColor& borderColor)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return std::make_unique<QKLocalTextDocument>();
    // The first row sets the column count. A longer row further down widens the table as its cells
    // are written; a shorter one leaves its last cells blank.
    auto document = tableAttributedStringWithNumberOfColumns(
        static_cast<int>(rows.first().size()), backgroundColor, borderColor);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            tableCellAttributedStringWithString(*document, rows[r][c], backgroundColor, borderColor, c, r);
    }
    return document;
}

void drawTranslatedFromOriginInRect(QPainter* painter, const QTextDocument& text, const QRectF& rect)
{
    if (!painter)
        return;
    // Setting the text width changes a document's layout, so this is done on a copy and the
    // caller's document stays untouched.
    auto laidOut = localCopy(text);
    laidOut->setTextWidth(rect.width());
    painter->save();
    painter->translate(rect.topLeft());
    // The clip rectangle is in the document's own coordinates, hence its origin at 0,0 after the
    // translation. Text that wraps below the height of rect is cut off.
    laidOut->drawContents(painter, QRectF(QPointF(0, 0), rect.size()));
    painter->restore();
}

QString attributedStringByTrimmingCharactersInSet(const QString& text, const QString& set)
{
    if (set.isEmpty() || text.isEmpty())
        return text;
    qsizetype last = text.size() - 1;
    while (last >= 0 && set.contains(text[last]))
        --last;
    // Past this point text[last] is known to lie outside the set, which is what stops the next
    // loop without a bounds check.
    if (last < 0)
        return QString(QStringLiteral(""));
    qsizetype first = 0;
    while (set.contains(text[first]))
        ++first;
    // For "  ab " and a set holding the space, last ends at 3 and first at 2, so 2 characters are
    // taken: "ab".
    return text.mid(first, last - first + 1);
}

QVariant attribute(const QTextDocument& text, int property)
{
    // The first run in document order that has the property decides, even if later runs hold other
    // values. An invalid QVariant means that no run has it.
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(property))
                return format.property(property);
        }
    }
    return QVariant();
}

void substituteFontFamily(QTextDocument& text, const QString& family)
{
    const QFont fallback(family, 13);
    forEachRun(text, [&](QTextCharFormat& format) {
        // A run with a font keeps its size, weight and slant and changes family only; a run
        // without one gets the new family at 13 points.
        QFont font = hasFont(format) ? format.font() : fallback;
        font.setFamilies({ family });
        format.setFont(font);
    });
}

std::unique_ptr<QTextDocument> attributedStringBySubstitutingFontFamily(const QTextDocument& text, const QString& family)
{
    auto copy = localCopy(text);
    substituteFontFamily(*copy, family);
    return copy;
}

void replaceAttribute(QTextDocument& text, int property, const QVariant& value)
{
    // An invalid value means removal: the property is cleared from each run instead of being set.
    forEachRun(text, [&](QTextCharFormat& format) {
        if (value.isValid())
            format.setProperty(property, value);
        else
            format.clearProperty(property);
    });
}

void boldFace(QTextDocument& text)
{
    forEachRun(text, [](QTextCharFormat& format) {
        // Text that relies on the document's default font has no family in its runs and is left as
        // it is.
        if (hasFont(format))
            format.setFont(QKBoldFontCache::cachedBoldFontForFont(format.font()));
    });
}

} // namespace QKComboBoxCellAdditions

namespace {

// Parallel lists: bolds[i] is the bold face of sources[i]. Every append, move and removal must be
// made on both, or fonts get paired with the wrong bold.
struct BoldPairs {
    QList<QFont> sources;
    QList<QFont> bolds;
};

BoldPairs& boldPairs()
{
    static BoldPairs pairs;
    return pairs;
}

} // namespace

QFont QKBoldFontCache::cachedBoldFontForFont(const QFont& font)
{
    BoldPairs& pairs = boldPairs();
    const qsizetype i = pairs.sources.indexOf(font);
    if (i >= 0) {
        // Taken before the move, after which i points at another pair.
        const QFont bold = pairs.bolds[i];
        // The most recent few stay where they are: reordering them would only churn the list.
        if (i <= 18) {
            // A hit goes to the end, away from the front where entries are dropped. In a full list
            // of 21, a hit at 18 moves to 20, while hits at 19 and 20 stay.
            pairs.sources.move(i, pairs.sources.size() - 1);
            pairs.bolds.move(i, pairs.bolds.size() - 1);
        }
        return bold;
    }
    const QFont bold = QKNSFontAdditions::boldFace(font);
    // Dropping the front pair before appending holds the cache at 21 pairs at most.
    if (pairs.sources.size() >= 21) {
        pairs.sources.removeFirst();
        pairs.bolds.removeFirst();
    }
    pairs.sources.append(font);
    pairs.bolds.append(bold);
    return bold;
}

QList<QFont> QKBoldFontCache::cachedSourceFonts()
{
    // The order is that of removal: the first font is the next to be dropped.
    return boldPairs().sources;
}

void QKBoldFontCache::clear()
{
    boldPairs() = BoldPairs();
}

namespace QKNSFontAdditions {

QFont boldFace(const QFont& font)
{
    // bold() is already true for weights above Medium, so a demi-bold font comes back unchanged,
    // not raised to Bold.
    if (font.bold())
        return font;
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}

bool hasTabularDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        // The small tolerance absorbs rounding in the fractional advances.
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(digit)) - zero) > 0.01)
            return false;
    }
    return true;
}

QFont fontWithMonospacedDigits(const QFont& font)
{
    if (hasTabularDigits(font))
        return font;
    // The stand-ins of the platform's fonts both have tabular digits.
    for (const char* family : { "Liberation Sans", "DejaVu Sans" }) {
        QFont candidate = font;
        candidate.setFamilies({ QString::fromLatin1(family) });
        // Qt quietly substitutes another font for a family that is not installed, so measuring the
        // digits alone could accept a candidate that is not really there.
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)) && hasTabularDigits(candidate))
            return candidate;
    }
    return font;
}

QFont QKfontWithSize(const QFont& font, double size)
{
    // A font sized in pixels reports a point size of -1, so a positive size turns it into a
    // point-sized one. A size of 0 or less changes nothing.
    if (font.pointSizeF() == size)
        return font;
    QFont sized = font;
    if (size > 0)
        sized.setPointSizeF(size);
    return sized;
}

QFont fontWithProportionalDigits(const QFont& font)
{
    return font;
}

double adjustedUnderlinePosition(const QFont& font)
{
    // The layout may put the baseline lower than the font's ascent (leading, fallback fonts): the underline moves
    // with it.
    QTextLayout layout(QStringLiteral("x"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetricsF metrics(font);
    // With an underline position of 1.5, a line ascent of 14 and a font ascent of 12, the result
    // is 3.5.
    return metrics.underlinePos() + (line.isValid() ? line.ascent() - metrics.ascent() : 0.0);
}

QFont systemFontOfSize(double size)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // Sizes of 0 or less mean 13 points, also for the bold, message and title bar fonts built on
    // this one.
    font.setPointSizeF(size > 0 ? size : 13.0);
    return font;
}

QFont boldSystemFontOfSize(double size)
{
    return boldFace(systemFontOfSize(size));
}

QFont messageFontOfSize(double size)
{
    return systemFontOfSize(size);
}

QFont titleBarFontOfSize(double size)
{
    return systemFontOfSize(size);
}

QFont boldUserFontOfSize(double size)
{
    QFont font = QGuiApplication::font();
    // Unlike systemFontOfSize, a size of 0 or less keeps the application font's own size.
    if (size > 0)
        font.setPointSizeF(size);
    return boldFace(font);
}

} // namespace QKNSFontAdditions
