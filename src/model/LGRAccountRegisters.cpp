#include "model/LGRAccountRegisters.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"

namespace {

// The columns of LGRAccountEntry::entryColumnList that file an entry.
constexpr int accountColumn = 0;
constexpr int folderColumn = 22;

bool readInteger(sqlite3* db, const char* sql, int64_t& value)
{
    sqlite3_stmt* stmt = nullptr;
    const bool read = QKsqlite3_prepare_v2(db, sql, -1, &stmt) == SQLITE_OK && QKsqlite3_step(stmt) == SQLITE_ROW;
    if (read)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return read;
}

} // namespace

std::optional<LGRAccountRegisters::Stamp> LGRAccountRegisters::stampOf(sqlite3* db)
{
    Stamp stamp;
    stamp.changes = sqlite3_total_changes64(db);
    if (!readInteger(db, "PRAGMA main.schema_version", stamp.schemaVersion)
        || !readInteger(db, "PRAGMA main.data_version", stamp.dataVersion))
        return std::nullopt;
    return stamp;
}

std::optional<LGRAccountRegisters> LGRAccountRegisters::read(sqlite3* db)
{
    if (!db)
        return std::nullopt;
    // Each register's query reads the table from start to end, in the table's order, unless an index lets it read
    // less; and it finds the rows whose filing columns equal its bound identities.
    int64_t indexes = 0;
    if (!readInteger(db,
            "SELECT count(*) FROM main.sqlite_master WHERE type='index' AND tbl_name='entries' COLLATE NOCASE", indexes)
        || indexes != 0
        || !QKsqlite3_columnsHaveIntegerAffinity(db, QStringLiteral("main"), QStringLiteral("entries"),
            { QStringLiteral("accountCreator"), QStringLiteral("accountNumber"), QStringLiteral("folderCreator"),
                QStringLiteral("folderNumber") }))
        return std::nullopt;
    const std::optional<Stamp> stamp = stampOf(db);
    if (!stamp)
        return std::nullopt;

    LGRAccountRegisters registers;
    registers.m_stamp = *stamp;
    // What the pass meets is not reported: a register that cannot be read reads its own and reports that.
    const QKErrorItem scope = QKErrors::beginInvisibleErrorScope();
    bool whole = true;
    {
        const QByteArray sql = QByteArray("SELECT ") + LGRAccountEntry::entryColumnList(false) + " FROM entries";
        sqlite3_stmt* stmt = nullptr;
        whole = QKsqlite3_prepare_v2(db, sql.constData(), -1, &stmt) == SQLITE_OK;
        int result = SQLITE_DONE;
        while (whole && (result = QKsqlite3_step(stmt)) == SQLITE_ROW) {
            const std::optional<UIID> account = QKsqlite3_columnIntegerIdee(stmt, accountColumn);
            if (!account)
                continue;
            Entries* list = nullptr;
            if (sqlite3_column_type(stmt, folderColumn) == SQLITE_INTEGER
                && sqlite3_column_int64(stmt, folderColumn) == QKNullCreator) {
                list = &registers.m_own[*account];
            } else if (const std::optional<UIID> folder = QKsqlite3_columnIntegerIdee(stmt, folderColumn)) {
                list = &registers.m_filed[qMakePair(*account, *folder)];
            } else {
                continue;
            }
            std::shared_ptr<LGRAccountEntry> entry = LGRAccountEntry::entryWithSQLite3(stmt);
            whole = entry != nullptr;
            if (whole)
                list->append(entry);
        }
        whole = whole && result == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    QKErrors::endErrorScope(scope);
    whole = whole && !QKErrorController::errorScopeContainsError(scope);
    if (scope)
        scope->errors.clear();
    if (!whole)
        return std::nullopt;
    return registers;
}

std::optional<LGRAccountRegisters::Entries> LGRAccountRegisters::take(
    sqlite3* db, const UIID& account, const std::optional<UIID>& folder)
{
    // A folder of the placeholder creator would also find some of the account's own entries: it reads its own.
    if (folder && folder->creator == QKNullCreator)
        return std::nullopt;
    if (stampOf(db) != m_stamp)
        return std::nullopt;
    if (folder) {
        const auto key = qMakePair(account, *folder);
        if (m_filedTaken.contains(key))
            return std::nullopt;
        m_filedTaken.insert(key);
        return m_filed.take(key);
    }
    if (m_ownTaken.contains(account))
        return std::nullopt;
    m_ownTaken.insert(account);
    return m_own.take(account);
}

bool LGRAccountRegisters::readRegister(LGRAccountsDocumentInterface& document, sqlite3* db, LGRAccount* account,
    const std::optional<UIID>& folder, Entries& into)
{
    if (std::optional<Entries> read = document.entriesReadAtOnce(account->idee(), folder)) {
        for (const auto& entry : std::as_const(*read)) {
            entry->setAccount(account);
            into.append(entry);
        }
        return true;
    }
    // The account's own entries are those in no folder, whatever folder number they carry.
    const QByteArray sql = QByteArray("SELECT ") + LGRAccountEntry::entryColumnList(false)
        + " FROM entries WHERE accountCreator=? AND accountNumber=? AND folderCreator=?"
        + (folder ? " AND folderNumber=?" : "");
    QKStatement statement(db, sql.constData());
    if (!statement.isValid())
        return false;
    LGRModelSupport::bindIdee(statement, 1, account->idee());
    if (folder)
        LGRModelSupport::bindIdee(statement, 3, *folder);
    else
        statement.bindInt(3, QKNullCreator);
    return LGRModelSupport::forEachRow(statement, [&](sqlite3_stmt* row) {
        // An entry that cannot be read whole (its error reported) is left out; the rest still load.
        if (auto entry = LGRAccountEntry::entryWithSQLite3(row)) {
            entry->setAccount(account);
            into.append(entry);
        }
    });
}
