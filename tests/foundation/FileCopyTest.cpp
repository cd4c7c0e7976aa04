/*
 * Checks the file copy and move functions on real files in temporary folders. A test sets up a
 * tree, may switch on faults or force a strategy through QKFileCopyFaults, runs one operation and
 * then compares contents, permissions and the full listing with what is expected. The listing
 * matters as much as the result, since the operations work through temporary items that must not
 * stay behind. Faults, forced strategies and the log sink are global settings, so they have to be
 * switched off again before the next test.
 */
#include "FileTestSupport.h"

#include "foundation/QKExtendedAttributes.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"

#include <QDateTime>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace QKNSFileManagerAdditions;
using filetest::readFile;
using filetest::treeOf;
using filetest::writeFile;

namespace {

// Resets the global switches after each test. TearDown also runs when an assertion has ended the
// body early, so a failing test cannot pass its faults or its log sink on to the next one.
class FileCopyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
        QKFileCopyFaults::setForcedCompatibility(std::nullopt);
        QKFileCopyFaults::setForcedMSDOS(false);
        QKLogSetSink({});
    }
    // Belongs to the fixture, so each test starts with a folder of its own.
    filetest::Folder folder;
};

TEST_F(FileCopyTest, PlainCopyCopiesFoldersAndRefusesAnExistingDestination)
{
    // The tree holds one of each kind that could get lost: a plain file, a hidden one, a nested
    // folder and a symbolic link. The link is relative and must arrive as a link, not as a copy of
    // a.txt.
    writeFile(folder.path("src/a.txt"), "alpha");
    writeFile(folder.path("src/.hidden"), "h");
    writeFile(folder.path("src/sub/b.txt"), "beta");
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(folder.path("src/link")).constData()), 0);
    ::chmod(QFile::encodeName(folder.path("src/a.txt")).constData(), 0640);

    QKError error;
    ASSERT_TRUE(copyItemAtPathToPath(folder.path("src"), folder.path("dst"), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(treeOf(folder.path("dst")), treeOf(folder.path("src")));
    EXPECT_EQ(readFile(folder.path("dst/sub/b.txt")), "beta");
    EXPECT_TRUE(QFileInfo(folder.path("dst/link")).isSymLink());
    EXPECT_EQ(QFileInfo(folder.path("dst/a.txt")).permissions(), QFileInfo(folder.path("src/a.txt")).permissions());

    // The source is changed first, so that "alpha" in the destination afterwards proves the
    // refused copy wrote nothing; without the change, old and new content would look the same.
    writeFile(folder.path("src/a.txt"), "changed");
    EXPECT_FALSE(copyItemAtPathToPath(folder.path("src"), folder.path("dst"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(readFile(folder.path("dst/a.txt")), "alpha");
}

// A scratch copy holds the file's bytes and permissions; it never goes over an existing item, copies no folder, and
// leaves nothing behind when it fails part-way.
TEST_F(FileCopyTest, ScratchCopyCopiesOneFileAndLeavesNothingWhenItFails)
{
    // Three mebibytes and three bytes, so a copy made in blocks ends with a short piece that must
    // not be lost or padded.
    const QByteArray content(3 * 1048576 + 3, 's');
    writeFile(folder.path("src.db"), content);
    ::chmod(QFile::encodeName(folder.path("src.db")).constData(), 0640);
    QKError error;
    ASSERT_TRUE(copyFileAtPathToScratchPath(folder.path("src.db"), folder.path("copy.db"), &error));
    EXPECT_EQ(readFile(folder.path("copy.db")), content);
    EXPECT_EQ(QFileInfo(folder.path("copy.db")).permissions(), QFileInfo(folder.path("src.db")).permissions());

    // A different source makes an overwrite visible: the scratch copy has to keep the first file's
    // bytes.
    writeFile(folder.path("other.db"), "other");
    EXPECT_FALSE(copyFileAtPathToScratchPath(folder.path("other.db"), folder.path("copy.db"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(readFile(folder.path("copy.db")), content);
    // A folder as source is refused before anything is made at the destination.
    writeFile(folder.path("sub/a.txt"), "a");
    EXPECT_FALSE(copyFileAtPathToScratchPath(folder.path("sub"), folder.path("sub copy"), &error));
    EXPECT_FALSE(QFileInfo::exists(folder.path("sub copy")));

    // Now the copying step itself fails; the destination did not exist before and must not exist
    // afterwards, not even in part.
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::PlainCopy);
    EXPECT_FALSE(copyFileAtPathToScratchPath(folder.path("src.db"), folder.path("partial.db"), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(QFileInfo::exists(folder.path("partial.db")));
}

// Replacing an existing package folder by an atomic copy, by each of the three ways (swap, compatible copy with
// move-aside, FAT move-aside): the new content only, and nothing left beside it.
TEST_F(FileCopyTest, AtomicCopyReplacesAFolderWhicheverWayItTakes)
{
    struct Case {
        const char* name;
        std::optional<bool> compatible;
        bool msdos;
    };
    // Both switches are given for each way, so the outcome does not hang on the file system the
    // tests happen to run on.
    for (const Case& c :
        { Case { "swap", false, false }, Case { "compatible", true, false }, Case { "msdos", false, true } }) {
        SCOPED_TRACE(c.name);
        // A new folder for each way, because the exact listing below would otherwise include the
        // items of the round before.
        filetest::Folder root;
        writeFile(root.path("new/Accounts.db"), "new");
        writeFile(root.path("Doc.lwaccounts/Accounts.db"), "old");
        // Exists only in the old package. It has to be gone afterwards, which tells a true
        // replacement from a copy merged into the existing folder.
        writeFile(root.path("Doc.lwaccounts/stale.txt"), "stale");
        QKFileCopyFaults::setForcedCompatibility(c.compatible);
        QKFileCopyFaults::setForcedMSDOS(c.msdos);
        QKError error;
        ASSERT_TRUE(copyItemAtPathToPathAtomically(root.path("new"), root.path("Doc.lwaccounts"), true, &error))
            << error.description().toStdString();
        // The complete listing: an old package moved aside or a temporary copy left next to the
        // new one would appear as an extra entry.
        EXPECT_EQ(treeOf(root.path()),
            QStringList({ "Doc.lwaccounts", "Doc.lwaccounts/Accounts.db", "new", "new/Accounts.db" }));
        EXPECT_EQ(readFile(root.path("Doc.lwaccounts/Accounts.db")), "new");
    }
}

// Each operation that replaces something, with a failure injected at each of its steps: it answers false, fills the
// error place, and the folder holds exactly what it held before (the old destination, no debris).
TEST_F(FileCopyTest, InjectedFailuresLeaveTheDestinationAsItWas)
{
    using Operation = std::function<bool(const QString& source, const QString& destination, QKError* error)>;
    // One operation with the steps that shall fail in it. The faults are bits that can be joined,
    // and the defaults stand for a plain file copied without a forced strategy.
    struct Case {
        const char* name;
        Operation operation;
        uint32_t faults;
        bool folders = false;
        bool compatible = false;
        bool msdos = false;
    };
    // The lambdas bring the functions to one signature, so a single table can run them all; the
    // data copy takes URLs and gets its paths converted.
    const Operation atomic = [](auto s, auto d, auto e) { return copyItemAtPathToPathAtomically(s, d, true, e); };
    const Operation into = [](auto s, auto d, auto e) { return copyItemAtPathIntoItemAtPath(s, d, e); };
    const Operation compatibleInto
        = [](auto s, auto d, auto e) { return moreCompatibleCopyItemAtPathIntoItemAtPath(s, d, e); };
    const Operation writeInto = [](auto s, auto d, auto e) { return writeFileAtPathIntoFileAtPath(s, d, e); };
    const Operation dataCopy = [](auto s, auto d, auto e) {
        return dataCopyItemAtURLToURL(QUrl::fromLocalFile(s), QUrl::fromLocalFile(d), e);
    };
    const Operation extreme = [](auto s, auto d, auto e) { return extremeCopyItemAtPathToPath(s, d, e); };
    const Operation copyfile = [](auto s, auto d, auto e) { return copyfileCopyItemAtPathToPath(s, d, e); };
    using namespace QKFileCopyFaults;
    // Rows of one operation differ in the step that fails. An early fault such as PlainCopy hits
    // while the new content is being written, whereas Rename hits when it is complete and about to
    // take the old item's place. The last resort needs all four copy faults at once, because each
    // mechanism steps in for the one that failed before it.
    const std::vector<Case> cases = {
        { "atomic file, copy fails", atomic, PlainCopy },
        { "atomic file, rename fails", atomic, Rename },
        { "atomic folder, rename fails", atomic, Rename, true },
        { "atomic folder on FAT, rename fails", atomic, Rename, true, false, true },
        { "atomic file, compatible data copy fails", atomic, DataCopy, false, true },
        { "into, copy fails", into, PlainCopy },
        { "into, rename fails", into, Rename },
        { "compatible into, block write fails", compatibleInto, BlockWrite },
        { "compatible into, rename fails", compatibleInto, Rename },
        { "write into, write fails", writeInto, DataCopy },
        { "write into, rename fails", writeInto, Rename },
        { "data copy over a file, write fails", dataCopy, DataCopy },
        { "data copy over a file, rename fails", dataCopy, Rename },
        { "last resort, every mechanism fails", extreme, PlainCopy | DataCopy | ObjectCopy | SystemCopy },
        { "last resort, nothing can be put in place", extreme, Rename },
        { "chunked copy fails", copyfile, SystemCopy },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filetest::Folder root;
        // Folder rows work on src and dst, each with an Accounts.db inside, and file rows on
        // src.db and dst.db directly.
        const QString source = c.folders ? root.path("src") : root.path("src.db");
        const QString destination = c.folders ? root.path("dst") : root.path("dst.db");
        // Big enough for more than one block, so a fault after the first block leaves partial output behind.
        const QByteArray fresh(3 * 1048576 + 3, 'n');
        if (c.folders) {
            writeFile(root.path("src/Accounts.db"), fresh);
            writeFile(root.path("dst/Accounts.db"), "old");
        } else {
            writeFile(source, fresh);
            writeFile(destination, "old");
        }
        // Taken once source and destination exist and before any fault is on, so it is the exact
        // state the failed operation has to leave.
        const QStringList before = treeOf(root.path());
        QKFileCopyFaults::setForcedCompatibility(c.compatible);
        QKFileCopyFaults::setForcedMSDOS(c.msdos);
        // The faults are on for the operation alone and off again before the checks read the
        // folder.
        QKFileCopyFaults::setFailingSteps(c.faults);
        QKError error;
        EXPECT_FALSE(c.operation(source, destination, &error));
        QKFileCopyFaults::setFailingSteps(None);
        EXPECT_FALSE(error.isNull());
        // Same names as before means no temporary item was left; the content check after it covers
        // a destination that kept its name but was emptied or half written.
        EXPECT_EQ(treeOf(root.path()), before);
        EXPECT_EQ(readFile(c.folders ? root.path("dst/Accounts.db") : destination), "old");
    }
}

TEST_F(FileCopyTest, LastResortCopyTriesEachMechanismInTurn)
{
    QStringList logged;
    // The sink appends to this test's own list, so the lines can be counted for each case.
    QKLogSetSink([&](const QString& line) { logged.append(line); });
    using namespace QKFileCopyFaults;
    // The faults switch off the mechanisms from the front of the chain, and the first one left has
    // to do the work.
    struct Case {
        const char* name;
        uint32_t faults;
        bool folder;
        int failuresLogged; // one line per mechanism that failed before the one that worked
    };
    // With PlainCopy, DataCopy and ObjectCopy failing, three lines are logged and the chunked copy
    // succeeds. For a folder only PlainCopy fails and just one line is expected: the data copy
    // handles no folders, so it is passed over and not logged as a failure.
    for (const Case& c :
        { Case { "data copy", PlainCopy, false, 1 }, Case { "QFile copy", PlainCopy | DataCopy, false, 2 },
            Case { "chunked copy", PlainCopy | DataCopy | ObjectCopy, false, 3 },
            Case { "folder skips the data copy", PlainCopy, true, 1 } }) {
        SCOPED_TRACE(c.name);
        filetest::Folder root;
        const QString source = root.path("src");
        if (c.folder)
            writeFile(root.path("src/inner/file"), "content");
        else
            writeFile(source, "content");
        // Lines of the previous case would otherwise be added to this count.
        logged.clear();
        setFailingSteps(c.faults);
        QKError error;
        ASSERT_TRUE(extremeCopyItemAtPathToPath(source, root.path("dst"), &error));
        setFailingSteps(None);
        // Failures of the earlier mechanisms go to the log only; once a later one succeeds, the
        // caller must see no error.
        EXPECT_TRUE(error.isNull());
        EXPECT_EQ(logged.size(), c.failuresLogged) << logged.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(readFile(c.folder ? root.path("dst/inner/file") : root.path("dst")), "content");
        // Looks for names that begin with a dot, the form a temporary item left by a failed
        // mechanism would have.
        for (const QString& entry : treeOf(root.path()))
            EXPECT_FALSE(QFileInfo(entry).fileName().startsWith(QLatin1Char('.'))) << entry.toStdString();
    }
}

TEST_F(FileCopyTest, CopyIntoAnItemKeepsItsPermissionsAndAttributesAndTouchesThePackage)
{
    const QString package = folder.path("Doc.lwaccounts");
    const QString database = package + QStringLiteral("/Accounts.db");
    writeFile(database, "old database");
    writeFile(folder.path("working.db"), "new database");
    ::chmod(QFile::encodeName(database).constData(), 0640);
    // Set on the destination alone. The working copy does not have it, so it can only survive if
    // the operation carries it over to the new content.
    ASSERT_TRUE(setExtendedAttributeNameOfItemAtPath("kept", QStringLiteral("com.orlix.test"), database));
    // Sets both times of the package far into the past, so that any touch by the copy is plain to
    // see without waiting for the clock to move on.
    const struct timespec longAgo[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ::utimensat(AT_FDCWD, QFile::encodeName(package).constData(), longAgo, 0);

    QKError error;
    ASSERT_TRUE(copyItemAtPathIntoItemAtPath(folder.path("working.db"), database, &error));
    EXPECT_EQ(readFile(database), "new database");
    // The mode is read with stat and cut to the permission bits, since st_mode also holds the file
    // type. 0640 was given to the old database, not to the working copy.
    struct stat status { };
    ::stat(QFile::encodeName(database).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(extendedAttributeOfItemAtPath(QStringLiteral("com.orlix.test"), database), QByteArray("kept"));
    // Replacing a file inside the package must also renew the package folder's own modification
    // time.
    EXPECT_GT(QFileInfo(package).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(treeOf(package), QStringList({ "Accounts.db" }));
}

TEST_F(FileCopyTest, WritingIntoALongerFileShortensIt)
{
    struct Case {
        const char* name;
        std::function<bool(const QString&, const QString&, QKError*)> operation;
        QByteArray source;
    };
    // Three full mebibytes and seven bytes, so the last of the four blocks is very short. A letter
    // that changes with its place is set every 4093 bytes (position 4093 gets 'l', as 4093 % 26 is
    // 11), so swapped or repeated blocks do not go unnoticed.
    QByteArray big(3 * 1048576 + 7, 'a');
    for (int i = 0; i < big.size(); i += 4093)
        big[i] = char('a' + i % 26);
    for (const Case& c :
        { Case { "compatible copy into, four blocks", moreCompatibleCopyItemAtPathIntoItemAtPath, big },
            Case { "write into", writeFileAtPathIntoFileAtPath, QByteArray("short") } }) {
        SCOPED_TRACE(c.name);
        filetest::Folder root;
        writeFile(root.path("source"), c.source);
        // At four mebibytes the destination is longer than either source: if the file kept its old
        // length, a tail of 'x' would follow the new content.
        writeFile(root.path("destination"), QByteArray(4 * 1048576, 'x'));
        ::chmod(QFile::encodeName(root.path("destination")).constData(), 0600);
        ASSERT_TRUE(c.operation(root.path("source"), root.path("destination"), nullptr));
        // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of content.
        EXPECT_TRUE(readFile(root.path("destination")) == c.source);
        struct stat status { };
        ::stat(QFile::encodeName(root.path("destination")).constData(), &status);
        // The permissions are those the destination had before, not those of the source.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(treeOf(root.path()), QStringList({ "destination", "source" }));
    }
}

TEST_F(FileCopyTest, CompatibleMoveCopiesAcrossVolumesAndRefusesAnExistingDestination)
{
    writeFile(folder.path("Doc.lwaccounts/Accounts.db"), "data");
    writeFile(folder.path("Taken.lwaccounts/Accounts.db"), "other");
    QKError error;
    // Both packages must come out of the refused move unchanged: the taken destination keeps its
    // content and the source is still in its place.
    EXPECT_FALSE(
        moreCompatibleMoveItemAtPathToPath(folder.path("Doc.lwaccounts"), folder.path("Taken.lwaccounts"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(readFile(folder.path("Taken.lwaccounts/Accounts.db")), "other");
    EXPECT_EQ(readFile(folder.path("Doc.lwaccounts/Accounts.db")), "data");

    // Forced compatibility on the same volume still moves by rename (different volumes are what needs the copy).
    QKFileCopyFaults::setForcedCompatibility(true);
    ASSERT_TRUE(
        moreCompatibleMoveItemAtPathToPath(folder.path("Doc.lwaccounts"), folder.path("Moved.lwaccounts"), &error));
    EXPECT_FALSE(QFileInfo::exists(folder.path("Doc.lwaccounts")));
    EXPECT_EQ(readFile(folder.path("Moved.lwaccounts/Accounts.db")), "data");
    // The strategy is no longer forced from here on, so the move to another volume has to notice
    // by itself that a rename cannot work.
    QKFileCopyFaults::setForcedCompatibility(std::nullopt);

    // Another volume, when the machine has one we may write to.
    QTemporaryDir other(QStringLiteral("/dev/shm/lwmove-XXXXXX"));
    // Shared memory is usually a file system of its own on Linux. Where it is missing or on the
    // same volume the test is skipped here, after the checks above have already run.
    if (!other.isValid() || volumeOfItemAtPath(other.path()) == volumeOfItemAtPath(folder.path()))
        GTEST_SKIP() << "no second writable volume";
    const QString target = other.path() + QStringLiteral("/Moved.lwaccounts");
    ASSERT_TRUE(moreCompatibleMoveItemAtPathToPath(folder.path("Moved.lwaccounts"), target, &error))
        << error.description().toStdString();
    // A move across volumes is a copy followed by removing the source, so both halves are checked:
    // the source is gone and the content has arrived.
    EXPECT_FALSE(QFileInfo::exists(folder.path("Moved.lwaccounts")));
    EXPECT_EQ(readFile(target + QStringLiteral("/Accounts.db")), "data");
}

// A handler that stops the copy the first time it is asked. Its fields are atomic because the
// writer thread of the test reads the flag while the copy is running.
class Canceller : public QKAsyncCopyHandler {
public:
    std::optional<bool> fileManagerShouldContinueCopyingItemAtPathToPathStageErrorStatus(
        const QString&, const QString&, int32_t stage, int32_t, const QVariantMap&) override
    {
        EXPECT_EQ(stage, 1);
        ++asked;
        // Releases the writer thread, which holds the pipe open until this is set; returning false
        // then tells the copy to stop.
        cancelled = true;
        return false;
    }
    std::atomic<int> asked { 0 };
    std::atomic<bool> cancelled { false };
};

TEST_F(FileCopyTest, AsynchronousCopyReportsSuccessMissingItemsFailuresAndCancellation)
{
    writeFile(folder.path("source"), QByteArray(100000, 's'));
    writeFile(folder.path("destination"), "old");
    // A missing source and a missing destination folder give the same status; the handler may be
    // null in both.
    EXPECT_EQ(
        asyncCopyPathToPathHandler(folder.path("missing"), folder.path("copy"), nullptr), QKCopyStatusFileNotFound);
    EXPECT_EQ(asyncCopyPathToPathHandler(folder.path("source"), folder.path("no/such/copy"), nullptr),
        QKCopyStatusFileNotFound);

    // A failure during the copy is reported as an I/O error and leaves the old destination in
    // place.
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::AsyncCopy);
    EXPECT_EQ(
        asyncCopyPathToPathHandler(folder.path("source"), folder.path("destination"), nullptr), QKCopyStatusIOError);
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    EXPECT_EQ(readFile(folder.path("destination")), "old");

    // The same call without the fault replaces the existing file.
    EXPECT_EQ(
        asyncCopyPathToPathHandler(folder.path("source"), folder.path("destination"), nullptr), QKCopyStatusNoError);
    EXPECT_EQ(readFile(folder.path("destination")), QByteArray(100000, 's'));

    // A source that trickles in (a pipe whose writer waits for the cancel), so the handler is surely asked mid-copy.
    writeFile(folder.path("destination"), "old");
    const QByteArray pipe = QFile::encodeName(folder.path("pipe"));
    // Opening a pipe for writing waits until someone opens it for reading, so the writer needs its
    // own thread; on one thread, writer and copy would wait for each other for ever.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    Canceller handler;
    std::thread writer([&] {
        // The copy may have closed its end by the time the last bytes go: that write fails instead of ending the
        // program with a broken-pipe signal.
        sigset_t broken;
        // The signal mask belongs to the calling thread, so only the writer blocks the signal.
        sigemptyset(&broken);
        sigaddset(&broken, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &broken, nullptr);
        const int descriptor = ::open(pipe.constData(), O_WRONLY);
        ASSERT_GE(descriptor, 0);
        // Five bytes get the copy going, and then nothing more comes while the pipe stays open.
        // The copy sees neither new data nor the end of the file, so it cannot finish before the
        // handler is asked.
        EXPECT_EQ(::write(descriptor, "first", 5), 5);
        while (!handler.cancelled)
            QThread::msleep(1);
        // Two outcomes are right: the four bytes still fit into the pipe, or the copy has already
        // closed its end and the write fails with EPIPE.
        const ssize_t last = ::write(descriptor, "last", 4);
        EXPECT_TRUE(last == 4 || (last < 0 && errno == EPIPE)) << last;
        ::close(descriptor);
    });
    // Five milliseconds between questions to the handler keep the test short. The interval is a
    // global setting, so it is put to 5000 straight after the call.
    setAsyncCopyStatusIntervalMilliseconds(5);
    const int32_t status = asyncCopyPathToPathHandler(folder.path("pipe"), folder.path("destination"), &handler);
    setAsyncCopyStatusIntervalMilliseconds(5000);
    // The writer uses the handler and the pipe's name by reference, so it must have ended before
    // these go out of scope.
    writer.join();
    EXPECT_EQ(status, QKCopyStatusUserCanceled);
    // Asked exactly once: after the answer to stop, the handler must not be called again.
    EXPECT_EQ(handler.asked, 1);
    EXPECT_EQ(readFile(folder.path("destination")), "old");
    // The cancelled copy leaves the old destination and no partial file; the pipe is still listed
    // because a copy never removes its source.
    EXPECT_EQ(treeOf(folder.path()), QStringList({ "destination", "pipe", "source" }));
}

} // namespace
