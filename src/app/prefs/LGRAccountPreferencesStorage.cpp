/*
 * Converts account preference records to keyed archives and back, and moves them between memory
 * and SQLite rows. Reading goes from a blob column through the archive decoder to a dictionary and
 * then a record; writing runs the other way and replaces the rows of two owners in one savepoint.
 * Rewriting a selection works on a blob alone and needs no database. An empty optional or false
 * tells the caller about failure, so an owner without rows, which gives an empty list, stays
 * distinct from a failed read.
 */
#include "app/prefs/LGRAccountPreferencesStorage.h"

#include "app/prefs/LWKeyedArchiver.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWClock.h"

namespace LGRAccountPreferencesStorage {

QByteArray archivedPreferences(const LGRAccountPreferences& preferences)
{
    return LWKeyedArchiver::archivedDataWithRootObject(preferences.asDictionary());
}

std::optional<QVariantMap> preferencesDictionaryFromArchive(const QByteArray& blob)
{
    if (blob.isEmpty())
        return std::nullopt;
    QString reason;
    const std::optional<QVariant> root = LWKeyedArchiver::unarchiveObjectWithData(blob, &reason);
    if (!root) {
        QKLog(QStringLiteral("Unable to read account preferences:  %1").arg(reason));
        return std::nullopt;
    }
    // Without this check toMap() would turn a root of another kind into an empty map, which would
    // pass for a record without settings.
    if (root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

std::optional<QVariantMap> SQLite3ToAccountPreferencesDictionary(sqlite3_stmt* statement)
{
    if (!statement || sqlite3_column_type(statement, 0) != SQLITE_BLOB)
        return std::nullopt;
    const int length = sqlite3_column_bytes(statement, 0);
    const void* bytes = sqlite3_column_blob(statement, 0);
    if (length <= 0 || !bytes)
        return std::nullopt;
    // The bytes are copied because SQLite's pointer lasts only until the statement is stepped,
    // reset or finalized.
    return preferencesDictionaryFromArchive(QByteArray(static_cast<const char*>(bytes), length));
}

std::optional<QList<std::shared_ptr<LGRAccountPreferences>>> readAccountPreferencesFromSQLite3(
    sqlite3* db, const QString& owner)
{
    QKStatement select(db, "SELECT preferences FROM accountPreferences WHERE uniqueID=?");
    if (!select.isValid() || !select.bindText(1, owner))
        return std::nullopt;
    QList<std::shared_ptr<LGRAccountPreferences>> records;
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        if (const std::optional<QVariantMap> dictionary = SQLite3ToAccountPreferencesDictionary(select))
            records.append(LGRAccountPreferences::accountPreferencesWithDictionary(*dictionary));
    // The loop also ends on an error, and only SQLITE_DONE shows that every row was visited, so a
    // partial list is never returned as complete.
    if (result != SQLITE_DONE)
        return std::nullopt;
    return records;
}

bool writeAccountPreferencesToSQLite3(
    sqlite3* db, const QList<std::shared_ptr<LGRAccountPreferences>>& records, const QString& uniqueID)
{
    const QString owners[] = { uniqueID, QString::fromLatin1(sharedOwner) };
    return QKWithSavepoint(db, "accountPreferences_Save", [&] {
        QKStatement remove(db, "DELETE FROM accountPreferences WHERE uniqueID=? OR uniqueID=?");
        if (!remove.isValid() || !remove.bindText(1, owners[0]) || !remove.bindText(2, owners[1]) || !remove.stepDone())
            return false;
        QKStatement insert(db,
            "INSERT into accountPreferences (accountCreator,accountNumber,uniqueID,preferences,modifiedDate) "
            "VALUES (?,?,?,?,?)");
        if (!insert.isValid())
            return false;
        // Taken once, so all rows of one save carry the same modification time.
        const double now = LWClock::timeIntervalSinceReferenceDate();
        for (const std::shared_ptr<LGRAccountPreferences>& record : records) {
            if (!record)
                continue;
            const UIID account = record->account();
            const QByteArray blob = archivedPreferences(*record);
            // The old rows are already deleted at this point, so skipping the record would lose
            // it; failing gives up the whole save instead.
            if (blob.isEmpty()) {
                QKErrors::addErrorNamedDetails(QStringLiteral("unableToStepDatabaseStatement"),
                    QStringLiteral("The view preferences of the account %1-%2 hold a value that cannot be stored.")
                        .arg(account.creator)
                        .arg(account.number));
                return false;
            }
            // Two records make four rows, one per owner for each.
            for (const QString& owner : owners) {
                const bool bound = insert.bindInt(1, account.creator) && insert.bindInt(2, account.number)
                    && insert.bindText(3, owner) && insert.bindBlob(4, blob) && insert.bindDouble(5, now);
                if (!bound || !insert.stepDone())
                    return false;
                // A stepped statement must be reset before it can be bound again; all five
                // parameters are then bound anew, so nothing carries over from the previous row.
                insert.reset();
            }
        }
        return true;
    });
}

std::optional<QByteArray> rewriteSelectedIdees(
    const QByteArray& preferences, const std::function<std::optional<UIID>(const UIID&)>& map)
{
    std::optional<QVariantMap> dictionary = preferencesDictionaryFromArchive(preferences);
    if (!dictionary)
        return std::nullopt;
    const QString tablesKey = QStringLiteral("tables");
    const QString ideesKey = QStringLiteral("selectedIdees");
    // Keeps the order of the survivors. With a map that turns A into X, has no answer for B and
    // keeps C, the list A, B, C becomes X, C. Entries that are not byte arrays or do not read as
    // an identity are dropped too.
    const auto mapped = [&map](const QVariant& stored) {
        QVariantList idees;
        for (const QVariant& data : stored.toList()) {
            if (data.typeId() != QMetaType::QByteArray)
                continue;
            if (const std::optional<UIID> idee = QKNSDataAdditions::asUIID(data.toByteArray()))
                if (const std::optional<UIID> target = map(*idee))
                    idees.append(QKNSDataAdditions::dataWithUIID(*target));
        }
        return idees;
    };

    // The selection lives in each table's record; older records may keep one at the top level too.
    bool rewritten = false;
    // An empty list still counts as a selection, so the caller gets a new archive for it.
    if (dictionary->value(ideesKey).typeId() == QMetaType::QVariantList) {
        dictionary->insert(ideesKey, mapped(dictionary->value(ideesKey)));
        rewritten = true;
    }
    if (dictionary->value(tablesKey).typeId() == QMetaType::QVariantList) {
        QVariantList tables = dictionary->value(tablesKey).toList();
        for (QVariant& table : tables) {
            if (table.typeId() != QMetaType::QVariantMap)
                continue;
            QVariantMap tableMap = table.toMap();
            if (tableMap.value(ideesKey).typeId() != QMetaType::QVariantList)
                continue;
            tableMap.insert(ideesKey, mapped(tableMap.value(ideesKey)));
            // The map is a copy, so it has to be put back into the list, and the list into the
            // dictionary below, for the change to last.
            table = tableMap;
            rewritten = true;
        }
        dictionary->insert(tablesKey, tables);
    }
    if (!rewritten)
        return std::nullopt;
    const QByteArray archive = LWKeyedArchiver::archivedDataWithRootObject(*dictionary);
    if (archive.isEmpty())
        return std::nullopt;
    return archive;
}

} // namespace LGRAccountPreferencesStorage
