#pragma once

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// A white window and another beside it, both shown, for controls that follow which window is active.
struct TwoWindows {
    QWidget window;
    QWidget other;
    TwoWindows()
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.setGeometry(50, 50, 200, 100);
        other.setGeometry(300, 50, 100, 100);
        window.show();
        other.show();
    }
    void activate(QWidget& w)
    {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};
