/*
 * Checks the process's own temporary folder, the objects that delete temporary files when they go,
 * and the sweep of folders left behind by ended processes. A held flock on a folder's ".lock" file
 * marks it as in use, which the tests probe from a second open and from a forked child. The folder
 * must be loaded before a path in it is asked for, so the fixture does that ahead of each test.
 */
#include "FileTestSupport.h"

#include "foundation/QKTemporaryDirectoryManager.h"
#include "foundation/QKTemporaryFilePath.h"

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using filetest::writeFile;

namespace {

class TemporaryFolderTest : public ::testing::Test {
protected:
    // Loading again is harmless: it keeps the folder the process already has, so each test can ask
    // for it.
    void SetUp() override { ASSERT_TRUE(QKTemporaryDirectoryManager::load()); }
};

TEST_F(TemporaryFolderTest, TheProcessFolderIsPrivateAndLocked)
{
    const QString folder = QKTemporaryDirectory();
    EXPECT_EQ(folder, QKTemporaryDirectoryManager::temporaryDirectory());
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QKTemporaryItemsFolderPath());
    EXPECT_EQ(QKTemporaryItemsFolderPath(), QKApplicationSupportFolderPath() + QStringLiteral("/Temporary Items"));
    EXPECT_TRUE(QKApplicationSupportFolderPath().endsWith(QStringLiteral("/Orlix Software, Inc.")));
    const QString name = QFileInfo(folder).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("com.orlix.ledgerwick-%1-").arg(QKProcessIdentifierString())))
        << name.toStdString();
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(QKApplicationSupportFolderPath()).constData(), &status), 0);
    // The mask leaves just the permission bits; 0700 gives the owner full access and others none.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Another open of the lock file cannot take the lock while this process runs.
    const QByteArray lock = QFile::encodeName(folder + QStringLiteral("/.lock"));
    // A flock belongs to the open file description, not to the process, so a second open in this
    // same process competes for it as another program would.
    const int descriptor = ::open(lock.constData(), O_RDWR);
    ASSERT_GE(descriptor, 0);
    // LOCK_NB makes the attempt fail at once; without it the test would wait for ever on its own
    // lock.
    EXPECT_NE(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
    ::close(descriptor);
    EXPECT_TRUE(QKTemporaryDirectoryManager::load()); // again: the same folder
    EXPECT_EQ(QKTemporaryDirectory(), folder);
}

TEST_F(TemporaryFolderTest, TemporaryPathsGoWithTheirOwners)
{
    // Declared outside the block so that the path can still be checked after its owner is gone.
    QString scoped;
    {
        // Paths asked for while this object lives are deleted when it is destroyed at the end of
        // the block.
        QKTemporaryFileReleaseScope scope;
        scoped = QKTemporaryFilePath::temporaryFilePathWithName(QStringLiteral("x"));
        EXPECT_TRUE(scoped.startsWith(QKTemporaryDirectory() + QLatin1Char('/')));
        EXPECT_TRUE(scoped.endsWith(QStringLiteral("-x")));
        writeFile(scoped, "data");
        EXPECT_TRUE(QFileInfo::exists(scoped));
    }
    EXPECT_FALSE(QFileInfo::exists(scoped));

    QString objectPath;
    {
        // Here the returned object owns the path instead of a scope. The path is used as a folder
        // with a file inside, so the removal has to take the contents too.
        auto object = QKTemporaryFilePath::temporaryFilePathObjectWithName(QStringLiteral("folder"));
        objectPath = object->filePath();
        writeFile(objectPath + QStringLiteral("/inside"), "data");
    }
    EXPECT_FALSE(QFileInfo::exists(objectPath));

    const QString parent = QKTemporaryDirectory() + QStringLiteral("/unpacked");
    writeFile(parent + QStringLiteral("/a"), "a");
    {
        auto paths = QKFileManagerTemporaryFilePathArray::temporaryFilePathArray();
        // With a parent folder set, the end of the array removes that folder itself and not just
        // the listed files.
        paths->setParentFolder(parent);
        paths->addFilePath(parent + QStringLiteral("/a"));
        paths->insertFilePathAtIndex(QStringLiteral("first"), 0);
        EXPECT_EQ(paths->filePaths(), QStringList({ "first", parent + "/a" }));
        // Takes the made-up relative name out again before the array ends, leaving one real path.
        paths->removeFilePathAtIndex(0);
        EXPECT_EQ(paths->count(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(parent));
}

TEST_F(TemporaryFolderTest, HiddenUniqueNames)
{
    const QString computer = QKComputerIdentifier();
    const QString pid = QKProcessIdentifierString();
    EXPECT_FALSE(computer.isEmpty());
    EXPECT_EQ(QKHiddenUniqueName(), QStringLiteral(".%1-%2").arg(computer, pid));
    EXPECT_EQ(QKHiddenUniqueName(QStringLiteral("Accounts")), QStringLiteral(".Accounts-%1-%2").arg(computer, pid));
    const QString first = QKHiddenUniqueNameWithCounter();
    const QString second = QKHiddenUniqueNameWithCounter();
    // Taking the last field works even if the computer identifier holds hyphens. The start value
    // is read, not assumed, because the counter runs on through the process and other calls may
    // have raised it before.
    const int counter = first.section(QLatin1Char('-'), -1).toInt();
    EXPECT_GE(counter, 1);
    EXPECT_EQ(first, QStringLiteral(".%1-%2-%3").arg(computer, pid).arg(counter));
    EXPECT_EQ(second, QStringLiteral(".%1-%2-%3").arg(computer, pid).arg(counter + 1));
    // Named and unnamed calls draw from one counter, so this third call is at counter + 2.
    EXPECT_EQ(QKHiddenUniqueNameWithCounter(QStringLiteral("n")),
        QStringLiteral(".n-%1-%2-%3").arg(computer, pid).arg(counter + 2));
}

// A child that makes a process folder of its own, locks it as a running instance does, and holds the lock until
// the parent closes the pipe.
pid_t startLockHolder(const QString& itemsFolder, int& release)
{
    // Encoded before the fork, so the child has no Qt string work to do and just fills a stack
    // buffer.
    const QByteArray base = QFile::encodeName(itemsFolder + QStringLiteral("/com.orlix.ledgerwick-"));
    // One pipe tells the parent that the lock is taken; the other keeps the child waiting until
    // the parent lets go.
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        char path[4096];
        std::snprintf(path, sizeof path, "%s%d-LIVE", base.constData(), int(::getpid()));
        ::mkdir(path, 0700);
        std::snprintf(path, sizeof path, "%s%d-LIVE/.lock", base.constData(), int(::getpid()));
        const int descriptor = ::open(path, O_RDWR | O_CREAT, 0600);
        // The outcome is sent as a byte, 1 for locked and 0 for failed, so the parent can tell
        // failure from a wait.
        const char ok = (descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0) ? 1 : 0;
        // _exit leaves without running the exit handlers or flushing the output buffers that the
        // child copied from the parent.
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(2);
        char ignored;
        // read returns 0 once no write end is open. The child has closed its own copy above;
        // otherwise it would keep itself waiting even after the parent's close.
        while (::read(hold[0], &ignored, 1) > 0) { }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char ok = 0;
    // Blocks until the child reports, so a sweep started after this call meets a lock that is
    // already held.
    if (child < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 1)
        return -1;
    ::close(ready[0]);
    // The caller now owns this end: closing it ends the child, which must then be waited for.
    release = hold[1];
    return child;
}

pid_t deadProcessIdentifier()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped, so its identifier no longer names a running process unless the
    // system hands it out again.
    return child;
}

TEST_F(TemporaryFolderTest, TheSweepRemovesOnlyFoldersNobodyHolds)
{
    const QString items = QKTemporaryItemsFolderPath();
    int release = -1;
    const pid_t live = startLockHolder(items, release);
    ASSERT_GT(live, 0);
    const pid_t dead = deadProcessIdentifier();
    const QString prefix = items + QStringLiteral("/com.orlix.ledgerwick-");

    // Must match the name the child builds from its own identifier.
    const QString liveFolder = prefix + QStringLiteral("%1-LIVE").arg(live);
    const QString liveBeingMade = prefix + QStringLiteral("%1-MAKING").arg(live); // no lock file yet
    const QString deadUnlocked = prefix + QStringLiteral("%1-DEAD").arg(dead);
    const QString deadWithoutLock = prefix + QStringLiteral("%1-NOLOCK").arg(dead);
    const QString reusedIdentifier = prefix + QStringLiteral("1-REUSED"); // process 1 runs, but holds no lock here
    // Lacks the last part after the process identifier, so it is not a name the sweep may claim.
    const QString wrongShape = prefix + QStringLiteral("%1").arg(dead);
    const QString otherProgram = items + QStringLiteral("/com.other.program-%1-X").arg(dead);
    writeFile(liveBeingMade + QStringLiteral("/working.db"), "w");
    writeFile(deadUnlocked + QStringLiteral("/.lock"), "");
    writeFile(deadUnlocked + QStringLiteral("/Accounts.db"), "stale");
    writeFile(deadWithoutLock + QStringLiteral("/Accounts.db"), "stale");
    writeFile(reusedIdentifier + QStringLiteral("/.lock"), "");
    QDir().mkpath(wrongShape);
    QDir().mkpath(otherProgram);

    QKTemporaryDirectoryManager::removeStaleTemporaryDirectories();

    EXPECT_TRUE(QFileInfo::exists(QKTemporaryDirectory()));
    EXPECT_TRUE(QFileInfo::exists(liveFolder + QStringLiteral("/.lock")));
    // Without a lock file the process identifier decides: a running process keeps its folder, a
    // dead one loses it.
    EXPECT_TRUE(QFileInfo::exists(liveBeingMade + QStringLiteral("/working.db")));
    EXPECT_FALSE(QFileInfo::exists(deadUnlocked));
    EXPECT_FALSE(QFileInfo::exists(deadWithoutLock));
    // A lock file that nobody holds outweighs a running process of that number, since identifiers
    // are reused.
    EXPECT_FALSE(QFileInfo::exists(reusedIdentifier));
    EXPECT_TRUE(QFileInfo::exists(wrongShape));
    EXPECT_TRUE(QFileInfo::exists(otherProgram));

    // Once the holder has ended, its folder goes with the next sweep.
    ::close(release);
    ::waitpid(live, nullptr, 0);
    // The wait above comes first because the lock is released when the child ends; an earlier
    // sweep could still find it held.
    QKTemporaryDirectoryManager::removeStaleTemporaryDirectories();
    EXPECT_FALSE(QFileInfo::exists(liveFolder));
    EXPECT_TRUE(QFileInfo::exists(QKTemporaryDirectory()));
}

} // namespace
