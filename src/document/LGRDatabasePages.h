#pragma once

#include "foundation/QKError.h"

#include <QString>
#include <functional>

// Bringing a database file up to date with another copy of the same database by writing only the pages that differ,
// as SQLite writes a transaction: the old content of every page about to change goes to a rollback journal beside
// the file first ("<file>-journal", in the format SQLite plays back), the journal is flushed, the pages are written
// and flushed, and the journal is removed. A write cut short at any moment leaves either the old file, or the file
// with a hot journal that SQLite (and the document's opening) rolls back to the old file; never a mix.
//
// A save after a few edits changes a few pages of a large file: this writes those instead of a whole new copy.
namespace LGRDatabasePages {

enum class Outcome {
    Written, // destination now holds exactly the bytes of source
    NotApplicable, // nothing was written: the whole copy must be made (no such database, another in use, too much
                   // changed for pages to be the cheaper way, a journal already there)
    Failed, // nothing was changed (or a hot journal restores it); *error says why
};

Outcome writeChangedPages(const QString& source, const QString& destination, QKError* error = nullptr);

// Notes the digest of each page of the database file at path (read whole just now, such as the package database
// the opening copied): the next write into it reads only its source and the pages that changed. A file written
// since, by anyone, is compared whole again.
void rememberPagesOf(const QString& path);

// Whether the journal at journalPath was left by a page write into the database at databasePath that got as far as
// its first page: the journal carries this writer's mark and the file's first page is the one the write put there.
bool firstPageIsTheOneJournalWrote(const QString& journalPath, const QString& databasePath);

// Plays back the journal a page write of this program left hot beside the database (one whose own undo failed, or
// one cut short in another run), the way SQLite does: through a read-write connection. true when no such journal is
// there any more; false, with *error, when the journal is still hot, and then the file must not be read or
// replaced, only played back later. Journals of other writers are SQLite's own affair and left as they are.
bool playBackOwnJournalBeside(const QString& databasePath, QKError* error = nullptr);

// Lets SQLite play back a hot journal beside the database: a read-write connection does on its first read.
void playBackHotJournalOf(const QString& databasePath);

// The moments of a write that tests cut it short at, as a killed process would: an observer that throws abandons the
// write on the spot, leaving the files as they are.
enum class Moment {
    JournalFlushed, // the journal is whole and flushed; the database not yet touched
    PageWritten, // one more new page is in the database (reached after each, in the order of the pages)
    PagesWritten, // the new pages are in the database; the journal is still there
};
void setMomentObserverForTesting(std::function<void(Moment)> observer);

} // namespace LGRDatabasePages
