/*
 * Moves a document's SQLite database between its package and its private working copy, with the
 * file steps this takes: rename-over replacement, recovery, identities, dates and damage checks.
 * Saving closes the document's database and puts a complete file over the package's; loading
 * copies the package's file beside the working copy and renames it into place. Both directions
 * then record the identities of the two files in the save/sync gate, for
 * LGRPackageMatch::stillHolds to compare with the disk, and refresh the working copy's recorded
 * date. Failed copies and moves are collected in QKErrors, and the caller sees only false.
 */
#include "document/LGRDatabaseCopies.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabasePages.h"
#include "document/LGRFileCoordination.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LGRDatabaseCopies {

namespace {

// Seconds between the Unix epoch and 2001-01-01.
constexpr double referenceDateOffset = 978307200.0;

// Looks texts up in the LGRAccountsDocument context, so these free functions share that class's
// translations; a text without one comes back unchanged.
QString trCopies(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

// The array is a temporary: its constData() stays valid only to the end of the calling expression,
// so use it directly inside the system call.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A hidden, unique name in the same folder, so that a later rename between the two stays on one
// volume.
QString siblingPath(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QKHiddenUniqueName(info.fileName()));
}

// The full description goes to the log, while the collected error carries only the localized one
// for the user.
void addCopyError(const QString& source, const QString& destination, const QKError& error)
{
    if (!error.isNull())
        QKLog(error.description());
    QKErrors::addErrorNamedDetails(
        QStringLiteral("unableToCopyFile"), copyDetails(source, destination, error.localizedDescription));
}

void syncFolderOf(const QString& path)
{
    // Some file systems cannot flush a folder; the file's own flush then is all there is.
    const int folder = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

QString copyDetails(const QString& source, const QString& destination, const QString& errorDescription)
{
    return QKErrorController::detailsForCopyItemAt(source, destination, errorDescription);
}

QString fileDetails(const QString& path)
{
    return QStringLiteral("%1:  %2").arg(trCopies("File"), path);
}

// The mask has to confirm every requested field: a file system without birth times leaves that bit
// out, and the zeros in its place would make different files look alike. A link is examined itself
// and so fails the regular-file test.
std::optional<LGRFileIdentity> fileIdentityAtPath(const QString& path)
{
    struct statx status { };
    const unsigned wanted = STATX_TYPE | STATX_INO | STATX_BTIME | STATX_MTIME | STATX_SIZE;
    if (::statx(AT_FDCWD, native(path).constData(), AT_SYMLINK_NOFOLLOW, wanted, &status) != 0
        || (status.stx_mask & wanted) != wanted || !S_ISREG(status.stx_mode))
        return std::nullopt;
    LGRFileIdentity identity;
    // Major number in the upper half, minor in the lower: 8 and 1 give 0x800000001, so no two
    // pairs share a value.
    identity.device = (uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    identity.birthSeconds = status.stx_btime.tv_sec;
    identity.birthNanoseconds = status.stx_btime.tv_nsec;
    identity.modifiedSeconds = status.stx_mtime.tv_sec;
    identity.modifiedNanoseconds = status.stx_mtime.tv_nsec;
    identity.size = int64_t(status.stx_size);
    return identity;
}

// Also clears an earlier match: without a package, or when the package's database differs from
// packageBefore, the gate receives an empty value.
void notePackageMatch(const LGRAccountsDocument& document, const std::optional<LGRFileIdentity>& packageBefore)
{
    const QString package = document.fileURLPath();
    LGRSaveSyncGate::forDocument(&document)->setPackageMatch(package.isEmpty()
            ? std::nullopt
            : LGRPackageMatch::now(
                LGRAccountsDocument::packageDatabasePath(package), document.workingDatabasePath(), packageBefore));
}

// Follows links, unlike fileIdentityAtPath. A time of 978307201 s and 500000000 ns comes back as
// 1.5.
std::optional<double> fileModificationDateAtPath(const QString& path)
{
    struct stat status { };
    if (::stat(native(path).constData(), &status) != 0)
        return std::nullopt;
    return double(status.st_mtim.tv_sec) - referenceDateOffset + double(status.st_mtim.tv_nsec) / 1e9;
}

bool setFileModificationDateAtPath(const QString& path, double seconds)
{
    const double unix = seconds + referenceDateOffset;
    struct timespec times[2];
    // Leaves the access time as it is; only the second entry, the modification time, is set.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Rounding down keeps the nanoseconds between 0 and 999999999 for times before 1970 too: -0.25
    // becomes -1 s and 750000000 ns, where plain truncation would give a negative part that
    // utimensat refuses.
    times[1].tv_sec = static_cast<time_t>(std::floor(unix));
    times[1].tv_nsec = static_cast<long>((unix - std::floor(unix)) * 1e9);
    return ::utimensat(AT_FDCWD, native(path).constData(), times, 0) == 0;
}

// The steps depend on their order: journal, replacement, folder flush, leftovers. Each failure
// returns before the leftovers are touched.
bool replaceDatabaseAtPathWithCopyOfDatabaseAtPath(const QString& destination, const QString& source)
{
    QKError error;
    // A journal an earlier version's page write left hot: the file is whole only once that is played back, and a
    // copy renamed over it would leave the journal to roll the next opening back to the older state.
    if (!LGRDatabasePages::playBackOwnJournalBeside(destination, &error)) {
        addCopyError(source, destination, error);
        return false;
    }
    // The package's database is never written in place: a complete, flushed file is renamed over it, so that at
    // every instant the package holds the old or the new database whole, readable alone by whoever copies or reads
    // it meanwhile. On the package's own volume that file is the source itself, flushed, a scratch copy taking its
    // place (nothing reaches the disk but what the source had not written yet); elsewhere a copy written beside it.
    if (!QKNSFileManagerAdditions::renameFileIntoItemAtPathKeepingCopy(source, destination, &error)
        && !QKNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(source, destination, &error)) {
        addCopyError(source, destination, error);
        return false;
    }
    // The rename is part of the folder: flushed with it, a power failure cannot bring back the older database.
    syncFolderOf(destination);
    // Only now, with the new database in place: until then a hidden copy may be the one thing
    // recoverInterruptedReplacementOfDatabaseAtPath could put back.
    removeLeftoversBesideDatabaseAtPath(destination);
    return true;
}

// A copy that can't be removed is only logged; the next successful replacement tries it again.
void removeLeftoversBesideDatabaseAtPath(const QString& databasePath)
{
    // The database is whole in its place: what earlier saves cut short left beside it is of no more use.
    for (const QString& leftover : QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(databasePath)) {
        QKLog(QStringLiteral("Removing %1, left by a save that was cut short.").arg(leftover));
        if (!QFile::remove(leftover))
            QKLog(QStringLiteral("Couldn't remove %1.").arg(leftover));
    }
}

// Returns true at once when something is at the path, without checking whether it is a sound
// database; that question belongs to damageOfDatabaseAtPath.
bool recoverInterruptedReplacementOfDatabaseAtPath(const QString& databasePath)
{
    // exists() follows links and is false for a dangling one, so the link is asked about
    // separately; it counts as present and is not replaced.
    const auto present = [&] { return QFileInfo::exists(databasePath) || QFileInfo(databasePath).isSymLink(); };
    if (present())
        return true;
    const QString package = QFileInfo(databasePath).absolutePath();
    // Without a package folder or a candidate there is nothing to put back, so the coordination is
    // not even requested.
    if (!QFileInfo(package).isDir() || QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(databasePath).isEmpty())
        return false;
    bool recovered = false;
    // Under the package's write coordination: another program's save may be between its two renames right now.
    QKError error;
    const bool ran = LGRFileCoordination::coordinateWritingItemAtPath(
        package,
        [&] {
            // Asked again because another program may have finished its save while this one waited
            // for its turn.
            if (present()) {
                recovered = true;
                return;
            }
            QKInvisibleErrorScope quiet;
            // Probing a broken candidate may collect errors that mean nothing to the user, so the
            // list is saved here and put back after the loop.
            const QKErrorItems before = QKErrors::errors();
            for (const QString& candidate : QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(databasePath)) {
                // Stays false unless the candidate is a regular file, is recognized as a document
                // database, opens and passes the check; a failure at any step moves on to the next
                // candidate.
                bool whole = false;
                if (QFileInfo(candidate).isFile() && LGRAccountsDocument::fileIsDocumentDatabase(candidate)) {
                    if (sqlite3* db = LGRAccountsDocument::openDocumentDatabaseAtPath(candidate, true)) {
                        whole = QKsqlite3_integrityCheck(db, QString(), true);
                        // Closed before the rename below, so no connection is open on the file
                        // while its name changes.
                        sqlite3_close(db);
                    }
                }
                if (!whole) {
                    QKLog(QStringLiteral("%1 is not a whole database; it is not put back.").arg(candidate));
                    continue;
                }
                // NOREPLACE refuses to overwrite a database that has appeared since the check
                // above. EINVAL means that the file system doesn't know the flag; only then does a
                // plain rename follow, relying on that check and the coordination.
                if (::renameat2(AT_FDCWD, native(candidate).constData(), AT_FDCWD, native(databasePath).constData(),
                        RENAME_NOREPLACE)
                        != 0
                    && (errno != EINVAL
                        || ::rename(native(candidate).constData(), native(databasePath).constData()) != 0)) {
                    QKLog(QStringLiteral("Couldn't move %1 back to %2:  %3")
                              .arg(candidate, databasePath, QString::fromLocal8Bit(std::strerror(errno))));
                    // A failed move ends the search, unlike a damaged candidate, which is merely
                    // skipped.
                    break;
                }
                QKLog(QStringLiteral("%1 was missing after a save was cut short; put back from %2.")
                          .arg(databasePath, candidate));
                recovered = true;
                // The first whole candidate wins, so the order in which hiddenCopiesOfItemAtPath
                // lists them decides which state comes back. The others stay on disk.
                break;
            }
            QKErrors::setErrors(before);
        },
        &error);
    if (!ran && !error.isNull())
        QKLog(error.description());
    // Still false when the coordination was refused or no candidate could be put back.
    return recovered;
}

bool installFileAtPathAsFileAtPath(const QString& source, const QString& destination)
{
    if (::rename(native(source).constData(), native(destination).constData()) == 0)
        return true;
    // Kept at once, since later calls may overwrite errno before the error is built.
    const int failure = errno;
    // Only a rename across volumes is worth a copy; any other refusal is reported as it is.
    if (failure != EXDEV) {
        addCopyError(source, destination, QKError::withPOSIXCode(failure, destination));
        return false;
    }
    // Another volume: a complete copy beside the destination is renamed over it; the source goes only after that.
    QKError error;
    if (!QKNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(source, destination, &error)) {
        addCopyError(source, destination, error);
        return false;
    }
    // The destination is already complete, so a source that can't be deleted doesn't turn the
    // success into a failure.
    QFile::remove(source);
    return true;
}

bool moveItemAtPathReplacingItemAtPath(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    // A dangling link occupies the name as well, and has to be moved aside like a file.
    const bool destinationExists = QFileInfo::exists(destination) || QFileInfo(destination).isSymLink();
    // If both paths named one item, moving the destination aside would take the source away with
    // it, and the move would then find nothing.
    if (destinationExists
        && QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(source, destination)) {
        QKSetErrorParameter(error,
            QKError::withDomainCodeDescription(
                QKOrlixErrorDomain, EINVAL, trCopies("The item can't be moved onto itself."), destination));
        return false;
    }
    QString aside;
    if (destinationExists) {
        // Stays empty when there was no destination; the steps below use that to know whether
        // there is something to put back or delete.
        aside = siblingPath(destination);
        if (::rename(native(destination).constData(), native(aside).constData()) != 0) {
            QKSetErrorParameter(error, QKError::withPOSIXCode(errno, destination));
            return false;
        }
    }
    if (!QKNSFileManagerAdditions::moreCompatibleMoveItemAtPathToPath(source, destination, error)) {
        // error keeps the reason for the failed move; trouble in putting the old item back only
        // goes to the log.
        if (!aside.isEmpty() && ::rename(native(aside).constData(), native(destination).constData()) != 0)
            QKLog(QStringLiteral("Unable to put %1 back at %2 (%3)").arg(aside, destination).arg(errno));
        return false;
    }
    if (!aside.isEmpty()) {
        const QFileInfo info(aside);
        // A link to a folder is removed as a file. Treated as a folder, it could cost the contents
        // of the folder it points to.
        const bool removed = info.isDir() && !info.isSymLink() ? QDir(aside).removeRecursively() : QFile::remove(aside);
        if (!removed)
            QKLog(QStringLiteral("Unable to remove the replaced item %1").arg(aside));
    }
    return true;
}

bool makePackageWithCopyOfDatabaseAtPath(const QString& packagePath, const QString& databasePath)
{
    // The UUID keeps packages being built at the same time apart in the shared temporary folder.
    const QString temporary
        = QDir(QKTemporaryDirectory())
              .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".lwaccounts"));
    // The database is copied only once the package exists, and a failure of either step removes
    // the half-made package. The errors come from the steps themselves.
    if (!LGRAccountsDocument::createAccountsPackageAtPath(temporary)
        || !replaceDatabaseAtPathWithCopyOfDatabaseAtPath(
            LGRAccountsDocument::packageDatabasePath(temporary), databasePath)) {
        QDir(temporary).removeRecursively();
        return false;
    }
    QKError error;
    if (moveItemAtPathReplacingItemAtPath(temporary, packagePath, &error))
        return true;
    QKLog(error.description());
    QKErrors::addErrorNamedDetails(
        QStringLiteral("unableToMoveFile"), copyDetails(temporary, packagePath, error.localizedDescription));
    QDir(temporary).removeRecursively();
    return false;
}

bool copyActualDatabaseToWorkingDatabase(LGRAccountsDocument& document)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Copying the package's database to the working copy."));
    const QString package = document.fileURLPath();
    const QString working = document.workingDatabasePath();
    bool result = false;
    // Shared by the coordinated and the direct path. It reports through result, which stays false
    // on each early return.
    const auto copy = [&] {
        const QString actual = LGRAccountsDocument::packageDatabasePath(package);
        if (package.isEmpty() || working.isEmpty() || !QFileInfo(actual).isFile()) {
            QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), fileDetails(actual));
            return;
        }
        // Closed before the file is exchanged: a connection left open would go on reading and
        // writing the old file, which no longer has a name.
        if (!document.closeDatabase())
            return;
        // The complete copy goes beside the working copy first; the old working copy stays until it is replaced.
        const QString temporary = siblingPath(working);
        // Taken before the copy starts, so that a write to the package during the copy shows as a
        // difference in notePackageMatch, and no match is recorded for a copy that may be older
        // than the package.
        const std::optional<LGRFileIdentity> before = fileIdentityAtPath(actual);
        QKError error;
        if (!QKNSFileManagerAdditions::copyItemAtPathToPath(actual, temporary, &error)) {
            QFile::remove(temporary);
            if (!error.isNull())
                QKLog(error.description());
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToReadDatabase"),
                QStringLiteral("%1:  %2\n\n%3").arg(trCopies("File"), actual, error.localizedDescription));
            return;
        }
        // The rename makes the switch in one step; if it fails, the scratch file goes and the old
        // working copy remains.
        if (!installFileAtPathAsFileAtPath(temporary, working)) {
            QFile::remove(temporary);
            return;
        }
        notePackageMatch(document, before);
        result = true;
    };
    // While the document is still opening, the copy runs directly, without asking for
    // coordination.
    if (document.openingState() == LGROpeningState::Open && !package.isEmpty()) {
        QKError error;
        if (!LGRFileCoordination::coordinateReadingItemAtPath(package, copy, &error)) {
            LGRFileCoordination::addRefusedCoordinationError(package, error);
        }
    } else {
        copy();
    }
    if (result)
        document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    return result;
}

bool copyWorkingDatabaseToActualDatabaseWithCoordination(LGRAccountsDocument& document, bool coordinate)
{
    QElapsedTimer timer;
    timer.start();
    const QString working = document.workingDatabasePath();
    const QString package = document.fileURLPath();
    // Checked before the document's database is closed, so a missing working copy leaves the
    // connection alone.
    if (working.isEmpty() || !QFileInfo(working).isFile()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), fileDetails(working));
        return false;
    }
    // The file is about to be renamed or copied, so no connection of the document may still be
    // using it.
    if (!document.closeDatabase())
        return false;
    bool result = false;
    const auto copy = [&] {
        if (package.isEmpty()) {
            QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), fileDetails(package));
            return;
        }
        result
            = replaceDatabaseAtPathWithCopyOfDatabaseAtPath(LGRAccountsDocument::packageDatabasePath(package), working);
        // No earlier identity is passed: the package's database was just put there from the
        // working copy, so the present pair is the one to record.
        if (result)
            notePackageMatch(document);
    };
    if (coordinate && document.openingState() == LGROpeningState::Open && !package.isEmpty()) {
        if (LGRLoggingMode >= LGRLogging::All)
            QKLog(QStringLiteral("Began the coordinated write of the working copy into the package."));
        QKError error;
        if (!LGRFileCoordination::coordinateWritingItemAtPath(package, copy, &error)) {
            LGRFileCoordination::addRefusedCoordinationError(package, error);
        }
    } else {
        copy();
    }
    if (result)
        document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    // The time covers closing the database and any wait for the coordination, not only the copy.
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Time to copy working database to actual database:  %1")
                  .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4));
    return result;
}

bool copyWorkingDatabaseToActualDatabase(LGRAccountsDocument& document)
{
    return copyWorkingDatabaseToActualDatabaseWithCoordination(document, false);
}

// An empty answer means sound or missing alike; a caller that needs to tell them apart has to test
// for the file itself.
QString damageOfDatabaseAtPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QString();
    // Something else put in its place: a folder, a link, a device.
    if (info.isDir() && !info.isSymLink())
        return QCoreApplication::translate("LGRAccountsDocument", "it is a folder, not a database file");
    if (!info.isFile() || info.isSymLink())
        return QCoreApplication::translate("LGRAccountsDocument", "it isn't a regular file");
    sqlite3* db = nullptr;
    QString cause;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr)
        != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it holds the message. The
        // text is copied before the close frees it; closing a null handle does nothing.
        cause = db ? QString::fromUtf8(sqlite3_errmsg(db))
                   : QCoreApplication::translate("LGRAccountsDocument", "it can't be opened");
        sqlite3_close(db);
        return cause;
    }
    // The file is another program's now: nothing in it may run.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The first query tests the file's structure, the second whether it has the document's
    // settings table. The loop stops at the first cause, so a damaged file isn't asked the second.
    for (const char* sql : { "PRAGMA quick_check", "SELECT dataVersion FROM general" }) {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_step(statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            cause = QString::fromUtf8(sqlite3_errmsg(db));
        } else if (result == SQLITE_ROW && qstrcmp(sql, "PRAGMA quick_check") == 0) {
            // quick_check answers "ok" in a single row, or one row per problem; the first row is
            // enough to name a cause.
            const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (answer != QStringLiteral("ok"))
                cause = answer.left(300);
        } else if (result == SQLITE_DONE && qstrcmp(sql, "PRAGMA quick_check") != 0) {
            // The table exists but has no row: the query ends at once with SQLITE_DONE, which
            // SQLite itself doesn't count as an error.
            cause = QCoreApplication::translate("LGRAccountsDocument", "its document settings are missing");
        }
        // Finalized on each pass, since sqlite3_close refuses to close a connection that still has
        // statements.
        sqlite3_finalize(statement);
        if (!cause.isEmpty())
            break;
    }
    sqlite3_close(db);
    return cause;
}

} // namespace LGRDatabaseCopies

// On success error is left untouched, so its old content says nothing about this call.
bool LGRDatabaseCopies::copyFileToScratchPathAndAddError(
    const QString& source, const QString& destination, QKError* error)
{
    QKError failure;
    if (QKNSFileManagerAdditions::copyFileAtPathToScratchPath(source, destination, &failure))
        return true;
    if (!failure.isNull())
        QKLog(failure.description());
    QKErrors::addErrorNamedDetails(
        QStringLiteral("unableToCopyFile"), copyDetails(source, destination, failure.localizedDescription));
    if (error)
        *error = failure;
    return false;
}

// Either a complete copy without a journal remains at destination, or, once the database was
// copied and the journal failed, neither file does.
bool LGRDatabaseCopies::copyDatabaseToScratchPathAndAddError(const QString& source, const QString& destination)
{
    if (!copyFileToScratchPathAndAddError(source, destination))
        return false;
    // A missing or empty journal means that no write was interrupted, and the plain copy is
    // enough.
    const QFileInfo journal(source + QStringLiteral("-journal"));
    if (!journal.isFile() || journal.isSymLink() || journal.size() == 0)
        return true;
    // SQLite finds a rollback journal by the database's name plus this suffix, so the copied
    // journal has to follow the copy's new name.
    const QString copiedJournal = destination + QStringLiteral("-journal");
    const auto discard = [&] {
        QFile::remove(destination);
        QFile::remove(copiedJournal);
        return false;
    };
    if (!copyFileToScratchPathAndAddError(journal.filePath(), copiedJournal))
        return discard();
    // Played back in the copy only: a journal of some other database can harm nothing but the copy, which the
    // merge checks like any document it reads.
    LGRDatabasePages::playBackHotJournalOf(destination);
    // A journal SQLite left is one it found empty or zeroed, which holds nothing to play; one still hot could not be.
    QFile left(copiedJournal);
    // A leading zero byte marks a zeroed header. An empty file reads as no byte at all, which also
    // differs from a zero byte, so the size test is what lets it pass.
    if (left.open(QIODevice::ReadOnly) && left.read(1) != QByteArray(1, '\0') && left.size() > 0) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToReadDatabase"), fileDetails(source));
        return discard();
    }
    QFile::remove(copiedJournal);
    return true;
}

// packageBefore guards against a change during the copy: if it differs in any field from the
// package's database now, the two files can't be said to match.
std::optional<LGRPackageMatch> LGRPackageMatch::now(const QString& packageDatabasePath, const QString& workingCopyPath,
    const std::optional<LGRFileIdentity>& packageBefore)
{
    const std::optional<LGRFileIdentity> package = LGRDatabaseCopies::fileIdentityAtPath(packageDatabasePath);
    const std::optional<LGRFileIdentity> working = LGRDatabaseCopies::fileIdentityAtPath(workingCopyPath);
    if (!package || !working || (packageBefore && *packageBefore != *package))
        return std::nullopt;
    return LGRPackageMatch { *package, *working };
}

// The package's database must be equal in every field, the working copy only the same file:
// growing from 40960 to 45056 bytes in place keeps the match, whereas the same change in the
// package, or a new file in either place, ends it.
bool LGRPackageMatch::stillHolds(const QString& packageDatabasePath, const QString& workingCopyPath) const
{
    const std::optional<LGRFileIdentity> package = LGRDatabaseCopies::fileIdentityAtPath(packageDatabasePath);
    const std::optional<LGRFileIdentity> working = LGRDatabaseCopies::fileIdentityAtPath(workingCopyPath);
    return package && working && *package == packageDatabase && working->isSameFileAs(workingCopy);
}
