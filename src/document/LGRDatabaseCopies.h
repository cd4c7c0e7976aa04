#pragma once

#include "foundation/QKError.h"

#include <QString>
#include <cstdint>
#include <optional>

class LGRAccountsDocument;

// Which file a path names and how it was last written: the same file keeps all of it while nothing writes it, a file
// put in its place (even one that reuses its inode) or a write to it changes some of it.
struct LGRFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birthSeconds = 0;
    uint32_t birthNanoseconds = 0;
    int64_t modifiedSeconds = 0;
    uint32_t modifiedNanoseconds = 0;
    int64_t size = 0;
    friend bool operator==(const LGRFileIdentity&, const LGRFileIdentity&) = default;
    // The same file, however it was written since (its device, inode and birth time).
    bool isSameFileAs(const LGRFileIdentity& other) const
    {
        return device == other.device && inode == other.inode && birthSeconds == other.birthSeconds
            && birthNanoseconds == other.birthNanoseconds;
    }
};

// The package's database and the working copy at a moment when they held the same database (the one was just made
// from the other). While the package database is still that file, unwritten, and the working copy still that file,
// changed only in place by the document's own writes, the package holds a past state of the working copy: merging
// it into the working copy can bring nothing the working copy lacks, and copying the working copy over it loses
// nothing.
struct LGRPackageMatch {
    LGRFileIdentity packageDatabase;
    LGRFileIdentity workingCopy;

    // The two files now; none when either identity cannot be read, or when packageBefore is given (the package
    // database as it was before the copy between them began) and the package database is no longer that.
    static std::optional<LGRPackageMatch> now(const QString& packageDatabasePath, const QString& workingCopyPath,
        const std::optional<LGRFileIdentity>& packageBefore = std::nullopt);
    bool stillHolds(const QString& packageDatabasePath, const QString& workingCopyPath) const;
};

// Moving the document's database between its package and its private working copy, and the file steps that every
// save and merge shares. Nothing here deletes a file before its replacement is in place, and nothing writes into the
// package's database: each copy is written beside its destination and renamed over it, and whatever is replaced
// stays until the new one is complete.
namespace LGRDatabaseCopies {

// The details of a failed copy or move: "Source:  …\nDestination:  …\n\n<error>".
QString copyDetails(const QString& source, const QString& destination, const QString& errorDescription);
// The details of a single item: "File:  …".
QString fileDetails(const QString& path);

// The package's "Accounts.db" into the working copy (`_copyActualDatabaseToWorkingDatabase`): inside a coordinated
// read of the package once the document has finished opening, directly while it opens. The old working copy is
// replaced only by a complete copy. The recorded working-copy date is refreshed after a successful copy.
bool copyActualDatabaseToWorkingDatabase(LGRAccountsDocument& document);

// The working copy over the package's "Accounts.db" (`_copyWorkingDatabaseToActualDatabaseWithCoordination:`):
// inside a coordinated write when asked and the document has finished opening. A missing working copy is a failure
// with an error. Only a successful copy refreshes the recorded working-copy date, so a failed one leaves the
// autosave finding the working copy changed and trying again.
bool copyWorkingDatabaseToActualDatabaseWithCoordination(LGRAccountsDocument& document, bool coordinate);
bool copyWorkingDatabaseToActualDatabase(LGRAccountsDocument& document);

// The file step of the copy above: the database at source replaces the package database at destination by a rename
// of a complete, flushed file over it, the folder flushed after; the old database stays whole in its place until
// then. On one volume that file is the source itself, a scratch copy of it taking its name again; elsewhere a copy
// written beside the destination. true on success; errors collected ("unableToCopyFile"). A journal that an earlier
// version's page write left hot beside the destination is played back first; while it cannot be, nothing is
// written. A success also removes the hidden copies that earlier replacements, cut short, left beside the
// destination.
//
// Where the copy falls back to moving the old file aside before renaming the new one in (volumes that refuse a rename
// over a file), a save killed between the two renames leaves no database at all, only hidden copies beside its
// name; recoverInterruptedReplacementOfDatabaseAtPath puts the newest whole one back (one that opens as a document
// database and passes the quick check) inside a coordinated write of its package, and leaves the others for the
// next successful save to remove. false when the database is still missing; nothing happens while it is there.
bool replaceDatabaseAtPathWithCopyOfDatabaseAtPath(const QString& destination, const QString& source);
// Removes the hidden copies that replacements cut short left beside a database that is whole in its place.
void removeLeftoversBesideDatabaseAtPath(const QString& databasePath);
bool recoverInterruptedReplacementOfDatabaseAtPath(const QString& databasePath);

// A plain copy of a file into the private temporary folder (a merge's or a sync's scratch copy); a failure is logged
// and collected ("unableToCopyFile"), and handed back in error when one is given.
bool copyFileToScratchPathAndAddError(const QString& source, const QString& destination, QKError* error = nullptr);
// The same for a database that another program may have left in the middle of a write: a journal beside it goes
// with the copy and is played back there, so the copy holds the last whole state and the original stays untouched.
bool copyDatabaseToScratchPathAndAddError(const QString& source, const QString& destination);

// Puts the finished file at source in the place of destination in one step (a rename; across volumes a complete
// copy beside the destination and a rename). The source is removed only once the destination holds it; on failure
// both stay as they were. true on success; errors collected ("unableToCopyFile").
bool installFileAtPathAsFileAtPath(const QString& source, const QString& destination);

// Moves source to destination, replacing what is there: the existing item is moved aside first, the source moved
// in, and the aside item deleted only after that succeeded; when the move fails the aside item is put back. Refuses
// (error place filled) when source and destination are the same item.
bool moveItemAtPathReplacingItemAtPath(const QString& source, const QString& destination, QKError* error = nullptr);

// A new package at packagePath holding a whole copy of the database at databasePath: made complete in the temporary
// folder and then moved into place, so whatever is at packagePath stays until the new package is whole. true on
// success; errors collected.
bool makePackageWithCopyOfDatabaseAtPath(const QString& packagePath, const QString& databasePath);

// The identity of the regular file at path (links not followed); none when it cannot be read or the file system
// keeps no birth time, without which a file put in the place of another could not be told from it.
std::optional<LGRFileIdentity> fileIdentityAtPath(const QString& path);

// Notes in the document's save/sync gate that its package database and its working copy hold the same database now
// (the one was just made from the other); packageBefore as for LGRPackageMatch::now.
void notePackageMatch(const LGRAccountsDocument& document, const std::optional<LGRFileIdentity>& packageBefore = {});

// The modification time of a file in seconds since 2001-01-01, to the nanosecond; none when it cannot be read.
std::optional<double> fileModificationDateAtPath(const QString& path);
// Sets it; false when it cannot be set.
bool setFileModificationDateAtPath(const QString& path, double seconds);

// Why the database file cannot be read as a document database (SQLite's own words: "file is not a database",
// "database disk image is malformed", "no such table: general"; or a folder or other item in its place); empty when
// it reads whole, or when it is missing. Asked quietly, read-only, with nothing in the file allowed to run.
QString damageOfDatabaseAtPath(const QString& path);

} // namespace LGRDatabaseCopies
