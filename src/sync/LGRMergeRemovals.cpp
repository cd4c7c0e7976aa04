// The last phases: carrying out the removals the decisions found (keeping whatever the target still uses),
// bringing back removed records that merged data uses again, and merging tombstones, committed occurrences, the
// synced-document record, modification stamps and account view state.
//
// The run has no rollback journal, so nothing here relies on a savepoint or ROLLBACK: every removal is a plain
// delete whose result is checked, and any failure fails the run (whose private copy is then thrown away).

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "platform/LWClock.h"
#include "sync/LGRMergeRun.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Prepares every statement of the list; false at the first failure.
bool prepareAll(LGRMergeRun& run, std::vector<QKStatement>& statements, const QStringList& sql)
{
    // A new vector replaces the old one, so a caller may reuse one variable for several sets of
    // statements, as removeRecords does with its probes.
    statements = std::vector<QKStatement>(sql.size());
    for (int i = 0; i < sql.size(); ++i) {
        if (!run.prepare(statements[i], sql[i]))
            return false;
    }
    return true;
}

// Runs the probes in order with the identity; used is set when one finds a row.
bool probeAny(std::vector<QKStatement>& probes, const UIID& idee, bool& used)
{
    // The return value tells only whether the probes could be run; the answer is in used. A caller
    // has to check both, and used means nothing when the result is false.
    used = false;
    for (QKStatement& probe : probes) {
        LGRMergeRun::bindIdee(probe, 1, idee);
        const int found = LGRMergeRun::stepRow(probe);
        // Reset before the result is judged, so that a probe that stopped at its first row is not
        // left open.
        probe.reset();
        if (found < 0)
            return false;
        if (found == 1) {
            used = true;
            return true;
        }
    }
    return true;
}

// The order matters: restoreUsedRecords takes the first two probes by position and replaces the
// two for accounts with one of its own. A new probe must not push entries and schedules out of the
// first two places.
QStringList typeUseProbes()
{
    return { QStringLiteral("SELECT 1 FROM entries WHERE typeCreator=? AND typeNumber=? LIMIT 1"),
        QStringLiteral("SELECT 1 FROM schedules WHERE typeCreator=? AND typeNumber=? LIMIT 1"),
        QStringLiteral(
            "SELECT 1 FROM accounts WHERE defaultDepositTypeCreator=? AND defaultDepositTypeNumber=? LIMIT 1"),
        QStringLiteral("SELECT 1 FROM accounts WHERE defaultDebitTypeCreator=? AND defaultDebitTypeNumber=? LIMIT 1") };
}

// A category is in use while an entry, a schedule or a split line of either names it.
QStringList categoryUseProbes()
{
    // Each probe stops at the first row found, since one use is enough.
    QStringList probes;
    for (const char* table : { "entries", "schedules", "splitlineitems", "schedulesplitlineitems" })
        probes << QStringLiteral("SELECT 1 FROM %1 WHERE categoryCreator=? AND categoryNumber=? LIMIT 1")
                      .arg(QLatin1String(table));
    return probes;
}

// Deletes, for each identity, with the statements given; one transaction.
bool deleteEach(LGRMergeRun& run, const QList<LGRMergeKey>& keys, const QStringList& sql, bool byCode = false)
{
    // For each key all statements run in list order before the next key, so a statement may find
    // its rows through a table that a later one empties. With no keys the statements are still
    // prepared, and an empty transaction is begun and ended.
    std::vector<QKStatement> statements;
    if (!prepareAll(run, statements, sql) || !run.begin())
        return false;
    for (const LGRMergeKey& key : keys) {
        for (QKStatement& statement : statements) {
            LGRMergeRun::bindKey(statement, 1, key, byCode);
            if (!LGRMergeRun::stepDone(statement))
                return false;
        }
    }
    return run.end();
}

// What removing a smart folder deletes: its conditions (through its own groups), its groups, the folder.
QStringList filterDeletions(const QString& filterCondition)
{
    // The condition names the folder's columns through the alias f and its parameters as ?1 and
    // ?2, since it is used inside subqueries. The last statement has no alias, so every "f." is
    // cut out: "f.creator=?1 AND f.number=?2" becomes "creator=?1 AND number=?2". The order is
    // fixed, because conditions are found through groups and groups through the folder.
    return {
        QStringLiteral("DELETE FROM filterconditions WHERE EXISTS (SELECT 1 FROM filterconditiongroups g WHERE "
                       "g.creator=filterconditions.conditiongroupCreator AND "
                       "g.number=filterconditions.conditiongroupNumber AND g.filterCreator IN (SELECT creator FROM "
                       "filters f WHERE %1 AND f.number=g.filterNumber))")
            .arg(filterCondition),
        QStringLiteral("DELETE FROM filterconditiongroups WHERE EXISTS (SELECT 1 FROM filters f WHERE %1 AND "
                       "f.creator=filterconditiongroups.filterCreator AND f.number=filterconditiongroups.filterNumber)")
            .arg(filterCondition),
        QStringLiteral("DELETE FROM filters WHERE %1")
            .arg(QString(filterCondition).replace(QStringLiteral("f."), QString())),
    };
}

} // namespace

// Deletes what decide listed as removed. Accounts, entries and schedules go first, because the
// probes for types, categories, currencies and check addresses look at what is left: a type used
// only by an entry removed in this run may go too. A record kept because it is in use needs no
// further mark, since mergeTombstones passes over source tombstones whose record is still there.
bool LGRMergeRun::removeRecords()
{
    QKLog(QStringLiteral("Remove"));
    if (!shouldContinue())
        return false;

    // Accounts: the account and everything it owns go, without tombstones of their own (B's are merged later).
    QStringList accountDeletions {
        QStringLiteral("DELETE FROM splitlineitems WHERE EXISTS (SELECT 1 FROM entries e WHERE e.accountCreator=?1 AND "
                       "e.accountNumber=?2 AND e.creator=splitlineitems.entryCreator AND "
                       "e.number=splitlineitems.entryNumber)"),
        QStringLiteral("DELETE FROM entries WHERE accountCreator=? AND accountNumber=?"),
        QStringLiteral("DELETE FROM schedulesplitlineitems WHERE EXISTS (SELECT 1 FROM schedules s WHERE "
                       "s.accountCreator=?1 AND s.accountNumber=?2 AND s.creator=schedulesplitlineitems.entryCreator "
                       "AND s.number=schedulesplitlineitems.entryNumber)"),
        QStringLiteral("DELETE FROM schedules WHERE accountCreator=? AND accountNumber=?"),
        QStringLiteral("DELETE FROM types WHERE accountCreator=? AND accountNumber=?"),
        QStringLiteral("DELETE FROM summaries WHERE accountCreator=? AND accountNumber=?"),
        QStringLiteral("DELETE FROM folders WHERE accountCreator=? AND accountNumber=?"),
    };
    // Adds the account's smart folders with their groups and conditions, chosen by the owning
    // account instead of by the folder's own identity.
    accountDeletions << filterDeletions(QStringLiteral("f.accountCreator=?1 AND f.accountNumber=?2"));
    for (const char* list :
        { "preferredtos", "preferredfroms", "preferreddebitdescriptions", "preferreddepositdescriptions" })
        accountDeletions
            << QStringLiteral("DELETE FROM %1 WHERE accountCreator=? AND accountNumber=?").arg(QLatin1String(list));
    // The key is the account's identity, which the accounts table holds in creator and number, not
    // in accountCreator and accountNumber as the tables above do.
    accountDeletions << QStringLiteral("DELETE FROM accounts WHERE creator=? AND number=?");
    using Index = LGRMergeRunIndex;
    // Entries are searched through the split lines and split lines through their owners, so these
    // indexes spare a scan of large tables for each account removed.
    if (!lists(LGRMergeTable::Accounts).removed.isEmpty()
        && !ensureIndexes(
            { Index::EntriesByIdentity, Index::SplitLineItemsByEntry, Index::ScheduleSplitLineItemsByEntry }))
        return false;
    // For each account the split lines go before the entries and schedules that lead to them, as
    // the list above is ordered; afterwards there would be no way to tell whose they were.
    if (!deleteEach(*this, lists(LGRMergeTable::Accounts).removed, accountDeletions))
        return false;

    QKLog(QStringLiteral("Removing Entries"));
    if (!lists(LGRMergeTable::Entries).removed.isEmpty()
        && !ensureIndexes({ Index::EntriesByIdentity, Index::SplitLineItemsByEntry }))
        return false;
    // Both statements match the entry's identity directly, so here, unlike with accounts, either
    // could run first.
    if (!deleteEach(*this, lists(LGRMergeTable::Entries).removed,
            { QStringLiteral("DELETE FROM entries WHERE creator=? AND number=?"),
                QStringLiteral("DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?") }))
        return false;
    QKLog(QStringLiteral("Finished removing Entries"));

    QKLog(QStringLiteral("Removing Schedules"));
    if (!lists(LGRMergeTable::Schedules).removed.isEmpty() && !ensureIndexes({ Index::ScheduleSplitLineItemsByEntry }))
        return false;
    // The split lines of a schedule carry the schedule's identity in entryCreator and entryNumber,
    // so the same key serves both statements.
    if (!deleteEach(*this, lists(LGRMergeTable::Schedules).removed,
            { QStringLiteral("DELETE FROM schedules WHERE creator=? AND number=?"),
                QStringLiteral("DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?") }))
        return false;
    QKLog(QStringLiteral("Finished removing Schedules"));

    QKLog(QStringLiteral("Began removing Summaries"));
    if (!deleteEach(*this, lists(LGRMergeTable::Summaries).removed,
            { QStringLiteral("DELETE FROM summaries WHERE creator=? AND number=?") }))
        return false;
    QKLog(QStringLiteral("Finished removing Summaries"));

    // Types, categories, currencies and check addresses go only while nothing in A uses them.
    QKLog(QStringLiteral("Began removing Types"));
    std::vector<QKStatement> probes;
    QList<LGRMergeKey> unused;
    if (!lists(LGRMergeTable::Types).removed.isEmpty() && !ensureIndexes({ Index::EntriesByType }))
        return false;
    if (!prepareAll(*this, probes, typeUseProbes()))
        return false;
    // The probes finish for all candidates before anything is deleted; the types found unused then
    // go in one transaction.
    for (const LGRMergeKey& key : lists(LGRMergeTable::Types).removed) {
        bool used;
        if (!probeAny(probes, key.idee, used))
            return false;
        if (!used)
            unused.append(key);
    }
    QKLog(QStringLiteral("Finished removing Types"));
    if (!deleteEach(*this, unused, { QStringLiteral("DELETE FROM types WHERE creator=? AND number=?") }))
        return false;

    // A used category keeps its ancestors too.
    {
        QKStatement parent;
        // The probes look for categories in entries once per candidate, so the index is worth
        // having only when there are candidates.
        if (!lists(LGRMergeTable::Categories).removed.isEmpty() && !ensureIndexes({ Index::EntriesByCategory }))
            return false;
        if (!prepareAll(*this, probes, categoryUseProbes())
            || !prepare(parent,
                QStringLiteral("SELECT parentCreator,parentNumber FROM categories WHERE creator=? AND number=?")))
            return false;
        const QList<LGRMergeKey>& candidates = lists(LGRMergeTable::Categories).removed;
        // Holds used candidates together with everything above them. If an entry names category 5,
        // whose parent is 3, whose parent is 1, all three are kept, and 3 survives as a candidate
        // although no probe finds it in use.
        QSet<UIID> kept;
        for (const LGRMergeKey& key : candidates) {
            bool used;
            if (!probeAny(probes, key.idee, used))
                return false;
            if (!used)
                continue;
            UIID current = key.idee;
            QSet<UIID> visited;
            // Ends at a category without a parent or one that is not in the table. The visited set
            // also ends it when parents form a circle, which would otherwise loop for ever.
            while (!QKIdeeIsNull(current) && !visited.contains(current)) {
                visited.insert(current);
                kept.insert(current);
                bindIdee(parent, 1, current);
                const int found = stepRow(parent);
                if (found < 0)
                    return false;
                // The parent is read before the reset below, which discards the row. A missing row
                // gives a null identity and so ends the walk.
                current = found == 1 ? columnIdee(parent, 0) : LGRMakeIdee(QKNullCreator, 0);
                parent.reset();
            }
        }
        // The list still holds the unused types from above and has to be emptied first.
        unused.clear();
        for (const LGRMergeKey& key : candidates) {
            if (!kept.contains(key.idee))
                unused.append(key);
        }
        if (!deleteEach(*this, unused, { QStringLiteral("DELETE FROM categories WHERE creator=? AND number=?") }))
            return false;
    }

    {
        QKStatement used;
        // Accounts name their currency by code, and the removed accounts are gone by now, so only
        // the remaining ones can keep a currency.
        if (!prepare(used, QStringLiteral("SELECT 1 FROM accounts WHERE currency=? LIMIT 1")))
            return false;
        unused.clear();
        for (const LGRMergeKey& key : lists(LGRMergeTable::Currencies).removed) {
            used.bindText(1, key.code);
            const int found = stepRow(used);
            used.reset();
            if (found < 0)
                return false;
            // Failure has been ruled out just above, so 0 here surely means that no account uses
            // the code.
            if (found == 0)
                unused.append(key);
        }
        // The last argument makes deleteEach bind the code as text in place of the two halves of
        // an identity.
        if (!deleteEach(*this, unused, { QStringLiteral("DELETE FROM currencies WHERE code=?") }, true))
            return false;
    }

    // Folders are removed without asking whether entries still name them, unlike the kinds above
    // and below that are probed first.
    if (!deleteEach(*this, lists(LGRMergeTable::Folders).removed,
            { QStringLiteral("DELETE FROM folders WHERE creator=? AND number=?") }))
        return false;
    // Here the parameters are the smart folder's own identity, while for accounts the same
    // deletions were selected by the owner.
    if (!deleteEach(*this, lists(LGRMergeTable::Filters).removed,
            filterDeletions(QStringLiteral("f.creator=?1 AND f.number=?2"))))
        return false;

    // Entries are the one place looked at for a check address; an address that any remaining entry
    // names is kept.
    if (!prepareAll(*this, probes,
            { QStringLiteral("SELECT 1 FROM entries WHERE checkAddressCreator=? AND checkAddressNumber=? LIMIT 1") }))
        return false;
    unused.clear();
    for (const LGRMergeKey& key : lists(LGRMergeTable::CheckAddresses).removed) {
        bool used;
        if (!probeAny(probes, key.idee, used))
            return false;
        if (!used)
            unused.append(key);
    }
    if (!deleteEach(*this, unused, { QStringLiteral("DELETE FROM checkaddresses WHERE creator=? AND number=?") }))
        return false;
    return shouldContinue();
}

// Repairs references that the separate decisions leave open. If the target removed a type at 300
// and the source last changed it at 200, decide leaves it out; yet a new entry from the source may
// name it. Once the entry has been added, the type is found in use, copied from the source, and
// its tombstone deleted. So this has to follow the adding, changing and removing of records, and
// it comes before mergeTombstones, while the target holds only its own tombstones.
bool LGRMergeRun::restoreUsedRecords()
{
    QKLog(QStringLiteral("Misc"));

    // One loop per kind over A's own tombstones: a record that merged data uses again comes back from B.
    struct Restore {
        const char* table;
        // Each probe takes the identity in the first two parameters; the record comes back as soon
        // as one of them finds a row.
        QStringList useProbes;
        std::optional<LGRMergeRunIndex> probesIndex; // what the probes look the entries up through
    };
    // Keeps the probes for entries and schedules and asks for both default types of an account in
    // one query. That query uses ?1 and ?2 twice, since probeAny binds just the two halves of one
    // identity.
    QStringList typeProbes = typeUseProbes().mid(0, 2);
    typeProbes << QStringLiteral("SELECT 1 FROM accounts WHERE (defaultDepositTypeCreator=?1 AND "
                                 "defaultDepositTypeNumber=?2) OR (defaultDebitTypeCreator=?1 AND "
                                 "defaultDebitTypeNumber=?2) LIMIT 1");

    const Restore restores[] = {
        { "types", typeProbes, LGRMergeRunIndex::EntriesByType },
        { "categories", categoryUseProbes(), LGRMergeRunIndex::EntriesByCategory },
        { "checkaddresses",
            { QStringLiteral("SELECT 1 FROM entries WHERE checkAddressCreator=? AND checkAddressNumber=? LIMIT 1") },
            std::nullopt },
    };
    for (const Restore& restore : restores) {
        const QString t = QString::fromLatin1(restore.table);
        const bool isCategories = t == QLatin1String("categories");
        QKStatement tombstones, present, copy, untomb, parentInB;
        std::vector<QKStatement> probes;
        // The parent lookup reads the source's categories, because the target's row is the very
        // thing that is missing; it is prepared for categories alone.
        if (!prepare(tombstones, QStringLiteral("SELECT creator,number FROM removed%1").arg(t))
            || !prepare(present, QStringLiteral("SELECT 1 FROM %1 WHERE creator=? AND number=? LIMIT 1").arg(t))
            || !prepare(copy, copyStatement(restore.table, keyCondition(false)))
            || !prepare(untomb, QStringLiteral("DELETE FROM removed%1 WHERE creator=? AND number=?").arg(t))
            || !prepareAll(*this, probes, restore.useProbes)
            || (isCategories
                && !prepare(parentInB,
                    QStringLiteral("SELECT parentCreator,parentNumber FROM syncDatabase.categories WHERE creator=? AND "
                                   "number=?"))))
            return false;

        // The tombstones are read first: the loop deletes some of them.
        QList<UIID> removed;
        int row;
        while ((row = stepRow(tombstones)) == 1)
            removed.append(columnIdee(tombstones, 0));
        if (row < 0)
            return false;
        tombstones.finalize();

        // Copies the record from the source, then deletes the target's tombstone, so that the two
        // do not stand side by side. The second step is not run when the first fails.
        auto bringBack = [&](const UIID& idee) {
            bindIdee(copy, 1, idee);
            bindIdee(untomb, 1, idee);
            return stepDone(copy) && stepDone(untomb);
        };
        if (!begin())
            return false;
        for (const UIID& idee : removed) {
            bindIdee(present, 1, idee);
            const int found = stepRow(present);
            present.reset();
            if (found < 0)
                return false;
            // The target has the record after all, so there is nothing to bring back, and its
            // tombstone is left as it is.
            if (found == 1)
                continue;
            // Asked for only when a removed record really has to be probed, so a run without such
            // records does not build the index.
            if (restore.probesIndex && !ensureIndexes({ *restore.probesIndex }))
                return false;
            bool used;
            if (!probeAny(probes, idee, used))
                return false;
            if (!used)
                continue;
            if (!bringBack(idee))
                return false;
            if (!isCategories)
                continue;
            // Its missing ancestors come back with it.
            UIID current = idee;
            // The starting category counts as visited, so a chain that leads back to it ends
            // there.
            QSet<UIID> visited { idee };
            for (;;) {
                // Climbs by the source's parents. If 5 comes back and its parent 3 is missing
                // while 3's parent 1 is there, 3 is brought back and the walk stops at 1. It also
                // stops when the source lacks the category, when there is no parent, or at a
                // category already visited.
                bindIdee(parentInB, 1, current);
                const int inB = stepRow(parentInB);
                if (inB < 0)
                    return false;
                // Taken before the reset, for the same reason as in removeRecords: the row's
                // values are lost with it.
                const UIID up = inB == 1 ? columnIdee(parentInB, 0) : LGRMakeIdee(QKNullCreator, 0);
                parentInB.reset();
                if (inB == 0 || QKIdeeIsNull(up) || visited.contains(up))
                    break;
                visited.insert(up);
                bindIdee(present, 1, up);
                const int have = stepRow(present);
                present.reset();
                if (have < 0)
                    return false;
                // An ancestor the target has ends the walk, and nothing above it is looked at.
                if (have == 1)
                    break;
                if (!bringBack(up))
                    return false;
                // The next round asks for the parent of the ancestor just restored.
                current = up;
            }
        }
        if (!end())
            return false;
        QKLog(isCategories ? QStringLiteral("Categories") : QStringLiteral("Types"));
    }

    // Currencies, by code.
    {
        // The same steps as for the kinds above, but keyed by text, with accounts as the only
        // users and no ancestors to follow.
        QKStatement tombstones, present, used, copy, untomb;
        if (!prepare(tombstones, QStringLiteral("SELECT code FROM removedcurrencies"))
            || !prepare(present, QStringLiteral("SELECT 1 FROM currencies WHERE code=? LIMIT 1"))
            || !prepare(used, QStringLiteral("SELECT 1 FROM accounts WHERE currency=? LIMIT 1"))
            || !prepare(copy, copyStatement("currencies", keyCondition(true)))
            || !prepare(untomb, QStringLiteral("DELETE FROM removedcurrencies WHERE code=?")))
            return false;
        QStringList codes;
        int row;
        // All codes are collected before the loop, which deletes from the table being read here.
        while ((row = stepRow(tombstones)) == 1)
            codes.append(tombstones.columnText(0));
        if (row < 0)
            return false;
        tombstones.finalize();
        if (!begin())
            return false;
        for (const QString& code : codes) {
            present.bindText(1, code);
            const int found = stepRow(present);
            present.reset();
            // Covers two cases at once: a negative result fails the run, while 1 means that the
            // currency is there and needs nothing.
            if (found != 0) {
                if (found < 0)
                    return false;
                continue;
            }
            used.bindText(1, code);
            const int inUse = stepRow(used);
            used.reset();
            if (inUse < 0)
                return false;
            if (inUse == 0)
                continue;
            // Copy and tombstone deletion belong together, as in bringBack; a failure of either
            // fails the run.
            copy.bindText(1, code);
            untomb.bindText(1, code);
            if (!stepDone(copy) || !stepDone(untomb))
                return false;
        }
        if (!end())
            return false;
    }
    return shouldContinue();
}

// Takes over the source's tombstones for records the target does not have. It relies on the
// records being final: removeRecords may have kept some in spite of a tombstone, and
// restoreUsedRecords may have brought some back, and neither may be marked as removed.
bool LGRMergeRun::mergeTombstones()
{
    QKLog(QStringLiteral("Merge removed data"));
    // Removal times are compared and kept as they are stored: the earliest removal known to either copy wins.
    auto mergeTable = [this](const QString& t, bool byCode) {
        const QString key = keyCondition(byCode);
        // The number of key columns, which is also the zero-based position of removedDate in the
        // SELECT. Parameters count from 1, so in the INSERT the date is columns + 1: the second
        // for a code, the third for an identity.
        const int columns = byCode ? 1 : 2;
        QKStatement theirs, present, ours, update, insert;
        if (!prepare(theirs,
                byCode ? QStringLiteral("SELECT code,removedDate FROM syncDatabase.removed%1").arg(t)
                       : QStringLiteral("SELECT creator,number,removedDate FROM syncDatabase.removed%1").arg(t))
            || !prepare(present, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(t, key))
            || !prepare(ours, QStringLiteral("SELECT removedDate FROM removed%1 WHERE %2").arg(t, key))
            || !prepare(update, QStringLiteral("UPDATE removed%1 SET removedDate=? WHERE %2").arg(t, key))
            || !prepare(insert,
                byCode ? QStringLiteral("INSERT INTO removed%1 (code,removedDate) VALUES (?,?)").arg(t)
                       : QStringLiteral("INSERT INTO removed%1 (creator,number,removedDate) VALUES (?,?,?)").arg(t)))
            return false;
        // Which of the target's records are still there, in one pass over the table rather than a lookup for each
        // of the source's tombstones, which may be as many as the entries.
        std::optional<QHash<UIID, double>> targetRows;
        // Starts as true for currencies, which have no identity to key the hash by and are looked
        // up singly. For the other tables the pass over the target waits for the first tombstone,
        // so a source without any costs nothing.
        bool targetRead = byCode;
        int row;
        while ((row = stepRow(theirs)) == 1) {
            if (!targetRead) {
                if (!targetRowsByIdentity(t, true, targetRows))
                    return false;
                targetRead = true;
            }
            LGRMergeKey k;
            if (byCode)
                k.code = theirs.columnText(0);
            else
                k.idee = columnIdee(theirs, 0);
            const double rB = theirs.columnDouble(columns);
            int stillThere;
            // When targetRowsByIdentity gave no hash although it succeeded, each tombstone is
            // checked with a lookup instead.
            if (targetRows) {
                stillThere = targetRows->contains(k.idee) ? 1 : 0;
            } else {
                bindKey(present, 1, k, byCode);
                stillThere = stepRow(present);
                present.reset();
            }
            if (stillThere < 0)
                return false;
            // A record that is still there outweighs the source's tombstone; taking the tombstone
            // over would leave the record both present and removed.
            if (stillThere == 1)
                continue;
            bindKey(ours, 1, k, byCode);
            const int found = stepRow(ours);
            if (found < 0)
                return false;
            // The 0 for a missing tombstone is only a filler, since that case goes to the
            // insertion without comparing times.
            const double rA = found == 1 ? ours.columnDouble(0) : 0;
            // Closes the read of the tombstone table before the insertion or update of the same
            // table.
            ours.reset();
            if (found == 0) {
                bindKey(insert, 1, k, byCode);
                insert.bindDouble(columns + 1, rB);
                if (!stepDone(insert))
                    return false;
            } else if (rB < rA) {
                // With 300 in the target and 200 in the source the stored time becomes 200; with
                // 400 in the source it stays 300. The date is the first parameter here, so the key
                // is bound from the second on.
                update.bindDouble(1, rB);
                bindKey(update, 2, k, byCode);
                if (!stepDone(update))
                    return false;
            }
        }
        // The loop ends with 0 after the last row or with a negative value on failure, so this
        // alone tells whether all tombstones were read.
        return row == 0;
    };
    if (!begin())
        return false;
    // All tables keyed by identity share one transaction; currencies, keyed by code, follow in a
    // second one.
    for (const char* t : { "accounts", "entries", "types", "schedules", "summaries", "categories", "folders", "filters",
             "checkaddresses" }) {
        if (!mergeTable(QString::fromLatin1(t), false))
            return false;
    }
    if (!end() || !begin() || !mergeTable(QStringLiteral("currencies"), true) || !end())
        return false;
    return true;
}

// Adds the source's committed occurrences that the target lacks. An occurrence is recognised by
// its schedule and committed date alone: when both sides have the same pair, the target's row
// stays, even if the two name different entries. Rows already inserted are seen by the next
// lookups, so a pair that occurs twice in the source is added once.
bool LGRMergeRun::mergeCommittedOccurrences()
{
    QKLog(QStringLiteral("Merge committed data"));
    if (!shouldContinue())
        return false;
    QKStatement theirs, present, insert;
    // The index covers exactly the three columns the lookup compares, which is run once for each
    // row of the source. It is dropped first because creating an index whose name is taken fails.
    // It stays in place when the method returns.
    if (!prepare(theirs,
            QStringLiteral("SELECT scheduleCreator,scheduleNumber,entryCreator,entryNumber,"
                           "linkedEntryCreator,linkedEntryNumber,committedDate FROM "
                           "syncDatabase.schedulecommittedentries"))
        || !exec(QStringLiteral("DROP INDEX IF EXISTS schedulecommittedentriesScheduleIdee2"))
        || !exec(QStringLiteral("CREATE INDEX schedulecommittedentriesScheduleIdee2 on "
                                "schedulecommittedentries(scheduleCreator,scheduleNumber,committedDate)"))
        || !prepare(present,
            QStringLiteral("SELECT 1 FROM schedulecommittedentries WHERE scheduleCreator=? AND "
                           "scheduleNumber=? AND committedDate=? LIMIT 1"))
        || !prepare(insert,
            QStringLiteral("INSERT INTO schedulecommittedentries (scheduleCreator,scheduleNumber,"
                           "entryCreator,entryNumber,linkedEntryCreator,linkedEntryNumber,"
                           "committedDate) VALUES (?,?,?,?,?,?,?)")))
        return false;
    QKLog(QStringLiteral("Began merging schedulecommittedentries"));
    QElapsedTimer timer;
    timer.start();
    if (!begin())
        return false;
    int row;
    while ((row = stepRow(theirs)) == 1) {
        bindIdee(present, 1, columnIdee(theirs, 0));
        // Column 6 is committedDate, the last of the seven selected; the schedule's identity fills
        // parameters 1 and 2.
        present.bindInt(3, theirs.columnInt(6));
        const int found = stepRow(present);
        present.reset();
        if (found < 0)
            return false;
        if (found == 1)
            continue;
        // Copies by position, so the SELECT and the INSERT above have to list the seven columns in
        // the same order. Columns count from 0 and parameters from 1, hence the shift by one.
        for (int i = 0; i < 7; ++i)
            insert.bindInt(i + 1, theirs.columnInt(i));
        if (!stepDone(insert))
            return false;
    }
    if (row < 0 || !end())
        return false;
    QKLog(QStringLiteral("Finished merging schedulecommittedentries:  %1").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4));
    return shouldContinue();
}

// Notes in the target which document it was merged with and on which day. An older note for the
// same document is deleted first, so there is one row per document with the latest day.
bool LGRMergeRun::recordSyncedDocument()
{
    QString documentID;
    {
        QKStatement theirs;
        if (!prepare(theirs, QStringLiteral("SELECT documentID FROM syncDatabase.general")))
            return false;
        const int row = stepRow(theirs);
        if (row < 0)
            return false;
        // A source without a general row is reported here, since reaching the end of the rows is
        // no SQLite error.
        if (row == 0) {
            QKsqlite3_addErrorNamed(
                "unableToStepDatabaseStatement", db(), "SELECT documentID FROM syncDatabase.general");
            return false;
        }
        // Document identities are texts; kept as text so that the next record of the same document replaces it.
        documentID = theirs.columnText(0);
    }
    // Every document has an identity from its first opening on; a source without one is no document this one can
    // say it was merged with (a peer relies on the record), so the run fails rather than merge it unrecorded.
    if (documentID.isEmpty()) {
        QKErrors::addErrorWithTitleMessageDetailsIconLog(
            QCoreApplication::translate("LGRDatabaseMergeEngine", "The database to merge has no document identity."),
            QString(), QStringLiteral("SELECT documentID FROM syncDatabase.general"), QVariant(), true);
        return false;
    }
    const QDate today = LWClock::today();
    // Puts the date into one number that sorts by day: 5 March 2024 gives 2024 * 10000 + 3 * 100 +
    // 5 = 20240305.
    const int64_t dateNumber = today.year() * 10000 + today.month() * 100 + today.day();
    QKStatement remove, insert;
    // The cast lets the text match identities that were stored with another type, which a plain
    // comparison in SQLite could miss.
    if (!prepare(remove, QStringLiteral("DELETE FROM synceddocuments WHERE CAST(documentID AS TEXT)=?"))
        || !prepare(insert, QStringLiteral("INSERT INTO synceddocuments (documentID,syncedDate) VALUES (?,?)")))
        return false;
    remove.bindText(1, documentID);
    insert.bindText(1, documentID);
    insert.bindInt(2, dateNumber);
    // The deletion has to come first, as the condition would also match the row just inserted.
    if (!stepDone(remove) || !stepDone(insert))
        return false;
    return shouldContinue();
}

// Pours the source's stamps into the target's and then keeps the latest per client: a client with
// 100 in the target and 250 in the source is left with 250 alone. The inner query relies on a rule
// of SQLite: beside a single max(), a plain column such as rowid is taken from the row that holds
// the maximum. Other databases do not promise this.
bool LGRMergeRun::mergeModifications()
{
    if (!exec(QStringLiteral("INSERT INTO modifications (clientID,modifiedDate) SELECT clientID,modifiedDate FROM "
                             "syncDatabase.modifications"))
        || !exec(QStringLiteral("DELETE FROM modifications WHERE rowid not in (SELECT rowid FROM (SELECT "
                                "rowid,max(modifiedDate) from modifications GROUP BY clientID))")))
        return false;
    return shouldContinue();
}

// Inserts all of the source's rows and then thins them out twice. If the target has rows at 100
// and 200 and the source one at 200 for the same account and installation, the first deletion
// drops the target's 200, whose rowid is lower, and the second drops the 100. The first step is
// needed because the second removes only strictly older rows and would leave both at 200. The
// comparisons use IS so that rows with NULL in a key column match each other, which = would not
// do.
bool LGRMergeRun::mergeAccountPreferences()
{
    // One row per account, installation and modification date (B's, inserted last, on a tie), then the latest row
    // per account and installation.
    return exec(QStringLiteral(
               "INSERT INTO accountpreferences (accountCreator,accountNumber,uniqueID,preferences,"
               "modifiedDate) SELECT accountCreator,accountNumber,uniqueID,preferences,modifiedDate FROM "
               "syncDatabase.accountpreferences"))
        && exec(QStringLiteral("DELETE FROM accountpreferences WHERE rowid not in (SELECT max(rowid) from "
                               "accountpreferences GROUP BY accountCreator,accountNumber,uniqueID,modifiedDate)"))
        && exec(QStringLiteral("DELETE FROM accountpreferences WHERE modifiedDate < (SELECT max(p.modifiedDate) FROM "
                               "accountpreferences p WHERE p.accountCreator IS accountpreferences.accountCreator AND "
                               "p.accountNumber IS accountpreferences.accountNumber AND p.uniqueID IS "
                               "accountpreferences.uniqueID)"));
}
