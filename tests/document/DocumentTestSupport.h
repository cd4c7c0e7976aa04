/*
 * Helpers for document tests that fill, damage and read back SQLite files and catch displayed
 * errors. TestDatabase and queryRows run SQL, fileDigest compares whole files, and corruptTable
 * uses a short TestDatabase connection to find the page it overwrites. DisplayedErrors keeps its
 * record in static storage shared by the whole test program, so install() must come before the
 * code under test and uninstall() after it.
 */
#pragma once

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace lwtest {

// Every row a query answers, each value as "type:text", the values of a row joined by "|".
inline QStringList queryRows(sqlite3* db, const char* sql)
{
    QStringList rows;
    QKStatement select(db, sql);
    while (select.step() == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(select.get()); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), c));
            // The number is SQLite's type code. NULL has no text and becomes "5:", which keeps it
            // apart from an empty text, "3:".
            values.append(QStringLiteral("%1:%2").arg(sqlite3_column_type(select.get(), c)).arg(text ? text : ""));
        }
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

// A plain connection for setting up and reading back fixtures.
struct TestDatabase {
    sqlite3* db = nullptr;
    // The default flags create a missing file. Pass SQLITE_OPEN_READONLY when a missing database
    // should not come into being.
    explicit TestDatabase(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    }
    ~TestDatabase() { sqlite3_close(db); }
    // The destructor closes the handle, so a copy would close it a second time.
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The ASSERT needs a void function and leaves only this one, so after failed SQL the test is
    // marked as failed but carries on.
    void exec(const QString& sql) const
    {
        char* message = nullptr;
        const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        ASSERT_EQ(result, SQLITE_OK) << sql.toStdString() << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    // Every row's columns as text joined by "|".
    QStringList rows(const QString& sql) const
    {
        QStringList result;
        QKStatement statement(db, sql.toUtf8().constData());
        // EXPECT instead of ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(statement.isValid()) << sql.toStdString();
        while (statement.step() == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns.append(statement.columnIsNull(i) ? QStringLiteral("NULL") : statement.columnText(i));
            result.append(columns.join(QLatin1Char('|')));
        }
        return result;
    }
    // Gives the whole first row, so a query for several columns comes back joined by "|". No row
    // gives an empty string, which toInt() turns into 0.
    QString value(const QString& sql) const
    {
        const QStringList all = rows(sql);
        return all.isEmpty() ? QString() : all.first();
    }
};

inline QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    // The empty result differs from a real SHA-1 digest, which has 20 bytes even for an empty
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Overwrites the first page of a table's tree with rubbish, as a failing disk would.
inline void corruptTable(const QString& path, const char* table)
{
    int pageSize = 0;
    int rootPage = 0;
    {
        // The connection lives only in this block, so it is closed before the file is changed
        // underneath it.
        TestDatabase f(path, SQLITE_OPEN_READONLY);
        pageSize = f.value("PRAGMA page_size").toInt();
        rootPage = f.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='%1'").arg(table)).toInt();
    }
    // Page 1 holds the file header and the table list, and an unknown table gives 0. Both are
    // refused, so the rest of the database stays readable.
    ASSERT_GT(rootPage, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages count from 1: with 4096 bytes a page, root page 5 starts at 4 * 4096 = 16384. The
    // qint64 keeps the product from overflowing an int.
    ASSERT_TRUE(file.seek(qint64(rootPage - 1) * pageSize));
    file.write(QByteArray(pageSize, '\xA5'));
}

// The names of the errors the last display showed (the error window's stand-in).
struct DisplayedErrors {
    static QStringList& names()
    {
        // A static inside an inline function exists once for the program, so the header needs no
        // source file to define it.
        static QStringList all;
        return all;
    }
    static int& count()
    {
        static int displays = 0;
        return displays;
    }
    static void handler(QKErrorController* controller, void*)
    {
        // Counts displays, not errors: one display with three errors adds 1 here and three names
        // below.
        ++count();
        for (const auto& item : controller->actualErrors())
            names().append(item->name().isEmpty() ? item->title() : item->name());
        // Emptying the controller keeps the same errors from being recorded again at the next
        // display.
        controller->removeAllErrors();
    }
    static void install()
    {
        names().clear();
        count() = 0;
        QKErrorController::setDisplayHandler(&handler);
    }
    // The collected names and the count stay readable until the next install() clears them.
    static void uninstall() { QKErrorController::setDisplayHandler(nullptr); }
};

} // namespace lwtest
