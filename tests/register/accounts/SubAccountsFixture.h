/*
 * Adds to the register fixture what the account tests share: errors are caught before they can
 * open a window, and the database can be copied, queried or made to refuse a write. The error
 * handler is in place before the base set-up and stays until after the base tear-down, so errors
 * from opening and closing the document are recorded too. Snapshots and refusing triggers go
 * through the document's own connection, while the query helpers open a path read-only on a
 * connection of their own.
 */
#pragma once

#include "../RegisterFixture.h"

#include "foundation/QKErrorController.h"
#include "register/accounts/LGRAccountCommands.h"

#include <QFile>
#include <QStringList>

namespace lwtest {

// The register fixture with the account commands and the error window replaced by a record of what it would have
// shown.
class SubAccountsFixture : public RegisterFixture {
protected:
    // Called for its effect on the new controller; the returned commands are not needed here.
    void controllerMade(LGRAccountsDocumentController& made) override { LGRAccountCommands::of(made); }
    void SetUp() override
    {
        // The list is static and outlives a single test, so each test starts by emptying it.
        shownErrors().clear();
        QKErrors::removeAllErrors();
        QKErrorController::setDisplayHandler([](QKErrorController* errors, void*) {
            shownErrors().append(QStringLiteral("shown"));
            errors->removeAllErrors();
        });
        RegisterFixture::SetUp();
    }
    void TearDown() override
    {
        RegisterFixture::TearDown();
        QKErrorController::setDisplayHandler(nullptr);
        QKErrors::removeAllErrors();
    }
    static QStringList& shownErrors()
    {
        static QStringList shown;
        return shown;
    }
    // A consistent copy of the working database as it stands, written by the document's own connection.
    QString snapshot(const QString& name)
    {
        const QString path = dir.filePath(name);
        // VACUUM INTO fails when the target already holds data, so a copy left under the same name
        // is removed first.
        QFile::remove(path);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(document->database(), "VACUUM INTO ?", -1, &statement, nullptr);
        const QByteArray bytes = path.toUtf8();
        sqlite3_bind_text(statement, 1, bytes.constData(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(document->database());
        sqlite3_finalize(statement);
        return path;
    }
    static int64_t numberIn(const QString& path, const char* sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        // This value comes back when the query cannot run or yields no row, which keeps a failure
        // apart from a real count of 0.
        int64_t value = -999;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    // Returns the first column of the first row, or an empty string when there is no row or the
    // query fails.
    static QString textIn(const QString& path, const char* sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    // The database file without its header, whose change counter a rolled-back write may still advance.
    QByteArray contentBytes() { return databaseBytes().mid(100); }
    bool refuse(const char* triggerSql)
    {
        return sqlite3_exec(document->database(), triggerSql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

} // namespace lwtest
