#pragma once

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace recordstest {

// A real document database file in a temporary folder with the whole document schema, and a way to look at it
// from a second connection, the way another reader of the file would.
class RecordsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL on the test's own connection; fails the test when it fails.
    void exec(const char* sql);
    // Opens the same file again, read-only.
    sqlite3* openSecondConnection();
    // The first column of the first row of a query, run on a second connection.
    int64_t countFromSecondConnection(const char* sql);

    QTemporaryDir dir;
    QByteArray path;
    sqlite3* db = nullptr;
};

} // namespace recordstest
