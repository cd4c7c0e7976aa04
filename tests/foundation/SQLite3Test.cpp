/*
 * Runs the SQLite helpers against real databases, mostly files in a temporary folder: savepoints,
 * error reporting, integrity checks, data versions, schema copying, logging, the opener for files
 * from outside and statements kept for reuse. The fixture gives its tests a fresh file with one
 * row and a trigger that refuses a chosen name. Several tests judge a write through a second
 * connection, which sees committed data alone. Reported errors and the log sink are shared by the
 * whole process, so tests clear the errors and take their sink off before the variables it
 * captures are gone.
 */
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>

namespace {

class SQLite3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = (dir.path() + "/test.db").toUtf8();
        ASSERT_EQ(
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        // RAISE(ABORT) undoes the refused statement but leaves an open transaction open, so a test
        // that inserts 'bad' shows whether the savepoint code does the rest of the rollback. The
        // trigger comes after the first row and tests start with exactly one row, 'kept'.
        ASSERT_EQ(sqlite3_exec(db,
                      "CREATE TABLE items (name TEXT, amount REAL);"
                      "INSERT INTO items VALUES ('kept', 1.5);"
                      "CREATE TRIGGER refuse BEFORE INSERT ON items WHEN NEW.name = 'bad' "
                      "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END;",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        // The error list outlives a single test; entries left by an earlier one would upset the
        // checks for no errors or for an exact number of them.
        QKErrors::removeAllErrors();
    }
    void TearDown() override
    {
        // A null handle is fine here: sqlite3_close does nothing with it.
        sqlite3_close(db);
        QKErrors::removeAllErrors();
    }

    // Counts the rows another connection can see, so work still inside an open transaction on db
    // is not included. Gives -1 when the table cannot be read, which no expected count matches.
    int rowCountFromSecondConnection()
    {
        sqlite3* other = nullptr;
        sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READONLY, nullptr);
        QKStatement count(other, "SELECT count(*) FROM items");
        const int rows = count.step() == SQLITE_ROW ? static_cast<int>(count.columnInt(0)) : -1;
        // Must come before the close: sqlite3_close refuses with SQLITE_BUSY while a statement of
        // the connection is unfinalized.
        count.finalize();
        sqlite3_close(other);
        return rows;
    }

    // Removes the folder when the fixture is destroyed, which is after TearDown has closed the
    // database in it.
    QTemporaryDir dir;
    QByteArray path;
    sqlite3* db = nullptr;
};

} // namespace

TEST_F(SQLite3Test, FailedWriteInsideSavepointLeavesDatabaseAsBeforeAndNoTransactionOpen)
{
    // The lambda's result decides the outcome. 'good' goes in, 'bad' is refused, the lambda
    // returns false, and 'good' must be undone with it.
    const bool ok = QKWithSavepoint(db, "writeToSQLite3", [&] {
        QKStatement insert(db, "INSERT INTO items (name, amount) VALUES (?, ?)");
        insert.bindText(1, "good");
        insert.bindDouble(2, 2.0);
        if (!insert.stepDone())
            return false;
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert.reset();
        insert.bindText(1, "bad");
        insert.bindDouble(2, 3.0);
        return insert.stepDone();
    });
    EXPECT_FALSE(ok);
    // ROLLBACK TO alone keeps the savepoint, and the transaction it began, open; autocommit comes
    // back only once the savepoint is released too.
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    EXPECT_EQ(rowCountFromSecondConnection(), 1);

    const QKErrorItems errors = QKErrors::actualErrors();
    // One entry, from the failing step: neither the rollback nor QKWithSavepoint may add another.
    // Fatal on a mismatch, since the lines below index the list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0]->name(), "unableToStepDatabaseStatement");
    EXPECT_TRUE(errors[0]->details().contains("INSERT INTO items (name, amount) VALUES (?, ?)"));
    EXPECT_TRUE(errors[0]->details().contains("refused by trigger"));
}

TEST_F(SQLite3Test, SuccessfulWriteIsReleasedAndNestedSavepointsRollBackOnlyTheirOwnWork)
{
    {
        QKSavepoint outer(db, "outerWrite");
        ASSERT_TRUE(outer.isOpen());
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO items VALUES ('a', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            QKSavepoint inner(db, "innerWrite");
            sqlite3_exec(db, "INSERT INTO items VALUES ('b', 1)", nullptr, nullptr, nullptr);
            // Goes out of scope unreleased: rolled back.
        }
        // Releasing the outermost savepoint commits. 'a' joins 'kept' and 'b' is gone, hence the 2
        // rows seen from outside.
        EXPECT_TRUE(outer.release());
    }
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    EXPECT_EQ(rowCountFromSecondConnection(), 2);
    // Dropping a savepoint unreleased is an ordinary way to roll back and reports nothing.
    EXPECT_FALSE(QKErrors::hasActualErrors());
}

TEST_F(SQLite3Test, SavepointRefusesNamesThatAreNotPlainIdentifiers)
{
    // A savepoint name cannot be bound as a parameter and has to stand in the SQL text, where this
    // one would end the statement and start a second.
    QKSavepoint bad(db, "x; DROP TABLE items");
    EXPECT_FALSE(bad.isOpen());
    EXPECT_TRUE(QKErrors::hasActualErrors());
    EXPECT_EQ(rowCountFromSecondConnection(), 1);
}

TEST_F(SQLite3Test, ReportingFormsAddErrorsOnlyForFailures)
{
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(QKsqlite3_prepare_v2_andAddError(db, "SELECT name FROM items", -1, &stmt), SQLITE_OK);
    // SQLITE_ROW and SQLITE_DONE are not SQLITE_OK, yet both mean success, so the reporting form
    // must not treat every nonzero code as an error.
    EXPECT_EQ(QKsqlite3_step_andAddError(stmt), SQLITE_ROW);
    EXPECT_EQ(QKsqlite3_step_andAddError(stmt), SQLITE_DONE);
    QKsqlite3_finalize(stmt);
    EXPECT_FALSE(QKErrors::hasActualErrors());

    // On failure SQLite sets stmt to null, so there is nothing to finalize afterwards.
    EXPECT_NE(QKsqlite3_prepare_v2_andAddError(db, "SELECT x FROM nowhere", -1, &stmt), SQLITE_OK);
    EXPECT_NE(QKsqlite3_exec_andAddError(db, "INSERT INTO items VALUES ('bad', 0)"), SQLITE_OK);
    const QKErrorItems errors = QKErrors::actualErrors();
    ASSERT_EQ(errors.size(), 2);
    // The newest error comes first: index 1 is the failed prepare, index 0 the later exec that the
    // trigger refused.
    EXPECT_EQ(errors[1]->title(), "Unable to prepare a database statement.");
    EXPECT_EQ(errors[1]->details(), "Statement:  SELECT x FROM nowhere\n\nError:  no such table: nowhere");
    EXPECT_EQ(errors[0]->title(), "Unable to process database data.");
}

TEST_F(SQLite3Test, IntegrityChecksAndColumnLookup)
{
    EXPECT_TRUE(QKsqlite3_integrityCheck(db));
    EXPECT_TRUE(QKsqlite3_integrityCheck(db, "main", true));
    EXPECT_FALSE(QKsqlite3_integrityCheck(db, "noSuchSchema"));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(QString::fromUtf8(path)));
    const QString missing = dir.path() + "/missing.db";
    EXPECT_FALSE(QKsqlite3_integrityCheckFile(missing));
    // The check must open the file without SQLITE_OPEN_CREATE; otherwise asking about a missing
    // file would leave an empty one behind.
    EXPECT_FALSE(QFile::exists(missing));

    QKStatement select(db, "SELECT name, amount AS code FROM items");
    // Columns count from 0 and go by their alias. The match is case-sensitive, unlike column names
    // within SQL, so "Code" is not found.
    EXPECT_EQ(QKsqlite3_columnIndexNamed(select, "code"), 1);
    EXPECT_EQ(QKsqlite3_columnIndexNamed(select, "Code"), QKNotFound);
}

TEST_F(SQLite3Test, DamagedFileFailsTheIntegrityCheck)
{
    // 2000 rows of 100 digits take at least 200,000 bytes, so the file reaches well past the bytes
    // overwritten below.
    sqlite3_exec(db,
        "CREATE TABLE big (t TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c "
        "WHERE x < 2000) INSERT INTO big SELECT printf('%0100d', x) FROM c;",
        nullptr, nullptr, nullptr);
    // Closed first so that the damage is done to a file no connection is using; the null keeps
    // TearDown from closing the handle twice if the assertion below ends the test early.
    sqlite3_close(db);
    db = nullptr;
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrites bytes 12288 to 16383, the fourth page when pages are 4096 bytes. The first page,
    // with the file header, stays whole, so the check has to look at the pages behind it.
    file.seek(4096 * 3);
    file.write(QByteArray(4096, '\x5a'));
    // Writes out what QFile still buffers; the check would otherwise read the undamaged page.
    file.close();
    EXPECT_FALSE(QKsqlite3_integrityCheckFile(QString::fromUtf8(path)));
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
}

// A merge passes over checking a file again while its data version stands still: it must move with every write of the
// connection itself, a schema change included, as the merge's connection is set up (exclusive, no journal), and
// only then.
TEST_F(SQLite3Test, DataVersionMovesWithEveryWriteOfTheConnectionItself)
{
    const QByteArray attached = (dir.path() + "/attached.db").toUtf8();
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(attached.constData(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(other, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    QKStatement attach(db, "ATTACH DATABASE ? AS other");
    attach.bindText(1, QString::fromUtf8(attached));
    ASSERT_TRUE(attach.stepDone());
    attach.finalize();
    ASSERT_EQ(sqlite3_exec(db,
                  "PRAGMA other.mmap_size = 1048576; PRAGMA other.LOCKING_MODE = EXCLUSIVE; PRAGMA other.JOURNAL_MODE "
                  "= OFF; PRAGMA other.SYNCHRONOUS = 0;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::optional<unsigned> version = QKsqlite3_dataVersion(db, "other");
    ASSERT_TRUE(version);
    // None of these writes to the attached file: a check, a read, a write to the main database
    // alone and a transaction that just reads.
    for (const char* sql : { "pragma other.integrity_check", "SELECT * FROM other.t",
             "INSERT INTO items VALUES ('x', 1)", "BEGIN; SELECT count(*) FROM other.t; END" }) {
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        EXPECT_EQ(QKsqlite3_dataVersion(db, "other"), version) << sql;
    }
    // Setting a column to itself still counts as a write. Each statement is compared with the
    // version after the one before it, so every single one has to move the number.
    for (const char* sql :
        { "UPDATE other.t SET a=a", "CREATE INDEX other.byA ON t(a)", "BEGIN; DELETE FROM other.t; END" }) {
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        const std::optional<unsigned> moved = QKsqlite3_dataVersion(db, "other");
        EXPECT_NE(moved, version) << sql;
        version = moved;
    }
    EXPECT_FALSE(QKsqlite3_dataVersion(db, "nosuchschema"));
}

TEST_F(SQLite3Test, CopySchemaSkipsWhatTheDestinationRefuses)
{
    // The PRIMARY KEY brings an automatic index, whose row in sqlite_master has NULL in place of
    // SQL, so the copy also meets an entry it cannot execute.
    sqlite3_exec(db, "CREATE INDEX itemsByName ON items(name); CREATE TABLE keyed (k TEXT PRIMARY KEY);", nullptr,
        nullptr, nullptr);
    sqlite3* destination = nullptr;
    sqlite3_open_v2(":memory:", &destination, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(destination, "CREATE TABLE keyed (other)", nullptr, nullptr, nullptr); // already there: skipped
    QStringList lines;
    QKLogSetSink([&](const QString& line) { lines << line; });
    // A refused object does not make the copy fail; the refusal is found in the log instead.
    EXPECT_TRUE(QKsqlite3_copySchema(db, destination));
    // The sink holds a reference to lines, so it has to go before lines does.
    QKLogSetSink(nullptr);
    EXPECT_TRUE(lines.join("\n").contains("already exists"));

    QList<QStringList> columns;
    QKsqlite3_exec(
        destination, "SELECT name FROM sqlite_master ORDER BY name", QKsqlite3_appendColumnTextsCallback, &columns);
    // The callback gathers texts by column, not by row: one selected column gives one list holding
    // all the names.
    ASSERT_EQ(columns.size(), 1);
    EXPECT_TRUE(columns[0].contains("itemsByName"));
    EXPECT_TRUE(columns[0].contains("items"));
    sqlite3_close(destination);
}

TEST(SQLite3Log, AutomaticIndexNoticesAreDropped)
{
    QStringList lines;
    QKLogSetSink([&](const QString& line) { lines << line; });
    // Of the three calls, the first is dropped as an automatic index notice and the second for its
    // null message; the third alone leaves a line.
    QKsqlite3_logCallback(nullptr, 284, "automatic index on x");
    QKsqlite3_logCallback(nullptr, 17, nullptr);
    QKsqlite3_logCallback(nullptr, 17, "schema changed");
    QKLogSetSink(nullptr);
    EXPECT_EQ(lines, QStringList { "SQLite3 error:  17\nschema changed" });
}

TEST(SQLite3Log, OpeningAndClosingLogThePathAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder whose name looks like a placeholder of the text formatting must appear in the log as it is.
    const QString missing = dir.path() + "/100%1 sure/none.db";
    QStringList lines;
    QKLogSetSink([&](const QString& line) { lines << line; });
    sqlite3* db = nullptr;
    const int result = QKsqlite3_open_v2_andAddError(missing.toUtf8().constData(), &db, SQLITE_OPEN_READONLY);
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    QKsqlite3_close(db);
    QKLogSetSink(nullptr);
    // There is no fixture here to clear the error that the failed open added.
    QKErrors::removeAllErrors();
    ASSERT_NE(result, SQLITE_OK);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), "QKsqlite3_open_v2_andAddError:  " + missing);
    EXPECT_EQ(lines.at(1), "Unable to open database " + missing + " (" + QString::number(result) + ")");
}

// A file from outside carries a trigger that empties its table, a trigger that inflates every amount and a view that
// never ends; so does a second file attached to the connection. On a connection of the one opener none of them runs
// and the schema is not trusted, while a TEMP trigger (which only the connection's owner can make) still does.
TEST_F(SQLite3Test, TheUntrustedOpenerRunsNoTriggerOrViewOfTheFileOrOfAnAttachedFile)
{
    const QString attachedPath = dir.path() + "/attached.db";
    // The main file already has items with 'kept' in it, so IF NOT EXISTS leaves that alone; the
    // attached file is created here with an empty table.
    for (const QString& file : { QString::fromUtf8(path), attachedPath }) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw,
                      "CREATE TABLE IF NOT EXISTS items (name TEXT, amount REAL);"
                      "CREATE TRIGGER wipe AFTER UPDATE ON items BEGIN DELETE FROM items; END;"
                      "CREATE TRIGGER inflate AFTER INSERT ON items BEGIN "
                      "UPDATE items SET amount = amount * 1000 WHERE rowid = NEW.rowid; END;"
                      "CREATE VIEW endless AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                      "SELECT x FROM r;",
                      nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    QStringList hooked;
    QKsqlite3_setOpenedConnectionHookForTesting([&](sqlite3*, const QString& opened) { hooked << opened; });
    sqlite3* untrusted = nullptr;
    ASSERT_EQ(
        QKsqlite3_openUntrusted_andAddError(QString::fromUtf8(path), &untrusted, SQLITE_OPEN_READWRITE), SQLITE_OK);
    // Taken off at once, as the hook captures the local hooked.
    QKsqlite3_setOpenedConnectionHookForTesting({});
    EXPECT_EQ(hooked, QStringList({ QString::fromUtf8(path) }));
    // Attached after the opener has finished, so its protection has to cover schemas that join the
    // connection later.
    QKStatement attach(untrusted, "ATTACH DATABASE ? AS other");
    attach.bindText(1, attachedPath);
    ASSERT_TRUE(attach.stepDone());
    attach.finalize();

    for (const char* schema : { "main", "other" }) {
        SCOPED_TRACE(schema);
        const QByteArray insert = QByteArray("INSERT INTO ") + schema + ".items VALUES ('new', 2.5)";
        // Changes no value but would still fire the wipe trigger.
        const QByteArray update = QByteArray("UPDATE ") + schema + ".items SET name = name";
        const QByteArray sum = QByteArray("SELECT count(*), total(amount) FROM ") + schema + ".items";
        ASSERT_EQ(sqlite3_exec(untrusted, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(untrusted, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        QKStatement rows(untrusted, sum.constData());
        ASSERT_EQ(rows.step(), SQLITE_ROW);
        // In main, 1.5 + 2.5 gives 4.0 over two rows; the attached file holds just the new 2.5.
        // Had inflate run, the new amount would be 2500; had wipe run, no row would be left.
        EXPECT_EQ(rows.columnText(0) + "|" + rows.columnText(1), schema == QByteArray("main") ? "2|4.0" : "1|2.5");
        rows.finalize();
        // The endless view is refused at once instead of running for ever.
        const QByteArray view = QByteArray("SELECT count(*) FROM ") + schema + ".endless";
        sqlite3_stmt* statement = nullptr;
        // The refusal already comes at prepare, so no step is ever taken into the endless
        // recursion.
        EXPECT_NE(sqlite3_prepare_v2(untrusted, view.constData(), -1, &statement, nullptr), SQLITE_OK);
        sqlite3_finalize(statement);
    }
    QKStatement trusted(untrusted, "PRAGMA trusted_schema");
    ASSERT_EQ(trusted.step(), SQLITE_ROW);
    EXPECT_EQ(trusted.columnInt(0), 0);
    trusted.finalize();

    // A temporary trigger of the connection itself still runs, in either schema.
    ASSERT_EQ(sqlite3_exec(untrusted,
                  "CREATE TEMP TRIGGER own BEFORE INSERT ON other.items BEGIN SELECT RAISE(ABORT, 'own'); END", nullptr,
                  nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(untrusted);
    // The failure is the proof that the trigger ran, since its whole body is a RAISE(ABORT).
    EXPECT_NE(sqlite3_exec(untrusted, "INSERT INTO other.items VALUES ('x', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(untrusted);
    // The failures expected above come from plain sqlite3 calls, which report nothing to the error
    // list.
    EXPECT_FALSE(QKErrors::hasActualErrors());
}

namespace {

// Statements kept prepared for a connection: lent again once given back, never to two holders at once, and finalized
// when the connection closes, so the close succeeds and nothing outlives the connection.
TEST(SQLite3KeptStatements, AreLentOnceAtATimeAndEndWithTheirConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = (dir.path() + "/kept.db").toUtf8();
    sqlite3* db = nullptr;
    ASSERT_EQ(QKsqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE items (amount REAL)", nullptr, nullptr, nullptr), SQLITE_OK);
    const char* insert = "INSERT INTO items VALUES (?)";

    sqlite3_stmt* first = nullptr;
    {
        QKStatement statement;
        ASSERT_TRUE(statement.prepareKept(db, insert));
        first = statement.get();
        // The same text while the first is lent is a statement of its own, with its own bindings.
        QKStatement nested;
        ASSERT_TRUE(nested.prepareKept(db, insert));
        EXPECT_NE(nested.get(), first);
        // Both are bound before either is stepped: with one shared statement the 2.5 would replace
        // the 1.5.
        ASSERT_TRUE(statement.bindDouble(1, 1.5));
        ASSERT_TRUE(nested.bindDouble(1, 2.5));
        EXPECT_TRUE(nested.stepDone());
        EXPECT_TRUE(statement.stepDone());
    }
    {
        // Given back reset, with no binding left over: the next holder binds nothing and stores NULL.
        QKStatement again;
        ASSERT_TRUE(again.prepareKept(db, insert));
        EXPECT_EQ(again.get(), first);
        EXPECT_TRUE(again.stepDone());
    }
    QKStatement count(db, "SELECT count(*), count(amount), sum(amount) FROM items");
    ASSERT_EQ(count.step(), SQLITE_ROW);
    EXPECT_EQ(count.columnInt(0), 3);
    // count(amount) skips NULL, so 2 of the 3 rows shows the third was stored unbound.
    // sqlite3_reset keeps bindings, so giving a statement back has to clear them as well.
    EXPECT_EQ(count.columnInt(1), 2);
    EXPECT_DOUBLE_EQ(count.columnDouble(2), 4.0);
    // An ordinary statement would block the close too, and the SQLITE_BUSY below must be due to
    // held alone.
    count.finalize();

    // A statement still held when its connection closes keeps the connection open, as any unfinished statement
    // does; given back, it is finalized, and the connection closes.
    auto held = std::make_unique<QKStatement>();
    ASSERT_TRUE(held->prepareKept(db, insert));
    EXPECT_EQ(QKsqlite3_close(db), SQLITE_BUSY);
    held.reset();
    EXPECT_EQ(QKsqlite3_close(db), SQLITE_OK);
}

// A connection closed as the program ends, by an object made before any statement was kept (a document held by a
// static), still finds its kept statements to finalize: the close succeeds, with no table of them gone before it.
TEST(SQLite3KeptStatementsDeathTest, AConnectionClosedAsTheProgramEndsStillClosesCleanly)
{
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // statements kept by earlier tests, and holder would no longer be made before the first of
    // them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct ClosedAtExit {
                sqlite3* db = nullptr;
                // Runs during std::exit, which destroys statics in reverse order of construction,
                // so whatever is first built after holder is already gone by now.
                ~ClosedAtExit()
                {
                    // Exit code 3 means the close failed and 2 that the preparation did. _Exit is
                    // used because calling exit again while the program is exiting is undefined.
                    if (db && QKsqlite3_close(db) != SQLITE_OK)
                        std::_Exit(3);
                }
            };
            static ClosedAtExit holder;
            if (QKsqlite3_open_v2(":memory:", &holder.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
                std::_Exit(2);
            {
                QKStatement kept;
                if (!kept.prepareKept(holder.db, "SELECT 1") || kept.step() != SQLITE_ROW)
                    std::_Exit(2);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
