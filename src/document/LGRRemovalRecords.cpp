/*
 * Writes tombstone rows in one batch: the requested table name is checked against the schema
 * first, and the inserts then share one statement, one time stamp and one savepoint.
 */
#include "document/LGRRemovalRecords.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "platform/LWClock.h"

#include <QCoreApplication>

namespace LGRRemovalRecords {

bool addIdeesToRemovedTableNamedInSQLite3(
    const QList<UIID>& idees, const QString& removedTableName, sqlite3* db, std::optional<double> removedDate)
{
    const LGRDocumentSchemaTable* table = LGRDocumentSchema::tableNamed(removedTableName);
    if (!table || !table->isRemovalTable() || !table->columnNames().contains(QStringLiteral("creator"))) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToExecDatabaseStatement"),
            QStringLiteral("%1:  %2").arg(QCoreApplication::translate("LGRRemovalRecords", "Table"), removedTableName));
        return false;
    }
    const double when = removedDate.value_or(LWClock::timeIntervalSinceReferenceDate());
    return QKWithSavepoint(db, "addEntitiestoRemovedTableNamedinSQLite3", [&] {
        // A table name can't be bound as a parameter, so it goes into the text, in the schema's
        // own spelling rather than the caller's.
        const QString sql
            = QStringLiteral("INSERT into %1 (creator,number,removedDate) VALUES (?,?,?)").arg(table->name);
        QKStatement insert(db, sql.toUtf8().constData());
        if (!insert.isValid())
            return false;
        for (const UIID& idee : idees) {
            insert.bindInt(1, idee.creator);
            insert.bindInt(2, idee.number);
            insert.bindDouble(3, when);
            if (!insert.stepDone())
                return false;
            // SQLite refuses new bindings on a stepped statement until it is reset. An empty list
            // skips the loop and succeeds.
            insert.reset();
        }
        return true;
    });
}

} // namespace LGRRemovalRecords
