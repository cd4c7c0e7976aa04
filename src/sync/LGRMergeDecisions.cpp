// Which of the source's records are new to the target, which replace the target's, which of the target's the
// source removed; then the copying of the new and changed ones.

#include "foundation/QKLog.h"
#include "sync/LGRMergeRun.h"

namespace {

QString name(const LGRMergeTableInfo& info)
{
    return QString::fromLatin1(info.name);
}

} // namespace

// Fills the table's added, changed and removed lists by comparing times; records are not copied or
// deleted yet. The first pass goes over the source's records, the second over its tombstones. The
// one write to the target is the deletion of a tombstone that a later edit overrules. Accounts
// have to be decided before the tables they own: an account that comes back loses its tombstone
// here, and only then are its new records let in below.
bool LGRMergeRun::decide(LGRMergeTable table)
{
    const LGRMergeTableInfo& info = LGRMergeTableInfoFor(table);
    const QString t = name(info);
    const QString key = keyCondition(info.byCode);
    const bool isEntries = table == LGRMergeTable::Entries;
    LGRMergeLists& l = lists(table);

    // Only the entries get a transaction of their own here; the other tables are decided without
    // one.
    if (isEntries) {
        QKLog(QStringLiteral("Began syncing actual Entries"));
        if (!begin())
            return false;
    }

    // The place of modifiedDate depends on the form chosen: column 1 for currencies, 4 for tables
    // owned by an account, 2 for the rest. dateColumn in the loop below has to follow any change
    // made here.
    QString rowsSQL;
    if (info.byCode)
        rowsSQL = QStringLiteral("SELECT code,modifiedDate FROM syncDatabase.currencies");
    else if (info.owned)
        rowsSQL = QStringLiteral("SELECT creator,number,accountCreator,accountNumber,modifiedDate FROM syncDatabase.%1")
                      .arg(t);
    else
        rowsSQL = QStringLiteral("SELECT creator,number,modifiedDate FROM syncDatabase.%1").arg(t);

    // The target's own times in one pass where that answers as the lookups would; otherwise a lookup for each row,
    // through an index where the table may be large.
    std::optional<QHash<UIID, double>> ownDates;
    // The call can succeed and still leave ownDates without a value, which selects the lookup for
    // each row. Currencies always use the lookup, since the hash is keyed by identity and they
    // have only a code.
    if (!info.byCode && !targetRowsByIdentity(t, false, ownDates))
        return false;
    if (!ownDates && isEntries && !ensureIndexes({ LGRMergeRunIndex::EntriesByIdentity }))
        return false;

    QKStatement rows, own, tombstone, deleteTombstone, accountRemoved;
    // 1 with the target's time of the record, 0 when the target has no such record, -1 on failure.
    const auto ownDate = [&](const LGRMergeKey& k, double& date) {
        // The times read in advance stay right through both passes, because decide writes to the
        // table of tombstones only, never to the records themselves.
        if (ownDates) {
            const auto found = ownDates->constFind(k.idee);
            if (found == ownDates->cend())
                return 0;
            date = *found;
            return 1;
        }
        bindKey(own, 1, k, info.byCode);
        const int found = stepRow(own);
        if (found == 1)
            date = own.columnDouble(0);
        // Reset after the time is read, since the column value is gone afterwards, and before the
        // next key is bound.
        own.reset();
        return found;
    };
    // The last statement exists only for owned tables; for the others it stays unprepared, and the
    // loop does not touch it.
    if (!prepare(rows, rowsSQL) || !prepare(own, QStringLiteral("SELECT modifiedDate FROM %1 WHERE %2").arg(t, key))
        || !prepare(tombstone, QStringLiteral("SELECT removedDate FROM removed%1 WHERE %2").arg(t, key))
        || !prepare(deleteTombstone, QStringLiteral("DELETE FROM removed%1 WHERE %2").arg(t, key))
        || (info.owned
            && !prepare(accountRemoved, QStringLiteral("SELECT 1 FROM removedaccounts WHERE creator=? AND number=?"))))
        return false;

    int examined = 0;
    int rowResult;
    while ((rowResult = stepRow(rows)) == 1) {
        ++examined;
        LGRMergeKey k;
        int dateColumn;
        if (info.byCode) {
            k.code = rows.columnText(0);
            dateColumn = 1;
        } else {
            k.idee = columnIdee(rows, 0);
            dateColumn = info.owned ? 4 : 2;
        }
        const double mB = rows.columnDouble(dateColumn);

        double mA = 0;
        const int found = ownDate(k, mA);
        if (found < 0)
            return false;
        // Both sides have the record, so the later modification wins and a tie keeps the target's:
        // 200 in the source against 100 in the target is a change, 100 against 100 is nothing.
        // Tombstones are not consulted for a record that is there.
        if (found == 1) {
            if (mB > mA)
                l.changed.append(k);
            continue;
        }

        // The target lacks the record; its tombstone tells whether it was removed there or never
        // known.
        bindKey(tombstone, 1, k, info.byCode);
        const int removed = stepRow(tombstone);
        if (removed < 0)
            return false;
        if (removed == 1) {
            // The time is read before the reset, and the reset comes before the deletion, so that
            // no open read is left on the table the deletion changes.
            const double rA = tombstone.columnDouble(0);
            tombstone.reset();
            // An edit at or after the removal brings the record back: with a removal at 300, a
            // source time of 300 returns it and 299 leaves it removed. It is listed as changed,
            // not added, so that changeRecords also clears rows in the target that may still hang
            // off the old record.
            if (mB >= rA) {
                l.changed.append(k);
                // The tombstone goes at once, so that the record that comes back does not stand
                // beside a note of its own removal.
                bindKey(deleteTombstone, 1, k, info.byCode);
                if (!stepDone(deleteTombstone))
                    return false;
            }
            continue;
        }
        tombstone.reset();

        // A record unknown to the target is still left out when the target has removed the account
        // it belongs to; otherwise it would arrive without its account.
        if (info.owned) {
            bindIdee(accountRemoved, 1, columnIdee(rows, 2));
            const int accountGone = stepRow(accountRemoved);
            accountRemoved.reset();
            if (accountGone < 0)
                return false;
            if (accountGone == 1)
                continue;
        }
        l.added.append(k);
    }
    if (rowResult < 0)
        return false;
    rows.finalize();

    if (isEntries) {
        QKLog(QStringLiteral("Number of Entries to sync:  %1").arg(examined));
    }
    if (!shouldContinue())
        return false;

    // The source's removals count only against records the target still has. Tombstones for
    // records it lacks are left to mergeTombstones.
    QKStatement tombstones;
    if (!prepare(tombstones,
            info.byCode ? QStringLiteral("SELECT code,removedDate FROM syncDatabase.removedcurrencies")
                        : QStringLiteral("SELECT creator,number,removedDate FROM syncDatabase.removed%1").arg(t)))
        return false;
    int removedExamined = 0;
    while ((rowResult = stepRow(tombstones)) == 1) {
        ++removedExamined;
        LGRMergeKey k;
        double rB;
        if (info.byCode) {
            k.code = tombstones.columnText(0);
            rB = tombstones.columnDouble(1);
        } else {
            k.idee = columnIdee(tombstones, 0);
            rB = tombstones.columnDouble(2);
        }
        double mA = 0;
        const int found = ownDate(k, mA);
        if (found < 0)
            return false;
        // The removal has to be later than the target's last edit: a removal at 300 takes a record
        // modified at 299 but not one modified at 300. This matches the first pass, where a tie
        // also favours the record.
        if (found == 1 && rB > mA)
            l.removed.append(k);
    }
    if (rowResult < 0)
        return false;

    if (isEntries) {
        QKLog(QStringLiteral("Removed Entries:  %1").arg(removedExamined));
        if (!end())
            return false;
        QKLog(QStringLiteral("Finished syncing actual Entries"));
    }
    return shouldContinue();
}

// The statements that copy one record of a table from B, with what hangs off it, in the order copyRecord steps
// them. Conditions pair a condition with its group by both halves of the group's identity.
static QStringList copyStatements(LGRMergeTable table)
{
    const LGRMergeTableInfo& info = LGRMergeTableInfoFor(table);
    // Every statement takes the record's key as its only parameters, because copyRecord binds the
    // same key to each of them.
    QStringList statements { LGRMergeRun::copyStatement(info.name, LGRMergeRun::keyCondition(info.byCode)) };
    // Both split line tables name their owner in columns called entryCreator and entryNumber; for
    // schedulesplitlineitems these hold the schedule's identity.
    const QString owner = QStringLiteral("entryCreator=? AND entryNumber=?");
    switch (table) {
    case LGRMergeTable::Entries:
        statements.append(LGRMergeRun::copyStatement("splitlineitems", owner));
        break;
    case LGRMergeTable::Schedules:
        statements.append(LGRMergeRun::copyStatement("schedulesplitlineitems", owner));
        break;
    case LGRMergeTable::Filters:
        statements.append(
            LGRMergeRun::copyStatement("filterconditiongroups", QStringLiteral("filterCreator=? AND filterNumber=?")));
        // A condition knows only its group, not its smart folder, so the folder is found through
        // the source's groups.
        statements.append(LGRMergeRun::copyStatement("filterconditions",
            QStringLiteral("EXISTS (SELECT 1 FROM syncDatabase.filterconditiongroups g WHERE g.filterCreator=? AND "
                           "g.filterNumber=? AND g.creator=filterconditions.conditiongroupCreator AND "
                           "g.number=filterconditions.conditiongroupNumber)")));
        break;
    default:
        break;
    }
    return statements;
}

// Copying reads the source by identity and by owner, so indexes on the source are enough for new
// records. Replacing also deletes the target's rows, which is what the further indexes on the
// target are for. Tables not named here are copied without an index.
bool LGRMergeRun::ensureIndexesForCopying(LGRMergeTable table, bool replacing)
{
    using Index = LGRMergeRunIndex;
    switch (table) {
    case LGRMergeTable::Entries:
        return ensureIndexes({ Index::SourceEntriesByIdentity, Index::SourceSplitLineItemsByEntry })
            && (!replacing || ensureIndexes({ Index::EntriesByIdentity, Index::SplitLineItemsByEntry }));
    case LGRMergeTable::Schedules:
        return ensureIndexes({ Index::SourceSchedulesByIdentity, Index::SourceScheduleSplitLineItemsByEntry })
            && (!replacing || ensureIndexes({ Index::ScheduleSplitLineItemsByEntry }));
    default:
        return true;
    }
}

// Runs each statement with the same key, in order, and stops at the first failure. changeRecords
// uses it for its deletions as well, so nothing here may assume that the statement copies.
bool LGRMergeRun::copyRecord(LGRMergeTable table, const LGRMergeKey& key, std::vector<QKStatement>& statements)
{
    const bool byCode = LGRMergeTableInfoFor(table).byCode;
    for (QKStatement& statement : statements) {
        bindKey(statement, 1, key, byCode);
        if (!stepDone(statement))
            return false;
    }
    return true;
}

// Inserts the records listed as added, one transaction per table, in the order of the enumeration.
// Nothing is deleted first: decide lists a record here only when the target has neither the record
// nor a tombstone for it.
bool LGRMergeRun::addRecords()
{
    QKLog(QStringLiteral("Add"));
    for (int t = 0; t < static_cast<int>(LGRMergeTable::Count); ++t) {
        const auto table = static_cast<LGRMergeTable>(t);
        // Indexes are asked for only when there is something to copy, so a table without new
        // records does not cause them to be built.
        if (!lists(table).added.isEmpty() && !ensureIndexesForCopying(table, false))
            return false;
        const QStringList sql = copyStatements(table);
        std::vector<QKStatement> statements(sql.size());
        for (int i = 0; i < sql.size(); ++i) {
            if (!prepare(statements[i], sql[i]))
                return false;
        }
        if (!begin())
            return false;
        for (const LGRMergeKey& key : lists(table).added) {
            if (!copyRecord(table, key, statements))
                return false;
        }
        if (!end())
            return false;
    }
    return shouldContinue();
}

// Replaces each changed record as a whole instead of updating columns, so rows hanging off it
// cannot mix. A split entry with three lines in the target and two in the source ends up with the
// source's two. A record that comes back after a removal has no row to delete, and its deletion
// simply matches nothing.
bool LGRMergeRun::changeRecords()
{
    QKLog(QStringLiteral("Change"));
    for (int t = 0; t < static_cast<int>(LGRMergeTable::Count); ++t) {
        const auto table = static_cast<LGRMergeTable>(t);
        const LGRMergeTableInfo& info = LGRMergeTableInfoFor(table);
        const QString name = QString::fromLatin1(info.name);
        if (!lists(table).changed.isEmpty() && !ensureIndexesForCopying(table, true))
            return false;

        // A's own rows of the record go first, with what hangs off them. A smart folder's conditions are found
        // through A's own groups, so none of A's conditions is left behind without its group.
        QStringList deletions;
        switch (table) {
        case LGRMergeTable::Entries:
            deletions << QStringLiteral("DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?");
            break;
        case LGRMergeTable::Schedules:
            deletions << QStringLiteral("DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?");
            break;
        case LGRMergeTable::Filters:
            // The conditions go before the groups, since they are found through the groups; the
            // other way round they would stay behind.
            deletions << QStringLiteral(
                "DELETE FROM filterconditions WHERE EXISTS (SELECT 1 FROM filterconditiongroups g WHERE "
                "g.filterCreator=? AND g.filterNumber=? AND g.creator=filterconditions.conditiongroupCreator AND "
                "g.number=filterconditions.conditiongroupNumber)")
                      << QStringLiteral("DELETE FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?");
            break;
        default:
            break;
        }
        // Placed after the deletions of dependent rows, and run for each key in that order.
        deletions << QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, keyCondition(info.byCode));

        std::vector<QKStatement> deletes(deletions.size());
        for (int i = 0; i < deletions.size(); ++i) {
            if (!prepare(deletes[i], deletions[i]))
                return false;
        }
        const QStringList sql = copyStatements(table);
        std::vector<QKStatement> inserts(sql.size());
        for (int i = 0; i < sql.size(); ++i) {
            if (!prepare(inserts[i], sql[i]))
                return false;
        }
        if (!begin())
            return false;
        for (const LGRMergeKey& key : lists(table).changed) {
            // All deletions for a key run before its first insertion. In the opposite order the
            // deletions would take away the rows just copied.
            if (!copyRecord(table, key, deletes) || !copyRecord(table, key, inserts))
                return false;
        }
        if (!end())
            return false;
    }
    return shouldContinue();
}
