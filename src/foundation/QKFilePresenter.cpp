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
#include <set>
#include <sys/stat.h>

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
    if (isPresenting())
        watch();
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
        return;
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_dev == device
        && status.st_ino == fileNumber)
        return; // still where it was
    // Renamed within its folder: find it by its identity.
    const QDir folder = QFileInfo(path).absoluteDir();
    QString moved = QKNSFileManagerAdditions::entryWithIdentity(folder,
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), device, fileNumber);
    // Moved into the Trash from a file manager: its folder lost it and the trash has it.
    if (moved.isEmpty())
        moved = QKTrash::trashedLocationOfItem(path, device, fileNumber);
    if (!moved.isEmpty())
        presentedItemDidMoveToURL(QUrl::fromLocalFile(moved));
}
