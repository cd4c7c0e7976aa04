#include "sync/LGRMergeCommands.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace LGRMergeCommands {

namespace {

QString newTemporaryPath()
{
    return QDir(QKTemporaryDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool copyTo(const QString& source, const QString& destination)
{
    QKError error;
    if (QKNSFileManagerAdditions::copyItemAtPathToPath(source, destination, &error))
        return true;
    if (!error.isNull())
        QKLog(error.description());
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
        LGRDatabaseCopies::copyDetails(source, destination, error.localizedDescription));
    return false;
}

// Merges source into a scratch copy of the working copy and puts the result in the working copy's place.
bool mergeIntoWorkingCopy(LGRAccountsDocument& document, const QString& source)
{
    const QString working = document.workingDatabasePath();
    const QString target = newTemporaryPath();
    if (!copyTo(working, target))
        return false;
    if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source)
        != LGRMergeResult::Completed) {
        QFile::remove(target);
        return false;
    }
    if (!LGRDatabaseCopies::installFileAtPathAsFileAtPath(target, working)) {
        QKLog(QStringLiteral("The merged database is kept at %1").arg(target));
        return false;
    }
    return true;
}

} // namespace

bool syncWithDatabaseAtPath(LGRAccountsDocument& document, const QString& path)
{
    if (!document.closeDatabase())
        return false;
    const QString source = newTemporaryPath();
    if (!copyTo(path, source))
        return false;
    const bool merged = mergeIntoWorkingCopy(document, source);
    QFile::remove(source);
    return merged;
}

bool syncWithDatabaseAtPathReopenDocument(
    LGRAccountsDocument& document, const QString& path, bool reopen, const std::function<void()>& reopenDocument)
{
    if (!syncWithDatabaseAtPath(document, path))
        return false;
    if (reopen && reopenDocument)
        reopenDocument();
    return true;
}

bool syncWithSelf(LGRAccountsDocument& document, const std::function<void()>& reopenDocument)
{
    if (!syncWithDatabaseAtPath(document, document.workingDatabasePath()))
        return false;
    if (reopenDocument)
        reopenDocument();
    return true;
}

bool syncWithDocument(
    LGRAccountsDocument& document, const QString& otherPackagePath, const std::function<void()>& reopenDocument)
{
    const QString other = LGRAccountsDocument::packageDatabasePath(otherPackagePath);
    if (!QFileInfo(other).isFile())
        return false;
    if (!syncWithDatabaseAtPath(document, other))
        return false;
    if (reopenDocument)
        reopenDocument();
    return true;
}

} // namespace LGRMergeCommands
