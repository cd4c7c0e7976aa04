// Records that both copies made independently for the same thing: the entries committed for one schedule
// occurrence, and types, categories and check addresses of the same name. The source's twin takes the target's
// identity (occurrences) or gives way to the target's record (the others), so the decisions see one record.

#include "foundation/QKLog.h"
#include "sync/LGRMergeRun.h"

#include <QElapsedTimer>
#include <QSet>
#include <limits>

namespace {

// Adds up the time of many short spans, so one step of a loop can be totalled over all its passes.
// stop() measures from the latest start() and adds to the sum; two spans of 0.5 ms leave seconds
// at 0.001. Each stop() needs its own start() before it, or time already counted is counted again.
struct Timed {
    double seconds = 0;
    QElapsedTimer timer;
    void start() { timer.start(); }
    void stop() { seconds += timer.nsecsElapsed() / 1e9; }
};

QString seconds(double value)
{
    return QString::number(value, 'f', 4);
}

} // namespace

namespace {

// What makes each index, in the order of LGRMergeRunIndex.
const char* const kRunIndexes[] = {
    "CREATE INDEX IF NOT EXISTS entriesTypeIdee on entries(typeCreator,typeNumber)",
    "CREATE INDEX IF NOT EXISTS modifiedDateEntriesIdee on entries(creator,number,modifiedDate)",
    "CREATE INDEX IF NOT EXISTS mergeSplitLineItemsIdee on splitlineitems(entryCreator,entryNumber)",
    "CREATE INDEX IF NOT EXISTS mergeScheduleSplitLineItemsIdee on schedulesplitlineitems(entryCreator,entryNumber)",
    "DROP INDEX IF EXISTS entriesCategoryIdee; CREATE INDEX entriesCategoryIdee on "
    "entries(categoryCreator,categoryNumber)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.mergeEntriesIdee on entries(creator,number)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.mergeSplitLineItemsIdee on splitlineitems(entryCreator,entryNumber)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.mergeSchedulesIdee on schedules(creator,number)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.mergeScheduleSplitLineItemsIdee on "
    "schedulesplitlineitems(entryCreator,entryNumber)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.schedulecommittedentriesEntryIdee on "
    "schedulecommittedentries(entryCreator,entryNumber)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.entriesLinkedEntryIdee on entries(linkedEntryCreator,linkedEntryNumber)",
    "CREATE INDEX IF NOT EXISTS syncDatabase.removedEntriesIdee on removedentries(creator,number)",
};
// Catches an entry added to the enum or the table alone. It compares only the counts: two entries
// swapped still compile, and ensureIndexes would then make the wrong index and mark the right one
// as made.
static_assert(std::size(kRunIndexes) == static_cast<size_t>(LGRMergeRunIndex::Count));

} // namespace

// Drops each index before making it, because IF NOT EXISTS would keep an index of the same name
// even if it covered other columns. A false result means either a failed statement or that
// shouldContinue() asked for a stop.
bool LGRMergeRun::createRunIndexes()
{
    // Small tables: their indexes cost nothing worth saving. Those over the entries come when a phase needs them.
    for (const char* sql : { "DROP INDEX IF EXISTS typesIdee", "CREATE INDEX typesIdee on types(creator,number)",
             "DROP INDEX IF EXISTS schedulesTypeIdee",
             "CREATE INDEX schedulesTypeIdee on schedules(typeCreator,typeNumber)",
             "DROP INDEX IF EXISTS accountsTypeIdee",
             "CREATE INDEX accountsTypeIdee on "
             "accounts(defaultDepositTypeCreator,defaultDepositTypeNumber,defaultDebitTypeCreator,"
             "defaultDebitTypeNumber)" }) {
        if (!exec(QString::fromLatin1(sql)) || !shouldContinue())
            return false;
    }
    return true;
}

// Makes the listed indexes on first demand and remembers each in m_madeIndexes, so phases can name
// what they need without knowing what ran before. A second call with the same list runs no SQL.
// Callers must have no statement still reading the tables concerned.
bool LGRMergeRun::ensureIndexes(std::initializer_list<LGRMergeRunIndex> indexes)
{
    for (LGRMergeRunIndex index : indexes) {
        bool& made = m_madeIndexes[static_cast<size_t>(index)];
        if (made)
            continue;
        // The category entry holds two statements in one string, so this relies on exec running
        // both. If the stop comes after exec, the flag stays false although the index exists;
        // asking again does no harm, since each entry either tolerates an existing index or drops
        // it first.
        if (!exec(QString::fromLatin1(kRunIndexes[static_cast<size_t>(index)])) || !shouldContinue())
            return false;
        made = true;
    }
    return true;
}

// Goes by a fixed list of names, not by m_madeIndexes, so a new index on a target table has to be
// added here as well. The flags are left set: a later ensureIndexes would take the dropped indexes
// for present, so this belongs after the last phase that uses them.
bool LGRMergeRun::dropRunIndexes()
{
    // Whether or not a phase made them, none of the run's indexes stays in the target.
    QStringList names { QStringLiteral("entriesCategoryIdee"), QStringLiteral("schedulecommittedentriesScheduleIdee2"),
        QStringLiteral("typesIdee"), QStringLiteral("entriesTypeIdee"), QStringLiteral("schedulesTypeIdee"),
        QStringLiteral("accountsTypeIdee"), QStringLiteral("modifiedDateEntriesIdee"),
        QStringLiteral("mergeSplitLineItemsIdee"), QStringLiteral("mergeScheduleSplitLineItemsIdee") };
    // The "main." prefix matters: mergeSplitLineItemsIdee, for one, exists under the same name in
    // syncDatabase, and only the target's is meant here.
    for (const QString& name : names) {
        if (!exec(QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(name)))
            return false;
    }
    return true;
}

// Pairs occurrences by schedule identity and committed date, then renames the source's entry and
// linked entry to the target's identities in the source tables that mention them. Only the source
// is written. An occurrence that just one side has is left as it is.
bool LGRMergeRun::alignCommittedOccurrences()
{
    // r reads the target's occurrences and l finds the source's row for one of them. u1 rewrites
    // that occurrence row, u2 the entry's own identity, u3 the links pointing to it, u4 its
    // removal record and u5 its split line items.
    QKStatement r, l, u1, u2, u3, u4, u5;
    if (!prepare(r,
            QStringLiteral("SELECT scheduleCreator,scheduleNumber,committedDate,entryCreator,entryNumber,"
                           "linkedEntryCreator,linkedEntryNumber FROM schedulecommittedentries"))
        || !prepare(l,
            QStringLiteral("SELECT entryCreator,entryNumber,linkedEntryCreator,linkedEntryNumber FROM "
                           "syncDatabase.schedulecommittedentries WHERE scheduleCreator=? AND "
                           "scheduleNumber=? AND committedDate=?"))
        || !prepare(u1,
            QStringLiteral("UPDATE syncDatabase.schedulecommittedentries SET entryCreator=?,entryNumber=?,"
                           "linkedEntryCreator=?,linkedEntryNumber=? WHERE entryCreator=? AND entryNumber=?"))
        || !prepare(
            u2, QStringLiteral("UPDATE syncDatabase.entries SET creator=?,number=? WHERE creator=? AND number=?"))
        || !prepare(u3,
            QStringLiteral("UPDATE syncDatabase.entries SET linkedEntryCreator=?,linkedEntryNumber=? WHERE "
                           "linkedEntryCreator=? AND linkedEntryNumber=?"))
        || !prepare(u4,
            QStringLiteral("UPDATE syncDatabase.removedentries SET creator=?,number=? WHERE creator=? AND number=?"))
        || !prepare(u5,
            QStringLiteral("UPDATE syncDatabase.splitlineitems SET entryCreator=?,entryNumber=? WHERE "
                           "entryCreator=? AND entryNumber=?")))
        return false;

    QKLog(QStringLiteral("Began syncing schedulecommittedentries"));
    if (!begin())
        return false;
    Timed tr, tl, t1, t2, t3, t4, t5;
    // Counts statement steps, not changed rows. The step that finds the end counts too: three
    // occurrences take four steps to read.
    long steps = 0;

    // The target's occurrences are read whole first: the source's entries get their indexes only when an occurrence
    // needs them, and an index is never made under a statement still reading.
    struct Committed {
        UIID schedule;
        int64_t committedDate;
        UIID entry;
        UIID linkedEntry;
    };
    QList<Committed> ours;
    for (;;) {
        tr.start();
        const int row = stepRow(r);
        tr.stop();
        ++steps;
        // stepRow answers below 0 for a failure, 0 when no row is left and 1 for a row, here and
        // in the loops further down.
        if (row < 0)
            return false;
        if (row == 0)
            break;
        // An identity spans two columns, creator then number, so columnIdee(r, 3) also takes
        // column 4. The order of columns in the SELECT must stay in step with these positions.
        ours.append({ columnIdee(r, 0), r.columnInt(2), columnIdee(r, 3), columnIdee(r, 5) });
    }
    // Ends the read of the target before the loop below can reach ensureIndexes.
    r.finalize();

    // Suits u2 to u5, which all take the new identity in parameters 1 and 2 and the old one in 3
    // and 4. An update that matches no row is still a success, as when the entry has no split line
    // items.
    auto pairUpdate = [&](QKStatement& statement, Timed& timed, const UIID& to, const UIID& from) {
        timed.start();
        bindIdee(statement, 1, to);
        bindIdee(statement, 3, from);
        const bool ok = stepDone(statement);
        timed.stop();
        ++steps;
        return ok;
    };
    for (const Committed& committed : std::as_const(ours)) {
        tl.start();
        bindIdee(l, 1, committed.schedule);
        // Parameter 3, since the schedule's identity fills 1 and 2.
        l.bindInt(3, committed.committedDate);
        const int match = stepRow(l);
        tl.stop();
        ++steps;
        if (match < 0)
            return false;
        // Even without a match the lookup is reset, because SQLite refuses new bindings on a
        // statement that was stepped and not reset.
        if (match == 0) {
            l.reset();
            continue;
        }
        // A stands for the target's identity and B for the source's, here and in the substitutions
        // below.
        const UIID eA = committed.entry, lA = committed.linkedEntry;
        const UIID eB = columnIdee(l, 0), lB = columnIdee(l, 2);
        // The identities are copied out before this, as a reset ends the current row. It also has
        // to come before ensureIndexes and u1, which work on the very table this lookup reads.
        l.reset();
        const bool entryDiffers = eA != eB;
        const bool linkDiffers = lA != lB;
        // The source is written only from the first occurrence to align on (its indexes included): until then it
        // stays as its full check found it.
        if ((entryDiffers || linkDiffers)
            && !ensureIndexes({ LGRMergeRunIndex::SourceCommittedEntriesByEntry,
                LGRMergeRunIndex::SourceEntriesByIdentity, LGRMergeRunIndex::SourceEntriesByLinkedEntry,
                LGRMergeRunIndex::SourceRemovedEntriesByIdentity, LGRMergeRunIndex::SourceSplitLineItemsByEntry }))
            return false;
        // Say the target has entry 1:10 linked to 1:11 and the source has 2:7 linked to 2:8. u1
        // finds the source's occurrence row by 2:7 and sets both pairs at once; then u2 renames
        // entry 2:7 to 1:10 and, in the next step, 2:8 to 1:11.
        if (entryDiffers) {
            t1.start();
            bindIdee(u1, 1, eA);
            bindIdee(u1, 3, lA);
            bindIdee(u1, 5, eB);
            const bool ok = stepDone(u1);
            t1.stop();
            ++steps;
            if (!ok || !pairUpdate(u2, t2, eA, eB))
                return false;
        }
        if (linkDiffers && !pairUpdate(u2, t2, lA, lB))
            return false;
        // Entries that pointed to the old identities must follow the rename, or their links would
        // lead to entries that no longer exist under that number.
        if (entryDiffers && !pairUpdate(u3, t3, eA, eB))
            return false;
        if (linkDiffers && !pairUpdate(u3, t3, lA, lB))
            return false;
        // A removal the source recorded under its own identity now reads as a removal of the
        // target's entry.
        if (entryDiffers && !pairUpdate(u4, t4, eA, eB))
            return false;
        if (linkDiffers && !pairUpdate(u4, t4, lA, lB))
            return false;
        // Split line items name their entry by identity, so without this they would be orphaned by
        // the rename.
        if (entryDiffers && !pairUpdate(u5, t5, eA, eB))
            return false;
        if (linkDiffers && !pairUpdate(u5, t5, lA, lB))
            return false;
    }
    if (!end())
        return false;
    // Labels 1 and 2 are the reads r and l; 3 to 7 are u1 to u5, so u1's time stands under 3.
    QKLog(QStringLiteral(
        "Finished syncing schedulecommittedentries:  1:  %1, 2:  %2, 3:  %3, 4:  %4, 5:  %5, 6:  %6, 7:  %7")
              .arg(seconds(tr.seconds), seconds(tl.seconds), seconds(t1.seconds), seconds(t2.seconds),
                  seconds(t3.seconds), seconds(t4.seconds), seconds(t5.seconds)));
    QKLog(QStringLiteral("Steps:  %1").arg(steps));
    return shouldContinue();
}

// Types are twins when account, name and isDeposit agree but the identities differ. The comparison
// is SQL's, so a null in any of these columns matches nothing. References in the source move to
// the target's type first, then the twin is deleted from the source and a removal record is
// written to the target.
bool LGRMergeRun::substituteDuplicateTypes()
{
    QKStatement join;
    if (!prepare(join,
            QStringLiteral("SELECT types.creator,types.number,syncTypes.creator,syncTypes.number FROM (types as types "
                           "JOIN syncDatabase.types as syncTypes) WHERE types.accountCreator=syncTypes.accountCreator "
                           "AND types.accountNumber=syncTypes.accountNumber AND types.name=syncTypes.name AND "
                           "types.isDeposit=syncTypes.isDeposit AND ((types.creator != syncTypes.creator) OR "
                           "(types.number != syncTypes.number))")))
        return false;
    QKStatement updates[4];
    const char* updateSQL[4] = {
        "UPDATE syncDatabase.accounts SET defaultDepositTypeCreator=?,defaultDepositTypeNumber=? WHERE "
        "defaultDepositTypeCreator=? AND defaultDepositTypeNumber=?",
        "UPDATE syncDatabase.accounts SET defaultDebitTypeCreator=?,defaultDebitTypeNumber=? WHERE "
        "defaultDebitTypeCreator=? AND defaultDebitTypeNumber=?",
        "UPDATE syncDatabase.entries SET typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?",
        "UPDATE syncDatabase.schedules SET typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?",
    };
    for (int i = 0; i < 4; ++i) {
        if (!prepare(updates[i], QString::fromLatin1(updateSQL[i])))
            return false;
    }
    // Twins are only collected while the join reads syncDatabase.types; deleting them there and
    // then would change the table under the open statement.
    QList<UIID> twins;
    QSet<UIID> seen;
    int row;
    while ((row = stepRow(join)) == 1) {
        const UIID tA = columnIdee(join, 0), tB = columnIdee(join, 2);
        // With two target types 1:3 and 1:4 matching source type 2:9, the join yields 2:9 twice.
        // The first pair moves all its references; the second finds none left, so whichever pair
        // comes first decides. The set keeps 2:9 from being listed twice.
        for (QKStatement& update : updates) {
            bindIdee(update, 1, tA);
            bindIdee(update, 3, tB);
            if (!stepDone(update))
                return false;
        }
        if (!seen.contains(tB)) {
            seen.insert(tB);
            twins.append(tB);
        }
    }
    if (row < 0)
        return false;
    // Releases the read on the types tables before the deletes below.
    join.finalize();

    QKStatement remove, present, tombstone;
    // The delete goes to the source, while the unqualified removedtypes is the target's table,
    // which outlasts the run.
    if (!prepare(remove, QStringLiteral("DELETE FROM syncDatabase.types WHERE creator=? AND number=?"))
        || !prepare(
            present, QStringLiteral("SELECT 1 FROM removedtypes WHERE creator=? AND number=? AND removedDate=?"))
        || !prepare(tombstone, QStringLiteral("INSERT into removedtypes (creator,number,removedDate) VALUES (?,?,?)")))
        return false;
    // Later than any change, so every other copy that still holds the twin gives it up too (while unused).
    const double never = std::numeric_limits<double>::max();
    for (const UIID& tB : twins) {
        bindIdee(remove, 1, tB);
        if (!stepDone(remove))
            return false;
        // Merging the same copy again finds the record there already and adds no second one.
        bindIdee(present, 1, tB);
        // The date is part of the lookup, so an ordinary removal record for the same type does not
        // count as found and the one with the latest possible date is still added. Equality works
        // here because the very same double is stored and searched for.
        present.bindDouble(3, never);
        const int found = stepRow(present);
        present.reset();
        if (found < 0)
            return false;
        if (found == 1)
            continue;
        bindIdee(tombstone, 1, tB);
        tombstone.bindDouble(3, never);
        if (!stepDone(tombstone))
            return false;
    }
    return true;
}

namespace {

// An identity with the text it is matched by: a category's full name, or payee and address joined
// for a check address.
struct NamedIdee {
    UIID idee;
    QString name;
};

// Full names ("Parent:Child") of the categories of one schema. A parent chain that loops ends where it returns.
bool categoryFullNames(LGRMergeRun& run, const QString& schema, QList<NamedIdee>& result)
{
    // The schema comes with its dot ("syncDatabase.") or empty for the target. Both statements
    // read the same table, one walking the rows while the other climbs from the current row to its
    // ancestors.
    QKStatement rows, parent;
    if (!run.prepare(
            rows, QStringLiteral("SELECT creator,number,parentCreator,parentNumber,name FROM %1categories").arg(schema))
        || !run.prepare(parent,
            QStringLiteral("SELECT parentCreator,parentNumber,name FROM %1categories WHERE creator=? AND number=?")
                .arg(schema)))
        return false;
    int row;
    while ((row = LGRMergeRun::stepRow(rows)) == 1) {
        const UIID idee = LGRMergeRun::columnIdee(rows, 0);
        QString fullName = rows.columnText(4);
        UIID up = LGRMergeRun::columnIdee(rows, 2);
        // Starting with the category itself stops loops of any length. If A has parent B and B has
        // parent A, A becomes "B:A": the climb returns to A and ends.
        QSet<UIID> visited { idee };
        while (!QKIdeeIsNull(up) && !visited.contains(up)) {
            visited.insert(up);
            LGRMergeRun::bindIdee(parent, 1, up);
            const int found = LGRMergeRun::stepRow(parent);
            if (found < 0)
                return false;
            // A parent that is not in the table ends the climb, so the name keeps what was
            // gathered so far and the category compares like a top-level one.
            if (found == 0) {
                parent.reset();
                break;
            }
            // A parent without a name adds nothing, but the climb goes on: "Home" above a nameless
            // parent above "Rent" gives "Home:Rent".
            if (!parent.columnIsNull(2))
                fullName.prepend(parent.columnText(2) + QLatin1Char(':'));
            up = LGRMergeRun::columnIdee(parent, 0);
            parent.reset();
        }
        result.append({ idee, fullName });
    }
    return row == 0;
}

// Steps each update with (new, old) and then the delete with the old identity.
bool substitute(std::vector<QKStatement>& updates, QKStatement& remove, const UIID& to, const UIID& from)
{
    for (QKStatement& update : updates) {
        LGRMergeRun::bindIdee(update, 1, to);
        LGRMergeRun::bindIdee(update, 3, from);
        if (!LGRMergeRun::stepDone(update))
            return false;
    }
    // Last on purpose: nothing refers to the old record any more once the updates have run.
    LGRMergeRun::bindIdee(remove, 1, from);
    return LGRMergeRun::stepDone(remove);
}

// Replaces each source record by the first target record with the same name, ignoring case, and a
// different identity. Each update must take the new identity and then the old one, the delete only
// the old one, and logLine needs a %1 for the name. Every source record is compared with every
// target record, so time grows with the product of the two lists.
bool substituteByName(LGRMergeRun& run, const QList<NamedIdee>& ours, const QList<NamedIdee>& theirs,
    const QStringList& updateSQL, const QString& deleteSQL, const char* logLine)
{
    std::vector<QKStatement> updates(updateSQL.size());
    for (int i = 0; i < updateSQL.size(); ++i) {
        if (!run.prepare(updates[i], updateSQL[i]))
            return false;
    }
    QKStatement remove;
    if (!run.prepare(remove, deleteSQL))
        return false;
    for (const NamedIdee& b : theirs) {
        for (const NamedIdee& a : ours) {
            if (a.idee == b.idee || a.name.compare(b.name, Qt::CaseInsensitive) != 0)
                continue;
            QKLog(QString::fromLatin1(logLine).arg(b.name));
            QKLog(QStringLiteral("Substituting %1:%2 for %3:%4")
                      .arg(a.idee.creator)
                      .arg(a.idee.number)
                      .arg(b.idee.creator)
                      .arg(b.idee.number));
            if (!substitute(updates, remove, a.idee, b.idee))
                return false;
            // One replacement is enough: the source record is deleted by now, and a further match
            // would find nothing to move.
            break;
        }
    }
    return true;
}

} // namespace

// Both lists of full names are built before anything changes, which the matching depends on.
// Replacing source "Food" 2:1 by 1:1 repoints its child 2:2 to a parent the source lacks, yet 2:2
// still matches as "Food:Lunch". Unlike types, the twins leave no removal record here.
bool LGRMergeRun::substituteDuplicateCategories()
{
    QList<NamedIdee> ours, theirs;
    if (!categoryFullNames(*this, QString(), ours)
        || !categoryFullNames(*this, QStringLiteral("syncDatabase."), theirs))
        return false;
    QStringList updates;
    for (const char* table : { "entries", "schedules", "splitlineitems", "schedulesplitlineitems" })
        updates << QStringLiteral("UPDATE syncDatabase.%1 SET categoryCreator=?,categoryNumber=? WHERE "
                                  "categoryCreator=? AND categoryNumber=?")
                       .arg(QLatin1String(table));
    // Children without a twin of their own need this: a source-only "Food:Snacks" ends up under
    // the target's "Food" instead of under the deleted one.
    updates << QStringLiteral(
        "UPDATE syncDatabase.categories SET parentCreator=?,parentNumber=? WHERE parentCreator=? AND parentNumber=?");
    return substituteByName(*this, ours, theirs, updates,
        QStringLiteral("DELETE FROM syncDatabase.categories WHERE creator=? AND number=?"), "Duplicate Category:  %1");
}

// Matches on checkTo and address joined by a colon, so both have to agree apart from case. Entries
// and the last address kept in checktos are repointed before the twin is deleted.
bool LGRMergeRun::substituteDuplicateCheckAddresses()
{
    auto keys = [this](const QString& schema, QList<NamedIdee>& result) {
        QKStatement rows;
        if (!prepare(rows, QStringLiteral("SELECT creator,number,checkTo,address FROM %1checkaddresses").arg(schema)))
            return false;
        int row;
        while ((row = stepRow(rows)) == 1) {
            // A row missing either part has no full key and is left out, so it is neither replaced
            // nor used as a replacement.
            if (rows.columnIsNull(2) || rows.columnIsNull(3))
                continue;
            result.append({ columnIdee(rows, 0), rows.columnText(2) + QLatin1Char(':') + rows.columnText(3) });
        }
        return row == 0;
    };
    QList<NamedIdee> ours, theirs;
    if (!keys(QString(), ours) || !keys(QStringLiteral("syncDatabase."), theirs))
        return false;
    return substituteByName(*this, ours, theirs,
        { QStringLiteral("UPDATE syncDatabase.entries SET checkAddressCreator=?,checkAddressNumber=? WHERE "
                         "checkAddressCreator=? AND checkAddressNumber=?"),
            QStringLiteral("UPDATE syncDatabase.checktos SET lastCheckAddressCreator=?,lastCheckAddressNumber=? WHERE "
                           "lastCheckAddressCreator=? AND lastCheckAddressNumber=?") },
        QStringLiteral("DELETE FROM syncDatabase.checkaddresses WHERE creator=? AND number=?"),
        "Duplicate Check Address:  %1");
}
