/*
 * Exercises the database repair on real SQLite files: a fixture builds a fresh database with known
 * rows, a test then damages or alters it, runs LGRRepairDatabase on the same path and reads the
 * result back through a new connection. Optional tables may be lost without failing the repair,
 * while a damaged required one must fail it and leave the file as it was. The last test runs no
 * repair and checks instead that a document connection ignores triggers stored in the file.
 */
#include "DocumentTestSupport.h"

#include "document/LGRDatabaseOpening.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRRepairDatabase.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

using namespace lwtest;

namespace {

class RepairDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The error list is shared by the whole process, so it is emptied before and after a test;
        // an error left from an earlier one could otherwise satisfy containsErrorNamed.
        QKErrors::removeAllErrors();
        path = dir.filePath("Accounts.db");
        ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
        TestDatabase f(path);
        // Creator 1 and number 10 are what the entries below give as accountCreator and
        // accountNumber, so they belong to this account.
        f.exec("INSERT INTO accounts (name,creator,number) VALUES ('Checking',1,10)");
        f.exec("INSERT INTO creators (creator,number) VALUES (x'00112233445566778899AABBCCDDEEFF',1)");
        // Enough rows that these two tables fill pages of their own.
        f.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) INSERT INTO entries "
               "(accountCreator,accountNumber,creator,number,amount,description) SELECT 1,10,1,i,i*1.5,"
               "printf('entry %d with a longer description to fill pages',i) FROM n");
        // The recursion adds a row while i is below 400, so i runs from 1 to 400 and the table
        // holds exactly 400 rows.
        f.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) INSERT INTO "
               "modifications (clientID,modifiedDate) SELECT printf('client-%d-padding-padding-padding',i),i FROM n");
    }
    void TearDown() override { QKErrors::removeAllErrors(); }

    // Hidden files are listed too, so a dot-file left beside the database would show in the
    // comparison.
    QStringList filesInFolder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QStringList temporaryItems() const
    {
        return QDir(QKTemporaryDirectory()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    void corruptTable(const char* table) { lwtest::corruptTable(path, table); }

    QTemporaryDir dir;
    QString path;
};

// A sound database comes out with the same tables and rows; what is not ours (a foreign table, a trigger that
// would fire on the copy, a view) is left out, and nothing of the work stays behind.
TEST_F(RepairDatabaseTest, RebuildsOwnTablesOnly)
{
    {
        TestDatabase f(path);
        // An optional table that is absent, as opposed to damaged: the repair must report it as
        // skipped and still succeed.
        f.exec("DROP TABLE synceddocuments");
        f.exec("CREATE TABLE foreignstuff (x)");
        f.exec("INSERT INTO foreignstuff VALUES (1)");
        f.exec("CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM accounts; END");
        f.exec("CREATE VIEW everything AS SELECT * FROM entries");
    }
    // Both listings are taken after the setup above, so a difference later can only come from the
    // repair or the checks that follow it.
    const QStringList before = filesInFolder();
    const QStringList temporaryBefore = temporaryItems();

    LGRDatabaseRepairOptions options;
    options.optionalTables = { "accountPreferences", "modifications", "synceddocuments" };
    const LGRDatabaseRepairResult result = LGRRepairDatabase(path, options);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.skippedOptionalTables, QStringList { "synceddocuments" });

    TestDatabase f(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(f.value("PRAGMA integrity_check"), QString("ok"));
    // The amounts are i*1.5 for i from 1 to 400: 1.5 * (400 * 401 / 2) = 1.5 * 80200 = 120300.0. A
    // lost, doubled or altered row would normally change the count or the sum.
    EXPECT_EQ(f.value("SELECT count(*),sum(amount) FROM entries"), QString("400|120300.0"));
    EXPECT_EQ(f.value("SELECT count(*) FROM modifications"), QString("400"));
    EXPECT_EQ(f.rows("SELECT name FROM accounts"), QStringList { "Checking" });
    EXPECT_EQ(f.value("SELECT dataVersion FROM general"), QString("28"));
    EXPECT_EQ(f.value("SELECT hex(creator) FROM creators"), QString("00112233445566778899AABBCCDDEEFF"));
    // The missing optional table is not created by the repair, unlike a damaged or deliberately
    // skipped one, which comes back empty.
    EXPECT_EQ(f.rows("SELECT name FROM sqlite_master WHERE name IN ('foreignstuff','wipe','everything',"
                     "'synceddocuments')"),
        QStringList());
    // Copying rows alone would lose the indexes, so their names are compared with the full sorted
    // list.
    EXPECT_EQ(f.rows("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
        QStringList({ "entriesIdee", "removedEntriesIdee", "scheduleSplitLineItemsEntryIdee",
            "schedulecommittedentriesScheduleIdee", "schedulesIdee", "splitLineItemsEntryIdee" }));
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_EQ(temporaryItems(), temporaryBefore);
}

// Goes through the QVariantMap form of the repair, with its keyed options and results. Giving a
// table up means losing its rows, not the table: the count below is 0 rather than a failed query.
TEST_F(RepairDatabaseTest, DamagedOptionalTableIsGivenUp)
{
    corruptTable("modifications");
    // Proves that the damage is one the integrity check detects; without it the repair could
    // succeed on a sound file and the test would show nothing.
    ASSERT_FALSE(QKsqlite3_integrityCheckFile(path));
    const QVariantMap result = LGRRepairDatabase(path,
        QVariantMap { { k_QKsqlite3_DatabaseRepair_OptionalTables,
            QStringList { "accountpreferences", "modifications", "synceddocuments" } } });
    EXPECT_TRUE(result.value(k_QKsqlite3_DatabaseRepair_Succeeded).toBool());
    EXPECT_EQ(
        result.value(k_QKsqlite3_DatabaseRepair_SkippedOptionalTables).toStringList(), QStringList { "modifications" });
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(path));
    TestDatabase f(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(f.value("SELECT count(*) FROM modifications"), QString("0"));
    EXPECT_EQ(f.value("SELECT count(*) FROM entries"), QString("400"));
}

TEST_F(RepairDatabaseTest, DamagedRequiredTableLeavesTheFileUntouched)
{
    corruptTable("entries");
    // Digested after the corruption, so the failed repair must leave the damaged bytes exactly as
    // they are.
    const QByteArray before = fileDigest(path);
    const QStringList files = filesInFolder();
    LGRDatabaseRepairOptions options;
    options.optionalTables = LGRDocumentSchema::optionalTableNames();
    const LGRDatabaseRepairResult result = LGRRepairDatabase(path, options);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(QKErrors::containsErrorNamed("unableToExecDatabaseStatement"));
    EXPECT_EQ(fileDigest(path), before);
    EXPECT_EQ(filesInFolder(), files);
}

TEST_F(RepairDatabaseTest, SkippedTablesAreCreatedEmpty)
{
    LGRDatabaseRepairOptions options;
    // Capitalised unlike the table's own name: the skip must match regardless of case, or the 400
    // rows would be copied.
    options.skipTables = { "Modifications" };
    EXPECT_TRUE(LGRRepairDatabase(path, options).succeeded);
    TestDatabase f(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(f.value("SELECT count(*) FROM modifications"), QString("0"));
    EXPECT_EQ(f.value("SELECT count(*) FROM entries"), QString("400"));
}

TEST_F(RepairDatabaseTest, DocumentConnectionsRunNoTriggers)
{
    {
        TestDatabase f(path);
        f.exec("CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM accounts; END");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READWRITE), SQLITE_OK);
    // On an ordinary connection this insert would fire the trigger and delete the only account.
    // Here it must succeed and leave the account count at 1.
    EXPECT_EQ(
        sqlite3_exec(db, "INSERT INTO entries (creator,number) VALUES (1,9999)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    TestDatabase f(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(f.value("SELECT count(*) FROM accounts"), QString("1"));
    EXPECT_EQ(LGRDatabaseOpening::dataVersionAtPath(path), std::optional<int64_t>(28));
}

} // namespace
