#include "model/LGRAccountRegisters.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"

#include <QStringList>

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

// Whether one pass over the table, in the order of its rows, reads for each owner what the owner's own query reads:
// that query reads the owner's rows in the same order (it asks for it), and it finds the rows whose columns equal its
// bound integers, which one pass can tell only when the columns hold integers.
bool onePassStandsInForQueriesOn(sqlite3* db, const char* table, const QStringList& identityColumns)
{
    return QKsqlite3_columnsHaveIntegerAffinity(
        db, QStringLiteral("main"), QString::fromLatin1(table), identityColumns);
}

// Runs a pass that reports nothing: what it meets, each record's own read meets again and reports. false when the pass
// answered false or met an error.
template <typename Pass> bool readQuietly(Pass&& pass)
{
    const QKErrorItem scope = QKErrors::beginInvisibleErrorScope();
    bool whole = pass();
    QKErrors::endErrorScope(scope);
    whole = whole && !QKErrorController::errorScopeContainsError(scope);
    if (scope)
        scope->errors.clear();
    return whole;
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

std::optional<LGRSplitLineRows> LGRSplitLineRows::read(sqlite3* db, const char* table)
{
    if (!db)
        return std::nullopt;
    LGRSplitLineRows rows;
    const bool whole = readQuietly([&] {
        if (!onePassStandsInForQueriesOn(db, table, { QStringLiteral("entryCreator"), QStringLiteral("entryNumber") }))
            return false;
        const QByteArray sql = QByteArray("SELECT ") + LGRAccountEntrySplitLineItem::splitLineColumnList(false)
            + " FROM " + table + " ORDER BY rowid";
        QKStatement select(db, sql.constData());
        return select.isValid() && LGRModelSupport::forEachRow(select, [&](sqlite3_stmt* row) {
            // A row whose owner columns hold no integer identity matches no owner's query.
            if (const std::optional<UIID> owner = QKsqlite3_columnIntegerIdee(row, 0))
                rows.m_lines[*owner].append(LGRAccountEntrySplitLineItem::SQLite3ToSplitLineItemDictionary(row));
        });
    });
    if (!whole)
        return std::nullopt;
    return rows;
}

std::optional<LGRAccountRegisters> LGRAccountRegisters::read(sqlite3* db)
{
    if (!db)
        return std::nullopt;
    const std::optional<Stamp> stamp = stampOf(db);
    if (!stamp)
        return std::nullopt;
    LGRAccountRegisters registers;
    registers.m_stamp = *stamp;
    registers.m_entrySplitLines = LGRSplitLineRows::read(db, "splitlineitems");
    registers.m_scheduleSplitLines = LGRSplitLineRows::read(db, "schedulesplitlineitems");
    registers.m_entriesRead = registers.readEntries(db);
    return registers;
}

bool LGRAccountRegisters::readEntries(sqlite3* db)
{
    // Each register's query reads its rows in the table's order, and it finds the rows whose filing columns equal
    // its bound identities.
    const LGRSplitLineRows* splitLines = m_entrySplitLines ? &*m_entrySplitLines : nullptr;
    const bool whole = readQuietly([&] {
        if (!onePassStandsInForQueriesOn(db, "entries",
                { QStringLiteral("accountCreator"), QStringLiteral("accountNumber"), QStringLiteral("folderCreator"),
                    QStringLiteral("folderNumber") }))
            return false;
        const QByteArray sql
            = QByteArray("SELECT ") + LGRAccountEntry::entryColumnList(false) + " FROM entries ORDER BY rowid";
        QKStatement select(db, sql.constData());
        bool entriesWhole = true;
        const bool stepped = select.isValid() && LGRModelSupport::forEachRow(select, [&](sqlite3_stmt* row) {
            if (!entriesWhole)
                return;
            const std::optional<UIID> account = QKsqlite3_columnIntegerIdee(row, accountColumn);
            if (!account)
                return;
            Entries* list = nullptr;
            if (sqlite3_column_type(row, folderColumn) == SQLITE_INTEGER
                && sqlite3_column_int64(row, folderColumn) == QKNullCreator) {
                list = &m_own[*account];
            } else if (const std::optional<UIID> folder = QKsqlite3_columnIntegerIdee(row, folderColumn)) {
                list = &m_filed[qMakePair(*account, *folder)];
            } else {
                return;
            }
            std::shared_ptr<LGRAccountEntry> entry = LGRAccountEntry::entryWithSQLite3(row, splitLines);
            entriesWhole = entry != nullptr;
            if (entriesWhole)
                list->append(entry);
        });
        return stepped && entriesWhole;
    });
    if (!whole) {
        m_own.clear();
        m_filed.clear();
    }
    return whole;
}

const LGRSplitLineRows* LGRAccountRegisters::splitLines(sqlite3* db, SplitLinesOf owners) const
{
    const std::optional<LGRSplitLineRows>& lines
        = owners == SplitLinesOf::Entries ? m_entrySplitLines : m_scheduleSplitLines;
    if (!lines || stampOf(db) != m_stamp)
        return nullptr;
    return &*lines;
}

std::optional<LGRAccountRegisters::Entries> LGRAccountRegisters::take(
    sqlite3* db, const UIID& account, const std::optional<UIID>& folder)
{
    // A folder of the placeholder creator would also find some of the account's own entries: it reads its own.
    if (!m_entriesRead || (folder && folder->creator == QKNullCreator))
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
        + (folder ? " AND folderNumber=? ORDER BY rowid" : " ORDER BY rowid");
    QKStatement statement(db, sql.constData());
    if (!statement.isValid())
        return false;
    LGRModelSupport::bindIdee(statement, 1, account->idee());
    if (folder)
        LGRModelSupport::bindIdee(statement, 3, *folder);
    else
        statement.bindInt(3, QKNullCreator);
    // Outside the opening's one pass, the split lines are still read in one pass over their table: one pass costs
    // less than a lookup for each split entry of the register.
    const LGRSplitLineRows* splitLines = document.splitLinesReadAtOnce(SplitLinesOf::Entries);
    std::optional<LGRSplitLineRows> ownSplitLines;
    if (!splitLines) {
        ownSplitLines = LGRSplitLineRows::read(db, "splitlineitems");
        if (ownSplitLines)
            splitLines = &*ownSplitLines;
    }
    bool everyEntryRead = true;
    const bool stepped = LGRModelSupport::forEachRow(statement, [&](sqlite3_stmt* row) {
        // An entry that cannot be read whole (its error reported) is left out and the rest still load, but the
        // register is not the whole register: its balance must not be taken for the true one.
        if (auto entry = LGRAccountEntry::entryWithSQLite3(row, splitLines)) {
            entry->setAccount(account);
            into.append(entry);
        } else {
            everyEntryRead = false;
        }
    });
    return stepped && everyEntryRead;
}
