/*
 * Checks where an image view places its picture, which stretches of its default border stay clear,
 * and how strongly it draws as windows gain and lose activation. Placement and border are read
 * from views that are not shown; the dimming test shows real windows and waits for each activation
 * before it reads the fraction.
 */
#include "interface/views/VELMImageView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Takes x and y in logical points and scales them by the image's own pixel ratio, so the same
// numbers hold on a high-density screen.
int alphaAt(const QImage& image, double x, double y)
{
    const double k = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * k), int(y * k)));
}

} // namespace

TEST(ImageView, PlacesImagesAndCutsItsDashedBorder)
{
    VELMImageView view;
    view.resize(100, 100);
    view.setImage(QImage(200, 100, QImage::Format_ARGB32));
    // Fitting 200 into 100 halves the height to 50, which leaves (100 - 50) / 2 = 25 above and
    // below.
    EXPECT_EQ(view.imageDestination(), QRectF(0, 25, 100, 50));
    view.setImage(QImage(50, 50, QImage::Format_ARGB32));
    EXPECT_EQ(view.imageDestination(), QRectF(25, 25, 50, 50));
    view.setImageScaling(VELMImageView::ProportionallyUpOrDown);
    EXPECT_EQ(view.imageDestination(), QRectF(25, 25, 50, 50)) << "never enlarged";

    // 64 × 64: radius 8, gaps 13 wide centred at 32, 11 and 53 on every side; dashes between them.
    VELMImageView well;
    well.resize(64, 64);
    const QImage border = well.defaultImageBorder();
    for (double centre : { 11.0, 32.0, 53.0 }) {
        EXPECT_EQ(alphaAt(border, centre, 2), 0) << centre;
        EXPECT_EQ(alphaAt(border, 2, centre), 0) << centre;
    }
    // The gaps at 11 and 32 reach to 17.5 and from 25.5, so 21.5 is the middle of a dash.
    EXPECT_GT(alphaAt(border, 21.5, 2), 0);
    EXPECT_GT(alphaAt(border, 2, 42.5), 0);

    // A side too short for one dash and gap keeps its line whole.
    VELMImageView small;
    small.resize(20, 20);
    const QImage solid = small.defaultImageBorder();
    EXPECT_GT(alphaAt(solid, 10, 2), 0);
    EXPECT_GT(alphaAt(solid, 2, 10), 0);
}

TEST(ImageView, DimsInTheBackground)
{
    QWidget window, other;
    auto* view = new VELMImageView(&window);
    view->resize(40, 40);
    view->setImage(QImage(20, 20, QImage::Format_ARGB32));
    EXPECT_EQ(view->drawingFraction(), 0.7) << "window not on screen";
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(view->drawingFraction(), 1.0);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(view->drawingFraction(), 0.7);
}
