/*
 * Runs the built program as a process of its own and judges it from outside, by its exit code, its
 * error output and what it leaves on disk. The first two tests go through runApplication, which
 * waits until the program has ended by itself. The last two keep it alive in a RunningApplication,
 * poll the disk with waitFor until a backup folder or the socket shows how far it has got, and
 * then end it. Each test points the program's data at a fresh temporary folder through environment
 * variables, which have to be set before the start.
 */
#include "support/TestEnvironment.h"

#include "document/LGRAccountsDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts the real program with its own data folder and lets it quit at once; answers the exit code.
int runApplication(const QString& dataFolder, QString* errorOutput = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LEDGERWICK_QUIT_AFTER_MS"), QStringLiteral("0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LW_APPLICATION_EXECUTABLE), QStringList());
    EXPECT_TRUE(process.waitForFinished(60000));
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    // exitCode() only means something after a normal exit, so a crash is turned into -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList processFolders(const QString& dataFolder)
{
    return QDir(dataFolder + QStringLiteral("/Orlix Software, Inc./Temporary Items"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(StartUpTest, ALaunchSweepsTheFoldersOfEndedRunsAndACleanEndLeavesNoneOfItsOwn)
{
    QTemporaryDir data(QDir::homePath() + QStringLiteral("/data-XXXXXX"));
    // The folder of a run that was killed: its lock is held by no one.
    const QString ended = data.path()
        + QStringLiteral("/Orlix Software, Inc./Temporary Items/com.orlix.ledgerwick-999999-"
                         "0F4C7D3E-3D4B-4C8E-9E0F-1A2B3C4D5E6F");
    ASSERT_TRUE(QDir().mkpath(ended));
    for (const char* name : { "/.lock", "/scratch.db" }) {
        QFile file(ended + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Without this, the empty list expected after the launch could just as well come from a wrong
    // path in processFolders.
    ASSERT_EQ(processFolders(data.path()).size(), 1);

    // The launch removes the ended run's folder; its own goes with its clean end (once it stayed until the next).
    ASSERT_EQ(runApplication(data.path()), 0);
    EXPECT_EQ(processFolders(data.path()), QStringList());
    EXPECT_TRUE(QDir(data.path() + QStringLiteral("/Orlix Software, Inc./Temporary Items")).exists());
}

TEST(StartUpTest, ALaunchThatCannotMakeItsTemporaryFolderEndsWithAFailureStatus)
{
    QTemporaryDir data(QDir::homePath() + QStringLiteral("/data-XXXXXX"));
    QFile blocker(data.path() + QStringLiteral("/Orlix Software, Inc."));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the maker's folder must go
    blocker.close();
    QString errorOutput;
    EXPECT_NE(runApplication(data.path(), &errorOutput), 0);
    EXPECT_TRUE(errorOutput.contains(QStringLiteral("Orlix Software, Inc."))) << errorOutput.toStdString();
}

} // namespace

namespace {

// The program as the desktop starts it, in a home of its own; ended by the session's SIGTERM.
class RunningApplication {
public:
    // Returns without waiting for the program, so callers must look for a sign on disk. The XDG
    // variables are set beside HOME because an inherited value would win over the folder derived
    // from HOME.
    explicit RunningApplication(const QString& home, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("LEDGERWICK_QUIT_AFTER_MS"));
        QDir().mkpath(home + QStringLiteral("/runtime"));
        // The XDG specification asks for a runtime folder that its owner alone can use, mode 0700.
        QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(LW_APPLICATION_EXECUTABLE), arguments);
    }
    // Covers a test that leaves early through an ASSERT. The tests declare the home folder before
    // the application, so it is removed only after the program has been killed and waited for.
    ~RunningApplication()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // SIGTERM, then the exit code (-1 for a crash or no end).
    int terminate()
    {
        process.terminate();
        if (!process.waitForFinished(60000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QProcess process;
};

QString preferencesFile(const QString& home)
{
    return home + QStringLiteral("/.local/share/Orlix Software, Inc./Ledgerwick 2/Ledgerwick 2 Preferences");
}

// Sleeps between looks without running an event loop, which is enough for conditions that read the
// disk. The condition is tried before the clock, so it runs at least once.
bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The application made its backup of the package: it has opened it.
bool backupWasMade(const QString& home)
{
    const QDir backups(home + QStringLiteral("/.local/share/Orlix Software, Inc./Ledgerwick 2/Backups"));
    return !backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

// Gives the whole text of the preferences, in which the tests look for the path; a file that
// cannot be opened gives an empty string.
QString storedDocumentLocation(const QString& home)
{
    QFile file(preferencesFile(home));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

TEST(StartUpTest, APackageGivenAtStartOpensAndTheSessionsEndQuitsSavingThePreferences)
{
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/home-XXXXXX"));
    const QString package = home.filePath(QStringLiteral("Household.lwaccounts"));
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    RunningApplication application(home.path(), { package });
    // The watch is added only after this, so renames made before the backup showed stay out of the
    // count.
    ASSERT_TRUE(waitFor([&] { return backupWasMade(home.path()); }, 60000));
    // Every database put into the package arrives there by a rename: the end saves it once. The events are read as
    // they come, since two alike that wait unread are given as one.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(package).constData(), IN_MOVED_TO), 0);
    std::atomic<bool> ended = false;
    int renamesIntoThePackage = 0;
    std::thread reader([&] {
        alignas(inotify_event) char events[8192];
        for (bool last = false; !last;) {
            // The flag is copied before the read, so once the end is seen the queue is still
            // emptied one last time; testing it after the read could lose the final rename.
            last = ended;
            // The 20 ms limit lets the loop notice the end when no event comes.
            pollfd ready { watch, POLLIN, 0 };
            ::poll(&ready, 1, 20);
            for (ssize_t size; (size = ::read(watch, events, sizeof events)) > 0;) {
                for (ssize_t at = 0; at < size;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len && QLatin1String(event->name) == QLatin1String("Accounts.db"))
                        ++renamesIntoThePackage;
                    // Events vary in length: a 16-byte header and then the padded name.
                    // "Accounts.db" with its closing zero takes 12 bytes, padded to 16, so the
                    // next event starts 32 bytes on.
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        }
    });
    // EXPECT and not ASSERT: returning here would destroy a thread that is not yet joined, which
    // ends the whole test program.
    EXPECT_EQ(application.terminate(), 0);
    ended = true;
    // The counter is a plain int, so it may be read only after the join.
    reader.join();
    ::close(watch);
    EXPECT_EQ(renamesIntoThePackage, 1);
    ASSERT_TRUE(QFileInfo::exists(preferencesFile(home.path())));
    EXPECT_TRUE(storedDocumentLocation(home.path()).contains(QStringLiteral("~/Household.lwaccounts")));
}

TEST(StartUpTest, ASecondStartHandsItsPathToTheRunningApplication)
{
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/home-XXXXXX"));
    const QString package = home.filePath(QStringLiteral("Household.lwaccounts"));
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    RunningApplication first(home.path());
    const QString socket = home.filePath(QStringLiteral("runtime/com.orlix.ledgerwick.socket"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socket); }, 60000));
    // The first start was given no package, so a backup that appears later comes from the path the
    // second one handed over.
    EXPECT_FALSE(backupWasMade(home.path()));

    RunningApplication second(home.path(), { package });
    ASSERT_TRUE(second.process.waitForFinished(60000));
    EXPECT_EQ(second.process.exitCode(), 0);
    ASSERT_TRUE(waitFor([&] { return backupWasMade(home.path()); }, 60000));
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_TRUE(storedDocumentLocation(home.path()).contains(QStringLiteral("~/Household.lwaccounts")));
}

} // namespace
