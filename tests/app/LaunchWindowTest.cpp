#include "app/LGRLaunchWindow.h"
#include "app/LGRRecentDocuments.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// The card and its shadow are kept from one paint to the next: going inactive and back shows each state's own
// shadow, never the other's.
TEST(LaunchWindow, TheShadowFollowsActivationAcrossPaints)
{
    LGRRecentDocuments recent;
    LGRLaunchWindow window(recent);
    QWidget other;
    window.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Below the card's middle, inside the active shadow's reach and beyond the inactive one's.
    const QPoint shadow(LGRLaunchWindow::shadowMargin + LGRLaunchWindow::cardWidth / 2,
        LGRLaunchWindow::shadowMargin + LGRLaunchWindow::cardHeight + 16);
    const auto look = [&](QWidget* active) {
        QApplication::setActiveWindow(active);
        EXPECT_EQ(window.isActiveWindow(), active == &window);
        return window.grab().toImage();
    };
    const QImage active = look(&window);
    const QImage inactive = look(&other);
    EXPECT_GT(qAlpha(active.pixel(shadow)), 0);
    EXPECT_EQ(qAlpha(inactive.pixel(shadow)), 0);
    EXPECT_NE(active, inactive);
    EXPECT_EQ(look(&window), active);
    EXPECT_EQ(look(&other), inactive);
}
