// What a database from outside keeps of its schema once it is cleaned for installing: our tables and the indexes of
// the schema's own list, nothing else.

#include "document/LGRDocumentSchema.h"
#include "document/LGROutsideDatabases.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QStringList texts(const QString& path, const char* sql)
{
    QStringList result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QKStatement statement(db, sql);
        while (statement.step() == SQLITE_ROW)
            result.append(statement.columnText(0));
    }
    sqlite3_close(db);
    return result;
}

void exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

} // namespace

// Triggers, views (one standing in for a required table, one for an optional one), an index of the file's own and
// one of ours given another definition all go, each named in the log; the tables that views stood in for come back
// empty, and every index on the schema's list that the file defines as we do stays.
TEST(OutsideDatabases, EverythingTheSchemaDoesNotDefineGoesAndOurIndexesStay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("received.db"));
    ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
    // The redefined index is one on a table no view stands in for below.
    const auto& schemaIndexes = LGRDocumentSchema::indexes();
    const auto onATableThatStays = std::find_if(schemaIndexes.begin(), schemaIndexes.end(),
        [](const LGRDocumentSchemaIndex& index) { return index.table != "entries" && index.table != "modifications"; });
    ASSERT_NE(onATableThatStays, schemaIndexes.end());
    const LGRDocumentSchemaIndex& redefined = *onATableThatStays;
    const LGRDocumentSchemaTable* indexed = LGRDocumentSchema::tableNamed(redefined.table);
    ASSERT_NE(indexed, nullptr);
    exec(path,
        QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON general BEGIN DELETE FROM entries; END;"
                       "CREATE TRIGGER \"odd \"\"name\" AFTER INSERT ON entries BEGIN DELETE FROM accounts; END;"
                       "DROP TABLE modifications; CREATE VIEW modifications AS WITH RECURSIVE r(x) AS (SELECT 1 UNION "
                       "ALL SELECT x + 1 FROM r) SELECT 'loop' AS clientID, x AS modifiedDate FROM r;"
                       "ALTER TABLE entries RENAME TO stored; CREATE VIEW entries AS SELECT * FROM stored;"
                       "CREATE VIEW extra AS SELECT 1;"
                       "CREATE INDEX mine ON accounts(name);"
                       "DROP INDEX %1; CREATE INDEX %1 ON %2(%3) WHERE 0")
            .arg(redefined.name, redefined.table, indexed->columns.first().name)
            .toUtf8()
            .constData());
    QStringList log;
    QKLogSetSink([&](const QString& line) { log << line; });
    bool changed = false;
    const bool cleaned = LGROutsideDatabases::checkAndCleanDatabaseAtPath(path, &changed);
    QKLogSetSink(nullptr);
    ASSERT_TRUE(cleaned) << QKErrors::actualErrors().size();
    EXPECT_TRUE(changed);

    EXPECT_EQ(
        texts(path, "SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('trigger','view')"), QStringList());
    QStringList indexes = texts(path, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
    indexes.sort();
    QStringList ours;
    for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes())
        if (index.name != redefined.name && index.table != "entries")
            ours << index.name;
    ours.sort();
    EXPECT_EQ(indexes, ours) << "the redefined index, and those of a table a view stood in for, go until the opening "
                                "makes them again";
    for (const char* table : { "entries", "modifications" })
        EXPECT_EQ(texts(path,
                      (QByteArray("SELECT type || ' ' || (SELECT count(*) FROM ") + table
                          + ") FROM sqlite_master WHERE name='" + table + "'")
                          .constData()),
            QStringList { QStringLiteral("table 0") })
            << table;
    EXPECT_EQ(texts(path, "SELECT count(*) FROM stored"), QStringList { QStringLiteral("0") }) << "a table stays";

    log = log.filter(QStringLiteral("Cleaned"));
    ASSERT_EQ(log.size(), 1);
    for (const QString& named :
        { QStringLiteral("trigger wipe"), QStringLiteral("trigger odd \"name"), QStringLiteral("view modifications"),
            QStringLiteral("view entries"), QStringLiteral("view extra"), QStringLiteral("index mine"),
            QStringLiteral("index ") + redefined.name, QStringLiteral("made again, empty: entries, modifications") })
        EXPECT_TRUE(log.first().contains(named)) << named.toStdString() << "\n" << log.first().toStdString();

    // Clean already: nothing to do, nothing logged.
    log.clear();
    QKLogSetSink([&](const QString& line) { log << line; });
    EXPECT_TRUE(LGROutsideDatabases::checkAndCleanDatabaseAtPath(path, &changed));
    QKLogSetSink(nullptr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(log.filter(QStringLiteral("Cleaned")), QStringList());
}
