// First phase of a merge: the source's creator UUIDs join the target's list, and every identity of the source is
// rewritten from the source's creator indexes to the target's, so that afterwards one identity means one record in
// both schemas.

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKUIIDAdditions.h"
#include "foundation/QKUIIDCreatorsController.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRMergeRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Each row of the table below yields one ALTER TABLE and one UPDATE in renumberIdentityColumns, so
// a new identity column in the schema needs a row here, or its values keep the source's old
// creator indexes. The names are pasted into the SQL as they stand, without quoting.
struct RenumberedColumn {
    const char* table;
    const char* column;
    // Added to the source during the run, not part of its stored schema. It has to be unique
    // within its table, because a table with several identity columns, such as entries, gets one
    // flag for each of them.
    const char* flag;
    // Appended to the end of the WHERE clause as it is, so it is either empty or begins with AND.
    const char* extra;
};

// Every identity column of the source, with the flag that marks a rewritten value (so a value is rewritten once
// even when one creator's new index is another's old one) and the condition that keeps placeholders untouched.
const RenumberedColumn kRenumberedColumns[] = {
    { "accountpreferences", "accountCreator", "creatorReassigned", "AND accountNumber != 0" },
    { "accounts", "creator", "creatorReassigned", "AND number != 0" },
    { "accounts", "lastFromAccountCreator", "lastFromAccountCreatorReassigned", "AND lastFromAccountNumber != 0" },
    { "accounts", "lastToAccountCreator", "lastToAccountCreatorReassigned", "AND lastToAccountNumber != 0" },
    { "accounts", "defaultDepositTypeCreator", "defaultDepositTypeCreatorReassigned",
        "AND defaultDepositTypeNumber != 0" },
    { "accounts", "defaultDebitTypeCreator", "defaultDebitTypeCreatorReassigned", "AND defaultDebitTypeNumber != 0" },
    { "accounts", "selectedSummaryCreator", "selectedSummaryCreatorReassigned", "AND selectedSummaryNumber != 0" },
    { "categories", "creator", "creatorReassigned", "AND number != 0" },
    { "categories", "parentCreator", "parentCreatorReassigned", "AND parentNumber != 0" },
    { "entries", "accountCreator", "accountCreatorReassigned", "" },
    { "entries", "creator", "creatorReassigned", "" },
    { "entries", "categoryCreator", "categoryCreatorReassigned", "" },
    { "entries", "typeCreator", "typeCreatorReassigned", "" },
    { "entries", "scheduleCreator", "scheduleCreatorReassigned", "" },
    { "entries", "linkedEntryCreator", "linkedEntryCreatorReassigned", "" },
    { "entries", "linkedAccountCreator", "linkedAccountCreatorReassigned", "" },
    { "entries", "folderCreator", "folderCreatorReassigned", "AND folderCreator != 2147483647" },
    { "entries", "checkAddressCreator", "checkAddressCreatorReassigned", "AND checkAddressCreator != 2147483647" },
    { "filterconditiongroups", "filterCreator", "filterCreatorReassigned", "AND filterNumber != 0" },
    { "filterconditiongroups", "creator", "creatorReassigned", "AND number != 0" },
    { "filterconditions", "conditiongroupCreator", "conditiongroupCreatorReassigned", "AND conditiongroupNumber != 0" },
    { "filters", "creator", "creatorReassigned", "AND number != 0" },
    { "filters", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "folders", "creator", "creatorReassigned", "AND number != 0" },
    { "folders", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "general", "selectedSummaryCreator", "selectedSummaryCreatorReassigned", "AND selectedSummaryNumber != 0" },
    { "general", "selectedAccountCreator", "selectedAccountCreatorReassigned", "AND selectedAccountNumber != 0" },
    { "general", "selectedSubAccountCreator", "selectedSubAccountCreatorReassigned",
        "AND selectedSubAccountNumber != 0" },
    { "preferreddebitdescriptions", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "preferreddepositdescriptions", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "preferredfroms", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "preferredtos", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "checkaddresses", "creator", "creatorReassigned", "AND number != 0" },
    { "checktos", "lastCheckAddressCreator", "lastCheckAddressCreatorReassigned", "AND lastCheckAddressNumber != 0" },
    { "removedaccounts", "creator", "creatorReassigned", "AND number != 0" },
    { "removedcategories", "creator", "creatorReassigned", "AND number != 0" },
    { "removedentries", "creator", "creatorReassigned", "AND number != 0" },
    { "removedfilters", "creator", "creatorReassigned", "AND number != 0" },
    { "removedfolders", "creator", "creatorReassigned", "AND number != 0" },
    { "removedschedules", "creator", "creatorReassigned", "AND number != 0" },
    { "removedsummaries", "creator", "creatorReassigned", "AND number != 0" },
    { "removedtypes", "creator", "creatorReassigned", "AND number != 0" },
    { "removedcheckaddresses", "creator", "creatorReassigned", "AND number != 0" },
    { "schedulecommittedentries", "scheduleCreator", "scheduleCreatorReassigned", "" },
    { "schedulecommittedentries", "entryCreator", "entryCreatorReassigned", "" },
    { "schedulecommittedentries", "linkedEntryCreator", "linkedEntryCreatorReassigned", "" },
    { "schedules", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "schedules", "creator", "creatorReassigned", "AND number != 0" },
    { "schedules", "categoryCreator", "categoryCreatorReassigned", "AND categoryNumber != 0" },
    { "schedules", "typeCreator", "typeCreatorReassigned", "AND typeNumber != 0" },
    { "schedules", "linkedAccountCreator", "linkedAccountCreatorReassigned", "AND linkedAccountNumber != 0" },
    { "schedulesplitlineitems", "entryCreator", "entryCreatorReassigned", "AND entryNumber != 0" },
    { "schedulesplitlineitems", "categoryCreator", "categoryCreatorReassigned", "AND categoryNumber != 0" },
    { "splitlineitems", "entryCreator", "entryCreatorReassigned", "AND entryNumber != 0" },
    { "splitlineitems", "categoryCreator", "categoryCreatorReassigned", "AND categoryNumber != 0" },
    { "summaries", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "summaries", "creator", "creatorReassigned", "AND number != 0" },
    { "types", "accountCreator", "accountCreatorReassigned", "AND accountNumber != 0" },
    { "types", "creator", "creatorReassigned", "AND number != 0" },
};

// Looks the text up in the translation context of the merge engine, so these messages share that
// context's translations.
QString word(const char* english)
{
    return QCoreApplication::translate("LGRDatabaseMergeEngine", english);
}

// The "%i-%i" identity texts of an order list, each through the map; parts that name no identity of the source
// (not parsable, a placeholder, a creator outside the source's list) are dropped.
QString renumberedOrderText(const QString& text, const QList<int32_t>& map)
{
    // With the map {2, 0}, an identity of creator 0 comes back under creator 2 and one of creator
    // 1 under creator 0, the numbers unchanged; one of creator 5 is dropped. The order of the
    // surviving parts is kept, since that order is the content of the list.
    QStringList kept;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const UIID idee = QKNSStringAdditions::asUIID(part);
        // The range check has to come before map is indexed below: the creator was parsed from
        // stored text and may be any number.
        if (QKIdeeIsNull(idee) || idee.creator < 0 || idee.creator >= map.size())
            continue;
        kept.append(QKNSStringAdditions::stringFromUIID(LGRMakeIdee(map[idee.creator], idee.number)));
    }
    return kept.join(QLatin1Char(','));
}

} // namespace

// Rewrites the identity columns in one transaction: first the flag columns are added, then one
// update per column is prepared, then all updates run once for each creator whose index moves.
// With the map {1, 0}, the pass for 0 turns creator 0 into 1 and sets the flag; the pass for 1
// then matches only unflagged rows, so the values just written are not turned back into 0. It can
// run only once on a source, as adding a column that already exists fails.
bool LGRMergeRun::renumberIdentityColumns(const QList<int32_t>& map)
{
    if (!begin())
        return false;
    // SQLite resolves column names when a statement is prepared, so every flag column must exist
    // before the updates that name it are prepared.
    for (const RenumberedColumn& c : kRenumberedColumns) {
        if (!exec(QStringLiteral("ALTER TABLE syncDatabase.%1 ADD COLUMN %2 boolean DEFAULT 0")
                      .arg(QLatin1String(c.table), QLatin1String(c.flag))))
            return false;
    }
    std::vector<QKStatement> updates(std::size(kRenumberedColumns));
    for (size_t i = 0; i < std::size(kRenumberedColumns); ++i) {
        const RenumberedColumn& c = kRenumberedColumns[i];
        // For the second row of the table this gives "UPDATE syncDatabase.accounts SET
        // creator=?,creatorReassigned=1 WHERE creator = ? AND creatorReassigned = 0 AND number !=
        // 0".
        if (!prepare(updates[i],
                QStringLiteral("UPDATE syncDatabase.%1 SET %2=?,%3=1 WHERE %2 = ? AND %3 = 0 %4")
                    .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.flag),
                        QLatin1String(c.extra))))
            return false;
    }
    // The position in the map is the source's old index, the value there the target's index. A
    // creator that keeps its index is skipped with its flags left at 0, which does no harm, since
    // no other pass looks for that old index.
    for (int i = 0; i < map.size(); ++i) {
        if (map[i] == i)
            continue;
        // Asked once per moved creator, before its whole set of updates, so that a stop takes
        // effect between creators and not only at the end.
        if (!shouldContinue())
            return false;
        for (QKStatement& update : updates) {
            // The first parameter is the new index, the second the old one that the WHERE clause
            // looks for; swapping them would rewrite the wrong creator's rows.
            update.bindInt(1, map[i]);
            update.bindInt(2, i);
            if (!stepDone(update))
                return false;
        }
    }
    // Lets go of the prepared updates before the transaction is ended.
    updates.clear();
    return end();
}

// Builds the map from the source's creator indexes to the target's, writes the joined list to the
// target and applies the map to the source: identity columns, order lists, then view state. If the
// target lists X, Y and the source Y, Z, and Z is added at index 2, the map is {1, 2}: the
// source's creator 0 becomes 1 and its 1 becomes 2. Only the creators table of the target is
// changed here. It has to come before records of the two databases are compared, since until then
// equal identities may mean different records.
bool LGRMergeRun::mergeCreators()
{
    // A's list, in index order.
    std::unique_ptr<QKUIIDCreatorsController> creators = QKUIIDCreatorsController::initWithSQLite3(db());
    if (!creators)
        return false;

    QKLog(QStringLiteral("Getting Creators"));
    QList<QKUUIDBytes> theirs;
    {
        QKStatement rows;
        // The position in the list is taken as the creator's index from here on, so the order by
        // number is essential and the numbers have to run from 0 without gaps. The number itself
        // is read only for the error text.
        if (!prepare(rows, QStringLiteral("SELECT creator,number FROM syncDatabase.creators ORDER BY number")))
            return false;
        int row;
        while ((row = stepRow(rows)) == 1) {
            // A creator that is not exactly 16 bytes is damaged, whether shorter or longer: taking part of it would
            // merge its records under another installation's identity. The whole run is refused, as opening
            // refuses such a document.
            const QByteArray data = rows.columnBlob(0);
            const std::optional<QKUUIDBytes> uuid = QKUUIDBytes::fromData(data);
            if (!uuid) {
                // The details name the creator's number and the size found: a blob of 12 bytes at
                // number 3 is reported as "Creator:  3 (12)".
                QKErrors::addErrorWithTitleMessageDetailsIconLog(
                    word("The database to merge holds a damaged creator list."), QString(),
                    QStringLiteral("%1:  %2 (%3)").arg(word("Creator")).arg(rows.columnInt(1)).arg(data.size()),
                    QVariant(), true);
                return false;
            }
            theirs.append(*uuid);
        }
        // stepRow gives 1 for a row, 0 at the end and a negative value on failure. Without this
        // check a read that broke off would pass for a shorter list.
        if (row < 0)
            return false;
    }
    QKLog(QStringLiteral("Got Creators"));

    // One element for each creator of the source, in the source's order, holding the index of the
    // same UUID in the target's list. A UUID the target lacks is added first, so that there is an
    // index to find.
    QList<int32_t> map;
    for (const QKUUIDBytes& uuid : theirs)
        map.append(creators->indexOfCreator(creators->addCreator(uuid)));

    // Written with plain statements: the run has no rollback journal, so nothing may rely on rolling back.
    QKLog(QStringLiteral("Writing Creators"));
    {
        // The whole list is written anew, with the position as the number. The map was taken from
        // these same positions, so the stored numbers and the rewritten identities agree.
        const QList<QKUUIDBytes> list = creators->creators();
        QKStatement insert;
        if (!exec(QStringLiteral("DELETE FROM creators"))
            || !prepare(insert, QStringLiteral("INSERT into creators (creator,number) VALUES (?,?)")))
            return false;
        for (int i = 0; i < list.size(); ++i) {
            insert.bindBlob(1, list[i].toData());
            insert.bindInt(2, i);
            if (!stepDone(insert))
                return false;
        }
    }
    QKLog(QStringLiteral("Wrote Creators"));

    {
        QKStatement general;
        // Checks only that the source has a row in general; the value read is not used. The order
        // lists and the document identity are read from that row later.
        if (!prepare(general, QStringLiteral("SELECT creator FROM syncDatabase.general")))
            return false;
        const int row = stepRow(general);
        // Finding no row is not an SQLite error, so this case records an error of its own before
        // the run fails.
        if (row != 1) {
            if (row == 0)
                QKsqlite3_addErrorNamed(
                    "unableToStepDatabaseStatement", db(), "SELECT creator FROM syncDatabase.general");
            return false;
        }
    }

    QKLog(QStringLiteral("Reassigning Creators"));
    QElapsedTimer timer;
    timer.start();
    // A source whose creators all keep their indexes (the package beside its own working copy) has no identity
    // column to rewrite: the columns marking rewritten values would only cost a schema change per table.
    bool moves = false;
    // Stops at the first creator that moves: {0, 1, 2} leaves moves false, {0, 2, 1} sets it at
    // index 1. An empty map moves nothing.
    for (int i = 0; i < map.size() && !moves; ++i)
        moves = map[i] != i;
    if (moves && !renumberIdentityColumns(map))
        return false;

    // Order lists of identities.
    if (!begin())
        return false;
    // These columns hold identities as text, out of reach of the column updates above. They are
    // gone through even when no creator moves, because parts that name no identity of the source
    // are dropped in any case.
    const std::pair<const char*, const char*> orderLists[] = {
        { "accounts", "foldersOrder" },
        { "accounts", "smartFoldersOrder" },
        { "general", "accountsOrder" },
        { "general", "smartFoldersOrder" },
    };
    for (const auto& [table, column] : orderLists) {
        // The update finds its row by rowid and does not change the rowid, so the scan of the same
        // table still meets each row once.
        QKStatement rows, update;
        if (!prepare(rows,
                QStringLiteral("SELECT rowid,%1 FROM syncDatabase.%2").arg(QLatin1String(column), QLatin1String(table)))
            || !prepare(update,
                QStringLiteral("UPDATE syncDatabase.%1 SET %2=? WHERE rowid=?")
                    .arg(QLatin1String(table), QLatin1String(column))))
            return false;
        int row;
        while ((row = stepRow(rows)) == 1) {
            // The type is taken before the value is read: SQLite may convert a value when it is
            // fetched as text, and the type it reports afterwards is undefined.
            const int type = sqlite3_column_type(rows, 1);
            if (type == SQLITE_NULL)
                continue;
            // A list stored as anything other than text is written back as text even when its
            // content is unchanged.
            const QString renumbered = renumberedOrderText(rows.columnText(1), map);
            // A list that stays as it is stored is not written again: the source stays as its full check found it.
            if (type == SQLITE_TEXT && renumbered.toUtf8() == rows.columnBlob(1))
                continue;
            update.bindText(1, renumbered);
            update.bindInt(2, rows.columnInt(0));
            if (!stepDone(update))
                return false;
        }
        if (row < 0)
            return false;
    }
    if (!end())
        return false;

    // The identities inside account view state, whose format belongs to the view preferences.
    if (const LGRSelectedIdeesRewrite rewrite = LGRDatabaseMergeEngine::selectedIdeesRewrite()) {
        // Follows the rule of renumberedOrderText for a single identity: no value means that the
        // identity names nothing in the source, otherwise the creator is mapped and the number
        // kept.
        const auto mapIdee = [&map](const UIID& idee) -> std::optional<UIID> {
            if (QKIdeeIsNull(idee) || idee.creator < 0 || idee.creator >= map.size())
                return std::nullopt;
            return LGRMakeIdee(map[idee.creator], idee.number);
        };
        QKStatement rows, update;
        if (!begin() || !prepare(rows, QStringLiteral("SELECT rowid,preferences FROM syncDatabase.accountpreferences"))
            || !prepare(
                update, QStringLiteral("UPDATE syncDatabase.accountpreferences SET preferences=? WHERE rowid=?")))
            return false;
        int row;
        while ((row = stepRow(rows)) == 1) {
            const QByteArray blob = rows.columnBlob(1);
            if (blob.isEmpty())
                continue;
            // Without a value from the rewrite, the row stays as it is stored.
            const std::optional<QByteArray> rewritten = rewrite(blob, mapIdee);
            if (!rewritten)
                continue;
            update.bindBlob(1, *rewritten);
            // The rowid goes back in as the key, so each row receives its own rewritten state.
            update.bindInt(2, rows.columnInt(0));
            if (!stepDone(update))
                return false;
        }
        if (row < 0 || !end())
            return false;
    }

    QKLog(QStringLiteral("Reassigned Creators:  %1").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 6));
    return shouldContinue();
}
