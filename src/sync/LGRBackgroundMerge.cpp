#include "sync/LGRBackgroundMerge.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDatabaseOpening.h"
#include "document/LGRDatabasePages.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKNames.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRModificationRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <mutex>
#include <sqlite3.h>

namespace LGRBackgroundMerge {

namespace {

std::mutex hookMutex;
std::function<void()>& workerHook()
{
    static std::function<void()> hook;
    return hook;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

QString threadDescription()
{
    return QStringLiteral("(thread %1, %2)")
        .arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16)
        .arg(QThread::currentThread() == QCoreApplication::instance()->thread() ? QStringLiteral("the main thread")
                                                                                : QStringLiteral("a worker thread"));
}

QString newMergeTemporaryPath()
{
    return QDir(QKTemporaryDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool isNewerDataVersion(const QString& path)
{
    const std::optional<int64_t> version = dataVersionOfDatabaseAtPath(path);
    return version && *version > LGRDocumentSchema::dataVersion;
}

// Merges other into the run's working copy when the stamps say so. Answers the necessity bits, or none when the
// merge failed or was cancelled (the results then say why).
std::optional<int> mergeIfNecessary(
    LGRAccountsDocumentSyncResults& results, const QString& other, const std::shared_ptr<LGRSaveSyncGate>& gate)
{
    const int necessity
        = syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(results.workingDatabaseTempFilePath, other);
    if (necessity == 0)
        return 0;
    LGRMergeOptions options;
    // The working side is the run's own copy, thrown away unless every merge completed, and so is every other side.
    options.filesAreScratchCopies = true;
    if (results.saveOrSyncID > 0 && gate) {
        options.saveOrSyncID = static_cast<int32_t>(results.saveOrSyncID);
        const int64_t id = results.saveOrSyncID;
        options.saveOrSyncShouldContinue = [gate, id](int32_t) { return gate->saveOrSyncShouldContinue(id); };
    }
    QKInvisibleErrorScope scope;
    const LGRMergeResult merged = LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(
        results.workingDatabaseTempFilePath, other, options);
    if (merged == LGRMergeResult::Completed)
        return necessity;
    if (merged == LGRMergeResult::Cancelled) {
        results.error = MergeCancelled;
        QKLog(QStringLiteral("Merge cancelled for sync %1: another save or sync has been initiated since it began.")
                  .arg(results.saveOrSyncID));
        return std::nullopt;
    }
    results.error = MergeFailed;
    results.errors = QKErrors::errors();
    return std::nullopt;
}

} // namespace

bool copySufficesForSave(
    int necessity, const std::optional<LGRPackageMatch>& match, const QString& packagePath, const QString& workingPath)
{
    if (necessity == 0)
        return true;
    return necessity == LGRModificationRecords::WorkingDatabaseModified && match
        && match->stillHolds(LGRAccountsDocument::packageDatabasePath(packagePath), workingPath)
        && conflictCopyCandidatesInPackage(packagePath).isEmpty();
}

QStringList conflictCopyCandidatesInPackage(const QString& packagePath)
{
    QStringList candidates;
    const QFileInfoList entries
        = QDir(packagePath).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QStringLiteral("Accounts"), Qt::CaseInsensitive)
            || name.compare(QStringLiteral("Accounts.db"), Qt::CaseInsensitive) == 0 || isSQLiteSideFileName(name)
            || !entry.isFile() || entry.isSymLink())
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3\0", 16))
            continue;
        candidates << entry.filePath();
    }
    return candidates;
}

QString placeBesidePackageForConflictCopy(const QString& copyPath, const QString& packagePath)
{
    const QFileInfo package(packagePath);
    return QKUniquePath(package.dir().filePath(
                            QStringLiteral("%1 - %2").arg(package.completeBaseName(), QFileInfo(copyPath).fileName())),
        true);
}

QString moveConflictCopyOutOfPackage(const QString& copyPath, const QString& packagePath)
{
    const QString target = placeBesidePackageForConflictCopy(copyPath, packagePath);
    // QFile never writes over a file that is there: a name taken meanwhile fails here, and nothing is lost.
    const auto move = [](const QString& from, const QString& to) {
        return QFile::rename(from, to) || (QFile::copy(from, to) && QFile::remove(from));
    };
    if (target.isEmpty() || !move(copyPath, target)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
            LGRDatabaseCopies::copyDetails(
                copyPath, target.isEmpty() ? QFileInfo(packagePath).absolutePath() : target, QString()));
        return QString();
    }
    // Its journal, if the service left one, goes with it: the copy keeps the state it has.
    const QString journal = copyPath + QStringLiteral("-journal");
    if (QFileInfo(journal).isFile() && !QFileInfo(journal).isSymLink())
        move(journal, target + QStringLiteral("-journal"));
    QKLog(QStringLiteral("The damaged conflict copy %1 is moved out of the document to %2").arg(copyPath, target));
    return target;
}

bool isSQLiteSideFileName(const QString& name)
{
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(const QString& workingPath, const QString& otherPath)
{
    QKInvisibleErrorScope scope;
    const QKErrorItems before = QKErrors::errors();
    const auto working = LGRModificationRecords::loadModificationDataFromDatabaseAtPath(workingPath);
    const auto other = LGRModificationRecords::loadModificationDataFromDatabaseAtPath(otherPath);
    QKErrors::setErrors(before);
    if (!working || !other) {
        QKLog(QStringLiteral("Sync is necessary because the modification records of %1 can't be read.")
                  .arg(!working ? workingPath : otherPath));
        return LGRModificationRecords::WorkingDatabaseModified | LGRModificationRecords::SyncDatabaseModified;
    }
    return LGRModificationRecords::syncIsNecessaryBetweenModificationData(*working, *other);
}

QString damageOfDatabaseAtPath(const QString& path)
{
    return LGRDatabaseCopies::damageOfDatabaseAtPath(path);
}

std::optional<int64_t> dataVersionOfDatabaseAtPath(const QString& path)
{
    // Asked quietly: a file that cannot tell is judged by whoever reads it next, with its own errors.
    QKInvisibleErrorScope scope;
    const QKErrorItems before = QKErrors::errors();
    const std::optional<int64_t> version = LGRDatabaseOpening::dataVersionAtPath(path);
    QKErrors::setErrors(before);
    return version;
}

std::optional<LGRAccountsDocumentSyncResults> preSyncActualDatabaseWithWorkingDatabase(
    const QString& packagePath, const QString& workingPath, LGRSaveSyncGate& gate)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Preparing the package's database for a background save %1").arg(threadDescription()));
    QKInvisibleErrorScope scope; // also closes the scope below on every way out
    QKErrors::beginErrorScopeDetails(QStringLiteral("presyncingAccountsDocument"));
    LGRAccountsDocumentSyncResults results;
    const QString actual = LGRAccountsDocument::packageDatabasePath(packagePath);
    const auto cleanUp = [&] {
        removeTemporaryFiles(results);
        return std::nullopt;
    };

    QKError error;
    // The package is read whole: a page write left unfinished beside it is played back first.
    if (!LGRDatabasePages::playBackOwnJournalBeside(actual, &error)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToReadDatabase"),
            QStringLiteral("%1\n\n%2").arg(LGRDatabaseCopies::fileDetails(actual), error.localizedDescription));
        return cleanUp();
    }
    const QString actualCopy = newMergeTemporaryPath();
    if (!LGRDatabaseCopies::copyFileToScratchPathAndAddError(actual, actualCopy, &error))
        return cleanUp();
    results.actualDatabaseTempFilePath = actualCopy;
    const std::optional<double> actualDate = LGRDatabaseCopies::fileModificationDateAtPath(actual);
    if (!actualDate) {
        QKLog(QStringLiteral("DEBUG:  Document:  %1\n").arg(packagePath));
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToGetFileAttributes"), LGRDatabaseCopies::fileDetails(actual));
        return cleanUp();
    }
    results.actualDatabaseFileModificationDate = *actualDate;

    const QString workingCopy = newMergeTemporaryPath();
    if (!LGRDatabaseCopies::copyFileToScratchPathAndAddError(workingPath, workingCopy, &error))
        return cleanUp();
    results.workingDatabaseTempFilePath = workingCopy;
    // Moving the working copy's time back makes any later write to it (an edit while the merge runs) visible as a
    // different time, whatever the clock's resolution; the completion then discards the run.
    const std::optional<double> before = LGRDatabaseCopies::fileModificationDateAtPath(workingPath);
    if (before)
        LGRDatabaseCopies::setFileModificationDateAtPath(workingPath, *before - 42.0);
    const std::optional<double> after = LGRDatabaseCopies::fileModificationDateAtPath(workingPath);
    if (!before || !after) {
        QKLog(QStringLiteral("DEBUG:  File:  %1\n").arg(workingPath));
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToGetFileAttributes"), LGRDatabaseCopies::fileDetails(workingPath));
        return cleanUp();
    }
    results.workingDatabaseFileModificationDate = *after;
    results.saveOrSyncID = gate.nextSaveOrSyncID();
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Finished preparing the package's database for a background save"));
    return results;
}

void syncActualDatabaseWithWorkingDatabase(
    LGRAccountsDocumentSyncResults& results, const QString& packagePath, std::shared_ptr<LGRSaveSyncGate> gate)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Merging the working copy into the package's database %1").arg(threadDescription()));
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(hookMutex);
            hook = workerHook();
        }
        if (hook)
            hook();
    }
    results.conflictVersions.clear();
    bool reopen = false;
    if (isNewerDataVersion(results.actualDatabaseTempFilePath)) {
        results.error = NewerDataVersion;
        results.errorFilePath = results.actualDatabaseTempFilePath;
        results.errorAppVersion = LGRAccountsDocument::appVersionOfDatabaseAtPath(results.actualDatabaseTempFilePath);
        return;
    }

    // No platform keeps conflict versions here; the conflict copies that file-synchronising services leave beside
    // the database are what there is to fold in.
    QKLog(QStringLiteral("0 NSFileVersion conflict versions"));
    int64_t count = 0;
    for (const QString& path : conflictCopyCandidatesInPackage(packagePath)) {
        const QFileInfo info(path);
        LGRConflictCopyRecord record { info.fileName(), LGRDatabaseCopies::fileModificationDateAtPath(path).value_or(0),
            info.size() };
        const QString copy = newMergeTemporaryPath();
        QKError error;
        if (!QKNSFileManagerAdditions::copyFileAtPathToScratchPath(path, copy, &error)) {
            if (!error.isNull()) {
                QKLog(error.description());
                results.errorDescription = error.localizedDescription;
            }
            results.error = CopyFailed;
            results.errorSourceFilePath = path;
            results.errorDestinationFilePath = copy;
            return;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // The copy is judged, not the file in the package: a journal beside the package's file (left there by the
        // service that made the copy) must neither be rolled into it nor keep it from being read.
        if (!LGRAccountsDocument::fileIsDocumentDatabase(copy)) {
            // Damaged where its tables are named, it does not even read as a document: it is noted, to be set aside
            // and said as the opening does. A sound database of another kind is simply no copy of this document.
            QString reasons;
            if (!LGRAccountsDocument::conflictCopyIsReadable(copy, &reasons)) {
                const QString damage = damageOfDatabaseAtPath(copy);
                QString cause = (damage.isEmpty() ? reasons : damage).trimmed();
                cause.replace(copy, path);
                QKLog(QStringLiteral("The conflict copy %1 can't be read: %2").arg(path, cause));
                results.unreadableConflictCopies.append({ path, cause });
            }
            QFile::remove(copy);
            QFile::remove(copy + QStringLiteral("-journal"));
            continue;
        }
        if (isNewerDataVersion(copy)) {
            results.error = NewerConflictCopy;
            results.errorFilePath = path;
            results.errorAppVersion = LGRAccountsDocument::appVersionOfDatabaseAtPath(copy);
            QFile::remove(copy);
            return;
        }
        const std::optional<int> necessity = mergeIfNecessary(results, copy, gate);
        if (!necessity && results.error == MergeFailed) {
            // Judged on the copy: a conflict copy that reads as a document but whose pages are damaged blocks every
            // merge until it leaves the package, so it is named, not the scratch files.
            if (const QString damage = damageOfDatabaseAtPath(copy); !damage.isEmpty()) {
                results.error = DamagedConflictCopy;
                results.errorFilePath = path;
                results.errorDescription = damage;
                QKLog(QStringLiteral("The conflict copy %1 is damaged: %2").arg(path, damage));
            }
        }
        if (necessity) {
            // What of the copy could be read held nothing new, or went in; but with damaged pages nobody can know
            // what the rest held. It is not taken as merged, to be deleted: it is noted, to be set aside whole and
            // said, as the opening does with it.
            QString reasons;
            if (!LGRAccountsDocument::conflictCopyIsReadable(copy, &reasons)) {
                const QString damage = damageOfDatabaseAtPath(copy);
                QString cause = (damage.isEmpty() ? reasons : damage).trimmed();
                cause.replace(copy, path);
                QKLog(QStringLiteral("The conflict copy %1 is damaged: %2").arg(path, cause));
                results.unreadableConflictCopies.append({ path, cause });
                QFile::remove(copy);
                QFile::remove(copy + QStringLiteral("-journal"));
                // What of it went in is shown as any merged change is.
                if (*necessity & LGRModificationRecords::SyncDatabaseModified)
                    reopen = true;
                continue;
            }
        }
        QFile::remove(copy);
        if (!necessity)
            return;
        if (*necessity & LGRModificationRecords::SyncDatabaseModified)
            reopen = true;
        results.conflictVersions.append(record);
        ++count;
    }
    QKLog(QStringLiteral("%1 cloud storage conflict versions").arg(count));

    const std::optional<int> necessity = mergeIfNecessary(results, results.actualDatabaseTempFilePath, gate);
    if (!necessity)
        return;
    results.reopenDocument = reopen || (*necessity & LGRModificationRecords::SyncDatabaseModified);
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Finished merging the working copy into the package's database"));
}

bool placeResultsAndResolveConflicts(const LGRAccountsDocumentSyncResults& results, const QString& packagePath,
    const QString& workingPath, const LGRSaveSyncGate& gate, bool& keepTemporaryCopy)
{
    keepTemporaryCopy = false;
    const int64_t id = results.saveOrSyncID;
    const QString actual = LGRAccountsDocument::packageDatabasePath(packagePath);
    const QString details = QStringLiteral("%1:  %2").arg(tr("Document"), packagePath);
    if (id >= 0 && id != gate.saveOrSyncID()) {
        QKLog(QStringLiteral("Discarding sync results for sync %1 because another sync has been initiated since this "
                             "sync began.")
                  .arg(id));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToSaveNewerSyncInProgress"), details);
        return false;
    }
    const std::optional<double> actualDate = LGRDatabaseCopies::fileModificationDateAtPath(actual);
    if (actualDate && *actualDate != results.actualDatabaseFileModificationDate) {
        QKLog(QStringLiteral("Discarding sync results for sync %1 because the actual database has been modified.")
                  .arg(id));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToSaveActualDatabaseModified"), details);
        return false;
    }
    const std::optional<double> workingDate = LGRDatabaseCopies::fileModificationDateAtPath(workingPath);
    if (workingDate && *workingDate != results.workingDatabaseFileModificationDate) {
        QKLog(QStringLiteral("Discarding sync results for sync %1 because the working database has been modified.")
                  .arg(id));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToSaveWorkingDatabaseModified"), details);
        return false;
    }
    // One rename puts the merged database in the working copy's place: there is never a moment without one.
    if (!LGRDatabaseCopies::installFileAtPathAsFileAtPath(results.workingDatabaseTempFilePath, workingPath)) {
        keepTemporaryCopy = true;
        return false;
    }
    if (!LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, workingPath))
        return false;
    for (const LGRConflictCopyRecord& record : results.conflictVersions) {
        if (!record.fileName.startsWith(QStringLiteral("Accounts"), Qt::CaseInsensitive)
            || record.fileName.compare(QStringLiteral("Accounts.db"), Qt::CaseInsensitive) == 0)
            continue;
        const QString path = QDir(packagePath).filePath(record.fileName);
        const QFileInfo info(path);
        // A copy that changed after it was merged holds something the merge has not seen: it stays for the next run.
        if (!info.exists() || info.size() != record.size
            || LGRDatabaseCopies::fileModificationDateAtPath(path).value_or(-1) != record.modificationDate) {
            QKLog(QStringLiteral("Keeping the conflict copy %1: it changed after it was merged.").arg(path));
            continue;
        }
        QFile::remove(path);
        // Its journal, if one came with it, would otherwise be taken for a hot journal of a later file of that name.
        for (const char* suffix : { "-journal", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
    }
    return true;
}

void removeTemporaryFiles(const LGRAccountsDocumentSyncResults& results, bool keepWorkingCopy)
{
    if (!keepWorkingCopy && !results.workingDatabaseTempFilePath.isEmpty())
        QFile::remove(results.workingDatabaseTempFilePath);
    if (!results.actualDatabaseTempFilePath.isEmpty())
        QFile::remove(results.actualDatabaseTempFilePath);
}

void setWorkerWillMergeHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(hookMutex);
    workerHook() = std::move(hook);
}

} // namespace LGRBackgroundMerge
