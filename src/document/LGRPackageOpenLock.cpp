#include "document/LGRPackageOpenLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mark's own file beside the package. It is never the coordination's lock file: a network volume carries that
// file's whole-file flock as a byte-range lock over all of it, which a mark held there would refuse to every save.
QByteArray markFilePath(const QString& packagePath)
{
    const QFileInfo package(QDir::cleanPath(packagePath));
    return QFile::encodeName(package.dir().filePath(QLatin1Char('.') + package.fileName() + QStringLiteral(".open")));
}

int openMarkFile(const QByteArray& path, bool create)
{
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
    range.l_start = 0;
    range.l_len = 1;
    range.l_pid = 0;
    return range;
}

// Whether the descriptor still names the file at path (the last opening to close removes it).
bool isFileAtPath(int descriptor, const QByteArray& path)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(descriptor, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

} // namespace

LGRPackageOpenLock::~LGRPackageOpenLock()
{
    release();
}

bool LGRPackageOpenLock::isOpenElsewhere(const QString& packagePath)
{
    const int descriptor = openMarkFile(markFilePath(packagePath), false);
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
    const QByteArray markPath = markFilePath(path);
    // The last opening elsewhere may remove the file between its opening here and the mark: then again, on the new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int descriptor = openMarkFile(markPath, true);
        if (descriptor < 0)
            return false;
        struct flock mark = markRange(F_RDLCK);
        if (::fcntl(descriptor, F_OFD_SETLK, &mark) != 0) {
            const int failure = errno;
            ::close(descriptor);
            // Refused only while the last opening elsewhere is taking the file away.
            if (failure != EAGAIN && failure != EACCES)
                return false;
            ::usleep(10000);
            continue;
        }
        if (isFileAtPath(descriptor, markPath)) {
            m_descriptor = descriptor;
            m_packagePath = path;
            m_markPath = markPath;
            return true;
        }
        ::close(descriptor);
    }
    return false;
}

void LGRPackageOpenLock::release()
{
    if (m_descriptor < 0)
        return;
    // The last opening takes its file away: an exclusive mark is granted only when no other opening holds one.
    struct flock last = markRange(F_WRLCK);
    if (::fcntl(m_descriptor, F_OFD_SETLK, &last) == 0 && isFileAtPath(m_descriptor, m_markPath))
        ::unlink(m_markPath.constData());
    // Closing the description drops its mark.
    ::close(m_descriptor);
    m_descriptor = -1;
    m_packagePath.clear();
    m_markPath.clear();
}
