/*
 * Checks the drawing helpers by painting into small in-memory images and reading single pixels
 * back, so no window is needed. The tests cover alpha masks and cropping, colours written as text,
 * stretched and layered images, rounded paths, and shading. Probe points are mostly chosen just
 * either side of an expected edge, so a seam that moves by a pixel or two is noticed. Two pieces
 * of state outlast a call: the default locale, which the colour test swaps and puts back, and the
 * named images, which are kept between requests.
 */
#include "interface/views/QKNSBezierPathAdditions.h"
#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QLocale>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace QKNSBitmapImageRepAdditions;

namespace {

// Width and height are in pixels, and the ratio changes only the size in points: 8 × 8 at a ratio
// of 2 covers 4 × 4 points.
QImage filled(int width, int height, QColor color, double ratio = 1.0)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    image.setDevicePixelRatio(ratio);
    return image;
}

// True when every pixel's colour fits under its alpha, as premultiplied storage requires.
bool validlyPremultiplied(const QImage& image)
{
    // For premultiplied images pixel() returns the stored values without dividing by alpha, which
    // is what makes this comparison meaningful. An image in plain ARGB32 could fail it with
    // perfectly good colours.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
                return false;
        }
    }
    return true;
}

} // namespace

TEST(Bitmaps, SizesMasksAndPixelsWithData)
{
    // The size is in points and the scale turns it into pixels: 10.5 × 2 = 21 and 4 × 2 = 8.
    const QImage two = bitmapImageRepWithSize(QSizeF(10.5, 4), 2.0f);
    EXPECT_EQ(two.size(), QSize(21, 8));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    // A scale below 1 acts as 1, and the half pixel is dropped: 10 × 4, not 5 × 2.
    EXPECT_EQ(bitmapImageRepWithSize(QSizeF(10.5, 4), 0.5f).size(), QSize(10, 4));
    // A scale of 0 asks for the largest backing scale factor.
    EXPECT_EQ(bitmapImageRepWithSize(QSizeF(10, 4), 0.0f).devicePixelRatio(), largestBackingScaleFactor());
    EXPECT_TRUE(bitmapImageRepWithSize(QSizeF(0, 4), 1.0f).isNull());

    QImage alphas(3, 1, QImage::Format_ARGB32_Premultiplied);
    // The three alphas sit around the mask's threshold: 1 is cleared, while 2 and 200 count as
    // covered. The colours stay at or below their alpha because setPixel stores them here as
    // premultiplied values.
    alphas.setPixel(0, 0, qRgba(1, 0, 0, 1));
    alphas.setPixel(1, 0, qRgba(2, 2, 0, 2));
    alphas.setPixel(2, 0, qRgba(0, 0, 200, 200));
    const QImage full = asAlphaMaskWithIntensity(alphas, 1.0);
    EXPECT_EQ(qAlpha(full.pixel(0, 0)), 0);
    EXPECT_EQ(full.pixel(0, 0), 0u) << "a cleared pixel keeps no colour";
    EXPECT_EQ(qAlpha(full.pixel(1, 0)), 255);
    // The intensity replaces the alpha of a covered pixel rather than scaling it: 255 × 0.5 =
    // 127.5 is cut to 127, though the source had 200.
    EXPECT_EQ(qAlpha(asAlphaMaskWithIntensity(alphas, 0.5).pixel(2, 0)), 127);
    const QImage tinted = asAlphaMaskWithIntensity(alphas, 0.5, QColor(255, 255, 255));
    EXPECT_TRUE(validlyPremultiplied(tinted));
    EXPECT_EQ(tinted.pixel(0, 0), 0u);
    // The stored pixel is white already multiplied by 127, so it has to be divided back before it
    // can be compared with the tint.
    EXPECT_EQ(QColor::fromRgba(qUnpremultiply(tinted.pixel(2, 0))), QColor(255, 255, 255, 127));
    EXPECT_EQ(qRed(bitmapImageRepByExtractingAlphaChannel(alphas).pixel(2, 0)), 0);
    // Extraction leaves the alpha at its own 200, where the mask above replaced it.
    EXPECT_EQ(qAlpha(bitmapImageRepByExtractingAlphaChannel(alphas).pixel(2, 0)), 200);

    // One pixel at row 1 (from the top), column 2 of a 4 × 4 bitmap: counted up from the bottom it is row 2.
    QImage dot = filled(4, 4, Qt::transparent);
    dot.setPixel(2, 1, qRgba(10, 20, 30, 255));
    // The rectangle is in points with y counted from the bottom: 4 rows, less 1 above and 1 for
    // the dot itself, leave 2.
    EXPECT_EQ(rectOfPixelsWithData(dot), QRectF(2, 2, 1, 1));
    const QImage cropped = bitmapImageRepByCroppingToPixelsWithData(dot);
    ASSERT_EQ(cropped.size(), QSize(1, 1));
    EXPECT_EQ(cropped.pixel(0, 0), qRgba(10, 20, 30, 255));
    QImage dotAtTwo = filled(8, 8, Qt::transparent, 2.0);
    dotAtTwo.setPixel(4, 2, qRgba(0, 0, 0, 255));
    dotAtTwo.setPixel(5, 3, qRgba(0, 0, 0, 255));
    // The two pixels span columns 4 to 5 and rows 2 to 3, a 2 × 2 block. At a ratio of 2 that is
    // one point square, 2 from the left and 1 from the top, so 4 - 1 - 1 = 2 from the bottom.
    EXPECT_EQ(rectOfPixelsWithData(dotAtTwo), QRectF(2, 2, 1, 1));
    EXPECT_EQ(rectOfPixelsWithData(filled(4, 4, Qt::transparent)), QRectF());
    EXPECT_TRUE(bitmapImageRepByCroppingToPixelsWithData(filled(4, 4, Qt::transparent)).isNull());
}

TEST(Colours, TextFormUnderAnyLocale)
{
    const QLocale saved;
    // German writes decimals with a comma, which is also the separator in this text form. Numbers
    // formatted by the default locale would make the text ambiguous.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    using namespace VELMNSColorAdditions;
    EXPECT_EQ(asCalibratedRGBString(QColor::fromRgbF(1, 0, 0, 1)), "1.00000,0.00000,0.00000,1.00000");
    EXPECT_EQ(asCalibratedRGBString(QColor::fromRgbF(0.5, 0.5, 0.5, 1)), "0.50000,0.50000,0.50000,1.00000");
    // An invalid colour is written as all zeros, alpha included.
    EXPECT_EQ(asCalibratedRGBString(QColor()), "0.00000,0.00000,0.00000,0.00000");
    // Fewer than four parts give opaque black, and parts past the fourth are ignored. Each part is
    // read as far as it is a number, so " 0.5x" is 0.5, while "abc" and an empty part are 0.
    // Values are then held to 0 to 1: 7 and 1e9 become 1, -2 and nan become 0. In "0,5,0,1" the
    // comma always separates, so green is 5, held to 1.
    const std::pair<const char*, QColor> read[] = {
        { "0.5,0.25,1,0.8", QColor::fromRgbF(0.5, 0.25, 1, 0.8) },
        { "1,0,0", QColor::fromRgbF(0, 0, 0, 1) },
        { "1,0,0,1,7", QColor::fromRgbF(1, 0, 0, 1) },
        { "", QColor::fromRgbF(0, 0, 0, 1) },
        { " 0.5x,abc,,1", QColor::fromRgbF(0.5, 0, 0, 1) },
        { "7,-2,nan,1e9", QColor::fromRgbF(1, 0, 0, 1) },
        { "0,5,0,1", QColor::fromRgbF(0, 1, 0, 1) },
    };
    // rgba() compares at 8 bits per channel, which hides rounding differences too small to matter
    // here.
    for (const auto& [text, colour] : read)
        EXPECT_EQ(colorFromCalibratedRGBString(QString::fromLatin1(text)).rgba(), colour.rgba()) << text;
    for (const char* text : { "0.12345,0.50000,0.99999,0.30000", "0.00002,1.00000,0.33333,0.66667" })
    {
        // Written again, a colour read from text is the same to five decimals, and stable from then on.
        const QString once = asCalibratedRGBString(colorFromCalibratedRGBString(QString::fromLatin1(text)));
        const QStringList a = once.split(','), b = QString::fromLatin1(text).split(',');
        // QColor keeps a channel in 16 bits, in steps of about 1.5e-5, so the fifth decimal can
        // shift by one on the way through. The tolerance allows that single step and no more.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(a[i].toDouble(), b[i].toDouble(), 1.01e-5) << text;
        EXPECT_EQ(asCalibratedRGBString(colorFromCalibratedRGBString(once)), once);
    }
    // The default locale belongs to the whole process, so it must be restored for later tests. The
    // checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    QLocale::setDefault(saved);
    const QColor grey = QColor::fromHsvF(0.3f, 0.5f, 0.7f, 0.9f);
    // The brightness of 0.7 doubles to 1.4 and is held to 1; halved it is 0.35. Scaling brightness
    // leaves alpha alone, and scaling alpha gives 0.9 × 0.75 = 0.675.
    EXPECT_NEAR(colorByScalingBrightnessComponent(grey, 2.0f).valueF(), 1.0, 0.01);
    EXPECT_NEAR(colorByScalingBrightnessComponent(grey, 0.5f).valueF(), 0.35, 0.01);
    EXPECT_NEAR(colorByScalingBrightnessComponent(grey, 0.5f).alphaF(), 0.9, 0.01);
    EXPECT_NEAR(colorByScalingAlphaComponent(grey, 0.75f).alphaF(), 0.675, 0.01);
}

TEST(Images, NinePartInsetsStacksAndTints)
{
    // Source: 9 red, 12 green, 9 blue columns.
    QImage source = filled(30, 20, Qt::green);
    {
        QPainter p(&source);
        p.fillRect(0, 0, 9, 20, Qt::red);
        p.fillRect(21, 0, 9, 20, Qt::blue);
    }
    // Both ends keep their 9 points and the 12 green columns stretch to 100 - 18 = 82, so the
    // seams lie at 9 and 91. The probes sit half a point either side of them. At a ratio of 2 the
    // seams must stay at the same points, now on 200 × 40 pixels.
    for (double ratio : { 1.0, 2.0 }) {
        QImage target = filled(int(100 * ratio), int(20 * ratio), Qt::transparent, ratio);
        QPainter p(&target);
        VELMNSImageAdditions::drawInRect(p, source, QRectF(0, 0, 100, 20), QRectF(0, 0, 30, 20),
            QPainter::CompositionMode_SourceOver, 1.0f, VELMCapInsetsMake(9, 0, 9, 0));
        p.end();
        auto at = [&](double x) { return QColor(target.pixel(int(x * ratio), int(10 * ratio))); };
        EXPECT_EQ(at(0), QColor(Qt::red));
        EXPECT_EQ(at(8.5), QColor(Qt::red));
        EXPECT_EQ(at(9.5), QColor(Qt::green));
        EXPECT_EQ(at(90.5), QColor(Qt::green));
        EXPECT_EQ(at(91.5), QColor(Qt::blue));
        EXPECT_EQ(at(99.5), QColor(Qt::blue));
    }
    // Narrower than the source: drawn whole, then scaled down.
    QImage narrow = filled(20, 20, Qt::transparent);
    {
        QPainter p(&narrow);
        VELMNSImageAdditions::drawInRect(p, source, QRectF(0, 0, 20, 20), QRectF(0, 0, 30, 20),
            QPainter::CompositionMode_SourceOver, 1.0f, VELMCapInsetsMake(9, 0, 9, 0));
    }
    // Here 30 columns shrink to 20, so the ends are not kept at 9: they become 6 wide, with seams
    // near 6 and 14.
    EXPECT_EQ(QColor(narrow.pixel(1, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(narrow.pixel(10, 10)), QColor(Qt::green));
    EXPECT_EQ(QColor(narrow.pixel(18, 10)), QColor(Qt::blue));

    // The first image sets the canvas. The second is scaled to its width, from 16 × 8 to 32 × 16,
    // and centred, so blue runs from row 8 to row 24. The probes check just inside and outside
    // both limits.
    const QImage stacked = VELMNSImageAdditions::imageByCompositingImages({ filled(32, 32, Qt::red), filled(16, 8, Qt::blue) });
    const double k = stacked.devicePixelRatio();
    EXPECT_EQ(QColor(stacked.pixel(int(1 * k), int(7 * k))), QColor(Qt::red));
    EXPECT_EQ(QColor(stacked.pixel(int(1 * k), int(9 * k))), QColor(Qt::blue));
    EXPECT_EQ(QColor(stacked.pixel(int(31 * k), int(23 * k))), QColor(Qt::blue));
    EXPECT_EQ(QColor(stacked.pixel(int(1 * k), int(25 * k))), QColor(Qt::red));
    EXPECT_TRUE(VELMImageByStackingImages({}).isNull());

    // Thirds of a 30 × 30 image: corners stay 10 × 10, edges and centre stretch.
    QImage thirds = filled(30, 30, Qt::green);
    {
        QPainter p(&thirds);
        p.fillRect(0, 0, 10, 10, Qt::red);
        p.fillRect(20, 20, 10, 10, Qt::blue);
    }
    const QImage stretched = VELMNinePartStretchedImage(thirds, QSizeF(100, 40));
    // An ASSERT, since the pixel reads below rely on this size.
    ASSERT_EQ(VELMNSImageAdditions::pointSize(stretched), QSizeF(100, 40));
    EXPECT_EQ(QColor(stretched.pixel(9, 9)), QColor(Qt::red));
    EXPECT_EQ(QColor(stretched.pixel(11, 9)), QColor(Qt::green));
    // The bottom right corner starts at 100 - 10 = 90 across and 40 - 10 = 30 down, so this is its
    // first pixel and the one to its left belongs to the stretched edge.
    EXPECT_EQ(QColor(stretched.pixel(90, 30)), QColor(Qt::blue));
    EXPECT_EQ(QColor(stretched.pixel(89, 30)), QColor(Qt::green));
    EXPECT_EQ(QColor(stretched.pixel(50, 20)), QColor(Qt::green));

    // A tint through a mask keeps one bitmap per representation, at the same pixel sizes.
    QImage shape1 = filled(16, 16, Qt::transparent), shape2 = filled(32, 32, Qt::transparent, 2.0);
    QImage mask1 = filled(16, 16, Qt::transparent), mask2 = filled(32, 32, Qt::transparent, 2.0);
    {
        QPainter(&mask1).fillRect(0, 0, 8, 16, Qt::black);
        // The painter works in points, so on the bitmap with a ratio of 2 this fills 16 × 32
        // pixels. That is why pixel 4 is tinted below and pixel 20 is not.
        QPainter(&mask2).fillRect(0, 0, 8, 16, Qt::black);
    }
    const QList<QImage> tinted = VELMTintedImage({ shape1, shape2 }, { mask1, mask2 }, Qt::magenta);
    ASSERT_EQ(tinted.size(), 2);
    EXPECT_EQ(tinted[0].size(), QSize(16, 16));
    EXPECT_EQ(tinted[1].size(), QSize(32, 32));
    EXPECT_EQ(QColor(tinted[1].pixel(4, 4)), QColor(Qt::magenta));
    EXPECT_EQ(qAlpha(tinted[1].pixel(20, 4)), 0);
    EXPECT_TRUE(validlyPremultiplied(tinted[1]));
    // Without masks there is nothing to tint through, and the result is an empty list.
    EXPECT_TRUE(VELMTintedImage({ shape1 }, {}, Qt::red).isEmpty());

    const QImage silhouette = VELMImageRecoloredWithColor(mask1, QColor(Qt::yellow));
    EXPECT_EQ(QColor::fromRgba(silhouette.pixel(2, 2)), QColor(Qt::yellow));
    EXPECT_EQ(qAlpha(silhouette.pixel(12, 2)), 0);

    QImage half(2, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(10, 20, 30, 1));
    half.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage opaque = VELMNSImageAdditions::asFullAlphaMask(half);
    // Unlike asAlphaMaskWithIntensity, which clears an alpha of 1, this mask makes it fully
    // opaque; only an alpha of 0 stays clear.
    EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(opaque.pixel(1, 0)), 0);

    const QImage r16 = filled(16, 16, Qt::red), r64 = filled(64, 64, Qt::red), r32 = filled(32, 32, Qt::red);
    // The smallest bitmap that covers the request wins, so 48 takes 64 rather than enlarging 32.
    // The list is out of order on purpose of the check: the choice must not depend on position.
    EXPECT_EQ(VELMNSImageAdditions::bestRepresentationForPixelSize({ r16, r64, r32 }, QSize(48, 48)).size(), QSize(64, 64));
    EXPECT_EQ(VELMNSImageAdditions::bestRepresentationForPixelSize({ r16, r64, r32 }, QSize(32, 32)).size(), QSize(32, 32));
}

TEST(Paths, RoundedRectanglesAndSquircles)
{
    using namespace QKNSBezierPathAdditions;
    // A radius above half the shorter side acts as that half, here 10, which gives a capsule. The
    // point (1, 1) is about 12.7 from the end's centre at (10, 10), so it lies outside.
    const QPainterPath capsule = bezierPathWithRoundedRect(QRectF(0, 0, 100, 20), 50);
    EXPECT_EQ(capsule.boundingRect(), QRectF(0, 0, 100, 20));
    EXPECT_TRUE(capsule.contains(QPointF(10, 10)));
    EXPECT_FALSE(capsule.contains(QPointF(1, 1)));
    EXPECT_EQ(bezierPathWithRoundedRect(QRectF(0, 0, 100, 20), 0).boundingRect(), QRectF(0, 0, 100, 20));

    // Style 0 rounds no corner. The order of the elements is checked too: from the origin along
    // the minimum-y edge, then round.
    const QPainterPath plain = bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 8, 0);
    ASSERT_GE(plain.elementCount(), 4);
    EXPECT_EQ(QPointF(plain.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(plain.elementAt(1)), QPointF(40, 0));
    EXPECT_EQ(QPointF(plain.elementAt(2)), QPointF(40, 20));
    EXPECT_EQ(QPointF(plain.elementAt(3)), QPointF(0, 20));
    // Style 14 rounds only the maximum-y corners; 22 only the minimum-y ones; any odd style all of them.
    const QPainterPath top = bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 8, 14);
    EXPECT_TRUE(top.contains(QPointF(0.5, 0.5)));
    // With a radius of 8 the corner's centre is (8, 12), and this point is about 10.6 away from
    // it, so rounding cuts it off.
    EXPECT_FALSE(top.contains(QPointF(0.5, 19.5)));
    const QPainterPath bottom = bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 8, 22);
    EXPECT_FALSE(bottom.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(bottom.contains(QPointF(0.5, 19.5)));
    // Path equality compares the elements themselves, so leaving the style out must build the very
    // same path as an odd one.
    EXPECT_EQ(bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 8, 3), bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 8));

    const QPainterPath squircle = bezierPathWithSquircle(QRectF(0, 0, 100, 100), 40);
    // The curve starts 6.11465932 / 4, about 1.5287, radii from the corner, as the check with
    // radius 4 shows. A radius of 40 would need 61.1, past the middle of a side of 100, so the
    // start is held at 50.
    EXPECT_NEAR(squircle.elementAt(0).x, 50, 1e-4);
    EXPECT_NEAR(squircle.elementAt(0).y, 100, 1e-9);
    EXPECT_NEAR(bezierPathWithSquircle(QRectF(0, 0, 200, 100), 4).elementAt(0).x, 6.11465932, 1e-7);
    EXPECT_TRUE(squircle.contains(QPointF(50, 50)));
    EXPECT_FALSE(squircle.contains(QPointF(1, 1)));
    const QPainterPath squareBottom = bezierPathWithSquircle(QRectF(0, 0, 100, 100), 10, 14);
    EXPECT_TRUE(squareBottom.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(squareBottom.contains(QPointF(0.5, 99.5)));
}

TEST(Paths, AxialShadingPaintsOnlyItsBand)
{
    QImage image = filled(20, 140, Qt::transparent);
    QPainter painter(&image);
    VELMShading shading;
    shading.startColor = QColor::fromRgbF(1, 0, 0, 1);
    shading.endColor = QColor::fromRgbF(0, 0, 1, 1);
    // The band runs from row 20 to row 120 of 140. Row 70 is (70 - 20) / 100 = half way, hence
    // about 128 of both red and blue. Rows 10 and 130 lie outside and must stay transparent, as
    // the end colours are not extended.
    shading.startPoint = QPointF(0, 20);
    shading.endPoint = QPointF(0, 120);
    shading.drawShading(painter, QRectF(0, 0, 20, 140));
    painter.end();
    EXPECT_NEAR(QColor(image.pixel(5, 20)).red(), 255, 3);
    const QColor middle(image.pixel(5, 70));
    EXPECT_NEAR(middle.red(), 128, 3);
    EXPECT_NEAR(middle.blue(), 128, 3);
    EXPECT_NEAR(QColor(image.pixel(5, 119)).blue(), 255, 3);
    EXPECT_EQ(qAlpha(image.pixel(5, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(5, 130)), 0);
}

TEST(Images, OverlaysLayersAndFrames)
{
    const QImage base = filled(40, 40, Qt::white);
    const QImage dot = filled(10, 10, Qt::red);
    // Takes points and converts them to pixels, so the probes hold whatever ratio the result has.
    auto at = [](const QImage& image, double x, double y) {
        const double k = image.devicePixelRatio();
        return QColor(image.pixel(int(x * k), int(y * k)));
    };
    // Position 8 is the bottom right as the user sees it; 0 the top left.
    const QImage bottomRight = VELMImageAlignedInCanvas(base, dot, 8);
    // The dot of 10 ends up at 30 to 40 in both directions, with 35 as its middle.
    EXPECT_EQ(at(bottomRight, 35, 35), QColor(Qt::red));
    EXPECT_EQ(at(bottomRight, 5, 5), QColor(Qt::white));
    EXPECT_EQ(at(VELMImageAlignedInCanvas(base, dot, 0), 5, 5), QColor(Qt::red));

    // The middle layer is recoloured, the top layer drawn over it.
    QImage middle = filled(40, 40, Qt::transparent);
    QPainter(&middle).fillRect(0, 0, 20, 40, Qt::black);
    QImage top = filled(40, 40, Qt::transparent);
    QPainter(&top).fillRect(0, 0, 10, 10, Qt::blue);
    // The recoloured layer comes last in the arguments but is drawn before the top one: at (5, 5)
    // all three layers have colour, and blue shows.
    const QImage layers = VELMImageWithOverlays(base, top, QColor(Qt::green), middle);
    EXPECT_EQ(at(layers, 5, 5), QColor(Qt::blue));
    EXPECT_EQ(at(layers, 15, 30), QColor(Qt::green));
    EXPECT_EQ(at(layers, 30, 30), QColor(Qt::white));
    EXPECT_TRUE(VELMImageWithOverlays(QImage(), top, Qt::green, middle).isNull());

    // A frame of thirds stretched around content of another size.
    QImage frame = filled(30, 30, Qt::transparent);
    {
        QPainter p(&frame);
        p.fillRect(0, 0, 30, 10, Qt::black);
        p.fillRect(0, 20, 30, 10, Qt::black);
    }
    // The result takes the content's size. The frame's bands keep their 10 points, so they cover 0
    // to 10 and 50 to 60, and the clear centre stretches over the 40 between.
    const QImage framed = VELMImageFramedWithImage(frame, filled(90, 60, Qt::yellow));
    EXPECT_EQ(VELMNSImageAdditions::pointSize(framed), QSizeF(90, 60));
    EXPECT_EQ(at(framed, 45, 5), QColor(Qt::black));
    EXPECT_EQ(at(framed, 45, 30), QColor(Qt::yellow));
    EXPECT_EQ(at(framed, 45, 55), QColor(Qt::black));
    EXPECT_TRUE(VELMImageFramedWithImage(frame, QImage()).isNull());
}

// A named image is read from its file once: later answers share its pixels, and painting into one (a badge drawn on
// the alert icon) changes that copy alone.
TEST(Images, NamedImagesAreReadOnceAndStayUnpainted)
{
    const QImage file(QStringLiteral(":/images/alert_icon.png"));
    ASSERT_FALSE(file.isNull());
    const QImage first = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon"));
    ASSERT_FALSE(first.isNull());
    // Equal cache keys mean that both images share the same pixel data, which a second read of the
    // file would not give.
    EXPECT_EQ(VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")).cacheKey(), first.cacheKey());
    const QList<QImage> representations = VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("alert_icon"));
    ASSERT_EQ(representations.size(), 2);
    EXPECT_EQ(representations[0].cacheKey(), first.cacheKey()) << "the 1x read for either question is the same";
    EXPECT_EQ(representations[1].devicePixelRatio(), 2.0);
    EXPECT_EQ(VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("alert_icon"))[1].cacheKey(),
        representations[1].cacheKey());

    QImage badged = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon"));
    {
        // Painting makes this copy detach from the shared pixels, so it gets data and a cache key
        // of its own.
        QPainter painter(&badged);
        painter.fillRect(QRectF(QPointF(), badged.deviceIndependentSize()), Qt::red);
    }
    QImage again = VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon"));
    EXPECT_NE(badged.cacheKey(), again.cacheKey());
    // The kept image may be stored in another pixel format than the file, so it is converted back
    // before the comparison.
    EXPECT_EQ(again.convertToFormat(file.format()), file) << "the painted copy left the kept image alone";

    // What is missing or no name stays null, asked once or again.
    for (const QString& name : { QStringLiteral("no_such_image"), QStringLiteral("../images/alert_icon"), QString() }) {
        EXPECT_TRUE(VELMNSImageAdditions::imageNamed(name).isNull()) << name.toStdString();
        EXPECT_TRUE(VELMNSImageAdditions::imageNamed(name).isNull()) << name.toStdString();
        EXPECT_TRUE(VELMNSImageAdditions::imageRepresentationsNamed(name).isEmpty()) << name.toStdString();
    }
}
