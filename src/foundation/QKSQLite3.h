#pragma once

#include "foundation/UIID.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <sqlite3.h>

// The kit's wrappers of the SQLite calls the system makes most often. The plain forms pass the call on (opening and
// closing also log a line); the _andAddError forms also add an error with the statement and the database's message
// to the calling thread's error collector. Every function answers the library's own result unchanged.

int QKsqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs = nullptr);
int QKsqlite3_open_v2_andAddError(const char* filename, sqlite3** db, int flags, const char* vfs = nullptr);
// The one way to open a database file that came from outside the program (a document package's database, a
// working copy, a copy, a conflict copy, a backup, a peer's file). Such a file may carry triggers, views or schema
// functions that would turn our own statements into something else (a trigger deleting rows on every update, a view
// that never ends standing in for a table). The connection therefore runs none of them: triggers and views are
// switched off for the main database and for every database later attached to the connection, and the schema is
// not trusted (PRAGMA trusted_schema=OFF). Temporary triggers, which only the connection's own owner can make and no
// file can carry, keep working. Reports like QKsqlite3_open_v2_andAddError; on any failure the connection is closed,
// *db is nullptr and the library's result (or SQLITE_ERROR) is answered.
int QKsqlite3_openUntrusted_andAddError(const QString& path, sqlite3** db, int flags);
// The same without reporting anything.
int QKsqlite3_openUntrusted(const QString& path, sqlite3** db, int flags);

// Called with every connection the opener above hands out (and the path it opened), after it was made safe. Tests
// use it to make a write fail without a trigger stored in any file: they create a TEMP trigger on the connection,
// which exists only there. Nothing else sets it; an empty function removes it.
void QKsqlite3_setOpenedConnectionHookForTesting(std::function<void(sqlite3* db, const QString& path)> hook);

int QKsqlite3_prepare_v2(sqlite3* db, const char* sql, int nByte, sqlite3_stmt** stmt, const char** tail = nullptr);
int QKsqlite3_prepare_v2_andAddError(
    sqlite3* db, const char* sql, int nByte, sqlite3_stmt** stmt, const char** tail = nullptr);
int QKsqlite3_step(sqlite3_stmt* stmt);
int QKsqlite3_step_andAddError(sqlite3_stmt* stmt);
int QKsqlite3_finalize(sqlite3_stmt* stmt);
int QKsqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**) = nullptr,
    void* argument = nullptr, char** errmsg = nullptr);
int QKsqlite3_exec_andAddError(sqlite3* db, const char* sql);
int QKsqlite3_close(sqlite3* db);
int QKsqlite3_close_andAddError(sqlite3* db);

// true when PRAGMA integrity_check (quick_check with quick) answers "ok" in its first row. The schema, when given, is
// the name of an attached database.
bool QKsqlite3_integrityCheck(sqlite3* db, const QString& schemaName = QString(), bool quick = false);
bool QKsqlite3_integrityCheck_andAddError(sqlite3* db, const QString& schemaName = QString(), bool quick = false);
// Opens the file read-only (so a missing file is not created), checks it and closes it.
bool QKsqlite3_integrityCheckFile(const QString& path, bool quick = false);
// mappedBytes, when not 0, reads up to that much of the file through a memory mapping, which spares a system call and
// a copy for every page: only for a private file that nothing else may shorten while it is read (a mapped page that
// vanishes stops the program).
bool QKsqlite3_integrityCheckFile_andAddError(const QString& path, bool quick = false, int64_t mappedBytes = 0);

// Runs every schema statement of the source on the destination; statements the destination refuses are logged and
// skipped. true when the source's schema was read to its end.
bool QKsqlite3_copySchema(sqlite3* source, sqlite3* destination);

// The version of a schema's content as this connection sees it: it moves with every write to the file, the
// connection's own included (and whatever its journal or locking mode). None when the file cannot tell.
std::optional<unsigned> QKsqlite3_dataVersion(sqlite3* db, const char* schemaName);

// true when each named column of the table (in the named schema) is declared with integer affinity, so that it equals
// a bound integer exactly where it holds that integer as an integer. false when a column or the table is missing, or its
// declaration cannot be read; nothing is reported.
bool QKsqlite3_columnsHaveIntegerAffinity(
    sqlite3* db, const QString& schemaName, const QString& table, const QStringList& columns);

// The identity two result columns hold when both hold 32-bit integers as integers: in columns of integer affinity,
// exactly what a bound identity can equal. None for anything else (NULL, a real, a text, a larger integer).
std::optional<UIID> QKsqlite3_columnIntegerIdee(sqlite3_stmt* stmt, int firstColumn);

// Index of the first result column named exactly so (case counts), or QKNotFound.
constexpr int64_t QKNotFound = INT64_MAX;
int64_t QKsqlite3_columnIndexNamed(sqlite3_stmt* stmt, const char* name);

// The library's global log callback: one log line per message, except automatic-index notices (284).
void QKsqlite3_logCallback(void* argument, int code, const char* message);
// Installs QKsqlite3_logCallback; must run before the library is first used.
void QKsqlite3_installLogCallback();

// An exec callback: appends column i's text of each row to the i-th list of the QList<QStringList> argument.
int QKsqlite3_appendColumnTextsCallback(void* lists, int columnCount, char** texts, char** names);

// The details text of a database error: "Statement:  <sql>\n\nError:  <message>".
QString QKsqlite3_errorDetails(sqlite3* db, const char* sql);

// Adds the named catalogue error ("unableToPrepareDatabaseStatement", "unableToStepDatabaseStatement",
// "unableToExecDatabaseStatement", ...) with the database error details. The model's readers and writers use this.
void QKsqlite3_addErrorNamed(const char* errorName, sqlite3* db, const char* sql);

// A prepared statement that finalizes itself. prepare() reports a failure with "unableToPrepareDatabaseStatement";
// step() reports anything but a row or done with "unableToStepDatabaseStatement". Values are always bound, never
// formatted into the SQL text.
class QKStatement {
public:
    QKStatement() = default;
    QKStatement(sqlite3* db, const char* sql) { prepare(db, sql); }
    ~QKStatement() { finalize(); }
    QKStatement(const QKStatement&) = delete;
    QKStatement& operator=(const QKStatement&) = delete;
    QKStatement(QKStatement&& other) noexcept;
    QKStatement& operator=(QKStatement&& other) noexcept;

    bool prepare(sqlite3* db, const char* sql);
    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    operator sqlite3_stmt*() const { return m_stmt; }

    // SQLITE_ROW, SQLITE_DONE, or the error code (reported). A value that could not be bound since the last reset
    // (too long for the database, out of memory) stops the step: running it would store NULL in its place.
    int step();
    // Steps once and answers whether the statement ran to its end (reports anything else, a row included).
    bool stepDone();
    void reset();
    void finalize();

    bool bindInt(int index, int64_t value);
    bool bindDouble(int index, double value);
    bool bindText(int index, const QString& value); // a null QString binds NULL
    bool bindBlob(int index, const QByteArray& value); // a null QByteArray binds NULL
    bool bindNull(int index);

    int64_t columnInt(int index) const { return sqlite3_column_int64(m_stmt, index); }
    double columnDouble(int index) const { return sqlite3_column_double(m_stmt, index); }
    QString columnText(int index) const;
    QByteArray columnBlob(int index) const;
    bool columnIsNull(int index) const { return sqlite3_column_type(m_stmt, index) == SQLITE_NULL; }

private:
    bool bound(int result);
    bool refuseUnboundStep();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_bindFailure = SQLITE_OK;
    QString m_bindFailureMessage;
};

// The one savepoint helper of every writer: SAVEPOINT name; on success RELEASE name; on failure ROLLBACK TO name and
// then RELEASE name, so no failed write leaves a transaction open. A savepoint that is neither released nor rolled
// back when it goes out of scope is rolled back. The name is one of our own identifiers, never outside text.
class QKSavepoint {
public:
    QKSavepoint(sqlite3* db, const char* name);
    ~QKSavepoint();
    QKSavepoint(const QKSavepoint&) = delete;
    QKSavepoint& operator=(const QKSavepoint&) = delete;

    // Whether SAVEPOINT succeeded; when it did not, the error was reported and nothing may be written.
    bool isOpen() const { return m_open; }
    // RELEASE; answers false (and rolls back) when the release itself fails.
    bool release();
    void rollback();
    // release() when ok, else rollback(); answers the final outcome.
    bool finish(bool ok);

private:
    sqlite3* m_db;
    QByteArray m_name;
    bool m_open = false;
    bool m_outermost = false; // the savepoint began the connection's transaction
};

// Runs work inside a savepoint; answers true only when the work answered true and the savepoint was released.
bool QKWithSavepoint(sqlite3* db, const char* name, const std::function<bool()>& work);
