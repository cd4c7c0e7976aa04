#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <sqlite3.h>

// The layout of a document database at the current data version: every table with its columns in order and their
// declared types, the indexes the document keeps, and the one row of `general` that a new database starts with.
//
// This is also the list of our own table names. Wherever a table or column name has to go into SQL text (SQLite
// cannot bind names), it is taken from here, never from a file, a peer or the user: callers that got a name from
// elsewhere map it through ownTableName() and refuse it when the answer is empty.

struct LGRDocumentSchemaColumn {
    QString name;
    QString declaredType; // as written in CREATE TABLE, e.g. "integer", "VARCHAR(64) NOT NULL DEFAULT NULL"
};

struct LGRDocumentSchemaTable {
    QString name;
    QList<LGRDocumentSchemaColumn> columns;
    // The record table whose removals this table records ("entries" for "removedentries"), empty otherwise.
    QString removalTableOf;

    QStringList columnNames() const;
    // "CREATE TABLE name (col type,col type,...)"
    QString createStatement() const;
    bool isRemovalTable() const { return !removalTableOf.isEmpty(); }
};

struct LGRDocumentSchemaIndex {
    QString name;
    QString table;
    QString createStatement; // "CREATE INDEX IF NOT EXISTS ..."
};

namespace LGRDocumentSchema {

// The data version this program reads and writes.
constexpr int32_t dataVersion = 28;

// The largest document database this program takes from outside (a backup it restores, an archive it unpacks):
// far above any real register, far below what would fill a disk.
constexpr qint64 maximumDocumentSize = qint64(512) * 1024 * 1024;

// The placeholder that older versions kept in general.databaseChecksum; nothing reads it, new rows carry it too.
QString databaseChecksumPlaceholder();

// Every table, record tables first and the removal tables last, in the order a new database creates them.
const QList<LGRDocumentSchemaTable>& tables();
// The table of that name (matched without regard to case), or nullptr.
const LGRDocumentSchemaTable* tableNamed(const QString& name);
// Names of all tables, in the order of tables().
QStringList tableNames();
// Our own spelling of a table name given in any case; an empty string when it is none of ours.
QString ownTableName(const QString& name);
// Our own spelling of a column of a table, matched without regard to case; empty when there is no such column.
QString ownColumnName(const QString& table, const QString& column);

// The record tables whose removals are recorded, each in a table named "removed" + its name.
QStringList tablesWithRemovalTables();
// "removed" + table for a table that has one ("removedentries" for "entries"), empty otherwise.
QString removalTableName(const QString& table);

// Indexes every opened document keeps.
const QList<LGRDocumentSchemaIndex>& indexes();

// Tables whose rows a repair may give up when they cannot be copied.
QStringList optionalTableNames();

// The tables of ours that a document of that data version keeps, whatever else happened to it, and that the database
// lacks or holds as something other than a table: at this program's data version every table but the synced
// documents (the column layouts and the modification stamps count as missing only when not even a view holds their
// name); at an older one those every version had (the upgrade makes the others). None when the schema cannot be read.
std::optional<QStringList> missingTables(sqlite3* db, int64_t databaseDataVersion);

// The first table of ours, or column of one ("entries.accountCreator"), that the database lacks at this program's
// data version: every table with every column, as a table; empty when all are there. None when the schema cannot be
// read.
std::optional<QString> firstMissingTableOrColumn(sqlite3* db);

// Creates every table and index and the one row of `general` inside the savepoint "createInSQLite3". The database
// must hold none of our tables yet. true on success; on failure nothing is left behind and the errors are collected.
bool createInSQLite3(sqlite3* db);

// Inserts the row of `general` that a new document starts with (see the .cpp); part of createInSQLite3.
bool insertNewGeneralRowInSQLite3(sqlite3* db);

// Makes a new database file with the whole schema at path: written to a temporary file beside it (journal mode
// DELETE) and renamed over path only once complete. true on success; errors are collected.
bool createDatabaseAtPath(const QString& path);

} // namespace LGRDocumentSchema
