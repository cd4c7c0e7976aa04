/*
 * Keeps filters in SQLite as three levels of rows: a filter, its condition groups, and the
 * conditions of a group. A child row carries its parent's creator and number, so loading starts
 * from a row of the filters table and queries downwards, building one nested dictionary from which
 * the filter object is made. Writing updates or inserts the filter row, then stores its groups and
 * conditions from memory. Writing and removing each touch several tables, so both run in a
 * savepoint whose finish call receives the overall outcome. Integer pairs are bound by bindIdee,
 * which fills two neighbouring parameters.
 */
#include "model/recurring/LGRFilter.h"

#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRModelSupport.h"
#include "platform/LWClock.h"

using namespace LGRModelSupport;

// The order matters: SQLite3ToFilterDictionary reads these columns by position, from name at 0 to
// modifiedDate at 5. A new column has to be added in both places, and a query that selects more
// than this list must put the extra columns after it.
const char* LGRFilter::filterColumnList()
{
    return "name,creator,number,accountCreator,accountNumber,modifiedDate";
}

// Reads the row the statement already stands on; it does not step the statement itself. The flag
// starts false and turns true after the last group has been read, so a failure halfway gives an
// empty map rather than a filter with missing conditions. A null ok pointer is accepted.
QVariantMap LGRFilter::SQLite3ToFilterDictionary(sqlite3_stmt* statement, bool* ok)
{
    if (ok)
        *ok = false;
    if (!statement)
        return {};
    QVariantMap d;
    // A null name leaves the key out, while an empty one is stored as an empty string, so the two
    // stay distinguishable.
    const QString name = columnTextOrNull(statement, 0);
    if (!name.isNull())
        d[QStringLiteral("name")] = name;
    const UIID idee = LGRMakeIdee(sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2));
    d[QStringLiteral("idee")] = dataWithUIID(idee);
    d[QStringLiteral("account")]
        = dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, 3), sqlite3_column_int(statement, 4)));
    d[QStringLiteral("modifiedDate")] = sqlite3_column_double(statement, 5);

    // The child queries run on the connection that produced the row, so they see the same database
    // and the same open transaction as the caller's statement.
    sqlite3* db = sqlite3_db_handle(statement);
    QKStatement groups(db,
        "SELECT creator,number,logic,qualifier FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?");
    if (!groups.isValid() || !bindIdee(groups, 1, idee))
        return {};
    // Prepared once and run again for every group found by the outer loop.
    QKStatement conditions(db,
        "SELECT category,logic,qualifier,data FROM filterconditions WHERE conditiongroupCreator=? AND "
        "conditiongroupNumber=?");
    if (!conditions.isValid())
        return {};
    QVariantList groupList;
    for (;;) {
        const int result = groups.step();
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_ROW)
            return {};
        QVariantMap group = LGRFilterConditionGroup::SQLite3ToFilterConditionGroupDictionary(groups);
        QVariantList conditionList;
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so
        // without this the second group would fail to load.
        conditions.reset();
        // Columns 0 and 1 of the group row are its own creator and number, the pair its conditions
        // refer to.
        if (!bindIdee(conditions, 1, LGRMakeIdee(sqlite3_column_int(groups, 0), sqlite3_column_int(groups, 1))))
            return {};
        for (;;) {
            const int row = conditions.step();
            if (row == SQLITE_DONE)
                break;
            if (row != SQLITE_ROW)
                return {};
            conditionList.append(LGRFilterCondition::SQLite3ToFilterConditionDictionary(conditions));
        }
        group[QStringLiteral("conditions")] = conditionList;
        groupList.append(group);
    }
    d[QStringLiteral("conditionGroups")] = groupList;
    // Reached when both loops have ended with SQLITE_DONE; a busy or damaged database leaves
    // through one of the earlier returns.
    if (ok)
        *ok = true;
    return d;
}

// Gives nullptr when the row or anything below it could not be read, so a caller does not get a
// partly loaded filter.
std::shared_ptr<LGRFilter> LGRFilter::filterWithSQLite3(sqlite3_stmt* statement)
{
    bool ok = false;
    const QVariantMap dictionary = SQLite3ToFilterDictionary(statement, &ok);
    return ok ? filterWithDictionary(dictionary) : nullptr;
}

// Saves the whole filter, whether or not it has been stored before. False is returned when the
// savepoint cannot be opened, and a failing statement inside passes false to finish.
bool LGRFilter::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "writeToSQLite3");
    if (!savepoint.isOpen())
        return false;
    // A filter without an account is stored with the null creator and number 0, so the account
    // columns still receive values.
    const UIID accountIdee = m_account ? m_account->idee() : LGRMakeIdee(QKNullCreator, 0);
    // The work sits in a lambda so that its many early returns all lead to the one finish call
    // below.
    auto write = [&]() {
        // SQLITE_ROW selects the update and SQLITE_DONE the insert. Any other code is an error and
        // must not be taken for a missing row, which would lead to an insert of a filter that may
        // exist.
        const int found
            = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM filters WHERE creator=? AND number=?", m_idee);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        QKStatement row;
        // Parameter positions differ between the branches. The update has name 1, account 2 and 3,
        // date 4, idee 5 and 6; the insert has name 1, idee 2 and 3, account 4 and 5, date 6.
        if (found == SQLITE_ROW) {
            if (!row.prepare(db,
                    "UPDATE filters SET name=?,accountCreator=?,accountNumber=?,modifiedDate=? WHERE creator=? AND "
                    "number=?")
                || !row.bindText(1, m_name) || !bindIdee(row, 2, accountIdee) || !row.bindDouble(4, m_modifiedDate)
                || !bindIdee(row, 5, m_idee))
                return false;
        } else {
            if (!row.prepare(db,
                    "INSERT into filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
                    "(?,?,?,?,?,?)")
                || !row.bindText(1, m_name) || !bindIdee(row, 2, m_idee) || !bindIdee(row, 4, accountIdee)
                || !row.bindDouble(6, m_modifiedDate))
                return false;
        }
        if (!row.stepDone())
            return false;

        // Group rows are deleted and inserted anew instead of compared, so a group taken out of
        // the filter loses its row and a kept one is not doubled.
        QKStatement removeGroups(db, "DELETE FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?");
        if (!removeGroups.isValid() || !bindIdee(removeGroups, 1, m_idee) || !removeGroups.stepDone())
            return false;
        QKStatement insertGroup(db,
            "INSERT into filterconditiongroups (filterCreator,filterNumber,creator,number,logic,qualifier) VALUES "
            "(?,?,?,?,?,?)");
        QKStatement removeConditions(
            db, "DELETE FROM filterconditions WHERE conditiongroupCreator=? AND conditiongroupNumber=?");
        QKStatement insertCondition(db,
            "INSERT into filterconditions (conditiongroupCreator,conditiongroupNumber,category,logic,qualifier,data) "
            "VALUES (?,?,?,?,?,?)");
        if (!insertGroup.isValid() || !removeConditions.isValid() || !insertCondition.isValid())
            return false;
        for (const auto& group : m_conditionGroups) {
            if (!bindIdee(insertGroup, 1, m_idee) || !bindIdee(insertGroup, 3, group->idee())
                || !insertGroup.bindInt(5, group->logic()) || !insertGroup.bindInt(6, group->qualifier())
                || !insertGroup.stepDone())
                return false;
            insertGroup.reset();
            // Clears this group's stored conditions before the current ones go in. Otherwise
            // saving a group of two conditions twice would leave four rows.
            if (!bindIdee(removeConditions, 1, group->idee()) || !removeConditions.stepDone())
                return false;
            removeConditions.reset();
            for (const auto& condition : group->conditions()) {
                if (!bindIdee(insertCondition, 1, group->idee()) || !insertCondition.bindInt(3, condition->category())
                    || !insertCondition.bindInt(4, condition->logic())
                    || !insertCondition.bindInt(5, condition->qualifier())
                    || !insertCondition.bindText(6, condition->data()) || !insertCondition.stepDone())
                    return false;
                // Makes the statement ready for the next condition; all six parameters are bound
                // again on the next pass.
                insertCondition.reset();
            }
        }
        return true;
    };
    return savepoint.finish(write());
}

// The member is set before the database call, so if the helper runs the full write it is handed,
// the row receives the same time as the object holds.
bool LGRFilter::updateModifiedDateWithSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    m_modifiedDate = LWClock::timeIntervalSinceReferenceDate();
    return LGRModelSupport::updateModifiedDateOfRow(
        db, "filters", m_idee, m_modifiedDate, [&] { return writeToSQLite3(db); });
}

// Works from the idee alone, so the filter need not be loaded. A DELETE that matches no row still
// completes, so an idee without a stored filter does not fail for that reason.
bool LGRFilter::removeFilterIdeeFromSQLite3TrackRemovesStyle(const UIID& idee, sqlite3* db, int32_t style)
{
    if (!db)
        return false;
    QKSavepoint savepoint(db, "removeFromSQLite3");
    if (!savepoint.isOpen())
        return false;
    auto remove = [&]() {
        QKStatement removeFilter(db, "DELETE FROM filters WHERE creator=? AND number=?");
        if (!removeFilter.isValid() || !bindIdee(removeFilter, 1, idee) || !removeFilter.stepDone())
            return false;
        // The group idees are collected first because they are the sole link to the conditions:
        // once the group rows are gone, nothing here could find them. Reading to the end also
        // avoids deleting from a table while a query is still walking it.
        QList<UIID> groups;
        QKStatement findGroups(
            db, "SELECT creator,number FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?");
        if (!findGroups.isValid() || !bindIdee(findGroups, 1, idee))
            return false;
        for (;;) {
            const int result = findGroups.step();
            if (result == SQLITE_DONE)
                break;
            if (result != SQLITE_ROW)
                return false;
            groups.append(LGRMakeIdee(sqlite3_column_int(findGroups, 0), sqlite3_column_int(findGroups, 1)));
        }
        QKStatement removeGroups(db, "DELETE FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?");
        if (!removeGroups.isValid() || !bindIdee(removeGroups, 1, idee) || !removeGroups.stepDone())
            return false;
        QKStatement removeConditions(
            db, "DELETE FROM filterconditions WHERE conditiongroupCreator=? AND conditiongroupNumber=?");
        if (!removeConditions.isValid())
            return false;
        for (const UIID& group : groups) {
            if (!bindIdee(removeConditions, 1, group) || !removeConditions.stepDone())
                return false;
            removeConditions.reset();
        }
        // The lowest bit of style asks for a record of the removal: 1 or 3 writes one, 0 or 2 does
        // not. It belongs to the same savepoint as the deletions, so the two stand or fall
        // together.
        if (style & 1) {
            QKStatement tombstone(db, "INSERT into removedfilters (creator,number,removedDate) VALUES (?,?,?)");
            if (!tombstone.isValid() || !bindIdee(tombstone, 1, idee)
                || !tombstone.bindDouble(3, LWClock::timeIntervalSinceReferenceDate()) || !tombstone.stepDone())
                return false;
        }
        return true;
    };
    return savepoint.finish(remove());
}
