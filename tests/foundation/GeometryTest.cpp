#include "foundation/QKGeometry.h"

#include <gtest/gtest.h>

TEST(Geometry, CentringFittingAndConstraining)
{
    EXPECT_EQ(QKRectWithSize(30, 40), QRectF(0, 0, 30, 40));
    EXPECT_EQ(QKCenterRectInRect(QRectF(5, 5, 100, 50), QRectF(0, 0, 800, 600)), QRectF(350, 275, 100, 50));
    EXPECT_EQ(QKCenterRectInRect(QRectF(0, 0, 900, 50), QRectF(10, 0, 800, 600)), QRectF(-40, 275, 900, 50));

    EXPECT_EQ(QKFitSizeInSize(QSizeF(200, 100), QSizeF(100, 100)), QSizeF(100, 50));
    EXPECT_EQ(QKFitSizeInSize(QSizeF(20, 10), QSizeF(100, 100)), QSizeF(100, 50)); // may grow
    EXPECT_EQ(QKFitSizeInSize(QSizeF(0, 10), QSizeF(100, 100)), QSizeF(0, 10)); // no area: unchanged, never NaN
    EXPECT_EQ(QKFitRectInRect(QRectF(3, 4, 200, 100), QRectF(0, 0, 50, 50)), QRectF(3, 4, 50, 25));

    const QRectF screen(0, 0, 800, 600);
    EXPECT_EQ(QKConstrainRectToRect(QRectF(-20, 10, 100, 50), screen), QRectF(0, 10, 100, 50));
    EXPECT_EQ(QKConstrainRectToRect(QRectF(750, 10, 100, 50), screen), QRectF(700, 10, 100, 50));
    EXPECT_EQ(QKConstrainRectToRect(QRectF(10, 580, 100, 50), screen), QRectF(10, 550, 100, 50));
    // Larger than the container: flush with the far edge, the near edge outside.
    EXPECT_EQ(QKConstrainRectToRect(QRectF(-5, 0, 1000, 50), screen), QRectF(-200, 0, 1000, 50));

    EXPECT_EQ(QKMaxOfSizes(QSizeF(1, 5), QSizeF(3, 2)), QSizeF(3, 5));
    EXPECT_EQ(QKMinOfSizes(QSizeF(1, 5), QSizeF(3, 2)), QSizeF(1, 2));
    EXPECT_EQ(QKMaxOfSizes(QPointF(1, 5), QPointF(3, 2)), QPointF(3, 5));
    EXPECT_EQ(QKOffsetPoint(QPointF(1, 1), 0.5f, -2.0f), QPointF(1.5, -1));
    EXPECT_EQ(QKZeroIfNearlyZero(0.0009), 0.0);
    EXPECT_EQ(QKZeroIfNearlyZero(-0.0009), 0.0);
    EXPECT_EQ(QKZeroIfNearlyZero(0.001), 0.001);
}

TEST(Geometry, FramesAreKeptOnTheScreenHoldingTheirOrigin)
{
    const QList<QKScreenFrames> screens {
        { QRectF(0, 0, 1000, 800), QRectF(0, 40, 1000, 735) },
        { QRectF(1000, 0, 800, 600), QRectF(1000, 0, 800, 600) },
    };
    // On the first screen, partly under its menu bar: moved into the visible frame.
    EXPECT_EQ(QKFrameFittedOnScreens(QRectF(100, 780, 300, 200), screens), QRectF(100, 575, 300, 200));
    // The origin on the second screen: constrained to that one.
    EXPECT_EQ(QKFrameFittedOnScreens(QRectF(1700, 10, 300, 200), screens), QRectF(1500, 10, 300, 200));
    // An origin on no screen: left where it is.
    EXPECT_FALSE(QKFrameFittedOnScreens(QRectF(-500, -500, 100, 100), screens));
    EXPECT_FALSE(QKFrameFittedOnScreens(QRectF(1800, 0, 100, 100), screens)); // far edge is outside
}
