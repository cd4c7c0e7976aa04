/*
 * Checks the rich-text helpers on real QTextDocument objects: building and growing tables, editing
 * the formats of existing runs and drawing into a rectangle, followed by derived fonts and the
 * ordering of files by path. The helpers in the unnamed namespace read the results back through
 * cursors, so the tests compare the text and formats a document ends up holding. The tests share
 * no state: each builds its own documents, image, fonts or list. Drawing goes into an image whose
 * pixels are then inspected, so no window is needed.
 */
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMUtilities.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

using namespace QKComboBoxCellAdditions;

namespace {

// Looks only at the direct children of the root frame, so a table nested inside a cell is not
// found. The document keeps ownership of the table, so the pointer must not outlive it. Without a
// table the result is nullptr, which is why the callers assert it before reading cells.
QTextTable* tableOf(QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    // In an empty cell the first and last positions are the same, so nothing is selected and the
    // result is an empty string.
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// "Rent" in a 12-point font, then " paid" with no font of its own.
std::unique_ptr<QTextDocument> twoRuns()
{
    auto text = std::make_unique<QKLocalTextDocument>();
    QTextCursor cursor(text.get());
    QTextCharFormat font;
    font.setFont(QFont("Liberation Sans", 12));
    cursor.insertText("Rent", font);
    // The empty format has to be passed explicitly: insertText without a format would carry on
    // with the font of "Rent", and there would be no run without a font to test.
    cursor.insertText(" paid", QTextCharFormat());
    return text;
}

QTextCharFormat formatAt(QTextDocument& text, int position)
{
    QTextCursor cursor(&text);
    // A cursor's charFormat describes the character before it, hence the step of one. In "Rent
    // paid", position 0 reads the "R" of the first run and position 6 the "a" of the second.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

TEST(TextTables, CellsLandWhereAskedAndTheTableGrows)
{
    auto document = tableAttributedStringWithNumberOfColumns(2, Qt::white, Qt::gray);
    EXPECT_TRUE(document->isEmpty());
    // The helper takes the column before the row, while cellAt and cellText take the row first:
    // "Amount" is put at 1, 0 and read back at 0, 1.
    tableCellAttributedStringWithString(*document, "Payee", Qt::yellow, Qt::black, 0, 0);
    tableCellAttributedStringWithString(*document, "Amount", QColor(), QColor(), 1, 0);
    tableCellAttributedStringWithString(*document, "12.50", QColor(), QColor(), 2, 1); // past the last column
    tableCellAttributedStringWithString(*document, QString(), QColor(), QColor(), 0, 1);
    tableCellAttributedStringWithString(*document, "Payee!", Qt::yellow, Qt::black, 0, 0); // replaces, not appends
    QTextTable* table = tableOf(*document);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(cellText(table, 0, 0), "Payee!");
    EXPECT_EQ(cellText(table, 0, 1), "Amount");
    EXPECT_EQ(cellText(table, 1, 2), "12.50");
    EXPECT_EQ(cellText(table, 1, 0), "");
    const QTextTableCellFormat first = table->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(first.background().color(), QColor(Qt::yellow));
    EXPECT_EQ(first.topBorderBrush().color(), QColor(Qt::black));
    EXPECT_EQ(table->format().background().color(), QColor(Qt::white));
    EXPECT_EQ(table->format().border(), 1.0);

    // Rows of unequal length lose no cell; no border colour means no border.
    auto rows = tableAttributedStringWithRows({ { "a", "b" }, { "c", "d", "e" } }, QColor(), QColor());
    QTextTable* ragged = tableOf(*rows);
    ASSERT_TRUE(ragged);
    EXPECT_EQ(cellText(ragged, 1, 2), "e");
    EXPECT_EQ(ragged->format().border(), 0.0);
    // No rows still gives a document, an empty one, and not a null pointer.
    EXPECT_TRUE(tableAttributedStringWithRows({}, Qt::white, Qt::gray)->isEmpty());
}

TEST(TextAdditions, RunEditsKeepTheOtherFormats)
{
    auto text = twoRuns();
    replaceAttribute(*text, QTextFormat::ForegroundBrush, QBrush(Qt::red));
    EXPECT_EQ(formatAt(*text, 0).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(*text, 6).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(*text, 0).font().pointSizeF(), 12);
    // An invalid QVariant removes the property instead of storing an empty value, and the font set
    // on the run survives.
    replaceAttribute(*text, QTextFormat::ForegroundBrush, QVariant());
    EXPECT_FALSE(formatAt(*text, 0).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(formatAt(*text, 0).font().pointSizeF(), 12);

    boldFace(*text);
    EXPECT_EQ(formatAt(*text, 0).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatAt(*text, 6).hasProperty(QTextFormat::FontWeight)); // a run without a font is left alone

    auto moved = attributedStringBySubstitutingFontFamily(*text, "DejaVu Serif");
    EXPECT_EQ(moved->toPlainText(), "Rent paid");
    EXPECT_EQ(formatAt(*moved, 0).font().family(), "DejaVu Serif");
    EXPECT_EQ(formatAt(*moved, 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(*moved, 6).font().family(), "DejaVu Serif");
    EXPECT_EQ(formatAt(*moved, 6).font().pointSizeF(), 13);
    EXPECT_EQ(formatAt(*text, 0).font().family(), "Liberation Sans"); // the original stays
}

TEST(TextAdditions, DrawsFromTheRectsOriginInsideIt)
{
    QKLocalTextDocument text;
    text.setDefaultFont(QFont("Liberation Sans", 14));
    // On one line the words would run far past the 80 pixels of the rect, so text that is neither
    // wrapped nor clipped would leave ink outside it.
    text.setPlainText("WWWW WWWW WWWW WWWW WWWW WWWW");
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QRect rect(60, 40, 80, 40);
    {
        // The inner scope destroys the painter, which ends painting before the pixels are read.
        QPainter painter(&image);
        drawTranslatedFromOriginInRect(&painter, text, rect);
    }
    bool inkInside = false, inkOutside = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::white))
                (rect.contains(x, y) ? inkInside : inkOutside) = true;
        }
    }
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside);
}

TEST(FontAdditions, NamedFontsAndUnderline)
{
    for (double size : { 9.0, 13.0, 24.0 }) {
        EXPECT_EQ(QKNSFontAdditions::messageFontOfSize(size).pointSizeF(), size);
        EXPECT_EQ(QKNSFontAdditions::titleBarFontOfSize(size).pointSizeF(), size);
        const QFont bold = QKNSFontAdditions::boldUserFontOfSize(size);
        EXPECT_TRUE(bold.bold());
        EXPECT_EQ(bold.pointSizeF(), size);
        const QFont font("Liberation Sans", static_cast<int>(size));
        const double underline = QKNSFontAdditions::adjustedUnderlinePosition(font);
        EXPECT_GT(underline, 0); // below the baseline
        EXPECT_LE(underline, QFontMetricsF(font).descent() + 1);
    }
}

TEST(TextUtilities, CollatePathsSortsByThePathsCollation)
{
    QList<QUrl> files { QUrl::fromLocalFile("/sounds/Tone 10.oga"), QUrl::fromLocalFile("/sounds/tone 2.oga"),
        QUrl::fromLocalFile("/sounds/Bell.oga") };
    // std::sort needs a "less than", so the three-way result is compared with 0. Plain character
    // order would put "Tone 10" before "tone 2", because of both the capital and the digit 1; the
    // expected order ignores case and reads 2 and 10 as numbers.
    std::sort(files.begin(), files.end(), [](const QUrl& a, const QUrl& b) { return VELMCollatePaths(a, b) < 0; });
    EXPECT_EQ(files,
        (QList<QUrl> { QUrl::fromLocalFile("/sounds/Bell.oga"), QUrl::fromLocalFile("/sounds/tone 2.oga"),
            QUrl::fromLocalFile("/sounds/Tone 10.oga") }));
}
