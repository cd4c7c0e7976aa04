/*
 * A small progress panel is checked in its two ways of running: plain, between start and stop, and
 * modal, between startModal and stopModal with runModal called for each pass of events. The
 * message sets the width of the panel, and start places it over its parent window or, without one,
 * in the middle of the screen. The tests read the panel's own window and message field, and in one
 * case the pixels on the screen.
 */
#include "interface/controls/LGRFloatingProgressController.h"
#include "support/ImagePixels.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window for the panel to float over, on screen.
bool showParentWindow(QWidget& window)
{
    window.setGeometry(100, 100, 500, 400);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

TEST(FloatingProgress, TheMessageSizesThePanelItIsCentredOverItsWindowOrTheScreenAndDrawnWhenStartReturns)
{
    LGRFloatingProgressController progress;
    progress.setMessage("Saving Document");
    const int width = progress.window()->width();
    const int field = progress.messageField()->width();
    progress.setMessage("Building Account Summary for every account");
    // Only the message field may account for the change: if it grows by 90 pixels, the window
    // grows by 90, so the space around it stays the same.
    EXPECT_EQ(progress.window()->width() - width, progress.messageField()->width() - field);
    progress.setMessage("Saving");
    EXPECT_LT(progress.window()->width(), width);

    EXPECT_FALSE(progress.isPlaced());
    progress.start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels are allowed because centring an odd size in an even one rounds.
    EXPECT_LE((progress.window()->geometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_TRUE(progress.window()->isVisible());
    progress.stop();
    EXPECT_FALSE(progress.window()->isVisible());

    QWidget window;
    ASSERT_TRUE(showParentWindow(window));
    LGRFloatingProgressController over;
    over.setMessage("Saving Document");
    over.setParentWindow(&window);
    over.start();
    EXPECT_TRUE(over.window()->isVisible());
    // Whoever starts the panel blocks the thread with its work as soon as start returns: by then the panel is on the
    // screen and its message drawn there, without the caller letting a single event through.
    ASSERT_TRUE(over.window()->windowHandle());
    // Asked directly and not through a QTest wait, which would run events and so hide a panel that
    // start had left undrawn.
    EXPECT_TRUE(over.window()->windowHandle()->isExposed());
    // The picture is taken from the screen; rendering the widget into an image would succeed even
    // if nothing had been shown.
    const QImage shown = over.window()->screen()->grabWindow(over.window()->winId()).toImage();
    ASSERT_FALSE(shown.isNull()) << "nothing of the panel reached the screen";
    EXPECT_GT(lwtest::darkPixels(shown, over.messageField()->geometry()), 10) << "its message is drawn on the screen";
    EXPECT_LE((over.window()->geometry().center() - window.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(over.window()->parentWidget(), &window) << "it floats with its window";
    over.stop();
    EXPECT_FALSE(over.window()->isVisible());
}

TEST(FloatingProgress, AModalRunBlocksOtherWindowsUntilItStops)
{
    QWidget window;
    ASSERT_TRUE(showParentWindow(window));
    LGRFloatingProgressController progress;
    progress.setMessage("Building Account Summary");
    progress.startModal();
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), progress.window());
    EXPECT_FALSE(progress.window()->windowFlags() & Qt::WindowStaysOnTopHint) << "at the normal window level";
    int turns = 0;
    // A timer of zero is due at once but fires only when events run, so turns stays 0 until
    // runModal.
    QTimer::singleShot(0, [&] { ++turns; });
    progress.runModal();
    EXPECT_EQ(turns, 1) << "one pass runs what is due";
    progress.stopModal();
    EXPECT_FALSE(progress.window()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The same controller is started again, to show that stopModal leaves no modality behind.
    progress.start();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a later plain start is not modal";
    progress.stop();
}
