#include "document/LGRPackagePresenter.h"

#include "document/LGRFileCoordination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QPointer>
#include <sys/stat.h>

LGRPackagePresenter::LGRPackagePresenter(const QString& packagePath, ChangeHandler handler, QObject* parent)
    : QObject(parent)
    , m_packagePath(QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath()))
    , m_handler(std::move(handler))
{
    watch();
    noteCurrentState();
    QPointer<LGRPackagePresenter> self(this);
    m_observerToken = LGRFileCoordination::addOwnWriteObserver([self](const QString& path) {
        // Our own write may have happened on a worker thread; the note is taken on the presenter's thread, where
        // the watcher's events for that write are still queued behind it.
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, path] {
                if (self && (path == self->m_packagePath || path.startsWith(self->m_packagePath + QLatin1Char('/'))))
                    self->noteCurrentState();
            },
            Qt::QueuedConnection);
    });
}

LGRPackagePresenter::~LGRPackagePresenter()
{
    LGRFileCoordination::removeOwnWriteObserver(m_observerToken);
}

void LGRPackagePresenter::setPackagePath(const QString& packagePath)
{
    m_packagePath = QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath());
    delete m_watcher;
    m_watcher = nullptr;
    watch();
    noteCurrentState();
}

void LGRPackagePresenter::watch()
{
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(m_packagePath);
    m_watchedDatabase = 0;
    watchDatabase();
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { checkForChanges(); });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { checkForChanges(); });
}

QString LGRPackagePresenter::signature(bool databaseOnly) const
{
    // Name, size, modification time to the nanosecond and file number: a file replaced by a rename has a new
    // number even when its size and time happen to match.
    QStringList parts;
    const QDir package(m_packagePath);
    const QStringList names = databaseOnly ? QStringList { QStringLiteral("Accounts.db") }
                                           : package.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        struct stat status { };
        if (::stat(QFile::encodeName(package.filePath(name)).constData(), &status) != 0)
            continue;
        parts << QStringLiteral("%1:%2:%3.%4:%5")
                     .arg(name)
                     .arg(status.st_size)
                     .arg(status.st_mtim.tv_sec)
                     .arg(status.st_mtim.tv_nsec)
                     .arg(status.st_ino);
    }
    return parts.join(QLatin1Char('/'));
}

void LGRPackagePresenter::watchDatabase()
{
    // A save swaps a new database file in: a watch left on the one it replaced would miss every later write made in
    // place by another program, whether or not the watcher has yet noticed the old file go.
    if (!m_watcher)
        return;
    const QString database = QDir(m_packagePath).filePath(QStringLiteral("Accounts.db"));
    struct stat status { };
    if (::stat(QFile::encodeName(database).constData(), &status) != 0)
        return;
    const auto number = static_cast<quint64>(status.st_ino);
    if (m_watcher->files().contains(database)) {
        if (number == m_watchedDatabase)
            return;
        m_watcher->removePath(database);
    }
    if (m_watcher->addPath(database))
        m_watchedDatabase = number;
}

void LGRPackagePresenter::noteCurrentState()
{
    m_databaseSignature = signature(true);
    m_packageSignature = signature(false);
    watchDatabase();
}

void LGRPackagePresenter::checkForChanges()
{
    if (!QFileInfo(m_packagePath).isDir()) {
        if (m_deletionHandler)
            m_deletionHandler();
        return;
    }
    watchDatabase();
    const QString database = signature(true);
    const QString package = signature(false);
    if (database == m_databaseSignature && package == m_packageSignature)
        return;
    const bool databaseChanged = database != m_databaseSignature;
    noteCurrentState();
    if (m_handler)
        m_handler(!databaseChanged);
}
