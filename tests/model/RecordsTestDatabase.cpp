#include "RecordsTestDatabase.h"

namespace recordstest {

namespace {

// The tables these records use, as the document's schema declares them.
const char* const kTables = "CREATE TABLE entries (accountCreator integer,accountNumber integer,creator integer,"
                            "number integer,date integer,amount double,checkNumber integer,entryFlags integer,"
                            "categoryCreator integer,categoryNumber integer,typeCreator integer,typeNumber integer,"
                            "description TEXT,toFrom TEXT,notes TEXT,scheduleCreator integer,scheduleNumber integer,"
                            "linkedEntryCreator integer,linkedEntryNumber integer,linkedAccountCreator integer,"
                            "linkedAccountNumber integer,linkedExchangedAmount double,folderCreator integer,"
                            "folderNumber integer,modifiedDate double,userModifiedDate double,"
                            "checkAddressCreator integer,checkAddressNumber integer,createdDate double,"
                            "importIdentificationDataVersion INTEGER DEFAULT 0,"
                            "importIdentificationDataImportedDate INTEGER,importIdentificationDataOriginalDate INTEGER,"
                            "importIdentificationDataOriginalAmount DOUBLE,"
                            "importIdentificationDataOriginalDataHash BLOB DEFAULT NULL);"
                            "CREATE TABLE splitlineitems (entryCreator integer,entryNumber integer,"
                            "categoryCreator integer,categoryNumber integer,toFrom TEXT,description TEXT,amount double,"
                            "exchangedAmount double);"
                            "CREATE TABLE removedentries (creator integer,number integer,removedDate double);"
                            "CREATE TABLE types (accountCreator integer,accountNumber integer,name TEXT,"
                            "creator integer,number integer,isCheck integer,isDeposit integer,modifiedDate double);"
                            "CREATE TABLE removedtypes (creator integer,number integer,removedDate double);"
                            "CREATE TABLE categories (name TEXT,creator integer,number integer,parentCreator integer,"
                            "parentNumber integer,modifiedDate double);"
                            "CREATE TABLE removedcategories (creator integer,number integer,removedDate double);"
                            "CREATE TABLE checkaddresses (creator integer,number integer,address TEXT,checkTo TEXT,"
                            "modifiedDate double);"
                            "CREATE TABLE checktos (checkTo TEXT,lastCheckAddressCreator integer,"
                            "lastCheckAddressNumber integer,modifiedDate double);"
                            "CREATE TABLE removedcheckaddresses (creator integer,number integer,removedDate double);";

} // namespace

void RecordsDatabaseTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    path = (dir.path() + "/Accounts.db").toUtf8();
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    exec(kTables);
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
