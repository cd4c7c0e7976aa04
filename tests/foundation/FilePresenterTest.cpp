#include "FileTestSupport.h"

#include "foundation/QKFileCopy.h"
#include "foundation/QKFilePresenter.h"
#include "foundation/QKNSURLAdditions.h"
#include "foundation/QKTrash.h"
#include "platform/LWNotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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

// A file manager's Move to Trash: a rename into the user's trash (found by the item's identity), or a copy with the
// trash's record of where it came from (found by that record; a record of another place is not taken).
TEST(FilePresenterTest, FollowsAnItemAFileManagerPutInTheTrash)
{
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    const auto record = [&](const QString& name, const QString& from, const QString& when) {
        writeFile(trash + "/info/" + name + ".trashinfo",
            "[Trash Info]\nPath=" + QUrl::toPercentEncoding(from, "/") + "\nDeletionDate=" + when.toUtf8() + "\n");
    };
    for (const bool copied : { false, true }) {
        SCOPED_TRACE(copied ? "copied into the trash" : "renamed into the trash");
        filetest::Folder folder;
        const QString item = folder.path(QStringLiteral("My Books.lwaccounts"));
        writeFile(item + "/Accounts.db", "x");
        QKFilePresenter presenter(QUrl::fromLocalFile(item));
        QList<QUrl> announced;
        QObject::connect(&presenter, &QKFilePresenter::presentedItemDidMove,
            [&](QKFilePresenter* sender) { announced.append(sender->presentedItemURL()); });
        presenter.startPresenting();

        const QString name = copied ? QStringLiteral("My Books.2.lwaccounts") : QStringLiteral("My Books.lwaccounts");
        const QString trashed = trash + "/files/" + name;
        QDir(trash + "/files").removeRecursively();
        QDir(trash + "/info").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(trash + "/files"));
        record(name, item, QStringLiteral("2026-03-01T10:00:00"));
        if (copied) {
            // An older trashed item from the same place, and one from elsewhere: neither is it.
            writeFile(trash + "/files/My Books.lwaccounts/Accounts.db", "old");
            record(QStringLiteral("My Books.lwaccounts"), item, QStringLiteral("2025-01-01T10:00:00"));
            writeFile(trash + "/files/Other.lwaccounts/Accounts.db", "other");
            record(QStringLiteral("Other.lwaccounts"), folder.path(QStringLiteral("Other.lwaccounts")),
                QStringLiteral("2026-03-02T10:00:00"));
            writeFile(trashed + "/Accounts.db", "x");
            ASSERT_TRUE(QDir(item).removeRecursively());
        } else {
            ASSERT_TRUE(QDir().rename(item, trashed));
        }
        ASSERT_TRUE(waitFor([&] { return announced.size() == 1; }));
        EXPECT_EQ(announced.first(), QUrl::fromLocalFile(trashed));
        EXPECT_TRUE(QKTrash::isPathInTrash(announced.first().toLocalFile()));
        presenter.stopPresenting();
    }
    // Where a trash is: a volume's own trash folders, or the user's; a folder merely named so is none.
    for (const auto& [path, inTrash] : { std::pair { QStringLiteral("/media/usb/.Trash-1000/files/A.lwaccounts"), true },
             std::pair { QStringLiteral("/media/usb/.Trash/1000/files/A.lwaccounts"), true },
             std::pair { trash + QStringLiteral("/files/A.lwaccounts"), true },
             std::pair { QDir::homePath() + QStringLiteral("/Trash/A.lwaccounts"), false },
             std::pair { QDir::homePath() + QStringLiteral("/Documents/A.lwaccounts"), false } })
        EXPECT_EQ(QKTrash::isPathInTrash(path), inTrash) << path.toStdString();
}

// A presenter that holds its item follows it into any other folder, and passes the move on to the item's other
// presenters, which watch only the folder it left; a folder above it renamed is found when asked; a deleted item is
// announced as gone once, and a presenter that does not hold its item keeps no file of it open.
TEST(FilePresenterTest, AHeldItemIsFollowedAnywhereAndItsDeletionAnnouncedOnce)
{
    filetest::Folder folder;
    const QString item = folder.path(QStringLiteral("Documents/Household.lwaccounts"));
    writeFile(item + "/Accounts.db", "x");
    const auto openFiles
        = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System).size(); };
    const qsizetype before = openFiles();
    QKFilePresenter listed(QUrl::fromLocalFile(item));
    listed.startPresenting();
    EXPECT_EQ(openFiles(), before + 1) << "the watcher alone";
    QKFilePresenter held(QUrl::fromLocalFile(item));
    held.setHoldsItem(true);
    int gone = 0;
    QObject::connect(&held, &QKFilePresenter::presentedItemDidDisappear, [&] { ++gone; });
    held.startPresenting();

    const QString moved = folder.path(QStringLiteral("Finances/2026/Household 2026.lwaccounts"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
    ASSERT_TRUE(QDir().rename(item, moved));
    ASSERT_TRUE(waitFor([&] { return held.presentedItemURL().toLocalFile() == moved; }));
    ASSERT_TRUE(waitFor([&] { return listed.presentedItemURL().toLocalFile() == moved; }));

    // A folder above the item's own is renamed: nothing watched changes, and the next look finds it.
    const QString above = folder.path(QStringLiteral("Money"));
    ASSERT_TRUE(QDir().rename(folder.path(QStringLiteral("Finances")), above));
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.followItem());
    EXPECT_EQ(held.presentedItemURL().toLocalFile(), above + QStringLiteral("/2026/Household 2026.lwaccounts"));
    EXPECT_EQ(gone, 0);

    ASSERT_TRUE(QDir(held.presentedItemURL().toLocalFile()).removeRecursively());
    ASSERT_TRUE(waitFor([&] { return gone == 1; }));
    EXPECT_FALSE(held.followItem());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(gone, 1);
    held.stopPresenting();
    listed.stopPresenting();
    EXPECT_EQ(openFiles(), before);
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
