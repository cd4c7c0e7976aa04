/*
 * Merges another database into a document's working copy. The merge commands all come down to
 * syncWithDatabaseAtPath, which closes the document's database, copies the source aside and merges
 * it into a second scratch copy; the working file is replaced only once that merge has completed.
 * The database stays closed afterwards, so callers pass a callback that reopens the document.
 * workingDatabaseSync takes another path and hands the package to LGRDocumentSaving, which reports
 * through its own callback.
 */
#include "sync/LGRMergeCommands.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentUserInterface.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRDocumentSaving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace LGRMergeCommands {

namespace {

// Only makes up a unique name; no file exists there until something is copied to it.
QString newTemporaryPath()
{
    return QDir(QKTemporaryDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Merges source into a scratch copy of the working copy and puts the result in the working copy's place.
bool mergeIntoWorkingCopy(LGRAccountsDocument& document, const QString& source)
{
    const QString working = document.workingDatabasePath();
    const QString target = newTemporaryPath();
    if (!LGRDatabaseCopies::copyFileToScratchPathAndAddError(working, target))
        return false;
    // Any result but Completed counts as failure. Only the scratch copy was written, so dropping
    // it leaves the working copy as it was.
    if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source)
        != LGRMergeResult::Completed) {
        QFile::remove(target);
        return false;
    }
    // Here the scratch file holds a finished merge, so it is left on disk and its place logged,
    // unlike after a failed merge.
    if (!LGRDatabaseCopies::installFileAtPathAsFileAtPath(target, working)) {
        QKLog(QStringLiteral("The merged database is kept at %1").arg(target));
        return false;
    }
    return true;
}

} // namespace

// Closing comes first because the working file is about to be copied and replaced.
bool syncWithDatabaseAtPath(LGRAccountsDocument& document, const QString& path)
{
    if (!document.closeDatabase())
        return false;
    // A merge also writes to its source, renaming entries and deleting twins, so it gets a copy
    // and the file at path stays untouched.
    const QString source = newTemporaryPath();
    if (!LGRDatabaseCopies::copyDatabaseToScratchPathAndAddError(path, source))
        return false;
    const bool merged = mergeIntoWorkingCopy(document, source);
    // Removed whether or not the merge succeeded.
    QFile::remove(source);
    return merged;
}

bool syncWithDatabaseAtPathReopenDocument(
    LGRAccountsDocument& document, const QString& path, bool reopen, const std::function<void()>& reopenDocument)
{
    if (!syncWithDatabaseAtPath(document, path))
        return false;
    // An empty std::function throws when called, hence the test. The callback runs only after a
    // successful merge.
    if (reopen && reopenDocument)
        reopenDocument();
    return true;
}

// The working copy serves as both sides, through two separate scratch copies of the same file.
bool syncWithSelf(LGRAccountsDocument& document, const std::function<void()>& reopenDocument)
{
    if (!syncWithDatabaseAtPath(document, document.workingDatabasePath()))
        return false;
    if (reopenDocument)
        reopenDocument();
    return true;
}

bool syncWithDocument(
    LGRAccountsDocument& document, LGRDocumentUserInterface& userInterface, const std::function<void()>& reopenDocument)
{
    LGRDocumentOpenPanel panel;
    panel.title = QCoreApplication::translate("LGRAccountsDocumentController", "Merge With Document");
    panel.prompt = QCoreApplication::translate("LGRAccountsDocumentController", "Merge");
    panel.extension = QStringLiteral("lwaccounts");
    const std::optional<QString> chosen = userInterface.runOpenPanel(panel);
    // A cancelled panel returns false just as a failed merge does.
    if (!chosen)
        return false;
    return syncWithDocumentAtPath(document, *chosen, reopenDocument);
}

bool syncWithDocumentAtPath(
    LGRAccountsDocument& document, const QString& otherPackagePath, const std::function<void()>& reopenDocument)
{
    const QString other = LGRAccountsDocument::packageDatabasePath(otherPackagePath);
    // Checked before anything is closed, so a wrong path leaves the document's database open.
    if (!QFileInfo(other).isFile())
        return false;
    auto& services = LGRAccountsDocumentServices::shared();
    if (services.updateLastAccountsFileBookmark && !document.fileURLPath().isEmpty())
        services.updateLastAccountsFileBookmark(document.fileURLPath());
    if (!syncWithDatabaseAtPath(document, other))
        return false;
    if (reopenDocument)
        reopenDocument();
    return true;
}

void workingDatabaseSync(LGRDocumentSaving& saving, std::function<void(bool saved)> finished)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Syncing the working copy with the package."));
    const QString package = saving.document().fileURLPath();
    if (package.isEmpty()) {
        // A document never saved has no package to bring its working copy into; choosing one is the Save command's.
        QKErrors::removeAllErrors();
        {
            QKInvisibleErrorScope scope;
            QKErrors::beginErrorScopeDetails(QStringLiteral("savingAccountsDocument"));
            QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), LGRDatabaseCopies::fileDetails(package));
        }
        QKErrors::displayErrorsForParentWindow(nullptr);
        // Queued, so finished runs from the event loop after this function has returned, and not
        // at all if saving is destroyed before then.
        if (finished)
            QMetaObject::invokeMethod(
                &saving, [finished] { finished(false); }, Qt::QueuedConnection);
        return;
    }
    saving.writeToPathInBackground(package, std::move(finished));
}

} // namespace LGRMergeCommands
