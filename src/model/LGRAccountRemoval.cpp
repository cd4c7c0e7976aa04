// Removing an account from the database with every row that belongs to it, in one savepoint.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"

#include <vector>

using namespace LGRModelSupport;

namespace {

// The identities of an account's rows of one table; false after a failure (reported).
bool collectIdees(sqlite3* db, const char* table, const UIID& account, std::vector<UIID>& idees)
{
    // The account's removal passes one vector through here for table after table. Without this
    // clear, the entries' identities would still be in it when the types are collected, and would
    // get tombstones as types too.
    idees.clear();
    idees.reserve(10000);
    QKStatement select(db,
        (QByteArray("SELECT creator,number FROM ") + table + " WHERE accountCreator=? AND accountNumber=?")
            .constData());
    return select.isValid() && bindIdee(select, 1, account)
        && LGRModelSupport::forEachRow(select, [&](sqlite3_stmt* row) {
               idees.push_back(LGRMakeIdee(sqlite3_column_int(row, 0), sqlite3_column_int(row, 1)));
           });
}

// One prepared statement run once per identity ("... creator=? AND number=?" or a tombstone insert with a time).
bool runForEach(sqlite3* db, const char* sql, const std::vector<UIID>& idees, std::optional<double> removedDate)
{
    // An empty list succeeds before the statement is prepared, so an account without entries costs
    // nothing here.
    if (idees.empty())
        return true;
    QKStatement statement(db, sql);
    if (!statement.isValid())
        return false;
    for (const UIID& idee : idees) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes before the binding on each turn.
        statement.reset();
        if (!bindIdee(statement, 1, idee))
            return false;
        // The identity fills parameters 1 and 2, creator then number, which puts the time at 3.
        // The plain deletes pass no time and have no third parameter.
        if (removedDate && !statement.bindDouble(3, *removedDate))
            return false;
        if (!statement.stepDone())
            return false;
    }
    return true;
}

// Finds rows by their owning account, so identities needed afterwards must be collected before
// this runs.
bool deleteOfAccount(sqlite3* db, const char* table, const UIID& account)
{
    QKStatement remove(
        db, (QByteArray("DELETE FROM ") + table + " WHERE accountCreator=? AND accountNumber=?").constData());
    return remove.isValid() && bindIdee(remove, 1, account) && remove.stepDone();
}

bool insertTombstones(sqlite3* db, const char* table, const std::vector<UIID>& idees, double removedDate)
{
    return runForEach(db,
        (QByteArray("INSERT into ") + table + " (creator,number,removedDate) VALUES (?,?,?)").constData(), idees,
        removedDate);
}

} // namespace

bool LGRAccount::removeAccountIdeeFromSQLite3TrackRemovesStyle(const UIID& account, sqlite3* db, int32_t style)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    const double removedDate = LGRModelSupport::now();
    // Bit 0 asks for the account's own tombstone and bit 1 for those of its children: style 1
    // records the account alone, 3 records both, 0 records nothing. The rows are deleted whatever
    // the style.
    const bool ownTombstone = style & 0x1;
    const bool childTombstones = style & 0x2;
    return QKWithSavepoint(db, "removeFromSQLite3", [&] {
        QKStatement removeAccount(db, "DELETE FROM accounts WHERE creator=? AND number=?");
        if (!removeAccount.isValid() || !bindIdee(removeAccount, 1, account) || !removeAccount.stepDone())
            return false;
        if (ownTombstone && !insertTombstones(db, "removedaccounts", { account }, removedDate))
            return false;

        std::vector<UIID> idees;
        // Split lines name their entry but not the account. The entries' identities must therefore
        // be read before the entries are deleted, or the lines could no longer be found.
        if (!collectIdees(db, "entries", account, idees) || !deleteOfAccount(db, "entries", account)
            || !runForEach(db, "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?", idees, {}))
            return false;
        // The vector still holds the entries' identities here. Their tombstones have to be written
        // before the types are collected into it.
        if (childTombstones) {
            if (!insertTombstones(db, "removedentries", idees, removedDate)
                || !collectIdees(db, "types", account, idees)
                || !insertTombstones(db, "removedtypes", idees, removedDate))
                return false;
        }
        if (!removeTypesForAccountIdeeFromSQLite3(account, db))
            return false;

        // Collected even when no tombstones are wanted, because the schedules' split lines are
        // deleted by these identities below.
        if (!collectIdees(db, "schedules", account, idees))
            return false;
        if (childTombstones && !insertTombstones(db, "removedschedules", idees, removedDate))
            return false;
        if (!deleteOfAccount(db, "schedules", account)
            || !runForEach(db, "DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?", idees, {}))
            return false;

        // Summaries have no dependent rows deleted here, so their identities are needed for
        // tombstones alone. They must be read before the rows go; the folders below follow the
        // same order.
        if (childTombstones
            && (!collectIdees(db, "summaries", account, idees)
                || !insertTombstones(db, "removedsummaries", idees, removedDate)))
            return false;
        if (!removeSummariesForAccountIdeeFromSQLite3(account, db))
            return false;

        if (childTombstones
            && (!collectIdees(db, "folders", account, idees)
                || !insertTombstones(db, "removedfolders", idees, removedDate)))
            return false;
        if (!removeFoldersForAccountIdeeFromSQLite3(account, db))
            return false;

        // Smart folders go with their condition groups and conditions, each by the filter's own removal.
        // Without the records' library they cannot be removed whole, and the account's removal is taken back.
        if (!collectIdees(db, "filters", account, idees))
            return false;
        // An account without smart folders can be removed even when the records' library is not
        // there.
        if (!idees.empty()) {
            const LGRRecurringRecords* records = LGRRecurringRecords::records();
            if (!records)
                return false;
            // The child bit is handed on as the filter's own style: account style 2 or 3 gives 1,
            // and 0 or 1 gives 0.
            for (const UIID& filter : idees)
                if (!records->removeFilterIdeeFromSQLite3TrackRemovesStyle(filter, db, childTombstones ? 1 : 0))
                    return false;
        }

        // Preferred names are deleted by account and get no tombstones. SQLite ignores letter case
        // in table names, so these are the same tables the account's writer spells with capitals.
        for (const char* table :
            { "preferredtos", "preferredfroms", "preferreddebitdescriptions", "preferreddepositdescriptions" })
            if (!deleteOfAccount(db, table, account))
                return false;
        return true;
    });
}

bool LGRAccount::removeFromSQLite3(sqlite3* db)
{
    // Style 1 leaves a tombstone for the account but none for its children.
    return removeAccountIdeeFromSQLite3TrackRemovesStyle(m_idee, db, 1);
}
