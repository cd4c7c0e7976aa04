#pragma once

#include "foundation/QKError.h"

#include <QString>

// Rollback journals that earlier versions of this program left beside a package's database. Those versions saved by
// writing the changed pages into the package's "Accounts.db" in place, behind "<file>-journal" in the format SQLite
// plays back, with a mark of their own in the journal's header sector (after SQLite's 28 bytes: "LWpages1", then the
// SHA-256 of the first page the write put in, zeros when it left the first page alone). A save of theirs cut short
// left the journal hot; a package copied from such a computer may still hold one. This program never writes a
// package's database in place, but it still plays such a journal back before it reads or replaces the database.
namespace LGRDatabasePages {

// Whether the journal at journalPath was left by such a page write into the database at databasePath that got as
// far as its first page: the journal carries the mark and the file's first page is the one the write put there.
bool firstPageIsTheOneJournalWrote(const QString& journalPath, const QString& databasePath);

// Plays back such a journal beside the database, the way SQLite does: through a read-write connection. true when no
// such journal is there any more; false, with *error, when the journal is still hot, and then the file must not be
// read or replaced, only played back later. Journals of other writers are SQLite's own affair and left as they are.
bool playBackOwnJournalBeside(const QString& databasePath, QKError* error = nullptr);

// Lets SQLite play back a hot journal beside the database: a read-write connection does on its first read.
void playBackHotJournalOf(const QString& databasePath);

} // namespace LGRDatabasePages
