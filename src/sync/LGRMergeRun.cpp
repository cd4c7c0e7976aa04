/*
 * Supplies the groundwork of a merge run: table facts looked up by enum value, a cancellation
 * check, and thin wrappers that run SQL on the one connection. Helpers that build SQL text pair
 * with helpers that bind its parameters, so a condition and its binding must agree on whether the
 * key is a code or an identity. Failures travel back as return values, and cancellation stays in
 * the run's own flag.
 */
#include "sync/LGRMergeRun.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"

namespace {

// Rows are picked by the enum's integer value, so their order must match LGRMergeTable exactly.
const LGRMergeTableInfo kTables[] = {
    { "accounts", "Accounts", false, false },
    { "entries", "Entries", true, false },
    { "types", "Types", true, false },
    { "schedules", "Schedules", true, false },
    { "summaries", "Summaries", true, false },
    { "categories", "Categories", false, false },
    { "currencies", "Currencies", false, true },
    { "folders", "Folders", true, false },
    { "filters", "SmartFolders", true, false },
    { "checkaddresses", "CheckAddresses", false, false },
};

} // namespace

const LGRMergeTableInfo& LGRMergeTableInfoFor(LGRMergeTable table)
{
    return kTables[static_cast<int>(table)];
}

bool LGRMergeRun::shouldContinue()
{
    if (m_cancelled)
        return false;
    // Without a positive ID and a callback there is nobody to ask, so the run goes on.
    if (m_options.saveOrSyncID < 1 || !m_options.saveOrSyncShouldContinue)
        return true;
    if (!m_options.saveOrSyncShouldContinue(m_options.saveOrSyncID))
        m_cancelled = true;
    return !m_cancelled;
}

bool LGRMergeRun::exec(const QString& sql)
{
    return QKsqlite3_exec_andAddError(m_db, sql.toUtf8().constData()) == SQLITE_OK;
}

bool LGRMergeRun::prepare(QKStatement& statement, const QString& sql)
{
    return statement.prepare(m_db, sql.toUtf8().constData());
}

bool LGRMergeRun::stepDone(QKStatement& statement)
{
    // The result is taken before the reset, so the statement is ready for reuse even after a
    // failure.
    const bool ok = statement.stepDone();
    statement.reset();
    return ok;
}

int LGRMergeRun::stepRow(QKStatement& statement)
{
    const int result = statement.step();
    if (result == SQLITE_ROW)
        return 1;
    if (result == SQLITE_DONE)
        return 0;
    return -1;
}

// True with rows left empty means the caller must look rows up singly; false means the read
// failed.
bool LGRMergeRun::targetRowsByIdentity(
    const QString& table, bool duplicatesAllowed, std::optional<QHash<UIID, double>>& rows)
{
    rows.reset();
    // Identity columns of integer affinity equal a bound integer only where they hold that integer; under any other
    // affinity a real or a text could compare equal too, and only the lookup itself knows.
    if (!QKsqlite3_columnsHaveIntegerAffinity(
            db(), QStringLiteral("main"), table, { QStringLiteral("creator"), QStringLiteral("number") }))
        return true;
    QKStatement scan;
    if (!prepare(scan, QStringLiteral("SELECT creator,number,modifiedDate FROM main.%1").arg(table)))
        return false;
    // Collected locally, so an early return never hands out a partial map.
    QHash<UIID, double> read;
    int row;
    while ((row = stepRow(scan)) == 1) {
        // A row whose identity is no pair of 32-bit integers never matches a bound identity.
        const std::optional<UIID> found = QKsqlite3_columnIntegerIdee(scan, 0);
        if (!found)
            continue;
        const UIID idee = *found;
        if (read.contains(idee)) {
            // The first row read wins: for dates 100 and then 200 under one identity, 100 stays.
            if (duplicatesAllowed)
                continue;
            return true;
        }
        read.insert(idee, scan.columnDouble(2));
    }
    // The loop ends on both 0 and -1, and only 0 means that the whole table was read.
    if (row < 0)
        return false;
    rows = std::move(read);
    return true;
}

void LGRMergeRun::bindIdee(QKStatement& statement, int index, const UIID& idee)
{
    statement.bindInt(index, idee.creator);
    statement.bindInt(index + 1, idee.number);
}

UIID LGRMergeRun::columnIdee(const QKStatement& statement, int index)
{
    return LGRMakeIdee(
        static_cast<int32_t>(statement.columnInt(index)), static_cast<int32_t>(statement.columnInt(index + 1)));
}

// An identity takes two parameters, a code one: starting at index 1, the next free index is 3 or
// 2.
void LGRMergeRun::bindKey(QKStatement& statement, int index, const LGRMergeKey& key, bool byCode)
{
    if (byCode)
        statement.bindText(index, key.code);
    else
        bindIdee(statement, index, key.idee);
}

QString LGRMergeRun::keyCondition(bool byCode)
{
    return byCode ? QStringLiteral("code=?") : QStringLiteral("creator=? AND number=?");
}

QString LGRMergeRun::columns(const char* table)
{
    const LGRDocumentSchemaTable* schemaTable = LGRDocumentSchema::tableNamed(QString::fromLatin1(table));
    Q_ASSERT(schemaTable);
    return schemaTable ? schemaTable->columnNames().join(QLatin1Char(',')) : QString();
}

QString LGRMergeRun::copyStatement(const char* table, const QString& condition)
{
    const QString list = columns(table);
    // Naming the columns on both sides pairs them by name, whatever their physical order in the
    // two databases.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM syncDatabase.%1 WHERE %3")
        .arg(QString::fromLatin1(table), list, condition);
}

void LGRMergeRun::logCounts()
{
    const char* kinds[] = { "new", "changed", "removed" };
    for (int kind = 0; kind < 3; ++kind) {
        for (int t = 0; t < static_cast<int>(LGRMergeTable::Count); ++t) {
            const LGRMergeLists& l = m_lists[t];
            const auto& list = kind == 0 ? l.added : kind == 1 ? l.changed : l.removed;
            // Three added accounts give "newAccounts:  3".
            QKLog(QStringLiteral("%1%2:  %3")
                      .arg(QLatin1String(kinds[kind]), QLatin1String(kTables[t].listName))
                      .arg(list.size()));
        }
    }
}
