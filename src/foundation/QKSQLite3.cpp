/*
 * Wraps the SQLite C interface so that failures reach the log or the error list, and adds guarded
 * opening, reusable statements and savepoints. A file opened as untrusted is handed out only after
 * distrustSchema has succeeded on its connection. A QKStatement borrows or prepares its statement,
 * remembers the first failed bind, refuses to step after it, and gives the statement back in
 * finalize(). Idle statements stay in a table per connection, so a connection that used
 * prepareKept must be closed through the wrappers here, which empty that table first. A
 * QKSavepoint undoes its work unless it is released.
 */
#include "foundation/QKSQLite3.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <vector>
#include <string>
#include <unordered_map>

namespace {

QString word(const char* english)
{
    return QCoreApplication::translate("OrlixKit", english);
}

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

void addDatabaseError(const char* title, const QString& details)
{
    QKErrors::addErrorWithTitleMessageDetailsIconLog(word(title), QString(), details, QVariant(), true);
}

// The four texts are filled in by one arg call, so a %1 inside the SQL or the message is left as
// it is; chained calls would replace it.
QString statementDetails(const char* sql, const char* message)
{
    return QStringLiteral("%1:  %2\n\n%3:  %4").arg(word("Statement"), text(sql), word("Error"), text(message));
}

// The name is pasted into the SAVEPOINT, RELEASE and ROLLBACK TO texts, because SQL parameters
// cannot stand for names. Only ASCII letters, digits and underscores pass: import_2 is accepted,
// while "a b", an empty name and null are refused.
bool isValidSavepointName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

int QKsqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs)
{
    QKLog(QStringLiteral("%1:  %2").arg(QStringLiteral("QKsqlite3_open_v2"), text(filename)));
    const int result = sqlite3_open_v2(filename, db, flags, vfs);
    if (result != SQLITE_OK)
        QKLog(QStringLiteral("Unable to open database %1 (%2)").arg(text(filename), QString::number(result)));
    return result;
}

int QKsqlite3_open_v2_andAddError(const char* filename, sqlite3** db, int flags, const char* vfs)
{
    QKLog(QStringLiteral("%1:  %2").arg(QStringLiteral("QKsqlite3_open_v2_andAddError"), text(filename)));
    const int result = sqlite3_open_v2(filename, db, flags, vfs);
    if (result != SQLITE_OK) {
        QKLog(QStringLiteral("Unable to open database %1 (%2)").arg(text(filename), QString::number(result)));
        // The reported error names only the file; the result code goes to the log line above.
        addDatabaseError("Unable to open a database.", QStringLiteral("%1:  %2").arg(word("Database"), text(filename)));
    }
    return result;
}

namespace {

// Guards the hook below, which may be set on one thread while another opens a connection.
std::mutex openedConnectionHookMutex;

std::function<void(sqlite3*, const QString&)>& openedConnectionHook()
{
    static std::function<void(sqlite3*, const QString&)> hook;
    return hook;
}

// Switches off what a file's schema could make our statements run, and checks that the library took it: a library
// that ignored a setting would leave the connection open to the file.
bool distrustSchema(sqlite3* db, bool report)
{
    // Starting at -1 tells a setting that was really read back as 0 from one the library left
    // unwritten.
    int triggers = -1;
    int views = -1;
    const bool configured = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &triggers) == SQLITE_OK
        && sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &views) == SQLITE_OK && triggers == 0 && views == 0;
    if (!configured) {
        if (report)
            QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", db, "sqlite3_db_config");
        return false;
    }
    const char* sql = "PRAGMA trusted_schema=OFF";
    return (report ? QKsqlite3_exec_andAddError(db, sql) : QKsqlite3_exec(db, sql)) == SQLITE_OK;
}

// Opens a connection and passes it on through db only when every step has succeeded; on failure db
// stays null and the caller has nothing to close. With report set, the failures are also added to
// the error list.
int openUntrusted(const QString& path, sqlite3** db, int flags, bool report)
{
    *db = nullptr;
    sqlite3* connection = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int result = report ? QKsqlite3_open_v2_andAddError(file.constData(), &connection, flags)
                        : QKsqlite3_open_v2(file.constData(), &connection, flags);
    // A connection that cannot be restricted is treated like a failed open, so it takes the same
    // way out below.
    if (result == SQLITE_OK && !distrustSchema(connection, report))
        result = SQLITE_ERROR;
    if (result != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed to free it.
        if (connection)
            QKsqlite3_close(connection);
        return result;
    }
    std::function<void(sqlite3*, const QString&)> hook;
    {
        // The hook is copied under the lock and called after it is let go, so a hook that sets
        // another hook does not deadlock.
        std::lock_guard lock(openedConnectionHookMutex);
        hook = openedConnectionHook();
    }
    if (hook)
        hook(connection, path);
    *db = connection;
    return SQLITE_OK;
}

} // namespace

int QKsqlite3_openUntrusted_andAddError(const QString& path, sqlite3** db, int flags)
{
    return openUntrusted(path, db, flags, true);
}

int QKsqlite3_openUntrusted(const QString& path, sqlite3** db, int flags)
{
    return openUntrusted(path, db, flags, false);
}

void QKsqlite3_setOpenedConnectionHookForTesting(std::function<void(sqlite3* db, const QString& path)> hook)
{
    std::lock_guard lock(openedConnectionHookMutex);
    openedConnectionHook() = std::move(hook);
}

int QKsqlite3_prepare_v2(sqlite3* db, const char* sql, int nByte, sqlite3_stmt** stmt, const char** tail)
{
    return sqlite3_prepare_v2(db, sql, nByte, stmt, tail);
}

int QKsqlite3_prepare_v2_andAddError(sqlite3* db, const char* sql, int nByte, sqlite3_stmt** stmt, const char** tail)
{
    const int result = sqlite3_prepare_v2(db, sql, nByte, stmt, tail);
    // The message is fetched before any further call on this connection can replace it.
    if (result != SQLITE_OK)
        addDatabaseError("Unable to prepare a database statement.", statementDetails(sql, sqlite3_errmsg(db)));
    return result;
}

int QKsqlite3_step(sqlite3_stmt* stmt)
{
    return sqlite3_step(stmt);
}

int QKsqlite3_step_andAddError(sqlite3_stmt* stmt)
{
    const int result = sqlite3_step(stmt);
    // A row and the end of the data are both normal results; everything else, a busy database
    // included, is reported with the SQL text kept by the statement.
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        addDatabaseError("Unable to process database data.",
            statementDetails(sqlite3_sql(stmt), sqlite3_errmsg(sqlite3_db_handle(stmt))));
    }
    return result;
}

int QKsqlite3_finalize(sqlite3_stmt* stmt)
{
    return sqlite3_finalize(stmt);
}

int QKsqlite3_exec(
    sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* argument, char** errmsg)
{
    return sqlite3_exec(db, sql, callback, argument, errmsg);
}

int QKsqlite3_exec_andAddError(sqlite3* db, const char* sql)
{
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        addDatabaseError("Unable to process database data.", statementDetails(sql, sqlite3_errmsg(db)));
    return result;
}

namespace {

// Statements kept prepared for each open connection, by their SQL text, so a writer called once per record does not
// prepare the same text again each time. A statement lent to one QKStatement is not lent again until it is given
// back (a nested writer with the same text prepares its own). The connection's statements are finalized before it
// closes: none outlives its connection.
struct KeptStatement {
    // The table owns the statement once keepStatement has stored it; the borrowing QKStatement
    // holds only the pointer and must not finalize it itself.
    sqlite3_stmt* stmt = nullptr;
    bool lent = false;
};

// Guards both the table of kept statements and the list of orphaned ones, so that a statement
// moves from one to the other in a single step.
std::mutex keptStatementsMutex;

// Never destroyed: a connection may be closed while the program ends, by an object destroyed after a table made
// later would be, and must still find its statements.
std::unordered_map<sqlite3*, std::unordered_map<std::string, KeptStatement>>& keptStatements()
{
    static auto* kept = new std::unordered_map<sqlite3*, std::unordered_map<std::string, KeptStatement>>();
    return *kept;
}

// Statements still lent when their connection was closed: the close fails as it would for any statement not
// finalized, and the statement is finalized when it is given back. Never destroyed, like the table above.
std::vector<sqlite3_stmt*>& orphanedStatements()
{
    static auto* orphaned = new std::vector<sqlite3_stmt*>();
    return *orphaned;
}

// The kept statement of this text, now lent; none when it is lent already or not prepared yet.
sqlite3_stmt* borrowKeptStatement(sqlite3* db, const char* sql)
{
    std::lock_guard lock(keptStatementsMutex);
    const auto connection = keptStatements().find(db);
    if (connection == keptStatements().end())
        return nullptr;
    // The whole SQL text is the key, so two texts that differ only in a space are kept as two
    // statements.
    const auto found = connection->second.find(sql);
    if (found == connection->second.end() || found->second.lent)
        return nullptr;
    // Marked under the same lock as the lookup, so two borrowers cannot get the same statement and
    // overwrite each other's bindings.
    found->second.lent = true;
    return found->second.stmt;
}

// Keeps a freshly prepared statement, lent at once; false when the text is kept already (the caller owns its copy).
bool keepStatement(sqlite3* db, const char* sql, sqlite3_stmt* stmt)
{
    std::lock_guard lock(keptStatementsMutex);
    auto& connection = keptStatements()[db];
    // The text is already here when an outer user has the kept statement on loan. The caller's
    // second copy then stays outside the table and is finalized after use.
    if (connection.contains(sql))
        return false;
    connection.emplace(sql, KeptStatement { stmt, true });
    return true;
}

// Resets a lent statement and lends it again later. A statement whose connection was closed meanwhile was finalized
// with it and is not touched.
void giveBackKeptStatement(sqlite3* db, sqlite3_stmt* stmt)
{
    std::lock_guard lock(keptStatementsMutex);
    // Orphans are looked up first, as the table no longer knows them. Finalizing one here removes
    // what kept its connection from closing.
    const auto orphan = std::find(orphanedStatements().begin(), orphanedStatements().end(), stmt);
    if (orphan != orphanedStatements().end()) {
        orphanedStatements().erase(orphan);
        sqlite3_finalize(stmt);
        return;
    }
    const auto connection = keptStatements().find(db);
    if (connection == keptStatements().end())
        return;
    // The search goes by pointer, since the caller passes no SQL text; its cost grows with the
    // number of statements kept for the connection.
    for (auto& [sql, kept] : connection->second) {
        if (kept.stmt == stmt) {
            // The reset ends a query left in the middle of its rows, which would otherwise hold
            // its read lock. Clearing the bindings keeps one borrower's values from reaching the
            // next, for whom an unbound parameter is NULL.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            kept.lent = false;
            return;
        }
    }
}

// Empties the table for one connection: idle statements are finalized, lent ones move to the
// orphans because their QKStatement still points to them.
void finalizeKeptStatements(sqlite3* db)
{
    std::lock_guard lock(keptStatementsMutex);
    const auto connection = keptStatements().find(db);
    if (connection == keptStatements().end())
        return;
    for (auto& [sql, kept] : connection->second) {
        if (kept.lent)
            orphanedStatements().push_back(kept.stmt);
        else
            sqlite3_finalize(kept.stmt);
    }
    // The entry has to go, as a later connection may be given the same address and would then find
    // statements that are not its own.
    keptStatements().erase(connection);
}

} // namespace

// Kept statements go first, because sqlite3_close refuses with SQLITE_BUSY while any statement is
// unfinalized. After such a refusal the connection is still open and still the caller's, which is
// also why its error message can be read below.
int QKsqlite3_close(sqlite3* db)
{
    finalizeKeptStatements(db);
    QKLog(QStringLiteral("%1:  %2").arg(QStringLiteral("QKsqlite3_close"), text(sqlite3_db_filename(db, nullptr))));
    const int result = sqlite3_close(db);
    if (result != SQLITE_OK)
        QKLog(QStringLiteral("%1 (%2)").arg(text(sqlite3_errmsg(db)), QString::number(result)));
    return result;
}

int QKsqlite3_close_andAddError(sqlite3* db)
{
    finalizeKeptStatements(db);
    // Taken before the close, as the connection may not be used after a successful one.
    const QString fileName = text(sqlite3_db_filename(db, nullptr));
    QKLog(QStringLiteral("%1:  %2").arg(QStringLiteral("QKsqlite3_close_andAddError"), fileName));
    const int result = sqlite3_close(db);
    if (result != SQLITE_OK) {
        const QString message = text(sqlite3_errmsg(db));
        QKLog(QStringLiteral("%1 (%2)").arg(message, QString::number(result)));
        addDatabaseError("Unable to close a database.",
            QStringLiteral("%1:  %2\n%3:  %4 (%5)")
                .arg(word("Database"), fileName, word("Error"), message, QString::number(result)));
    }
    return result;
}

// Doubles each quote inside the name and puts quotes around it, so that a"b becomes "a""b".
static QString quotedIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Runs the full or the quick check on one database of the connection, the main one and its
// attached ones when no name is given. The result is false both when damage is found and when the
// check cannot run; the log or the error list tells the two apart.
static bool integrityCheck(sqlite3* db, const QString& schemaName, bool quick, bool report)
{
    const QString pragma = quick ? QStringLiteral("quick_check") : QStringLiteral("integrity_check");
    // The schema name is an attached database's name; quoting keeps it a name whatever it holds.
    const QString sql = schemaName.isEmpty() ? QStringLiteral("pragma %1").arg(pragma)
                                             : QStringLiteral("pragma %1.%2").arg(quotedIdentifier(schemaName), pragma);
    const QByteArray sqlBytes = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int prepared = report ? QKsqlite3_prepare_v2_andAddError(db, sqlBytes.constData(), -1, &stmt)
                                : QKsqlite3_prepare_v2(db, sqlBytes.constData(), -1, &stmt);
    if (prepared != SQLITE_OK) {
        if (schemaName.isEmpty())
            QKLog(QStringLiteral("Unable to perform integrity check because:  %1").arg(text(sqlite3_errmsg(db))));
        else
            QKLog(QStringLiteral("Unable to perform integrity check for %1 because:  %2")
                      .arg(schemaName, text(sqlite3_errmsg(db))));
        // The statement is null after a failed prepare, and finalizing null does nothing.
        sqlite3_finalize(stmt);
        return false;
    }
    bool ok = false;
    const int stepped = report ? QKsqlite3_step_andAddError(stmt) : QKsqlite3_step(stmt);
    // An intact database answers with the single row "ok", while a damaged one lists its problems
    // instead, so the first row is enough.
    if (stepped == SQLITE_ROW) {
        const unsigned char* first = sqlite3_column_text(stmt, 0);
        ok = first && std::strcmp(reinterpret_cast<const char*>(first), "ok") == 0;
    }
    sqlite3_finalize(stmt);
    return ok;
}

bool QKsqlite3_integrityCheck(sqlite3* db, const QString& schemaName, bool quick)
{
    return integrityCheck(db, schemaName, quick, false);
}

bool QKsqlite3_integrityCheck_andAddError(sqlite3* db, const QString& schemaName, bool quick)
{
    return integrityCheck(db, schemaName, quick, true);
}

// Opens the file read-only for the length of the check and closes it again; a file that cannot be
// opened counts as failed.
bool QKsqlite3_integrityCheckFile(const QString& path, bool quick)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return false;
    const bool ok = QKsqlite3_integrityCheck(db, QString(), quick);
    QKsqlite3_close(db);
    return ok;
}

bool QKsqlite3_integrityCheckFile_andAddError(const QString& path, bool quick, int64_t mappedBytes)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return false;
    // A size of 0 or less leaves the library's own setting. The result is not used, since the
    // check reads the file without a mapping too.
    if (mappedBytes > 0)
        QKsqlite3_exec_andAddError(db, QByteArray("PRAGMA mmap_size = " + QByteArray::number(mappedBytes)).constData());
    const bool ok = QKsqlite3_integrityCheck_andAddError(db, QString(), quick);
    QKsqlite3_close_andAddError(db);
    return ok;
}

// Runs the source's CREATE statements on the destination and copies no rows. True means that the
// source's schema was read to its end; a statement the destination refused is only logged, and the
// copy goes on.
bool QKsqlite3_copySchema(sqlite3* source, sqlite3* destination)
{
    sqlite3_stmt* stmt = nullptr;
    if (QKsqlite3_prepare_v2(source, "SELECT sql FROM sqlite_master", -1, &stmt) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    int result;
    while ((result = QKsqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* sql = sqlite3_column_text(stmt, 0);
        // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text; they
        // come into being with their table.
        if (!sql || !*sql)
            continue;
        if (QKsqlite3_exec(destination, reinterpret_cast<const char*>(sql)) != SQLITE_OK)
            QKLog(text(sqlite3_errmsg(destination)));
    }
    sqlite3_finalize(stmt);
    // The loop also ends on an error, and only SQLITE_DONE shows that no entry was left unread.
    return result == SQLITE_DONE;
}

// An empty answer stands for failure, so that no number, 0 included, has to double as an error
// mark.
std::optional<unsigned> QKsqlite3_dataVersion(sqlite3* db, const char* schemaName)
{
    unsigned version = 0;
    if (sqlite3_file_control(db, schemaName, SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return version;
}

// True when each listed column exists and has a declared type containing INT, in either case, such
// as BIGINT or int. A missing column yields no row and gives false; an empty list gives true.
bool QKsqlite3_columnsHaveIntegerAffinity(
    sqlite3* db, const QString& schemaName, const QString& table, const QStringList& columns)
{
    sqlite3_stmt* stmt = nullptr;
    if (QKsqlite3_prepare_v2(db, "SELECT type FROM pragma_table_info(?1,?2) WHERE name=?3", -1, &stmt) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    const QByteArray tableName = table.toUtf8(), schema = schemaName.toUtf8();
    bool integer = true;
    for (const QString& column : columns) {
        const QByteArray columnName = column.toUtf8();
        // SQLITE_STATIC makes SQLite use these buffers without copying them, so they must outlive
        // the step. The column name lives for one round only, and the next round binds a new one
        // before stepping again.
        sqlite3_bind_text(stmt, 1, tableName.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, schema.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, columnName.constData(), -1, SQLITE_STATIC);
        // The declared type decides: one that names INT gives the column integer affinity.
        integer = QKsqlite3_step(stmt) == SQLITE_ROW
            && text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                   .contains(QLatin1String("INT"), Qt::CaseInsensitive);
        sqlite3_reset(stmt);
        if (!integer)
            break;
    }
    sqlite3_finalize(stmt);
    return integer;
}

// Reads an identifier from two neighbouring columns, the creator first and the number after it.
// The statement must be standing on a row.
std::optional<UIID> QKsqlite3_columnIntegerIdee(sqlite3_stmt* stmt, int firstColumn)
{
    // The stored types are checked first, since sqlite3_column_int64 would turn NULL or text into
    // a number such as 0 without complaint.
    if (sqlite3_column_type(stmt, firstColumn) != SQLITE_INTEGER
        || sqlite3_column_type(stmt, firstColumn + 1) != SQLITE_INTEGER)
        return std::nullopt;
    const int64_t creator = sqlite3_column_int64(stmt, firstColumn);
    const int64_t number = sqlite3_column_int64(stmt, firstColumn + 1);
    // A value that changes when narrowed does not fit 32 bits: 4294967297 would become 1 and name
    // another record.
    if (creator != static_cast<int32_t>(creator) || number != static_cast<int32_t>(number))
        return std::nullopt;
    return UIID { static_cast<int32_t>(creator), static_cast<int32_t>(number) };
}

// Compares names exactly, including case, and answers the leftmost column when several share the
// name. A null statement or name gives QKNotFound.
int64_t QKsqlite3_columnIndexNamed(sqlite3_stmt* stmt, const char* name)
{
    if (!stmt || !name)
        return QKNotFound;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* columnName = sqlite3_column_name(stmt, i);
        if (columnName && std::strcmp(columnName, name) == 0)
            return i;
    }
    return QKNotFound;
}

void QKsqlite3_logCallback(void*, int code, const char* message)
{
    // The skipped code is SQLite's notice that a query built an automatic index, which is no
    // error.
    if (!message || code == (SQLITE_WARNING | (1 << 8)))
        return;
    QKLog(QStringLiteral("SQLite3 error:  %1\n%2").arg(code).arg(text(message)));
}

void QKsqlite3_installLogCallback()
{
    // SQLite accepts this setting only before it is initialized, so the call must come before the
    // first connection is opened.
    sqlite3_config(SQLITE_CONFIG_LOG, QKsqlite3_logCallback, nullptr);
}

// A callback for sqlite3_exec that gathers a result by column: the outer list has one entry per
// column, each holding that column's texts in row order. Returning 0 lets the query go on; another
// value would abort it.
int QKsqlite3_appendColumnTextsCallback(void* lists, int columnCount, char** texts, char**)
{
    auto* columns = static_cast<QList<QStringList>*>(lists);
    if (!columns)
        return 0;
    while (columns->size() < columnCount)
        columns->append(QStringList());
    // A NULL value is appended as a null string rather than skipped, so that the same index means
    // the same row in each column.
    for (int i = 0; i < columnCount; ++i)
        (*columns)[i].append(text(texts ? texts[i] : nullptr));
    return 0;
}

QString QKsqlite3_errorDetails(sqlite3* db, const char* sql)
{
    return statementDetails(sql, db ? sqlite3_errmsg(db) : nullptr);
}

void QKsqlite3_addErrorNamed(const char* errorName, sqlite3* db, const char* sql)
{
    QKErrors::addErrorNamedDetails(QString::fromLatin1(errorName), QKsqlite3_errorDetails(db, sql));
}

// QKStatement

QKStatement::QKStatement(QKStatement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_kept(other.m_kept)
    , m_bindFailure(other.m_bindFailure)
    , m_bindFailureMessage(std::move(other.m_bindFailureMessage))
{
    // The source is left without a statement, so its finalize() has nothing to give back and the
    // statement keeps one owner.
    other.m_db = nullptr;
    other.m_stmt = nullptr;
    other.m_kept = false;
    other.m_bindFailure = SQLITE_OK;
}

QKStatement& QKStatement::operator=(QKStatement&& other) noexcept
{
    // Moving an object onto itself must not reach finalize(), which would drop the very statement
    // to be kept.
    if (this != &other) {
        // The statement held so far is given back or finalized before its pointer is overwritten;
        // otherwise it would leak or stay lent.
        finalize();
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_kept = other.m_kept;
        m_bindFailure = other.m_bindFailure;
        m_bindFailureMessage = std::move(other.m_bindFailureMessage);
        other.m_db = nullptr;
        other.m_stmt = nullptr;
        other.m_kept = false;
        other.m_bindFailure = SQLITE_OK;
    }
    return *this;
}

// Prepares a statement that this object owns alone, after letting go of the one before, so an
// object can be used again for other SQL. Only the first statement in the text is prepared.
bool QKStatement::prepare(sqlite3* db, const char* sql)
{
    finalize();
    m_db = db;
    if (!db) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToPrepareDatabaseStatement"), statementDetails(sql, "no database"));
        return false;
    }
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        QKsqlite3_addErrorNamed("unableToPrepareDatabaseStatement", db, sql);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }
    return true;
}

// Each bind passes its result through here. Callers may ignore what a bind returns, because step()
// and stepDone() check the failure remembered here.
bool QKStatement::bound(int result)
{
    // Only the first failure is kept, with its message copied at once, as later calls on the
    // connection replace it.
    if (result != SQLITE_OK && m_bindFailure == SQLITE_OK) {
        m_bindFailure = result;
        m_bindFailureMessage = text(sqlite3_errmsg(m_db));
    }
    return result == SQLITE_OK;
}

// A parameter whose bind failed still holds its earlier value or NULL, and running the statement
// would store or look up that. The refusal is reported with the message saved at the bind.
bool QKStatement::refuseUnboundStep()
{
    if (m_bindFailure == SQLITE_OK)
        return false;
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToStepDatabaseStatement"),
        QStringLiteral("%1:  %2\n\n%3:  %4")
            .arg(word("Statement"), text(sqlite3_sql(m_stmt)), word("Error"), m_bindFailureMessage));
    return true;
}

// Without a statement the answer is SQLITE_MISUSE, with no new report, since a failed prepare has
// already made one. After a failed bind the answer is that bind's code.
int QKStatement::step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    if (refuseUnboundStep())
        return m_bindFailure;
    const int result = sqlite3_step(m_stmt);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", m_db, sqlite3_sql(m_stmt));
    return result;
}

// For statements that yield no rows, such as INSERT or UPDATE: only SQLITE_DONE counts as success,
// and a returned row is reported like an error.
bool QKStatement::stepDone()
{
    if (!m_stmt)
        return false;
    if (refuseUnboundStep())
        return false;
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_DONE)
        return true;
    QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", m_db, sqlite3_sql(m_stmt));
    return false;
}

// Makes the statement ready for the next record. sqlite3_reset alone keeps the bound values, so a
// parameter skipped next time would repeat the last record's value. The remembered bind failure
// goes too, or the next step would be refused.
void QKStatement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_bindFailure = SQLITE_OK;
    m_bindFailureMessage.clear();
}

// Borrows the connection's kept statement for this text, or prepares one and offers it to the
// table. Either way the statement arrives reset and without bindings.
bool QKStatement::prepareKept(sqlite3* db, const char* sql)
{
    finalize();
    if (db) {
        if (sqlite3_stmt* kept = borrowKeptStatement(db, sql)) {
            m_db = db;
            m_stmt = kept;
            m_kept = true;
            return true;
        }
    }
    if (!prepare(db, sql))
        return false;
    // False when the text is kept already and on loan; this copy then belongs to the object and
    // finalize() destroys it.
    m_kept = keepStatement(db, sql, m_stmt);
    return true;
}

// Ends the object's hold on its statement, and does nothing to SQLite when there is none, so it
// can be called repeatedly. m_kept decides whether the statement returns to the table or is
// destroyed.
void QKStatement::finalize()
{
    if (m_stmt && m_kept)
        giveBackKeptStatement(m_db, m_stmt);
    else if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_kept = false;
    m_bindFailure = SQLITE_OK;
    m_bindFailureMessage.clear();
}

bool QKStatement::bindInt(int index, int64_t value)
{
    return m_stmt && bound(sqlite3_bind_int64(m_stmt, index, value));
}

bool QKStatement::bindDouble(int index, double value)
{
    return m_stmt && bound(sqlite3_bind_double(m_stmt, index, value));
}

bool QKStatement::bindText(int index, const QString& value)
{
    if (!m_stmt)
        return false;
    // A null string is stored as NULL, while an empty one that is not null is stored as empty
    // text.
    if (value.isNull())
        return bound(sqlite3_bind_null(m_stmt, index));
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the UTF-8 buffer is gone when this
    // method returns. Passing the length keeps text after an embedded zero character.
    return bound(sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
}

bool QKStatement::bindBlob(int index, const QByteArray& value)
{
    if (!m_stmt)
        return false;
    if (value.isNull())
        return bound(sqlite3_bind_null(m_stmt, index));
    return bound(sqlite3_bind_blob(m_stmt, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

bool QKStatement::bindNull(int index)
{
    return m_stmt && bound(sqlite3_bind_null(m_stmt, index));
}

QString QKStatement::columnText(int index) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    if (!bytes)
        return QString();
    // The byte count is asked for after the text, because fetching the text may convert the value
    // and change its size.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, index));
}

QByteArray QKStatement::columnBlob(int index) const
{
    const void* bytes = sqlite3_column_blob(m_stmt, index);
    const int size = sqlite3_column_bytes(m_stmt, index);
    // SQLite gives a null pointer for an empty blob, so an empty blob and NULL both come back as a
    // null array; binding that again stores NULL.
    if (!bytes || size <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(bytes), size);
}

// QKSavepoint

QKSavepoint::QKSavepoint(sqlite3* db, const char* name)
    : m_db(db)
    , m_name(name ? name : "")
{
    if (!db || !isValidSavepointName(name)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToExecDatabaseStatement"),
            statementDetails("SAVEPOINT", "invalid database or savepoint name"));
        return;
    }
    // Autocommit is on only outside a transaction, so this tells whether the savepoint begins one.
    // It must be read before SAVEPOINT runs, which turns autocommit off.
    m_outermost = sqlite3_get_autocommit(db) != 0;
    const QByteArray sql = "SAVEPOINT " + m_name;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", db, sql.constData());
        return;
    }
    // Set only after SAVEPOINT has succeeded, so that the other methods leave alone a savepoint
    // that does not exist.
    m_open = true;
}

QKSavepoint::~QKSavepoint()
{
    // Leaving the scope without a release, by an early return or an exception, undoes the work.
    if (m_open)
        rollback();
}

// Keeps the work. For an outermost savepoint this is the commit, which can fail; the work is then
// rolled back, so false means that nothing was kept. m_open stays set until then, because
// rollback() does nothing once it is cleared.
bool QKSavepoint::release()
{
    if (!m_open)
        return false;
    const QByteArray sql = "RELEASE " + m_name;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", m_db, sql.constData());
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void QKSavepoint::rollback()
{
    if (!m_open)
        return;
    // Cleared before any SQL runs, so a second call, such as the one from the destructor, does
    // nothing even if the statements below fail.
    m_open = false;
    // The database may have undone the whole transaction itself already (a full disk, an I/O error): the savepoint
    // went with it, and its cause is what was reported; "no such savepoint" after it would only bury that cause.
    if (sqlite3_get_autocommit(m_db)) {
        QKLog(QStringLiteral("The savepoint %1 ended with its transaction, which the database rolled back.")
                  .arg(QString::fromLatin1(m_name)));
        return;
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint in place; the RELEASE after it
    // removes it.
    const QByteArray rollbackSql = "ROLLBACK TO " + m_name;
    if (sqlite3_exec(m_db, rollbackSql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", m_db, rollbackSql.constData());
    const QByteArray releaseSql = "RELEASE " + m_name;
    if (sqlite3_exec(m_db, releaseSql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", m_db, releaseSql.constData());
    // Releasing the outermost savepoint commits, and a commit can fail on a damaged file; the transaction this
    // savepoint began must not outlive it, or every later write would silently join it.
    if (m_outermost && !sqlite3_get_autocommit(m_db)
        && sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", m_db, "ROLLBACK");
}

// Ends the savepoint according to the outcome of the work; true means both that the work succeeded
// and that its release did.
bool QKSavepoint::finish(bool ok)
{
    if (ok)
        return release();
    rollback();
    return false;
}

// Runs the work inside a savepoint and keeps its changes only if it returns true. When the
// savepoint cannot be opened, the work is not run at all, as its writes could not be undone
// together. If the work throws, the savepoint's destructor rolls back.
bool QKWithSavepoint(sqlite3* db, const char* name, const std::function<bool()>& work)
{
    QKSavepoint savepoint(db, name);
    if (!savepoint.isOpen())
        return false;
    return savepoint.finish(work());
}
