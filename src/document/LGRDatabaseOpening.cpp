/*
 * Reads dataVersion directly from a database file through a short read-only connection, giving no
 * value when the file can't be opened or the first row holds no integer.
 */
#include "document/LGRDatabaseOpening.h"

#include "foundation/QKSQLite3.h"

namespace LGRDatabaseOpening {

std::optional<int64_t> dataVersionAtPath(const QString& path)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return std::nullopt;
    std::optional<int64_t> version;
    {
        // The inner scope ends the statement before its connection is closed.
        QKStatement statement(db, "SELECT dataVersion FROM general");
        if (statement.isValid() && statement.step() == SQLITE_ROW
            && sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
            version = statement.columnInt(0);
    }
    QKsqlite3_close(db);
    return version;
}

} // namespace LGRDatabaseOpening
