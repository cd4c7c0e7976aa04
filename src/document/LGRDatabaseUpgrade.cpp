/*
 * Brings a document database of an older data version up to the current schema without working in
 * the file itself. Both entry points at the end lead to upgradeInScope, which reads the stored
 * version, refuses what it can't handle, asks the user if told to, and then makes a copy beside
 * the file. The copy is repaired, taken through the numbered steps by Upgrader inside one
 * savepoint, checked against the current schema, stamped with the new version and closed. Then it
 * is renamed over the document; a failure before that removes the copy and leaves the document as
 * it was. Errors are collected along the way, and a refusal by the user is kept apart from a
 * failure.
 */
#include "document/LGRDatabaseUpgrade.h"

#include "document/LGRDatabaseOpening.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRRepairDatabase.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/UIID.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The creator half of an identity that refers to nothing, 0x7FFFFFFF. Some SQL texts below spell
// the number out (2147483647 in step 22, 0x7FFFFFFF in step 27), so a change here has to be made
// there too.
constexpr int64_t kNullCreator = 2147483647;

// The translation context is fixed to this one name, so the texts passed in are looked up under
// it; under another context they would come back in English.
QString upgradeWord(const char* english)
{
    return QCoreApplication::translate("LGRAccountsDocument", english);
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

void addUpgradeError(const QString& reason, const QString& path)
{
    // The three-argument form of arg fills the places in one pass, so a path or reason that itself
    // contains "%1" or "%2" is shown as it is.
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToUpgradeDatabase"),
        QStringLiteral("%1\n\n%2:  %3").arg(reason, upgradeWord("Database"), path));
}

// Shared by step 10, which creates these tables, and step 16, which thins them out, so the two
// can't drift apart. Step 22 writes removedFolders with a capital F; SQLite compares table names
// without regard to case.
const QStringList& removalTablesOfStep10()
{
    static const QStringList names { QStringLiteral("removedaccounts"), QStringLiteral("removedcategories"),
        QStringLiteral("removedentries"), QStringLiteral("removedfilters"), QStringLiteral("removedfolders"),
        QStringLiteral("removedschedules"), QStringLiteral("removedsummaries"), QStringLiteral("removedtypes") };
    return names;
}

// Gives the table as the current schema declares it, or an empty string when the schema has no
// table of that name.
QString createStatementOf(const QString& table)
{
    const LGRDocumentSchemaTable* t = LGRDocumentSchema::tableNamed(table);
    return t ? t->createStatement() : QString();
}

// The accounts table's columns as the current schema declares them.
QList<LGRDocumentSchemaColumn> accountColumns()
{
    // The result of the lookup is used unchecked, so the schema must declare a table named
    // accounts. The list is returned by value and callers may change theirs.
    return LGRDocumentSchema::tableNamed(QStringLiteral("accounts"))->columns;
}

// The 76 columns the rebuild of step 12 gives `accounts`: name through reconciledBalance, with the old
// selectedSummary after startingCheckNumber.
QList<LGRDocumentSchemaColumn> accountColumnsOfStep12()
{
    QList<LGRDocumentSchemaColumn> columns;
    for (const auto& column : accountColumns()) {
        columns.append(column);
        // The old index column has to exist until step 22 has turned it into an identity; the
        // current schema no longer lists it, so it is put in by hand.
        if (column.name == QLatin1String("startingCheckNumber"))
            columns.append({ QStringLiteral("selectedSummary"), QStringLiteral("integer") });
        // The test comes after the append, so reconciledBalance itself is kept. Columns that later
        // steps add must stay out: if checkPrintingTemplateID were already here, the ALTER TABLE
        // of step 15 would fail on a duplicate column.
        if (column.name == QLatin1String("reconciledBalance"))
            break;
    }
    return columns;
}

// The 87 columns of the rebuild of step 22: every current column but the three flags step 24 adds.
QList<LGRDocumentSchemaColumn> accountColumnsOfStep22()
{
    QList<LGRDocumentSchemaColumn> columns = accountColumns();
    // Counts on hidden, excludedFromAllAccounts and schedulesDisabled being the last three columns
    // the schema declares for accounts. Another column appended there shifts the cut, and the
    // number has to follow.
    columns.resize(columns.size() - 3);
    return columns;
}

// Declares a table in an older shape through the schema's own type, so that old and current tables
// are written out by the same code.
QString createStatement(const QString& table, const QList<LGRDocumentSchemaColumn>& columns)
{
    LGRDocumentSchemaTable t;
    t.name = table;
    t.columns = columns;
    return t.createStatement();
}

// Put on both sides of an INSERT ... SELECT, this makes values travel by column name, whatever
// order the old table has.
QString columnList(const QList<LGRDocumentSchemaColumn>& columns)
{
    QStringList names;
    for (const auto& column : columns)
        names.append(column.name);
    return names.join(QLatin1Char(','));
}

// The pair that names a row throughout the document: creator and number together, neither alone. A
// creator of kNullCreator means that no row is meant, which is also the default.
struct Identity {
    int64_t creator = kNullCreator;
    int64_t number = 0;
};

Identity freshNullIdentity()
{
    // The mask clears the top bit of the 32-bit random value, so 0xFFFFFFFF becomes 2147483647 and
    // the number stays within a signed 32-bit integer, never negative. The creator is what makes
    // the identity a null one; the number merely differs from call to call.
    return { kNullCreator, static_cast<int64_t>(QRandomGenerator::global()->generate() & 0x7FFFFFFF) };
}

// "%i-%i" joined by ","; an item that is not of that form stays as it is.
std::optional<Identity> parseIdentity(const QString& text)
{
    // The search starts at the second character so that a minus sign in front isn't taken for the
    // separator: "-5-7" splits at index 2 into creator -5 and number 7.
    const int hyphen = text.indexOf(QLatin1Char('-'), 1);
    if (hyphen < 0)
        return std::nullopt;
    bool creatorOK = false;
    bool numberOK = false;
    // toInt accepts 32-bit values only, so "3-3000000000" is refused as a whole and the item
    // counts as not being an identity.
    const int creator = text.left(hyphen).toInt(&creatorOK);
    const int number = text.mid(hyphen + 1).toInt(&numberOK);
    if (!creatorOK || !numberOK)
        return std::nullopt;
    return Identity { creator, number };
}

QStringList splitOrder(const QString& order)
{
    // Splitting an empty string would give a list of one empty item, and index 0 would then seem
    // to exist. With the test an empty order has no items.
    return order.isEmpty() ? QStringList() : order.split(QLatin1Char(','));
}

// Runs the steps on one open connection that it neither opens nor closes. The caller wraps the
// calls in a savepoint and makes them in this order: runStepsFrom, completeAndCheckSchema, stamp.
// The methods return false at the first failure and undo nothing themselves; what was already
// changed is left for the savepoint.
class Upgrader {
public:
    explicit Upgrader(sqlite3* db)
        : m_db(db)
    {
    }

    // Tells the caller, after the steps, that a VACUUM is still owed. It is meaningful only once
    // runStepsFrom has returned.
    bool ranVacuumStep() const { return m_vacuum; }

    bool runStepsFrom(int32_t version)
    {
        // Step n takes a database from version n to n + 1. A document at version 20 runs 20 to 24,
        // skips 25 and goes on with 26; one at version 25 starts with step 25, which does the same
        // work as 24. Running both would add the same columns twice, which SQLite refuses.
        for (int32_t step = version; step < LGRDocumentSchema::dataVersion; ++step) {
            // Versions 24 and 25 start at the same step, which runs once.
            if (step == 25 && version < 25)
                continue;
            if (!runStep(step)) {
                QKLog(QStringLiteral("The update step from version %1 failed.").arg(step));
                return false;
            }
        }
        return true;
    }

    // Tables no step made (the bookkeeping that older versions created lazily) are made empty; every column of the
    // current schema must then be there before the version may be stamped.
    bool completeAndCheckSchema(const QString& path)
    {
        for (const LGRDocumentSchemaTable& table : LGRDocumentSchema::tables()) {
            // Two results look alike but differ: no value means that the query failed, an empty
            // list means that the table doesn't exist, since SQLite reports no columns for an
            // unknown table.
            const auto present = columnsOf(table.name);
            if (!present)
                return false;
            if (present->isEmpty()) {
                if (!exec(utf8(table.createStatement())))
                    return false;
                // A table made just now from the schema has its columns by construction, so the
                // check below is skipped.
                continue;
            }
            for (const QString& column : table.columnNames()) {
                // SQLite treats column names as equal whatever their case, and older tables may
                // spell them differently, so the comparison ignores case as well.
                if (!present->contains(column, Qt::CaseInsensitive)) {
                    addUpgradeError(upgradeWord("The updated database lacks the column %1 of the table %2.")
                                        .arg(column, table.name),
                        path);
                    return false;
                }
            }
        }
        // Indexes come last because they need their tables and columns in place. The rebuilds of
        // steps 12 and 22 drop the old tables, and SQLite drops a table's indexes with it, so
        // those have to be made again here.
        for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes()) {
            if (!exec(utf8(index.createStatement)))
                return false;
        }
        return true;
    }

    // Called last inside the savepoint, so the new version number is written only after the steps
    // and the schema check have succeeded.
    bool stamp(const QString& path)
    {
        QKStatement statement(m_db, "UPDATE general SET dataVersion=?");
        if (!statement.isValid() || !statement.bindInt(1, LGRDocumentSchema::dataVersion) || !statement.stepDone())
            return false;
        // An UPDATE that matches no row is a success for SQLite. Without this test a database
        // whose general table is empty would pass as upgraded although no version was stored.
        if (sqlite3_changes(m_db) == 0) {
            addUpgradeError(upgradeWord("The database has no row of general settings."), path);
            return false;
        }
        return true;
    }

private:
    bool exec(const QByteArray& sql)
    {
        if (QKsqlite3_exec(m_db, sql.constData()) == SQLITE_OK)
            return true;
        QKsqlite3_addErrorNamed("unableToExecDatabaseStatement", m_db, sql.constData());
        return false;
    }

    // Runs the statements in order and stops at the first that fails. An empty list succeeds,
    // which is what lets steps without schema statements pass through the same calls.
    bool execAll(const QStringList& statements)
    {
        for (const QString& sql : statements) {
            if (!exec(utf8(sql)))
                return false;
        }
        return true;
    }

    std::optional<QStringList> columnsOf(const QString& table)
    {
        QKStatement info(m_db, "SELECT name FROM pragma_table_info(?)");
        if (!info.isValid() || !info.bindText(1, table))
            return std::nullopt;
        QStringList names;
        int result;
        while ((result = info.step()) == SQLITE_ROW)
            names.append(info.columnText(0));
        // A loop that ended in an error may have read just some of the names. Returning that list
        // would make existing columns look absent, so it counts as a failure.
        if (result != SQLITE_DONE)
            return std::nullopt;
        return names;
    }

    // Chooses the work of one step. Steps that only change the schema fall to the default case and
    // run their list from schemaStatementsOfStep; the others do so first, where they have a list,
    // and then fill or move data, since the new columns must exist before they are written.
    bool runStep(int32_t step)
    {
        switch (step) {
        case 12:
            return execAll(schemaStatementsOfStepText(step)) && rebuildAccountsRenamingSkipFirstRow();
        case 13:
            // VACUUM cannot run inside the upgrade's transaction; it runs once the transaction is committed.
            m_vacuum = true;
            return removeRowsOfMissingAccounts();
        case 14:
            // The old step closed and reopened the database; the copy is one connection from start to end.
            return true;
        case 16:
            return step16();
        case 17:
            return execAll(schemaStatementsOfStepText(step)) && fillCreatedDates();
        case 18:
            return step18();
        case 21:
            return step21();
        case 22:
            return step22();
        case 23:
            return fillExchangedAmounts();
        case 24:
        case 25:
            // A column added without a default reads NULL in the rows already there, so existing
            // summaries are given their style here.
            return execAll(schemaStatementsOfStepText(step)) && exec("UPDATE summaries SET subtotalChartStyle=1");
        case 26:
            // The && chain keeps the order: both userModifiedDate columns are added first, then
            // filled from modifiedDate, so no old row with a modified date is left with NULL.
            return execAll(schemaStatementsOfStepText(step))
                && exec("UPDATE entries SET userModifiedDate = modifiedDate")
                && exec("UPDATE schedules SET userModifiedDate = modifiedDate");
        case 27:
            return repairRowsOneColumnOff();
        case 11: {
            if (!execAll(schemaStatementsOfStepText(step)))
                return false;
            // The column was added by the statement list just above and is NULL in the existing
            // row until the schema's placeholder text is bound here.
            QKStatement statement(m_db, "UPDATE general SET databaseChecksum=?");
            return statement.isValid() && statement.bindText(1, LGRDocumentSchema::databaseChecksumPlaceholder())
                && statement.stepDone();
        }
        default:
            return execAll(schemaStatementsOfStepText(step));
        }
    }

    static QStringList schemaStatementsOfStepText(int32_t step)
    {
        return LGRDatabaseUpgrade::schemaStatementsOfStep(step);
    }

    // Renames textImportSkipFirstRow to textImportSkipFirstRows by copying the table. Two lists
    // run in parallel, the new names and the names to read from, and differ in that one place. The
    // old table must have all the columns read, or the SELECT fails and the step with it; columns
    // outside the list are dropped.
    bool rebuildAccountsRenamingSkipFirstRow()
    {
        const auto columns = accountColumnsOfStep12();
        QStringList sourceNames;
        for (const auto& column : columns) {
            sourceNames.append(column.name == QLatin1String("textImportSkipFirstRows")
                    ? QStringLiteral("textImportSkipFirstRow")
                    : column.name);
        }
        // The data goes through accountsTemp and back because the new table needs the old one's
        // name. SELECT * is enough on the way back, as both tables are declared from the same list
        // and so have the same column order.
        return exec(utf8(createStatement(QStringLiteral("accountsTemp"), columns)))
            && exec(utf8(QStringLiteral("INSERT INTO accountsTemp (%1) SELECT %2 FROM accounts")
                             .arg(columnList(columns), sourceNames.join(QLatin1Char(',')))))
            && exec("DROP TABLE accounts") && exec(utf8(createStatement(QStringLiteral("accounts"), columns)))
            && exec("INSERT INTO accounts SELECT * FROM accountsTemp") && exec("DROP TABLE accountsTemp");
    }

    bool removeRowsOfMissingAccounts()
    {
        // The place %1 takes the name or alias of the table being cleaned, twice. A comparison
        // with NULL matches no account, so a row whose account columns are NULL counts as
        // belonging to a missing one.
        static const char* missing
            = "NOT EXISTS (SELECT 1 FROM accounts a WHERE a.creator=%1.accountCreator AND a.number=%1.accountNumber)";
        auto missingIn = [](const char* table) { return QString::fromLatin1(missing).arg(QLatin1String(table)); };
        // Children go before their parents. A split line finds its account only through its entry,
        // so once the entry is deleted nothing would connect the two and the line would stay
        // behind. Split lines that have no entry to begin with aren't matched by the EXISTS and
        // are left alone.
        QStringList statements {
            QStringLiteral("DELETE FROM splitlineitems WHERE EXISTS (SELECT 1 FROM entries WHERE "
                           "entries.creator=splitlineitems.entryCreator AND entries.number=splitlineitems.entryNumber "
                           "AND %1)")
                .arg(missingIn("entries")),
            QStringLiteral("DELETE FROM entries WHERE %1").arg(missingIn("entries")),
            QStringLiteral("DELETE FROM schedulesplitlineitems WHERE EXISTS (SELECT 1 FROM schedules WHERE "
                           "schedules.creator=schedulesplitlineitems.entryCreator AND "
                           "schedules.number=schedulesplitlineitems.entryNumber AND %1)")
                .arg(missingIn("schedules")),
            QStringLiteral("DELETE FROM schedules WHERE %1").arg(missingIn("schedules")),
            // All Accounts summaries belong to no account.
            QStringLiteral("DELETE FROM summaries WHERE NOT (accountCreator IS 0 AND accountNumber IS 0) AND %1")
                .arg(missingIn("summaries")),
            QStringLiteral("DELETE FROM types WHERE %1").arg(missingIn("types")),
        };
        // A filter of a missing account goes with its groups and conditions, and records no removal; the document's
        // own smart folders belong to no account.
        const QString orphanFilter = QStringLiteral("NOT (f.accountCreator IS %1 AND f.accountNumber IS 0) AND %2")
                                         .arg(kNullCreator)
                                         .arg(QString::fromLatin1(missing).arg(QLatin1String("f")));
        // The same order from the bottom up: conditions, then groups, then filters, because the
        // first two reach the account through the filter. The condition text is shared by the
        // three statements, so each must call the filters table f.
        statements << QStringLiteral("DELETE FROM filterconditions WHERE EXISTS (SELECT 1 FROM filterconditiongroups "
                                     "g JOIN filters f ON f.creator=g.filterCreator AND f.number=g.filterNumber WHERE "
                                     "g.creator=filterconditions.conditiongroupCreator AND "
                                     "g.number=filterconditions.conditiongroupNumber AND %1)")
                          .arg(orphanFilter)
                   << QStringLiteral("DELETE FROM filterconditiongroups WHERE EXISTS (SELECT 1 FROM filters f WHERE "
                                     "f.creator=filterconditiongroups.filterCreator AND "
                                     "f.number=filterconditiongroups.filterNumber AND %1)")
                          .arg(orphanFilter)
                   << QStringLiteral("DELETE FROM filters AS f WHERE %1").arg(orphanFilter)
                   << QStringLiteral("DELETE FROM folders WHERE %1").arg(missingIn("folders"));
        // These tables carry the account columns themselves and nothing hangs on them, so their
        // order doesn't matter.
        for (const char* table :
            { "preferreddebitdescriptions", "preferreddepositdescriptions", "preferredfroms", "preferredtos" })
            statements << QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), missingIn(table));
        return execAll(statements);
    }

    bool step16()
    {
        if (!execAll(schemaStatementsOfStepText(16)))
            return false;
        // The statements of the step between its column additions and its table creations.
        QKStatement counter(m_db, "UPDATE general SET checkAddressCounter=?");
        if (!counter.isValid() || !counter.bindInt(1, 10000) || !counter.stepDone())
            return false;
        // Entries start without a check address: the null creator marks the reference as empty,
        // and random() in the next update is evaluated for each row, so the numbers differ between
        // entries.
        QKStatement creators(m_db, "UPDATE entries SET checkAddressCreator=?");
        if (!creators.isValid() || !creators.bindInt(1, kNullCreator) || !creators.stepDone())
            return false;
        if (!exec("UPDATE entries SET checkAddressNumber=random()"))
            return false;
        // Leaves one row per creator and number, the one removed last: with max() SQLite takes the
        // plain columns, rowid included, from the row that holds the maximum. Of two rows for 3-12
        // with removedDate 5 and 9, the one with 9 stays.
        for (const QString& table : removalTablesOfStep10()) {
            const QString sql = QStringLiteral(
                "DELETE FROM %1 where rowid not in (SELECT rowid from (SELECT rowid,creator,number,max(removedDate) "
                "from %1 group by creator,number))")
                                    .arg(table);
            if (!exec(utf8(sql)))
                return false;
        }
        return true;
    }

    static double secondsSinceReferenceDate(const QDateTime& moment)
    {
        // Dividing by 1000.0 keeps the fraction: 1500 ms after the reference date gives 1.5. A
        // moment before it gives a negative number.
        return (moment.toMSecsSinceEpoch() - LWClock::referenceDate().toMSecsSinceEpoch()) / 1000.0;
    }

    // Estimates when an entry was created as the earlier of its own day and its modified date. A
    // day at 900 with a modified date of 700 gives 700; if one of the two is missing the other is
    // used, and with neither the column stays NULL.
    bool fillCreatedDates()
    {
        QKStatement rows(m_db, "SELECT creator,number,date,modifiedDate FROM entries");
        QKStatement update(m_db, "UPDATE entries SET createdDate=? WHERE creator=? AND number=?");
        if (!rows.isValid() || !update.isValid())
            return false;
        int result;
        while ((result = rows.step()) == SQLITE_ROW) {
            std::optional<double> created;
            const QDateTime day = QKNSDateAdditions::dateWithDateNumber(static_cast<int32_t>(rows.columnInt(2)));
            if (day.isValid())
                created = secondsSinceReferenceDate(day);
            if (!rows.columnIsNull(3))
                created = created ? std::min(*created, rows.columnDouble(3)) : rows.columnDouble(3);
            if (!created)
                continue;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset has to come before the binds on each round.
            update.reset();
            if (!update.bindDouble(1, *created) || !update.bindInt(2, rows.columnInt(0))
                || !update.bindInt(3, rows.columnInt(1)) || !update.stepDone())
                return false;
        }
        return result == SQLITE_DONE;
    }

    // A document that came through step 17 already has the column, and adding it again would be an
    // error; one that starts at version 18 may lack it. In that case it is added empty, without
    // the values of fillCreatedDates.
    bool step18()
    {
        const auto columns = columnsOf(QStringLiteral("entries"));
        if (!columns)
            return false;
        if (columns->contains(QStringLiteral("createdDate")))
            return true;
        return exec("ALTER TABLE entries ADD COLUMN createdDate double");
    }

    bool step21()
    {
        // Each row holds the new category, the new qualifier and the old category: conditions of
        // category 6 become category 90 with qualifier 130. The new category 90 isn't among the
        // old ones looked for, so no condition is moved twice, whatever the order.
        static const int moves[][3] = { { 90, 130, 6 }, { 90, 140, 60 }, { 90, 160, 7 }, { 90, 150, 9 } };
        QKStatement update(m_db, "UPDATE filterconditions SET category=?,qualifier=? WHERE category=?");
        if (!update.isValid())
            return false;
        for (const auto& move : moves) {
            update.reset();
            if (!update.bindInt(1, move[0]) || !update.bindInt(2, move[1]) || !update.bindInt(3, move[2])
                || !update.stepDone())
                return false;
        }
        return true;
    }

    // Identities of the summaries of an account (0 and 0: All Accounts), named ones only, sorted by name as the
    // interface of old listed them.
    std::optional<QList<Identity>> sortedSummaries(int64_t accountCreator, int64_t accountNumber)
    {
        QKStatement rows(m_db, "SELECT creator,number,name FROM summaries WHERE accountCreator=? AND accountNumber=?");
        if (!rows.isValid() || !rows.bindInt(1, accountCreator) || !rows.bindInt(2, accountNumber))
            return std::nullopt;
        QList<std::pair<QString, Identity>> named;
        int result;
        while ((result = rows.step()) == SQLITE_ROW) {
            // The selection to be translated is a position in the list, so a summary without a
            // name must be left out rather than sorted to one end, or the positions after it would
            // shift.
            if (rows.columnIsNull(2))
                continue;
            named.append({ rows.columnText(2), Identity { rows.columnInt(0), rows.columnInt(1) } });
        }
        if (result != SQLITE_DONE)
            return std::nullopt;
        // The stable sort keeps summaries with equal names in the order the query gave them.
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            return QKNSStringAdditions::localizedStandardCompare(a.first, b.first) < 0;
        });
        QList<Identity> identities;
        for (const auto& item : named)
            identities.append(item.second);
        return identities;
    }

    // Turns a stored position into an identity. A position outside the list, including the -1 that
    // callers use for NULL, gives a fresh null identity instead of an error, so an outdated
    // selection doesn't stop the upgrade.
    static Identity identityAtIndex(const QList<Identity>& list, int64_t index)
    {
        return index >= 0 && index < list.size() ? list.at(index) : freshNullIdentity();
    }

    // The same for an order kept as text. An item that can't be parsed is treated like a position
    // outside the list.
    static Identity identityInOrderAtIndex(const QStringList& order, int64_t index)
    {
        if (index < 0 || index >= order.size())
            return freshNullIdentity();
        return parseIdentity(order.at(index)).value_or(freshNullIdentity());
    }

    // The SQL must have exactly two parameters, the creator first and the number second. The
    // updates of general passed here have no WHERE, since that table holds a single row.
    bool storeIdentity(const char* sql, const Identity& identity)
    {
        QKStatement update(m_db, sql);
        return update.isValid() && update.bindInt(1, identity.creator) && update.bindInt(2, identity.number)
            && update.stepDone();
    }

    // Reads one row of general; empty on failure.
    bool readGeneral(const char* sql, QKStatement& statement)
    {
        if (!statement.prepare(m_db, sql))
            return false;
        // On success the statement is left standing on its row so that the caller can read the
        // columns; the caller finalizes it afterwards.
        const int result = statement.step();
        if (result == SQLITE_ROW)
            return true;
        // An empty table isn't an error to SQLite, so nothing would be reported; the missing row
        // is recorded here.
        if (result == SQLITE_DONE)
            QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", m_db, sql);
        return false;
    }

    // Does three things in a fixed order: moves folder numbers up by 1000000, turns selections
    // stored as positions into identities, and rebuilds general and accounts without the old
    // columns. Folder 3-12 becomes 3-1000012, and so must the entries in it, its removal record
    // and its place in foldersOrder; a different offset in one of them would break the link.
    bool step22()
    {
        if (!exec("UPDATE folders SET number = number + 1000000 WHERE creator != 2147483647")
            || !exec("UPDATE removedFolders SET number = number + 1000000")
            || !exec("UPDATE entries SET folderNumber = folderNumber + 1000000 WHERE folderCreator != 2147483647"))
            return false;
        // The orders are renumbered before the selections are read, so a selected folder is stored
        // with its new number. The new columns are added here as well, because the updates below
        // write to them.
        if (!renumberFolderOrders() || !execAll(schemaStatementsOfStepText(22)))
            return false;

        // The selections were stored as indexes into lists the interface showed; they become identities.
        {
            auto summaries = sortedSummaries(0, 0);
            QKStatement general;
            if (!summaries || !readGeneral("SELECT selectedSummary FROM general", general))
                return false;
            const Identity selected = identityAtIndex(*summaries, general.columnInt(0));
            // The statement still stands on a row of general. It is finalized before that table is
            // updated, and it must be gone before the rebuild below, because SQLite won't drop a
            // table that a statement is still reading.
            general.finalize();
            if (!storeIdentity("UPDATE general SET selectedSummaryCreator=?,selectedSummaryNumber=?", selected))
                return false;
        }
        // These two outlive the block because the selection of the sub-account depends on which
        // account was selected.
        Identity account;
        int64_t selectedAccount = 0;
        {
            QKStatement general;
            if (!readGeneral("SELECT selectedAccount,accountsOrder FROM general", general))
                return false;
            // NULL becomes -1, which means that no single account is selected; the identity stored
            // is then a null one.
            selectedAccount = general.columnIsNull(0) ? -1 : general.columnInt(0);
            account = identityInOrderAtIndex(splitOrder(general.columnText(1)), selectedAccount);
            general.finalize();
            if (!storeIdentity("UPDATE general SET selectedAccountCreator=?,selectedAccountNumber=?", account))
                return false;
        }
        {
            QStringList order;
            int64_t index = -1;
            QKStatement general;
            // The position counts in a different list depending on the account. Without one it
            // refers to the document's own smart folders; with one it refers to the account's
            // smart folders followed by its folders. With two smart folders and three folders,
            // position 3 is the second folder.
            if (selectedAccount < 0) {
                if (!readGeneral("SELECT selectedSubAccount,smartFoldersOrder FROM general", general))
                    return false;
                index = general.columnIsNull(0) ? -1 : general.columnInt(0);
                order = splitOrder(general.columnText(1));
            } else {
                QKStatement orders(
                    m_db, "SELECT smartFoldersOrder,foldersOrder FROM accounts WHERE creator=? AND number=?");
                if (!orders.isValid() || !orders.bindInt(1, account.creator) || !orders.bindInt(2, account.number))
                    return false;
                const int result = orders.step();
                if (result == SQLITE_ROW) {
                    order = splitOrder(orders.columnText(0)) + splitOrder(orders.columnText(1));
                } else if (result != SQLITE_DONE) {
                    // Finding no such account isn't a failure: the order stays empty and the
                    // selection becomes a null identity. Only a real error ends the step.
                    return false;
                }
                if (!readGeneral("SELECT selectedSubAccount FROM general", general))
                    return false;
                index = general.columnIsNull(0) ? -1 : general.columnInt(0);
            }
            general.finalize();
            if (!storeIdentity("UPDATE general SET selectedSubAccountCreator=?,selectedSubAccountNumber=?",
                    identityInOrderAtIndex(order, index)))
                return false;
        }
        // Must run before the rebuild, which leaves out the selectedSummary column it reads.
        if (!storeSelectedSummariesOfAccounts())
            return false;

        const auto* general = LGRDocumentSchema::tableNamed(QStringLiteral("general"));
        const QString generalColumns = general->columnNames().join(QLatin1Char(','));
        const auto accounts = accountColumnsOfStep22();
        // Each table is renamed, declared anew, filled by column name and the renamed one dropped.
        // For general the full current column list is used, so every column the schema declares
        // for it must exist by the end of this step; if a later step were to add one, the SELECT
        // here would fail. For accounts the flags of step 24 are already cut from the list.
        return exec("ALTER TABLE general RENAME TO generalTemp") && exec(utf8(general->createStatement()))
            && exec(utf8(QStringLiteral("INSERT INTO general (%1) SELECT %1 FROM generalTemp").arg(generalColumns)))
            && exec("DROP TABLE generalTemp") && exec("ALTER TABLE accounts RENAME TO accountsTemp")
            && exec(utf8(createStatement(QStringLiteral("accounts"), accounts)))
            && exec(
                utf8(QStringLiteral("INSERT INTO accounts (%1) SELECT %1 FROM accountsTemp").arg(columnList(accounts))))
            && exec("DROP TABLE accountsTemp");
    }

    // Applies the offset of step 22 to the folder identities inside each account's foldersOrder
    // text: "3-12,x" becomes "3-1000012,x". Items that aren't identities are kept, so positions in
    // the list stay valid, and a NULL order stays NULL.
    bool renumberFolderOrders()
    {
        // The new texts are gathered first and written once the query has ended, so the table
        // isn't changed while it is being read.
        QList<std::pair<int64_t, QString>> updates;
        {
            QKStatement rows(m_db, "SELECT rowid,foldersOrder FROM accounts");
            if (!rows.isValid())
                return false;
            int result;
            while ((result = rows.step()) == SQLITE_ROW) {
                if (rows.columnIsNull(1))
                    continue;
                QStringList items = splitOrder(rows.columnText(1));
                for (QString& item : items) {
                    if (const auto identity = parseIdentity(item))
                        item = QStringLiteral("%1-%2").arg(identity->creator).arg(identity->number + 1000000);
                }
                updates.append({ rows.columnInt(0), items.join(QLatin1Char(',')) });
            }
            if (result != SQLITE_DONE)
                return false;
        }
        QKStatement update(m_db, "UPDATE accounts SET foldersOrder=? WHERE rowid=?");
        if (!update.isValid())
            return false;
        for (const auto& [rowid, order] : updates) {
            update.reset();
            if (!update.bindText(1, order) || !update.bindInt(2, rowid) || !update.stepDone())
                return false;
        }
        return true;
    }

    // Does for each account what step 22 does for the document: the position in its sorted summary
    // list becomes an identity. The accounts are read into a list first, because each one needs a
    // query of its own.
    bool storeSelectedSummariesOfAccounts()
    {
        struct Row {
            Identity account;
            int64_t index;
        };
        QList<Row> accounts;
        {
            QKStatement rows(m_db, "SELECT creator,number,selectedSummary FROM accounts");
            if (!rows.isValid())
                return false;
            int result;
            while ((result = rows.step()) == SQLITE_ROW) {
                // A NULL selection is kept as -1, which identityAtIndex answers with a null
                // identity; read as a plain integer it would be 0 and select the first summary.
                accounts.append({ Identity { rows.columnInt(0), rows.columnInt(1) },
                    rows.columnIsNull(2) ? -1 : rows.columnInt(2) });
            }
            if (result != SQLITE_DONE)
                return false;
        }
        QKStatement update(
            m_db, "UPDATE accounts SET selectedSummaryCreator=?,selectedSummaryNumber=? WHERE creator=? AND number=?");
        if (!update.isValid())
            return false;
        for (const Row& row : accounts) {
            const auto summaries = sortedSummaries(row.account.creator, row.account.number);
            if (!summaries)
                return false;
            const Identity selected = identityAtIndex(*summaries, row.index);
            update.reset();
            if (!update.bindInt(1, selected.creator) || !update.bindInt(2, selected.number)
                || !update.bindInt(3, row.account.creator) || !update.bindInt(4, row.account.number)
                || !update.stepDone())
                return false;
        }
        return true;
    }

    // Loads the currency of each account into a table in memory once, so that the many entries and
    // schedules can be compared without a query for each. Accounts without a currency are left
    // out, and their absence is what the comparison below tests for.
    bool fillExchangedAmounts()
    {
        QHash<std::pair<int64_t, int64_t>, QString> currencies;
        {
            QKStatement rows(m_db, "SELECT creator,number,currency FROM accounts");
            if (!rows.isValid())
                return false;
            int result;
            while ((result = rows.step()) == SQLITE_ROW) {
                if (!rows.columnIsNull(2))
                    currencies.insert({ rows.columnInt(0), rows.columnInt(1) }, rows.columnText(2));
            }
            if (result != SQLITE_DONE)
                return false;
        }
        return fillExchangedAmountsOf("entries", "splitlineitems", currencies)
            && fillExchangedAmountsOf("schedules", "schedulesplitlineitems", currencies);
    }

    // Goes through entries or schedules and copies the amount into the exchanged amount wherever
    // no conversion between currencies is known to be involved. The split lines of the same row
    // are treated alike.
    bool fillExchangedAmountsOf(
        const char* table, const char* splitTable, const QHash<std::pair<int64_t, int64_t>, QString>& currencies)
    {
        // The SQL text is a temporary that lives until the end of this declaration, so the
        // statement has to be prepared within the constructor call, as it is.
        QKStatement rows(m_db,
            utf8(QStringLiteral("SELECT rowid,amount,entryFlags,creator,number,accountCreator,accountNumber,"
                                "linkedAccountCreator,linkedAccountNumber FROM %1")
                     .arg(QLatin1String(table)))
                .constData());
        QKStatement update(m_db,
            utf8(QStringLiteral("UPDATE %1 SET linkedExchangedAmount=? WHERE rowid=?").arg(QLatin1String(table)))
                .constData());
        QKStatement splits(m_db,
            utf8(QStringLiteral("UPDATE %1 SET exchangedAmount=amount WHERE entryCreator=? AND entryNumber=?")
                     .arg(QLatin1String(splitTable)))
                .constData());
        if (!rows.isValid() || !update.isValid() || !splits.isValid())
            return false;
        int result;
        while ((result = rows.step()) == SQLITE_ROW) {
            const bool transfer = (rows.columnInt(2) & 0x4) != 0;
            const std::pair<int64_t, int64_t> account { rows.columnInt(5), rows.columnInt(6) };
            const std::pair<int64_t, int64_t> linked { rows.columnInt(7), rows.columnInt(8) };
            // Only a transfer between two known accounts with different currencies is skipped,
            // because there the amount in the linked currency can't be taken from this one. Two
            // accounts in USD are copied, USD to EUR is skipped, and if either currency is unknown
            // the amount is copied.
            if (transfer && account.first != kNullCreator && linked.first != kNullCreator
                && currencies.contains(account) && currencies.contains(linked)
                && currencies.value(account) != currencies.value(linked))
                continue;
            update.reset();
            splits.reset();
            // Binding the column's value as it is keeps its storage class: an integer amount stays
            // an integer and NULL stays NULL, which going through a double would not ensure.
            if (sqlite3_bind_value(update, 1, sqlite3_column_value(rows, 1)) != SQLITE_OK
                || !update.bindInt(2, rows.columnInt(0)) || !update.stepDone() || !splits.bindInt(1, rows.columnInt(3))
                || !splits.bindInt(2, rows.columnInt(4)) || !splits.stepDone())
                return false;
        }
        return result == SQLITE_DONE;
    }

    // The storage class the receiving column expects, not the one the value was found with.
    enum class As { Integer, Double, Blob };

    // Moves a value into another column with the storage class that column expects; NULL stays NULL.
    static bool bindMoved(QKStatement& statement, int index, const QKStatement& row, int column, As as)
    {
        // NULL is tested first because SQLite reads it as 0 or as an empty blob, and a missing
        // value would turn into a real one.
        if (row.columnIsNull(column))
            return statement.bindNull(index);
        switch (as) {
        case As::Integer:
            return statement.bindInt(index, row.columnInt(column));
        case As::Double:
            return statement.bindDouble(index, row.columnDouble(column));
        case As::Blob:
            return statement.bindBlob(index, row.columnBlob(column));
        }
        return false;
    }

    // Puts back rows whose values stand one column too far to the front. Each value moves to the
    // next column in the list, and the modified dates, whose true values can't be recovered this
    // way, are set to the time of the upgrade. A repaired row no longer meets the condition it was
    // found by, so it isn't shifted twice.
    bool repairRowsOneColumnOff()
    {
        const double now = LWClock::timeIntervalSinceReferenceDate();
        {
            // The shift is recognized by the null creator standing in userModifiedDate, one place
            // before checkAddressCreator where it belongs.
            QKStatement rows(m_db,
                "SELECT checkAddressCreator,checkAddressNumber,createdDate,importIdentificationDataVersion,"
                "importIdentificationDataImportedDate,importIdentificationDataOriginalDate,"
                "importIdentificationDataOriginalAmount,rowid FROM entries WHERE userModifiedDate=0x7FFFFFFF");
            QKStatement update(m_db,
                "UPDATE entries SET modifiedDate=?,userModifiedDate=?,checkAddressCreator=?,checkAddressNumber=?,"
                "createdDate=?,importIdentificationDataVersion=?,importIdentificationDataImportedDate=?,"
                "importIdentificationDataOriginalDate=?,importIdentificationDataOriginalAmount=?,"
                "importIdentificationDataOriginalDataHash=? WHERE rowid=?");
            if (!rows.isValid() || !update.isValid())
                return false;
            // One entry for each of the parameters 4 to 10, describing the target column. The
            // first value read, from checkAddressCreator, goes to checkAddressNumber as an
            // integer; the last, from importIdentificationDataOriginalAmount, goes to the data
            // hash as a blob.
            static const As kinds[]
                = { As::Integer, As::Double, As::Integer, As::Integer, As::Integer, As::Double, As::Blob };
            int result;
            while ((result = rows.step()) == SQLITE_ROW) {
                update.reset();
                bool ok = update.bindDouble(1, now) && update.bindDouble(2, now) && update.bindInt(3, kNullCreator);
                for (int i = 0; i < 7 && ok; ++i)
                    ok = bindMoved(update, 4 + i, rows, i, kinds[i]);
                if (!ok || !update.bindInt(11, rows.columnInt(7)) || !update.stepDone())
                    return false;
            }
            if (result != SQLITE_DONE)
                return false;
        }
        // In schedules the value that slipped into userModifiedDate is a repeatIntervalType, a
        // small number where a date would be a large count of seconds. With 3 there and 1 in
        // repeatIntervalType, the repair gives repeatIntervalType 3 and repeatInterval 1. A NULL
        // userModifiedDate doesn't satisfy the comparison, so such rows are left alone.
        QKStatement rows(m_db,
            "SELECT userModifiedDate,repeatIntervalType,repeatInterval,customIntervalType,customIntervalQualifier,"
            "customIntervalData,repeatUntilType,repeatUntil,rowid FROM schedules WHERE userModifiedDate < 25 AND "
            "alternateDayStyle IS NULL");
        QKStatement update(m_db,
            "UPDATE schedules SET modifiedDate=?,userModifiedDate=?,repeatIntervalType=?,repeatInterval=?,"
            "customIntervalType=?,customIntervalQualifier=?,customIntervalData=?,repeatUntilType=?,repeatUntil=?,"
            "alternateDayStyle=? WHERE rowid=?");
        if (!rows.isValid() || !update.isValid())
            return false;
        int result;
        while ((result = rows.step()) == SQLITE_ROW) {
            update.reset();
            bool ok = update.bindDouble(1, now) && update.bindDouble(2, now);
            for (int i = 0; i < 8 && ok; ++i)
                ok = bindMoved(update, 3 + i, rows, i, As::Integer);
            if (!ok || !update.bindInt(11, rows.columnInt(8)) || !update.stepDone())
                return false;
        }
        return result == SQLITE_DONE;
    }

    // Borrowed from upgradeCopy, which closes it after the last call on this object.
    sqlite3* m_db;
    // Set by step 13, so it is true for documents that start at version 13 or older.
    bool m_vacuum = false;
};

// SQLite won't close a connection that still has statements, so leftovers are finalized first. No
// QKStatement on this connection may be alive at this point, or it would finalize its statement a
// second time. The caller's pointer is cleared.
void closeConnection(sqlite3*& db)
{
    if (!db)
        return;
    while (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(statement);
    QKsqlite3_close(db);
    db = nullptr;
}

// Runs the steps on the copy; true when the copy is complete at the current version and closed.
bool upgradeCopy(const QString& copy, int32_t version, const QString& shownPath)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(copy, &db, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return false;
    Upgrader upgrader(db);
    bool ok = false;
    {
        // One savepoint holds the steps, the check and the stamp, so a copy is either complete or
        // unchanged. The block ends it before the VACUUM.
        QKSavepoint savepoint(db, "upgradeDatabase");
        ok = savepoint.isOpen() && upgrader.runStepsFrom(version) && upgrader.completeAndCheckSchema(shownPath)
            && upgrader.stamp(shownPath);
        // The result of finishing replaces ok: steps that succeeded but couldn't be made permanent
        // count as a failure.
        ok = savepoint.finish(ok);
    }
    if (ok && upgrader.ranVacuumStep())
        ok = QKsqlite3_exec_andAddError(db, "VACUUM") == SQLITE_OK;
    if (!ok) {
        closeConnection(db);
        return false;
    }
    // The result of closing counts too, because the caller moves the file into the document's
    // place next.
    return QKsqlite3_close_andAddError(db) == SQLITE_OK;
}

// Copies the database's content through SQLite itself, so that what a write-ahead log holds comes along and the
// copy is one consistent state of the file.
bool copyDatabase(const QString& source, const QString& destination)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool ok = QKsqlite3_openUntrusted_andAddError(source, &from, SQLITE_OPEN_READONLY) == SQLITE_OK
        && QKsqlite3_openUntrusted_andAddError(
               destination, &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE)
            == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        // With -1 the remaining pages are copied in a single step. A busy or locked source gives
        // another result than SQLITE_DONE and is a failure; it isn't tried again.
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (backup)
            sqlite3_backup_finish(backup);
        // The backup reports its errors on the destination connection, and finishing it sets them
        // there, so the message is read from that connection and after the finish.
        if (!ok) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                QKErrorController::detailsForCopyItemAt(source, destination, QString::fromUtf8(sqlite3_errmsg(to))));
        }
        // The backup copies the header page too, and with it a write-ahead setting of the source.
        // Switching to a rollback journal keeps the copy in one file, so the rename can't leave
        // part of the content behind in a separate log.
        ok = ok && QKsqlite3_exec_andAddError(to, "PRAGMA journal_mode=DELETE") == SQLITE_OK;
    }
    if (from)
        QKsqlite3_close(from);
    if (to && QKsqlite3_close_andAddError(to) != SQLITE_OK)
        ok = false;
    // The copy will take the document's name, so it is given the document's permissions.
    if (ok)
        QFile::setPermissions(destination, QFile::permissions(source));
    return ok;
}

} // namespace

namespace LGRDatabaseUpgrade {

// Returns the schema changes that belong to the step from this version, without running them. A
// version with no case of its own gets an empty list, either because it has no such changes or
// because its step works them out in code.
QStringList schemaStatementsOfStep(int32_t fromVersion)
{
    // Makes one statement per column, as SQLite adds a single column with each ALTER TABLE. The
    // type text may carry a DEFAULT, which rows already in the table then show; without one they
    // read NULL.
    auto addColumns = [](const char* table, const char* type, std::initializer_list<const char*> columns) {
        QStringList statements;
        for (const char* column : columns)
            statements.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(QLatin1String(table), QLatin1String(column), QLatin1String(type)));
        return statements;
    };
    switch (fromVersion) {
    case 9:
        return { QStringLiteral("ALTER TABLE summaries ADD COLUMN modifiedDate double"),
            QStringLiteral("ALTER TABLE types ADD COLUMN modifiedDate double") };
    case 10: {
        QStringList statements;
        for (const QString& table : removalTablesOfStep10())
            statements.append(
                QStringLiteral("CREATE TABLE %1 (creator integer,number integer,removedDate double)").arg(table));
        return statements;
    }
    case 11:
        return { QStringLiteral("ALTER TABLE general ADD COLUMN databaseChecksum text") };
    case 15:
        return { QStringLiteral("ALTER TABLE accounts ADD COLUMN checkPrintingTemplateID text") };
    case 16:
        // The three tables are declared as the current schema has them, not in an older shape. A
        // later step that adds a column to one of them would find it already present in documents
        // that came through here.
        return addColumns("general", "integer", { "checkAddressCounter" })
            + addColumns("entries", "integer", { "checkAddressCreator", "checkAddressNumber" })
            + QStringList { createStatementOf(QStringLiteral("checkaddresses")),
                  createStatementOf(QStringLiteral("checktos")),
                  createStatementOf(QStringLiteral("removedcheckaddresses")) };
    case 17:
        return { QStringLiteral("ALTER TABLE entries ADD COLUMN createdDate double") };
    case 19:
        return QStringList { QStringLiteral(
                                 "ALTER TABLE entries ADD COLUMN importIdentificationDataVersion INTEGER DEFAULT 0"),
            QStringLiteral("ALTER TABLE entries ADD COLUMN importIdentificationDataImportedDate INTEGER"),
            QStringLiteral("ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalDate INTEGER"),
            QStringLiteral("ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalAmount DOUBLE"),
            QStringLiteral(
                "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalDataHash BLOB DEFAULT NULL") }
        + addColumns("accounts", "INTEGER DEFAULT 1", { "OFXImport_FindDuplicates" })
            + addColumns("accounts", "INTEGER DEFAULT 0", { "OFXImport_FindDuplicatesStyle" })
            + addColumns("accounts", "INTEGER DEFAULT 1", { "QIFImport_FindDuplicates" })
            + addColumns("accounts", "INTEGER DEFAULT 0", { "QIFImport_FindDuplicatesStyle" })
            + addColumns("accounts", "INTEGER DEFAULT 1", { "textImportFindDuplicates" })
            + addColumns("accounts", "INTEGER DEFAULT 0", { "textImportFindDuplicatesStyle" });
    case 20:
        return addColumns("accounts", "INTEGER DEFAULT 0",
            { "OFXImport_FindDuplicatesCompareTo", "QIFImport_FindDuplicatesCompareTo",
                "textImportFindDuplicatesCompareTo" });
    case 22:
        return addColumns("general", "integer",
                   { "selectedSummaryCreator", "selectedSummaryNumber", "selectedAccountCreator",
                       "selectedAccountNumber", "selectedSubAccountCreator", "selectedSubAccountNumber" })
            + addColumns("accounts", "integer", { "selectedSummaryCreator", "selectedSummaryNumber" });
    // The same list for both versions; runStepsFrom makes sure that a document gets it once. The
    // three account flags have to match the three columns that accountColumnsOfStep22 cuts off.
    case 24:
    case 25:
        return addColumns("accounts", "integer", { "hidden", "excludedFromAllAccounts", "schedulesDisabled" })
            + addColumns("summaries", "integer", { "subtotalChartStyle" });
    case 26:
        return addColumns("entries", "double", { "userModifiedDate" })
            + addColumns("schedules", "double", { "userModifiedDate" });
    default:
        return {};
    }
}

bool handleWillBeUpgradedByLedgerwick(int32_t version, LGRDocumentUserInterface* userInterface)
{
    // Nothing needs updating at the current version or above, so the answer is yes without a
    // question.
    if (version > LGRDocumentSchema::dataVersion - 1)
        return true;
    QKLog(QStringLiteral("Asking if it's OK to update from version %1.").arg(version));
    // With nobody to ask, the answer is no, and the caller treats it as a refusal, not as an
    // error.
    if (!userInterface)
        return false;
    LGRDocumentAlert alert;
    alert.statement = upgradeWord("This document needs to be updated to work with this version of %1.")
                          .arg(LWBundle::executableName());
    alert.message = upgradeWord("Click the <strong>Update</strong> button to safely update the document, or click the "
                                "<strong>Cancel</strong> button to close the document without making any changes.");
    alert.messageIsHTML = true;
    alert.buttons = { upgradeWord("Update"), upgradeWord("Cancel") };
    alert.escapeButton = 1;
    // The result is the index in the button list, so only Update, at 0, agrees. Changing the order
    // of the buttons means changing this test and escapeButton, which points to Cancel.
    return userInterface->runModalAlert(alert) == 0;
}

namespace {

// The upgrade itself, inside the caller's error scope; declined tells a refusal by the user from a failure.
bool upgradeInScope(const QString& path, bool askBeforeUpgrading, LGRDocumentUserInterface* userInterface,
    const BackupBeforeUpgrading& backup, bool& declined)
{
    const std::optional<int64_t> found = LGRDatabaseOpening::dataVersionAtPath(path);
    if (!found) {
        addUpgradeError(upgradeWord("The data version of the database can't be read."), path);
        return false;
    }
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Found version %1").arg(*found));
    // The comparisons use the 64-bit value as read. Narrowed first, 4294967305 would turn into 9
    // and a newer document would pass for a very old one.
    if (*found > LGRDocumentSchema::dataVersion) {
        addUpgradeError(upgradeWord("The database was written by a newer version of %1 (data version %2).")
                            .arg(LWBundle::executableName())
                            .arg(*found),
            path);
        return false;
    }
    // An up-to-date document succeeds at once, with no question, backup or copy.
    if (*found == LGRDocumentSchema::dataVersion)
        return true;
    if (*found < LGRDatabaseUpgrade::oldestUpgradableDataVersion) {
        addUpgradeError(upgradeWord("The database's data version, %1, is too old to be updated by this version of %2.")
                            .arg(*found)
                            .arg(LWBundle::executableName()),
            path);
        return false;
    }
    // By now the value lies between the oldest supported version and the current one, so the cast
    // loses nothing.
    const int32_t version = static_cast<int32_t>(*found);
    if (askBeforeUpgrading && !handleWillBeUpgradedByLedgerwick(version, userInterface)) {
        declined = true;
        return false;
    }
    // The callback may be empty. It runs only after the user has agreed and before the copy is
    // made, so a refused upgrade leaves no backup behind.
    if (backup)
        backup(path, version);
    QKLog(QStringLiteral("Updating database from version %1 to version %2.")
              .arg(version)
              .arg(LGRDocumentSchema::dataVersion));

    // The copy lives beside the file so that the final rename stays on one volume.
    const QFileInfo info(path);
    // For "Accounts.db" this gives ".Accounts.db.upgrade-" and a random UUID in the same folder.
    // The leading dot hides it on Unix systems, and the UUID keeps it apart from what an
    // interrupted upgrade may have left.
    const QString copy = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".upgrade-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!copyDatabase(path, copy)) {
        QFile::remove(copy);
        return false;
    }
    // The repair works on the copy and before the steps, so it doesn't touch the document and the
    // steps start from its result. Whether the upgrade succeeds is decided by the steps and the
    // schema check.
    LGRDatabaseRepairOptions options;
    options.optionalTables = LGRDocumentSchema::optionalTableNames();
    LGRRepairDatabase(copy, options);
    if (upgradeCopy(copy, version, path)) {
        // The copy is closed by now. On POSIX systems rename replaces the target in one go, so the
        // path leads either to the old database or to the finished new one.
        if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
        // errno is read before other calls can overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
            QKErrorController::detailsForCopyItemAt(copy, path, reason));
    }
    // Reached when the steps failed as well as when the rename did. The document hasn't been
    // changed in either case, so removing the copy and a journal it may have is enough.
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    return false;
}

} // namespace

// The entry point that can ask and that shows errors. It returns false for a refusal as well as
// for a failure; the difference is that only a failure is displayed.
bool upgradeAskBeforeUpgrading(const QString& path, bool askBeforeUpgrading, LGRDocumentUserInterface* userInterface,
    const BackupBeforeUpgrading& backup)
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Upgrading database at %1").arg(path));
    bool ok = false;
    bool declined = false;
    {
        QKInvisibleErrorScope invisible;
        const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("upgradingDatabase"));
        ok = upgradeInScope(path, askBeforeUpgrading, userInterface, backup, declined);
        // Closing the question with Cancel isn't an error, so what was collected up to then is
        // dropped before the scope ends.
        if (!ok && declined)
            QKErrors::removeAllErrors();
        QKErrors::endErrorScope(scope);
    }
    if (!ok) {
        // The errors are shown after the block above, once the invisible scope object has been
        // destroyed.
        if (!declined && QKErrors::hasActualErrors())
            QKErrors::displayErrorsForParentWindow(nullptr);
        return false;
    }
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("No issues upgrading database at %1").arg(path));
    return true;
}

// Upgrades with no question, no user interface and no backup. As it doesn't ask, declined stays
// false, and a false result means a failure. It displays nothing itself.
bool upgradeWithoutAsking(const QString& path)
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Upgrading database at %1").arg(path));
    QKInvisibleErrorScope invisible;
    QKErrors::beginErrorScopeDetails(QStringLiteral("upgradingDatabase"));
    bool declined = false;
    return upgradeInScope(path, false, nullptr, {}, declined);
}

} // namespace LGRDatabaseUpgrade
