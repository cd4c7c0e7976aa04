// The register window's frame is the person's under a window manager: the place and size they gave it, maximised
// too, come back on every road that opens the document (a relaunch, the command line as the file manager passes a
// double-clicked package, File > Open Recent, the launch window's list), and Quit keeps it as every move does. A frame
// kept on a screen of another size stands as it was where it fits, and is brought inside the screen where it does not.

#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace journey;

namespace managedframe {

struct Frame {
    QRect frame; // with the window manager's title bar and borders
    QRect content; // without them
    bool maximised = false;
    QRect screen; // the screen's usable area
    int drawer = 0; // the accounts drawer's width
};

QString shown(const QRect& r)
{
    return QStringLiteral("%1 x %2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QMainWindow* shownRegisterWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible() && main->findChild<QKDrawer*>())
            return main;
    return nullptr;
}

Frame registerFrame(Journey& j)
{
    return j.gui([] {
        Frame seen;
        if (QMainWindow* window = shownRegisterWindow()) {
            seen.frame = window->frameGeometry();
            seen.content = window->geometry();
            seen.maximised = window->isMaximized();
            seen.screen = window->screen()->availableGeometry();
            if (auto* drawer = window->findChild<QKDrawer*>(); drawer && drawer->isVisible())
                seen.drawer = drawer->width();
        }
        return seen;
    });
}

// The frame once the window manager has placed the window and nothing moves any more.
Frame settledFrame(Journey& j, const QString& when)
{
    // A busy machine's window manager may answer in several steps: the frame counts once it has held a while.
    Frame last;
    QElapsedTimer unchanged;
    unchanged.start();
    j.waitUntil(
        [&] {
            const Frame now = registerFrame(j);
            if (!now.frame.isValid() || now.frame != last.frame || now.maximised != last.maximised
                || now.drawer != last.drawer)
                unchanged.restart();
            last = now;
            return now.frame.isValid() && unchanged.elapsed() >= 500;
        },
        QStringLiteral("the register's frame settled (%1)").arg(when));
    return last;
}

void expectFrame(Journey& j, const Frame& given, const QString& when)
{
    // A busy window manager may place a new window in more than one step (placed, then maximised): it is given a
    // few seconds to reach the frame before the frame it settles on is judged.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const Frame seen = registerFrame(j);
        if (seen.frame == given.frame && seen.maximised == given.maximised)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Frame now = settledFrame(j, when);
    EXPECT_EQ(now.maximised, given.maximised) << when.toStdString();
    // A maximised window fills its screen; whether the manager draws its border outside the screen's edge then is
    // the manager's own (it may not have told the window yet).
    if (given.maximised) {
        EXPECT_TRUE(now.frame.contains(now.screen))
            << when.toStdString() << ": the maximised window is " << shown(now.frame).toStdString();
    } else {
        EXPECT_EQ(now.frame, given.frame) << when.toStdString() << ": the window is " << shown(now.frame).toStdString()
                                          << ", was " << shown(given.frame).toStdString();
        EXPECT_TRUE(now.screen.contains(now.frame)) << when.toStdString() << ": " << shown(now.frame).toStdString();
    }
    if (given.drawer > 0)
        EXPECT_EQ(now.drawer, given.drawer) << when.toStdString() << ": the accounts drawer's width";
}

// The person moves and resizes the window (the window manager's part) to the frame's place and size.
Frame giveFrame(Journey& j, const QRect& wanted)
{
    const auto ask = [wanted] {
        if (QMainWindow* window = shownRegisterWindow()) {
            const QRect frame = window->frameGeometry();
            const QRect inner = window->geometry();
            window->setGeometry(wanted.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                inner.right() - frame.right(), inner.bottom() - frame.bottom()));
        }
    };
    j.gui(ask);
    // A busy window manager may still be finishing the last change (a maximise undone) and answer with that one's
    // frame: the person drags again until the window is where they put it.
    QElapsedTimer asked;
    asked.start();
    j.waitUntil(
        [&] {
            if (registerFrame(j).frame == wanted)
                return true;
            if (asked.elapsed() > 1500) {
                asked.restart();
                j.gui(ask);
            }
            return false;
        },
        QStringLiteral("the window moved and resized to %1").arg(shown(wanted)));
    return settledFrame(j, QStringLiteral("given %1").arg(shown(wanted)));
}

void keepFrame(const Journey& j, const Frame& frame)
{
    QFile kept(j.home() + "/frame.txt");
    if (kept.open(QIODevice::WriteOnly))
        kept.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                       .arg(frame.frame.x())
                       .arg(frame.frame.y())
                       .arg(frame.frame.width())
                       .arg(frame.frame.height())
                       .arg(frame.maximised ? 1 : 0)
                       .arg(frame.drawer)
                       .arg(frame.content.x())
                       .arg(frame.content.y())
                       .arg(frame.content.width())
                       .arg(frame.content.height())
                       .toLatin1());
}

Frame keptFrame(const Journey& j)
{
    QFile kept(j.home() + "/frame.txt");
    Frame frame;
    if (!kept.open(QIODevice::ReadOnly))
        return frame;
    const QList<QByteArray> numbers = kept.readAll().split(' ');
    if (numbers.size() == 10) {
        frame.frame = QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
        frame.maximised = numbers[4] == "1";
        frame.drawer = numbers[5].toInt();
        frame.content = QRect(numbers[6].toInt(), numbers[7].toInt(), numbers[8].toInt(), numbers[9].toInt());
    }
    return frame;
}

// The frame without the drawer's width, for a document whose names differ.
Frame otherDocument(Frame frame)
{
    frame.drawer = 0;
    return frame;
}

TEST(ManagedFrameJourney, TheFrameThePersonGaveComesBackOnEveryRoad)
{
    if (!journeyUnderWindowManager())
        GTEST_SKIP() << "frames are the window manager's: run under scripts/with-window-manager";
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Bank of Ireland Current Account", "2450.00");
        showDrawer(j);
        j.waitUntil([&] { return registerFrame(j).drawer > 0; }, "the accounts drawer");
        const Frame given = giveFrame(j, QRect(40, 30, 1140, 640));
        keepFrame(j, given);
        // Quit with no other move after it.
        j.quit();
    });
    j.session([&] {
        j.waitForWindow("Household");
        expectFrame(j, keptFrame(j), "a relaunch after Quit");
        // Maximised by the window manager, then quit.
        j.gui([] { shownRegisterWindow()->showMaximized(); });
        j.waitUntil([&] { return registerFrame(j).maximised; }, "the window maximised");
        keepFrame(j, settledFrame(j, "maximised"));
        j.quit();
    });
    j.session([&] {
        j.waitForWindow("Household");
        expectFrame(j, keptFrame(j), "a relaunch after Quit while maximised");
        j.gui([] { shownRegisterWindow()->showNormal(); });
        j.waitUntil([&] { return !registerFrame(j).maximised; }, "the window back from maximised");
        const Frame given = giveFrame(j, QRect(90, 50, 1120, 620));
        keepFrame(j, given);
        // Another document, then this one again from File > Open Recent.
        makeAnotherDocument(j, "Holiday Fund", "Credit Union Savings");
        j.waitForWindow("Holiday Fund");
        // Another document's drawer is as wide as its own names ask.
        expectFrame(j, otherDocument(given), "another document made");
        j.menu({ "File", "Open Recent", "Household.lwaccounts" });
        j.waitForWindow("Household");
        expectFrame(j, given, "File > Open Recent");
        // Closed to the launch window, and opened again from its list.
        closeToTheLaunchWindow(j);
        // The document closed last is the list's first row, chosen already.
        j.press(Qt::Key_Return);
        j.waitForWindow("Household");
        expectFrame(j, given, "the launch window's list");
        // Closed by its close box, the window keeps its frame as Quit does.
        j.close("Household");
        j.waitForWindow("New Accounts Document");
        j.quit();
    });
    // Opened from the command line, as the file manager passes a double-clicked package.
    Launch fromTheFileManager;
    fromTheFileManager.paths = { j.documents() + "/Household.lwaccounts" };
    j.session(
        [&] {
            j.waitForWindow("Household");
            expectFrame(j, keptFrame(j), "the command line");
            keepFrame(j, registerFrame(j));
        },
        fromTheFileManager);
    // The laptop's frame on a wide monitor (no window manager there): it fits, so it stands as it was.
    Launch onAWideMonitor;
    onAWideMonitor.environment = { { "QT_QPA_PLATFORM", "offscreen" } };
    onAWideMonitor.screen = QSize(1920, 1080);
    j.session(
        [&] {
            j.waitForWindow("Household");
            const QRect laptop = keptFrame(j).content;
            const QRect now = settledFrame(j, "on a wide monitor").content;
            EXPECT_EQ(now, laptop) << "the window is " << shown(now).toStdString() << ", was "
                                   << shown(laptop).toStdString();
            // Made larger than the laptop's screen, and beyond its edges, then quit.
            const QRect wide(150, 60, 1700, 1000);
            j.gui([wide] { shownRegisterWindow()->setGeometry(wide); });
            j.waitUntil([&] { return registerFrame(j).content == wide; }, "the window made wide");
        },
        onAWideMonitor);
    // Back on the laptop: the wide frame is brought inside its screen, moved and then shrunk to it, rather than
    // replaced by the frame a first start opens with.
    j.session([&] {
        j.waitForWindow("Household");
        const Frame now = settledFrame(j, "back from the wide monitor");
        EXPECT_TRUE(now.screen.contains(now.frame)) << shown(now.frame).toStdString() << " on a screen of "
                                                    << shown(now.screen).toStdString();
        EXPECT_GE(now.frame.width(), now.screen.width() - 4) << shown(now.frame).toStdString();
        EXPECT_GE(now.frame.height(), now.screen.height() - 4) << shown(now.frame).toStdString();
    });
}

} // namespace managedframe
