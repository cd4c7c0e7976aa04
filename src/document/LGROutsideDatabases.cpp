/*
 * Strips a document database of the triggers, views and indexes that the document schema does not
 * define. checkAndCleanDatabaseAtPath checks the file's integrity first, then cleanDatabaseAtPath
 * opens it for writing and runs removeForeignSchemaObjects inside one savepoint. What was dropped
 * or made again is gathered in a Cleaning, which goes to the log and decides whether the file
 * counts as changed. Extra tables are not looked for.
 */
#include "document/LGROutsideDatabases.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"

#include <QRegularExpression>

namespace {

// A name taken from the file, quoted for the DROP statement (names cannot be bound).
QByteArray quoted(const QString& name)
{
    QString text = name;
    // Doubling the quotes inside keeps them part of the name: a"b becomes "a""b".
    return (QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')).toUtf8();
}

// The stored form of an index definition, compared without regard to case, spacing and "IF NOT EXISTS" (which
// SQLite does not keep).
QString comparable(QString sql)
{
    static const QRegularExpression ifNotExists(
        QStringLiteral("\\bIF\\s+NOT\\s+EXISTS\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // The phrase goes first, since its pattern needs the spaces: CREATE INDEX IF NOT EXISTS a ON t
    // (b) ends as createindexaont(b).
    return sql.remove(ifNotExists).remove(space).toLower();
}

bool isOurIndex(const QString& name, const QString& sql)
{
    for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes()) {
        // The name alone is not enough: an index with a schema name but another definition counts
        // as foreign and is dropped.
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return comparable(index.createStatement) == comparable(sql);
    }
    return false;
}

struct SchemaObject {
    QString type, name, sql;
};

} // namespace

namespace LGROutsideDatabases {

QString Cleaning::description() const
{
    QStringList parts;
    if (!dropped.isEmpty())
        parts << QStringLiteral("dropped %1").arg(dropped.join(QStringLiteral(", ")));
    if (!remade.isEmpty())
        parts << QStringLiteral("made again, empty: %1").arg(remade.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

std::optional<Cleaning> removeForeignSchemaObjects(sqlite3* db)
{
    QList<SchemaObject> objects;
    {
        // The ! makes the underscore literal, so only SQLite's own names such as
        // sqlite_autoindex_t_1 are left out. The block ends the SELECT before any DROP, which
        // SQLite can refuse while a read is still running.
        QKStatement select(db,
            "SELECT type,name,sql FROM main.sqlite_master WHERE type IN ('trigger','view','index') "
            "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
        if (!select.isValid())
            return std::nullopt;
        int result;
        while ((result = select.step()) == SQLITE_ROW)
            objects.append({ select.columnText(0), select.columnText(1), select.columnText(2) });
        // Any other end means the list may be incomplete.
        if (result != SQLITE_DONE)
            return std::nullopt;
    }
    Cleaning cleaning;
    QStringList views;
    // Triggers first: dropping a table or view takes its triggers with it, which would leave them unlogged.
    for (const char* type : { "trigger", "view", "index" }) {
        for (const SchemaObject& object : std::as_const(objects)) {
            if (object.type != QLatin1String(type)
                || (object.type == QLatin1String("index") && isOurIndex(object.name, object.sql)))
                continue;
            const QByteArray sql = "DROP " + object.type.toUpper().toUtf8() + " IF EXISTS main." + quoted(object.name);
            if (QKsqlite3_exec_andAddError(db, sql.constData()) != SQLITE_OK)
                return std::nullopt;
            cleaning.dropped << QStringLiteral("%1 %2").arg(object.type, object.name);
            if (object.type == QLatin1String("view"))
                views << object.name;
        }
    }
    // A table of ours that a view stood in for comes back empty: a document without it could not be saved.
    for (const LGRDocumentSchemaTable& table : LGRDocumentSchema::tables()) {
        // Tables and views share one set of names in SQLite, so a view with this name means the
        // table was not there. Names are compared without case, as SQLite does.
        bool wasView = false;
        for (const QString& view : std::as_const(views))
            wasView = wasView || view.compare(table.name, Qt::CaseInsensitive) == 0;
        if (!wasView)
            continue;
        if (QKsqlite3_exec_andAddError(db, table.createStatement().toUtf8().constData()) != SQLITE_OK)
            return std::nullopt;
        cleaning.remade << table.name;
    }
    return cleaning;
}

bool cleanDatabaseAtPath(const QString& path, bool* changed)
{
    if (changed)
        *changed = false;
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return false;
    std::optional<Cleaning> cleaning;
    const bool cleaned = QKWithSavepoint(db, "removeForeignSchemaObjects", [&] {
        cleaning = removeForeignSchemaObjects(db);
        return cleaning.has_value();
    });
    // Closed after a failed cleaning too; a close that fails makes the whole call fail.
    const bool closed = QKsqlite3_close_andAddError(db) == SQLITE_OK;
    if (!cleaned || !closed || !cleaning)
        return false;
    if (!cleaning->isEmpty()) {
        QKLog(QStringLiteral("Cleaned %1 of what the schema does not define: %2").arg(path, cleaning->description()));
        if (changed)
            *changed = true;
    }
    return true;
}

bool checkAndCleanDatabaseAtPath(const QString& path, bool* changed)
{
    if (changed)
        *changed = false;
    // The && keeps a file that fails the check from being opened for writing.
    return QKsqlite3_integrityCheckFile_andAddError(path) && cleanDatabaseAtPath(path, changed);
}

} // namespace LGROutsideDatabases
