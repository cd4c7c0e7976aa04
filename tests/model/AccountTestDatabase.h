#pragma once

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace accounttest {

// A real document database file with the tables an account reads and writes, opened through a document, and a way to
// look at it from a second connection.
class AccountDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sqlite3* db() { return document->database(); }
    void exec(const char* sql);
    // The first column of the first row of a query, run on a second connection.
    int64_t countFromSecondConnection(const char* sql);
    // A second document on the same file, as a later opening would see it.
    std::unique_ptr<LGRAccountsDocument> reopen();

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<LGRAccountsDocument> document;
};

} // namespace accounttest
