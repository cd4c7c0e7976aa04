#include "document/LGRPackageOpenLock.h"

#include "document/LGRFileCoordination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The byte past any content the lock file may ever have: the coordination locks the file as a whole with flock,
// which the system keeps apart from these open-file-description locks.
constexpr off_t markedByte = 1 << 30;

int openLockFile(const QString& packagePath, bool create)
{
    const QByteArray path
        = QFile::encodeName(LGRFileCoordination::lockFilePathForItemAtPath(QDir::cleanPath(packagePath)));
    // Another login may find the file made by the first one and not be allowed to write it: reading suffices.
    int descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (descriptor < 0)
        descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return descriptor;
}

struct flock markRange(short type)
{
    struct flock range { };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = markedByte;
    range.l_len = 1;
    range.l_pid = 0;
    return range;
}

} // namespace

LGRPackageOpenLock::~LGRPackageOpenLock()
{
    release();
}

bool LGRPackageOpenLock::isOpenElsewhere(const QString& packagePath)
{
    const int descriptor = openLockFile(packagePath, false);
    if (descriptor < 0)
        return false;
    // An exclusive mark is refused exactly while some opening holds its shared one.
    struct flock probe = markRange(F_WRLCK);
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

bool LGRPackageOpenLock::hold(const QString& packagePath)
{
    const QString path = QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath());
    if (m_descriptor >= 0 && path == m_packagePath)
        return true;
    release();
    const int descriptor = openLockFile(path, true);
    if (descriptor < 0)
        return false;
    struct flock mark = markRange(F_RDLCK);
    if (::fcntl(descriptor, F_OFD_SETLK, &mark) != 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    m_packagePath = path;
    return true;
}

void LGRPackageOpenLock::release()
{
    if (m_descriptor < 0)
        return;
    // Closing the description drops its mark.
    ::close(m_descriptor);
    m_descriptor = -1;
    m_packagePath.clear();
}
