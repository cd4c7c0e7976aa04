#include "foundation/QKFilePresenter.h"

#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKTrash.h"
#include "platform/LWNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QPointer>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex registryMutex;
std::set<QKFilePresenter*>& presentingPresenters()
{
    static std::set<QKFilePresenter*> presenters;
    return presenters;
}

} // namespace

QKFilePresenter::QKFilePresenter(QObject* parent)
    : QObject(parent)
{
}

QKFilePresenter::QKFilePresenter(const QUrl& presentedItemURL, QObject* parent)
    : QObject(parent)
{
    setPresentedItemURL(presentedItemURL);
}

QKFilePresenter::~QKFilePresenter()
{
    stopPresenting();
}

void QKFilePresenter::startPresenting()
{
    {
        std::lock_guard lock(registryMutex);
        if (m_presenting)
            return;
        m_presenting = true;
        presentingPresenters().insert(this);
    }
    holdItem();
    watch();
}

void QKFilePresenter::stopPresenting()
{
    {
        std::lock_guard lock(registryMutex);
        if (!m_presenting)
            return;
        m_presenting = false;
        presentingPresenters().erase(this);
    }
    delete m_watcher;
    m_watcher = nullptr;
    releaseItem();
}

bool QKFilePresenter::isPresenting() const
{
    std::lock_guard lock(registryMutex);
    return m_presenting;
}

QUrl QKFilePresenter::presentedItemURL() const
{
    std::lock_guard lock(m_mutex);
    return m_presentedItemURL;
}

void QKFilePresenter::setPresentedItemURL(const QUrl& url)
{
    struct stat status { };
    const bool known = url.isLocalFile() && ::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
    {
        std::lock_guard lock(m_mutex);
        m_presentedItemURL = url;
        m_device = known ? status.st_dev : 0;
        m_fileNumber = known ? status.st_ino : 0;
    }
    m_disappeared = false;
    if (isPresenting()) {
        holdItem();
        watch();
    }
}

void QKFilePresenter::setHoldsItem(bool holds)
{
    {
        std::lock_guard lock(m_mutex);
        m_holdsItem = holds;
    }
    if (isPresenting())
        holdItem();
}

bool QKFilePresenter::holdsItem() const
{
    std::lock_guard lock(m_mutex);
    return m_holdsItem;
}

void QKFilePresenter::holdItem()
{
    releaseItem();
    std::lock_guard lock(m_mutex);
    if (!m_holdsItem || m_fileNumber == 0)
        return;
    // Opened for its place alone: nothing is read, no lock is taken, and the item may be a folder or a file.
    const int held = ::open(QFile::encodeName(m_presentedItemURL.toLocalFile()).constData(), O_PATH | O_CLOEXEC);
    if (held < 0)
        return;
    struct stat status { };
    if (::fstat(held, &status) != 0 || status.st_dev != m_device || status.st_ino != m_fileNumber) {
        ::close(held); // another item took the path meanwhile
        return;
    }
    m_heldItem = held;
}

void QKFilePresenter::releaseItem()
{
    std::lock_guard lock(m_mutex);
    if (m_heldItem >= 0)
        ::close(m_heldItem);
    m_heldItem = -1;
}

QString QKFilePresenter::heldItemPath() const
{
    std::lock_guard lock(m_mutex);
    if (m_heldItem < 0)
        return {};
    // The system's name for an open item is its path now; a deleted one is marked " (deleted)", and one that lies
    // outside this process's view of the file system has no path at all.
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(m_heldItem);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), static_cast<size_t>(target.size()));
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    if (!target.startsWith('/'))
        return {};
    struct stat held { };
    struct stat named { };
    // The name is checked against the item itself: a deleted item's name, or one that another item took, is not it.
    if (::fstat(m_heldItem, &held) != 0 || ::stat(target.constData(), &named) != 0 || held.st_dev != named.st_dev
        || held.st_ino != named.st_ino || held.st_nlink == 0)
        return {};
    return QFile::decodeName(target);
}

void QKFilePresenter::presentedItemDidMoveToURL(const QUrl& url)
{
    setPresentedItemURL(url);
    Q_EMIT presentedItemDidMove(this);
    // Observers that know the presenter only by the notification's name (the recent-documents list, backups) learn
    // of the move through the shared centre.
    LWNotificationCenter::defaultCenter().postNotificationName(presentedItemDidMoveNotificationName(), this);
}

void QKFilePresenter::accommodatePresentedSubitemDeletionAtURLCompletionHandler(
    const QUrl& url, const std::function<void(const QKError*)>& completionHandler)
{
    (void)url;
    if (completionHandler)
        completionHandler(nullptr);
}

void QKFilePresenter::itemAtURLDidMoveToURL(const QUrl& oldURL, const QUrl& newURL)
{
    const QString oldPath = QDir::cleanPath(oldURL.toLocalFile());
    const QString newPath = QDir::cleanPath(newURL.toLocalFile());
    if (oldPath.isEmpty() || newPath.isEmpty())
        return;
    std::lock_guard lock(registryMutex);
    for (QKFilePresenter* presenter : presentingPresenters()) {
        const QString path = QDir::cleanPath(presenter->presentedItemURL().toLocalFile());
        QString moved;
        if (path == oldPath)
            moved = newPath;
        else if (path.startsWith(oldPath + QLatin1Char('/')))
            moved = newPath + path.mid(oldPath.size());
        else
            continue;
        // Delivered on the presenter's own thread, as its queue would; the pointer guards against its going first.
        QPointer<QKFilePresenter> guard(presenter);
        QMetaObject::invokeMethod(
            presenter,
            [guard, moved] {
                if (guard)
                    guard->presentedItemDidMoveToURL(QUrl::fromLocalFile(moved));
            },
            Qt::QueuedConnection);
    }
}

void QKFilePresenter::watch()
{
    const QString path = presentedItemURL().toLocalFile();
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &QKFilePresenter::folderChanged);
    }
    const QStringList watched = m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!path.isEmpty())
        m_watcher->addPath(QFileInfo(path).absolutePath());
}

void QKFilePresenter::folderChanged()
{
    followItem();
}

bool QKFilePresenter::followItem()
{
    dev_t device;
    ino_t fileNumber;
    QString path;
    {
        std::lock_guard lock(m_mutex);
        device = m_device;
        fileNumber = m_fileNumber;
        path = m_presentedItemURL.toLocalFile();
    }
    if (fileNumber == 0 || path.isEmpty())
        return false;
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_dev == device
        && status.st_ino == fileNumber) {
        m_disappeared = false;
        return true; // still where it was
    }
    // Held open: the system knows where it went, whichever folder that is.
    QString moved = heldItemPath();
    // Renamed within its folder: find it by its identity.
    if (moved.isEmpty()) {
        const QDir folder = QFileInfo(path).absoluteDir();
        moved = QKNSFileManagerAdditions::entryWithIdentity(folder,
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), device,
            fileNumber);
    }
    // Moved into the Trash from a file manager: its folder lost it and the trash has it.
    if (moved.isEmpty())
        moved = QKTrash::trashedLocationOfItem(path, device, fileNumber);
    if (moved.isEmpty() || QDir::cleanPath(moved) == QDir::cleanPath(path)) {
        if (moved.isEmpty() && !m_disappeared.exchange(true))
            Q_EMIT presentedItemDidDisappear(this);
        return false;
    }
    presentedItemDidMoveToURL(QUrl::fromLocalFile(moved));
    // The other presenters of the item (the recent-documents list) watch the folder it left and may not find it.
    itemAtURLDidMoveToURL(QUrl::fromLocalFile(path), QUrl::fromLocalFile(moved));
    return true;
}
