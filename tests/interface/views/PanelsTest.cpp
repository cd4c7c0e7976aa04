#include "interface/views/QKDrawer.h"
#include "interface/views/VELMProgressWindow.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

TEST(TabView, CustomTabsResizeTheWindowAroundTheirContentAndKeepThePersonsSizePerTab)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new VELMTabView;
    tabs->tabBar()->hide();
    tabs->setDocumentMode(true);
    layout->addWidget(tabs);
    auto* small = new QWidget;
    small->resize(300, 200);
    auto* tall = new QWidget;
    tall->resize(340, 300);
    auto* field = new QLineEdit(tall);
    tabs->addCustomTab(small, "General");
    tabs->addCustomTab(tall, "Advanced");
    tabs->setInitialFocusOfTab(1, field);
    window.setGeometry(200, 150, 360, 260);
    tabs->resizeToFitContent(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(tabs->currentWidget()->size(), QSize(300, 200));
    EXPECT_EQ(small->geometry(), tabs->currentWidget()->rect());
    // A window whose size is fixed for its tab still takes the size the next tab asks for.
    window.setFixedSize(window.size());
    const QRect before = window.geometry();

    QList<int> said;
    QObject::connect(tabs, &VELMTabView::reallyDidSelectTabViewItem, [&](int index) {
        said << index;
        EXPECT_TRUE(tabs->customViewOfTab(index)->isVisible()) << "said once the content is in";
    });
    tabs->setCurrentIndex(1);
    EXPECT_EQ(said, QList<int>({ 1 }));
    EXPECT_FALSE(tabs->isResizing());
    // 100 taller downwards (top edge kept), 40 wider split evenly.
    EXPECT_EQ(window.geometry(), QRect(before.x() - 20, before.y(), before.width() + 40, before.height() + 100));
    EXPECT_EQ(tall->geometry(), QRect(0, 0, 340, 300));
    EXPECT_TRUE(field->hasFocus());

    // The person makes the window larger on this tab; the content follows, and keeps that size while another tab
    // shows, and the window takes it again when the tab comes back.
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.resize(window.width() + 60, window.height() + 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tall->size() == QSize(400, 350); }, 1000)) << tall->size().width();
    tabs->setCurrentIndex(0);
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(tall->size(), QSize(400, 350));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(window.size(), QSize(400, 350));
    EXPECT_EQ(said, QList<int>({ 1, 0, 1 }));

    tabs->setWindowResizeMode(0);
    const QRect kept = window.geometry();
    tabs->setCurrentIndex(0);
    EXPECT_EQ(said.last(), 0);
    EXPECT_EQ(window.geometry(), kept);
    EXPECT_EQ(small->size(), kept.size()) << "the content fills the page it is given";
}

// The buttons that choose the tabs, centred along the window's top, stay at their pixels as the window takes each
// tab's size, also when the width changes by an odd number of pixels and the centre can only be kept to half a pixel.
TEST(TabView, TheStillControlKeepsItsPixelsAsTheWindowTakesEachTabsSize)
{
    for (const int width : { 347, 348, 253 }) {
        SCOPED_TRACE(width);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* row = new QHBoxLayout;
        auto* buttons = new QWidget;
        buttons->setFixedSize(143, 21);
        row->addStretch();
        row->addWidget(buttons);
        row->addStretch();
        layout->addLayout(row);
        auto* tabs = new VELMTabView;
        tabs->tabBar()->hide();
        tabs->setDocumentMode(true);
        tabs->setStillControl(buttons);
        layout->addWidget(tabs);
        auto* first = new QWidget;
        first->resize(300, 200);
        auto* other = new QWidget;
        other->resize(width, 260);
        tabs->addCustomTab(first, "First");
        tabs->addCustomTab(other, "Other");
        window.setGeometry(300, 150, 360, 260);
        tabs->resizeToFitContent(false);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint place = buttons->mapToGlobal(QPoint(0, 0));
        const QRect opened = window.geometry();

        tabs->setCurrentIndex(1);
        EXPECT_EQ(buttons->mapToGlobal(QPoint(0, 0)), place);
        const QRect taken = window.geometry();
        EXPECT_NE(taken.size(), opened.size());
        EXPECT_EQ(taken.top(), opened.top());
        EXPECT_LE(std::abs((taken.x() + taken.width() / 2.0) - (opened.x() + opened.width() / 2.0)), 0.5)
            << "the centre kept";
        tabs->setCurrentIndex(0);
        EXPECT_EQ(buttons->mapToGlobal(QPoint(0, 0)), place);
        EXPECT_EQ(window.geometry(), opened);
    }
}

// A window set up hidden may be fitted more than once, and switched, before it shows: each fit starts from the frame
// the window was last given, though a hidden window has laid nothing out since. It is only sized, so that a dialog
// still shows centred over its parent.
TEST(TabView, AHiddenWindowIsFittedFromTheFrameItWasLastGiven)
{
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    QDialog window(&parent);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new VELMTabView;
    tabs->tabBar()->hide();
    tabs->setDocumentMode(true);
    layout->addWidget(tabs);
    auto* first = new QWidget;
    first->resize(300, 200);
    auto* second = new QWidget;
    second->resize(340, 300);
    tabs->addCustomTab(first, "First");
    tabs->addCustomTab(second, "Second");
    window.resize(360, 260);
    tabs->resizeToFitContent(false);
    EXPECT_EQ(window.size(), QSize(300, 200));
    first->resize(320, 260);
    tabs->resizeToFitContent(false);
    EXPECT_EQ(window.size(), QSize(320, 260));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(window.size(), QSize(340, 300));
    tabs->setCurrentIndex(0);
    EXPECT_EQ(window.size(), QSize(320, 260));
    EXPECT_FALSE(window.testAttribute(Qt::WA_Moved));
    parent.show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(320, 260));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 320, 260));
    EXPECT_NEAR(window.geometry().center().x(), parent.geometry().center().x(), 2) << "centred over its parent";
}

// A hidden window the program resized has not yet laid out its tab view: the next tab is still fitted from the
// window's new size, not from the size the tab view had before.
TEST(TabView, AHiddenWindowResizedByTheProgramFitsTheNextTabFromItsNewSize)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new VELMTabView;
    tabs->tabBar()->hide();
    tabs->setDocumentMode(true);
    layout->addWidget(tabs);
    auto* small = new QWidget;
    small->resize(300, 200);
    auto* tall = new QWidget;
    tall->resize(340, 300);
    tabs->addCustomTab(small, "General");
    tabs->addCustomTab(tall, "Advanced");
    window.setGeometry(200, 150, 360, 260);
    tabs->resizeToFitContent(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.hide();
    window.resize(350, 240);
    EXPECT_EQ(tabs->contentSize(), QSize(350, 240));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(window.size(), QSize(340, 300));
    EXPECT_EQ(tall->size(), QSize(340, 300));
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
