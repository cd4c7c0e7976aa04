/*
 * Gathers process-level helpers: the alert beep, the user's home folder, file identity, UUID
 * bytes, remainders and a call stack dump. The beep handler is the only state kept between calls;
 * it is guarded by a mutex, so it can be installed on one thread and sounded on another. Failures
 * are reported through empty or false results, and a throwing beep handler ends up in the log.
 */
#include "foundation/QKProcessFunctions.h"

#include "foundation/QKLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <cmath>
#include <exception>
#include <execinfo.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::mutex beepMutex;
std::function<void()> beepHandler;
} // namespace

void QKSetBeepHandler(std::function<void()> handler)
{
    std::lock_guard lock(beepMutex);
    beepHandler = std::move(handler);
}

void QKBeepSafely()
{
    std::function<void()> handler;
    {
        // Only the copy is made under the lock. The handler runs after it is released, so it may
        // itself call QKSetBeepHandler without deadlock.
        std::lock_guard lock(beepMutex);
        handler = beepHandler;
    }
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception& exception) {
        QKLog(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        QKLog(QStringLiteral("An unknown exception was thrown while beeping."));
    }
}

QString QKRealHomeDirectory()
{
    // sysconf may answer -1 for no fixed limit; 16384 bytes is then the starting size.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(suggested > 0 ? suggested : 16384));
    struct passwd record { };
    struct passwd* found = nullptr;
    // ERANGE means the record did not fit, so the buffer is doubled and the lookup repeated; any
    // other result ends the loop.
    while (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir)
        return QString();
    // pw_dir points into the local buffer, so the text has to be built before returning.
    return QFile::decodeName(found->pw_dir);
}

bool QKPathsReferToSameFileNumber(const QString& path, const QString& otherPath)
{
    if (path.isEmpty() || otherPath.isEmpty())
        return false;
    struct stat first {
    }, second {};
    // stat follows symbolic links, so a link and its target compare as the same file.
    if (::stat(QFile::encodeName(path).constData(), &first) != 0
        || ::stat(QFile::encodeName(otherPath).constData(), &second) != 0)
        return false;
    return first.st_ino == second.st_ino;
}

QByteArray QKNewUUIDBytes()
{
    return QUuid::createUuid().toRfc4122();
}

bool QKUUIDBytesEqual(const QByteArray& bytes, const QByteArray& otherBytes)
{
    // The size checks make two empty arrays unequal, although their contents match.
    return bytes.size() == 16 && otherBytes.size() == 16 && bytes == otherBytes;
}

double QKFloatRemainder(double a, double b)
{
    // fmod is the exact remainder with the sign of a; going through the fraction of a / b and multiplying back
    // loses the last bits (-7 and 3 would give -1.0000000000000004).
    return std::fmod(a, b);
}

QString QKYesNoString(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString QKLocalizedYesNoString(bool value)
{
    return value ? QCoreApplication::translate("OrlixKit", "YES") : QCoreApplication::translate("OrlixKit", "NO");
}

QString QKCallStackString()
{
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    char** symbols = ::backtrace_symbols(frames, count);
    QThread* thread = QThread::currentThread();
    QString name = thread ? thread->objectName() : QString();
    // A thread without an object name is identified by its QThread address in hexadecimal.
    if (name.isEmpty())
        name = QStringLiteral("0x%1").arg(quintptr(thread), 0, 16);
    QString text = QStringLiteral("Call stack symbols for thread %1\n\n").arg(name);
    // Frame 0 is this function. When backtrace_symbols returns null, the loop is skipped and only
    // the heading is logged.
    for (int i = 1; symbols && i < count; ++i)
        text += QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
    ::free(symbols);
    QKLog(text);
    return text;
}
