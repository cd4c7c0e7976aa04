#pragma once

#include "foundation/UIID.h"

#include <QList>
#include <QString>
#include <optional>
#include <sqlite3.h>

// Removal records ("tombstones"): the rows of the "removed" tables that let a merge tell a removed record from one
// it never saw.
namespace LGRRemovalRecords {

// Records the removal of each identity in the removal table (e.g. "removedentries"; matched without regard to case
// against the schema's own names, anything else is refused) inside the savepoint
// "addEntitiestoRemovedTableNamedinSQLite3". Every record carries the time of the removal (the clock's now unless
// one is given): a record stamped with the removed row's own modification time would lose against that very row
// on the other copy, and the removal would never reach it. true on success; errors are collected.
bool addIdeesToRemovedTableNamedInSQLite3(const QList<UIID>& idees, const QString& removedTableName, sqlite3* db,
    std::optional<double> removedDate = std::nullopt);

} // namespace LGRRemovalRecords
