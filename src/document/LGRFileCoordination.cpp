#include "document/LGRFileCoordination.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LGRFileCoordination {

namespace {

std::atomic<int> lockTimeoutMs { 10000 };

// The items this thread holds a coordination of, with how deep it is nested.
thread_local std::map<QString, int> heldItems;

std::mutex observersMutex;
std::map<int, WriteObserver>& observers()
{
    static std::map<int, WriteObserver> map;
    return map;
}
int lastObserverToken = 0;

QString normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void notifyOwnWrite(const QString& path)
{
    std::vector<WriteObserver> toCall;
    {
        std::lock_guard lock(observersMutex);
        for (const auto& [token, observer] : observers())
            toCall.push_back(observer);
    }
    for (const WriteObserver& observer : toCall)
        observer(path);
}

bool coordinate(const QString& path, bool exclusive, const std::function<void()>& accessor, QKError* error)
{
    QKClearPointer(error);
    const QString item = normalised(path);
    if (auto held = heldItems.find(item); held != heldItems.end()) {
        ++held->second;
        accessor();
        --held->second;
        if (exclusive)
            notifyOwnWrite(item);
        return true;
    }

    const QString lockPath = lockFilePathForItemAtPath(item);
    const QByteArray nativeLockPath = QFile::encodeName(lockPath);
    QElapsedTimer waited;
    waited.start();
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int fd = -1;
    for (;;) {
        fd = ::open(nativeLockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            QKSetErrorParameter(error, QKError::withPOSIXCode(errno, lockPath));
            return false;
        }
        int failure = 0;
        while (::flock(fd, operation) != 0) {
            failure = errno;
            if ((failure != EWOULDBLOCK && failure != EINTR) || waited.elapsed() >= lockTimeoutMs.load())
                break;
            failure = 0;
            QThread::msleep(5);
        }
        if (failure) {
            ::close(fd);
            QKSetErrorParameter(error,
                QKError::withDomainCodeDescription(QKOrlixErrorDomain, failure == EWOULDBLOCK ? EBUSY : failure,
                    QCoreApplication::translate("OrlixKit", "The document is being used by another program."), item));
            return false;
        }
        // The last holder removes the lock file when it lets go (see below): a lock taken on a file that is no longer
        // the one at the path guards nothing, so it is taken again on the file there now.
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && ::stat(nativeLockPath.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            break;
        ::close(fd);
    }
    heldItems[item] = 1;
    // The lock must be released even when the accessor throws. Nothing is left beside the package once nobody holds
    // the lock: the last holder, the one that can have it alone, removes the file while it still holds it. (A holder
    // of a shared lock gives it up for that try; it is letting go anyway.)
    struct Release {
        int fd;
        QString item;
        QByteArray lockPath;
        ~Release()
        {
            heldItems.erase(item);
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ::unlink(lockPath.constData());
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } release { fd, item, nativeLockPath };
    accessor();
    if (exclusive)
        notifyOwnWrite(item);
    return true;
}

} // namespace

QString lockFilePathForItemAtPath(const QString& path)
{
    const QFileInfo info(normalised(path));
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

bool coordinateReadingItemAtPath(const QString& path, const std::function<void()>& accessor, QKError* error)
{
    return coordinate(path, false, accessor, error);
}

bool coordinateWritingItemAtPath(const QString& path, const std::function<void()>& accessor, QKError* error)
{
    return coordinate(path, true, accessor, error);
}

void addRefusedCoordinationError(const QString& packagePath, const QKError& error)
{
    if (!error.isNull())
        QKLog(error.description());
    const QString details
        = QStringLiteral("%1:  %2\n\n%3")
              .arg(QCoreApplication::translate("LGRFileCoordination", "File"), packagePath, error.localizedDescription);
    if (error.domain == QKPOSIXErrorDomain && error.code == EROFS)
        QKErrors::addErrorNamedDetails(QStringLiteral("volumeIsReadOnly"), details);
    else
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToPerformCoordinatedFileOperation"), details);
}

void setLockTimeoutMilliseconds(int milliseconds)
{
    lockTimeoutMs = qMax(0, milliseconds);
}

int addOwnWriteObserver(WriteObserver observer)
{
    std::lock_guard lock(observersMutex);
    observers()[++lastObserverToken] = std::move(observer);
    return lastObserverToken;
}

void removeOwnWriteObserver(int token)
{
    std::lock_guard lock(observersMutex);
    observers().erase(token);
}

} // namespace LGRFileCoordination
