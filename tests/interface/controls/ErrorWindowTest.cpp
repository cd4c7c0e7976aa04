#include "foundation/QKErrorController.h"
#include "interface/controls/QKErrorWindow.h"

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class MailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

QKErrorController* mainCollector()
{
    return QKErrorController::errorControllerForMainThread();
}

void addError(QKErrorController* collector, const QString& title, const QString& details = QString())
{
    collector->addErrorWithTitleMessageDetailsIconLog(title, "It could not be saved.", details, QVariant(), false);
}

bool waitForWindow()
{
    return QTest::qWaitFor([] { return QKErrorWindow::instance()->errorWindow() != nullptr; }, 2000);
}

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
    mainCollector()->setMasterError(QString());
    addError(mainCollector(), "Rent.lwaccounts", "/home/me/Rent.lwaccounts");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(shown->errorList(), nullptr) << "the single-error layout has no list";
    EXPECT_EQ(shown->headingView()->text(), "Rent.lwaccounts");
    EXPECT_EQ(shown->messageView()->text(), "It could not be saved.\n\n/home/me/Rent.lwaccounts");
    closeWindow();

    mainCollector()->setMasterError("defaultMaster");
    QKErrorItem scope = mainCollector()->beginErrorScopeWithTitleMessageDetails("Saving");
    addError(mainCollector(), "First");
    addError(mainCollector(), "Second");
    mainCollector()->endErrorScope(scope);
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

TEST(ErrorWindow, SendOpensAMailReportWithTheEscapedText)
{
    QKErrorWindow::install();
    MailCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    addError(mainCollector(), "Rent & Co", "a=b?c");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    ASSERT_TRUE(waitForWindow());
    QKErrorWindow::instance()->sendButton()->click();
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    const QString url = catcher.urls.first().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.startsWith("mailto:")) << url.toStdString();
    EXPECT_TRUE(url.contains("Error%20Report&body=")) << url.toStdString();
    EXPECT_TRUE(url.contains("Rent%20%26%20Co")) << "the text is escaped, so '&' cannot end the body";
    EXPECT_TRUE(url.contains("a%3Db%3Fc"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QKErrorWindow::instance()->errorWindow() == nullptr; }, 2000));
}

TEST(ErrorWindow, AWorkersErrorsAreHandedOverAndLaterErrorsShowAfterTheWindow)
{
    QKErrorWindow::install();
    mainCollector()->removeAllErrors();
    mainCollector()->setMasterError(QString());
    bool workerEmptied = false;
    QThread* worker = QThread::create([&] {
        QKErrorController* own = QKErrorController::errorControllerForCurrentThread();
        own->setMasterError(QString());
        addError(own, "From the worker");
        own->displayErrorsForParentWindow(nullptr);
        workerEmptied = own->errors().isEmpty();
    });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_TRUE(workerEmptied) << "the worker's collector is emptied by the worker itself";
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(QKErrorWindow::instance()->headingView()->text(), "From the worker");

    // While the window is up: one error is shown on request, another is only collected.
    addError(mainCollector(), "Later");
    mainCollector()->displayErrorsForParentWindow(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return QKErrorWindow::instance()->pendingRequests() == 1; }, 2000));
    addError(mainCollector(), "Collected meanwhile");
    closeWindow();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(QKErrorWindow::instance()->headingView()->text(), "Later") << "shown after the first, not erased";
    closeWindow();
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
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    closeWindow();
    mainCollector()->setErrorIcon(QVariant());
}

#include "ErrorWindowTest.moc"
