#pragma once

#include "document/LGRDatabaseCopies.h"
#include "foundation/QKErrorController.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LGRSaveSyncGate;

// One conflict copy found in the package folder: its name, and what it looked like when it was copied, so that it is
// deleted only when it is still the file that was merged.
struct LGRConflictCopyRecord {
    QString fileName;
    double modificationDate = 0;
    int64_t size = 0;
};

// What carries one merge run from its preparation through the worker to its completion (the accountsDocumentSync
// results).
struct LGRAccountsDocumentSyncResults {
    QString actualDatabaseTempFilePath; // copy of the package's "Accounts.db"
    double actualDatabaseFileModificationDate = 0; // the package database's time when it was copied
    QString workingDatabaseTempFilePath; // copy of the working copy; the merge target
    double workingDatabaseFileModificationDate = 0; // the working copy's time after it was set back by 42 s
    int64_t saveOrSyncID = -1; // the run's id; -1 when it has none
    QList<LGRConflictCopyRecord> conflictVersions; // conflict copies folded in (merged or found equal)
    bool reopenDocument = false; // the working side received changes
    int32_t error = 0; // one of LGRBackgroundMerge's failure codes, 0 for none
    QString errorFilePath; // codes 2 and 3
    QString errorAppVersion; // codes 2 and 3: the version of the program that wrote the newer database, when it says
    QString errorSourceFilePath, errorDestinationFilePath, errorDescription; // code 4
    QKErrorItems errors; // code 1: the worker's collected errors
    // Conflict copies in the package that can't be read as a document (damaged in their first pages), left out of
    // the merge: each copy's path in the package and the cause.
    QList<QPair<QString, QString>> unreadableConflictCopies;
};

// The file side of a background merge: preparing scratch copies of the package database and the working copy,
// merging every conflict copy and the package database into the scratch working copy, and putting the result in
// place. None of it touches the document's in-memory state or its database connection, so the worker can run on any
// thread; the document side (LGRDocumentSaving) closes the connection before and reloads after.
namespace LGRBackgroundMerge {

enum : int32_t {
    MergeFailed = 1,
    NewerDataVersion = 2,
    NewerConflictCopy = 3,
    CopyFailed = 4,
    // A newer edit or save made the run's id stale while it merged: nothing failed, nothing was collected, and the
    // run that follows merges again with everything.
    MergeCancelled = 5,
    // A conflict copy in the package reads as a document but its merge failed on damage: errorFilePath names it (in
    // the package) and errorDescription gives SQLite's cause.
    DamagedConflictCopy = 6,
};

// The necessity test between two files (the first is the working side). A side whose stamps cannot be read counts
// as changed on both sides: only a merge is safe then.
int syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(const QString& workingPath, const QString& otherPath);

// Whether copying the working copy over the package database leaves the package as a merge would: the stamps say
// that nothing changed, or that only this installation changed the working copy while the package database is
// still a past state of it (see LGRPackageMatch) and no conflict copy waits beside it.
bool copySufficesForSave(
    int necessity, const std::optional<LGRPackageMatch>& match, const QString& packagePath, const QString& workingPath);

// Files of the package folder that may be conflict copies: regular files (not links) named "Accounts…" in any letter
// case, other than "Accounts.db" itself and SQLite's own side files, that begin like a database file. Whether one
// really is a document database is judged on a copy of it.
QStringList conflictCopyCandidatesInPackage(const QString& packagePath);
bool isSQLiteSideFileName(const QString& name);
// Where a damaged conflict copy goes when it is moved out of the package: beside the package, "<document> - <the
// copy's name>", numbered when taken (nothing is written over).
QString placeBesidePackageForConflictCopy(const QString& copyPath, const QString& packagePath);
// Moves the conflict copy (and its journal) there. Answers the new path; empty on failure (errors collected, the copy
// stays where it was).
QString moveConflictCopyOutOfPackage(const QString& copyPath, const QString& packagePath);

// Why the database file cannot be read as a document database (SQLite's own words: "file is not a database",
// "database disk image is malformed", "no such table: general"); empty when it reads whole, or when it is missing
// (a save makes a missing one again). Asked quietly, read-only.
QString damageOfDatabaseAtPath(const QString& path);

// The data version recorded in a database file, all 64 bits of it; none when it cannot be read (nothing is reported).
std::optional<int64_t> dataVersionOfDatabaseAtPath(const QString& path);

// Copies the package's "Accounts.db" and the working copy to new temporary files, sets the working copy's time 42 s
// back and draws a new id from the gate. The caller has closed its connection to the working copy and holds the
// coordinated write of the package. None on failure (errors collected; the copies made are removed).
std::optional<LGRAccountsDocumentSyncResults> preSyncActualDatabaseWithWorkingDatabase(
    const QString& packagePath, const QString& workingPath, LGRSaveSyncGate& gate);

// Merges every conflict copy of the package folder and then the package database into the temporary working copy,
// asking the gate whether the run's id is still current as it goes. Records a failure code instead of showing
// anything. Any thread.
void syncActualDatabaseWithWorkingDatabase(
    LGRAccountsDocumentSyncResults& results, const QString& packagePath, std::shared_ptr<LGRSaveSyncGate> gate);

// The last staleness checks and the installation: the merged copy is renamed over the working copy in one step, the
// working copy then replaces the package database, and the conflict copies folded in are deleted when they are
// unchanged. The caller has closed its connection to the working copy. true when installed; on false the reason is
// collected. keepTemporaryCopy tells whether the merged copy must be kept because the working copy may need it.
bool placeResultsAndResolveConflicts(const LGRAccountsDocumentSyncResults& results, const QString& packagePath,
    const QString& workingPath, const LGRSaveSyncGate& gate, bool& keepTemporaryCopy);

// Removes the run's temporary copies (the merged copy too unless keepWorkingCopy). Failures are ignored.
void removeTemporaryFiles(const LGRAccountsDocumentSyncResults& results, bool keepWorkingCopy = false);

// Called on the worker thread before it merges anything (tests hold a run there to edit meanwhile).
void setWorkerWillMergeHookForTesting(std::function<void()> hook);

} // namespace LGRBackgroundMerge
