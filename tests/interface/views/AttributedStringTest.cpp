/*
 * Draws and measures text against in-memory images, so the checks look at real pixels. One test
 * paints long text into a small box, compares the bounds of the dark pixels with it, and confirms
 * that the painter kept its transform and has no clip left. The other compares the heights
 * measured for a roomy and a shallow size, then draws into boxes lacking width or height.
 */
#include "interface/views/VELMAttributedString.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The box holding every dark pixel of the image; empty when there is none.
QRect inkBounds(const QImage& image)
{
    // A null rectangle united with a pixel gives just that pixel, so the first dark one needs no
    // special case.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QImage white(QSize size = QSize(300, 200))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(AttributedString, DrawsWrappedTextInsideItsRectOnly)
{
    VELMAttributedString text;
    text.setPlainText(QStringLiteral("Opening balance carried over from the previous statement, with several more words to wrap "
                                     "onto further lines and past the bottom of the box"));
    QImage image = white();
    const QRect box(40, 30, 120, 40);
    {
        // The inner block ends the painter before the image is copied and read.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        const QTransform before = painter.transform();
        text.drawInRect(painter, box);
        EXPECT_EQ(painter.transform(), before) << "the painter is given back as it came";
        EXPECT_FALSE(painter.hasClipping());
        painter.fillRect(0, 0, 5, 5, Qt::black); // a mark the clip of the drawing would have cut
    }
    // Leaving out the top and left 10 pixels drops the 5 by 5 mark; translating back puts the ink
    // in image coordinates, comparable with the box.
    const QRect ink = inkBounds(image.copy(10, 10, image.width() - 10, image.height() - 10)).translated(10, 10);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(box.contains(ink)) << "ink at " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_LT(ink.top(), box.top() + 8) << "the text starts at the top of the box";
    EXPECT_GT(ink.height(), 20) << "more than one line: the text wraps to the box's width";
    EXPECT_EQ(qGray(image.pixel(2, 2)), 0);
}

TEST(AttributedString, MeasuresWithTheSharedLayoutAndDrawsNothingWithoutRoom)
{
    VELMAttributedString text;
    text.setPlainText(QStringLiteral("Groceries"));
    const QRectF wide = text.boundingRectForSize(QSizeF(400, 100));
    const QRectF narrow = text.boundingRectForSize(QSizeF(400, 3));
    // The cut height below proves something only if the text is naturally taller than 3.
    EXPECT_GT(wide.height(), 3);
    EXPECT_EQ(narrow.height(), 3) << "the text is cut at the box";
    EXPECT_TRUE(VELMAttributedString::sharedLayoutManager()->document()->isEmpty()) << "the shared layout keeps no text";
    EXPECT_NE(text.layoutManager(), VELMAttributedString::sharedLayoutManager());

    for (const QRectF& box : { QRectF(10, 10, 0, 30), QRectF(10, 10, 80, 0) }) {
        QImage image = white();
        QPainter painter(&image);
        painter.setPen(Qt::black);
        text.drawInRect(painter, box);
        painter.end();
        EXPECT_TRUE(inkBounds(image).isEmpty());
    }
}
