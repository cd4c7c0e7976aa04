/*
 * Gives each test a fresh database file with the document schema, and the means to run SQL on it
 * and to count rows from a separate connection. The writing connection stays open throughout, so
 * what the second one sees has been committed.
 */
#include "RecordsTestDatabase.h"

#include "document/LGRDocumentSchema.h"

namespace recordstest {

void RecordsDatabaseTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    path = (dir.path() + "/Accounts.db").toUtf8();
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ASSERT_TRUE(LGRDocumentSchema::createInSQLite3(db));
    // Errors are kept globally, so those of earlier work are cleared to keep error checks to this
    // test.
    QKErrors::removeAllErrors();
}

void RecordsDatabaseTest::TearDown()
{
    sqlite3_close(db);
    QKErrors::removeAllErrors();
}

void RecordsDatabaseTest::exec(const char* sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
}

sqlite3* RecordsDatabaseTest::openSecondConnection()
{
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    return other;
}

int64_t RecordsDatabaseTest::countFromSecondConnection(const char* sql)
{
    sqlite3* other = openSecondConnection();
    // Stays -1 when the query yields no row, which no count can equal.
    int64_t value = -1;
    {
        QKStatement query(other, sql);
        if (query.step() == SQLITE_ROW)
            value = query.columnInt(0);
    }
    sqlite3_close(other);
    return value;
}

} // namespace recordstest
