/*
 * Saves a schedule to SQLite and builds it back from a query row. Reading joins the row with the
 * committed entries and split lines from child tables into a dictionary, from which
 * scheduleWithDictionary makes the object. Writing stores the row first, then replaces both child
 * lists, inside one savepoint. Removal also leaves a record in removedschedules. Columns and
 * parameters are addressed by position, so the column lists, the SQL texts and the index
 * arithmetic have to change together.
 */
#include "model/recurring/LGRAccountSchedule.h"

#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountRegisters.h"
#include "model/LGRModelSupport.h"
#include "platform/LWClock.h"

using namespace LGRModelSupport;

namespace {

// SQLite3ToScheduleDictionary reads these by position, from accountCreator at 0 to
// alternateDayStyle at 27. A column added or moved here must be matched there and in
// kPrefixedColumns.
const char* const kColumns = "accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
                             "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,"
                             "linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,modifiedDate,"
                             "userModifiedDate,repeatIntervalType,repeatInterval,customIntervalType,"
                             "customIntervalQualifier,customIntervalData,repeatUntilType,repeatUntil,alternateDayStyle";

// The same columns in the same order, qualified with the table name for joins in which another
// table has columns of the same name.
const char* const kPrefixedColumns
    = "schedules.accountCreator,schedules.accountNumber,schedules.creator,schedules.number,schedules.date,"
      "schedules.amount,schedules.checkNumber,schedules.entryFlags,schedules.categoryCreator,"
      "schedules.categoryNumber,schedules.typeCreator,schedules.typeNumber,schedules.description,schedules.toFrom,"
      "schedules.notes,schedules.linkedAccountCreator,schedules.linkedAccountNumber,"
      "schedules.linkedExchangedAmount,schedules.modifiedDate,schedules.userModifiedDate,"
      "schedules.repeatIntervalType,schedules.repeatInterval,schedules.customIntervalType,"
      "schedules.customIntervalQualifier,schedules.customIntervalData,schedules.repeatUntilType,"
      "schedules.repeatUntil,schedules.alternateDayStyle";

// Follows the order of columns 20 to 27, as the reader pairs key i with column 20 + i.
const char* const kRuleKeys[] = { "repeatIntervalType", "repeatInterval", "customIntervalType",
    "customIntervalQualifier", "customIntervalData", "repeatUntilType", "repeatUntil", "alternateDayStyle" };

// An idee takes two neighbouring columns, creator then number, so the next field begins at first +
// 2.
UIID ideeOfColumns(sqlite3_stmt* statement, int first)
{
    return LGRMakeIdee(sqlite3_column_int(statement, first), sqlite3_column_int(statement, first + 1));
}

// Reads every row of a child query; false when a step fails (reported by the statement).
template <typename RowReader> bool readChildRows(sqlite3* db, const char* sql, const UIID& owner, RowReader&& readRow)
{
    QKStatement query(db, sql);
    // The owner's idee fills parameters 1 and 2, hence the SQL must test creator before number. A
    // failure to prepare or bind counts as a failed read.
    return query.isValid() && bindIdee(query, 1, owner) && LGRModelSupport::forEachRow(query, readRow);
}

} // namespace

const char* LGRAccountSchedule::scheduleColumnList(bool prefixed)
{
    return prefixed ? kPrefixedColumns : kColumns;
}

// Needs a statement standing on a row whose columns follow scheduleColumnList. ok turns true only
// once the row and both child lists are read; a failed child read discards the whole map, so that
// a schedule is not loaded with part of its data missing. A caller that already holds the split
// lines of many schedules can pass them in and save a query for each.
QVariantMap LGRAccountSchedule::SQLite3ToScheduleDictionary(
    sqlite3_stmt* statement, bool* ok, const LGRSplitLineRows* splitLines)
{
    if (ok)
        *ok = false;
    QVariantMap d;
    if (!statement)
        return d;
    d[QStringLiteral("account")] = dataWithUIID(ideeOfColumns(statement, 0));
    const UIID idee = ideeOfColumns(statement, 2);
    d[QStringLiteral("idee")] = dataWithUIID(idee);
    d[QStringLiteral("date")] = sqlite3_column_int(statement, 4);
    d[QStringLiteral("amount")] = sqlite3_column_double(statement, 5);
    d[QStringLiteral("checkNumber")] = sqlite3_column_int(statement, 6);
    // Goes through uint32_t so that flags with bit 31 set come out positive: a stored -2147483648
    // becomes 2147483648.
    d[QStringLiteral("entryFlags")] = static_cast<qint64>(static_cast<uint32_t>(sqlite3_column_int64(statement, 7)));
    d[QStringLiteral("category")] = dataWithUIID(ideeOfColumns(statement, 8));
    d[QStringLiteral("type")] = dataWithUIID(ideeOfColumns(statement, 10));
    const char* textKeys[] = { "description", "toFrom", "notes" };
    for (int i = 0; i < 3; ++i) {
        // A NULL text leaves its key out of the map, which keeps it apart from an empty string.
        const QString text = columnTextOrNull(statement, 12 + i);
        if (!text.isNull())
            d[QLatin1String(textKeys[i])] = text;
    }
    d[QStringLiteral("linkedAccount")] = dataWithUIID(ideeOfColumns(statement, 15));
    d[QStringLiteral("linkedExchangedAmount")] = sqlite3_column_double(statement, 17);
    d[QStringLiteral("modifiedDate")] = sqlite3_column_double(statement, 18);
    d[QStringLiteral("userModifiedDate")] = sqlite3_column_double(statement, 19);
    for (int i = 0; i < 8; ++i)
        d[QLatin1String(kRuleKeys[i])] = sqlite3_column_int(statement, 20 + i);

    // Child rows are read over the row's own connection, so changes not yet committed on it are
    // visible to them too.
    sqlite3* db = sqlite3_db_handle(statement);
    QVariantList committed;
    const bool committedRead = readChildRows(db,
        "SELECT scheduleCreator,scheduleNumber,entryCreator,entryNumber,linkedEntryCreator,linkedEntryNumber,"
        "committedDate FROM schedulecommittedentries WHERE scheduleCreator=? AND scheduleNumber=?",
        idee, [&](sqlite3_stmt* row) {
            // Columns 0 and 1 repeat the schedule's own idee, so the entry starts at 2.
            committed.append(QVariantMap { { QStringLiteral("entry"), dataWithUIID(ideeOfColumns(row, 2)) },
                { QStringLiteral("linkedEntry"), dataWithUIID(ideeOfColumns(row, 4)) },
                { QStringLiteral("committedDate"), sqlite3_column_int(row, 6) } });
        });
    if (!committedRead)
        return QVariantMap();
    d[QStringLiteral("committedEntries")] = committed;

    QVariantList splits;
    if (splitLines)
        for (const QVariantMap& item : splitLines->linesOf(idee))
            splits.append(item);
    // Rowid order returns the lines as writeSplitLineItemsToSQLite3 inserted them.
    const bool splitsRead = splitLines
        || readChildRows(db,
            "SELECT entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount "
            "FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=? ORDER BY rowid",
            idee, [&](sqlite3_stmt* row) {
                const QVariantMap item = LGRAccountEntrySplitLineItem::SQLite3ToSplitLineItemDictionary(row);
                if (!item.isEmpty())
                    splits.append(item);
            });
    if (!splitsRead)
        return QVariantMap();
    // Without split lines the key is absent, unlike committedEntries, which is set even when
    // empty.
    if (!splits.isEmpty())
        d[QStringLiteral("splitLineItems")] = splits;
    if (ok)
        *ok = true;
    return d;
}

std::shared_ptr<LGRAccountSchedule> LGRAccountSchedule::scheduleWithSQLite3(sqlite3_stmt* statement)
{
    bool ok = false;
    const QVariantMap dictionary = SQLite3ToScheduleDictionary(statement, &ok);
    if (!ok)
        return nullptr;
    return scheduleWithDictionary(dictionary);
}

// Updates the row if the idee is already stored and inserts it otherwise. This covers the
// schedules table alone; writeToSQLite3 adds the child tables.
bool LGRAccountSchedule::writeRowToSQLite3(sqlite3* db)
{
    const int found
        = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM schedules WHERE creator=? AND number=?", idee());
    // A lookup error stops here: it leaves open whether the row exists, and an insert might add a
    // second one for the same idee.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;

    // A schedule without an account is stored under the null creator and number 0.
    const UIID accountIdee = account() ? account()->idee() : LGRMakeIdee(QKNullCreator, 0);
    QKStatement write;
    int next = 1;
    bool ok = true;
    if (found == SQLITE_ROW) {
        if (!write.prepare(db,
                "UPDATE schedules SET accountCreator=?,accountNumber=?,date=?,amount=?,checkNumber=?,entryFlags=?,"
                "categoryCreator=?,categoryNumber=?,typeCreator=?,typeNumber=?,description=?,toFrom=?,notes=?,"
                "linkedAccountCreator=?,linkedAccountNumber=?,linkedExchangedAmount=?,modifiedDate=?,"
                "userModifiedDate=?,repeatIntervalType=?,repeatInterval=?,customIntervalType=?,"
                "customIntervalQualifier=?,customIntervalData=?,repeatUntilType=?,repeatUntil=?,alternateDayStyle=? "
                "WHERE creator=? AND number=?"))
            return false;
        ok = bindIdee(write, next, accountIdee);
        next += 2;
    } else {
        if (!write.prepare(db,
                "INSERT into schedules (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
                "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,"
                "linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,modifiedDate,userModifiedDate,"
                "repeatIntervalType,repeatInterval,customIntervalType,customIntervalQualifier,customIntervalData,"
                "repeatUntilType,repeatUntil,alternateDayStyle) VALUES "
                "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))
            return false;
        // The statements differ in where the schedule's own idee goes: parameters 3 and 4 here, 27
        // and 28 in the WHERE clause of the UPDATE. The shared values therefore start at 5 for an
        // insert and at 3 for an update, and next carries that difference.
        ok = bindIdee(write, next, accountIdee) && bindIdee(write, next + 2, idee());
        next += 4;
    }
    ok = ok && write.bindInt(next++, date()) && write.bindDouble(next++, storedAmount())
        && write.bindInt(next++, checkNumber()) && write.bindInt(next++, static_cast<int64_t>(entryFlags()))
        && bindIdee(write, next, category());
    // An idee fills two parameters, so next moves by two. If a bind fails, && skips the later
    // next++ as well; the position is then off, but ok is false and the statement is not run.
    next += 2;
    ok = ok && bindIdee(write, next, type());
    next += 2;
    // Empty notes are stored as NULL, so they read back as a missing key.
    ok = ok && write.bindText(next++, nonNull(description())) && write.bindText(next++, nonNull(toFrom()))
        && (notes().isEmpty() ? write.bindNull(next++) : write.bindText(next++, notes()));
    ok = ok && bindIdee(write, next, linkedAccount());
    next += 2;
    ok = ok && write.bindDouble(next++, linkedExchangedAmount()) && write.bindDouble(next++, modifiedDate())
        && write.bindDouble(next++, userModifiedDate()) && write.bindInt(next++, m_repeatIntervalType)
        && write.bindInt(next++, m_repeatInterval) && write.bindInt(next++, m_customIntervalType)
        && write.bindInt(next++, m_customIntervalQualifier) && write.bindInt(next++, m_customIntervalData)
        && write.bindInt(next++, m_repeatUntilType) && write.bindInt(next++, m_repeatUntil)
        && write.bindInt(next++, m_alternateDayStyle);
    if (found == SQLITE_ROW)
        ok = ok && bindIdee(write, next, idee());
    return ok && write.stepDone();
}

bool LGRAccountSchedule::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    // One savepoint spans all three writes, so that a failure in a child table does not leave a
    // new row with old lists. The child writers open savepoints of their own inside it; SQLite
    // lets them nest.
    QKSavepoint savepoint(db, "writeToSQLite3");
    if (!savepoint.isOpen())
        return false;
    const bool ok = writeRowToSQLite3(db) && writeCommittedEntriesToSQLite3(db) && writeSplitLineItemsToSQLite3(db);
    return savepoint.finish(ok);
}

bool LGRAccountSchedule::updateModifiedDateWithSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    // Set before the database call, so that the full write passed as a callback stores the same
    // time as the update of the single row.
    setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    return LGRModelSupport::updateModifiedDateOfRow(
        db, "schedules", idee(), modifiedDate(), [&] { return writeToSQLite3(db); });
}

bool LGRAccountSchedule::removeFromSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "removeFromSQLite3");
    if (!savepoint.isOpen())
        return false;
    QKStatement remove(db, "DELETE FROM schedules WHERE creator=? AND number=?");
    // A DELETE that matches no row still finishes normally, so removing a schedule that was not
    // stored also records a removal.
    bool ok = remove.isValid() && bindIdee(remove, 1, idee()) && remove.stepDone();
    ok = ok && removeSplitLineItemsFromSQLite3(db);
    if (ok) {
        QKStatement tombstone(db, "INSERT into removedschedules (creator,number,removedDate) VALUES (?,?,?)");
        ok = tombstone.isValid() && bindIdee(tombstone, 1, idee())
            && tombstone.bindDouble(3, LWClock::timeIntervalSinceReferenceDate()) && tombstone.stepDone();
    }
    return savepoint.finish(ok);
}

bool LGRAccountSchedule::removeSplitLineItemsFromSQLite3(sqlite3* db)
{
    // In this table entryCreator and entryNumber hold the idee of the schedule. There is no null
    // test here; the callers check db first.
    QKStatement remove(db, "DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?");
    return remove.isValid() && bindIdee(remove, 1, idee()) && remove.stepDone();
}

bool LGRAccountSchedule::writeSplitLineItemsToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "writeSplitLineItemsToSQLite3");
    if (!savepoint.isOpen())
        return false;
    // Old lines are deleted even when the list is now empty, or dropped lines would come back at
    // the next load. New ones go in by list order, on which reading by rowid relies.
    bool ok = removeSplitLineItemsFromSQLite3(db);
    if (ok && !splitLineItems().isEmpty()) {
        QKStatement insert(db,
            "INSERT into schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
            "description,amount,exchangedAmount) VALUES (?,?,?,?,?,?,?,?)");
        ok = insert.isValid();
        for (const auto& item : splitLineItems()) {
            if (!ok)
                break;
            ok = bindIdee(insert, 1, idee()) && bindIdee(insert, 3, item->category())
                && insert.bindText(5, nonNull(item->toFrom())) && insert.bindText(6, nonNull(item->description()))
                && insert.bindDouble(7, item->amount()) && insert.bindDouble(8, item->exchangedAmount())
                && insert.stepDone();
            // SQLite refuses to bind to a statement that has been stepped and not reset, so this
            // must come before the next item.
            insert.reset();
        }
    }
    return savepoint.finish(ok);
}

bool LGRAccountSchedule::removeCommittedEntriesFromSQLite3(sqlite3* db)
{
    QKStatement remove(db, "DELETE FROM schedulecommittedentries WHERE scheduleCreator=? AND scheduleNumber=?");
    return remove.isValid() && bindIdee(remove, 1, idee()) && remove.stepDone();
}

bool LGRAccountSchedule::writeCommittedEntriesToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "writeCommittedEntriesToSQLite3");
    if (!savepoint.isOpen())
        return false;
    // Replacing the stored list as a whole also drops records no longer in m_committedEntries.
    bool ok = removeCommittedEntriesFromSQLite3(db);
    if (ok && !m_committedEntries.isEmpty()) {
        QKStatement insert(db,
            "INSERT into schedulecommittedentries (scheduleCreator,scheduleNumber,entryCreator,entryNumber,"
            "linkedEntryCreator,linkedEntryNumber,committedDate) VALUES (?,?,?,?,?,?,?)");
        ok = insert.isValid();
        for (const auto& record : m_committedEntries) {
            if (!ok)
                break;
            // Three idees take parameters 1 to 6 in pairs, which leaves 7 for the date.
            ok = bindIdee(insert, 1, idee()) && bindIdee(insert, 3, record.entry)
                && bindIdee(insert, 5, record.linkedEntry) && insert.bindInt(7, record.committedDate)
                && insert.stepDone();
            insert.reset();
        }
    }
    return savepoint.finish(ok);
}
