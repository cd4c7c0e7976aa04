// The account's row of the accounts table, its preferred-list rows, and the reading of an account with the rows of
// its children.

#include "model/LGRAccount.h"

#include "foundation/QKErrorController.h"

#include "foundation/QKSQLite3.h"
#include "model/LGRAccountColumns.h"
#include "model/LGRAccountCurrencySupport.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRAccountsDocumentInterface.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"

#include <QCoreApplication>
#include <functional>

using namespace LGRModelSupport;
using LGRAccountColumns::Kind;

namespace {

// A list's table and its key in the account's dictionary. The two are equal in both arrays below,
// but the reader uses them separately: the table in its SQL, the key for the dictionary.
struct PreferredList {
    const char* table;
    const char* key;
};
// The order in which the lists are read and written.
constexpr PreferredList kReadOrder[] = {
    { "preferredDepositDescriptions", "preferredDepositDescriptions" },
    { "preferredDebitDescriptions", "preferredDebitDescriptions" },
    { "preferredTos", "preferredTos" },
    { "preferredFroms", "preferredFroms" },
};
// The writer empties the tables named here and refills them from its own array of lists. A table
// added here but not there would lose its rows at the next write. A new list also belongs in the
// read order above and in the account's removal.
constexpr PreferredList kWriteOrder[] = {
    { "preferredDepositDescriptions", "preferredDepositDescriptions" },
    { "preferredDebitDescriptions", "preferredDebitDescriptions" },
    { "preferredFroms", "preferredFroms" },
    { "preferredTos", "preferredTos" },
};

// Turns one column into the value the account's dictionary holds. An invalid result tells the
// caller to leave the key out; NULL columns are filtered out by the caller before they get here.
QVariant columnValue(sqlite3_stmt* statement, int index, Kind kind)
{
    switch (kind) {
    case Kind::Text:
    case Kind::CurrencyCode:
    case Kind::OrderText:
        // The length is passed along, so text with a zero byte inside is not cut off there.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
            sqlite3_column_bytes(statement, index));
    case Kind::Integer:
        return static_cast<int>(sqlite3_column_int64(statement, index));
    case Kind::Boolean:
        return sqlite3_column_int64(statement, index) != 0;
    // SQLite integers are signed, so a value of 2^63 or more is stored as a negative number and
    // cast back here: 18446744073709551615 is written as -1 and read again as
    // 18446744073709551615.
    case Kind::Unsigned:
        return static_cast<qulonglong>(sqlite3_column_int64(statement, index));
    case Kind::Double:
        return sqlite3_column_double(statement, index);
    // An empty blob gives no value, so its key is absent from the dictionary. The writer stores an
    // empty blob for an absent value, which makes the two equal after a write and a read.
    case Kind::Blob: {
        const int size = sqlite3_column_bytes(statement, index);
        const void* bytes = sqlite3_column_blob(statement, index);
        return size > 0 && bytes ? QVariant(QByteArray(static_cast<const char*>(bytes), size)) : QVariant();
    }
    // An identity spans two columns, and the caller puts it together itself.
    case Kind::IdeeCreator:
    case Kind::IdeeNumber:
        break;
    }
    return QVariant();
}

// The rows of one query, each handed to the reader; false after a failed prepare or step (reported).
template <typename Reader> bool forEachRow(sqlite3* db, const QByteArray& sql, const UIID& account, Reader reader)
{
    QKStatement statement(db, sql.constData());
    if (!statement.isValid())
        return false;
    // Binds the account's creator and number to parameters 1 and 2, so the SQL handed in must ask
    // for the creator first.
    bindIdee(statement, 1, account);
    return LGRModelSupport::forEachRow(statement, reader);
}

} // namespace

QStringList LGRAccount::accountColumnNames()
{
    // Includes the identity and order columns that the writer leaves out of some of its
    // statements.
    QStringList names;
    for (const auto& column : LGRAccountColumns::columns)
        names.append(QString::fromLatin1(column.name));
    return names;
}

QByteArray LGRAccount::accountSelectSQL()
{
    // The columns must come in the order of the column table, because the reader below finds them
    // by position and not by name. There is no WHERE clause, so as it stands this selects every
    // account.
    return "SELECT " + LGRAccountColumns::joinedNames().toLatin1() + " FROM accounts";
}

QVariantMap LGRAccount::SQLite3ToAccountDictionary(
    sqlite3_stmt* statement, LGRAccountsDocumentInterface* document, bool* ok)
{
    QVariantMap dictionary;
    // Set to false at the start and to true only after the last list was read. An early return
    // hands back what was gathered so far, and the false flag is what later keeps such an account
    // from being written over its stored rows.
    if (ok)
        *ok = false;
    if (!statement)
        return dictionary;
    QKInvisibleErrorScope scope;
    // An account read without its schedules, summaries and smart folders would lose them at its next write.
    const LGRRecurringRecords* recurring = LGRRecurringRecords::records();
    if (!recurring)
        return dictionary;
    // The children are read through the connection the account's own row came from.
    sqlite3* db = sqlite3_db_handle(statement);

    QString currencyCode;
    for (int i = 0; i < LGRAccountColumns::count; ++i) {
        const auto& column = LGRAccountColumns::columns[i];
        const QString key = QString::fromLatin1(column.key);
        // One step reads two columns: the creator at i and its number at i + 1, stored together
        // under the creator's key. In the column table the number must therefore follow its
        // creator directly. A NULL creator leaves the key out.
        if (column.kind == Kind::IdeeCreator) {
            if (sqlite3_column_type(statement, i) != SQLITE_NULL)
                dictionary[key]
                    = dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, i), sqlite3_column_int(statement, i + 1)));
            continue;
        }
        // The number was already read with its creator. A NULL column leaves its key absent
        // instead of giving a zero or an empty text.
        if (column.kind == Kind::IdeeNumber || sqlite3_column_type(statement, i) == SQLITE_NULL)
            continue;
        const QVariant value = columnValue(statement, i, column.kind);
        if (!value.isValid())
            continue;
        // The code is held back because the dictionary takes the whole currency, looked up below,
        // and not its code.
        if (column.kind == Kind::CurrencyCode)
            currencyCode = value.toString();
        else
            dictionary[key] = value;
    }
    // This identity selects the rows of every child table below, so it can be taken only after the
    // loop has read the account's columns.
    const UIID idee = asUIID(dictionary.value(QStringLiteral("idee")));

    // The stored code names the currency; letter case does not matter, as in the document's own lookup.
    if (!currencyCode.isEmpty()) {
        // NOCASE makes a stored "usd" find "USD"; it folds ASCII letters only. If several rows
        // match, the first one is used.
        QKStatement currency(db, "SELECT * FROM currencies WHERE code = ? COLLATE NOCASE");
        if (!currency.isValid())
            return dictionary;
        currency.bindText(1, currencyCode);
        const int result = currency.step();
        if (result == SQLITE_ROW) {
            // A row that makes no currency leaves the key out: the account takes the document's currency.
            const QVariantMap row = LGRAccountCurrencySupport::currencyDictionaryFromRow(currency.get());
            if (!row.isEmpty())
                dictionary[QStringLiteral("currency")] = row;
        } else if (result != SQLITE_DONE)
            return dictionary;
    }

    QVariantList types;
    // The dictionary holds a copy of the list, so filling the list does not change it. The empty
    // list stored here is replaced once the rows are in.
    dictionary[QStringLiteral("types")] = types;
    const bool typesRead = forEachRow(db,
        QByteArray("SELECT ") + LGRAccountEntryType::typeColumnList()
            + " FROM types WHERE accountCreator=? AND accountNumber=?",
        idee, [&](sqlite3_stmt* row) { types.append(LGRAccountEntryType::SQLite3ToEntryTypeDictionary(row)); });
    dictionary[QStringLiteral("types")] = types;
    if (!typesRead)
        return dictionary;

    // Schedules, summaries and smart folders; a record whose own rows could not be read whole stops the reading.
    struct ChildList {
        // One kind of child: its dictionary key, the query for the account's rows, and the reader
        // that turns a row into a dictionary and says through its flag whether the row was read
        // whole.
        const char* key;
        QByteArray sql;
        std::function<QVariantMap(sqlite3_stmt*, bool*)> reader;
    };
    // The pointer is null without a document, and also when the lines were not read in one pass or
    // the database has changed since; it is handed to the schedule reader as it is.
    const LGRSplitLineRows* scheduleSplitLines
        = document ? document->splitLinesReadAtOnce(LGRAccountRegisters::SplitLinesOf::Schedules) : nullptr;
    const ChildList childLists[] = {
        { "schedules",
            "SELECT " + recurring->scheduleColumnList(true)
                + " FROM schedules WHERE accountCreator=? AND accountNumber=?",
            [recurring, scheduleSplitLines](sqlite3_stmt* row, bool* rowOk) {
                return recurring->SQLite3ToScheduleDictionary(row, rowOk, scheduleSplitLines);
            } },
        { "summaries",
            "SELECT " + recurring->summaryColumnList() + " FROM summaries WHERE accountCreator=? AND accountNumber=?",
            [recurring](sqlite3_stmt* row, bool* rowOk) {
                *rowOk = true;
                // The summary reader gives no sign of failure, so its rows count as whole.
                return recurring->SQLite3ToSummaryOptionsDictionary(row);
            } },
        { "smartFolders",
            "SELECT " + recurring->filterColumnList() + " FROM filters WHERE accountCreator=? AND accountNumber=?",
            [recurring](sqlite3_stmt* row, bool* rowOk) { return recurring->SQLite3ToFilterDictionary(row, rowOk); } },
    };
    // The order matters on failure: the first list that cannot be read whole ends the reading, and
    // the keys of the later ones are not set. A bad schedule thus leaves out the summaries and
    // smart folders as well.
    for (const ChildList& child : childLists) {
        QVariantList records;
        const QString key = QString::fromLatin1(child.key);
        dictionary[key] = records;
        bool recordsOk = true;
        const bool read = forEachRow(db, child.sql, idee, [&](sqlite3_stmt* row) {
            // Starts as false, so a reader that does not set the flag counts as failed.
            bool rowOk = false;
            const QVariantMap record = child.reader(row, &rowOk);
            // A bad row is left out but the remaining rows are still gathered; the list is judged
            // after its last row.
            if (!rowOk)
                recordsOk = false;
            else
                records.append(record);
        });
        dictionary[key] = records;
        if (!read || !recordsOk)
            return dictionary;
    }

    QVariantList folders;
    dictionary[QStringLiteral("folders")] = folders;
    const bool foldersRead = forEachRow(db,
        "SELECT name,creator,number,modifiedDate,accountCreator,accountNumber FROM folders WHERE accountCreator=? "
        "AND accountNumber=?",
        idee, [&](sqlite3_stmt* row) { folders.append(LGRAccountFolder::SQLite3ToFolderDictionary(row)); });
    dictionary[QStringLiteral("folders")] = folders;
    if (!foldersRead)
        return dictionary;

    // No order is asked for in these queries, so the names come as SQLite returns them.
    for (const auto& list : kReadOrder) {
        QStringList names;
        const QString key = QString::fromLatin1(list.key);
        dictionary[key] = names;
        const bool read = forEachRow(db,
            QByteArray("SELECT name FROM ") + list.table + " WHERE accountCreator=? AND accountNumber=?", idee,
            [&](sqlite3_stmt* row) {
                // A NULL name is passed over, while an empty one is kept as an empty text.
                if (sqlite3_column_type(row, 0) != SQLITE_NULL)
                    names.append(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), sqlite3_column_bytes(row, 0)));
            });
        dictionary[key] = names;
        if (!read)
            return dictionary;
    }
    // Reached only when the account's row and all its lists were read.
    if (ok)
        *ok = true;
    return dictionary;
}

std::shared_ptr<LGRAccount> LGRAccount::accountWithSQLite3(
    sqlite3_stmt* statement, LGRAccountsDocumentInterface* document)
{
    if (!statement)
        return nullptr;
    // Without the records' library the account is not loaded at all (the error reported): loaded without its
    // schedules, summaries and smart folders it would lose them.
    if (!LGRRecurringRecords::records())
        return nullptr;
    auto account = std::make_shared<LGRAccount>();
    bool complete = false;
    QVariantMap dictionary = SQLite3ToAccountDictionary(statement, document, &complete);
    // A partly filled dictionary still makes an account, so that it can be shown; the flag set
    // below keeps it from being written back. An empty dictionary leaves the account as it was
    // constructed.
    if (!dictionary.isEmpty()) {
        account->initWithDictionary(dictionary, document);
        // Must follow the initialization, which may itself have found a child record it could not
        // take. Joining the two flags keeps either failure.
        account->m_childRecordsReadCompletely = complete && account->m_childRecordsReadCompletely;
        account->entries();
    }
    return account;
}

bool LGRAccount::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // The whole-list writers below replace the stored lists: an account whose lists were not all read would lose the
    // rows it never saw.
    if (!m_childRecordsReadCompletely) {
        // The refusal comes before the savepoint, so the stored account stays as it is and the
        // error names the account.
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToWriteAccount"),
            QCoreApplication::translate("LGRAccount",
                "The account \"%1\" could not be read completely from the document, so it is not written back.")
                .arg(m_name));
        return false;
    }
    return QKWithSavepoint(db, "writeToSQLite3", [&] {
        // SQLITE_ROW means the account is stored and gets an UPDATE, SQLITE_DONE that it is new
        // and gets an INSERT. Another code is a failed lookup, and writing on it could insert the
        // account twice.
        const int found
            = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM accounts WHERE creator=? AND number=?", m_idee);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        const bool update = found == SQLITE_ROW;
        // A register that was read but not whole has no true balance to store: the stored one is kept.
        const bool keepStoredBalance = update && m_entries && !m_entriesLoadedCompletely;
        // Decides which columns take part. The list of names and the loop that binds the values
        // both ask it, so they agree on the positions; if they differed, values would land in the
        // wrong columns.
        auto written = [&](const LGRAccountColumns::Column& column) {
            if (column.kind == Kind::OrderText)
                return false;
            // In an update the identity stands in the WHERE clause and does not change.
            if (update && (qstrcmp(column.name, "creator") == 0 || qstrcmp(column.name, "number") == 0))
                return false;
            // Applies to updates alone, because a new row has no stored balance to keep.
            return !(keepStoredBalance && qstrcmp(column.name, "balance") == 0);
        };

        QStringList names;
        for (const auto& column : LGRAccountColumns::columns)
            if (written(column))
                names.append(QString::fromLatin1(column.name));
        QByteArray sql;
        if (update) {
            // The join puts "=?," between the names and the text after it closes the last one:
            // name and balance give "name=?,balance=? WHERE creator=? AND number=?".
            sql = "UPDATE accounts SET " + names.join(QStringLiteral("=?,")).toLatin1()
                + "=? WHERE creator=? AND number=?";
        } else {
            // One marker for each name, the last without a comma: three names give "?," twice and
            // then "?", which makes "?,?,?".
            sql = "INSERT INTO accounts (" + names.join(QLatin1Char(',')).toLatin1() + ") VALUES ("
                + QByteArray("?,").repeated(names.size() - 1) + "?)";
        }
        QKStatement write(db, sql.constData());
        if (!write.isValid())
            return false;

        const QVariantMap settings = settingsDictionary();
        // SQLite counts parameters from 1. The index moves on for written columns only, so after n
        // of them it stands at n + 1, where the WHERE clause of an update expects the creator.
        int index = 1;
        for (const auto& column : LGRAccountColumns::columns) {
            if (!written(column))
                continue;
            const QVariant value = settings.value(QString::fromLatin1(column.key));
            bool bound = true;
            switch (column.kind) {
            case Kind::Text:
                bound = write.bindText(index, nonNull(value.toString()));
                break;
            case Kind::CurrencyCode:
                // Taken from the account's currency and not from the settings: the row stores the
                // code alone, and the reader looks the currency up by it.
                bound = write.bindText(index, nonNull(LGRAccountCurrencySupport::codeOfCurrency(m_currency.get())));
                break;
            case Kind::Integer:
                bound = write.bindInt(index, value.toLongLong());
                break;
            case Kind::Boolean:
                bound = write.bindInt(index, value.toBool() ? 1 : 0);
                break;
            case Kind::Unsigned:
                // Keeps the bits of a value too large for a signed integer; the reader casts it
                // back.
                bound = write.bindInt(index, static_cast<int64_t>(value.toULongLong()));
                break;
            case Kind::Double:
                bound = write.bindDouble(index, value.toDouble());
                break;
            case Kind::Blob: {
                const QByteArray bytes = value.toByteArray();
                bound = write.bindBlob(index, bytes.isEmpty() ? QByteArray("") : bytes);
                break;
            }
            case Kind::IdeeCreator:
            case Kind::IdeeNumber: {
                // Both columns of a pair come through here, and each looks up the identity by its
                // own key. The number column must therefore carry the same key as its creator,
                // although the reader uses only the creator's.
                UIID idee = asUIID(value);
                // No default type is stored as the null creator with number 0.
                if (qstrcmp(column.key, "defaultDebitType") == 0)
                    idee = m_defaultDebitType ? m_defaultDebitType->idee() : LGRMakeIdee(QKNullCreator, 0);
                else if (qstrcmp(column.key, "defaultDepositType") == 0)
                    idee = m_defaultDepositType ? m_defaultDepositType->idee() : LGRMakeIdee(QKNullCreator, 0);
                bound = write.bindInt(index, column.kind == Kind::IdeeCreator ? idee.creator : idee.number);
                break;
            }
            // Not reached, since order columns are passed over above; the case is here so that the
            // switch names every kind.
            case Kind::OrderText:
                break;
            }
            if (!bound)
                return false;
            ++index;
        }
        // An insert has no WHERE clause and already bound the identity among its columns.
        if (update && !bindIdee(write, index, m_idee))
            return false;
        if (!write.stepDone())
            return false;
        write.finalize();
        // The children are written once the account's row is in place, within the same savepoint,
        // so a failure in either call takes back the row too.
        return writeChildRecords(db) && writePreferredLists(db);
    });
}

bool LGRAccount::writeChildRecords(sqlite3* db)
{
    // The first failure stops the chain and is handed to the caller, whose savepoint undoes the
    // lists already written. Called outside a savepoint, this could leave some lists new and
    // others old.
    if (!writeTypesToSQLite3(db) || !writeSmartFoldersToSQLite3(db) || !writeSmartFoldersOrderToSQLite3(db)
        || !writeFoldersToSQLite3(db) || !writeFoldersOrderToSQLite3(db))
        return false;
    // The library is asked for only when there are schedules to write.
    if (!m_schedules.isEmpty()) {
        const LGRRecurringRecords* records = LGRRecurringRecords::records();
        if (!records)
            return false;
        for (const auto& schedule : m_schedules)
            if (!records->writeScheduleToSQLite3(*schedule, db))
                return false;
    }
    return writeSummariesToSQLite3(db);
}

bool LGRAccount::writePreferredLists(sqlite3* db)
{
    for (const auto& list : kWriteOrder) {
        // The rows carry no identity of their own, so a list cannot be updated name by name: its
        // rows are deleted and written again. A list that is empty in memory ends up with no rows.
        QKStatement remove(
            db, (QByteArray("DELETE FROM ") + list.table + " WHERE accountCreator=? AND accountNumber=?").constData());
        if (!remove.isValid() || !bindIdee(remove, 1, m_idee) || !remove.stepDone())
            return false;
    }
    // The tables here must be those emptied above: one named only here would get its names a
    // second time at every write.
    const std::pair<const char*, const QStringList*> lists[] = {
        { "preferredDepositDescriptions", &m_preferredDepositDescriptions },
        { "preferredDebitDescriptions", &m_preferredDebitDescriptions },
        { "preferredFroms", &m_preferredFroms },
        { "preferredTos", &m_preferredTos },
    };
    for (const auto& [table, items] : lists) {
        // One statement serves the whole list. It is prepared for an empty list too, so a table
        // that does not exist fails the write either way.
        QKStatement insert(db,
            (QByteArray("INSERT into ") + table + " (name,accountCreator,accountNumber) VALUES (?,?,?)").constData());
        if (!insert.isValid())
            return false;
        for (const QString& item : *items) {
            // Needed from the second name on, since the statement was stepped for the name before.
            insert.reset();
            // The name is parameter 1, and the account fills 2 and 3.
            if (!insert.bindText(1, nonNull(item)) || !bindIdee(insert, 2, m_idee) || !insert.stepDone())
                return false;
        }
    }
    return true;
}

// An account not stored yet has no row to update: it is written whole instead.
bool LGRAccount::updateStoredRowOrWriteWhole(sqlite3* db, const std::function<bool()>& update)
{
    const int found
        = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM accounts WHERE creator=? AND number=?", m_idee);
    // The whole write takes its values from the same members the update would have stored, so the
    // change is saved without running the update. It also means that an account whose lists were
    // not read completely is refused here.
    if (found == SQLITE_DONE)
        return writeToSQLite3(db);
    // A failed lookup says nothing about whether the row exists, so neither way of writing is
    // tried.
    if (found != SQLITE_ROW)
        return false;
    return update();
}

bool LGRAccount::writePostEntryEditDataToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // The savepoint also encloses the whole write when the account is new; that write opens one of
    // its own inside it, which SQLite allows.
    return QKWithSavepoint(db, "writePostEntryEditDataToSQLite3", [&] {
        return updateStoredRowOrWriteWhole(db, [&] {
            // A register that could not be read whole has no true balance to store: the stored one is kept.
            if (!m_entriesLoadedCompletely) {
                // Each identity takes two parameters, so the three start at 1, 3 and 5.
                QKStatement update(db,
                    "UPDATE accounts SET lastToAccountCreator=?,lastToAccountNumber=?,lastFromAccountCreator=?,"
                    "lastFromAccountNumber=? WHERE creator=? AND number=?");
                return update.isValid() && bindIdee(update, 1, m_lastToAccount)
                    && bindIdee(update, 3, m_lastFromAccount) && bindIdee(update, 5, m_idee) && update.stepDone();
            }
            // Stores the cached balance as it stands and works out nothing, so a caller that
            // changed amounts must refresh the running balances first, as the scaling of an
            // account does. The balance at 1 moves the identities to 2, 4 and 6.
            QKStatement update(db,
                "UPDATE accounts SET balance=?,lastToAccountCreator=?,lastToAccountNumber=?,lastFromAccountCreator=?,"
                "lastFromAccountNumber=? WHERE creator=? AND number=?");
            return update.isValid() && update.bindDouble(1, m_cachedBalance) && bindIdee(update, 2, m_lastToAccount)
                && bindIdee(update, 4, m_lastFromAccount) && bindIdee(update, 6, m_idee) && update.stepDone();
        });
    });
}

bool LGRAccount::writeFilterSettingsToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return QKWithSavepoint(db, "writeFilterSettingsToSQLite3", [&] {
        return updateStoredRowOrWriteWhole(db, [&] {
            // The parameters follow the order of the SET list: 1 to 8 are the entry filter, 9 to
            // 16 the same eight settings for reconciling, and 17 and 18 the account. A setting
            // added in the middle shifts the numbers of those after it.
            QKStatement update(db,
                "UPDATE accounts SET entryFilterType=?,entryFilterData=?,entryResolvedFilterType=?,"
                "entryTaxDeductibleFilterType=?,entryReconciledFilterType=?,entryDateFilterType=?,"
                "entryDateFilterStartDate=?,entryDateFilterEndDate=?,reconcileFilterType=?,reconcileFilterData=?,"
                "reconcileResolvedFilterType=?,reconcileTaxDeductibleFilterType=?,reconcileReconciledFilterType=?,"
                "reconcileDateFilterType=?,reconcileDateFilterStartDate=?,reconcileDateFilterEndDate=? "
                "WHERE creator=? AND number=?");
            return update.isValid() && update.bindInt(1, m_entryFilterType) && update.bindText(2, m_entryFilterData)
                && update.bindInt(3, m_entryResolvedFilterType) && update.bindInt(4, m_entryTaxDeductibleFilterType)
                && update.bindInt(5, m_entryReconciledFilterType) && update.bindInt(6, m_entryDateFilterType)
                && update.bindInt(7, m_entryDateFilterStartDate) && update.bindInt(8, m_entryDateFilterEndDate)
                && update.bindInt(9, m_reconcileFilterType) && update.bindText(10, m_reconcileFilterData)
                && update.bindInt(11, m_reconcileResolvedFilterType)
                && update.bindInt(12, m_reconcileTaxDeductibleFilterType)
                && update.bindInt(13, m_reconcileReconciledFilterType) && update.bindInt(14, m_reconcileDateFilterType)
                && update.bindInt(15, m_reconcileDateFilterStartDate)
                && update.bindInt(16, m_reconcileDateFilterEndDate) && bindIdee(update, 17, m_idee)
                && update.stepDone();
        });
    });
}

bool LGRAccount::updateModifiedDateWithSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    // Set before the row is touched, so that the whole write handed over below stores the same
    // time as the update would.
    m_modifiedDate = LGRModelSupport::now();
    QKInvisibleErrorScope scope;
    return LGRModelSupport::updateModifiedDateOfRow(
        db, "accounts", m_idee, m_modifiedDate, [&] { return writeToSQLite3(db); });
}

bool LGRAccount::writeSelectedSummaryToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // A single UPDATE takes effect whole or not at all, so no savepoint is opened here. The whole
    // write, used for an account not stored yet, opens its own.
    return updateStoredRowOrWriteWhole(db, [&] {
        QKStatement update(db,
            "UPDATE accounts SET selectedSummaryCreator=?,selectedSummaryNumber=? WHERE creator=? "
            "AND number=?");
        // The summary's identity fills 1 and 2, and the account's 3 and 4.
        return update.isValid() && bindIdee(update, 1, selectedSummaryIdee()) && bindIdee(update, 3, m_idee)
            && update.stepDone();
    });
}

bool LGRAccount::writeCheckPrintingTemplateIDToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return updateStoredRowOrWriteWhole(db, [&] {
        QKStatement update(db, "UPDATE accounts SET checkPrintingTemplateID=? WHERE creator=? AND number=?");
        // The text is one parameter, so the identity starts at 2.
        return update.isValid() && update.bindText(1, m_checkPrintingTemplateID) && bindIdee(update, 2, m_idee)
            && update.stepDone();
    });
}

bool LGRAccount::writeHiddenExcludedDisabledToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    return updateStoredRowOrWriteWhole(db, [&] {
        QKStatement update(db,
            "UPDATE accounts SET hidden=?,excludedFromAllAccounts=?,schedulesDisabled=? WHERE creator=? AND number=?");
        // The flags are stored as 1 or 0, while the reader takes a boolean column with another
        // number than 0 as true. They fill 1 to 3, which leaves 4 and 5 for the identity.
        return update.isValid() && update.bindInt(1, m_hidden ? 1 : 0)
            && update.bindInt(2, m_excludedFromAllAccounts ? 1 : 0) && update.bindInt(3, m_schedulesDisabled ? 1 : 0)
            && bindIdee(update, 4, m_idee) && update.stepDone();
    });
}

namespace {

// Shared by the three removals below. The SQL must ask for the creator first and the number
// second. An account without such rows succeeds, because a DELETE that finds nothing still runs to
// its end.
bool deleteRowsOfAccount(const char* sql, const UIID& account, sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    QKStatement remove(db, sql);
    return remove.isValid() && bindIdee(remove, 1, account) && remove.stepDone();
}

} // namespace

bool LGRAccount::removeTypesForAccountIdeeFromSQLite3(const UIID& accountIdee, sqlite3* db)
{
    // Leaves no tombstones. A caller that wants them has to collect the identities before this
    // call, as the account's removal does; the same holds for the summaries and folders below.
    return deleteRowsOfAccount("DELETE FROM types WHERE accountCreator=? AND accountNumber=?", accountIdee, db);
}

bool LGRAccount::removeSummariesForAccountIdeeFromSQLite3(const UIID& accountIdee, sqlite3* db)
{
    return deleteRowsOfAccount("DELETE FROM summaries WHERE accountCreator=? AND accountNumber=?", accountIdee, db);
}

bool LGRAccount::removeFoldersForAccountIdeeFromSQLite3(const UIID& accountIdee, sqlite3* db)
{
    return deleteRowsOfAccount("DELETE FROM folders WHERE accountCreator=? AND accountNumber=?", accountIdee, db);
}
