/*
 * Checks what a paste into a text view becomes, what a capsule copies as, and where an image set
 * into text is drawn. The paste tests hand QMimeData straight to a view through Paster, then read
 * back its capsules() and plain text. The image test paints a small document onto a canvas in
 * memory and compares pixel rows, so it needs no window.
 */
#include "interface/controls/QKPopUpButtonTextAttachmentCell.h"
#include "platform/LWPropertyList.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Offers all three forms at once, so the view has to choose. The HTML is bold so that a paste
// taking the rich text would show in the character format. The caller owns the result.
QMimeData* clipboardWith(const QByteArray& capsuleData, const QString& text)
{
    auto* data = new QMimeData;
    data->setData(QKPopUpButtonTextAttachmentCellPasteboardType, capsuleData);
    data->setText(text);
    data->setHtml("<b>" + text + "</b>");
    return data;
}

// The result is dereferenced unchecked, so pass only values that a property list can hold.
QByteArray plist(const QVariant& value)
{
    return *LWPropertyList::toXMLData(value);
}

struct Paster : QKPopUpButtonTextAttachmentAwareTextView {
    void paste(const QMimeData* data) { insertFromMimeData(data); }
};

} // namespace

TEST(Capsule, PastesOnlyADictionaryWithATextTitleAndAnIntegerTag)
{
    // The bytes differ on each run, so a failure here may not repeat with the same data.
    QByteArray junk(1024 * 1024, '\0');
    for (char& c : junk)
        c = char(QRandomGenerator::global()->bounded(256));
    struct Case {
        const char* name;
        QByteArray data;
        bool capsule;
    };
    // The large tag is 1099511627776, past the int limit of 2147483647. Its low 32 bits are all
    // zero, so cutting it down would give a capsule with tag 0 instead of plain text.
    const Case cases[] = {
        {"dictionary", plist(QVariantMap {{"title", "Rent"}, {"tag", 7}}), true},
        {"array", plist(QVariantList {"Rent", 7}), false},
        {"number title", plist(QVariantMap {{"title", 12}, {"tag", 7}}), false},
        {"text tag", plist(QVariantMap {{"title", "Rent"}, {"tag", "7"}}), false},
        {"tag beyond 32 bits", plist(QVariantMap {{"title", "Rent"}, {"tag", qint64(1) << 40}}), false},
        {"junk", junk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case keeps an earlier capsule from being counted again.
        Paster view;
        std::unique_ptr<QMimeData> data(clipboardWith(c.data, "Rent text"));
        view.paste(data.get());
        if (c.capsule) {
            EXPECT_EQ(view.capsules(), (QList<std::pair<QString, int>> {{"Rent", 7}}));
        } else {
            EXPECT_TRUE(view.capsules().isEmpty());
            EXPECT_EQ(view.toPlainText(), "Rent text");
            EXPECT_FALSE(view.document()->begin().begin().fragment().charFormat().font().bold())
                << "rich text arrives as plain characters";
        }
    }
}

TEST(Capsule, TheOwnerTurnsTextIntoACapsuleAndACapsuleCopiesAsText)
{
    Paster view;
    view.setAttachmentForString([](const QString& text) -> std::optional<std::pair<QString, int>> {
        if (text == "Payee")
            return std::make_pair(QString("Payee"), 3);
        return std::nullopt;
    });
    // Carries text only, with no capsule data, so the capsule can come only from the callback
    // above.
    QMimeData plain;
    plain.setText("Payee");
    view.paste(&plain);
    EXPECT_EQ(view.capsules(), (QList<std::pair<QString, int>> {{"Payee", 3}}));

    std::unique_ptr<QMimeData> copied(
        QKPopUpButtonTextAttachmentCell::mimeDataForCapsule(QKPopUpButtonTextAttachmentCell::capsuleFormat("Memo", 1)));
    EXPECT_EQ(copied->text(), "Memo");
    const QFont font("DejaVu Sans", 13);
    const QFontMetricsF metrics(font);
    // Both sides measure with the same font object, so the sum holds even where Qt substitutes
    // another font.
    EXPECT_DOUBLE_EQ(QKPopUpButtonTextAttachmentCell::cellSize("Memo", font).width(),
        metrics.horizontalAdvance("Memo") + metrics.height() + 4);
}

#include "interface/controls/LGRTextAttachmentCell.h"

#include <QPainter>
#include <QTextCursor>

namespace {

// The first pixel row holding the attachment's red, in a line of text "x" + attachment drawn at the offset.
int firstRedRowOfAttachment(const QPointF& offset)
{
    QImage red(6, 8, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QTextDocument text;
    // Without this, Qt's default document margin would shift the drawing.
    text.setDocumentMargin(0);
    LGRTextAttachmentCell::registerWithDocument(&text);
    QTextCursor cursor(&text);
    cursor.insertText(QStringLiteral("x"));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), LGRTextAttachmentCell::attachmentFormat(red, offset));
    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // Leaves 20 rows free above the text, so a raised image is not cut off at the canvas edge.
        painter.translate(0, 20);
        text.drawContents(&painter);
    }
    // Rows are scanned from the top down, so the first match is the image's top edge; -1 means no
    // pure red was found.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixelColor(x, y) == QColor(Qt::red))
                return y;
    return -1;
}

} // namespace

// An image inside text stands on the baseline; the cell's offset raises it (positive y) or lowers it.
TEST(TextAttachmentCell, TheBaselineOffsetMovesTheImageUpOrDown)
{
    const int onBaseline = firstRedRowOfAttachment(QPointF());
    ASSERT_GE(onBaseline, 0) << "the image is drawn";
    // Canvas rows count downward while the offset counts upward, so an offset of -3 adds 3 to the
    // row.
    EXPECT_EQ(firstRedRowOfAttachment(QPointF(0, -3)), onBaseline + 3) << "a negative offset lowers it";
    EXPECT_EQ(firstRedRowOfAttachment(QPointF(0, 2)), onBaseline - 2);

    QTextCharFormat format = LGRTextAttachmentCell::attachmentFormat(QImage(), QPointF(0, -1));
    LGRTextAttachmentCell cell;
    EXPECT_EQ(cell.intrinsicSize(nullptr, 0, format), QSizeF(0, 0)) << "no image takes no room";
}
