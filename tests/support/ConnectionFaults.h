#pragma once

// Making a write fail without a trigger stored in any file. The program runs no trigger a document file carries, so
// a test that needs a refusing database sets something up on the connections the program opens
// (QKsqlite3_setOpenedConnectionHookForTesting): a TEMP trigger, which lives on its connection only, or a refusal of
// the statement itself. No file can bring either along.

#include "foundation/QKSQLite3.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace lwtest {

// Puts a TEMP trigger on each read-write connection opened while it lives. A connection that later changes its
// temporary storage (the merge does) loses it: use RefuseStatementsOnOpenedConnections there.
class TemporaryTriggerOnOpenedConnections {
public:
    // sql is one CREATE TEMP TRIGGER statement; applies, when given, picks the connections by the path opened.
    explicit TemporaryTriggerOnOpenedConnections(
        const QString& sql, std::function<bool(const QString& path)> applies = {})
    {
        QKsqlite3_setOpenedConnectionHookForTesting([sql, applies](sqlite3* db, const QString& path) {
            if (sqlite3_db_readonly(db, "main") == 1 || (applies && !applies(path)))
                return;
            char* message = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
                << (message ? message : "");
            sqlite3_free(message);
        });
    }
    ~TemporaryTriggerOnOpenedConnections() { QKsqlite3_setOpenedConnectionHookForTesting({}); }
    TemporaryTriggerOnOpenedConnections(const TemporaryTriggerOnOpenedConnections&) = delete;
    TemporaryTriggerOnOpenedConnections& operator=(const TemporaryTriggerOnOpenedConnections&) = delete;
};

// Refuses every statement that would write (action, one of SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE) into the
// named table of the main database, on each connection opened while it lives: such a statement fails with "not
// authorized" when it is prepared.
class RefuseStatementsOnOpenedConnections {
public:
    RefuseStatementsOnOpenedConnections(
        int action, const char* table, std::function<bool(const QString& path)> applies = {})
        : m_refusal(std::make_shared<Refusal>(Refusal { action, table }))
    {
        QKsqlite3_setOpenedConnectionHookForTesting([refusal = m_refusal, applies](sqlite3* db, const QString& path) {
            if (!applies || applies(path))
                sqlite3_set_authorizer(db, &Refusal::authorize, refusal.get());
        });
    }
    ~RefuseStatementsOnOpenedConnections() { QKsqlite3_setOpenedConnectionHookForTesting({}); }
    RefuseStatementsOnOpenedConnections(const RefuseStatementsOnOpenedConnections&) = delete;
    RefuseStatementsOnOpenedConnections& operator=(const RefuseStatementsOnOpenedConnections&) = delete;

private:
    struct Refusal {
        int action;
        QByteArray table;
        static int authorize(void* self, int action, const char* first, const char*, const char* schema, const char*)
        {
            const Refusal& refusal = *static_cast<const Refusal*>(self);
            const bool refused = action == refusal.action && first
                && refusal.table.compare(first, Qt::CaseInsensitive) == 0 && schema && qstrcmp(schema, "main") == 0;
            return refused ? SQLITE_DENY : SQLITE_OK;
        }
    };
    // Held by the hook too; the connections it was set on must be closed before this object goes.
    std::shared_ptr<Refusal> m_refusal;
};

} // namespace lwtest
