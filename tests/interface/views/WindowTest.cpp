/*
 * Exercises window behaviour against real Qt widgets: sheets, the popover, the background strip,
 * shaking, key views and saved frames. A test usually builds a plain widget, attaches a VELMWindow
 * to it, shows it and waits for the window system before it acts, since positions and focus mean
 * little earlier. Sheets go through VELMSheetService, whose beginSheet handles events while its
 * transition runs, so a timer armed beforehand can act in the middle of it. The user defaults are
 * state shared by the whole process: a test that sets a key there removes it again, or later tests
 * would run with it.
 */
#include "interface/views/QKNSWindowAdditions.h"
#include "interface/views/QKPopover.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Content that counts what reaches it.
class Probe : public QWidget {
public:
    int presses = 0, releases = 0, moves = 0;
    // Without tracking, Qt drops moves made with no button held, and the hover count would stay at
    // zero whether or not the sheet let hovers through.
    Probe() { setMouseTracking(true); }

protected:
    // The handlers leave the event accepted, so a press counted here does not travel on to the
    // parent widget.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

// Turns the custom sheets on around a test. TearDown runs even when an ASSERT ends the test early,
// so the key does not leak into the plain Window tests, which begin their sheets without it.
struct KitSheets : ::testing::Test {
    void SetUp() override { LWUserDefaults::standardUserDefaults().setBoolForKey(true, "useCustomSheets"); }
    void TearDown() override { LWUserDefaults::standardUserDefaults().removeObjectForKey("useCustomSheets"); }
};

// Returns a hidden widget of 200 by 120 with no parent yet. The positions expected below are
// worked out from that size, so a change here changes them too.
QWidget* makeSheet(QWidget* parent)
{
    auto* sheet = new QWidget;
    sheet->resize(200, 120);
    VELMWindow::attach(sheet);
    Q_UNUSED(parent);
    return sheet;
}

} // namespace

// On macOS Qt reports the Control key as MetaModifier, so this left click is a Control-click. The
// plain click afterwards must leave the count at 1, which shows that the modifier and not the
// click opens the menu.
TEST(Window, ControlClickOpensTheContextMenu)
{
    QWidget window;
    VELMWindow::attach(&window);
    auto* target = new QWidget(&window);
    target->resize(100, 100);
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    int menus = 0;
    QObject::connect(target, &QWidget::customContextMenuRequested, [&] { ++menus; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(target, Qt::LeftButton, Qt::MetaModifier, QPoint(10, 10));
    EXPECT_EQ(menus, 1);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(menus, 1);
}

// Checks what the parent's content receives while a sheet is up, then that the sheet keeps its
// place as the parent is resized and moved, and last that ending the sheet gives the clicks back.
TEST_F(KitSheets, ContentTakesHoverButNoClicksAndTheSheetFollows)
{
    QWidget parent;
    parent.setGeometry(100, 100, 500, 300);
    VELMWindow::attach(&parent);
    auto* layout = new QVBoxLayout(&parent);
    auto* button = new QPushButton("Delete");
    auto* probe = new Probe;
    layout->addWidget(button);
    layout->addWidget(probe);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    QWidget* sheet = makeSheet(&parent);
    VELMSheetService::beginSheet(sheet, &parent);
    EXPECT_EQ(VELMWindow::forWindow(&parent)->attachedSheet(), sheet);
    EXPECT_EQ(VELMSheetService::sheets(), QList<QWidget*>({ sheet }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowOpacity(), 1.0);
    // Centred across the parent and level with its top: (500 - 200) / 2 = 150 from the parent's
    // left edge at 100, so the sheet starts at x = 250, y = 100. beginSheet has come through its
    // transition by the time it returns, so no wait is needed.
    EXPECT_EQ(sheet->geometry(), QRect(100 + 150, 100, 200, 120));

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(probe, Qt::LeftButton, {}, QPoint(2, 2));
    // The hover is built by hand with no button held. Sent through QApplication, it still passes
    // the event filters on its way to the probe, so a filter that swallowed moves along with
    // clicks would show here.
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), probe->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(probe, &hover);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe->presses + probe->releases, 0);
    EXPECT_EQ(probe->moves, 1);

    parent.resize(700, 400);
    // The wider parent gives (700 - 200) / 2 = 250. The sheet is read straight after the resize,
    // so it has to follow at once and not at some later event.
    EXPECT_EQ(sheet->geometry(), QRect(100 + 250, 100, 200, 120)) << "the sheet stays centred under the top edge";
    parent.setGeometry(QRect(150, 120, 700, 400));
    EXPECT_EQ(sheet->geometry().topLeft(), QPoint(150 + 250, 120));

    VELMSheetService::endSheet(sheet);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(VELMWindow::forWindow(&parent)->attachedSheet(), nullptr);
    EXPECT_TRUE(VELMSheetService::sheets().isEmpty());
    // The same click that was swallowed under the sheet now counts, so the block went with the
    // sheet.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// Begins a sheet on a parent hanging off the left of the screen. The first pass leaves the parent
// alone and expects it back where it started; the second moves it while the sheet is up and
// expects it to stay.
TEST_F(KitSheets, ParentAtTheScreenEdgeMovesAndReturns)
{
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool userMovesIt : { false, true }) {
        QWidget parent;
        VELMWindow::attach(&parent);
        // With 250 of its 300 points off screen, the parent would put its sheet at (300 - 200) / 2
        // = 50 from its own left edge, which is 200 short of the usable area. That is the 200 the
        // parent is expected to move.
        parent.setGeometry(usable.left() - 250, usable.top() + 100, 300, 200);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // The window system may report the window's place a little later on a loaded machine: the sheet is begun
        // once the place has held.
        ASSERT_TRUE(lwtest::waitForSteadyGeometry(&parent));
        // Read back from the window after it has settled and not taken from the numbers above,
        // because the window system may have placed it slightly differently.
        const QPoint start = parent.geometry().topLeft();
        // The offscreen window system may settle a moved window a frame margin (2 points) from where it was put.
        auto near = [](QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2; };
        QWidget* sheet = makeSheet(&parent);
        VELMSheetService::beginSheet(sheet, &parent);
        EXPECT_EQ(sheet->geometry().left(), usable.left()) << "moved just enough to show the sheet whole";
        EXPECT_TRUE(near(parent.geometry().topLeft(), start + QPoint(200, 0))) << parent.geometry().x();
        if (userMovesIt)
            parent.setGeometry(parent.geometry().translated(30, 0));
        // Taken before the sheet ends, so it includes the user's 30 points. That shift is well
        // over the tolerance of 2, so a parent sent back to its start could not pass as having
        // stayed.
        const QPoint before = parent.geometry().topLeft();
        VELMSheetService::endSheet(sheet);
        if (userMovesIt) {
            // Nothing may move it back: the test waits out the whole animation before looking.
            QTest::qWait(VELMSheetService::animationDuration + 100);
            EXPECT_TRUE(near(parent.geometry().topLeft(), before)) << "moved meanwhile: stays";
        } else {
            // The way back is animated, so the place is polled, with half a second to spare beyond
            // the animation.
            EXPECT_TRUE(QTest::qWaitFor([&] { return near(parent.geometry().topLeft(), start); }, VELMSheetService::animationDuration + 500));
        }
    }
}

// Destroys the parent from inside beginSheet, which must then come back early and not wait out a
// transition whose windows are gone. The parent is on the heap so that the timer can delete it.
TEST_F(KitSheets, ClosingTheParentMidAnimationEndsTheWait)
{
    auto* parent = new QWidget;
    VELMWindow::attach(parent);
    parent->setGeometry(100, 100, 400, 300);
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));
    // A QPointer turns null when its widget is destroyed, so the sheet's end can be checked
    // without touching freed memory.
    QPointer<QWidget> sheet = makeSheet(parent);
    // Has to be armed before beginSheet, which does not return until its transition is over. A
    // quarter of the way in, the animation is still running.
    QTimer::singleShot(VELMSheetService::animationDuration / 4, [parent] { delete parent; });
    QElapsedTimer clock;
    clock.start();
    VELMSheetService::beginSheet(sheet, parent);
    // Less than one full duration shows that the wait was cut short and did not merely run out.
    EXPECT_LT(clock.elapsed(), VELMSheetService::animationDuration);
    EXPECT_FALSE(VELMSheetService::isAnimating());
    EXPECT_TRUE(sheet.isNull()) << "the sheet went with its parent";
}

// Ends the first sheet and begins a second while the first is still coming in. Both requests must
// be kept until the running transition is over, and then take effect in order.
TEST_F(KitSheets, ABeginDuringATransitionWaitsItsTurn)
{
    QWidget parent;
    VELMWindow::attach(&parent);
    parent.setGeometry(100, 100, 500, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QWidget* first = makeSheet(&parent);
    QWidget* second = makeSheet(&parent);
    bool secondBegun = false;
    // Runs inside beginSheet(first) below, so the locals captured by reference are still alive.
    QTimer::singleShot(VELMSheetService::animationDuration / 4, [&] {
        EXPECT_TRUE(VELMSheetService::isAnimating());
        VELMSheetService::endSheet(first);
        VELMSheetService::beginSheet(second, &parent);
        secondBegun = true;
    });
    VELMSheetService::beginSheet(first, &parent);
    // True only if the nested calls returned while the first beginSheet was still on the stack;
    // neither may block for good on the transition it interrupts.
    EXPECT_TRUE(secondBegun);
    // The second sheet may come up after the outer call has returned, so it is waited for and not
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return VELMWindow::forWindow(&parent)->attachedSheet() == second; }, 3000));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(VELMWindow::forWindow(&parent)->attachedSheet(), second);
    VELMSheetService::endSheet(second);
}

// Without the custom sheets setting, a QDialog is shown as an ordinary window-modal dialog.
// beginSheet also gives it the parent it lacked, so the dialog is then destroyed with that parent.
TEST(Window, PlatformSheetIsAWindowModalDialog)
{
    QWidget parent;
    parent.show();
    auto* dialog = new QDialog;
    VELMSheetService::beginSheet(dialog, &parent);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &parent);
    VELMSheetService::endSheet(dialog);
    EXPECT_FALSE(dialog->isVisible());
}

// The window under a sheet takes no input: its menu bar shows disabled until the last of its sheets has gone, also
// for a sheet answered by its own button (hidden without the service) and one begun again.
TEST(Window, TheMenuBarUnderASheetShowsDisabledUntilTheLastSheetGoes)
{
    QMainWindow parent;
    QMenuBar* bar = parent.menuBar();
    bar->addMenu(QStringLiteral("File"));
    parent.show();
    auto* first = new QDialog;
    auto* second = new QDialog;
    VELMSheetService::beginSheet(first, &parent);
    EXPECT_FALSE(bar->isEnabled());
    VELMSheetService::beginSheet(second, &parent);
    // accept() hides the dialog behind the service's back. The bar must stay disabled for the
    // second sheet, yet the first must no longer count when endSheet(second) comes.
    first->accept();
    EXPECT_FALSE(bar->isEnabled()) << "a sheet is still up";
    VELMSheetService::endSheet(second);
    EXPECT_TRUE(bar->isEnabled());
    // Accepting the dialog hid it without deleting it, so the same object can be begun a second
    // time.
    VELMSheetService::beginSheet(first, &parent);
    EXPECT_FALSE(bar->isEnabled()) << "a sheet shown again";
    // Deleted while still showing, with no endSheet: its destruction alone must enable the bar
    // again.
    delete first;
    EXPECT_TRUE(bar->isEnabled());
}

// A command handed to the sheets answers its key in every sheet, where the window's own shortcut cannot reach.
TEST(Window, ACommandForSheetsAnswersItsKeyInASheet)
{
    QMainWindow parent;
    QMenu* menu = parent.menuBar()->addMenu(QStringLiteral("File"));
    QAction* command = menu->addAction(QStringLiteral("Quit"));
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    int triggered = 0;
    QObject::connect(command, &QAction::triggered, [&] { ++triggered; });
    VELMSheetService::addCommandForSheets(command);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    auto* sheet = new QDialog;
    // The Qt::Dialog flag keeps the sheet a window of its own; setParent without flags would make
    // it a plain child inside the parent.
    sheet->setParent(&parent, Qt::Dialog);
    auto* field = new QLineEdit(sheet);
    VELMSheetService::beginSheet(sheet, &parent);
    sheet->activateWindow();
    // Shortcuts are matched against the active window, so the key is sent only once the sheet is
    // active. Sent earlier, it could reach the menu's own shortcut and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }, 2000));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    // Exactly one: the key must not fire through both the menu's shortcut and the sheet's.
    EXPECT_EQ(triggered, 1);
    VELMSheetService::endSheet(sheet);
}

// Compares single rows of the drawn strip with rows of the tile, first for a tall and a short
// window, then with a plain colour set in the defaults, with the window active and then inactive.
TEST(Window, BackgroundSlicesTheTileAndVeilsWhileInactive)
{
    const QImage tile = VELMWindow::backgroundImage();
    const double th = tile.deviceIndependentSize().height();
    QWidget window;
    VELMWindow* kit = VELMWindow::attach(&window);
    // Takes y in points and scales it to the image's pixels, held to the last row. At a ratio of
    // 2, y = 499.5 reads row 999, the last of a strip 500 points high.
    auto pixel = [](const QImage& image, double y) {
        const double k = image.devicePixelRatio();
        return QColor(image.pixel(0, std::min(int(y * k), image.height() - 1)));
    };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    kit->updateBackgroundColorForSize(QSize(300, 500));
    const QImage tall = kit->backgroundStrip();
    // The tall strip keeps the tile's top row at its top, its bottom row at its bottom and its
    // middle row in the middle, whatever the tile's own height is.
    EXPECT_EQ(pixel(tall, 0), pixel(tile, 0));
    EXPECT_EQ(pixel(tall, 499.5), pixel(tile, th - 0.5));
    EXPECT_EQ(pixel(tall, 250), pixel(tile, th / 2));
    kit->updateBackgroundColorForSize(QSize(300, 150));
    // A short strip is counted from the tile's top: its last row is the tile's row at the same
    // height.
    EXPECT_EQ(pixel(kit->backgroundStrip(), 149.5), pixel(tile, 149.5));

    LWUserDefaults::standardUserDefaults().setObjectForKey("0.20000,0.40000,0.60000,1.00000", "windowBackgroundColor");
    VELMWindow::resetWindowBackgroundImage();
    kit->updateBackgroundColorForSize(window.size());
    // The components fall on whole 8-bit levels (51, 102 and 153 of 255), so exact equality holds
    // after the trip through the image.
    EXPECT_EQ(pixel(kit->backgroundStrip(), 5), QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    // Activating a second window is what makes the first inactive; the strip is then asked for
    // again at the same size.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    kit->updateBackgroundColorForSize(window.size());
    const QColor veiled = pixel(kit->backgroundStrip(), 5);
    // The veil keeps six tenths of the colour and adds four tenths of white: 0.2 * 0.6 + 0.4 =
    // 0.52. The tolerance covers rounding to 8 bits, about 0.004 a level.
    EXPECT_NEAR(veiled.redF(), 0.2 * 0.6 + 0.4, 0.01);
    // The key is removed and the image reset together, so that later windows are not drawn with
    // this test's colour.
    LWUserDefaults::standardUserDefaults().removeObjectForKey("windowBackgroundColor");
    VELMWindow::resetWindowBackgroundImage();
}

TEST(Window, ShakeReturnsAndKeyViewsSkipWhatCannotTakeFocus)
{
    QWidget window;
    VELMWindow* kit = VELMWindow::attach(&window);
    window.move(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    kit->shake();
    EXPECT_TRUE(kit->isShaking());
    // A second call during the shake must not take a displaced position as the one to return to:
    // the window still has to end at exactly (200, 200).
    kit->shake();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos().x() != 200; }, 1000)) << "the window shakes";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !kit->isShaking(); }, 1000));
    EXPECT_EQ(window.pos(), QPoint(200, 200));

    // Created after the window was shown, so these children stay invisible until show() is called
    // on them. Their order of creation gives first, hidden, disabled, last.
    auto* first = new QLineEdit(&window);
    auto* hidden = new QLineEdit(&window);
    auto* disabled = new QLineEdit(&window);
    auto* last = new QLineEdit(&window);
    hidden->hide();
    disabled->setEnabled(false);
    first->show();
    last->show();
    disabled->show();
    // Going forward passes over the hidden and the disabled field. From the last field the search
    // wraps round to the first, and going back from the first it wraps to the last.
    EXPECT_EQ(QKNSWindowAdditions::keyViewFollowingView(&window, first), last);
    EXPECT_EQ(QKNSWindowAdditions::keyViewFollowingView(&window, last), first);
    EXPECT_EQ(QKNSWindowAdditions::keyViewPrecedingView(&window, first), last);
    last->setEnabled(false);
    // With the last field disabled, the search comes round to its starting point and gives null,
    // not the starting view itself; selecting then reports false.
    EXPECT_EQ(QKNSWindowAdditions::keyViewFollowingView(&window, first), nullptr) << "nothing else qualifies";
    EXPECT_FALSE(QKNSWindowAdditions::selectKeyViewFollowingView(&window, first));
    EXPECT_GE(QKNSWindowAdditions::backingScaleFactor(&window), 1.0);
}

namespace {

// The frame saveGeometry keeps for a window of that geometry, as it would be kept on a screen of that width (a laptop's
// frame opened on a wide monitor, or the reverse).
QByteArray frameKeptOnScreenOfWidth(const QRect& geometry, int screenWidth)
{
    // Never shown: it serves only to have Qt write a genuine frame, in which a single number is
    // then changed.
    QWidget kept;
    kept.setGeometry(geometry);
    QByteArray bytes = kept.saveGeometry();
    QDataStream patch(&bytes, QIODevice::ReadWrite);
    patch.setVersion(QDataStream::Qt_4_0);
    // After the magic number, the versions, two rectangles, the screen's number and the two states.
    patch.device()->seek(4 + 2 + 2 + 16 + 16 + 4 + 1 + 1);
    // Overwrites the four bytes at offset 46 in place (4 + 2 + 2 + 16 + 16 + 4 + 1 + 1), so the
    // array keeps its length and the rest of the frame stands. The type must stay qint32, or the
    // fields after it would be damaged.
    patch << qint32(screenWidth);
    return bytes;
}

} // namespace

TEST(Window, AFrameKeptOnAnotherScreenIsUsedWhereItFitsAndBroughtInsideWhereItDoesNot)
{
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect fits(usable.topLeft() + QPoint(40, 30), QSize(usable.width() / 2, usable.height() / 2));
    // For a usable width of 800 these are 1280, 480 and 800. The first two are far enough from the
    // present width for QWidget::restoreGeometry to turn the frame down by itself, so restoreFrame
    // has to cope with them.
    for (const int keptOn : { usable.width() * 16 / 10, usable.width() * 6 / 10, usable.width() }) {
        SCOPED_TRACE(keptOn);
        QWidget window;
        // Starts small and in another place, so a restore that did nothing could not pass for one
        // that worked.
        window.setGeometry(QRect(usable.topLeft(), QSize(200, 100)));
        ASSERT_TRUE(QKNSWindowAdditions::restoreFrame(&window, frameKeptOnScreenOfWidth(fits, keptOn)));
        EXPECT_EQ(window.geometry(), fits) << "a frame that fits stands as it was";

        // A frame kept on a larger screen, wider and taller than this one and beyond its edges: moved, then shrunk.
        const QRect larger(usable.topLeft() + QPoint(300, 200), usable.size() + QSize(500, 300));
        ASSERT_TRUE(QKNSWindowAdditions::restoreFrame(&window, frameKeptOnScreenOfWidth(larger, keptOn)));
        // Checks the outer frame and not the content's geometry, so a title bar pushed off the
        // screen would count as a failure.
        EXPECT_TRUE(usable.contains(window.frameGeometry())) << window.frameGeometry().x() << ","
                                                             << window.frameGeometry().y() << " "
                                                             << window.frameGeometry().width() << "x"
                                                             << window.frameGeometry().height();
        EXPECT_GT(window.width(), fits.width()) << "the window fills the screen rather than opening small";
    }
    // Bytes that are no whole frame (a damaged preferences file) change nothing.
    QWidget window;
    window.setGeometry(fits);
    // Its rectangle differs from the window's present one, so a cut-off copy that was partly
    // applied would show in the geometry.
    const QByteArray whole = frameKeptOnScreenOfWidth(QRect(10, 10, 300, 200), usable.width());
    for (const QByteArray& bytes :
        { QByteArray(), QByteArray("Ledgerwick.mainWindow"), QByteArray(60, '\xff'), whole.left(whole.size() - 6) }) {
        // In turn: nothing at all, text that is no frame, enough bytes but with a wrong magic
        // number, and a true frame short of its last six bytes.
        EXPECT_FALSE(QKNSWindowAdditions::restoreFrame(&window, bytes));
        EXPECT_EQ(window.geometry(), fits);
    }
}

namespace {

struct Keeper : QKPopoverDelegate {
    bool keep = false;
    int asked = 0;
    // Always gives a definite answer, never an empty optional, and counts the question even when
    // it refuses, so a test can tell a refusal from not having been asked.
    std::optional<bool> popoverShouldClose(QKPopover*) override
    {
        ++asked;
        return !keep;
    }
};

} // namespace

TEST(Popover, PointsAtItsRectAndClosesWhenFocusOrClicksGoElsewhere)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Statement");
    auto* other = new QLineEdit;
    layout->addWidget(button);
    layout->addWidget(other);
    window.resize(300, 200);
    // Half the window's size is taken off the screen's centre, leaving room on all sides, so the
    // popover can open at the edge asked for.
    window.move(window.screen()->availableGeometry().center() - QPoint(150, 100));
    VELMWindow* kit = VELMWindow::attach(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto* popover = new QKPopover(&window);
    auto* inside = new QLineEdit;
    inside->setMinimumWidth(160);
    popover->setContentView(inside);
    Keeper keeper;
    popover->setDelegate(&keeper);

    // Below the button, the arrow's tip at the middle of its bottom edge; on the right the arrow points left.
    kit->showPopover(popover, button->rect(), button, QKPopover::BottomEdge);
    ASSERT_TRUE(popover->isShown());
    EXPECT_EQ(kit->popover(), popover);
    // height() is the first row below the button, where rect().bottom() would be its last row
    // inside.
    const QPoint bottomMiddle = button->mapToGlobal(QPoint(button->rect().center().x(), button->height()));
    EXPECT_EQ(popover->shownEdge(), QKPopover::BottomEdge);
    // The middle of an even width falls between two points, so the tip may be one point off
    // across; down the screen it must match exactly.
    EXPECT_LE(std::abs(popover->arrowTip().x() - bottomMiddle.x()), 1);
    EXPECT_EQ(popover->arrowTip().y(), bottomMiddle.y());
    EXPECT_EQ(popover->geometry().top(), bottomMiddle.y());
    // The popover's geometry includes its arrow, which takes up the top strip when it opens below.
    // The content's rectangle is relative to the popover and is moved to screen coordinates for
    // the comparison.
    const QRect body = popover->geometry().adjusted(0, QKPopover::arrowLength, 0, 0);
    EXPECT_TRUE(body.contains(inside->geometry().translated(popover->geometry().topLeft()))) << "content clear of the arrow";

    // Focus into the content keeps it; focus elsewhere asks the delegate, which may refuse.
    EXPECT_TRUE(kit->makeFirstResponder(inside));
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(keeper.asked, 0);
    keeper.keep = true;
    // A refusal must stop the whole change: the call reports false, the popover stays and the
    // other field does not get the focus.
    EXPECT_FALSE(kit->makeFirstResponder(other));
    EXPECT_TRUE(popover->isShown());
    EXPECT_FALSE(other->hasFocus());
    EXPECT_EQ(keeper.asked, 1);

    // A click elsewhere (through the window system, as the user's click comes): refused, then allowed.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(popover->isShown());
    keeper.keep = false;
    // Without this pause the second click at the same point could be taken as the second half of a
    // double-click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(popover->isShown());

    // Shown again, focus elsewhere closes it, asking once.
    kit->showPopover(popover, button->rect(), button, QKPopover::RightEdge);
    EXPECT_EQ(popover->shownEdge(), QKPopover::RightEdge);
    EXPECT_EQ(popover->arrowTip().x(), button->mapToGlobal(QPoint(button->width(), 0)).x());
    // The clicks above have asked the delegate too, so the count starts afresh before the check
    // for a single question.
    keeper.asked = 0;
    EXPECT_TRUE(kit->makeFirstResponder(other));
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(keeper.asked, 1);
    EXPECT_TRUE(other->hasFocus());

    // A rect at the bottom of the screen has no room below: the popover goes above, pointing down.
    const QRect screen = window.screen()->availableGeometry();
    QWidget low;
    // The 20 rows start 30 above the screen's last row, which leaves 11 rows below the window, too
    // few for the popover.
    low.setGeometry(screen.left() + 100, screen.bottom() - 30, 80, 20);
    low.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&low));
    auto* above = new QKPopover(&low);
    above->setContentView(new QLabel("Total"));
    above->showRelativeToRect(low.rect(), &low, QKPopover::BottomEdge);
    EXPECT_EQ(above->shownEdge(), QKPopover::TopEdge);
    // QRect::bottom() is the last row inside, so one more is the row where the window below
    // begins: the popover's arrow touches it without overlapping.
    EXPECT_EQ(above->geometry().bottom() + 1, low.mapToGlobal(QPoint(0, 0)).y());
    EXPECT_TRUE(screen.contains(above->geometry()));
    above->dismiss();
}
