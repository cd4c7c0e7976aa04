#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <sqlite3.h>

// The modification stamps of a document database (table "modifications": one time per installation that edited it)
// and the test whether two files holding the same document have drifted apart and must be merged.

struct LGRModificationRecord {
    QString clientID;
    double modifiedDate = 0; // seconds since 2001-01-01 UTC
    friend bool operator==(const LGRModificationRecord&, const LGRModificationRecord&) = default;
};
using LGRModificationData = QList<LGRModificationRecord>;

namespace LGRModificationRecords {

// Bits of the necessity test.
enum : int {
    WorkingDatabaseModified = 1, // some installation's stamp is later on the working side
    SyncDatabaseModified = 2, // later on the sync side, or an installation only the sync side knows
};

// One record per client with its latest stamp, in the order clients first appear; none when the table can't be
// read (errors collected).
std::optional<LGRModificationData> loadModificationDataFromDatabase(sqlite3* db);
// The same for a file, opened read-only for the call.
std::optional<LGRModificationData> loadModificationDataFromDatabaseAtPath(const QString& path);

// Replaces this installation's stamp (rows of the same client in any letter case go) inside the savepoint
// "writeModificationData". A lastModifiedDate of 0 means "not edited since opening": nothing is written and the
// answer is true. false on failure (errors collected; the caller may repair the file and try again).
bool writeModificationDataToSQLite3(sqlite3* db, const QString& uniqueID, double lastModifiedDate);

// The necessity test on two lists: 0 when no merge is needed, else the bits above. Logs why a merge is needed.
int syncIsNecessaryBetweenModificationData(const LGRModificationData& working, const LGRModificationData& sync);
// The same with the working side read from an open connection and the sync side from a file.
int syncIsNecessaryWithDatabaseAtPath(sqlite3* workingDatabase, const QString& syncPath);
// The same between two files: the first is the working side.
int syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(const QString& workingPath, const QString& syncPath);

// The latest modification or removal time found in any record table of the database; 0 when there is none.
double databaseLastModifiedDate(sqlite3* db);

} // namespace LGRModificationRecords
