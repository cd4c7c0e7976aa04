/*
 * Checks the Accounts.db template in the bundle against the tables LGRDocumentSchema describes,
 * and both against layouts written out here. Further tests cover the lookup of table and column
 * names, the creation of databases and the records of removed items. The template is opened
 * read-only; tests that write use a database in a temporary folder of their own. The error list is
 * shared, so the fixture empties it before and after a test, and loops that expect a failure empty
 * it again in each round. A deliberate change to the schema therefore needs the template and the
 * literal values here changed together.
 */
#include "document/LGRDocumentSchema.h"
#include "document/LGRRemovalRecords.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "foundation/UIID.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opens read-only unless told otherwise, so a test cannot alter the template, and a missing file
// is not created by mistake.
struct Database {
    sqlite3* db = nullptr;
    explicit Database(const QString& path, int flags = SQLITE_OPEN_READONLY)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    }
    // SQLite accepts a null handle here, so nothing special is needed when no connection came
    // about.
    ~Database() { sqlite3_close(db); }
    // Collects one column over all rows. The loop ends at the first result that is not a row, so a
    // failing query looks like one with fewer or no rows.
    QStringList texts(const char* sql, int column = 0) const
    {
        QStringList result;
        QKStatement statement(db, sql);
        while (statement.step() == SQLITE_ROW)
            result.append(statement.columnText(column));
        return result;
    }
};

QString templatePath()
{
    return LWBundle::pathForResource(QStringLiteral("Accounts"), QStringLiteral("db"));
}

class DocumentSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { QKErrors::removeAllErrors(); }
    void TearDown() override { QKErrors::removeAllErrors(); }
};

// The shipped template holds exactly the tables, columns (in order, with their declared types) and indexes of the
// schema, and nothing else.
TEST_F(DocumentSchemaTest, TemplateMatchesTheSchemaExactly)
{
    const QString path = templatePath();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QKsqlite3_integrityCheckFile(path));
    Database file(path);
    ASSERT_NE(file.db, nullptr);

    // No names are filtered out, so a table SQLite adds by itself, such as sqlite_sequence, would
    // also count as a difference.
    const QStringList tablesInFile = file.texts("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    QStringList expected = LGRDocumentSchema::tableNames();
    // The query answers in name order, so the schema's list is sorted to compare content and not
    // sequence.
    expected.sort();
    EXPECT_EQ(tablesInFile, expected);

    for (const auto& table : LGRDocumentSchema::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        QKStatement info(file.db, QStringLiteral("PRAGMA table_info(%1)").arg(table.name).toUtf8().constData());
        int i = 0;
        while (info.step() == SQLITE_ROW) {
            // An extra column in the file stops the test before it indexes past the list. A
            // missing one is caught by the count after the loop.
            ASSERT_LT(i, table.columns.size());
            EXPECT_EQ(info.columnText(1), table.columns[i].name);
            // table_info gives the type without its constraints, in capitals.
            EXPECT_TRUE(table.columns[i].declaredType.startsWith(info.columnText(2), Qt::CaseInsensitive))
                << info.columnText(2).toStdString() << " vs " << table.columns[i].declaredType.toStdString();
            ++i;
        }
        EXPECT_EQ(i, table.columns.size());
        QKStatement declaration(file.db, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?");
        declaration.bindText(1, table.name);
        ASSERT_EQ(declaration.step(), SQLITE_ROW);
        // SQLite keeps the text of the CREATE statement, so this compares even spacing and the
        // spelling of types, which table_info does not show.
        EXPECT_EQ(declaration.columnText(0), table.createStatement());
    }

    // The filter leaves out indexes that SQLite makes by itself, whose names begin with "sqlite_".
    const QStringList indexesInFile
        = file.texts("SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    EXPECT_EQ(indexesInFile,
        QStringList({ "entriesIdee", "removedEntriesIdee", "scheduleSplitLineItemsEntryIdee",
            "schedulecommittedentriesScheduleIdee", "schedulesIdee", "splitLineItemsEntryIdee" }));
    // Write-ahead logging would be recorded in the file and passed on to its copies. With "delete"
    // the template stays a single file without companions.
    EXPECT_EQ(file.texts("PRAGMA journal_mode"), QStringList({ "delete" }));
}

TEST_F(DocumentSchemaTest, TemplateGeneralRowIsANewDocument)
{
    Database file(templatePath());
    // Because of count(*) the query answers one row even for an empty table, with the plain
    // columns NULL. The check for 1 is what proves a single general row.
    QKStatement row(file.db,
        "SELECT count(*),dataVersion,appVersion,documentID,creator,currency,length(password),password IS NULL,"
        "smartFoldersOrder,databaseChecksum,selectedAccountCreator,selectedSubAccountCreator,selectedSummaryCreator "
        "FROM general");
    ASSERT_EQ(row.step(), SQLITE_ROW);
    EXPECT_EQ(row.columnInt(0), 1);
    EXPECT_EQ(row.columnInt(1), 28);
    // The template carries the app's own version, so this fails when the version goes up and the
    // template is not made anew.
    EXPECT_EQ(row.columnText(2), LWBundle::shortVersionString());
    EXPECT_TRUE(row.columnIsNull(3)); // every new document gets its own identity when it is first opened
    EXPECT_TRUE(row.columnIsNull(4));
    EXPECT_TRUE(row.columnIsNull(5));
    EXPECT_EQ(row.columnInt(6), 0);
    // The length of NULL also reads as 0, so only this second check shows that the password is an
    // empty value and not NULL.
    EXPECT_EQ(row.columnInt(7), 0);
    EXPECT_EQ(row.columnText(8), QString(""));
    EXPECT_EQ(row.columnText(9), LGRDocumentSchema::databaseChecksumPlaceholder());
    // Columns 10 to 12 are the three selected creators at the end of the query; a new document has
    // nothing selected.
    for (int column : { 10, 11, 12 })
        EXPECT_EQ(row.columnInt(column), QKNullCreator);
}

// The fixed facts other parts of the program and older documents rely on.
TEST_F(DocumentSchemaTest, FixedLayouts)
{
    EXPECT_EQ(LGRDocumentSchema::tableNamed("general")->columns.size(), 29);
    const auto* accounts = LGRDocumentSchema::tableNamed("accounts");
    ASSERT_EQ(accounts->columns.size(), 90);
    EXPECT_EQ(accounts->columnNames().indexOf("reconciledBalance"), 74); // 75 columns name..reconciledBalance
    // Of 90 columns, those from index 87 on are the last three. A column added before them, or
    // after them, breaks this check.
    EXPECT_EQ(
        accounts->columnNames().mid(87), QStringList({ "hidden", "excludedFromAllAccounts", "schedulesDisabled" }));
    EXPECT_EQ(LGRDocumentSchema::tableNamed("checkaddresses")->createStatement(),
        QString("CREATE TABLE checkaddresses (creator integer,number integer,address TEXT,checkTo TEXT,modifiedDate "
                "double)"));
    EXPECT_EQ(LGRDocumentSchema::tableNamed("checktos")->createStatement(),
        QString("CREATE TABLE checktos (checkTo TEXT,lastCheckAddressCreator integer,lastCheckAddressNumber "
                "integer,modifiedDate double)"));
    EXPECT_EQ(LGRDocumentSchema::tableNamed("removedentries")->createStatement(),
        QString("CREATE TABLE removedentries (creator integer,number integer,removedDate double)"));

    // The currency loader reads by position.
    Database file(templatePath());
    // SELECT * answers the columns in declared order, and their names are known once the statement
    // is prepared, so no row has to be read.
    QKStatement all(file.db, "SELECT * FROM currencies");
    const QStringList firstEight { "code", "description", "symbol", "symbolPrecedesAmounts", "thousandsSeparator",
        "decimalSeparator", "rate", "lastUpdate" };
    for (int i = 0; i < firstEight.size(); ++i)
        EXPECT_EQ(QString(sqlite3_column_name(all, i)), firstEight[i]);

    QStringList withRemovals = LGRDocumentSchema::tablesWithRemovalTables();
    withRemovals.sort();
    EXPECT_EQ(withRemovals,
        QStringList({ "accounts", "categories", "checkaddresses", "currencies", "entries", "filters", "folders",
            "schedules", "summaries", "types" }));
    // The lookup ignores case and answers in the list's spelling. A table without removal records,
    // like splitlineitems, gives an empty name.
    EXPECT_EQ(LGRDocumentSchema::removalTableName("Entries"), QString("removedentries"));
    EXPECT_TRUE(LGRDocumentSchema::removalTableName("splitlineitems").isEmpty());
    EXPECT_EQ(LGRDocumentSchema::tableNamed("synceddocuments")->columns[0].declaredType, QString("text"));
}

// Names that reach SQL text only ever come out of the list, in our own spelling.
TEST_F(DocumentSchemaTest, OwnNamesOnly)
{
    EXPECT_EQ(LGRDocumentSchema::ownTableName("checkTos"), QString("checktos"));
    EXPECT_EQ(LGRDocumentSchema::ownTableName("accountPreferences"), QString("accountpreferences"));
    // Table and column are both matched without regard to case, but the result has the schema's
    // spelling: "modifieddate" comes back as "modifiedDate".
    EXPECT_EQ(LGRDocumentSchema::ownColumnName("ENTRIES", "modifieddate"), QString("modifiedDate"));
    // The match must cover the whole name: a trailing space, added SQL or the bare prefix
    // "removed" gives nothing. Nor does sqlite_master, which exists in every database but is not
    // in the list.
    for (const char* hostile : { "entries; DROP TABLE accounts", "sqlite_master", "", "entries ", "removed" })
        EXPECT_TRUE(LGRDocumentSchema::ownTableName(hostile).isEmpty()) << hostile;
    EXPECT_TRUE(LGRDocumentSchema::ownColumnName("entries", "amount) --").isEmpty());
}

// A failed creation leaves the database as it was, with the failure collected.
TEST_F(DocumentSchemaTest, FailedCreationLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("partial.db");
    Database file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The table already there makes the schema's own CREATE for "summaries" fail, so the creation
    // cannot finish.
    ASSERT_EQ(sqlite3_exec(file.db, "CREATE TABLE summaries (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(LGRDocumentSchema::createInSQLite3(file.db));
    EXPECT_TRUE(QKErrors::hasActualErrors());
    // Without a type filter this lists indexes too, so whatever the failed run had created must be
    // gone and the earlier table kept.
    EXPECT_EQ(file.texts("SELECT name FROM sqlite_master"), QStringList({ "summaries" }));
    // Autocommit is off inside a transaction, so a true value means the failed creation left none
    // open.
    EXPECT_TRUE(sqlite3_get_autocommit(file.db));
}

TEST_F(DocumentSchemaTest, CreateDatabaseAtPathNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Accounts.db");
    ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(path));
    // Hidden files are listed as well, so a leftover journal or temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "Accounts.db" }));

    const QString other = dir.filePath("kept.db");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    // The path is taken by a file that is not a database. The call must refuse it, and the content
    // is read back below to show that it survived.
    EXPECT_FALSE(LGRDocumentSchema::createDatabaseAtPath(other));
    EXPECT_TRUE(QKErrors::containsErrorNamed("unableToCreateFile"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
}

} // namespace

namespace {

// Removal records carry the time of the removal, and only go into our own removal tables.
TEST_F(DocumentSchemaTest, RemovalRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Accounts.db");
    ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
    Database file(path, SQLITE_OPEN_READWRITE);
    // 1 minute, 40 seconds and 500 milliseconds into 2001 UTC makes 60 + 40 + 0.5 = 100.5, the
    // removal time expected below.
    LWClock::setFixedNow(QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40, 500), Qt::UTC));
    EXPECT_TRUE(LGRRemovalRecords::addIdeesToRemovedTableNamedInSQLite3(
        { LGRMakeIdee(1, 2), LGRMakeIdee(1, 3) }, "removedEntries", file.db));
    // The fixture's TearDown does not reset the clock, so it is released here, as soon as the
    // records are written.
    LWClock::setFixedNow(std::nullopt);
    EXPECT_EQ(file.texts("SELECT creator||'-'||number||'@'||removedDate FROM removedentries ORDER BY number"),
        QStringList({ "1-2@100.5", "1-3@100.5" }));
    // "entries" is a real table but holds no removals. "removedcurrencies" is refused as well,
    // although currencies is listed among the tables with removal tables.
    for (const char* refused : { "entries", "removedcurrencies", "removedentries; DROP TABLE entries", "x" }) {
        QKErrors::removeAllErrors();
        EXPECT_FALSE(LGRRemovalRecords::addIdeesToRemovedTableNamedInSQLite3({ LGRMakeIdee(1, 4) }, refused, file.db))
            << refused;
        EXPECT_TRUE(QKErrors::hasActualErrors());
    }
    // The two records from the accepted call are still the only ones, so the refused calls stored
    // nothing and dropped no table.
    EXPECT_EQ(file.texts("SELECT count(*) FROM removedentries"), QStringList({ "2" }));
}

} // namespace
