#include "document/LGRFileCoordination.h"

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
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(errno, lockPath));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, operation) != 0) {
        const int failure = errno;
        if ((failure != EWOULDBLOCK && failure != EINTR) || waited.elapsed() >= lockTimeoutMs.load()) {
            ::close(fd);
            QKSetErrorParameter(error,
                QKError::withDomainCodeDescription(QKOrlixErrorDomain, failure == EWOULDBLOCK ? EBUSY : failure,
                    QCoreApplication::translate("OrlixKit", "The document is being used by another program."), item));
            return false;
        }
        QThread::msleep(5);
    }
    heldItems[item] = 1;
    // The lock must be released even when the accessor throws.
    struct Release {
        int fd;
        QString item;
        ~Release()
        {
            heldItems.erase(item);
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } release { fd, item };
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
