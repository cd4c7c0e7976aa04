/*
 * Gives the process a temporary folder of its own, held by a file lock for as long as the process
 * uses it, and finds the folders that ended processes left behind. load() makes and locks the
 * folder, temporaryDirectory() hands out its path, and removeOwnFolder() deletes it and lets the
 * lock go. The stale scan tests the same lock in other folders, and falls back on the process
 * identifier in the folder's name when the lock file is missing. The rest words a start-up failure
 * for the user and builds paths and hidden names.
 */
#include "foundation/QKTemporaryDirectoryManager.h"

#include "foundation/QKNames.h"
#include "platform/LWApplicationFolders.h"

#include "foundation/QKLog.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Guards the two variables below. It is not recursive, so code that holds it must not call
// temporaryDirectory() or load().
std::mutex folderMutex;
QString processFolder;
// Stays open while the folder is in use, because closing it gives up the lock; -1 when no lock is
// held.
int processLockDescriptor = -1;

QString makersDataFolder()
{
    return LWApplicationFolders::makerApplicationSupportFolder();
}

// Makes missing parents first, by recursion. The mode applies only to the last folder: parents get
// 0755, and a folder that already exists keeps the mode it has.
bool makeFolder(const QString& path, mode_t mode, QKError* error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status { };
    if (::stat(native.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        QKSetErrorParameter(error, QKError::withPOSIXCode(ENOTDIR, path));
        return false;
    }
    const QString parent = QFileInfo(path).absolutePath();
    // The root is its own parent, which ends the recursion.
    if (parent != path && !QFileInfo(parent).isDir() && !makeFolder(parent, 0755, error))
        return false;
    // Another process may make the same folder after the stat above, so EEXIST is no failure.
    if (::mkdir(native.constData(), mode) != 0 && errno != EEXIST) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(errno, path));
        return false;
    }
    return true;
}

// Opens (making it when needed) the lock file of a process folder; -1 on failure.
int openLockFile(const QString& folder, bool create)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QKTemporaryDirectoryManager::lockFileName());
    // O_CLOEXEC keeps programs started by this process from inheriting the descriptor, which would
    // hold the lock after this process has ended. O_NOFOLLOW makes the open fail when the lock
    // file's name is a symbolic link.
    return ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
}

} // namespace

QString QKTemporaryDirectoryManager::folderNamePrefix()
{
    return LWBundle::bundleIdentifier() + QLatin1Char('-');
}

// Does nothing more once a folder is set. The path is stored only after the lock is held, so a
// failed call leaves it empty and the next call tries again from the start.
bool QKTemporaryDirectoryManager::load(QKError* error)
{
    QKClearPointer(error);
    std::lock_guard lock(folderMutex);
    if (!processFolder.isEmpty())
        return true;
    // Must come before the items folder: made as a missing parent of that one, this folder would
    // get 0755 instead of 0700.
    if (!makeFolder(QKApplicationSupportFolderPath(), 0700, error))
        return false;
    if (!makeFolder(QKTemporaryItemsFolderPath(), 0755, error))
        return false;
    // The process identifier comes right after the prefix because staleTemporaryDirectories()
    // reads it from there.
    const QString folder = QKTemporaryItemsFolderPath() + QLatin1Char('/') + folderNamePrefix()
        + QStringLiteral("%1-%2").arg(::getpid()).arg(QKUUIDString());
    if (!makeFolder(folder, 0700, error))
        return false;
    const int descriptor = openLockFile(folder, true);
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since close() may change errno.
        const int failure = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        QKSetErrorParameter(error, QKError::withPOSIXCode(failure, folder + QLatin1Char('/') + lockFileName()));
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
        return false;
    }
    processLockDescriptor = descriptor;
    processFolder = folder;
    return true;
}

QString QKTemporaryDirectoryManager::temporaryDirectory()
{
    std::lock_guard lock(folderMutex);
    return processFolder;
}

void QKTemporaryDirectoryManager::removeOwnFolder()
{
    // The files go while the lock is still held. If some cannot be deleted, closing the descriptor
    // afterwards lets a later scan by another process take the lock and list the folder as stale.
    std::lock_guard lock(folderMutex);
    if (processFolder.isEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(processFolder).toStdString(), ignored);
    // The folder's name stays taken, so a late use fails instead of making the folder again.
    if (processLockDescriptor >= 0)
        ::close(std::exchange(processLockDescriptor, -1));
}

void QKTemporaryDirectoryManager::removeStaleTemporaryDirectories()
{
    // Errors are ignored: a folder that cannot be removed is simply left for a later scan to find.
    for (const QString& folder : staleTemporaryDirectories()) {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
    }
}

QStringList QKTemporaryDirectoryManager::staleTemporaryDirectories()
{
    QStringList stale;
    const QString itemsFolder = QKTemporaryItemsFolderPath();
    const QDir dir(itemsFolder);
    if (!dir.exists())
        return stale;
    // Empty when load() has not succeeded; the comparison below then matches no folder.
    const QString ownFolder = temporaryDirectory();
    const QString prefix = folderNamePrefix();
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        // With the prefix cut off, "4242-AB-CD" gives "4242" as the identifier; further dashes
        // only add parts that are not read. A name without a second part is passed over.
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        if (parts.size() < 2)
            continue;
        bool isNumber = false;
        const int processIdentifier = parts.first().toInt(&isNumber);
        // kill() takes zero and negative numbers as process groups, so only a positive number may
        // reach it below.
        if (!isNumber || processIdentifier <= 0)
            continue;
        const QString folder = itemsFolder + QLatin1Char('/') + name;
        if (folder == ownFolder)
            continue;

        // Stays false in doubt, so the folder is kept: when the lock is held elsewhere, when the
        // lock file cannot be opened for a reason other than ENOENT, or when kill() fails with
        // something other than ESRCH, such as EPERM for another user's running process. Signal 0
        // sends nothing and only checks that the process exists.
        bool ended = false;
        const int descriptor = openLockFile(folder, false);
        if (descriptor >= 0) {
            // A lock we can take belongs to nobody: its process has ended, whoever now has that identifier.
            ended = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        } else if (errno == ENOENT) {
            // No lock file: a folder of a process that is still making it, or one that died before it could. The
            // identifier is all there is to go by.
            ended = processIdentifier != ::getpid() && ::kill(processIdentifier, 0) != 0 && errno == ESRCH;
        }
        if (ended)
            stale << folder;
        // Also releases a lock taken just for the test.
        if (descriptor >= 0)
            ::close(descriptor);
    }
    return stale;
}

QKTemporaryDirectoryManager::StartUpFailure QKTemporaryDirectoryManager::describeStartUpFailure(const QKError& error)
{
    if (!error.isNull())
        QKLog(error.description());
    const QString bundleName = LWBundle::bundleName();
    StartUpFailure failure;
    failure.statement
        = QCoreApplication::translate("OrlixKit", "%1 can't be opened because its temporary folder can't be created.")
              .arg(bundleName);
    const QString folder = error.filePath.isEmpty() ? QKTemporaryItemsFolderPath() : error.filePath;
    const bool posix = error.domain == QKPOSIXErrorDomain;
    // Only POSIX codes can be given to strerror(); errors of other domains bring their own
    // description, and an empty one becomes "unknown error" below.
    const QString reason = posix ? QString::fromLocal8Bit(std::strerror(int(error.code))) : error.localizedDescription;
    QString why;
    if (posix && error.code == EROFS)
        why = QCoreApplication::translate("OrlixKit", "The volume that holds it is read-only.");
    else if (posix && error.code == ENOTDIR)
        why = QCoreApplication::translate("OrlixKit", "A file stands where a folder belongs on the way to it.");
    else if (posix && (error.code == EACCES || error.code == EPERM))
        why = QCoreApplication::translate(
            "OrlixKit", "You don't have permission to make changes in the folder that holds it.");
    // Both values go into one arg() call, so a "%2" inside the folder's path is not taken for a
    // placeholder.
    QString message
        = QCoreApplication::translate("OrlixKit", "The folder \"%1\" can't be made: %2.")
              .arg(folder, reason.isEmpty() ? QCoreApplication::translate("OrlixKit", "unknown error") : reason);
    if (!why.isEmpty())
        message += QStringLiteral("  ") + why;
    message += QStringLiteral("\n\n")
        + QCoreApplication::translate("OrlixKit",
            "Make sure that you may create and delete files in \"%1\" (your own folder, not read-only), then open %2 "
            "again.")
              .arg(QKApplicationSupportFolderPath(), bundleName);
    failure.message = message;
    return failure;
}

QString QKApplicationSupportFolderPath()
{
    return makersDataFolder();
}

QString QKTemporaryItemsFolderPath()
{
    return QKApplicationSupportFolderPath() + QStringLiteral("/Temporary Items");
}

// Makes the folder on first use. The text is empty when load() fails, and the next call then tries
// again.
QString QKTemporaryDirectory()
{
    QString folder = QKTemporaryDirectoryManager::temporaryDirectory();
    if (folder.isEmpty() && QKTemporaryDirectoryManager::load())
        folder = QKTemporaryDirectoryManager::temporaryDirectory();
    return folder;
}

QString QKProcessIdentifierString()
{
    return QString::number(::getpid());
}

QString QKComputerIdentifier()
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!machine.isEmpty())
        return QString::fromLatin1(machine);
    return QSysInfo::machineHostName();
}

// Gives the same name each time for the same argument in one process: "db" on machine "abc" in
// process 42 gives ".db-abc-42". A null name drops its part and dash, while an empty one that is
// not null keeps the dash: ".-abc-42".
QString QKHiddenUniqueName(const QString& name)
{
    if (name.isNull())
        return QStringLiteral(".%1-%2").arg(QKComputerIdentifier(), QKProcessIdentifierString());
    return QStringLiteral(".%1-%2-%3").arg(name, QKComputerIdentifier(), QKProcessIdentifierString());
}

QString QKHiddenUniqueNameWithCounter(const QString& name)
{
    // Shared by all names and threads; fetch_add returns the value before the addition, so the
    // first call gets 1 and concurrent calls get different numbers.
    static std::atomic<int32_t> counter { 1 };
    const int32_t value = counter.fetch_add(1);
    if (name.isNull())
        return QStringLiteral(".%1-%2-%3").arg(QKComputerIdentifier(), QKProcessIdentifierString()).arg(value);
    // The counter is turned into text to fit the same single arg() call; a second call could
    // replace a "%4" that came in with the name.
    return QStringLiteral(".%1-%2-%3-%4")
        .arg(name, QKComputerIdentifier(), QKProcessIdentifierString(), QString::number(value));
}
