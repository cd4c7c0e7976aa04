/*
 * Copies, moves and replaces files and folders on a POSIX file system, answering a bool with the
 * reason in an optional error. Most replacing operations build a finished item under a hidden name
 * beside the destination, and putInPlace then renames or swaps it in, so the destination's name
 * does not show half-written data. Plain copies refuse an existing destination; data copies read a
 * file whole and may replace one. Which way is taken depends on the destination's file system or
 * on the forced settings. Those settings, the fault mask and the placement observer are
 * process-wide and may be changed from another thread.
 */
#include "foundation/QKFileCopy.h"

#include "foundation/QKExtendedAttributes.h"
#include "foundation/QKFilePresenter.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "foundation/QKTemporaryFilePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A bit mask of the steps that shall fail; 0 lets them all run normally.
std::atomic<uint32_t> failingStepMask { 0 };
// -1 leaves the choice to the destination's file system, 0 forces the direct way and 1 the
// compatible one.
std::atomic<int> forcedCompatibility { -1 };
std::atomic<bool> forcedMSDOS { false };
// Milliseconds between two questions to the handler of an asynchronous copy; the setter keeps it
// at 1 or more.
std::atomic<int> asyncStatusInterval { 5000 };
// Guards placementObserver, which as a std::function cannot be read while another thread assigns
// it.
std::mutex placementObserverMutex;
std::function<void(QKFileCopyFaults::Placement)> placementObserver;

// Tells the observer, if one is set, which stage of putInPlace has been reached. It runs on the
// thread that does the placing, which waits until the observer returns.
void notePlacement(QKFileCopyFaults::Placement placement)
{
    // The observer is copied under the lock and called after the lock is released, so it may
    // itself call setPlacementObserver without a deadlock.
    std::function<void(QKFileCopyFaults::Placement)> observer;
    {
        std::lock_guard lock(placementObserverMutex);
        observer = placementObserver;
    }
    if (observer)
        observer(placement);
}

// 1024 * 1024 bytes, one MiB: the most that one read or one kernel copy call is asked for.
constexpr qint64 blockSize = 1048576;

// True when the mask holds at least one bit of the step, so several steps can be made to fail at
// once.
bool injected(uint32_t step)
{
    return (failingStepMask.load() & step) != 0;
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Answers false in every case, so that a caller can report and leave in one statement. The error
// number comes in by value; a caller that closes a descriptor or logs before calling has to save
// errno first, as those calls may change it.
bool fail(QKError* error, int errorNumber, const QString& path)
{
    QKSetErrorParameter(error, QKError::withPOSIXCode(errorNumber, path));
    return false;
}

// Uses lstat, so a link whose target is missing still counts as an entry: its name is taken. Any
// lstat failure, not just a missing name, reads as "no entry".
bool entryExists(const QString& path)
{
    struct stat status { };
    return ::lstat(nativePath(path).constData(), &status) == 0;
}

// A link to a folder is not a real folder here, which keeps recursive work from following it out
// of the tree.
bool isRealFolder(const QString& path)
{
    struct stat status { };
    return ::lstat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// For cleaning up after an earlier failure, whose error is the one the caller should see. Links
// are removed themselves, not what they point to.
void removeItemIgnoringFailure(const QString& path)
{
    if (path.isEmpty())
        return;
    // Passing an error_code makes remove_all report file system failures through it instead of
    // throwing.
    std::error_code ignored;
    std::filesystem::remove_all(nativePath(path).toStdString(), ignored);
}

// A missing item counts as removed, since remove_all reports no error for it.
bool removeItem(const QString& path, QKError* error)
{
    std::error_code failure;
    std::filesystem::remove_all(nativePath(path).toStdString(), failure);
    if (failure)
        return fail(error, failure.value(), path);
    return true;
}

// The unique part of hidden names. isHiddenCopyName matches its 8-4-4-4-12 hexadecimal form, so
// another form here would make the hidden copies unrecognisable.
QString uniqueText()
{
    return QKUUIDString();
}

// A hidden name beside the item: the same folder, so a rename puts it in place without copying.
// ".<base name>.<unique>.<suffix>"; hiddenCopiesOfItemAtPath recognises it.
QString siblingPath(const QString& path)
{
    // Only the last suffix is set apart: "/a/report.tar.gz" has the base name "report.tar" and
    // becomes "/a/.report.tar.<unique>.gz". The item thus keeps its file type while it is being
    // made.
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString name = QStringLiteral(".%1.%2").arg(info.completeBaseName(), uniqueText());
    // Without a suffix the name ends in the unique part: "README" gives ".README.<unique>", the
    // same form that asidePath makes.
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return info.absolutePath() + QLatin1Char('/') + name;
}

// Where the old item waits while a new one is moved into its place: ".<name>.<unique>".
QString asidePath(const QString& destination)
{
    // The whole file name stays in front of the unique part, so "report.pdf" becomes
    // ".report.pdf.<unique>" and can be told from a sibling's ".report.<unique>.pdf".
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.%1.%2").arg(info.fileName(), uniqueText());
}

// Whether a name is one that siblingPath or asidePath made of the item's name, or of such a name in turn: the
// compatible branches write their data copy beside their own hidden copy ("..<base>.<unique>.<unique>.<suffix>").
bool isHiddenCopyName(const QString& name, const QString& item)
{
    // Works inwards by taking off one hidden layer at a time. For the item "report.pdf",
    // "..report.<u1>.<u2>.pdf" first gives ".report.<u1>.pdf" and that gives "report.pdf", which
    // matches.
    static const QString unique
        = QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    // ".<name>.<unique>" and ".<base>.<unique>.<suffix>": each takes one unique part out and leaves a shorter name.
    static const QRegularExpression aside(QStringLiteral("^\\.(.+)\\.%1$").arg(unique));
    // The base may be empty here, as in the hidden copy "..<unique>.pdf" of an item named ".pdf",
    // whose complete base name is empty.
    static const QRegularExpression sibling(QStringLiteral("^\\.(.*)\\.%1(\\.[^.]*)$").arg(unique));
    // A hidden name is longer than the item's own. With every layer removed the name gets shorter,
    // so this check also ends the recursion.
    if (name.size() <= item.size())
        return false;
    for (const QRegularExpression* form : { &aside, &sibling }) {
        const QRegularExpressionMatch match = form->match(name);
        if (!match.hasMatch())
            continue;
        // The aside form has no second group, so captured(2) is empty for it; for the sibling form
        // it puts the suffix back behind the base name.
        const QString inner = match.captured(1) + match.captured(2);
        if (inner == item || isHiddenCopyName(inner, item))
            return true;
    }
    return false;
}

// Writes the whole range or answers false with errno still set by the failing write, which callers
// read straight away.
bool writeAll(int descriptor, const char* data, qint64 length)
{
    while (length > 0) {
        // write may take fewer bytes than asked for, so the loop moves on by what was written; a
        // call interrupted by a signal is repeated.
        const ssize_t written = ::write(descriptor, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// Gives the item the source's permissions and times; extended attributes are copied too (their failures ignored,
// as a file system without them still holds the data).
void copyMetadata(const struct stat& status, const QString& source, const QString& destination, int descriptor = -1)
{
    // Access time first, then modification time, the order that futimens and utimensat expect.
    // Callers come here once the content is complete, because writing data or adding children
    // would change the modification time again.
    const struct timespec times[2] = { status.st_atim, status.st_mtim };
    // With an open descriptor the mode and times go to that very file, whatever its name refers to
    // by now. Folders are handled by path.
    if (descriptor >= 0) {
        ::fchmod(descriptor, status.st_mode & 07777);
        ::futimens(descriptor, times);
    } else {
        ::chmod(nativePath(destination).constData(), status.st_mode & 07777);
        ::utimensat(AT_FDCWD, nativePath(destination).constData(), times, 0);
    }
    QKNSFileManagerAdditions::copyExtendedAttributesFromItemAtPathToItemAtPath(source, destination);
}

// Copies one regular file into a new file (never over an existing one) in blocks; the new file is removed on
// failure. `step` names the fault that tests may inject after the first block. Without `flush` the copy is left to
// the system's cache: only for scratch copies, which nothing keeps after a crash.
bool copyRegularFile(
    const QString& source, const QString& destination, uint32_t step, QKError* error, bool flush = true)
{
    // Follows a link at the source; plainCopy deals with links before it gets here.
    const int input = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return fail(error, errno, source);
    struct stat status { };
    if (::fstat(input, &status) != 0) {
        // Saved before close, which may overwrite errno.
        const int failure = errno;
        ::close(input);
        return fail(error, failure, source);
    }
    // O_EXCL makes the call fail when the name exists, so an item that appeared after the caller's
    // check is not overwritten. The mode is provisional and narrowed by the umask; copyMetadata
    // sets the exact one at the end.
    const int output = ::open(nativePath(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
        (status.st_mode & 0777) | S_IWUSR);
    if (output < 0) {
        const int failure = errno;
        ::close(input);
        return fail(error, failure, destination);
    }
    int failure = 0;
    // Most failures concern the new file; a failed read names the source instead.
    QString failedPath = destination;
    // The kernel copies between the two files itself where it can, without the data passing through this process;
    // where it cannot (another file system, no support), the blocks are read and written here.
    bool copiedInKernel = false;
    // Null offsets make copy_file_range use and advance the positions of both descriptors, so each
    // turn goes on where the last one ended, until 0 reports the end of the source.
    for (;;) {
        const ssize_t count = ::copy_file_range(input, nullptr, output, nullptr, size_t(blockSize), 0);
        if (count < 0 && errno == EINTR)
            continue;
        // These errors lead to the read and write loop only while nothing has been copied. Once a
        // block has gone through, the same error is a real failure.
        if (count < 0 && !copiedInKernel
            && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
            break;
        if (count < 0) {
            failure = errno;
            break;
        }
        // An answer of 0 on the first call also sets the flag: the source is at its end and the
        // second loop has nothing to do.
        const bool firstBlock = !copiedInKernel;
        copiedInKernel = true;
        if (count == 0)
            break;
        if (firstBlock && injected(step)) {
            failure = EIO;
            break;
        }
    }
    // Stays empty when the kernel did the copying, which saves allocating a block that nobody
    // reads.
    QByteArray buffer(copiedInKernel ? 0 : blockSize, Qt::Uninitialized);
    for (bool first = true; !copiedInKernel && !failure; first = false) {
        const ssize_t count = ::read(input, buffer.data(), size_t(buffer.size()));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            failedPath = source;
            break;
        }
        if (count == 0)
            break;
        if (!writeAll(output, buffer.constData(), count)) {
            failure = errno;
            break;
        }
        if (first && injected(step)) {
            failure = EIO;
            break;
        }
    }
    // An empty file leaves both loops before their fault check, so the injected failure is raised
    // here for it.
    if (!failure && status.st_size == 0 && injected(step))
        failure = EIO;
    // Makes the data reach the disk before the copy counts as complete. Otherwise a later rename
    // could survive a crash that the content did not.
    if (!failure && flush && ::fsync(output) != 0)
        failure = errno;
    if (!failure)
        copyMetadata(status, source, destination, output);
    ::close(input);
    // close can be the first call to report a delayed write error, so its answer counts, unless an
    // earlier failure is already held.
    if (::close(output) != 0 && !failure)
        failure = errno;
    if (failure) {
        ::unlink(nativePath(destination).constData());
        return fail(error, failure, failedPath);
    }
    return true;
}

// The plain copy: an item to a destination that must not exist; folders with everything in them, links as links.
// A failed copy removes what it made.
bool plainCopy(const QString& source, const QString& destination, uint32_t step, QKError* error)
{
    // lstat keeps a link a link: the branches below see the link itself and not its target.
    struct stat status { };
    if (::lstat(nativePath(source).constData(), &status) != 0)
        return fail(error, errno, source);
    if (entryExists(destination))
        return fail(error, EEXIST, destination);
    if (S_ISREG(status.st_mode))
        return copyRegularFile(source, destination, step, error);
    if (S_ISLNK(status.st_mode)) {
        // readlink adds no terminator; truncating to the returned length ends the target text
        // there. The text is taken over unchanged, so a relative link is resolved from its new
        // place.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(nativePath(source).constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return fail(error, errno, source);
        target.truncate(length);
        if (::symlink(target.constData(), nativePath(destination).constData()) != 0)
            return fail(error, errno, destination);
        return true;
    }
    // Sockets, pipes and devices hold no content that could be copied, so the whole copy fails on
    // them.
    if (!S_ISDIR(status.st_mode))
        return fail(error, ENOTSUP, source);
    // The owner needs write and search permission to fill the folder, even when the source folder
    // is read-only. The source's mode is set after the last child.
    if (::mkdir(nativePath(destination).constData(), 0700) != 0)
        return fail(error, errno, destination);
    DIR* directory = ::opendir(nativePath(source).constData());
    if (!directory) {
        const int failure = errno;
        removeItemIgnoringFailure(destination);
        return fail(error, failure, source);
    }
    bool ok = true;
    while (struct dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString childName = QFile::decodeName(name);
        if (!plainCopy(
                source + QLatin1Char('/') + childName, destination + QLatin1Char('/') + childName, step, error)) {
            // The failing child has already filled in the error; this level only has to stop and
            // remove its own folder.
            ok = false;
            break;
        }
    }
    ::closedir(directory);
    if (!ok) {
        removeItemIgnoringFailure(destination);
        return false;
    }
    // After the children, as adding entries changes the folder's modification time and a read-only
    // mode would keep them out.
    copyMetadata(status, source, destination);
    return true;
}

// Puts a finished item in the destination's place. A missing destination is simply taken; a file is replaced by
// one rename, so its name never goes missing; a folder is swapped with the new one. Only where the file system
// cannot do that (no swap of folders on FAT volumes, a rename over a file refused) is the old item moved aside
// first, replaced and put back when the replacement fails; a process killed between those two renames leaves the
// name empty and both items hidden beside it (hiddenCopiesOfItemAtPath). The old item is removed only after the
// new one is in place.
bool putInPlace(const QString& item, const QString& destination, bool moveAside, const QString& source, QKError* error)
{
    // `source` serves the log texts only; the item that gets moved is `item`. On failure the
    // caller still owns `item` and has to remove it if it exists.
    if (injected(QKFileCopyFaults::Rename))
        return fail(error, EIO, destination);
    notePlacement(QKFileCopyFaults::Placement::CopyComplete);
    const QByteArray from = nativePath(item);
    const QByteArray to = nativePath(destination);
    struct stat status { };
    if (::lstat(to.constData(), &status) != 0) {
        // RENAME_NOREPLACE refuses a destination that came into being after the lstat, so nobody
        // else's new item is overwritten.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        // EINVAL means that the file system does not know the flag, ENOSYS that the kernel lacks
        // the call. Both lead to a separate check and a plain rename; other errors are final.
        if (errno != EINVAL && errno != ENOSYS)
            return fail(error, errno, destination);
        if (entryExists(destination))
            return fail(error, EEXIST, destination);
        if (::rename(from.constData(), to.constData()) != 0)
            return fail(error, errno, destination);
        return true;
    }
    // One folder on either side is enough: rename cannot put a file over a folder, a folder over a
    // file, or a folder over one with content.
    const bool folders = S_ISDIR(status.st_mode) || isRealFolder(item);
    if (!folders) {
        // Sets the errno that a refused rename would leave, so the lines below treat the injected
        // fault and a real refusal alike.
        if (injected(QKFileCopyFaults::ReplacingRename))
            errno = EPERM;
        else if (::rename(from.constData(), to.constData()) == 0)
            return true;
        // errno still belongs to the rename above. With moveAside the code goes on and moves the
        // old file out of the way instead.
        if (!moveAside)
            return fail(error, errno, destination);
    } else if (!moveAside) {
        // The exchange swaps both names in one step, so the destination's name exists throughout.
        // Afterwards `item` is the name of the old folder, which is why that one gets removed.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            removeItemIgnoringFailure(item); // now the old item
            return true;
        }
        // Only "not supported" answers go on to the way with two renames, even though the caller
        // did not ask for moving aside.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return fail(error, errno, destination);
    }
    const QString aside = asidePath(destination);
    if (::rename(to.constData(), nativePath(aside).constData()) != 0) {
        // Logging may change errno, so the number is kept for the error.
        const int failure = errno;
        QKLog(QStringLiteral("Couldn't move %1 to %2 while copying %3 to %4:  %5")
                  .arg(destination, aside, source, destination, QString::fromLocal8Bit(strerror(failure))));
        return fail(error, failure, destination);
    }
    notePlacement(QKFileCopyFaults::Placement::DestinationMovedAside);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int failure = errno;
        QKLog(QStringLiteral("Couldn't copy %1 to %2:  %3")
                  .arg(source, destination, QString::fromLocal8Bit(strerror(failure))));
        // Puts the old item back under its name. Whether or not that works, the error reports why
        // the new item could not be moved in; a failed return is only logged.
        if (::rename(nativePath(aside).constData(), to.constData()) != 0)
            QKLog(QStringLiteral("Couldn't move %1 back to %2 while recovering from error trying to copy %3 to %4:  %5")
                      .arg(aside, destination, source, destination, QString::fromLocal8Bit(strerror(errno))));
        return fail(error, failure, destination);
    }
    notePlacement(QKFileCopyFaults::Placement::CopyMovedIn);
    QKError removal;
    // From here on the new item has the destination's name. A false answer at this point speaks of
    // the old item's removal, not of the copy.
    if (!removeItem(aside, &removal)) {
        QKLog(QStringLiteral("Couldn't remove %1 while copying %2 to %3:  %4")
                  .arg(aside, source, destination, removal.localizedDescription));
        QKSetErrorParameter(error, removal);
        return false;
    }
    return true;
}

// The whole file read into memory and written beside the destination, then put in its place.
bool dataCopyFile(const QString& source, const QString& destination, QKError* error)
{
    // Needs memory for the whole file. stat and QFile both follow links, so a link given as source
    // is copied as the file it points to.
    QFile input(source);
    struct stat status { };
    if (::stat(nativePath(source).constData(), &status) != 0)
        return fail(error, errno, source);
    if (!input.open(QIODevice::ReadOnly))
        return fail(error, EACCES, source);
    const QByteArray data = input.readAll();
    // A size that differs from the one stat gave means the file changed while it was read or was
    // cut short, and fails with EIO.
    if (input.error() != QFileDevice::NoError || data.size() != status.st_size)
        return fail(error, EIO, source);
    const QString temporary = siblingPath(destination);
    // Readable by the owner alone while it is being filled; copyMetadata then gives it the
    // source's permissions.
    const int output = ::open(nativePath(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (output < 0)
        return fail(error, errno, destination);
    int failure = 0;
    if (!writeAll(output, data.constData(), data.size()))
        failure = errno;
    else if (injected(QKFileCopyFaults::DataCopy))
        failure = EIO;
    else if (::fsync(output) != 0)
        failure = errno;
    if (!failure)
        copyMetadata(status, source, temporary, output);
    if (::close(output) != 0 && !failure)
        failure = errno;
    if (failure) {
        ::unlink(nativePath(temporary).constData());
        return fail(error, failure, destination);
    }
    if (!putInPlace(temporary, destination, false, source, error)) {
        ::unlink(nativePath(temporary).constData());
        return false;
    }
    return true;
}

// Merges into an existing folder: files of the same name are replaced one by one and entries the
// source lacks stay. A failure stops the walk but leaves what was copied; the caller removes the
// root when this copy made it.
bool dataCopyFolder(const QString& source, const QString& destination, QKError* error)
{
    struct stat status { };
    if (::stat(nativePath(source).constData(), &status) != 0)
        return fail(error, errno, source);
    // A file, or a link to a folder, in the destination's place is refused with EEXIST and not
    // written through.
    if (!isRealFolder(destination)) {
        if (entryExists(destination))
            return fail(error, EEXIST, destination);
        if (::mkdir(nativePath(destination).constData(), 0700) != 0)
            return fail(error, errno, destination);
    }
    DIR* directory = ::opendir(nativePath(source).constData());
    if (!directory)
        return fail(error, errno, source);
    bool ok = true;
    while (ok) {
        struct dirent* entry = ::readdir(directory);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString from = source + QLatin1Char('/') + QFile::decodeName(name);
        const QString to = destination + QLatin1Char('/') + QFile::decodeName(name);
        // lstat keeps links from being descended into. A link is copied only where its name is
        // still free; an existing entry of that name stays as it is and counts as success.
        struct stat child { };
        if (::lstat(nativePath(from).constData(), &child) != 0)
            ok = fail(error, errno, from);
        else if (S_ISDIR(child.st_mode))
            ok = dataCopyFolder(from, to, error);
        else if (S_ISLNK(child.st_mode))
            ok = entryExists(to) || plainCopy(from, to, QKFileCopyFaults::DataCopy, error);
        else
            ok = dataCopyFile(from, to, error);
    }
    ::closedir(directory);
    // Set last for the same reason as in plainCopy: every child written changes the folder's time.
    if (ok)
        copyMetadata(status, source, destination);
    return ok;
}

// The QFile copy of the last-resort chain: file by file, into a new item beside the destination.
bool objectCopy(const QString& source, const QString& destination, QKError* error)
{
    // Leaves partial results behind on failure; makeBesideAndPutInPlace, which runs it, removes
    // them.
    const QFileInfo info(source);
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir().mkdir(destination))
            return fail(error, EIO, destination);
        // Hidden and System are needed to see dot files and entries such as broken links, which
        // the default listing leaves out.
        const QStringList names
            = QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (!objectCopy(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name, error))
                return false;
        }
        return true;
    }
    // QFile::copy does not overwrite, so the target name has to be free; the unique sibling name
    // sees to that.
    QFile file(source);
    if (!file.copy(destination))
        return fail(error, file.error() == QFileDevice::OpenError ? EACCES : EIO, source);
    if (injected(QKFileCopyFaults::ObjectCopy))
        return fail(error, EIO, destination);
    return true;
}

// The description is the message, an empty line and the number, as in "Couldn't copy ...", then
// "Error:  28". The path is kept beside the text.
QKError orlixError(int32_t code, const QString& message, const QString& path)
{
    return QKError::withDomainCodeDescription(QKOrlixErrorDomain, code,
        QStringLiteral("%1\n\n%2:  %3")
            .arg(message, QCoreApplication::translate("OrlixKit", "Error"), QString::number(code)),
        path);
}

// Makes an item beside the destination with `make` and puts it in place; the item is removed on every failure.
template <typename Make>
bool makeBesideAndPutInPlace(const QString& source, const QString& destination, QKError* error, Make make)
{
    // `make` gets a name that is not in use and reports its own error; `error` here is filled by
    // the placing alone.
    const QString temporary = siblingPath(destination);
    if (!make(temporary)) {
        // `make` may have left part of an item, for example a folder with some of its children.
        removeItemIgnoringFailure(temporary);
        return false;
    }
    if (!putInPlace(temporary, destination, false, source, error)) {
        removeItemIgnoringFailure(temporary);
        return false;
    }
    return true;
}

bool destinationIsMSDOS(const QString& destination)
{
    return forcedMSDOS.load()
        || QKNSFileManagerAdditions::fileSystemTypeIsMSDOS(
            QKNSFileManagerAdditions::fileSystemTypeOfItemAtPath(destination));
}

} // namespace

void QKNSFileManagerAdditions::touchParentPackageOfItemAtPath(const QString& destination)
{
    // Applies to a direct parent whose name ends in ".lwaccounts" in any case. The null times set
    // the access and modification time to now; a failure is ignored, as the item itself is already
    // written.
    const QString parent = QFileInfo(destination).absolutePath();
    if (parent.endsWith(QLatin1String(".lwaccounts"), Qt::CaseInsensitive) && isRealFolder(parent))
        ::utimensat(AT_FDCWD, nativePath(parent).constData(), nullptr, 0);
}

namespace QKFileCopyFaults {
void setPlacementObserver(std::function<void(Placement)> observer)
{
    // A placement that copied the former observer before this lock may still call it after this
    // function has returned.
    std::lock_guard lock(placementObserverMutex);
    placementObserver = std::move(observer);
}
void setFailingSteps(uint32_t steps)
{
    // Replaces the whole mask and adds nothing to it, so steps set earlier must be passed again.
    failingStepMask = steps;
}
uint32_t failingSteps()
{
    return failingStepMask;
}
void setForcedCompatibility(std::optional<bool> compatible)
{
    // Packs the three states into one atomic int: no value becomes -1, false 0 and true 1.
    forcedCompatibility = compatible ? int(*compatible) : -1;
}
void setForcedMSDOS(bool msdos)
{
    forcedMSDOS = msdos;
}
} // namespace QKFileCopyFaults

namespace QKNSFileManagerAdditions {

// Decided by the destination's file system alone: any type that is not Apple-native asks for the
// compatible way. A forced value goes first.
bool shouldMoreCompatibleCopyItemAtPathToPath(const QString& source, const QString& destination)
{
    (void)source;
    if (forcedCompatibility.load() >= 0)
        return forcedCompatibility.load() == 1;
    return !fileSystemTypeOfItemAtPathIsAppleNative(destination);
}

// Both conditions have to hold: the volume is not MS-DOS and the compatible way is not asked for.
// The functions that copy into an item use it to choose their branch.
bool copiesIntoItemAtPathDirectly(const QString& source, const QString& destination)
{
    return !destinationIsMSDOS(destination) && !shouldMoreCompatibleCopyItemAtPathToPath(source, destination);
}

bool shouldMoreCompatibleCopyItemAtURLToURL(const QUrl& source, const QUrl& destination)
{
    return shouldMoreCompatibleCopyItemAtPathToPath(source.toLocalFile(), destination.toLocalFile());
}

// Within one volume a rename moves the item without touching its data, so the compatible way
// matters only between two volumes.
bool shouldMoreCompatibleMoveItemAtPathToPath(const QString& source, const QString& destination)
{
    if (!shouldMoreCompatibleCopyItemAtPathToPath(source, destination))
        return false;
    return volumeOfItemAtPath(source) != volumeOfItemAtPath(destination);
}

bool shouldMoreCompatibleMoveItemAtURLToURL(const QUrl& source, const QUrl& destination)
{
    return shouldMoreCompatibleMoveItemAtPathToPath(source.toLocalFile(), destination.toLocalFile());
}

// The destination must not exist: the copy fails with EEXIST and leaves what is there alone.
bool copyItemAtPathToPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    return plainCopy(source, destination, QKFileCopyFaults::PlainCopy, error);
}

// For copies that can be lost in a crash: the data is not flushed, which saves the wait for the
// disk. A link is followed, and anything but a regular file is refused.
bool copyFileAtPathToScratchPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    struct stat status { };
    if (::stat(nativePath(source).constData(), &status) != 0)
        return fail(error, errno, source);
    if (!S_ISREG(status.st_mode))
        return fail(error, ENOTSUP, source);
    if (entryExists(destination))
        return fail(error, EEXIST, destination);
    return copyRegularFile(source, destination, QKFileCopyFaults::PlainCopy, error, false);
}

namespace {

bool plainMove(const QString& source, const QString& destination, QKError* error)
{
    if (!entryExists(source))
        return fail(error, ENOENT, source);
    if (injected(QKFileCopyFaults::Rename))
        return fail(error, EIO, destination);
    const QByteArray from = nativePath(source);
    const QByteArray to = nativePath(destination);
    // Refuses an existing destination in the same step as the rename, so no check beforehand is
    // needed.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int failure = errno;
    // Without support for the flag the check and the rename are two steps.
    if (failure == EINVAL || failure == ENOSYS) {
        if (entryExists(destination))
            return fail(error, EEXIST, destination);
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        failure = errno;
    }
    if (failure != EXDEV)
        return fail(error, failure, destination);
    // Another volume: copy, and remove the source only once the copy is complete.
    if (!plainCopy(source, destination, QKFileCopyFaults::PlainCopy, error))
        return false;
    // The copy is complete, so the move counts as done even if the source cannot be removed; that
    // is only logged.
    QKError removal;
    if (!removeItem(source, &removal))
        QKLog(removal.description());
    return true;
}

} // namespace

bool moveItemAtPathToPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    if (!plainMove(source, destination, error))
        return false;
    // Told only after the item has its new name, so a failed move is not announced.
    QKFilePresenter::itemAtURLDidMoveToURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
    return true;
}

bool moreCompatibleCopyItemAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error)
{
    return moreCompatibleCopyItemAtPathToPath(source.toLocalFile(), destination.toLocalFile(), error);
}

// The two ways treat an existing destination differently: the data copy replaces a file or merges
// into a folder, the plain copy fails with EEXIST.
bool moreCompatibleCopyItemAtPathToPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    if (shouldMoreCompatibleCopyItemAtPathToPath(source, destination))
        return dataCopyItemAtURLToURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination), error);
    return plainCopy(source, destination, QKFileCopyFaults::PlainCopy, error);
}

bool dataCopyItemAtURLToURL(const QUrl& sourceURL, const QUrl& destinationURL, QKError* error)
{
    QKClearPointer(error);
    const QString source = sourceURL.toLocalFile();
    const QString destination = destinationURL.toLocalFile();
    struct stat status { };
    if (::stat(nativePath(source).constData(), &status) != 0)
        return fail(error, errno, source);
    if (!S_ISDIR(status.st_mode))
        return dataCopyFile(source, destination, error);
    // Has to be asked before the copy, which makes the folder. It decides whether a failed copy
    // may remove the root or must leave a folder that was there before.
    const bool madeRoot = !entryExists(destination);
    if (dataCopyFolder(source, destination, error))
        return true;
    if (madeRoot)
        removeItemIgnoringFailure(destination);
    return false;
}

bool _dataCopyFileAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error)
{
    QKClearPointer(error);
    return dataCopyFile(source.toLocalFile(), destination.toLocalFile(), error);
}

bool copyItemAtURLToURLAtomically(const QUrl& source, const QUrl& destination, bool atomically, QKError* error)
{
    return copyItemAtPathToPathAtomically(source.toLocalFile(), destination.toLocalFile(), atomically, error);
}

bool copyItemAtPathToPathAtomically(const QString& source, const QString& destination, bool atomically, QKError* error)
{
    QKClearPointer(error);
    if (!atomically)
        return plainCopy(source, destination, QKFileCopyFaults::PlainCopy, error);
    // Asked of the destination's volume, on which the temporary copy lies too, and used twice: for
    // the way of copying and for the way of replacing.
    const bool moveAside
        = destinationIsMSDOS(destination) || shouldMoreCompatibleCopyItemAtPathToPath(source, destination);
    // Beside the destination and not in a temporary folder, because rename works within one file
    // system only.
    const QString temporary = siblingPath(destination);
    const bool copied = moveAside ? moreCompatibleCopyItemAtPathToPath(source, temporary, error)
                                  : plainCopy(source, temporary, QKFileCopyFaults::PlainCopy, error);
    if (!copied) {
        QKLog(QStringLiteral("Unable to make a temporary copy of %1 at %2 while copying %3 to %4:  %5")
                  .arg(source, temporary, source, destination, QKErrorParameterDescription(error)));
        // The copying functions clean up after themselves; this catches whatever could still
        // remain under the name.
        removeItemIgnoringFailure(temporary);
        return false;
    }
    if (!putInPlace(temporary, destination, moveAside, source, error)) {
        QKLog(QStringLiteral("Unable to replace %1 with %2 while copying %3 to %4:  %5.")
                  .arg(destination, temporary, source, destination, QKErrorParameterDescription(error)));
        removeItemIgnoringFailure(temporary);
        return false;
    }
    return true;
}

bool copyItemAtPathIntoItemAtPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    struct stat status { };
    // A missing destination has no permissions or attributes to keep, and folders or other volumes
    // need the placing that copyItemAtPathToPathAtomically chooses. stat follows a link, so a link
    // to a folder goes this way as well.
    if (::stat(nativePath(destination).constData(), &status) != 0 || S_ISDIR(status.st_mode)
        || !copiesIntoItemAtPathDirectly(source, destination))
        return copyItemAtPathToPathAtomically(source, destination, true, error);
    const QString temporary = siblingPath(destination);
    bool ok = plainCopy(source, temporary, QKFileCopyFaults::PlainCopy, error);
    if (ok) {
        // The destination keeps what it was known by: its permissions and extended attributes.
        ::chmod(nativePath(temporary).constData(), status.st_mode & 07777);
        // Must come before the placing, while the old destination can still be read, and after the
        // copy, which brought the source's attributes along.
        replaceExtendedAttributesOfItemAtPathWithExtendedAttributesOfItemAtPath(temporary, destination);
        ok = putInPlace(temporary, destination, false, source, error);
    }
    if (!ok) {
        removeItemIgnoringFailure(temporary);
        QKLog(QKErrorParameterDescription(error));
        return false;
    }
    QKNSFileManagerAdditions::touchParentPackageOfItemAtPath(destination);
    return true;
}

bool renameFileIntoItemAtPathKeepingCopy(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    // Moves the source's own file into the destination and leaves a copy under the source's name.
    // Order matters: the copy is made first, the source then takes over the destination's
    // permissions and attributes and is flushed, it is renamed, and last the copy takes the free
    // name.
    struct stat from { };
    struct stat to { };
    // Two regular files on one device are needed, as a rename has to do the work. Every unmet
    // condition is answered with the same EXDEV, a missing file included.
    if (::lstat(nativePath(source).constData(), &from) != 0 || ::lstat(nativePath(destination).constData(), &to) != 0
        || !S_ISREG(from.st_mode) || !S_ISREG(to.st_mode) || from.st_dev != to.st_dev
        || !copiesIntoItemAtPathDirectly(source, destination))
        return fail(error, EXDEV, destination);
    // The copy that stays at the source is a scratch copy: what the source holds reaches the disk as the destination.
    const QString keep = siblingPath(source);
    if (!copyRegularFile(source, keep, QKFileCopyFaults::PlainCopy, error, false)) {
        removeItemIgnoringFailure(keep);
        return false;
    }
    // The destination keeps what it was known by: its permissions and extended attributes.
    ::chmod(nativePath(source).constData(), to.st_mode & 07777);
    replaceExtendedAttributesOfItemAtPathWithExtendedAttributesOfItemAtPath(source, destination);
    // A descriptor opened for reading is enough for fsync. The flush comes before the rename, so
    // that the destination's name does not come to stand for data that is not on the disk.
    const int flushing = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC);
    const bool flushed = flushing >= 0 && ::fsync(flushing) == 0;
    // Kept before close can change it; it has a meaning only when `flushed` is false.
    const int failure = errno;
    if (flushing >= 0)
        ::close(flushing);
    if (!flushed) {
        removeItemIgnoringFailure(keep);
        return fail(error, failure, source);
    }
    if (!putInPlace(source, destination, false, source, error)) {
        removeItemIgnoringFailure(keep);
        return false;
    }
    // The destination is finished by now, so a failure here is logged and the answer stays true,
    // with the source's name left empty.
    if (::rename(nativePath(keep).constData(), nativePath(source).constData()) != 0) {
        // The destination holds the source's content; only the scratch copy could not take the source's name.
        QKLog(QStringLiteral("Couldn't move %1 to %2:  %3")
                  .arg(keep, source, QString::fromLocal8Bit(strerror(errno))));
        removeItemIgnoringFailure(keep);
    }
    QKNSFileManagerAdditions::touchParentPackageOfItemAtPath(destination);
    return true;
}

bool moreCompatibleCopyItemAtPathIntoItemAtPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    // With nothing to write into, this is a plain copy, and the new file takes the source's
    // permissions and attributes.
    if (!entryExists(destination))
        return plainCopy(source, destination, QKFileCopyFaults::PlainCopy, error);
    // The working file starts as a copy of the destination and so carries its permissions and
    // attributes. The source's bytes are then written over its content, and the old file stays
    // untouched until the placing.
    const QString working = siblingPath(destination);
    if (!plainCopy(destination, working, QKFileCopyFaults::PlainCopy, error))
        return false;
    int input = -1, output = -1;
    int failure = 0;
    QString failedPath = working;
    input = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        failure = errno;
        failedPath = source;
    } else {
        // Opened without O_TRUNC: the old content is overwritten from the start and its rest cut
        // off after the loop.
        output = ::open(nativePath(working).constData(), O_RDWR | O_CLOEXEC);
        if (output < 0)
            failure = errno;
    }
    struct stat status { };
    if (!failure && ::fstat(input, &status) != 0) {
        failure = errno;
        failedPath = source;
    }
    if (!failure) {
        QByteArray buffer(blockSize, Qt::Uninitialized);
        // Copies exactly the size seen at the start. For 2,500,000 bytes the blocks are 1,048,576,
        // 1,048,576 and 402,848; data appended to the source meanwhile is left out.
        qint64 remaining = status.st_size;
        while (!failure && remaining > 0) {
            const qint64 wanted = std::min<qint64>(remaining, blockSize);
            const ssize_t count = ::read(input, buffer.data(), size_t(wanted));
            // Fewer bytes than wanted count as a failure, EIO when read gave no error of its own,
            // since the source must have become shorter.
            if (count != wanted) {
                failure = count < 0 ? errno : EIO;
                failedPath = source;
            } else if (!writeAll(output, buffer.constData(), count)) {
                failure = errno;
            } else if (injected(QKFileCopyFaults::BlockWrite)) {
                failure = EIO;
            }
            remaining -= wanted;
        }
        // Needed when the source is shorter than the old content: the tail of the old file would
        // otherwise stay behind the new data.
        if (!failure && ::ftruncate(output, status.st_size) != 0)
            failure = errno;
        if (!failure && ::fsync(output) != 0)
            failure = errno;
    }
    if (input >= 0)
        ::close(input);
    if (output >= 0 && ::close(output) != 0 && !failure)
        failure = errno;
    bool ok = !failure;
    // The first placing reports no error because a second one follows; only the result of the
    // second attempt reaches the caller.
    if (!ok)
        fail(error, failure, failedPath);
    else if (!putInPlace(working, destination, destinationIsMSDOS(destination), source, nullptr))
        ok = putInPlace(working, destination, destinationIsMSDOS(destination), source, error);
    // After a successful rename the name is gone; after a failure the working file is still there
    // and is removed.
    if (entryExists(working))
        removeItemIgnoringFailure(working);
    return ok;
}

bool writeFileAtURLIntoFileAtURL(const QUrl& source, const QUrl& destination, QKError* error)
{
    return writeFileAtPathIntoFileAtPath(source.toLocalFile(), destination.toLocalFile(), error);
}

bool writeFileAtPathIntoFileAtPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    struct stat status { };
    if (::stat(nativePath(destination).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(error, errno ? errno : EISDIR, destination);
        QKLog(QKErrorParameterDescription(error));
        return false;
    }
    // Read completely before anything is created, so a source that cannot be read leaves no
    // temporary file.
    QFile input(source);
    QByteArray data;
    if (input.open(QIODevice::ReadOnly))
        data = input.readAll();
    if (!input.isOpen() || input.error() != QFileDevice::NoError) {
        fail(error, EIO, source);
        QKLog(QKErrorParameterDescription(error));
        return false;
    }
    const QString temporary = siblingPath(destination);
    const int output = ::open(nativePath(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int failure = output < 0 ? errno : 0;
    if (!failure && !writeAll(output, data.constData(), data.size()))
        failure = errno;
    if (!failure && injected(QKFileCopyFaults::DataCopy))
        failure = EIO;
    if (!failure && ::fsync(output) != 0)
        failure = errno;
    // The new file takes the destination's permissions, not the source's; it was made with 0600 so
    // that its content stays private until then.
    if (!failure && ::fchmod(output, status.st_mode & 07777) != 0)
        failure = errno;
    if (output >= 0 && ::close(output) != 0 && !failure)
        failure = errno;
    bool ok = !failure;
    if (!ok)
        fail(error, failure, destination);
    if (ok) {
        // Read from the old destination while it still has its name; after the placing they would
        // be gone with it.
        copyExtendedAttributesFromItemAtPathToItemAtPath(destination, temporary);
        ok = putInPlace(temporary, destination, false, source, error);
    }
    // Reached also when the temporary file could not be made or has already been moved; unlink
    // then finds nothing and its answer is not looked at.
    if (!ok) {
        ::unlink(nativePath(temporary).constData());
        QKLog(QKErrorParameterDescription(error));
    }
    return ok;
}

bool moreCompatibleMoveItemAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error)
{
    return moreCompatibleMoveItemAtPathToPath(source.toLocalFile(), destination.toLocalFile(), error);
}

bool moreCompatibleMoveItemAtPathToPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    bool ok;
    // An existing destination goes to the plain move, which refuses it. The data copy would
    // replace the file or merge into the folder instead.
    if (entryExists(destination) || !shouldMoreCompatibleMoveItemAtPathToPath(source, destination)) {
        ok = moveItemAtPathToPath(source, destination, error);
    } else {
        ok = dataCopyItemAtURLToURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination), error);
        // The source goes only after the whole copy has succeeded. A failure to remove it is
        // ignored, and the presenters are told of the move all the same.
        if (ok) {
            removeItemIgnoringFailure(source);
            QKFilePresenter::itemAtURLDidMoveToURL(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
        }
    }
    if (!ok && error && !error->isNull())
        QKLog(error->description());
    return ok;
}

bool copyfileCopyItemAtPathToPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    // Collects the cause from either stage, the copying or the placing; the caller gets its number
    // inside a general "Couldn't copy" error.
    QKError failure;
    if (makeBesideAndPutInPlace(source, destination, &failure, [&](const QString& temporary) {
            return plainCopy(source, temporary, QKFileCopyFaults::SystemCopy, &failure);
        }))
        return true;
    QKLog(QStringLiteral("Chunked copy failed.  (%1) (%2)").arg(-1).arg(failure.code));
    QKSetErrorParameter(error,
        orlixError(int32_t(failure.code),
            QCoreApplication::translate("OrlixKit", "Couldn't copy \"%1\" to \"%2\".").arg(source, destination),
            source));
    return false;
}

// Tries one way after another until one works: the plain copy, the data copy for anything but a
// real folder, the QFile copy and at last the copy beside the destination. Each failure is logged
// and replaces the error of the one before; a success clears it.
bool extremeCopyItemAtPathToPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    QKError failure;
    if (plainCopy(source, destination, QKFileCopyFaults::PlainCopy, &failure))
        return true;
    QKLog(failure.description());
    QKSetErrorParameter(error, failure);

    // The plain copy refuses an existing destination, whereas this step and the later ones replace
    // it.
    if (!isRealFolder(source)) {
        if (dataCopyFile(source, destination, &failure)) {
            QKClearPointer(error);
            return true;
        }
        QKLog(failure.description());
        QKSetErrorParameter(error, failure);
    }

    // Tells a missing source from a failed copy. The last step still runs and sets its own error
    // when it fails too.
    if (!entryExists(source)) {
        const QKError missing = orlixError(ENOENT,
            QCoreApplication::translate("OrlixKit", "Unable to create a reference to \"%1\".").arg(source), source);
        QKLog(QStringLiteral("Item copy failed.  (%1)").arg(ENOENT));
        QKSetErrorParameter(error, missing);
    } else if (makeBesideAndPutInPlace(source, destination, &failure,
                   [&](const QString& temporary) { return objectCopy(source, temporary, &failure); })) {
        QKClearPointer(error);
        return true;
    } else {
        QKLog(QStringLiteral("Item copy failed.  (%1)").arg(failure.code));
        QKSetErrorParameter(error,
            orlixError(int32_t(failure.code),
                QCoreApplication::translate("OrlixKit", "Couldn't copy \"%1\" to \"%2\".").arg(source, destination),
                source));
    }
    // The last way decides: its answer and its error are what the caller gets.
    return copyfileCopyItemAtPathToPath(source, destination, error);
}

bool copyItemAtURLToURLRemoveExtendedAttributes(
    const QUrl& source, const QUrl& destination, bool removeExtendedAttributes, QKError* error)
{
    return copyItemAtPathToPathRemoveExtendedAttributes(
        source.toLocalFile(), destination.toLocalFile(), removeExtendedAttributes, error);
}

bool copyItemAtPathToPathRemoveExtendedAttributes(
    const QString& source, const QString& destination, bool removeExtendedAttributes, QKError* error)
{
    (void)removeExtendedAttributes; // the copy is stripped in every case
    QKClearPointer(error);
    const QString folder = QKTemporaryDirectory();
    if (folder.isEmpty()) {
        fail(error, ENOENT, folder);
        QKLog(QStringLiteral("Couldn't create a temporary folder while copying %1 to %2:  %3.")
                  .arg(source, destination, QKErrorParameterDescription(error)));
        return false;
    }
    // The attributes are changed on a private copy, so the source keeps its own and the
    // destination appears only with the changes made.
    const QString temporary = folder + QLatin1Char('/') + uniqueText();
    if (!plainCopy(source, temporary, QKFileCopyFaults::PlainCopy, error)) {
        QKLog(QStringLiteral("Couldn't create a temporary copy of %1 at %2 while copying to %3:  %4")
                  .arg(source, temporary, destination, QKErrorParameterDescription(error)));
        return false;
    }
    const QString finderInfo = QStringLiteral("com.apple.FinderInfo");
    QByteArray hiddenExtension(32, '\0');
    hiddenExtension[9] = 8;
    // The copied item itself comes first; for a folder everything below it is added.
    QStringList items { temporary };
    if (isRealFolder(temporary)) {
        if (auto subpaths = subpathsOfDirectoryAtPathReturnAbsolutePaths(temporary, true))
            items += *subpaths;
    }
    for (const QString& item : items) {
        // Attribute calls by path may follow a link and change the file it points to, even one
        // outside the copy.
        if (QFileInfo(item).isSymLink())
            continue;
        const QStringList names = extendedAttributeNamesOfItemAtPath(item);
        for (const QString& name : names) {
            if (name != finderInfo)
                removeExtendedAttributeFromItemAtPath(name, item);
        }
        // Items that have the attribute keep their value; the others get the 32 bytes prepared
        // above, zero but for the byte at index 9.
        if (!names.contains(finderInfo))
            setExtendedAttributeNameOfItemAtPath(hiddenExtension, finderInfo, item);
    }
    // A second plain copy, so the destination must be free and is made with the attributes that
    // the temporary items have now.
    const bool ok = plainCopy(temporary, destination, QKFileCopyFaults::PlainCopy, error);
    if (!ok)
        QKLog(QStringLiteral("Couldn't copy temporary file %1 to %2 while copying %3 to %4:  %5")
                  .arg(temporary, destination, source, destination, QKErrorParameterDescription(error)));
    removeItemIgnoringFailure(temporary);
    return ok;
}

void setAsyncCopyStatusIntervalMilliseconds(int milliseconds)
{
    // A value of 0 or less becomes 1, so the waiting loop does not spin on a timer that fires at
    // once.
    asyncStatusInterval = std::max(1, milliseconds);
}

int32_t asyncCopyPathToPathHandler(const QString& source, const QString& destination, QKAsyncCopyHandler* handler)
{
    // Both are checked before the thread starts. The destination's folder must be a real one; a
    // link to a folder is answered as not found.
    if (!entryExists(source) || !isRealFolder(QFileInfo(destination).absolutePath()))
        return QKCopyStatusFileNotFound;

    // Shared by the worker and the waiting thread. `failure` is a plain int: the worker writes it
    // before it sets `finished`, and the other side reads it only after seeing `finished`.
    struct Progress {
        std::atomic<bool> cancelled { false };
        std::atomic<bool> finished { false };
        std::atomic<qint64> bytesCompleted { 0 };
        int failure = 0; // written by the worker before `finished`
    };
    auto progress = std::make_shared<Progress>();
    const qint64 totalBytes = QFileInfo(source).size();
    const QString temporary = siblingPath(destination);

    // Runs on the calling thread, so its timers and events go on being served during the copy. The
    // worker holds a reference to it, which is why each way out of the loop below joins the worker
    // first.
    QEventLoop loop;
    std::thread worker([progress, source, temporary, &loop] {
        int failure = 0;
        // A folder is copied in one call that does not look at `cancelled`, so a cancellation
        // waits for its end, and the byte count stays at 0 meanwhile.
        if (isRealFolder(source)) {
            QKError error;
            if (!plainCopy(source, temporary, QKFileCopyFaults::AsyncCopy, &error))
                failure = int(error.code);
        } else {
            const int input = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC);
            const int output = ::open(nativePath(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (input < 0 || output < 0)
                failure = errno;
            QByteArray buffer(blockSize, Qt::Uninitialized);
            // `cancelled` is looked at between two blocks, so the worker stops after at most one
            // more block.
            while (!failure && !progress->cancelled) {
                const ssize_t count = ::read(input, buffer.data(), size_t(buffer.size()));
                if (count < 0) {
                    if (errno != EINTR)
                        failure = errno;
                    continue;
                }
                if (count == 0)
                    break;
                if (!writeAll(output, buffer.constData(), count))
                    failure = errno;
                else if (injected(QKFileCopyFaults::AsyncCopy))
                    failure = EIO;
                progress->bytesCompleted += count;
            }
            struct stat status { };
            // Left out after a cancellation, as the file is about to be removed.
            if (!failure && !progress->cancelled && ::fstat(input, &status) == 0)
                copyMetadata(status, source, temporary, output);
            if (!failure && output >= 0 && ::fsync(output) != 0)
                failure = errno;
            if (input >= 0)
                ::close(input);
            if (output >= 0 && ::close(output) != 0 && !failure)
                failure = errno;
        }
        progress->failure = failure;
        progress->finished = true;
        // Queued, so that the quit is delivered by the loop itself. A direct quit that came
        // between the check of `finished` and exec would be lost, and the wait would last until
        // the timer.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    int32_t result = QKCopyStatusNoError;
    QTimer interval;
    interval.setSingleShot(true);
    QObject::connect(&interval, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (;;) {
        // exec returns when the worker is done or the interval is over; the check of `finished`
        // below tells which.
        if (!progress->finished) {
            interval.start(asyncStatusInterval.load());
            loop.exec();
            interval.stop();
        }
        if (progress->finished) {
            worker.join();
            // Reading this is in order now that the thread has been joined. A full disk has a
            // status of its own; other failures count as I/O errors.
            if (progress->failure) {
                result = progress->failure == ENOSPC ? QKCopyStatusDiskFull : QKCopyStatusIOError;
            } else if (!putInPlace(temporary, destination, false, source, nullptr)) {
                result = QKCopyStatusIOError;
            }
            break;
        }
        const QVariantMap status { { QStringLiteral("bytesCompleted"), progress->bytesCompleted.load() },
            { QStringLiteral("totalBytes"), totalBytes }, { QStringLiteral("objectsRemaining"), 1 } };
        // Only an explicit false cancels: no handler, no answer and true all let the copy go on.
        if (handler
            && handler->fileManagerShouldContinueCopyingItemAtPathToPathStageErrorStatus(
                   source, destination, 1, 0, status)
                == std::optional<bool>(false)) {
            // The join waits for the worker to notice the flag, so it no longer writes when the
            // temporary item is removed. A copy that finished while the handler was asked is given
            // up as well.
            progress->cancelled = true;
            worker.join();
            result = QKCopyStatusUserCanceled;
            break;
        }
    }
    removeItemIgnoringFailure(temporary); // nothing is left of a copy that did not complete
    return result;
}

// Finds what an interrupted replacement left beside the item, the new item as well as the old one
// moved aside. The item itself need not exist, as only its name and folder are used.
QStringList hiddenCopiesOfItemAtPath(const QString& path)
{
    const QFileInfo info(path);
    QList<std::pair<qint64, QString>> found;
    const QDir folder(info.absolutePath());
    for (const QFileInfo& entry :
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (isHiddenCopyName(entry.fileName(), info.fileName()))
            found.append({ entry.lastModified().toMSecsSinceEpoch(), entry.absoluteFilePath() });
    }
    // Newest first by modification time; stable, so entries with the same time keep the folder
    // listing's order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList paths;
    for (const auto& item : found)
        paths.append(item.second);
    return paths;
}

QString temporaryFilePathWithName(const QString& name)
{
    return QKTemporaryFilePath::temporaryFilePathWithName(name);
}

} // namespace QKNSFileManagerAdditions
