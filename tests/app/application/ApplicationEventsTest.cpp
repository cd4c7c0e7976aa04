/*
 * Sends key and mouse events to real windows and checks what the application object does with them
 * on their way: it stamps their time, posts notifications for input, drops clicks at the top of a
 * sheet and, when told to terminate, ends the event loop. The fixture shows a window and holds the
 * clock still, so time moves only when a test advances it and stamps can be compared exactly.
 * Announcements counts the notifications heard after it was made, and Probe the presses that got
 * through. The program's main must have made a VELMApplication, since the tests go through its
 * shared pointer.
 */
#include "app/LGRApplicationUserInterface.h"
#include "app/LGRDocumentController.h"
#include "app/LGRShellExtras.h"
#include "app/VELMApplication.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWClock.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWUserDefaults.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts what reaches it.
class Probe : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The notifications the application object posts, by name.
struct Announcements {
    // The handler holds a pointer to this object, so it must stay where it was made; its QObject
    // member already rules out copying.
    Announcements()
    {
        for (const char* name : { "VELMApplicationUserInputNotification", "VELMApplicationMouseDownNotification" })
            LWNotificationCenter::defaultCenter().addObserver(&owner, QLatin1String(name), nullptr,
                [this](const LWNotification& notification) { heard << notification.name; });
    }
    int count(const char* name) const { return int(heard.count(QLatin1String(name))); }
    QObject owner;
    QStringList heard;
};

struct ApplicationEvents : ::testing::Test {
    void SetUp() override
    {
        LWClock::setFixedNow(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        window.setGeometry(100, 100, 400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The clock and the defaults outlive a test, so both go back here, the second for the
        // tests that called beginKitSheet.
        LWClock::setFixedNow(std::nullopt);
        LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("useCustomSheets"));
    }
    static VELMApplication& application() { return *VELMApplication::sharedApplication(); }
    // A kit sheet of 200 x 120 on the window.
    template <typename Sheet> Sheet* beginKitSheet()
    {
        // The sheet is handed back as a plain pointer: the caller ends it with endSheet and then
        // deletes it.
        LWUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("useCustomSheets"));
        VELMWindow::attach(&window);
        auto* sheet = new Sheet;
        sheet->resize(200, 120);
        VELMWindow::attach(sheet);
        VELMSheetService::beginSheet(sheet, &window);
        return sheet;
    }
    void sendMove(Qt::MouseButtons buttons)
    {
        // A move event names no button as its cause; the buttons held down are what tells a drag
        // from hovering.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), window.mapToGlobal(QPointF(20, 20)), Qt::NoButton,
            buttons, {});
        QApplication::sendEvent(&window, &move);
    }

    QWidget window;
};

TEST_F(ApplicationEvents, InputIsTimedAndAnnouncedButAHoveringMouseIsNoInput)
{
    ASSERT_NE(VELMApplication::sharedApplication(), nullptr);
    Announcements announcements;
    LWClock::advance(5000);
    const double now = LWClock::timeIntervalSinceReferenceDate();

    // A key click is a press and a release, yet one announcement is expected: the release does not
    // count.
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(application().lastEventTimestamp(), now);
    EXPECT_EQ(announcements.count("VELMApplicationUserInputNotification"), 1);

    // The clock advances in milliseconds and the stamp is in seconds, so 2000 here becomes now +
    // 2.
    LWClock::advance(2000);
    sendMove(Qt::NoButton);
    EXPECT_EQ(announcements.count("VELMApplicationUserInputNotification"), 1) << "hovering is not input";
    EXPECT_EQ(application().lastEventTimestamp(), now + 2) << "but it is an event";
    sendMove(Qt::LeftButton);
    EXPECT_EQ(announcements.count("VELMApplicationUserInputNotification"), 2) << "a drag is";

    QTest::mouseClick(&window, Qt::RightButton);
    EXPECT_EQ(announcements.count("VELMApplicationMouseDownNotification"), 0);
    QTest::mouseClick(&window, Qt::LeftButton);
    EXPECT_EQ(announcements.count("VELMApplicationMouseDownNotification"), 1);
}

// Input meant for a field or a button inside the window is the person's input as much as input to the bare window:
// one announcement for each key typed, click or wheel turn, whichever widget takes it.
TEST_F(ApplicationEvents, InputToAnyWidgetInsideAWindowIsAnnouncedOnce)
{
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 24);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(10, 50, 100, 30);
    field->show();
    button->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    Announcements announcements;

    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(announcements.count("VELMApplicationUserInputNotification"), 2);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(announcements.count("VELMApplicationUserInputNotification"), 4) << "a press and a release";
    EXPECT_EQ(announcements.count("VELMApplicationMouseDownNotification"), 1);
    // Through the platform's window, as a person's key reaches the focused field.
    field->setFocus();
    // The key goes to the window object first and Qt then passes it to the focused field, so the
    // application sees it twice; the count must still rise only from 4 to 5.
    QTest::keyClick(window.windowHandle(), Qt::Key_C);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(announcements.count("VELMApplicationUserInputNotification"), 5);
}

TEST_F(ApplicationEvents, ClicksInTheTopBandOfAKitSheetAreDropped)
{
    auto* sheet = beginKitSheet<Probe>();
    ASSERT_EQ(VELMSheetService::sheets(), QList<QWidget*>({ sheet }));

    Announcements announcements;
    // The rows on either side of the band's lower edge are tried: a click just above it does not
    // reach the sheet, one just below it does.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(50, VELMApplication::sheetTopBand - 1));
    EXPECT_EQ(sheet->presses, 0);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(50, VELMApplication::sheetTopBand + 1));
    EXPECT_EQ(sheet->presses, 1);

    VELMSheetService::endSheet(sheet);
    delete sheet;
}

// The moment the help offer waits for, as the shell judges it from the application's windows and its last input.
TEST_F(ApplicationEvents, TheHelpOfferWaitsForAnIdleMomentWithoutSheetsOrModalWindows)
{
    LGRApplicationUserInterface ui;
    LGRDocumentController documents(ui, {});
    // The second number is the idle time and the third the time asked for; equal is enough, 0.5 of
    // 1.0 or 9 of 10 is not.
    EXPECT_TRUE(LGRShellExtras::isIdleMoment(documents, 1.0, 1.0));
    EXPECT_FALSE(LGRShellExtras::isIdleMoment(documents, 0.5, 1.0)) << "the user is still typing";
    EXPECT_FALSE(LGRShellExtras::isIdleMoment(documents, 9.0, 10.0));

    bool modalSeen = true;
    QDialog dialog(&window);
    // exec() blocks, so the question is asked from inside its loop, and the same call must reject
    // the dialog or exec() would not return.
    QTimer::singleShot(0, &dialog, [&] {
        modalSeen = LGRShellExtras::isIdleMoment(documents, 60, 1.0);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(modalSeen) << "a modal window is up";

    auto* sheet = beginKitSheet<QWidget>();
    EXPECT_FALSE(LGRShellExtras::isIdleMoment(documents, 60, 1.0)) << "a sheet is up";
    VELMSheetService::endSheet(sheet);
    delete sheet;
    EXPECT_TRUE(LGRShellExtras::isIdleMoment(documents, 60, 1.0));
}

// The session's end (a termination signal) asks the document, then ends the program even while a sheet stays open
// that takes only OK (the first account of an empty document): Qt's quit gave up at that sheet and left the program
// running after it had announced its end.
TEST_F(ApplicationEvents, OnceTheDocumentMayCloseTerminatingEndsTheEventLoopWhateverTheWindowsSay)
{
    int asked = 0;
    int announced = 0;
    application().shouldTerminate = [&] {
        ++asked;
        return true;
    };
    const QMetaObject::Connection announcement
        = QObject::connect(&application(), &VELMApplication::willTerminate, [&] { ++announced; });
    struct OnlyOK : QDialog {
        using QDialog::QDialog;
        // Escape and closing both go through reject(), so with an empty one the dialog stays open.
        void reject() override {}
    } sheet(&window);
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    bool stillRunning = false;
    QTimer::singleShot(0, &application(), [&] { application().terminate(); });
    // If terminate() does not end the loop, this does after five seconds with status 1, so the
    // test fails and does not hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stillRunning = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(5000);
    const int status = QApplication::exec();
    // Both handlers refer to locals of this test while the application object lives on, so they
    // must go before it returns.
    QObject::disconnect(announcement);
    application().shouldTerminate = nullptr;
    EXPECT_FALSE(stillRunning);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(announced, 1);
}

} // namespace

