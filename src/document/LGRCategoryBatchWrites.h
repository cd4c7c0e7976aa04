#pragma once

#include "model/LGRAccountEntry.h"
#include "model/recurring/LGRAccountSchedule.h"

class LGRAccountsDocument;
struct sqlite3;

// Writes for records whose only change is a replaced category (of the record or of its split lines), as when a
// category is replaced or removed across the document. The rows are left as the records' whole writes leave them;
// a large batch reaches them by rowid after one pass over each table (the document keeps no index on identities) and
// writes only what changed, a small one writes each record whole. A record whose stored rows do not line up with it
// (no row, more than one, or another count of lines) is written whole.

// The schedules, with the modification dates they carry.
bool LGRWriteScheduleCategoriesSQLite3(const LGRAccountScheduleList& schedules, sqlite3* db);
// The entries, as LGRAccountsDocument::updateEntriesSQLite3 leaves them (modification date now).
bool LGRUpdateEntryCategoriesSQLite3(
    LGRAccountsDocument& document, const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db);
