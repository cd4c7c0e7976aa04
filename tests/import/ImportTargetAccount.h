#pragma once

#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace lwtest {

// A new document in a temporary folder with one account "Checking" written to it: the target of an import.
class ImportTargetAccount : public ::testing::Test {
protected:
    void SetUp() override { openTarget(QStringLiteral("Import.lwaccounts")); }

    // Makes the package and the account; a test that starts over opens another package of the folder.
    void openTarget(const QString& packageName)
    {
        package = dir.filePath(packageName);
        ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
        document = std::make_unique<LGRAccountsDocument>();
        ASSERT_EQ(document->readFromURL(package), 1);
        account = std::make_shared<LGRAccount>();
        account->setName(QStringLiteral("Checking"));
        account->setIdee(document->nextIdee());
        account->setCurrency(document->currency());
        document->addAccount(account);
        ASSERT_TRUE(account->writeToSQLite3(document->database()));
    }

    // A setting of the account as a fresh connection reads it back from the working database; -999 when missing.
    int64_t storedSetting(const char* column)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT ") + column + " FROM accounts WHERE creator=? AND number=?";
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, account->idee().creator);
        sqlite3_bind_int(stmt, 2, account->idee().number);
        const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -999;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    QString package;
    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> account;
};

} // namespace lwtest
