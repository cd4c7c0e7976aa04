#include "interface/views/QKDrawer.h"
#include "interface/views/VELMProgressWindow.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

TEST(TabView, CustomTabsResizeTheWindowAroundTheirContent)
{
    QWidget window;
    auto* tabs = new VELMTabView(&window);
    auto* small = new QWidget;
    small->resize(300, 200);
    auto* tall = new QWidget;
    tall->resize(340, 300);
    tabs->addCustomTab(small, "General");
    tabs->addCustomTab(tall, "Advanced");
    window.setGeometry(200, 150, 360, 260);
    tabs->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tabs->resizeToFitContent(false);
    tabs->setGeometry(window.rect());
    const QRect before = window.geometry();
    const QRect page = tabs->currentWidget()->geometry();
    ASSERT_EQ(page.size(), QSize(300, 200));

    int selected = -1;
    QObject::connect(tabs, &VELMTabView::reallyDidSelectTabViewItem, [&](int index) { selected = index; });
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(tabs->isResizing());
    EXPECT_FALSE(tall->isVisible()) << "the content comes in once the window has its size";
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected == 1; }, 1000));
    // 100 taller downwards (top edge kept), 40 wider split evenly.
    EXPECT_EQ(window.geometry(), QRect(before.x() - 20, before.y(), before.width() + 40, before.height() + 100));
    EXPECT_TRUE(tall->isVisible());

    tabs->setWindowResizeMode(0);
    selected = -1;
    const QRect kept = window.geometry();
    tabs->setCurrentIndex(0);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(window.geometry(), kept);
}

namespace {

struct CancelCounter : VELMProgressWindowDelegate {
    int cancels = 0;
    void progressWindowCanceled(VELMProgressWindow*) override { ++cancels; }
};

} // namespace

TEST(ProgressWindow, CancelTellsTheDelegateAndHidesOnce)
{
    VELMProgressWindow panel;
    panel.titleField()->setText("Synchronising");
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    CancelCounter counter;
    panel.setDelegate(&counter);
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(counter.cancels, 1);
    EXPECT_TRUE(panel.isVisible());

    const int width = panel.width();
    const int button = panel.cancelButton()->width();
    panel.setCancelHidden(true);
    panel.setCancelHidden(true);
    EXPECT_EQ(panel.width(), width - button);
    EXPECT_FALSE(panel.cancelButton()->isVisible());
    panel.setCancelHidden(false);
    EXPECT_EQ(panel.width(), width);
}

TEST(Drawer, CoveredWhileTheWindowShowsASheet)
{
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, "useCustomSheets");
    QMainWindow window;
    VELMWindow::attach(&window);
    window.setCentralWidget(new QLabel("Register"));
    auto* drawer = new QKDrawer("Accounts", &window);
    auto* list = new QListWidget;
    list->addItems({ "Checking", "Savings" });
    drawer->setDrawerContent(list);
    window.addDockWidget(Qt::LeftDockWidgetArea, drawer);
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(drawer->isCovered());

    auto* sheet = new QWidget;
    sheet->resize(200, 100);
    VELMWindow::attach(sheet);
    VELMSheetService::beginSheet(sheet, &window);
    EXPECT_TRUE(drawer->isCovered());
    VELMSheetService::endSheet(sheet);
    EXPECT_FALSE(drawer->isCovered());
    LWUserDefaults::standardUserDefaults().removeObjectForKey("useCustomSheets");

    // The frame is rounded on its outer edge only and lighter in a background window.
    QKDrawerFrameView frame;
    frame.resize(60, 60);
    frame.setEdge(QKDrawerFrameView::Right);
    const QImage right = frame.grab().toImage();
    EXPECT_EQ(qAlpha(right.pixel(1, 1)), 255) << "the inner corner is square";
    EXPECT_LT(qAlpha(right.pixel(right.width() - 1, 0)), 128);
    EXPECT_EQ(frame.backgroundColor(), QColor::fromRgbF(0.9f, 0.9f, 0.9f)) << "not key";
}
