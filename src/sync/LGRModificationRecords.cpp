/*
 * Reads, replaces and compares the per-client stamps of the modifications table to tell whether
 * two databases need a merge. The two tests that take databases load each side into a list, hand
 * both lists to syncIsNecessaryBetweenModificationData and return its bits.
 * writeModificationDataToSQLite3 writes the stamps that these tests read, while
 * databaseLastModifiedDate works from the record tables instead. No state is kept between calls.
 */
#include "sync/LGRModificationRecords.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"

#include <QElapsedTimer>
#include <QFile>

namespace LGRModificationRecords {

// The query keeps one row for each distinct pair of client and date, so a client with several
// dates still comes back several times; the loop folds those into one record with the highest
// date. Rows (A,5), (A,9) and (B,3) give A 9 and B 3, whatever order they arrive in.
std::optional<LGRModificationData> loadModificationDataFromDatabase(sqlite3* db)
{
    QKStatement rows;
    if (!rows.prepare(db,
            "SELECT clientID,modifiedDate FROM modifications WHERE rowid IN (SELECT max(rowid) FROM modifications "
            "GROUP BY clientID,modifiedDate)"))
        return std::nullopt;
    LGRModificationData result;
    int step;
    while ((step = rows.step()) == SQLITE_ROW) {
        if (rows.columnIsNull(0))
            continue;
        const QString client = rows.columnText(0);
        const double date = rows.columnDouble(1);
        auto found = std::find_if(
            result.begin(), result.end(), [&](const LGRModificationRecord& r) { return r.clientID == client; });
        if (found == result.end())
            result.append({ client, date });
        else if (found->modifiedDate < date)
            found->modifiedDate = date;
    }
    // Anything but SQLITE_DONE means the rows broke off early; a partial list would make clients
    // look absent or older than they are.
    if (step != SQLITE_DONE)
        return std::nullopt;
    return result;
}

std::optional<LGRModificationData> loadModificationDataFromDatabaseAtPath(const QString& path)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return std::nullopt;
    std::optional<LGRModificationData> result = loadModificationDataFromDatabase(db);
    QKsqlite3_close_andAddError(db);
    return result;
}

bool writeModificationDataToSQLite3(sqlite3* db, const QString& uniqueID, double lastModifiedDate)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("_writeModificationData"));
    if (lastModifiedDate == 0)
        return true;
    return QKWithSavepoint(db, "writeModificationData", [&] {
        // The identifier is bound and compared as text: no character of it acts as a pattern.
        QKStatement remove(db, "DELETE FROM modifications WHERE clientID = ? COLLATE NOCASE");
        QKStatement insert(db, "INSERT INTO modifications (clientID,modifiedDate) VALUES (?,?)");
        // Both statements are checked before either runs, so a failed prepare leaves the old row
        // untouched.
        if (!remove.isValid() || !insert.isValid())
            return false;
        remove.bindText(1, uniqueID);
        insert.bindText(1, uniqueID);
        insert.bindDouble(2, lastModifiedDate);
        // The delete has to run first, since it would also match the row just inserted; if it
        // fails, the insert is not tried.
        return remove.stepDone() && insert.stepDone();
    });
}

// Walks the sync list only and looks up each client in the working list, so an empty sync list
// gives 0. With working A=10, B=20 and sync A=12, B=15, client A sets SyncDatabaseModified (2) and
// B sets WorkingDatabaseModified (1), so the answer is 3.
int syncIsNecessaryBetweenModificationData(const LGRModificationData& working, const LGRModificationData& sync)
{
    int result = 0;
    for (const LGRModificationRecord& s : sync) {
        const auto w = std::find_if(
            working.begin(), working.end(), [&](const LGRModificationRecord& r) { return r.clientID == s.clientID; });
        if (w != working.end()) {
            // Each bit is set and logged for the first client that calls for it; later ones skip
            // the log. The walk goes on, since the other bit may still be needed.
            if (!(result & SyncDatabaseModified) && s.modifiedDate > w->modifiedDate) {
                // Seventeen decimals keep two stamps that differ by a fraction of a millisecond
                // from printing alike.
                QKLog(QStringLiteral("Sync is necessary because the sync database has been modified:  %1, %2 > %3")
                          .arg(s.clientID, QString::number(s.modifiedDate, 'f', 17),
                              QString::number(w->modifiedDate, 'f', 17)));
                result |= SyncDatabaseModified;
                continue;
            }
            if (result & WorkingDatabaseModified)
                continue;
            if (s.modifiedDate < w->modifiedDate) {
                QKLog(QStringLiteral("Sync is necessary because the working database has been modified:  %1, %2 > %3")
                          .arg(w->clientID, QString::number(w->modifiedDate, 'f', 17),
                              QString::number(s.modifiedDate, 'f', 17)));
                result |= WorkingDatabaseModified;
            }
        } else if (!(result & SyncDatabaseModified)) {
            QKLog(QStringLiteral("Sync is necessary because a new device has modified the sync database:  %1, %2")
                      .arg(s.clientID, QString::number(s.modifiedDate, 'f', 2)));
            result |= SyncDatabaseModified;
        }
    }
    return result;
}

int syncIsNecessaryWithDatabaseAtPath(sqlite3* workingDatabase, const QString& syncPath)
{
    QElapsedTimer timer;
    timer.start();
    // An unreadable working side counts as empty, so any client on the sync side sets
    // SyncDatabaseModified; an unreadable sync side gives 0.
    const int result = syncIsNecessaryBetweenModificationData(
        loadModificationDataFromDatabase(workingDatabase).value_or(LGRModificationData()),
        loadModificationDataFromDatabaseAtPath(syncPath).value_or(LGRModificationData()));
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("time to run _syncIsNecessaryWithDatabaseAtPath:  %1")
                  .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4));
    return result;
}

int syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(const QString& workingPath, const QString& syncPath)
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("_syncIsNecessaryBetweenDatabaseAtPath:andDatabaseAtPath:"));
    QElapsedTimer timer;
    timer.start();
    const int result = syncIsNecessaryBetweenModificationData(
        loadModificationDataFromDatabaseAtPath(workingPath).value_or(LGRModificationData()),
        loadModificationDataFromDatabaseAtPath(syncPath).value_or(LGRModificationData()));
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("time to run _syncIsNecessaryBetweenDatabaseAtPath:andDatabaseAtPath:  %1")
                  .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4));
    return result;
}

double databaseLastModifiedDate(sqlite3* db)
{
    double latest = 0;
    for (const char* sql : { "SELECT MAX(modifiedDate) FROM accounts", "SELECT MAX(modifiedDate) FROM categories",
             "SELECT MAX(modifiedDate) FROM currencies", "SELECT MAX(modifiedDate) FROM entries",
             "SELECT MAX(modifiedDate) FROM filters", "SELECT MAX(modifiedDate) FROM folders",
             "SELECT MAX(modifiedDate) FROM general", "SELECT MAX(removedDate) FROM removedaccounts",
             "SELECT MAX(removedDate) FROM removedcategories", "SELECT MAX(removedDate) FROM removedcurrencies",
             "SELECT MAX(removedDate) FROM removedentries", "SELECT MAX(removedDate) FROM removedfilters",
             "SELECT MAX(removedDate) FROM removedfolders", "SELECT MAX(removedDate) FROM removedschedules",
             "SELECT MAX(removedDate) FROM removedsummaries", "SELECT MAX(removedDate) FROM removedtypes",
             "SELECT MAX(modifiedDate) FROM schedules", "SELECT MAX(modifiedDate) FROM summaries",
             "SELECT MAX(modifiedDate) FROM types" }) {
        QKStatement statement;
        // A table that can't be queried ends the search with the latest time found so far: with
        // accounts at 100, currencies at 250 and a failure at entries, the answer is 250.
        if (!statement.prepare(db, sql))
            return latest;
        const int step = statement.step();
        if (step == SQLITE_ROW) {
            // MAX over an empty table still yields one row, holding NULL, which must not be read
            // as a time.
            if (!statement.columnIsNull(0))
                latest = std::max(latest, statement.columnDouble(0));
        } else if (step != SQLITE_DONE) {
            return latest;
        }
    }
    return latest;
}

} // namespace LGRModificationRecords
