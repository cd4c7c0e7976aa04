/*
 * Errors are put into a collector, shown on request in one window, and read back from that
 * window's heading, message, list and icon. A test usually fills the collector, calls
 * displayErrorsForParentWindow, runs the event loop until errorWindow() is set, checks the views
 * and presses OK. The collector of the main thread and the QKErrorWindow instance are shared by
 * the tests, so errors, master error and icon left by one test would change the layout in the
 * next; most tests reset what they depend on first. Desktop notifications, mail links and sheets
 * are checked as further outlets of the same errors.
 */
#include "foundation/QKErrorController.h"
#include "interface/controls/QKErrorWindow.h"
#include "interface/controls/QKUserNotificationCenter.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"
#include "support/ApplicationState.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QScopeGuard>
#include <QIcon>
#include <QPixmap>

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// QDesktopServices calls its handler by slot name through the meta-object system, which is why
// this small class needs Q_OBJECT and the .moc file included further down.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // The name has to match the string given to setUrlHandler; the compiler does not check that
    // link.
    void open(const QUrl& url) { urls.append(url); }
};

QKErrorController* mainCollector()
{
    return QKErrorController::errorControllerForMainThread();
}

// The message is the same for all errors added here, so tests tell them apart by title and
// details. An empty QVariant passes no icon.
void addError(QKErrorController* collector, const QString& title, const QString& details = QString())
{
    collector->addErrorWithTitleMessageDetailsIconLog(title, "It could not be saved.", details, QVariant(), false);
}

// Polls while events run, because the window may come up only after the display call has returned.
// It gives up after two seconds, and callers assert on the result before they touch the views.
bool waitForWindow()
{
    return QTest::qWaitFor([] { return QKErrorWindow::instance()->errorWindow() != nullptr; }, 2000);
}

// Waiting until the window is gone matters for the next waitForWindow, which would otherwise
// accept the old window at once and let the test read stale texts.
void closeWindow()
{
    QKErrorWindow::instance()->okButton()->click();
    (void)QTest::qWaitFor([] { return QKErrorWindow::instance()->errorWindow() == nullptr; }, 2000);
}

} // namespace

TEST(ErrorWindow, OneErrorStandsAloneAndAMasterErrorHeadsAList)
{
    QKErrorWindow::install();
    QKErrorWindow* shown = QKErrorWindow::instance();
    mainCollector()->removeAllErrors();
    // An empty master error and a single collected error lead to the layout without a list.
    mainCollector()->setMasterError(QString());
    addError(mainCollector(), "Rent.lwaccounts", "/home/me/Rent.lwaccounts");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(shown->errorList(), nullptr) << "the single-error layout has no list";
    EXPECT_EQ(shown->headingView()->text(), "Rent.lwaccounts");
    // Message and details are joined by one blank line in the single-error layout.
    EXPECT_EQ(shown->messageView()->text(), "It could not be saved.\n\n/home/me/Rent.lwaccounts");
    closeWindow();

    // From here a master error is set, so the errors are expected in the list.
    mainCollector()->setMasterError("defaultMaster");
    QKErrorItem scope = mainCollector()->beginErrorScopeWithTitleMessageDetails("Saving");
    addError(mainCollector(), "First");
    addError(mainCollector(), "Second");
    mainCollector()->endErrorScope(scope);
    // The returned item is not kept: the scope just begun is the last entry of errors(), and that
    // is what the next line ends.
    mainCollector()->beginErrorScopeWithTitleMessageDetails("Nothing went wrong here");
    mainCollector()->endErrorScope(mainCollector()->errors().last());
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    ASSERT_NE(shown->errorList(), nullptr);
    const QString text = shown->errorList()->toPlainText();
    EXPECT_TRUE(text.contains("Saving"));
    EXPECT_TRUE(text.contains("First"));
    EXPECT_FALSE(text.contains("Nothing went wrong")) << "a scope without errors shows nothing";
    EXPECT_FALSE(text.endsWith('\n'));
    closeWindow();
}

// A full disk, met by a file write or by the database, is said in a sentence above the list of the files concerned;
// other errors keep their own heading.
TEST(ErrorWindow, AFullDiskIsSaidInASentenceAboveTheFiles)
{
    QKErrorWindow::install();
    QKErrorWindow* shown = QKErrorWindow::instance();
    const QString sentence = QStringLiteral("The disk is full, so what you just did can't be saved.");
    // The name only labels a failure; full says whether the details must be recognised as a full
    // disk.
    struct Case {
        const char* name;
        QString details;
        bool full;
    };
    // The first text takes the system's own wording for ENOSPC at run time, so it fits whatever
    // language the C library speaks. The last one mentions a disk too, which shows that the word
    // alone must not bring up the sentence.
    const Case cases[] = {
        { "a file write", QStringLiteral("Destination:  /media/Volume/Household.lwaccounts/Accounts.db\n\n")
                + QString::fromLocal8Bit(std::strerror(ENOSPC)), true },
        { "the database", QStringLiteral("Database:  /home/me/work.db\nError:  database or disk is full"), true },
        { "anything else", QStringLiteral("Database:  /home/me/work.db\nError:  disk I/O error"), false },
    };
    for (const Case& each : cases) {
        mainCollector()->removeAllErrors();
        mainCollector()->setMasterError(QString());
        addError(mainCollector(), "Unable to copy a file.", each.details);
        mainCollector()->displayErrorsForParentWindow(nullptr);
        ASSERT_TRUE(waitForWindow()) << each.name;
        // Comparing two truth values covers both directions: the sentence has to be the heading
        // for the first two cases and must not be for the third.
        EXPECT_EQ(shown->headingView()->text() == sentence, each.full) << each.name;
        if (each.full) {
            EXPECT_TRUE(shown->messageView()->text().contains("your work stays open here")) << each.name;
            // A full disk gets a list even for one error, unlike the plain single-error layout.
            ASSERT_NE(shown->errorList(), nullptr) << each.name;
            // section(u'\n', 0, 0) is the first line of the details; for the database case that is
            // "Database:  /home/me/work.db", the line naming the file.
            EXPECT_TRUE(shown->errorList()->toPlainText().contains(each.details.section(u'\n', 0, 0))) << each.name;
        }
        closeWindow();
    }
}

TEST(ErrorWindow, SendOpensAMailReportWithTheEscapedText)
{
    QKErrorWindow::install();
    MailCatcher catcher;
    // While this handler is set, a mailto link opened by the program lands in the catcher instead
    // of starting a mail program.
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    // The title and details hold '&', '=' and '?', which have a meaning of their own in a link and
    // must arrive as %26, %3D and %3F.
    addError(mainCollector(), "Rent & Co", "a=b?c");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    QKErrorWindow::instance()->sendButton()->click();
    // The handler is removed before the count is asserted, so a failed count cannot leave the
    // catcher registered after it has been destroyed.
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    // FullyEncoded keeps the escapes in the text; the default form would turn %20 back into a
    // space and the checks below would miss it.
    const QString url = catcher.urls.first().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.startsWith("mailto:")) << url.toStdString();
    EXPECT_TRUE(url.contains("Error%20Report&body=")) << url.toStdString();
    EXPECT_TRUE(url.contains("Rent%20%26%20Co")) << "the text is escaped, so '&' cannot end the body";
    EXPECT_TRUE(url.contains("a%3Db%3Fc"));
    // Sending also closes the window, without a press on OK.
    EXPECT_TRUE(QTest::qWaitFor([] { return QKErrorWindow::instance()->errorWindow() == nullptr; }, 2000));
}

TEST(ErrorWindow, AWorkersErrorsAreHandedOverAndLaterErrorsShowAfterTheWindow)
{
    QKErrorWindow::install();
    mainCollector()->removeAllErrors();
    mainCollector()->setMasterError(QString());
    bool workerEmptied = false;
    // The lambda writes workerEmptied on the worker and the test reads it only after wait() has
    // returned, so the two threads never use it at the same time.
    QThread* worker = QThread::create([&] {
        QKErrorController* own = QKErrorController::errorControllerForCurrentThread();
        own->setMasterError(QString());
        addError(own, "From the worker");
        own->displayErrorsForParentWindow(nullptr);
        workerEmptied = own->errors().isEmpty();
    });
    worker->start();
    // The main thread is blocked here and runs no events. The worker can finish only if its
    // display call does not wait for the window, which then appears once waitForWindow lets events
    // through.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_TRUE(workerEmptied) << "the worker's collector is emptied by the worker itself";
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(QKErrorWindow::instance()->headingView()->text(), "From the worker");

    // While the window is up: one error is shown on request, another is only collected.
    addError(mainCollector(), "Later");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    // The second request is counted as pending because the worker's error still occupies the
    // window.
    EXPECT_TRUE(QTest::qWaitFor([] { return QKErrorWindow::instance()->pendingRequests() == 1; }, 2000));
    // This error is added after the request for "Later" was taken up, so it belongs to neither
    // window.
    addError(mainCollector(), "Collected meanwhile");
    closeWindow();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(QKErrorWindow::instance()->headingView()->text(), "Later") << "shown after the first, not erased";
    closeWindow();
    // Two windows have been closed by now, and the one error left is the one for which no display
    // was asked.
    ASSERT_EQ(mainCollector()->errors().size(), 1) << "closing removes only what was shown";
    EXPECT_EQ(mainCollector()->errors().first()->title(), "Collected meanwhile");
    mainCollector()->removeAllErrors();
}

TEST(ErrorWindow, ShowsTheIconTheCollectorWasGiven)
{
    QKErrorWindow::install();
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    mainCollector()->removeAllErrors();
    mainCollector()->setMasterError(QString());
    mainCollector()->setErrorIcon(QVariant::fromValue(red));
    addError(mainCollector(), "Rent.lwaccounts");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    const QImage shown = QKErrorWindow::instance()->iconView()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The middle pixel is read because scaling can blend colours at the edges of the picture.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    closeWindow();
    // The collector outlives the test, so the red icon is taken back.
    mainCollector()->setErrorIcon(QVariant());
}

// With no icon of its own the window shows the caution sign with the program's picture over its lower-right quarter.
TEST(ErrorWindow, WithoutAnIconOfItsOwnTheCautionSignCarriesTheProgramsPicture)
{
    QKErrorWindow::install();
    QImage blue(64, 64, QImage::Format_ARGB32);
    blue.fill(QColor(0x34, 0x5c, 0x8c));
    // The window icon belongs to the whole application; it is kept here and put back at the end.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(blue)));
    mainCollector()->removeAllErrors();
    mainCollector()->setMasterError(QString());
    mainCollector()->setErrorIcon(QVariant());
    addError(mainCollector(), "Rent.lwaccounts");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    QImage shown = QKErrorWindow::instance()->iconView()->pixmap().toImage();
    shown.setDevicePixelRatio(1);
    ASSERT_FALSE(shown.isNull());
    // Three quarters across and down is the middle of the lower-right quarter, and one quarter is
    // the middle of the upper-left: in a picture 64 pixels wide, pixels 48 and 16. The first must
    // have the program's colour, the second must not.
    EXPECT_EQ(shown.pixelColor(shown.width() * 3 / 4, shown.height() * 3 / 4), QColor(0x34, 0x5c, 0x8c));
    EXPECT_NE(shown.pixelColor(shown.width() / 4, shown.height() / 4), QColor(0x34, 0x5c, 0x8c));
    closeWindow();
    QApplication::setWindowIcon(before);
}

// While the program is in the background the window's words also reach the desktop's notifications: the heading
// as the title, the message (or the master message and the list) as the text; in front, the window alone says it.
TEST(ErrorWindow, InTheBackgroundTheErrorsAlsoGoToTheDesktopsNotifications)
{
    QKErrorWindow::install();
    // A bus of its own keeps the test's notifications off the desktop of whoever runs it and lets
    // the test read what was sent.
    const lwtest::PrivateSessionBus bus;
    const QString address = bus.address();
    ASSERT_FALSE(address.isEmpty());
    lwtest::NotificationDesktop desktop;
    ASSERT_TRUE(desktop.listen(address));
    {
        // The inner block ends the life of this connection object before disconnectFromBus is
        // called with its name; Qt wants no copy of a connection in use at that point.
        QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("notification-sender"));
        ASSERT_TRUE(sender.isConnected());
        QKUserNotificationCenter::defaultUserNotificationCenter().setBus(sender);

        // One error in front, then one alone and one under the master's heading in the background. The bus keeps a
        // sender's messages in order, so once the last one has arrived, one sent in front would have arrived too.
        struct Case {
            bool active;
            bool master;
            const char* title;
        };
        const Case cases[] = { { true, false, "Front.lwaccounts" }, { false, false, "Rent.lwaccounts" },
            { false, true, "Lease.lwaccounts" } };
        QStringList headings;
        for (const Case& c : cases) {
            EXPECT_TRUE(lwtest::setApplicationActive(c.active));
            mainCollector()->removeAllErrors();
            mainCollector()->setMasterError(c.master ? QStringLiteral("defaultMaster") : QString());
            addError(mainCollector(), c.title, "/home/me/" + QString::fromLatin1(c.title));
            mainCollector()->displayErrorsForParentWindow(nullptr);
            ASSERT_TRUE(waitForWindow());
            // The heading is read while the window is still up, since it has to be compared later
            // with the title of the notification.
            headings << QKErrorWindow::instance()->headingView()->text();
            closeWindow();
        }
        // Waiting for at least two and then asserting exactly two catches a surplus notification
        // from the first case as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.received().size() >= 2; }, 5000));
        ASSERT_EQ(desktop.received().size(), 2) << "nothing while the program was in front";
        const QList<QStringList> received = desktop.received();
        for (int i = 0; i < 2; ++i) {
            const QStringList& got = received.at(i);
            // The first case sends nothing, so notification i belongs to case i + 1: received 0 is
            // "Rent.lwaccounts" and received 1 is "Lease.lwaccounts". The headings are shifted in
            // the same way.
            const QString title = QString::fromLatin1(cases[i + 1].title);
            SCOPED_TRACE(title.toStdString());
            EXPECT_FALSE(got.at(0).isEmpty()) << "the program's name";
            EXPECT_EQ(got.at(1), QStringLiteral("com.orlix.ledgerwick")) << "the program's own picture";
            EXPECT_EQ(got.at(2), headings.at(i + 1));
            EXPECT_TRUE(got.at(3).contains("/home/me/" + title)) << got.at(3).toStdString();
        }
        // Alone, the error is the heading and its message comes first; in a list the heading is the master's.
        EXPECT_EQ(received.at(0).at(2), QStringLiteral("Rent.lwaccounts"));
        EXPECT_TRUE(received.at(0).at(3).startsWith(QStringLiteral("It could not be saved.")));
        EXPECT_NE(received.at(1).at(2), QStringLiteral("Lease.lwaccounts"));
        // The line break after the title shows that the list of errors is part of the text, not
        // only the master message.
        EXPECT_TRUE(received.at(1).at(3).contains(QStringLiteral("Lease.lwaccounts\n")))
            << received.at(1).at(3).toStdString();
        EXPECT_TRUE(lwtest::setApplicationActive(true));
        // The notification centre is shared, so it gets the session bus back before the private
        // connection is closed.
        QKUserNotificationCenter::defaultUserNotificationCenter().setBus(QDBusConnection::sessionBus());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-sender"));
    mainCollector()->setMasterError(QString());
    mainCollector()->removeAllErrors();
}

#include "ErrorWindowTest.moc"

// The error window comes as a sheet of the window it is for, through the one sheet service: the kit's own sheet when
// custom sheets are on. A window that already shows a sheet is not used: the errors then come in a window of their
// own, in front of every window.
TEST(ErrorWindow, ComesAsASheetOfItsWindowUnlessThatWindowShowsOneAlready)
{
    QKErrorWindow::install();
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("useCustomSheets"));
    // The guard removes the setting however the test ends, including a failed ASSERT, which
    // returns at once.
    const auto restore = qScopeGuard([] { LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("useCustomSheets")); });
    QWidget window;
    window.resize(700, 500);
    VELMWindow::attach(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    mainCollector()->removeAllErrors();
    addError(mainCollector(), "Nationwide FlexAccount.lwaccounts");
    mainCollector()->displayErrorsForParentWindow(&window);
    ASSERT_TRUE(waitForWindow());
    QWidget* shown = QKErrorWindow::instance()->errorWindow();
    // The error window may exist before it is attached as a sheet, so the attachment is waited for
    // separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return VELMWindow::forWindow(&window)->attachedSheet() == shown; }, 2000));
    EXPECT_TRUE(VELMSheetService::sheets().contains(shown));
    closeWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return VELMWindow::forWindow(&window)->attachedSheet() == nullptr; }, 1000))
        << "the window takes clicks again";

    // A sheet already over the window: the errors come in a window of their own.
    QDialog sheet;
    VELMSheetService::beginSheet(&sheet, &window);
    // The dialog has to be attached before the errors are displayed, otherwise the window would
    // still count as free.
    ASSERT_TRUE(QTest::qWaitFor([&] { return VELMWindow::forWindow(&window)->attachedSheet() == &sheet; }, 2000));
    addError(mainCollector(), "Nationwide FlexAccount.lwaccounts");
    mainCollector()->displayErrorsForParentWindow(&window);
    ASSERT_TRUE(waitForWindow());
    shown = QKErrorWindow::instance()->errorWindow();
    EXPECT_FALSE(VELMSheetService::sheets().contains(shown));
    // Application modality lets this window block the others without being attached to one of
    // them.
    EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
    closeWindow();
    VELMSheetService::endSheet(&sheet);
}
