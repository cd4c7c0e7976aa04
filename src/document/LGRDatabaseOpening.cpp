#include "document/LGRDatabaseOpening.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"

#include <QFile>

namespace LGRDatabaseOpening {

bool hardenConnection(sqlite3* db)
{
    if (!db)
        return false;
    int triggers = -1;
    int views = -1;
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &triggers) != SQLITE_OK
        || sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &views) != SQLITE_OK || triggers != 0 || views != 0) {
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", db, "sqlite3_db_config");
        return false;
    }
    return QKsqlite3_exec_andAddError(db, "PRAGMA trusted_schema=OFF") == SQLITE_OK;
}

int openAndAddError(const QString& path, sqlite3** db, int flags)
{
    *db = nullptr;
    sqlite3* connection = nullptr;
    int result = QKsqlite3_open_v2_andAddError(QFile::encodeName(path).constData(), &connection, flags);
    if (result == SQLITE_OK && !hardenConnection(connection))
        result = SQLITE_ERROR;
    if (result != SQLITE_OK) {
        if (connection)
            QKsqlite3_close(connection);
        return result;
    }
    *db = connection;
    return SQLITE_OK;
}

std::optional<int> dataVersionAtPath(const QString& path)
{
    sqlite3* db = nullptr;
    if (openAndAddError(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return std::nullopt;
    std::optional<int> version;
    {
        QKStatement statement(db, "SELECT dataVersion FROM general");
        if (statement.isValid() && statement.step() == SQLITE_ROW
            && sqlite3_column_type(statement, 0) == SQLITE_INTEGER) {
            const int64_t value = statement.columnInt(0);
            if (value >= INT32_MIN && value <= INT32_MAX)
                version = static_cast<int>(value);
        }
    }
    QKsqlite3_close(db);
    return version;
}

} // namespace LGRDatabaseOpening
