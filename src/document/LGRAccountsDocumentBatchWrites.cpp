#include "document/LGRAccountsDocument.h"

#include "document/LGRCategoryBatchWrites.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRRemovalRecords.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRImportIdentificationData.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

namespace {

constexpr const char* insertEntrySQL
    = "INSERT into entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
      "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,scheduleNumber,"
      "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,"
      "folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,checkAddressNumber,createdDate,"
      "importIdentificationDataVersion,importIdentificationDataImportedDate,importIdentificationDataOriginalDate,"
      "importIdentificationDataOriginalAmount,importIdentificationDataOriginalDataHash) VALUES "
      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

constexpr const char* updateEntrySQL
    = "UPDATE entries SET accountCreator=?,accountNumber=?,date=?,amount=?,checkNumber=?,entryFlags=?,"
      "categoryCreator=?,categoryNumber=?,typeCreator=?,typeNumber=?,description=?,toFrom=?,notes=?,"
      "scheduleCreator=?,scheduleNumber=?,linkedEntryCreator=?,linkedEntryNumber=?,linkedAccountCreator=?,"
      "linkedAccountNumber=?,linkedExchangedAmount=?,folderCreator=?,folderNumber=?,modifiedDate=?,"
      "userModifiedDate=?,checkAddressCreator=?,checkAddressNumber=?,createdDate=?,importIdentificationDataVersion=?,"
      "importIdentificationDataImportedDate=?,importIdentificationDataOriginalDate=?,"
      "importIdentificationDataOriginalAmount=?,importIdentificationDataOriginalDataHash=? WHERE number=? AND "
      "creator=?";

constexpr const char* insertSplitLineSQL
    = "INSERT into splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,"
      "exchangedAmount) VALUES (?,?,?,?,?,?,?,?)";

constexpr const char* deleteSplitLinesSQL = "DELETE FROM splitlineitems WHERE entryNumber=? AND entryCreator=?";

// The same update, reaching the row by its rowid.
const QByteArray updateEntryByRowSQL
    = QByteArray(updateEntrySQL).left(QByteArray(updateEntrySQL).lastIndexOf(" WHERE ")) + " WHERE rowid=?";

// Where the rows of each identity are, so that a batch reaches each row by rowid. A batch that is small beside its
// table looks each identity up through the table's identity index (one the schema keeps); a large one, or one whose
// table lacks that index (where a lookup per row would read the whole table each time), reads the table in one pass.
// A row whose identity columns hold no integer matches no query by integer identity, so it is not listed; each
// identity's rows are listed in row order.
class RowLocator {
public:
    // Batches this small are cheaper with a query per row than with locating their rows first.
    static constexpr qsizetype kSmallestBatch = 64;

    // Only the rows of the wanted identities are listed when a set is given: a batch of a few thousand rows in a
    // table of many more does not pay for a list of every row.
    bool read(sqlite3* db, const char* table, const char* creatorColumn, const char* numberColumn,
        const QSet<QPair<qint64, qint64>>* wanted = nullptr)
    {
        if (wanted && looksUpFewerRowsThanItReads(db, table, wanted->size()))
            return lookUp(db, table, creatorColumn, numberColumn, *wanted);
        // In the table's order, or in the identity index's (identity, then rowid): each identity's rows in row order.
        const QByteArray sql = QByteArray("SELECT rowid,") + creatorColumn + "," + numberColumn + " FROM " + table;
        QKStatement select(db, sql.constData());
        if (!select.isValid())
            return false;
        int result = SQLITE_ROW;
        while ((result = select.step()) == SQLITE_ROW) {
            sqlite3_stmt* row = select.get();
            if (sqlite3_column_type(row, 1) != SQLITE_INTEGER || sqlite3_column_type(row, 2) != SQLITE_INTEGER)
                continue;
            const QPair<qint64, qint64> key { sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2) };
            if (!wanted || wanted->contains(key))
                m_rows[key].append(sqlite3_column_int64(row, 0));
        }
        return result == SQLITE_DONE;
    }

    QList<sqlite3_int64> rowsOf(const UIID& idee) const { return m_rows.value(keyOf(idee)); }
    static QPair<qint64, qint64> keyOf(const UIID& idee) { return { idee.creator, idee.number }; }

    template <typename List> static QSet<QPair<qint64, qint64>> keysOf(const List& records)
    {
        QSet<QPair<qint64, qint64>> keys;
        keys.reserve(records.size());
        for (const auto& record : records)
            keys.insert(keyOf(record->idee()));
        return keys;
    }

    // Whether the table has the schema's identity index, through which a statement naming one identity finds its
    // rows without reading the table.
    static bool hasIdentityIndex(sqlite3* db, const char* table)
    {
        for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes()) {
            if (index.table != QLatin1String(table))
                continue;
            QKStatement present(db, "SELECT 1 FROM main.sqlite_master WHERE type='index' AND name=?");
            if (present.isValid() && present.bindText(1, index.name) && present.step() == SQLITE_ROW)
                return true;
        }
        return false;
    }

private:
    // Whether the table has the schema's identity index and holds many more rows than the batch wants (its largest
    // rowid stands for its size).
    static bool looksUpFewerRowsThanItReads(sqlite3* db, const char* table, qsizetype wanted)
    {
        if (!hasIdentityIndex(db, table))
            return false;
        QKStatement largest(db, (QByteArray("SELECT max(rowid) FROM ") + table).constData());
        return largest.isValid() && largest.step() == SQLITE_ROW && largest.columnInt(0) > 16 * qint64(wanted);
    }

    bool lookUp(sqlite3* db, const char* table, const char* creatorColumn, const char* numberColumn,
        const QSet<QPair<qint64, qint64>>& wanted)
    {
        const QByteArray sql = QByteArray("SELECT rowid FROM ") + table + " WHERE " + creatorColumn + "=? AND "
            + numberColumn + "=? ORDER BY rowid";
        QKStatement select(db, sql.constData());
        if (!select.isValid())
            return false;
        for (const QPair<qint64, qint64>& key : wanted) {
            select.reset();
            if (!select.bindInt(1, key.first) || !select.bindInt(2, key.second))
                return false;
            int result = SQLITE_ROW;
            while ((result = select.step()) == SQLITE_ROW)
                m_rows[key].append(sqlite3_column_int64(select.get(), 0));
            if (result != SQLITE_DONE)
                return false;
        }
        return true;
    }

    QHash<QPair<qint64, qint64>, QList<sqlite3_int64>> m_rows;
};

// Binds values in order from a first index, stopping at the first refusal.
class Binder {
public:
    Binder(QKStatement& statement, int first)
        : m_statement(statement)
        , m_index(first)
    {
    }
    Binder& integer(int64_t value)
    {
        m_ok = m_ok && m_statement.bindInt(m_index++, value);
        return *this;
    }
    Binder& real(double value)
    {
        m_ok = m_ok && m_statement.bindDouble(m_index++, value);
        return *this;
    }
    Binder& text(const QString& value)
    {
        m_ok = m_ok && m_statement.bindText(m_index++, value.isNull() ? QStringLiteral("") : value);
        return *this;
    }
    Binder& blob(const QByteArray& value)
    {
        m_ok = m_ok && m_statement.bindBlob(m_index++, value);
        return *this;
    }
    Binder& idee(const UIID& value) { return integer(value.creator).integer(value.number); }
    bool ok() const { return m_ok; }

private:
    QKStatement& m_statement;
    int m_index;
    bool m_ok = true;
};

// Which folder holds each entry of a batch. Asking the account entry by entry walks every folder's entries each
// time, so a batch in an account with large folders would grow with the product of the two; the index is made once
// per account instead. Like the account's own answer, the first folder holding an entry wins.
class FolderIndex {
public:
    UIID folderOf(const LGRAccountEntry& entry)
    {
        const LGRAccount* account = entry.account();
        if (!account)
            return LGRMakeIdee(QKNullCreator, 0);
        auto it = m_accounts.constFind(account);
        if (it == m_accounts.constEnd())
            it = m_accounts.insert(account, indexOf(*account));
        return it->value(&entry, LGRMakeIdee(QKNullCreator, 0));
    }

private:
    static QHash<const LGRAccountEntry*, UIID> indexOf(const LGRAccount& account)
    {
        QHash<const LGRAccountEntry*, UIID> index;
        for (const auto& folder : account.folders()) {
            if (!folder->entriesAreLoaded())
                continue;
            for (const auto& held : folder->entries())
                if (!index.contains(held.get()))
                    index.insert(held.get(), folder->idee());
        }
        return index;
    }

    QHash<const LGRAccount*, QHash<const LGRAccountEntry*, UIID>> m_accounts;
};

UIID accountOf(const LGRAccountEntry& entry)
{
    return entry.account() ? entry.account()->idee() : LGRMakeIdee(QKNullCreator, 0);
}

// Everything after the entry's identity, in the column order shared by the insert and the update.
// The linked entry as an update stores it: an unlinked entry's zero number is stored as a random one.
UIID storedLinkedEntry(const LGRAccountEntry& entry, bool randomizeZeroLinkedNumber)
{
    UIID linkedEntry = entry.linkedEntry();
    if (randomizeZeroLinkedNumber && linkedEntry.number == 0)
        linkedEntry.number = static_cast<int32_t>(QRandomGenerator::global()->bounded(1, INT32_MAX));
    return linkedEntry;
}

void bindEntryBody(Binder& bind, const LGRAccountEntry& entry, FolderIndex& folders, bool randomizeZeroLinkedNumber)
{
    const UIID linkedEntry = storedLinkedEntry(entry, randomizeZeroLinkedNumber);
    bind.integer(entry.date())
        .real(entry.amount())
        .integer(entry.checkNumber())
        .integer(static_cast<int64_t>(entry.entryFlags()))
        .idee(entry.category())
        .idee(entry.type())
        .text(entry.description())
        .text(entry.toFrom())
        .text(entry.notes())
        .idee(entry.schedule())
        .idee(linkedEntry)
        .idee(entry.linkedAccount())
        .real(entry.linkedExchangedAmount())
        .idee(folders.folderOf(entry))
        .real(entry.modifiedDate())
        .real(entry.userModifiedDate())
        .idee(entry.checkAddress())
        .real(entry.createdDate());
    if (const auto& data = entry.importIdentificationData())
        bind.integer(data->version())
            .integer(data->importedDate())
            .integer(data->originalDate())
            .real(QKRoundToCents(data->originalAmount()))
            .blob(data->originalDataHash());
    else
        bind.integer(0).integer(0).integer(0).real(0.0).blob(QByteArray());
}

bool failStep(QKStatement& statement, sqlite3* db)
{
    QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, sqlite3_sql(statement.get()));
    return false;
}

// One entry's current split lines, inserted.
bool insertSplitLines(const LGRAccountEntry& entry, QKStatement& insert)
{
    for (const auto& item : entry.splitLineItems()) {
        insert.reset();
        Binder bind(insert, 1);
        bind.idee(entry.idee()).idee(item->category()).text(item->toFrom()).text(item->description());
        bind.real(item->amount()).real(item->exchangedAmount());
        if (!bind.ok() || !insert.stepDone())
            return false;
    }
    return true;
}

// A split line's stored values, reached by its entry's identity (in row order) or by its rowid.
constexpr const char* selectSplitLinesSQL
    = "SELECT categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount FROM splitlineitems WHERE "
      "entryNumber=? AND entryCreator=? ORDER BY rowid";
constexpr const char* selectSplitLineRowSQL
    = "SELECT categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount FROM splitlineitems WHERE "
      "rowid=?";

// Whether the row the statement stands on holds exactly the values the line is written with (a text as written: an
// absent one as empty text).
bool rowHoldsLine(sqlite3_stmt* row, const LGRAccountEntrySplitLineItem& line)
{
    const auto sameInteger = [row](int column, int64_t value) {
        return sqlite3_column_type(row, column) == SQLITE_INTEGER && sqlite3_column_int64(row, column) == value;
    };
    const auto sameReal = [row](int column, double value) {
        return sqlite3_column_type(row, column) == SQLITE_FLOAT && sqlite3_column_double(row, column) == value;
    };
    const auto sameText = [row](int column, const QString& value) {
        if (sqlite3_column_type(row, column) != SQLITE_TEXT)
            return false;
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        return QByteArrayView(text, sqlite3_column_bytes(row, column)) == value.toUtf8();
    };
    return sameInteger(0, line.category().creator) && sameInteger(1, line.category().number)
        && sameText(2, line.toFrom()) && sameText(3, line.description()) && sameReal(4, line.amount())
        && sameReal(5, line.exchangedAmount());
}

// Whether the entry's stored lines, found by its identity, are in row order exactly its current lines as written.
// Sets `same`; false when the lines could not be read.
bool storedSplitLinesAreCurrent(const LGRAccountEntry& entry, QKStatement& select, bool& same)
{
    select.reset();
    if (!select.bindInt(1, entry.idee().number) || !select.bindInt(2, entry.idee().creator))
        return false;
    const auto& lines = entry.splitLineItems();
    qsizetype stored = 0;
    int result = SQLITE_ROW;
    same = true;
    while (same && (result = select.step()) == SQLITE_ROW)
        same = stored < lines.size() && rowHoldsLine(select.get(), *lines.at(stored++));
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        return false;
    same = same && stored == lines.size();
    select.reset();
    return true;
}

// The same, for lines whose rows are known.
bool splitLineRowsAreCurrent(
    const LGRAccountEntry& entry, const QList<sqlite3_int64>& rows, QKStatement& selectRow, bool& same)
{
    const auto& lines = entry.splitLineItems();
    same = rows.size() == lines.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i) {
        selectRow.reset();
        if (!selectRow.bindInt(1, rows.at(i)))
            return false;
        const int result = selectRow.step();
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            return false;
        same = result == SQLITE_ROW && rowHoldsLine(selectRow.get(), *lines.at(i));
    }
    selectRow.reset();
    return true;
}

// One entry's split lines: the stored ones go, the current ones are inserted. Lines already stored as they are now
// stay untouched: rewriting them would change nothing but dirty their pages, which every write pays for again at its
// commit.
bool writeSplitLines(const LGRAccountEntry& entry, QKStatement& select, QKStatement& remove, QKStatement& insert)
{
    bool same = false;
    if (!storedSplitLinesAreCurrent(entry, select, same))
        return false;
    if (same)
        return true;
    remove.reset();
    if (!remove.bindInt(1, entry.idee().number) || !remove.bindInt(2, entry.idee().creator) || !remove.stepDone())
        return false;
    return insertSplitLines(entry, insert);
}

} // namespace

bool LGRAccountsDocument::writeEntriesToSQLite3(const LGREntryList& entries, sqlite3* db)
{
    return writeEntryRows(entries, db, EntryWrite::InsertOrUpdate);
}

bool LGRAccountsDocument::writeNewEntriesToSQLite3(const LGREntryList& entries, sqlite3* db)
{
    return writeEntryRows(entries, db, EntryWrite::InsertOnly);
}

bool LGRAccountsDocument::writeEntryRows(const LGREntryList& entries, sqlite3* db, EntryWrite mode)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeEntriestoSQLite3", [&] {
        QKStatement insert(db, insertEntrySQL);
        QKStatement insertLine(db, insertSplitLineSQL);
        if (!insert.isValid() || !insertLine.isValid())
            return false;
        FolderIndex folders;
        const auto insertEntry = [&](const LGRAccountEntry& entry) {
            insert.reset();
            Binder bind(insert, 1);
            bind.idee(accountOf(entry)).idee(entry.idee());
            bindEntryBody(bind, entry, folders, false);
            if (!bind.ok() || insert.step() != SQLITE_DONE)
                return failStep(insert, db);
            return true;
        };
        if (mode == EntryWrite::InsertOnly) {
            for (const auto& entry : entries)
                if (!insertEntry(*entry) || !insertSplitLines(*entry, insertLine))
                    return false;
            return true;
        }
        QKStatement exists(db, "SELECT rowid FROM entries WHERE creator=? AND number=?");
        QKStatement update(db, updateEntrySQL);
        QKStatement selectLines(db, selectSplitLinesSQL);
        QKStatement removeLines(db, deleteSplitLinesSQL);
        if (!exists.isValid() || !update.isValid() || !selectLines.isValid() || !removeLines.isValid())
            return false;
        for (const auto& entry : entries) {
            // An entry that is already stored is rewritten, never stored a second time under the same identity.
            exists.reset();
            if (!exists.bindInt(1, entry->idee().creator) || !exists.bindInt(2, entry->idee().number))
                return false;
            const int found = exists.step();
            if (found != SQLITE_ROW && found != SQLITE_DONE)
                return false;
            if (found == SQLITE_ROW) {
                update.reset();
                Binder bind(update, 1);
                bind.idee(accountOf(*entry));
                bindEntryBody(bind, *entry, folders, false);
                bind.integer(entry->idee().number).integer(entry->idee().creator);
                if (!bind.ok() || update.step() != SQLITE_DONE)
                    return failStep(update, db);
            } else if (!insertEntry(*entry)) {
                return false;
            }
            if (!writeSplitLines(*entry, selectLines, removeLines, insertLine))
                return false;
        }
        return true;
    });
}

bool LGRAccountsDocument::updateEntriesSQLite3(const LGREntryList& entries, sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    const double time = LWClock::timeIntervalSinceReferenceDate();
    return QKWithSavepoint(db, "updateEntriesSQLite3", [&] {
        QKStatement update(db, updateEntrySQL);
        QKStatement selectLines(db, selectSplitLinesSQL);
        QKStatement removeLines(db, deleteSplitLinesSQL);
        QKStatement insertLine(db, insertSplitLineSQL);
        if (!update.isValid() || !selectLines.isValid() || !removeLines.isValid() || !insertLine.isValid())
            return false;
        // Where both tables have their identity index, each statement by identity finds its rows through it, which
        // costs no more than locating them first. Without the indexes, a large batch finds its rows in one pass over
        // each table (read inside the savepoint, so nothing moves them) instead of a pass per entry.
        const bool located = entries.size() >= RowLocator::kSmallestBatch
            && !(RowLocator::hasIdentityIndex(db, "entries") && RowLocator::hasIdentityIndex(db, "splitlineitems"));
        const QSet<QPair<qint64, qint64>> wanted
            = located ? RowLocator::keysOf(entries) : QSet<QPair<qint64, qint64>>();
        RowLocator entryRows;
        RowLocator lineRows;
        QKStatement updateRow(db, located ? updateEntryByRowSQL.constData() : "SELECT 1");
        QKStatement removeLine(db, "DELETE FROM splitlineitems WHERE rowid=?");
        QKStatement selectLineRow(db, located ? selectSplitLineRowSQL : "SELECT 1");
        if (located
            && (!updateRow.isValid() || !removeLine.isValid() || !selectLineRow.isValid()
                || !entryRows.read(db, "entries", "creator", "number", &wanted)
                || !lineRows.read(db, "splitlineitems", "entryCreator", "entryNumber", &wanted)))
            return false;
        // Lines written by this batch are not in the locator: an entry listed twice is written by identity again.
        QSet<UIID> written;
        FolderIndex folders;
        for (const auto& entry : entries) {
            entry->setModifiedDate(time);
            const bool byRow = located && !written.contains(entry->idee());
            if (byRow) {
                // An entry without a row, or with more than one, was not changed exactly once: the caller must hear.
                const QList<sqlite3_int64> rows = entryRows.rowsOf(entry->idee());
                if (rows.size() != 1) {
                    QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, updateEntrySQL);
                    return false;
                }
                updateRow.reset();
                Binder bind(updateRow, 1);
                bind.idee(accountOf(*entry));
                bindEntryBody(bind, *entry, folders, true);
                bind.integer(rows.first());
                if (!bind.ok() || updateRow.step() != SQLITE_DONE || sqlite3_changes(db) != 1)
                    return failStep(updateRow, db);
                const QList<sqlite3_int64> lines = lineRows.rowsOf(entry->idee());
                bool sameLines = false;
                if (!splitLineRowsAreCurrent(*entry, lines, selectLineRow, sameLines))
                    return false;
                for (const sqlite3_int64 line : sameLines ? QList<sqlite3_int64>() : lines) {
                    removeLine.reset();
                    if (!removeLine.bindInt(1, line) || !removeLine.stepDone())
                        return failStep(removeLine, db);
                }
                if (!sameLines && !insertSplitLines(*entry, insertLine))
                    return false;
                written.insert(entry->idee());
                continue;
            }
            update.reset();
            Binder bind(update, 1);
            bind.idee(accountOf(*entry));
            bindEntryBody(bind, *entry, folders, true);
            bind.integer(entry->idee().number).integer(entry->idee().creator);
            if (!bind.ok() || update.step() != SQLITE_DONE)
                return failStep(update, db);
            // An entry without a row was changed nowhere: that is a failure the caller must hear of.
            if (sqlite3_changes(db) != 1)
                return failStep(update, db);
            if (!writeSplitLines(*entry, selectLines, removeLines, insertLine))
                return false;
        }
        return true;
    });
}

bool LGRAccountsDocument::updateEntryFlagsInEntries(const LGREntryList& entries)
{
    sqlite3* db = database();
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    const double time = LWClock::timeIntervalSinceReferenceDate();
    return QKWithSavepoint(db, "updateEntryFlagsInEntries", [&] {
        QKStatement update(db, "UPDATE entries SET entryFlags=?,modifiedDate=? WHERE number=? AND creator=?");
        if (!update.isValid())
            return false;
        for (const auto& entry : entries) {
            entry->setModifiedDate(time);
            update.reset();
            Binder bind(update, 1);
            bind.integer(static_cast<int64_t>(entry->entryFlags())).real(time);
            bind.integer(entry->idee().number).integer(entry->idee().creator);
            if (!bind.ok() || update.step() != SQLITE_DONE || sqlite3_changes(db) != 1)
                return failStep(update, db);
        }
        return true;
    });
}

bool LGRAccountsDocument::updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3(
    const LGREntryList& entries, const LGRAccountScheduleList& schedules, const QString& tableField, sqlite3* db)
{
    if (!db)
        db = database();
    if (!db)
        return false;
    // The column goes into the statement's text: only our own two columns are accepted.
    const char* entrySQL = nullptr;
    const char* scheduleSQL = nullptr;
    bool isToFrom = false;
    if (tableField == QStringLiteral("toFrom")) {
        entrySQL = "UPDATE entries SET toFrom=?,modifiedDate=? WHERE creator=? AND number=?";
        scheduleSQL = "UPDATE schedules SET toFrom=?,modifiedDate=? WHERE creator=? AND number=?";
        isToFrom = true;
    } else if (tableField == QStringLiteral("description")) {
        entrySQL = "UPDATE entries SET description=?,modifiedDate=? WHERE creator=? AND number=?";
        scheduleSQL = "UPDATE schedules SET description=?,modifiedDate=? WHERE creator=? AND number=?";
    } else {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToPrepareDatabaseStatement"), tableField);
        return false;
    }
    const double time = LWClock::timeIntervalSinceReferenceDate();
    // The stamps are put back when the write fails, so that memory keeps saying what the database holds.
    QList<std::pair<LGRAccountEntry*, double>> stamps;
    const auto writeText = [&](QKStatement& update, LGRAccountEntry& record) {
        stamps.append({ &record, record.modifiedDate() });
        record.setModifiedDate(time);
        update.reset();
        Binder bind(update, 1);
        bind.text(isToFrom ? record.toFrom() : record.description()).real(time).idee(record.idee());
        return bind.ok() && update.step() == SQLITE_DONE && sqlite3_changes(db) == 1;
    };
    const bool ok = QKWithSavepoint(db, "updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3", [&] {
        QKStatement updateEntry(db, entrySQL);
        if (!updateEntry.isValid())
            return false;
        for (const auto& entry : entries) {
            if (!writeText(updateEntry, *entry))
                return failStep(updateEntry, db);
            if (!entry->writeSplitLineItemsToSQLite3(db))
                return false;
        }
        QKStatement updateSchedule(db, scheduleSQL);
        if (!updateSchedule.isValid())
            return false;
        for (const auto& schedule : schedules) {
            if (!writeText(updateSchedule, *schedule))
                return failStep(updateSchedule, db);
            if (!schedule->writeSplitLineItemsToSQLite3(db))
                return false;
        }
        return true;
    });
    if (ok) {
        m_lastModifiedDate = time;
    } else {
        for (const auto& [record, stamp] : stamps)
            record->setModifiedDate(stamp);
    }
    return ok;
}

bool LGRAccountsDocument::updateToFromEntriesSchedulesWithSQLite3(
    const LGREntryList& entries, const LGRAccountScheduleList& schedules, sqlite3* db)
{
    return updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3(entries, schedules, QStringLiteral("toFrom"), db);
}

bool LGRAccountsDocument::updateDescriptionEntriesSchedulesWithSQLite3(
    const LGREntryList& entries, const LGRAccountScheduleList& schedules, sqlite3* db)
{
    return updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3(
        entries, schedules, QStringLiteral("description"), db);
}

bool LGRAccountsDocument::addIdeesToRemovedTableNamedInSQLite3(
    const QList<UIID>& idees, const QString& tableName, sqlite3* db)
{
    return LGRRemovalRecords::addIdeesToRemovedTableNamedInSQLite3(idees, tableName, db);
}

double LGRAccountsDocument::removedDateForIdeeInRemovedTableNamedInSQLite3(
    const UIID& idee, const QString& tableName, sqlite3* db)
{
    if (idee.creator == QKNullCreator || !db)
        return 0;
    const QString table = LGRDocumentSchema::ownTableName(tableName);
    const LGRDocumentSchemaTable* schema = LGRDocumentSchema::tableNamed(table);
    if (!schema || !schema->isRemovalTable() || table == QStringLiteral("removedcurrencies"))
        return 0;
    const QByteArray sql
        = QStringLiteral("SELECT max(removedDate) FROM %1 WHERE creator=? AND number=?").arg(table).toUtf8();
    QKStatement select(db, sql.constData());
    if (!select.isValid() || !select.bindInt(1, idee.creator) || !select.bindInt(2, idee.number))
        return 0;
    if (select.step() != SQLITE_ROW || select.columnIsNull(0))
        return 0;
    return select.columnDouble(0);
}

namespace {

// The replaced categories of records written by rowid: each record's own row (its values bound by bindRow, then the
// rowid) and its lines' rows by position, as the lines are read back in row order. The records whose rows do not
// line up (no row, more than one, another count of lines, or listed again after a whole write moved its lines) are
// handed back in `whole`, to be written whole.
template <typename Record, typename BindRow>
bool writeCategoriesByRow(sqlite3* db, const QList<std::shared_ptr<Record>>& records, const char* table,
    const char* linesTable, const char* rowSQL, BindRow bindRow, QList<std::shared_ptr<Record>>& whole)
{
    RowLocator recordRows;
    RowLocator lineRows;
    QKStatement updateRow(db, rowSQL);
    const QByteArray lineSQL
        = QByteArray("UPDATE ") + linesTable + " SET categoryCreator=?,categoryNumber=? WHERE rowid=?";
    QKStatement updateLine(db, lineSQL.constData());
    const QSet<QPair<qint64, qint64>> wanted = RowLocator::keysOf(records);
    if (!updateRow.isValid() || !updateLine.isValid() || !recordRows.read(db, table, "creator", "number", &wanted)
        || !lineRows.read(db, linesTable, "entryCreator", "entryNumber", &wanted))
        return false;
    QSet<UIID> written;
    for (const auto& record : records) {
        const QList<sqlite3_int64> rows = recordRows.rowsOf(record->idee());
        const QList<sqlite3_int64> lines = lineRows.rowsOf(record->idee());
        const auto& items = record->splitLineItems();
        if (written.contains(record->idee()) || rows.size() != 1 || lines.size() != items.size()) {
            whole.append(record);
            continue;
        }
        updateRow.reset();
        Binder bind(updateRow, 1);
        bindRow(bind, *record);
        bind.integer(rows.first());
        if (!bind.ok() || updateRow.step() != SQLITE_DONE)
            return failStep(updateRow, db);
        for (qsizetype i = 0; i < items.size(); ++i) {
            updateLine.reset();
            Binder line(updateLine, 1);
            line.idee(items.at(i)->category()).integer(lines.at(i));
            if (!line.ok() || updateLine.step() != SQLITE_DONE)
                return failStep(updateLine, db);
        }
        written.insert(record->idee());
    }
    return true;
}

} // namespace

bool LGRWriteScheduleCategoriesSQLite3(const LGRAccountScheduleList& schedules, sqlite3* db)
{
    if (!db)
        return false;
    const auto writeWhole = [db](const LGRAccountScheduleList& list) {
        bool ok = true;
        for (const auto& schedule : list)
            ok = schedule->writeToSQLite3(db) && ok;
        return ok;
    };
    if (schedules.size() < RowLocator::kSmallestBatch)
        return writeWhole(schedules);
    return QKWithSavepoint(db, "writeScheduleCategoriesSQLite3", [&] {
        LGRAccountScheduleList whole;
        return writeCategoriesByRow(
                   db, schedules, "schedules", "schedulesplitlineitems",
                   "UPDATE schedules SET categoryCreator=?,categoryNumber=?,modifiedDate=? WHERE rowid=?",
                   [](Binder& bind, const LGRAccountSchedule& schedule) {
                       bind.idee(schedule.category()).real(schedule.modifiedDate());
                   },
                   whole)
            && writeWhole(whole);
    });
}

bool LGRUpdateEntryCategoriesSQLite3(
    LGRAccountsDocument& document, const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db)
{
    if (!db)
        return false;
    if (entries.size() < RowLocator::kSmallestBatch)
        return document.updateEntriesSQLite3(entries, db);
    QKInvisibleErrorScope scope;
    const double time = LWClock::timeIntervalSinceReferenceDate();
    return QKWithSavepoint(db, "updateEntryCategoriesSQLite3", [&] {
        QList<std::shared_ptr<LGRAccountEntry>> whole;
        // Besides the category and the stamp, the linked entry: the whole update stores a new random number for an
        // unlinked entry, and so does this one.
        return writeCategoriesByRow(
                   db, entries, "entries", "splitlineitems",
                   "UPDATE entries SET categoryCreator=?,categoryNumber=?,linkedEntryCreator=?,linkedEntryNumber=?,"
                   "modifiedDate=? WHERE rowid=?",
                   [time](Binder& bind, LGRAccountEntry& entry) {
                       entry.setModifiedDate(time);
                       bind.idee(entry.category()).idee(storedLinkedEntry(entry, true)).real(time);
                   },
                   whole)
            && (whole.isEmpty() || document.updateEntriesSQLite3(whole, db));
    });
}
