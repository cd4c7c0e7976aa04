#include "FileTestSupport.h"

#include "foundation/QKFileCopy.h"
#include "foundation/QKFilePresenter.h"
#include "foundation/QKNSURLAdditions.h"
#include "platform/LWNotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using filetest::writeFile;

namespace {

// Runs the event loop until the condition holds or five seconds have passed.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(FilePresenterTest, FollowsMovesMadeByTheKitAndByOthers)
{
    filetest::Folder folder;
    writeFile(folder.path("Doc.lwaccounts/Accounts.db"), "x");
    const QUrl original = QUrl::fromLocalFile(folder.path("Doc.lwaccounts"));
    QKFilePresenter presenter(original);
    QKFilePresenter inner(QUrl::fromLocalFile(folder.path("Doc.lwaccounts/Accounts.db")));
    QList<QUrl> announced; // the URL as observers see it when the notification arrives
    QObject::connect(&presenter, &QKFilePresenter::presentedItemDidMove,
        [&](QKFilePresenter* sender) { announced.append(sender->presentedItemURL()); });
    QList<QUrl> posted; // the same, as observers of the notification's name see it
    QObject observer; // its registration ends with it, on every return path
    LWNotificationCenter::defaultCenter().addObserver(
        &observer, "QKFilePresenterPresentedItemDidMove", &presenter, [&](const LWNotification& notification) {
            EXPECT_TRUE(notification.userInfo.isEmpty());
            posted.append(static_cast<const QKFilePresenter*>(notification.sender)->presentedItemURL());
        });

    // Not presenting: moves go unnoticed.
    QKFilePresenter::itemAtURLDidMoveToURL(original, QUrl::fromLocalFile(folder.path("Elsewhere.lwaccounts")));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.presentedItemURL(), original);

    presenter.stopPresenting(); // never started: nothing happens
    presenter.startPresenting();
    presenter.startPresenting();
    inner.startPresenting();
    EXPECT_TRUE(presenter.isPresenting());

    ASSERT_TRUE(QKNSFileManagerAdditions::moreCompatibleMoveItemAtPathToPath(
        folder.path("Doc.lwaccounts"), folder.path("Moved.lwaccounts"), nullptr));
    ASSERT_TRUE(waitFor([&] { return announced.size() == 1; }));
    EXPECT_EQ(announced.first(), QUrl::fromLocalFile(folder.path("Moved.lwaccounts")));
    EXPECT_EQ(posted, announced);
    ASSERT_TRUE(
        waitFor([&] { return inner.presentedItemURL().toLocalFile() == folder.path("Moved.lwaccounts/Accounts.db"); }));

    // Another program renames it within its folder.
    ASSERT_EQ(std::rename(QFile::encodeName(folder.path("Moved.lwaccounts")).constData(),
                  QFile::encodeName(folder.path("Renamed.lwaccounts")).constData()),
        0);
    ASSERT_TRUE(waitFor([&] { return announced.size() == 2; }));
    EXPECT_EQ(announced.last(), QUrl::fromLocalFile(folder.path("Renamed.lwaccounts")));

    presenter.stopPresenting();
    QKFilePresenter::itemAtURLDidMoveToURL(announced.last(), QUrl::fromLocalFile(folder.path("Again.lwaccounts")));
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.size(), 2);

    bool completed = false;
    presenter.accommodatePresentedSubitemDeletionAtURLCompletionHandler(
        QUrl(), [&](const QKError* error) { completed = error == nullptr; });
    EXPECT_TRUE(completed);
}

TEST(FilePresenterTest, URLAdditions)
{
    EXPECT_EQ(QKNSURLAdditions::fileSystemRepresentationString(QUrl::fromLocalFile(QStringLiteral("/tmp/Ä b.txt"))),
        QStringLiteral("/tmp/Ä b.txt"));
    EXPECT_EQ(
        QKNSURLAdditions::fileSystemRepresentationString(QUrl(QStringLiteral("https://example.com/x"))), QString());
    EXPECT_FALSE(QKNSURLAdditions::isSecurityScoped(QUrl::fromLocalFile(QStringLiteral("/tmp"))));
}

} // namespace
