/*
 * Ties temporary files and folders to the life of C++ objects, whose destructors remove the item
 * at their path and ignore errors. A caller that wants only a path leaves the owning object with
 * the innermost release scope of its thread. Scopes form a per-thread chain through m_outer, so
 * they must end in the reverse order of opening, on the thread that opened them.
 */
#include "foundation/QKTemporaryFilePath.h"

#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"

#include <QFile>
#include <filesystem>

namespace {

void removeIgnoringFailure(const QString& path)
{
    // An empty path marks an object with nothing to remove, which is how hold disarms one.
    if (path.isEmpty())
        return;
    // With an error code the removal reports file system errors instead of throwing them out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}

thread_local QKTemporaryFileReleaseScope* innermostScope = nullptr;

} // namespace

QKTemporaryFilePath::QKTemporaryFilePath(const QString& fileName)
    : m_filePath(QKTemporaryDirectory() + QLatin1Char('/') + QStringLiteral("%1-%2").arg(QKUUIDString(), fileName))
{
}

QKTemporaryFilePath::~QKTemporaryFilePath()
{
    removeIgnoringFailure(filePath());
}

std::shared_ptr<QKTemporaryFilePath> QKTemporaryFilePath::temporaryFilePathObjectWithName(const QString& name)
{
    return std::make_shared<QKTemporaryFilePath>(name);
}

QString QKTemporaryFilePath::temporaryFilePathWithName(const QString& name)
{
    auto object = temporaryFilePathObjectWithName(name);
    // Copied before hold, which takes over the object and, without a scope, empties its path.
    const QString path = object->filePath();
    QKTemporaryFileReleaseScope::hold(std::move(object));
    return path;
}

QString QKTemporaryFilePath::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

void QKTemporaryFilePath::setFilePath(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_filePath = path;
}

QKTemporaryFileReleaseScope::QKTemporaryFileReleaseScope()
    : m_outer(innermostScope)
{
    innermostScope = this;
}

QKTemporaryFileReleaseScope::~QKTemporaryFileReleaseScope()
{
    innermostScope = m_outer;
    m_held.clear();
}

bool QKTemporaryFileReleaseScope::hold(std::shared_ptr<QKTemporaryFilePath> path)
{
    if (!innermostScope) {
        // Nobody will release it: forget the object without removing its item, which the sweep of a later launch
        // takes with the whole folder.
        path->setFilePath(QString());
        return false;
    }
    innermostScope->m_held.push_back(std::move(path));
    return true;
}

QKFileManagerTemporaryFilePathArray::~QKFileManagerTemporaryFilePathArray()
{
    removeIgnoringFailure(m_parentFolder);
}

std::shared_ptr<QKFileManagerTemporaryFilePathArray> QKFileManagerTemporaryFilePathArray::temporaryFilePathArray()
{
    return std::make_shared<QKFileManagerTemporaryFilePathArray>();
}
