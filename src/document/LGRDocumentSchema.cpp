/*
 * Holds the layout of the document database as data and works from that one list: it creates new
 * databases, looks up names and finds what an existing database lacks. The private builders
 * assemble the tables and indexes once, and the lists behind tables() and indexes() then serve the
 * other functions unchanged. Creation runs from createDatabaseAtPath through createInSQLite3 to
 * execAll, which makes tables, then indexes, then the single row of "general". The checks go the
 * other way, reading sqlite_master and comparing it with the same list. A column added to a
 * builder therefore changes new databases and the completeness check together.
 */
#include "document/LGRDocumentSchema.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "foundation/UIID.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using Column = LGRDocumentSchemaColumn;
using Table = LGRDocumentSchemaTable;

// Lower-case types are the ones only a new database declares; upper-case ones are what older versions declared when
// they added the column, kept so that upgraded and new databases read alike.
const QString kInteger = QStringLiteral("integer");
const QString kDouble = QStringLiteral("double");
const QString kText = QStringLiteral("text");
const QString kBlob = QStringLiteral("blob");

// Gives a run of neighbouring columns the same declared type, in the order of the names. The names
// are read as Latin-1, so they must stay plain ASCII to match what SQLite stores.
QList<Column> columnsOfType(const QString& type, std::initializer_list<const char*> names)
{
    QList<Column> columns;
    for (const char* name : names)
        columns.append({ QString::fromLatin1(name), type });
    return columns;
}

// Joins the groups end to end, and that order becomes the column order of the CREATE TABLE
// statement. A group of three columns followed by a group of one gives four columns, the single
// one last. removalTableOf is left unset here; the builders of removal tables fill it in
// afterwards.
Table table(const char* name, std::initializer_list<QList<Column>> groups)
{
    Table t;
    t.name = QString::fromLatin1(name);
    for (const auto& group : groups)
        t.columns.append(group);
    return t;
}

Table generalTable()
{
    // SQLite reads type names without regard to case, so this spelling and the lower-case kInteger
    // give a column the same affinity. The difference shows only in the stored schema text.
    const QString integer = QStringLiteral("INTEGER");
    return table("general",
        {
            { { "creator", "BINARY" }, { "currency", "VARCHAR(16)" }, { "password", "BLOB" } },
            columnsOfType(integer, { "allAccountsFilterType" }),
            { { "allAccountsFilterData", "VARCHAR(64)" } },
            columnsOfType(integer,
                { "allAccountsResolvedFilterType", "allAccountsTaxDeductibleFilterType",
                    "allAccountsReconciledFilterType", "allAccountsDateFilterType", "allAccountsDateFilterStartDate",
                    "allAccountsDateFilterEndDate" }),
            { { "appVersion", "VARCHAR(16)" }, { "dataVersion", "INTEGER" }, { "accountsOrder", "VARCHAR(256)" },
                { "smartFoldersOrder", "VARCHAR(256)" } },
            columnsOfType(
                integer, { "creatorCreatedInode", "creatorCreatedTimeSeconds", "creatorCreatedTimeNanoseconds" }),
            { { "creatorCreatedVolumeID", "BINARY" }, { "printInfo", "BINARY" }, { "documentID", "TEXT" },
                { "modifiedDate", "DOUBLE" }, { "databaseChecksum", "TEXT" } },
            columnsOfType(integer,
                { "selectedSummaryCreator", "selectedSummaryNumber", "selectedAccountCreator", "selectedAccountNumber",
                    "selectedSubAccountCreator", "selectedSubAccountNumber" }),
        });
}

// "name" is declared NOT NULL with a NULL default, so an insert that leaves it out fails, while
// one that leaves out "number" gets 0 and one that leaves out "version" gets 1. The three
// FindDuplicates columns default to 1 and the related Style and CompareTo columns to 0; most of
// the others are NULL when an insert does not name them.
Table accountsTable()
{
    const QString integer = QStringLiteral("INTEGER");
    const QString integerNull = QStringLiteral("INTEGER DEFAULT NULL");
    const QString varchar64 = QStringLiteral("VARCHAR(64)");
    const QString varchar4 = QStringLiteral("VARCHAR(4)");
    const QString dbl = QStringLiteral("DOUBLE");
    return table("accounts",
        {
            { { "name", "VARCHAR(64) NOT NULL DEFAULT NULL" }, { "creator", "INTEGER" },
                { "number", "INTEGER NOT NULL DEFAULT 0" }, { "version", "SMALLINT NOT NULL DEFAULT 1" },
                { "icon", "BLOB" }, { "highResolutionIcon", "BLOB" }, { "balance", dbl }, { "startingBalance", dbl },
                { "currency", "VARCHAR(16)" }, { "startingCheckNumber", integer },
                { "password", "BLOB DEFAULT NULL" } },
            columnsOfType(integerNull,
                { "descriptionsStyle", "descriptionsSomeSelectionCount", "toFromStyle", "toFromSomeSelectionCount" }),
            { { "entryFilterType", integer }, { "entryFilterData", varchar64 } },
            columnsOfType(integer,
                { "entryResolvedFilterType", "entryTaxDeductibleFilterType", "entryReconciledFilterType",
                    "entryDateFilterType", "entryDateFilterStartDate", "entryDateFilterEndDate" }),
            { { "reconcileFilterType", integer }, { "reconcileFilterData", varchar64 } },
            columnsOfType(integer,
                { "reconcileResolvedFilterType", "reconcileTaxDeductibleFilterType", "reconcileReconciledFilterType",
                    "reconcileDateFilterType", "reconcileDateFilterStartDate", "reconcileDateFilterEndDate" }),
            columnsOfType(integer,
                { "OFXImportZeroAmountsAsDeposits", "OFXImport_SwapOptions_Name", "OFXImport_SwapOptions_Payee",
                    "OFXImport_SwapOptions_Memo", "OFXImport_SwapOptions_TransactionType",
                    "OFXImport_SwapOptions_ReferenceNumber", "QIFImportEncoding", "QIFImportDateFormat" }),
            columnsOfType(varchar4, { "QIFImportDecimalSeparator", "QIFImportThousandsSeparator" }),
            columnsOfType(integer,
                { "QIFImportZeroAmountsAsDeposits", "QIFImportAllCategories", "QIFImportSplitLineItems",
                    "QIFImport_SwapOptions_ToFrom", "QIFImport_SwapOptions_Category",
                    "QIFImport_SwapOptions_Description", "textImportEncoding" }),
            { { "textImportDataLayout", "TEXT DEFAULT NULL" } },
            columnsOfType(integer, { "textImportSkipFirstRows", "textImportDataFormat", "textImportDateFormat" }),
            columnsOfType(varchar4, { "textImportDecimalSeparator", "textImportThousandsSeparator" }),
            columnsOfType(integer, { "textImportZeroAmountsAsDeposits", "textImportEntryKindRuleEnabled" }),
            { { "textImportEntryKindRuleFieldName", "TEXT" }, { "textImportEntryKindRuleFieldIndex", integer },
                { "textImportEntryKindRuleValue", "TEXT" } },
            columnsOfType(integer,
                { "textExportExportType", "textExportEncoding", "lastFromAccountCreator", "lastFromAccountNumber",
                    "lastToAccountCreator", "lastToAccountNumber" }),
            { { "statementBalance", dbl } },
            columnsOfType(integer,
                { "defaultDepositTypeCreator", "defaultDepositTypeNumber", "defaultDebitTypeCreator",
                    "defaultDebitTypeNumber" }),
            { { "foldersOrder", "VARCHAR(256) DEFAULT NULL" }, { "smartFoldersOrder", "VARCHAR(256) DEFAULT NULL" },
                { "modifiedDate", dbl }, { "reconciledDate", integer }, { "reconciledBalance", dbl },
                { "checkPrintingTemplateID", "TEXT" } },
            columnsOfType(QStringLiteral("INTEGER DEFAULT 1"),
                { "OFXImport_FindDuplicates", "QIFImport_FindDuplicates", "textImportFindDuplicates" }),
            columnsOfType(QStringLiteral("INTEGER DEFAULT 0"),
                { "OFXImport_FindDuplicatesStyle", "QIFImport_FindDuplicatesStyle", "textImportFindDuplicatesStyle",
                    "OFXImport_FindDuplicatesCompareTo", "QIFImport_FindDuplicatesCompareTo",
                    "textImportFindDuplicatesCompareTo" }),
            columnsOfType(integer, { "selectedSummaryCreator", "selectedSummaryNumber" }),
            columnsOfType(kInteger, { "hidden", "excludedFromAllAccounts", "schedulesDisabled" }),
        });
}

// Shared by "splitlineitems" and "schedulesplitlineitems", so a change here alters both. The
// owning record is named by entryCreator and entryNumber in both tables, and the indexes on both
// are written with those names, so renaming one here also means changing makeIndexes.
QList<Column> splitLineColumns()
{
    return {
        { "entryCreator", kInteger },
        { "entryNumber", kInteger },
        { "categoryCreator", kInteger },
        { "categoryNumber", kInteger },
        { "toFrom", kText },
        { "description", kText },
        { "amount", kDouble },
        { "exchangedAmount", kDouble },
    };
}

// The order of this list is the order in which execAll creates the tables, tableNames lists them
// and firstMissingTableOrColumn checks them. No table declares a primary key or a unique column,
// so SQLite accepts two rows with the same creator and number; keeping records unique is up to the
// code that writes them.
QList<Table> makeTables()
{
    QList<Table> tables;
    tables.append(generalTable());
    tables.append(table("creators", { { { "creator", kBlob }, { "number", kInteger } } }));
    tables.append(accountsTable());
    tables.append(table("entries",
        {
            columnsOfType(kInteger, { "accountCreator", "accountNumber", "creator", "number", "date" }),
            { { "amount", kDouble } },
            columnsOfType(kInteger,
                { "checkNumber", "entryFlags", "categoryCreator", "categoryNumber", "typeCreator", "typeNumber" }),
            columnsOfType(kText, { "description", "toFrom", "notes" }),
            columnsOfType(kInteger,
                { "scheduleCreator", "scheduleNumber", "linkedEntryCreator", "linkedEntryNumber",
                    "linkedAccountCreator", "linkedAccountNumber" }),
            { { "linkedExchangedAmount", kDouble } },
            columnsOfType(kInteger, { "folderCreator", "folderNumber" }),
            { { "modifiedDate", kDouble }, { "userModifiedDate", "DOUBLE" }, { "checkAddressCreator", "INTEGER" },
                { "checkAddressNumber", "INTEGER" }, { "createdDate", "DOUBLE" },
                { "importIdentificationDataVersion", "INTEGER DEFAULT 0" },
                { "importIdentificationDataImportedDate", "INTEGER" },
                { "importIdentificationDataOriginalDate", "INTEGER" },
                { "importIdentificationDataOriginalAmount", "DOUBLE" },
                { "importIdentificationDataOriginalDataHash", "BLOB DEFAULT NULL" } },
        }));
    tables.append(table("splitlineitems", { splitLineColumns() }));
    tables.append(table("schedules",
        {
            columnsOfType(kInteger, { "accountCreator", "accountNumber", "creator", "number", "date" }),
            { { "amount", kDouble } },
            columnsOfType(kInteger,
                { "checkNumber", "entryFlags", "categoryCreator", "categoryNumber", "typeCreator", "typeNumber" }),
            columnsOfType(kText, { "description", "toFrom", "notes" }),
            columnsOfType(kInteger, { "linkedAccountCreator", "linkedAccountNumber" }),
            { { "linkedExchangedAmount", kDouble }, { "modifiedDate", kDouble }, { "userModifiedDate", "DOUBLE" } },
            columnsOfType(kInteger,
                { "repeatIntervalType", "repeatInterval", "customIntervalType", "customIntervalQualifier",
                    "customIntervalData", "repeatUntilType", "repeatUntil", "alternateDayStyle" }),
        }));
    tables.append(table("schedulesplitlineitems", { splitLineColumns() }));
    tables.append(table("schedulecommittedentries",
        { columnsOfType(kInteger,
            { "scheduleCreator", "scheduleNumber", "entryCreator", "entryNumber", "linkedEntryCreator",
                "linkedEntryNumber", "committedDate" }) }));
    tables.append(table("types",
        { { { "accountCreator", kInteger }, { "accountNumber", kInteger }, { "name", kText }, { "creator", kInteger },
            { "number", kInteger }, { "isCheck", kInteger }, { "isDeposit", kInteger },
            { "modifiedDate", "DOUBLE" } } }));
    tables.append(table("categories",
        { { { "name", kText }, { "creator", kInteger }, { "number", kInteger }, { "modifiedDate", kDouble },
            { "parentCreator", kInteger }, { "parentNumber", kInteger } } }));
    // The loader reads the first eight columns by position: this order is binding.
    tables.append(table("currencies",
        { { { "code", kText }, { "description", kText }, { "symbol", kText }, { "symbolPrecedesAmounts", kInteger },
            { "thousandsSeparator", kText }, { "decimalSeparator", kText }, { "rate", kDouble },
            { "lastUpdate", kInteger }, { "modifiedDate", kDouble } } }));
    tables.append(table("filters",
        { { { "name", kText }, { "creator", kInteger }, { "number", kInteger }, { "accountCreator", kInteger },
            { "accountNumber", kInteger }, { "modifiedDate", kDouble } } }));
    // Conditions point to their group by conditiongroupCreator and conditiongroupNumber, and
    // groups to their filter by filterCreator and filterNumber. These are plain integers with no
    // foreign key declared, so SQLite deletes nothing along with the parent: removing a filter
    // means removing its groups and conditions explicitly.
    tables.append(table("filterconditiongroups",
        { columnsOfType(kInteger, { "filterCreator", "filterNumber", "creator", "number", "logic", "qualifier" }) }));
    tables.append(table("filterconditions",
        { columnsOfType(
              kInteger, { "conditiongroupCreator", "conditiongroupNumber", "category", "logic", "qualifier" }),
            { { "data", kText } } }));
    tables.append(table("folders",
        { { { "name", kText }, { "creator", kInteger }, { "number", kInteger }, { "accountCreator", kInteger },
            { "accountNumber", kInteger }, { "modifiedDate", kDouble } } }));
    tables.append(table("summaries",
        {
            { { "accountCreator", kInteger }, { "accountNumber", kInteger }, { "name", kText } },
            columnsOfType(kInteger,
                { "creator", "number", "dateRangeStructure", "startDate", "endDate", "showStyle", "groupEntriesStyle",
                    "showDebits", "showDeposits", "showResolved", "showTaxDeductible", "showChecks" }),
            { { "subtotalChartStyle", "INTEGER" } },
            columnsOfType(kInteger,
                { "subtotalDescriptions", "subtotalTypes", "subtotalToFroms", "subtotalCategories",
                    "subtotalPeriodStyle", "parentCategorySubtotalsIncludeSubcategorySubtotals", "filter",
                    "filterType" }),
            { { "filterData", kText }, { "modifiedDate", "DOUBLE" } },
        }));
    tables.append(table("checkaddresses",
        { { { "creator", kInteger }, { "number", kInteger }, { "address", "TEXT" }, { "checkTo", "TEXT" },
            { "modifiedDate", kDouble } } }));
    tables.append(table("checktos",
        { { { "checkTo", "TEXT" }, { "lastCheckAddressCreator", kInteger }, { "lastCheckAddressNumber", kInteger },
            { "modifiedDate", kDouble } } }));
    // Four tables of one shape, differing only in name; a column added to the braces below reaches
    // all of them.
    for (const char* name :
        { "preferreddebitdescriptions", "preferreddepositdescriptions", "preferredtos", "preferredfroms" })
        tables.append(
            table(name, { { { "name", kText }, { "accountCreator", kInteger }, { "accountNumber", kInteger } } }));
    tables.append(table("accountpreferences",
        { { { "accountCreator", kInteger }, { "accountNumber", kInteger }, { "uniqueID", kText },
            { "preferences", kBlob }, { "modifiedDate", kDouble } } }));
    tables.append(table("modifications", { { { "clientID", kText }, { "modifiedDate", kDouble } } }));
    // The document identity is text (a UUID string); declared so that it is stored and compared as text.
    tables.append(table("synceddocuments", { { { "documentID", kText }, { "syncedDate", kInteger } } }));

    // Each of these record tables gets a companion for deleted records, keyed by the same creator
    // and number. For "entries" the result is a table "removedentries" whose removalTableOf is
    // "entries". A record type added here must use creator and number as its identity.
    for (const char* recordTable : { "accounts", "categories", "checkaddresses", "entries", "filters", "folders",
             "schedules", "summaries", "types" }) {
        Table removal = table(("removed" + QByteArray(recordTable)).constData(),
            { { { "creator", kInteger }, { "number", kInteger }, { "removedDate", kDouble } } });
        // This link, not the "removed" prefix, is what removalTableName matches on; without it the
        // companion table would be created but not found from its record table.
        removal.removalTableOf = QString::fromLatin1(recordTable);
        tables.append(removal);
    }
    // Currencies have no creator and number, so their removals are recorded by code and the table
    // is built apart from the loop.
    Table removedCurrencies = table("removedcurrencies", { { { "code", kText }, { "removedDate", kDouble } } });
    removedCurrencies.removalTableOf = QStringLiteral("currencies");
    tables.append(removedCurrencies);
    return tables;
}

// The statements are written out by hand rather than derived from the table list, so a renamed
// table or column has to be changed here too, or CREATE INDEX fails and with it the creation of a
// new database. IF NOT EXISTS allows them to run again on a database that already has them. None
// is UNIQUE, so duplicate identities do not stop an index from being built. The last one adds
// committedDate, which keeps the rows of one schedule in date order within the index.
QList<LGRDocumentSchemaIndex> makeIndexes()
{
    // The identity indexes let a write of one record (an entry, its split lines, a schedule, its split lines) find
    // its rows without reading the whole table. They hold no data of their own: a database made before them, or by
    // a peer that lacks them, reads and merges the same, and every opening makes the ones that are missing.
    return {
        { QStringLiteral("entriesIdee"), QStringLiteral("entries"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS entriesIdee on entries(creator,number)") },
        { QStringLiteral("splitLineItemsEntryIdee"), QStringLiteral("splitlineitems"),
            QStringLiteral(
                "CREATE INDEX IF NOT EXISTS splitLineItemsEntryIdee on splitlineitems(entryCreator,entryNumber)") },
        { QStringLiteral("schedulesIdee"), QStringLiteral("schedules"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS schedulesIdee on schedules(creator,number)") },
        { QStringLiteral("scheduleSplitLineItemsEntryIdee"), QStringLiteral("schedulesplitlineitems"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS scheduleSplitLineItemsEntryIdee on "
                           "schedulesplitlineitems(entryCreator,entryNumber)") },
        { QStringLiteral("removedEntriesIdee"), QStringLiteral("removedentries"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS removedEntriesIdee on removedentries(creator,number)") },
        { QStringLiteral("schedulecommittedentriesScheduleIdee"), QStringLiteral("schedulecommittedentries"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS schedulecommittedentriesScheduleIdee on "
                           "schedulecommittedentries(scheduleCreator,scheduleNumber,committedDate)") },
    };
}

QString schemaWord(const char* english)
{
    return QCoreApplication::translate("LGRDocumentSchema", english);
}

// The order is required: an index needs its table, and the insert needs "general". The table
// statements have no IF NOT EXISTS, so a database that already holds one of these tables makes
// this fail. It stops at the first failure and undoes nothing itself; createInSQLite3 runs it
// inside a savepoint.
bool execAll(sqlite3* db)
{
    for (const Table& t : LGRDocumentSchema::tables()) {
        if (QKsqlite3_exec_andAddError(db, t.createStatement().toUtf8().constData()) != SQLITE_OK)
            return false;
    }
    for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes()) {
        if (QKsqlite3_exec_andAddError(db, index.createStatement.toUtf8().constData()) != SQLITE_OK)
            return false;
    }
    return LGRDocumentSchema::insertNewGeneralRowInSQLite3(db);
}

} // namespace

QStringList LGRDocumentSchemaTable::columnNames() const
{
    QStringList names;
    names.reserve(columns.size());
    for (const auto& column : columns)
        names.append(column.name);
    return names;
}

// Names and types go into the SQL unquoted, so a column called "order" or "group" would be a
// syntax error. The "removedcurrencies" table gives "CREATE TABLE removedcurrencies (code
// text,removedDate double)". Passing both values to one arg call fills the two places in a single
// pass, so a percent sign inside a value is not taken for a place marker.
QString LGRDocumentSchemaTable::createStatement() const
{
    QStringList parts;
    parts.reserve(columns.size());
    for (const auto& column : columns)
        parts.append(column.name + QLatin1Char(' ') + column.declaredType);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QLatin1Char(',')));
}

namespace LGRDocumentSchema {

// The two adjacent literals form one string, which insertNewGeneralRowInSQLite3 stores as the
// databaseChecksum of a new document.
QString databaseChecksumPlaceholder()
{
    return QStringLiteral("<orlixDatabaseChecksum>00000000000000000000</orlixDatabaseChecksum>"
                          "<orlixDatabaseChecksum>00000000000000000000</orlixDatabaseChecksum>");
}

// Built on the first call and not changed afterwards, so references and pointers into the list
// stay valid while the program runs; C++ makes that first call thread-safe. The builders use the
// type constants at the top of this file, so do not call this from the initializer of a global in
// another file, which may run before those constants exist.
const QList<LGRDocumentSchemaTable>& tables()
{
    static const QList<LGRDocumentSchemaTable> all = makeTables();
    return all;
}

const LGRDocumentSchemaTable* tableNamed(const QString& name)
{
    // The loop must take references: the returned pointer leads into the static list, whereas a
    // pointer to a copy would dangle. Case is ignored because SQLite ignores it in table names
    // too.
    for (const auto& t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QStringList tableNames()
{
    QStringList names;
    for (const auto& t : tables())
        names.append(t.name);
    return names;
}

// Answers the schema's own spelling rather than the caller's: "ENTRIES" gives "entries", and a
// name the schema does not have gives a null string. This matters wherever a name becomes part of
// SQL text, since an identifier cannot be bound as a parameter.
QString ownTableName(const QString& name)
{
    const auto* t = tableNamed(name);
    return t ? t->name : QString();
}

// A null string means that either the table or the column is unknown; the caller cannot tell
// which. With "ACCOUNTS" and "ofximport_swapoptions_name" the answer is
// "OFXImport_SwapOptions_Name".
QString ownColumnName(const QString& table, const QString& column)
{
    const auto* t = tableNamed(table);
    if (!t)
        return QString();
    for (const auto& c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.name;
    }
    return QString();
}

// Answers the record tables, not their companions, in the order the companions were added:
// "accounts" comes first and "currencies" last, which is not their order in tables().
QStringList tablesWithRemovalTables()
{
    QStringList names;
    for (const auto& t : tables()) {
        if (t.isRemovalTable())
            names.append(t.removalTableOf);
    }
    return names;
}

// The reverse lookup: "Entries" gives "removedentries". A null string means that deletions from
// the table are not recorded, as with "splitlineitems" or "creators".
QString removalTableName(const QString& table)
{
    for (const auto& t : tables()) {
        if (t.isRemovalTable() && t.removalTableOf.compare(table, Qt::CaseInsensitive) == 0)
            return t.name;
    }
    return QString();
}

const QList<LGRDocumentSchemaIndex>& indexes()
{
    static const QList<LGRDocumentSchemaIndex> all = makeIndexes();
    return all;
}

// missingTables takes these out of its strict list, then puts the first two back under a looser
// rule. Only "synceddocuments" can be absent without being reported.
QStringList optionalTableNames()
{
    return { QStringLiteral("accountpreferences"), QStringLiteral("modifications"), QStringLiteral("synceddocuments") };
}

// No value means that the database could not be read, while an empty list means that nothing is
// missing; callers must keep the two apart. At the current data version, if "types" and
// "accountpreferences" have both become views, only "types" is reported, because a view satisfies
// the looser rule but not the strict one.
std::optional<QStringList> missingTables(sqlite3* db, int64_t databaseDataVersion)
{
    QStringList present, views;
    {
        QKStatement statement(db, "SELECT name,type FROM sqlite_master WHERE type IN ('table','view')");
        if (!statement.isValid())
            return std::nullopt;
        int result;
        while ((result = statement.step()) == SQLITE_ROW)
            (statement.columnText(1) == QLatin1String("view") ? views : present).append(statement.columnText(0));
        // An error partway through, such as a damaged page, leaves the lists incomplete. Going on
        // would report tables as missing that were merely not reached.
        if (result != SQLITE_DONE)
            return std::nullopt;
    }
    QStringList kept;
    // The column layouts and the modification stamps may be given up by a repair, but a document without them
    // cannot be opened or saved: their tables are gone only when nothing of that name is left (a view standing in
    // for one is replaced by the empty table when the database is cleaned).
    QStringList keptUnlessAView;
    // The test is for equality, so a database with a higher data version gets the short list below
    // just as an older one does.
    if (databaseDataVersion == dataVersion) {
        const QStringList optional = optionalTableNames();
        for (const QString& table : tableNames())
            if (!optional.contains(table))
                kept.append(table);
        keptUnlessAView = { QStringLiteral("accountpreferences"), QStringLiteral("modifications") };
    } else {
        kept = { QStringLiteral("general"), QStringLiteral("creators"), QStringLiteral("accounts"),
            QStringLiteral("entries") };
    }
    QStringList missing;
    for (const QString& table : std::as_const(kept))
        if (!present.contains(table, Qt::CaseInsensitive))
            missing.append(table);
    for (const QString& table : std::as_const(keptUnlessAView))
        if (!present.contains(table, Qt::CaseInsensitive) && !views.contains(table, Qt::CaseInsensitive))
            missing.append(table);
    return missing;
}

// Stricter than missingTables: the optional tables count too, a view never stands in for a table,
// and each column is looked for. No value means a read failed, an empty string means complete, and
// otherwise the first gap is named, as "entries" or "entries.createdDate". Declared types, column
// order, additional columns and indexes are not compared.
std::optional<QString> firstMissingTableOrColumn(sqlite3* db)
{
    for (const LGRDocumentSchemaTable& table : tables()) {
        bool isTable = false;
        {
            QKStatement type(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
            if (!type.isValid())
                return std::nullopt;
            type.bindText(1, table.name);
            // A count without grouping yields exactly one row, even when nothing matches, so any
            // other result is an error and not an absent table.
            if (type.step() != SQLITE_ROW)
                return std::nullopt;
            isTable = type.columnInt(0) > 0;
        }
        if (!isTable)
            return table.name;
        QStringList present;
        {
            QKStatement info(db, "SELECT name FROM pragma_table_info(?)");
            if (!info.isValid())
                return std::nullopt;
            info.bindText(1, table.name);
            int result;
            while ((result = info.step()) == SQLITE_ROW)
                present.append(info.columnText(0));
            if (result != SQLITE_DONE)
                return std::nullopt;
        }
        for (const QString& column : table.columnNames())
            if (!present.contains(column, Qt::CaseInsensitive))
                return table.name + QLatin1Char('.') + column;
    }
    return QString();
}

// Fills 21 of the 29 columns of "general" by name, so their order in the table does not matter;
// the other eight, among them printInfo and the creatorCreated columns, stay NULL. It does not
// look for an existing row, so a second call adds a second one.
bool insertNewGeneralRowInSQLite3(sqlite3* db)
{
    // A new document has no identity, creator or base currency yet: the opening gives it a document identity and
    // registers its creator, and the loader falls back to the local currency while `currency` is NULL. Selections
    // name no record; the order texts are empty; there is no password (a zero-length digest).
    static const char* sql = "INSERT INTO general (password,allAccountsFilterType,allAccountsFilterData,"
                             "allAccountsResolvedFilterType,allAccountsTaxDeductibleFilterType,"
                             "allAccountsReconciledFilterType,allAccountsDateFilterType,allAccountsDateFilterStartDate,"
                             "allAccountsDateFilterEndDate,appVersion,dataVersion,accountsOrder,smartFoldersOrder,"
                             "modifiedDate,databaseChecksum,selectedSummaryCreator,selectedSummaryNumber,"
                             "selectedAccountCreator,selectedAccountNumber,selectedSubAccountCreator,"
                             "selectedSubAccountNumber) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    QKStatement statement(db, sql);
    if (!statement.isValid())
        return false;
    // The binds below must follow the column order of the SQL text, since i alone decides where a
    // value goes. After a failed bind the remaining ones are skipped and i stops advancing, which
    // does no harm because the statement is then not run.
    int i = 1;
    bool ok = statement.bindBlob(i++, QByteArray(""));
    ok = ok && statement.bindInt(i++, 0);
    ok = ok && statement.bindText(i++, QStringLiteral(""));
    // Parameters 4 to 9, from allAccountsResolvedFilterType to allAccountsDateFilterEndDate.
    for (int n = 0; n < 6; ++n)
        ok = ok && statement.bindInt(i++, 0);
    ok = ok && statement.bindText(i++, LWBundle::shortVersionString());
    // The same constant that missingTables compares with, so a new document is held to the full
    // list of tables.
    ok = ok && statement.bindInt(i++, dataVersion);
    ok = ok && statement.bindText(i++, QStringLiteral(""));
    ok = ok && statement.bindText(i++, QStringLiteral(""));
    ok = ok && statement.bindDouble(i++, 0.0);
    ok = ok && statement.bindText(i++, databaseChecksumPlaceholder());
    // Each pass binds one creator and number pair: the summary at 16 and 17, the account at 18 and
    // 19, the subaccount at 20 and 21.
    for (int n = 0; n < 3; ++n) {
        ok = ok && statement.bindInt(i++, QKNullCreator);
        ok = ok && statement.bindInt(i++, 0);
    }
    return ok && statement.stepDone();
}

// Expects a connection without the document's tables. SQLite savepoints nest, so the caller may
// already have a transaction open. A null connection answers false without adding an error.
bool createInSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    return QKWithSavepoint(db, "createInSQLite3", [db] { return execAll(db); });
}

// Builds the database under a hidden temporary name and gives it its real name only once it is
// complete and closed, so a half-made file does not appear at path. The folder must already exist.
bool createDatabaseAtPath(const QString& path)
{
    const QFileInfo target(path);
    // exists() follows symbolic links and answers false for one whose target is gone; the second
    // test catches that case, where the name is taken all the same.
    if (target.exists() || target.isSymLink()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToCreateFile"), QStringLiteral("%1:  %2").arg(schemaWord("File"), path));
        return false;
    }
    // For "/docs/Accounts.db" this is "/docs/.Accounts.db." followed by a UUID. It lies in the
    // same folder because a hard link cannot cross file systems, and the UUID keeps two creations
    // at once from sharing a file.
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray temporaryPath = QFile::encodeName(temporary);

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    bool ok = QKsqlite3_openUntrusted_andAddError(temporary, &db, flags) == SQLITE_OK;
    // With a rollback journal the closed database is a single file, so linking that one name
    // carries all of it; in WAL mode, content could still sit in a second file. This must come
    // before createInSQLite3, as the journal mode cannot be changed inside a transaction.
    ok = ok && QKsqlite3_exec_andAddError(db, "PRAGMA journal_mode=DELETE") == SQLITE_OK;
    if (ok && !createInSQLite3(db)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToConfigureNewDatabase"),
            QStringLiteral("%1:  %2").arg(schemaWord("File"), temporary));
        ok = false;
    }
    // SQLite can hand back a connection even when opening fails, so the test is on db and not on
    // ok. Closing comes before the link, and a failed close keeps the file from getting its real
    // name.
    if (db && QKsqlite3_close_andAddError(db) != SQLITE_OK)
        ok = false;
    // rename(2) would replace a file that appeared meanwhile; link(2) refuses, so nothing is overwritten.
    if (ok && ::link(temporaryPath.constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read first, before the calls that build the error message can change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToMoveFile"), QKErrorController::detailsForCopyItemAt(temporary, path, reason));
        ok = false;
    }
    // Runs on success and failure alike. After a successful link the file has two names, and this
    // takes away the temporary one, leaving the database at path; after a failure it deletes the
    // unfinished database. If opening never made a file, the call fails and its result is ignored.
    std::remove(temporaryPath.constData());
    return ok;
}

} // namespace LGRDocumentSchema
