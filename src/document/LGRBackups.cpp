/*
 * Decides whether a document is due for a backup, copies its package to a scratch folder, and
 * turns that copy into an archive in the document's own backup folder. The copy is made on the
 * caller's thread; the slower zip can run there too, or on a worker thread that may be held back
 * until the last hold is gone. Workers, waiting copies, the hold count and the hook are shared
 * state guarded by one mutex, while an atomic flag tells running zips to give way at program end.
 * Taking a backup or listing the backups first waits for workers, so both see finished files.
 * Other functions here choose free names for files moved out of the package and move them.
 */
#include "document/LGRBackups.h"

#include "foundation/QKFileArchives.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWClock.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString baseNameOf(const QString& packagePath)
{
    // Only the last extension goes: "Home.2024.lwaccounts" gives "Home.2024".
    return QFileInfo(packagePath).completeBaseName();
}

// Hidden entries are the file system's own; everything else in a document's folder is a backup or was put there.
QStringList visibleEntries(const QString& folder)
{
    // Without QDir::Hidden, dot files are left out. QDir::System keeps broken links in the list,
    // so their names still count as taken. Sorting by name makes "the first match" the same on
    // each call.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// Wider than isRestorableBackupName: the unzipped package that finishBackup leaves when it cannot
// zip also counts as a backup when the interval is checked.
bool isBackupName(const QString& name)
{
    return LGRBackups::isRestorableBackupName(name) || name.endsWith(QStringLiteral(".lwaccounts"));
}

// Creation time where the file system keeps one; a backup is never changed after it is made, so its modification
// time stands in elsewhere.
QDateTime creationDate(const QFileInfo& info)
{
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

// The newest creation date among the backups of the folder.
QDateTime newestBackupDate(const QString& folder, const QStringList& entries)
{
    // Stays invalid when the folder holds no usable backup, which takeBackup reads as "a backup is
    // due".
    QDateTime newest;
    for (const QString& name : entries) {
        if (!isBackupName(name))
            continue;
        const QFileInfo info(folder + QLatin1Char('/') + name);
        const QDateTime created = creationDate(info);
        // exists() follows links, so a link whose target is gone is passed over here.
        if (!info.exists() || !created.isValid())
            continue;
        if (!newest.isValid() || created > newest)
            newest = created;
    }
    return newest;
}

// The backups being zipped on workers. Whatever is still running when the program ends is waited for, so that no
// backup is cut short by the program's own exit.
std::mutex backgroundMutex;
// Set while the program ends: the zips give way.
std::atomic<bool> endingBackups = false;
// Access to these members goes through backgroundMutex, except in the destructor. A finished
// thread stays in the list until someone joins it.
struct Workers {
    std::vector<std::thread> threads;
    std::vector<LGRBackups::TakenBackup> held; // waiting for the holds to go
    int holds = 0;
    ~Workers()
    {
        // Destroying a std::thread that is still joinable terminates the program, so the join is
        // required even for workers that have already finished.
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }
};
Workers& workers()
{
    static Workers running;
    return running;
}
std::function<void()>& willZipHook()
{
    static std::function<void()> hook;
    return hook;
}

bool defaultCopy(const QString& package, const QString& destination)
{
    QKError error;
    if (QKNSFileManagerAdditions::copyItemAtPathToPath(package, destination, &error))
        return true;
    QKLog(error.description());
    return false;
}

} // namespace

namespace LGRBackups {

QString documentBackupFolderName(const QString& packagePath, const QString& documentID)
{
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is not filled in again.
    return QStringLiteral("%1 (%2)").arg(baseNameOf(packagePath), documentID);
}

// Day and month are not padded: "Home.lwaccounts" on 5 March 2024 with version 2.1 gives
// "Home_3_5_2024_2.1", or "Home_3_5_2024_Before_2.1" when before is true.
QString backupName(const QString& packagePath, const QDate& day, const QString& shortVersion, bool before)
{
    const QString pattern = before ? QStringLiteral("%1_%2_%3_%4_Before_%5") : QStringLiteral("%1_%2_%3_%4_%5");
    return pattern.arg(baseNameOf(packagePath)).arg(day.month()).arg(day.day()).arg(day.year()).arg(shortVersion);
}

QString uniqueName(const QString& chosen, const QStringList& entries)
{
    // Matching by contains lets a name without extension collide with the finished file:
    // "Home_3_5_2024_2.1" is taken by "Home_3_5_2024_2.1.lwaccounts.zip", so "Home_3_5_2024_2.1_1"
    // is tried next. It can also skip a free number, since "_1" is found inside "_10", but it does
    // not hand out a name already in the entries.
    auto taken = [&entries](const QString& candidate) {
        return std::any_of(
            entries.begin(), entries.end(), [&candidate](const QString& entry) { return entry.contains(candidate); });
    };
    QString candidate = chosen;
    for (int i = 1; taken(candidate); ++i)
        candidate = QStringLiteral("%1_%2").arg(chosen).arg(i);
    return candidate;
}

bool isRestorableBackupName(const QString& name)
{
    return !name.startsWith(QLatin1Char('.'))
        && (name.endsWith(QStringLiteral(".zip")) || name.endsWith(QStringLiteral(".gz"))
            || name.endsWith(QStringLiteral(".Z")));
}

QString existingDocumentBackupFolder(const QString& backupsFolderPath, const QString& documentID)
{
    // Every string contains the empty string, so without this check the first folder listed would
    // be taken for the document's.
    if (documentID.isEmpty())
        return QString();
    for (const QString& name : visibleEntries(backupsFolderPath)) {
        if (name.contains(documentID))
            return backupsFolderPath + QLatin1Char('/') + name;
    }
    return QString();
}

std::optional<TakenBackup> takeBackup(const BackupRequest& request)
{
    // Must come before the folder is listed: a backup still being zipped has no file there yet,
    // and would be missed by both the interval check and the choice of name.
    waitForBackupsInProgress();
    // Backups hold the user's whole finances: their folders are the owner's alone, like the other private folders.
    QString reason;
    if (!QKNSFileManagerAdditions::createPrivateDirectoryAtPath(request.backupsFolderPath, &reason)) {
        QKLog(reason);
        QKLog(QStringLiteral("Unable to create automatic backup."));
        return std::nullopt;
    }
    const QString folder = request.backupsFolderPath + QLatin1Char('/')
        + documentBackupFolderName(request.packagePath, request.documentID);
    // The folder follows the document's current file name.
    const QString found = existingDocumentBackupFolder(request.backupsFolderPath, request.documentID);
    // When "Home" has become "House", "Home (ID)" is renamed to "House (ID)", so the earlier
    // backups are counted below.
    if (!found.isEmpty() && found != folder)
        QDir().rename(found, folder);

    const QFileInfo folderInfo(folder);
    // exists() is false for a link whose target is gone. Testing isSymLink() as well sends that
    // case to the message below instead of trying to create a folder over the link.
    if (!folderInfo.exists() && !folderInfo.isSymLink()) {
        if (!QKNSFileManagerAdditions::createPrivateDirectoryAtPath(folder, &reason)) {
            QKLog(reason);
            QKLog(QStringLiteral("Unable to create automatic backup."));
            return std::nullopt;
        }
    } else if (!folderInfo.isDir()) {
        QKLog(QStringLiteral("%1 exists, but it's a file.  Please move the file to allow Ledgerwick to create a folder "
                             "to backup your data.")
                  .arg(folder));
        return std::nullopt;
    }
    const QStringList entries = visibleEntries(folder);

    const QDate today = LWClock::today();
    // A package with no recorded version, or one written by another version, is backed up whatever
    // the interval says, and its name gets "Before".
    const bool before = request.recordedAppVersion.isNull() || request.recordedAppVersion != request.shortVersion;
    if (!before) {
        const QDateTime newest = newestBackupDate(folder, entries);
        if (newest.isValid()) {
            int32_t days = 0;
            QKNSDateAdditions::yearsMonthsDaysHoursMinutesSecondsSinceDate(
                LWClock::now(), nullptr, nullptr, &days, nullptr, nullptr, nullptr, newest);
            // With an interval of 7, a newest backup 6 days old ends here and one 7 days old goes
            // on. An interval of 0 makes a backup due at once.
            if (days < request.backupIntervalDays)
                return std::nullopt;
        }
    }
    const QString name = uniqueName(backupName(request.packagePath, today, request.shortVersion, before), entries);
    // The copy waits for its zip in a scratch folder of its own: a backup cut short (the program quit or killed)
    // leaves nothing half made among the backups.
    const QString scratch = QDir(QKTemporaryDirectory()).filePath(QKUUIDString());
    if (!QDir().mkpath(scratch)) {
        QKLog(QStringLiteral("Unable to create automatic backup."));
        return std::nullopt;
    }
    // The file name inside copyPath carries the chosen backup name to finishBackup, which builds
    // the final name from it alone.
    TakenBackup taken { scratch + QLatin1Char('/') + name + QStringLiteral(".lwaccounts"), folder };
    const auto copy = request.copyPackage ? request.copyPackage : defaultCopy;
    if (!copy(request.packagePath, taken.copyPath)) {
        // Removes whatever part of the package was copied before the failure.
        QDir(scratch).removeRecursively();
        QKLog(QStringLiteral("Unable to create automatic backup."));
        return std::nullopt;
    }
    return taken;
}

QString finishBackup(const TakenBackup& taken)
{
    {
        std::function<void()> hook;
        {
            // The hook is copied under the lock but called after it is released, so a hook that
            // blocks does not stop other threads from handing over backups or taking holds.
            std::lock_guard lock(backgroundMutex);
            hook = willZipHook();
        }
        if (hook)
            hook();
    }
    const QString scratch = QFileInfo(taken.copyPath).absolutePath();
    const QString name = QFileInfo(taken.copyPath).fileName();
    // The package extension stays in the archive's name, as in "Home_3_5_2024_2.1.lwaccounts.zip".
    const QString archive = taken.folder + QLatin1Char('/') + name + QStringLiteral(".zip");
    QKError error;
    QString made;
    // Asked once before zipping begins and also handed to the zip, so an ending program can be
    // noticed in both places.
    const auto ending = [] { return endingBackups.load(); };
    if (!ending()
        && QKArchives::zipItemAtPathToArchiveAtPath(taken.copyPath, archive, &error, backupCompressionLevel, ending)) {
        made = archive;
    } else {
        if (ending())
            QKLog(QStringLiteral("The program ends before the backup is zipped; it is kept unzipped."));
        else
            QKLog(error.description());
        // Unzipped, the copy is still a backup: it joins the others as it is.
        const QString package = taken.folder + QLatin1Char('/') + name;
        QKError moved;
        if (QKNSFileManagerAdditions::moveItemAtPathToPath(taken.copyPath, package, &moved)) {
            made = package;
        } else {
            QKLog(moved.description());
            QKLog(QStringLiteral("Unable to create automatic backup."));
        }
    }
    QDir(scratch).removeRecursively();
    if (!made.isEmpty())
        QKLog(QStringLiteral("Created automatic backup at %1.").arg(made));
    return made;
}

QString backup(const BackupRequest& request)
{
    const std::optional<TakenBackup> taken = takeBackup(request);
    return taken ? finishBackup(*taken) : QString();
}

namespace {

// With backgroundMutex held.
void startBackup(const TakenBackup& taken)
{
    // The lambda captures by value because the worker outlives the caller's reference. On Linux
    // the nice value belongs to a thread, so passing the thread's own id lowers this worker and
    // not the whole program.
    workers().threads.emplace_back([taken] {
        // The zip takes what the processor has to spare: the person using the document comes first.
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
        finishBackup(taken);
    });
}

// Call with backgroundMutex held. The swap empties the waiting list first, so a copy is started
// only once.
void startHeldBackups()
{
    std::vector<TakenBackup> held;
    held.swap(workers().held);
    for (const TakenBackup& taken : held)
        startBackup(taken);
}

} // namespace

void finishBackupInBackground(const TakenBackup& taken)
{
    std::lock_guard lock(backgroundMutex);
    // The hold count and the list are read under the same lock that the last hold takes when it
    // goes, so a copy cannot be left waiting by slipping in between.
    if (workers().holds > 0)
        workers().held.push_back(taken);
    else
        startBackup(taken);
}

void waitForBackupsInProgress()
{
    std::vector<std::thread> running;
    {
        std::lock_guard lock(backgroundMutex);
        // Waiting copies start even while holds are alive; otherwise a caller that owns a hold
        // would return with its backups still unmade.
        startHeldBackups();
        running.swap(workers().threads);
    }
    // Joined with the mutex released: finishBackup locks it to read the hook, so joining under the
    // lock would deadlock.
    for (std::thread& thread : running)
        thread.join();
}

void endBackupsInProgress()
{
    // Set before the wait, so that held copies started by it see the flag and are moved instead of
    // zipped.
    endingBackups = true;
    waitForBackupsInProgress();
    // Cleared once the workers are done, so later backups are zipped again.
    endingBackups = false;
}

BackgroundHold::BackgroundHold()
{
    std::lock_guard lock(backgroundMutex);
    ++workers().holds;
}

BackgroundHold::~BackgroundHold()
{
    std::lock_guard lock(backgroundMutex);
    // Holds are counted, so they may overlap: with two alive, the first to go leaves 1 and starts
    // nothing, the second leaves 0 and starts the waiting copies.
    if (--workers().holds == 0)
        startHeldBackups();
}

void setWillZipHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(backgroundMutex);
    // An empty function turns the hook off. A worker that has already copied the old hook still
    // calls that one.
    willZipHook() = std::move(hook);
}

QString makeDocumentBackupFolder(
    const QString& backupsFolderPath, const QString& packagePath, const QString& documentID)
{
    // Unlike takeBackup, this keeps an existing folder under its present name even if the document
    // has been renamed.
    QString folder = existingDocumentBackupFolder(backupsFolderPath, documentID);
    if (folder.isEmpty())
        folder = backupsFolderPath + QLatin1Char('/') + documentBackupFolderName(packagePath, documentID);
    QString reason;
    if (!QKNSFileManagerAdditions::createPrivateDirectoryAtPath(folder, &reason)) {
        QKLog(reason);
        QKLog(QStringLiteral("Unable to create the backup folder %1.").arg(folder));
        return QString();
    }
    return folder;
}

// Only chooses a path and creates nothing, so a second call before the file is in place gives the
// same answer. Hidden entries count as taken here, since a base that begins with a dot gives a
// hidden file. The suffix is added after the uniqueness test: "data", "Old" and ".db" on 5 March
// 2024 give "data_3_5_2024_Old.db", then "data_3_5_2024_Old_1.db".
QString keptFilePath(const QString& folder, const QString& base, const QString& label, const QString& suffix)
{
    const QDate today = LWClock::today();
    const QString chosen
        = QStringLiteral("%1_%2_%3_%4_%5").arg(base).arg(today.month()).arg(today.day()).arg(today.year()).arg(label);
    return folder + QLatin1Char('/')
        + uniqueName(chosen, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) + suffix;
}

QString moveFileAside(const QString& path, const QString& folder, const QString& label)
{
    const QFileInfo info(path);
    // Together with completeBaseName this splits at the last dot, so "a.b.db" becomes "a.b" and
    // ".db"; a name without an extension gets no trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString destination = keptFilePath(folder, info.completeBaseName(), label, suffix);
    QKError error;
    // An empty folder, as makeDocumentBackupFolder answers on failure, is refused before the move
    // is tried; the destination would otherwise lie directly under the root.
    if (folder.isEmpty() || !QKNSFileManagerAdditions::moreCompatibleMoveItemAtPathToPath(path, destination, &error)) {
        QKLog(QStringLiteral("Unable to move %1 to %2:  %3").arg(path, destination, error.description()));
        return QString();
    }
    return destination;
}

QStringList backupFilePaths(const QString& backupsFolderPath, const QString& documentID)
{
    // A backup still being zipped is one of them.
    waitForBackupsInProgress();
    const QString folder = existingDocumentBackupFolder(backupsFolderPath, documentID);
    if (folder.isEmpty())
        return {};
    QList<std::pair<QDateTime, QString>> found;
    for (const QString& name : visibleEntries(folder)) {
        // Packages kept unzipped are left out of this list, although they count for the backup
        // interval.
        if (!isRestorableBackupName(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        found.append({ QFileInfo(path).lastModified(), path });
    }
    // Dates that cannot be read compare equal, so such backups keep their listed order.
    std::stable_sort(found.begin(), found.end(),
        [](const auto& a, const auto& b) { return a.first.isValid() && b.first.isValid() && a.first > b.first; });
    QStringList paths;
    for (const auto& item : found)
        paths.append(item.second);
    return paths;
}

} // namespace LGRBackups
