// The entry's rows: the entries table, its split lines and its tombstones.
#include "foundation/QKErrorController.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRAccountRegisters.h"
#include "model/LGRModelSupport.h"

namespace {

// The columns after the identity, in the table's order, as the UPDATE and the INSERT bind them.
bool bindColumnsAfterIdentity(QKStatement& statement, int first, const LGRAccountEntry& entry, const UIID& folder)
{
    using LGRModelSupport::bindIdee;
    using LGRModelSupport::nonNull;
    // May be null, and the five import columns then get zeros and an empty hash. The version
    // column tells the cases apart on reading, because initWithSQLite3 builds the data only for a
    // version of 1 or more.
    const auto& data = entry.importIdentificationData();
    // The block takes 30 consecutive parameters from first: 3 to 32 in the UPDATE, 5 to 34 in the
    // INSERT. A new column here must enter both SQL texts at the same place, and it moves the
    // numbers of the UPDATE's WHERE identity.
    int i = first;
    bool ok = statement.bindInt(i++, entry.date());
    // Once a bind fails, the && skips the later calls together with their i++, so i no longer
    // matches the columns; by then nothing more is bound.
    ok = ok && statement.bindDouble(i++, entry.amount());
    ok = ok && statement.bindInt(i++, entry.checkNumber());
    // The unsigned flags travel as a signed integer with the same bits: 0x80000000 is stored as
    // -2147483648, and the cast in initWithSQLite3 turns it back.
    ok = ok && statement.bindInt(i++, static_cast<int32_t>(entry.entryFlags()));
    ok = ok && bindIdee(statement, i, entry.category());
    // An identity fills two parameters, creator then number, hence the step of 2.
    i += 2;
    ok = ok && bindIdee(statement, i, entry.type());
    i += 2;
    ok = ok && statement.bindText(i++, nonNull(entry.description()));
    ok = ok && statement.bindText(i++, nonNull(entry.toFrom()));
    ok = ok && statement.bindText(i++, nonNull(entry.notes()));
    ok = ok && bindIdee(statement, i, entry.schedule());
    i += 2;
    ok = ok && bindIdee(statement, i, entry.linkedEntry());
    i += 2;
    ok = ok && bindIdee(statement, i, entry.linkedAccount());
    i += 2;
    ok = ok && statement.bindDouble(i++, entry.linkedExchangedAmount());
    ok = ok && bindIdee(statement, i, folder);
    i += 2;
    ok = ok && statement.bindDouble(i++, entry.modifiedDate());
    ok = ok && statement.bindDouble(i++, entry.userModifiedDate());
    ok = ok && bindIdee(statement, i, entry.checkAddress());
    i += 2;
    ok = ok && statement.bindDouble(i++, entry.createdDate());
    ok = ok && statement.bindInt(i++, data ? data->version() : 0);
    ok = ok && statement.bindInt(i++, data ? data->importedDate() : 0);
    ok = ok && statement.bindInt(i++, data ? data->originalDate() : 0);
    ok = ok && statement.bindDouble(i++, data ? data->originalAmount() : 0.0);
    const QByteArray hash = data ? data->originalDataHash() : QByteArray();
    ok = ok && statement.bindBlob(i++, hash.isEmpty() ? QByteArray() : hash);
    return ok;
}

// A value the database would not take (a text too long, memory) must not become a NULL in the row: the write fails.
bool reportUnboundValue(sqlite3* db, const QKStatement& statement)
{
    // sqlite3_sql gives the statement's text with its question marks, so the report carries the
    // statement and not the entry's values.
    QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, sqlite3_sql(statement.get()));
    return false;
}

} // namespace

// The order is a contract with initWithSQLite3, which reads by position: creator is column 2, date
// 4, the hash 33. Insert a name in the middle and every later number there must move. The prefixed
// form serves queries that join another table with the same column names, as splitlineitems has
// toFrom, description and amount too.
const char* LGRAccountEntry::entryColumnList(bool prefixed)
{
    return prefixed
        ? "entries.accountCreator,entries.accountNumber,entries.creator,entries.number,entries.date,entries.amount,"
          "entries.checkNumber,entries.entryFlags,entries.categoryCreator,entries.categoryNumber,entries.typeCreator,"
          "entries.typeNumber,entries.description,entries.toFrom,entries.notes,entries.scheduleCreator,"
          "entries.scheduleNumber,entries.linkedEntryCreator,entries.linkedEntryNumber,entries.linkedAccountCreator,"
          "entries.linkedAccountNumber,entries.linkedExchangedAmount,entries.folderCreator,entries.folderNumber,"
          "entries.modifiedDate,entries.userModifiedDate,entries.checkAddressCreator,entries.checkAddressNumber,"
          "entries.createdDate,entries.importIdentificationDataVersion,entries.importIdentificationDataImportedDate,"
          "entries.importIdentificationDataOriginalDate,entries.importIdentificationDataOriginalAmount,"
          "entries.importIdentificationDataOriginalDataHash"
        : "accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,categoryCreator,"
          "categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,scheduleNumber,"
          "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,"
          "folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,checkAddressNumber,"
          "createdDate,importIdentificationDataVersion,importIdentificationDataImportedDate,"
          "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
          "importIdentificationDataOriginalDataHash";
}

// Gives null both for no statement and for a row whose split lines could not be read completely,
// so a half-filled entry never leaves this method.
std::shared_ptr<LGRAccountEntry> LGRAccountEntry::entryWithSQLite3(
    sqlite3_stmt* statement, const LGRSplitLineRows* splitLines)
{
    if (!statement)
        return nullptr;
    auto made = entry();
    if (!made->initWithSQLite3(statement, splitLines))
        return nullptr;
    return made;
}

// The statement must stand on a row selected with entryColumnList. The account (columns 0 and 1)
// and the folder (22 and 23) are not taken from the row here. On false the members read so far
// stay set, so the object should be dropped, as entryWithSQLite3 does.
bool LGRAccountEntry::initWithSQLite3(sqlite3_stmt* statement, const LGRSplitLineRows* splitLines)
{
    if (!statement)
        return false;
    auto integer = [&](int column) { return sqlite3_column_int(statement, column); };
    // Reads the creator at the given column and the number right after it, so idee(8) covers
    // columns 8 and 9.
    auto idee = [&](int column) { return LGRMakeIdee(integer(column), integer(column + 1)); };

    m_idee = idee(2);
    setDate(integer(4));
    setAmount(sqlite3_column_double(statement, 5));
    m_checkNumber = integer(6);
    m_entryFlags = static_cast<uint32_t>(integer(7));
    m_category = idee(8);
    m_type = idee(10);
    // A NULL text column leaves the member as it was instead of passing a null string to the
    // setter.
    const QString description = LGRModelSupport::columnTextOrNull(statement, 12);
    if (!description.isNull())
        setDescription(description);
    const QString toFrom = LGRModelSupport::columnTextOrNull(statement, 13);
    if (!toFrom.isNull())
        setToFrom(toFrom);
    const QString notes = LGRModelSupport::columnTextOrNull(statement, 14);
    if (!notes.isNull())
        setNotes(notes);
    m_schedule = idee(15);
    m_linkedEntry = idee(17);
    m_linkedAccount = idee(19);
    setLinkedExchangedAmount(sqlite3_column_double(statement, 21));
    m_modifiedDate = sqlite3_column_double(statement, 24);
    m_userModifiedDate = sqlite3_column_double(statement, 25);
    m_checkAddress = idee(26);
    m_createdDate = sqlite3_column_double(statement, 28);

    if (integer(29) >= 1) {
        auto data = std::make_shared<LGRImportIdentificationData>();
        data->setVersion(integer(29));
        data->setImportedDate(integer(30));
        data->setOriginalDate(integer(31));
        data->setOriginalAmount(sqlite3_column_double(statement, 32));
        if (sqlite3_column_type(statement, 33) != SQLITE_NULL) {
            // The blob is fetched before its size, the order SQLite advises, and QByteArray copies
            // the bytes because SQLite's pointer does not outlive the row. A zero-length blob
            // leaves the hash unset, just as NULL does.
            const void* bytes = sqlite3_column_blob(statement, 33);
            const int size = sqlite3_column_bytes(statement, 33);
            if (bytes && size > 0)
                data->setOriginalDataHash(QByteArray(static_cast<const char*>(bytes), size));
        }
        m_importIdentificationData = data;
    }

    // With splitLines the lines come from rows already loaded and no query runs for this entry;
    // without it each split entry runs its own SELECT. Both look the lines up by m_idee, which
    // must be set by now.
    if (isSplit() && splitLines) {
        for (const QVariantMap& line : splitLines->linesOf(m_idee))
            addSplitLineItem(LGRAccountEntrySplitLineItem::splitLineItemWithDictionary(line));
    } else if (isSplit()) {
        // Only the split lines are read from the database; an entry without them reports nothing, and makes no scope
        // that every opening would keep for each of its entries.
        QKInvisibleErrorScope scope;
        // The rowid order restores the order of the list, since writeSplitLineItemsToSQLite3
        // inserts the lines one after another in list order.
        QByteArray sql = "SELECT ";
        sql += LGRAccountEntrySplitLineItem::splitLineColumnList(true);
        sql += " FROM splitlineitems WHERE entryCreator=? AND entryNumber=? ORDER BY rowid";
        // The connection is taken from the row's own statement, as the method is not handed one.
        QKStatement select(sqlite3_db_handle(statement), sql.constData());
        if (!select.isValid())
            return false;
        LGRModelSupport::bindIdee(select, 1, m_idee);
        int result = SQLITE_ROW;
        while ((result = select.step()) == SQLITE_ROW)
            addSplitLineItem(LGRAccountEntrySplitLineItem::splitLineItemWithSQLite3(select));
        // An entry with only some of its lines would carry a wrong amount and, written back, lose the rest.
        if (result != SQLITE_DONE)
            return false;
    }
    // Runs after the split lines are in, so m_amount holds what amount() answers for the complete
    // entry rather than just the value of column 5.
    m_amount = amount();
    return true;
}

// Without an account or a folder the answer is a new random identity on each call, so two calls
// for the same entry differ and the result must not be used to test for "no folder".
UIID LGRAccountEntry::folderIdee() const
{
    if (m_account) {
        if (const auto folder = m_account->folderWithEntry(this))
            return folder->idee();
    }
    return LGRNewRandomIdee();
}

// Updates the row if the identity is already in the table, inserts it otherwise, then replaces the
// split lines. All of it runs inside one savepoint, and the lambda answers true only when the row
// and its lines were both written.
bool LGRAccountEntry::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeToSQLite3", [&] {
        // SQLITE_ROW means the row exists and SQLITE_DONE that it does not. Anything else is a
        // failed lookup, which must not be taken for "absent" and lead to an INSERT.
        const int found
            = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM entries WHERE creator=? AND number=?", m_idee);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;

        const UIID account = m_account ? m_account->idee() : LGRMakeIdee(QKNullCreator, 0);
        const UIID folder = folderIdee();
        QKStatement write;
        if (found == SQLITE_ROW) {
            if (!write.prepare(db,
                    "UPDATE entries SET accountCreator=?,accountNumber=?,date=?,amount=?,checkNumber=?,entryFlags=?,"
                    "categoryCreator=?,categoryNumber=?,typeCreator=?,typeNumber=?,description=?,toFrom=?,notes=?,"
                    "scheduleCreator=?,scheduleNumber=?,linkedEntryCreator=?,linkedEntryNumber=?,"
                    "linkedAccountCreator=?,linkedAccountNumber=?,linkedExchangedAmount=?,folderCreator=?,"
                    "folderNumber=?,modifiedDate=?,userModifiedDate=?,checkAddressCreator=?,checkAddressNumber=?,"
                    "createdDate=?,importIdentificationDataVersion=?,importIdentificationDataImportedDate=?,"
                    "importIdentificationDataOriginalDate=?,importIdentificationDataOriginalAmount=?,"
                    "importIdentificationDataOriginalDataHash=? WHERE creator=? AND number=?"))
                return false;
            // Parameters 1 and 2 are the account, 3 to 32 the shared block, 33 and 34 the identity
            // in the WHERE clause.
            if (!LGRModelSupport::bindIdee(write, 1, account) || !bindColumnsAfterIdentity(write, 3, *this, folder)
                || !LGRModelSupport::bindIdee(write, 33, m_idee))
                return reportUnboundValue(db, write);
        } else {
            if (!write.prepare(db,
                    "INSERT into entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
                    "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,"
                    "scheduleCreator,scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
                    "linkedAccountNumber,linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,"
                    "userModifiedDate,checkAddressCreator,checkAddressNumber,createdDate,"
                    "importIdentificationDataVersion,importIdentificationDataImportedDate,"
                    "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
                    "importIdentificationDataOriginalDataHash) VALUES "
                    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))
                return false;
            // Here the identity comes second, as parameters 3 and 4, so the shared block starts at
            // 5 and ends at 34, the last question mark.
            if (!LGRModelSupport::bindIdee(write, 1, account) || !LGRModelSupport::bindIdee(write, 3, m_idee)
                || !bindColumnsAfterIdentity(write, 5, *this, folder))
                return reportUnboundValue(db, write);
        }
        if (!write.stepDone())
            return false;
        // Called for entries without lines as well: that clears the rows left from a time when the
        // entry had some.
        return writeSplitLineItemsToSQLite3(db);
    });
}

// The date is set in memory first, so that the row update and the full write handed over as a
// callback both store the same value.
bool LGRAccountEntry::updateModifiedDateWithSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    m_modifiedDate = LGRModelSupport::now();
    return QKWithSavepoint(db, "updateModifiedDateWithSQLite3", [&] {
        return LGRModelSupport::updateModifiedDateOfRow(
            db, "entries", m_idee, m_modifiedDate, [&] { return writeToSQLite3(db); });
    });
}

// Deletes the row, then its split lines, then records a tombstone, under one savepoint. A DELETE
// that matches nothing still ends in SQLITE_DONE, so an entry that was never saved gets a
// tombstone too.
bool LGRAccountEntry::removeFromSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "removeFromSQLite3", [&] {
        QKStatement remove(db, "DELETE FROM entries WHERE creator=? AND number=?");
        if (!remove.isValid())
            return false;
        LGRModelSupport::bindIdee(remove, 1, m_idee);
        // The row's delete and the tombstone decide the answer too: a removal reported done while the row stayed,
        // or without the tombstone a merge needs to keep it removed, would come back at the next open or sync.
        if (!remove.stepDone())
            return false;
        // Closes the finished DELETE before the split lines' removal opens its own savepoint.
        remove.finalize();
        if (!removeSplitLineItemsFromSQLite3(db))
            return false;
        QKStatement tombstone(db, "INSERT into removedentries (creator,number,removedDate) VALUES (?,?,?)");
        if (!tombstone.isValid())
            return false;
        LGRModelSupport::bindIdee(tombstone, 1, m_idee);
        // The same clock as modifiedDate uses, so the two times can be compared.
        tombstone.bindDouble(3, LGRModelSupport::now());
        return tombstone.stepDone();
    });
}

// Replaces the whole set instead of matching old lines to new ones: all rows of this entry go,
// then each line in m_splitLineItems is inserted. An empty list therefore ends as a plain delete.
// One prepared statement serves all lines.
bool LGRAccountEntry::writeSplitLineItemsToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeSplitLineItemsToSQLite3", [&] {
        if (!removeSplitLineItemsFromSQLite3(db))
            return false;
        QKStatement insert(db,
            "INSERT into splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
            "amount,exchangedAmount) VALUES (?,?,?,?,?,?,?,?)");
        if (!insert.isValid())
            return false;
        for (const auto& line : m_splitLineItems) {
            const bool bound = LGRModelSupport::bindIdee(insert, 1, m_idee)
                && LGRModelSupport::bindIdee(insert, 3, line->category())
                && insert.bindText(5, LGRModelSupport::nonNull(line->toFrom()))
                && insert.bindText(6, LGRModelSupport::nonNull(line->description()))
                && insert.bindDouble(7, line->amount()) && insert.bindDouble(8, line->exchangedAmount());
            if (!bound)
                return reportUnboundValue(db, insert);
            if (!insert.stepDone())
                return false;
            // SQLite refuses new bindings on a stepped statement until it is reset. The reset
            // keeps the old values, so the loop binds all eight parameters again for each line.
            insert.reset();
        }
        return true;
    });
}

// Matches on the owning entry's identity, as the lines store none of their own. Having no lines to
// delete counts as success, which the first write of an entry relies on.
bool LGRAccountEntry::removeSplitLineItemsFromSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "removeSplitLineItemsFromSQLite3", [&] {
        QKStatement remove(db, "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?");
        if (!remove.isValid())
            return false;
        LGRModelSupport::bindIdee(remove, 1, m_idee);
        return remove.stepDone();
    });
}
