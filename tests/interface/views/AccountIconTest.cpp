/*
 * Checks how account icons are cut or centred on their matte, flattened to one picture and read
 * back from stored bytes. Small solid-coloured squares are encoded as PNG in memory, passed
 * through VELMAccountIconImages and sampled at chosen points, so a shift or a rescale shows as a
 * wrong colour.
 */
#include "interface/views/VELMAccountIconImages.h"
#include "support/ImagePixels.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage square(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

TEST(AccountIcons, MattedFlattenedAndCheckedIcons)
{
    // A 16-point icon sits centred in the 40 × 20 matte; a 64-point one is cut, not scaled.
    const QImage small = VELMAccountIconImages::mattedIcon(pngOf(square(16, Qt::red)));
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.deviceIndependentSize(), QSizeF(40, 20));
    // Centring puts the icon's left edge at (40 - 16) / 2 = 12 and its top at (20 - 16) / 2 = 2.
    // The samples lie half a point inside two opposite corners, and the later one at 11.5 just
    // outside.
    EXPECT_EQ(lwtest::pixelAt(small, 12.5, 2.5), QColor(Qt::red));
    EXPECT_EQ(lwtest::pixelAt(small, 27.5, 17.5), QColor(Qt::red));
    EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0);
    EXPECT_EQ(lwtest::pixelAt(small, 11.5, 10).alpha(), 0);
    QImage big = square(64, Qt::blue);
    // (64 - 40) / 2 = 12 and (64 - 20) / 2 = 22: exactly the part the matte should keep. The
    // temporary painter ends with the statement, before the image is encoded.
    QPainter(&big).fillRect(12, 22, 40, 20, Qt::green);
    const QImage cut = VELMAccountIconImages::mattedIcon(pngOf(big));
    EXPECT_EQ(lwtest::pixelAt(cut, 0.5, 0.5), QColor(Qt::green)) << "the icon's middle 40 × 20 points, at its own size";
    EXPECT_EQ(lwtest::pixelAt(cut, 39.5, 19.5), QColor(Qt::green));

    // Two representations become one picture of the first one's point size.
    QImage twice = square(32, Qt::yellow);
    twice.setDevicePixelRatio(2);
    const QImage flat = VELMAccountIconImages::iconFromData(VELMAccountIconImages::flattenedIconData({ square(16, Qt::yellow), twice }));
    EXPECT_EQ(flat.size(), QSize(16, 16));
    EXPECT_EQ(QColor::fromRgba(flat.pixel(8, 8)), QColor(Qt::yellow));

    // Stored bytes that are not a sensible picture give none.
    EXPECT_TRUE(VELMAccountIconImages::iconFromData(QByteArray("not a picture at all")).isNull());
    EXPECT_TRUE(VELMAccountIconImages::iconFromData(pngOf(square(2000, Qt::red))).isNull());
    QByteArray truncated = pngOf(square(16, Qt::red));
    truncated.truncate(truncated.size() / 2);
    EXPECT_TRUE(VELMAccountIconImages::mattedIcon(truncated).isNull());
    EXPECT_TRUE(VELMAccountIconImages::mattedIcon(QByteArray()).isNull());
}
