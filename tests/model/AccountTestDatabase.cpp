/*
 * Gives the account tests a document on a new database file in a temporary directory, with the
 * schema created and the error list emptied. Statements run through the document's own connection,
 * while counts are read through a separate read-only one, which sees just what was committed.
 */
#include "AccountTestDatabase.h"

#include "document/LGRDocumentSchema.h"

namespace accounttest {

void AccountDatabaseTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    path = dir.path() + QStringLiteral("/Accounts.db");
    document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(path);
    ASSERT_NE(db(), nullptr);
    ASSERT_TRUE(LGRDocumentSchema::createInSQLite3(db()));
    QKErrors::removeAllErrors();
}

void AccountDatabaseTest::TearDown()
{
    document.reset();
    QKErrors::removeAllErrors();
}

void AccountDatabaseTest::exec(const char* sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(db(), sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
}

int64_t AccountDatabaseTest::countFromSecondConnection(const char* sql)
{
    sqlite3* other = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr);
    // Stays -1 when the query yields no row, which keeps that case apart from a count of 0.
    int64_t value = -1;
    {
        // The block ends the statement before sqlite3_close, which refuses a connection that still
        // has open statements.
        QKStatement statement(other, sql);
        if (statement.step() == SQLITE_ROW)
            value = statement.columnInt(0);
    }
    sqlite3_close(other);
    return value;
}

std::unique_ptr<LGRAccountsDocument> AccountDatabaseTest::reopen()
{
    auto second = std::make_unique<LGRAccountsDocument>();
    second->setDatabasePath(path);
    return second;
}

} // namespace accounttest
