/*
 * Rebuilds a damaged document database from the rows that can still be read. The file's own table
 * and index definitions are replayed under an authorizer into a fresh temporary database, which is
 * then attached to the damaged connection so that rows are copied table by table. Required tables
 * must copy in full, while optional ones may fail and are reported. Only after the fresh file has
 * been reindexed and closed does it replace the damaged one, so a failure before that leaves the
 * old file at its path.
 */
#include "document/LGRRepairDatabase.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString word(const char* english)
{
    return QCoreApplication::translate("LGRRepairDatabase", english);
}

QString uniqueString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool containsIgnoringCase(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Inside a quoted SQL identifier a double quote is written twice: a"b becomes "a""b".
QByteArray quotedIdentifier(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

// What the replay of one definition may do in the fresh database: create the expected table or an index on it, and
// the bookkeeping of the schema table that goes with that. Anything else a definition asks for (functions, reads of
// other tables, attaching, pragmas) is refused.
struct ReplayGuard {
    QString table;
};

// SQLite passes null for the arguments an action doesn't use; null matches no name.
bool sameName(const char* name, const QString& expected)
{
    return name && QString::fromUtf8(name).compare(expected, Qt::CaseInsensitive) == 0;
}

// SQLite calls this while it compiles a statement, so a denial makes the compilation fail before
// that statement has run.
int replayAuthorizer(void* context, int action, const char* first, const char* second, const char*, const char*)
{
    const auto* guard = static_cast<const ReplayGuard*>(context);
    const bool schemaTable = sameName(first, QStringLiteral("sqlite_master"));
    switch (action) {
    case SQLITE_CREATE_TABLE:
        return sameName(first, guard->table) ? SQLITE_OK : SQLITE_DENY;
    // For an index the first argument is the index's own name and the second is the table it is
    // on.
    case SQLITE_CREATE_INDEX:
        return sameName(second, guard->table) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        return schemaTable ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
        return schemaTable || sameName(first, guard->table) ? SQLITE_OK : SQLITE_DENY;
    // SQLite also asks for this while compiling CREATE INDEX, to fill the new index.
    case SQLITE_REINDEX:
        return SQLITE_OK;
    // SQLITE_SELECT ends up here too, so a CREATE TABLE ... AS SELECT is refused.
    default:
        return SQLITE_DENY;
    }
}

// Copies the definitions of our own tables and indexes from source into destination. false when the source's schema
// could not be read to its end.
bool replayOwnSchema(sqlite3* source, sqlite3* destination)
{
    // The comparison type='index' is 0 for tables and 1 for indexes, so every table is made before
    // an index needs it. Rows without SQL are the automatic indexes of UNIQUE and PRIMARY KEY,
    // which come back with their table.
    QKStatement statement(source,
        "SELECT type,name,tbl_name,sql FROM sqlite_master WHERE type IN ('table','index') AND sql IS NOT NULL "
        "ORDER BY type='index',rowid");
    if (!statement.isValid())
        return false;
    int result;
    while ((result = statement.step()) == SQLITE_ROW) {
        const QString type = statement.columnText(0);
        const QString name = statement.columnText(1);
        const QString table = LGRDocumentSchema::ownTableName(statement.columnText(2));
        // An index is judged by the table it is on, whatever its own name. A table row must also
        // agree with itself: its name and tbl_name have to match.
        if (table.isEmpty() || (type == QLatin1String("table") && table.compare(name, Qt::CaseInsensitive) != 0)) {
            QKLog(QStringLiteral("Leaving out %1 %2, which isn't part of an accounts document.").arg(type, name));
            continue;
        }
        ReplayGuard guard { table };
        // The authorizer holds a pointer to this turn's guard, so it is taken off again before the
        // guard goes out of scope.
        sqlite3_set_authorizer(destination, replayAuthorizer, &guard);
        const QByteArray sql = statement.columnText(3).toUtf8();
        // A definition that fails is only logged. Without an index the rows can still be copied,
        // but a required table left out here makes its copy in rebuild() fail.
        if (QKsqlite3_exec(destination, sql.constData()) != SQLITE_OK)
            QKLog(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(destination))));
        sqlite3_set_authorizer(destination, nullptr, nullptr);
    }
    return result == SQLITE_DONE;
}

// Our own spelling of every table of ours that the file has, in the order of their names.
std::optional<QStringList> ownTablesOf(sqlite3* db)
{
    static const char* sql = "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name";
    QKStatement statement(db, sql);
    if (!statement.isValid())
        return std::nullopt;
    QStringList names;
    int result;
    while ((result = statement.step()) == SQLITE_ROW) {
        const QString own = LGRDocumentSchema::ownTableName(statement.columnText(0));
        if (!own.isEmpty() && !names.contains(own))
            names.append(own);
    }
    // A list cut short by a read error would silently lose the tables after it, so it counts as a
    // failure.
    if (result != SQLITE_DONE)
        return std::nullopt;
    return names;
}

// Runs on the damaged connection, where the fresh file is attached as repairedDatabase. SELECT *
// pairs columns by position, which holds because the fresh table was made from the file's own
// definition.
QByteArray salvageStatement(const QString& table)
{
    const QByteArray name = quotedIdentifier(table);
    return "INSERT INTO repairedDatabase." + name + " SELECT * FROM main." + name;
}

bool execAndAddNamedError(sqlite3* db, const QByteArray& sql)
{
    if (QKsqlite3_exec(db, sql.constData()) == SQLITE_OK)
        return true;
    QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", db, sql.constData());
    return false;
}

QString copyDetails(const QString& source, const QString& destination, const QString& reason)
{
    return QKErrorController::detailsForCopyItemAt(source, destination, reason);
}

// sqlite3_close refuses while statements remain, so whatever is left is finalized first; asking
// for the statement after null gives the first one remaining each time. The caller's pointer is
// nulled, which makes a second call harmless.
void closeIfOpen(sqlite3*& db)
{
    if (!db)
        return;
    while (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(statement);
    QKsqlite3_close(db);
    db = nullptr;
}

// One attempt at one file. The handles and paths double as the list of what is left to clean up: a
// handle is nulled once its close has succeeded, and m_repairedPath is cleared once the rename
// has.
class Repair {
public:
    Repair(const QString& path, const LGRDatabaseRepairOptions& options)
        : m_path(path)
        , m_options(options)
    {
    }
    ~Repair()
    {
        closeIfOpen(m_damaged);
        closeIfOpen(m_fresh);
        // The temporary file goes after a success as well, since swap() installs a copy of it.
        if (!m_freshPath.isEmpty())
            QFile::remove(m_freshPath);
        if (!m_repairedPath.isEmpty() && QFileInfo::exists(m_repairedPath))
            QFile::remove(m_repairedPath);
    }

    LGRDatabaseRepairResult run()
    {
        QKLog(QStringLiteral("Attempting to repair database:  %1").arg(m_path));
        logList("Skipping tables:", m_options.skipTables);
        logList("Optional tables:", m_options.optionalTables);
        m_result.succeeded = rebuild() && swap();
        return m_result;
    }

private:
    static void logList(const char* heading, const QStringList& names)
    {
        if (names.isEmpty())
            return;
        QKLog(QString::fromLatin1(heading));
        for (const QString& name : names)
            QKLog(QStringLiteral("\t%1").arg(name));
    }

    bool rebuild()
    {
        // Nothing below writes to the damaged file's own tables, but an attached database takes
        // its open mode from this connection, and the salvaged rows are written through it.
        if (QKsqlite3_openUntrusted_andAddError(m_path, &m_damaged, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            return false;
        const QString folder = QKTemporaryDirectory();
        if (folder.isEmpty()) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToConfigureNewDatabase"),
                QStringLiteral("%1:  %2").arg(word("Database"), m_path));
            return false;
        }
        m_freshPath = folder + QLatin1Char('/') + uniqueString();
        if (QKsqlite3_openUntrusted_andAddError(
                m_freshPath, &m_fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE)
            != SQLITE_OK)
            return false;
        if (!replayOwnSchema(m_damaged, m_fresh)) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToConfigureNewDatabase"),
                QStringLiteral("%1:  %2").arg(word("Database"), m_freshPath));
            return false;
        }
        const int closed = QKsqlite3_close_andAddError(m_fresh);
        if (closed != SQLITE_OK)
            return false;
        // Nulled only after a successful close; otherwise the destructor still has the handle to
        // close.
        m_fresh = nullptr;

        const auto tables = ownTablesOf(m_damaged);
        if (!tables)
            return false;
        QStringList kept;
        // With tables A, B and C, "b" skipped and "C" optional, only A is kept. The replay doesn't
        // look at these options, so a skipped table still exists in the repaired file, empty.
        for (const QString& table : *tables) {
            if (!containsIgnoringCase(m_options.skipTables, table)
                && !containsIgnoringCase(m_options.optionalTables, table))
                kept.append(table);
        }

        {
            // The path is bound as a value, so quotes in it need no escaping. The block ends the
            // statement before the copying starts.
            static const char* attach = "ATTACH DATABASE ? AS repairedDatabase";
            QKStatement statement(m_damaged, attach);
            if (!statement.isValid() || !statement.bindText(1, m_freshPath) || !statement.stepDone())
                return false;
        }
        for (const QString& table : kept) {
            QKLog(QStringLiteral("Salvaging:  %1").arg(table));
            if (!execAndAddNamedError(m_damaged, salvageStatement(table)))
                return false;
        }
        for (const QString& requested : m_options.optionalTables) {
            QKLog(QStringLiteral("Salvaging (optional):  %1").arg(requested));
            const QString table = LGRDocumentSchema::ownTableName(requested);
            // An exact comparison is enough, as both sides have the schema's spelling. An unknown
            // name gives an empty string, which ownTablesOf() leaves out of its list.
            const bool present = tables->contains(table);
            QString message = present ? QString() : QStringLiteral("no such table: %1").arg(requested);
            if (present) {
                // Skipping wins when a table is in both lists, and it isn't reported as a skipped
                // optional table.
                if (containsIgnoringCase(m_options.skipTables, table))
                    continue;
                const QByteArray sql = salvageStatement(table);
                // Executed directly rather than through execAndAddNamedError(), so that an
                // optional table's failure is logged without becoming an error of the repair.
                if (QKsqlite3_exec(m_damaged, sql.constData()) == SQLITE_OK) {
                    QKLog(QStringLiteral("Successfully salvaged %1").arg(requested));
                    continue;
                }
                // Read before the DELETE below, which would replace the connection's last error.
                message = QString::fromUtf8(sqlite3_errmsg(m_damaged));
                // A half-copied table would leave some of its rows; what was copied of it goes again.
                const QByteArray clear = "DELETE FROM repairedDatabase." + quotedIdentifier(table);
                if (!execAndAddNamedError(m_damaged, clear))
                    return false;
            }
            QKLog(QStringLiteral("Tried to salvage %1 but it didn't work out.  Sorry!\n\nError:  %2")
                      .arg(requested, message));
            // Holds the caller's spelling, for tables the file lacks as well as for those that
            // failed to copy.
            m_result.skippedOptionalTables.append(requested);
        }
        if (!execAndAddNamedError(m_damaged, "DETACH DATABASE repairedDatabase"))
            return false;
        if (QKsqlite3_close_andAddError(m_damaged) != SQLITE_OK)
            return false;
        m_damaged = nullptr;

        if (QKsqlite3_openUntrusted_andAddError(m_freshPath, &m_fresh, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            return false;
        // Writes every index again from the copied rows; a failure here still comes before the
        // damaged file is replaced.
        if (!execAndAddNamedError(m_fresh, "REINDEX"))
            return false;
        if (QKsqlite3_close_andAddError(m_fresh) != SQLITE_OK)
            return false;
        m_fresh = nullptr;
        return true;
    }

    // The fresh file is copied beside the damaged one and renamed over it: rename(2) replaces in one step, so the
    // damaged file stays in place until its replacement is complete.
    bool swap()
    {
        const QFileInfo info(m_path);
        const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        const QString extension = info.suffix();
        const QString unique = uniqueString();
        // For "/a/b.c.db" this gives "/a/b.c.<unique>.repaired.db". The copy stays in the same
        // folder because rename(2) can't cross file systems. The member is set before the copying,
        // so the destructor also removes a partial copy.
        m_repairedPath = QStringLiteral("%1.%2.repaired.%3").arg(base, unique, extension);
        QKError error;
        if (!QKNSFileManagerAdditions::moreCompatibleCopyItemAtPathToPath(m_freshPath, m_repairedPath, &error)) {
            QKLog(error.description());
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                copyDetails(m_freshPath, m_repairedPath, error.localizedDescription));
            return false;
        }
        // Done while the copy still has its own name, so that the file arrives at m_path with the
        // old one's permissions. The result isn't looked at: failing here doesn't stop the swap.
        QFile::setPermissions(m_repairedPath, QFile::permissions(m_path));
        if (std::rename(QFile::encodeName(m_repairedPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
            // Kept at once, because the calls below may change errno.
            const int number = errno;
            QKLog(QStringLiteral("Unable to move %1 to %2 (%3)")
                      .arg(m_repairedPath, m_path, QString::fromLocal8Bit(std::strerror(number))));
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
                copyDetails(m_repairedPath, m_path, QString::fromLocal8Bit(std::strerror(number))));
            return false;
        }
        // The file now lives at m_path; an empty path leaves the destructor nothing to remove
        // here.
        m_repairedPath.clear();
        return true;
    }

    QString m_path;
    LGRDatabaseRepairOptions m_options;
    LGRDatabaseRepairResult m_result;
    sqlite3* m_damaged = nullptr;
    sqlite3* m_fresh = nullptr;
    QString m_freshPath;
    QString m_repairedPath;
};

} // namespace

LGRDatabaseRepairResult LGRRepairDatabase(const QString& path, const LGRDatabaseRepairOptions& options)
{
    QKInvisibleErrorScope invisible;
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("repairingDatabase"));
    // The temporary Repair is destroyed at the end of this statement, so its cleanup is finished
    // before the error scope ends.
    LGRDatabaseRepairResult result = Repair(path, options).run();
    QKErrors::endErrorScope(scope);
    return result;
}

// The same repair for callers that pass options by key. An absent key gives an empty list, so with
// an empty map every table of ours in the file is required.
QVariantMap LGRRepairDatabase(const QString& path, const QVariantMap& options)
{
    LGRDatabaseRepairOptions parsed;
    parsed.skipTables = options.value(k_QKsqlite3_DatabaseRepair_SkipTables).toStringList();
    parsed.optionalTables = options.value(k_QKsqlite3_DatabaseRepair_OptionalTables).toStringList();
    const LGRDatabaseRepairResult result = LGRRepairDatabase(path, parsed);
    return {
        { k_QKsqlite3_DatabaseRepair_Succeeded, result.succeeded },
        { k_QKsqlite3_DatabaseRepair_SkippedOptionalTables, result.skippedOptionalTables },
    };
}
