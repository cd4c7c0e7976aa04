/*
 * Runs the database upgrade on files built at older versions in a temporary folder and checks what
 * each file holds afterwards. A test writes its file through a TestDatabase in a block of its own,
 * calls upgradeAskBeforeUpgrading, then opens the result read-only. Layouts are compared with a
 * database that LGRDocumentSchema creates fresh, moved data with values worked out by hand, and
 * refused or cancelled upgrades with a digest taken before the call. The recorded errors and the
 * clock are state that outlives a single test, so the fixture resets the errors and the test that
 * fixes the clock releases it again.
 */
#include "UpgradeFixtures.h"

#include "document/LGRDatabaseUpgrade.h"
#include "document/LGRDocumentSchema.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace lwtest;

namespace {

// Stands for "no identity" when stored in a creator column: an entry without a folder, a filter
// that belongs to no account, nothing selected. The expected strings below spell the number out,
// so a change here has to be made there too.
constexpr qint64 kNull = 2147483647;

// GoogleTest makes a new fixture object for each test, so every test gets an empty folder of its
// own and file names can be reused between tests.
class DatabaseUpgradeTest : public ::testing::Test {
protected:
    // Errors are cleared before the display hook goes in, so that a count of 0 or 1 later on
    // speaks for this test alone.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // to a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        QKErrors::removeAllErrors();
        DisplayedErrors::install();
    }
    void TearDown() override
    {
        DisplayedErrors::uninstall();
        QKErrors::removeAllErrors();
    }
    QString path(const QString& name = QStringLiteral("Accounts.db")) const { return dir.filePath(name); }
    // Hidden files are listed too, because working files whose names start with a dot would
    // otherwise go unnoticed. QDir sorts by name by default, so two lists taken at different times
    // can be compared directly.
    QStringList filesInFolder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Removes the folder and all that is in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// (name, declared type) of every column, in the file's order.
QStringList columnsOf(const TestDatabase& file, const QString& table)
{
    // Types are put in upper case because the older tables spell them in either case, and
    // "integer" and "INTEGER" must count as equal. Only name and type are compared: a difference
    // in a default value or a NOT NULL does not show here. The table name goes into the SQL as
    // plain text, so it must not contain a quote.
    return file.rows(QStringLiteral("SELECT name, upper(type) FROM pragma_table_info('%1')").arg(table));
}

// The upgraded file holds the tables, columns and indexes of a new database. Column order counts where readers
// read by position or the layout is fixed (general, accounts, currencies); elsewhere columns are read by name and
// the added ones sit where the steps appended them.
void expectCurrentSchema(const QString& upgradedPath, const QString& referencePath)
{
    // Both files are opened read-only, so the comparison cannot itself alter what it is checking.
    TestDatabase upgraded(upgradedPath, SQLITE_OPEN_READONLY);
    TestDatabase reference(referencePath, SQLITE_OPEN_READONLY);
    const QString tables = QStringLiteral("SELECT name FROM sqlite_master WHERE type='%1' ORDER BY name");
    // The sets of tables must match before their columns are worth comparing. A failed ASSERT
    // leaves only this function; the calling test carries on with its own checks.
    ASSERT_EQ(upgraded.rows(tables.arg("table")), reference.rows(tables.arg("table")));
    EXPECT_EQ(upgraded.rows(tables.arg("index")), reference.rows(tables.arg("index")));
    for (const QString& table : reference.rows(tables.arg("table"))) {
        SCOPED_TRACE(table.toStdString());
        QStringList got = columnsOf(upgraded, table);
        QStringList want = columnsOf(reference, table);
        // In these three tables the order of the columns is part of the result, so their lists
        // stay unsorted. For the others sorting hides the order but still shows a missing, extra
        // or wrongly typed column.
        if (table != "general" && table != "accounts" && table != "currencies") {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want);
    }
    // The current version is written out as a number, here and in the last-step test. A new
    // upgrade step means raising both, and adding the version before it to the list of starting
    // versions.
    EXPECT_EQ(upgraded.value("SELECT dataVersion FROM general"), QString("28"));
    // SQLite answers with the single row "ok" when it finds no damage, and with a list of problems
    // otherwise.
    EXPECT_EQ(upgraded.value("PRAGMA integrity_check"), QString("ok"));
}

// Writes the one row of the general table. The version and app version given here replace whatever
// the caller passed, while the other defaults fill in only what the caller left out. The map is
// taken by value because it is added to.
void insertGeneral(const TestDatabase& file, int version, QVariantMap values = {})
{
    values.insert("dataVersion", version);
    values.insert("appVersion", "1.5");
    // The default order names the account with creator 1 and number 10, so a caller that relies on
    // it should insert that account as well.
    if (!values.contains("accountsOrder"))
        values.insert("accountsOrder", "1-10");
    if (!values.contains("smartFoldersOrder"))
        values.insert("smartFoldersOrder", "");
    // Files below version 22 keep the selections as plain indexes. Step 22 turns them into creator
    // and number pairs, so these columns are filled only for the older layouts. Index 0 picks the
    // first item of each list.
    if (version < 22) {
        for (const char* column : { "selectedSummary", "selectedAccount", "selectedSubAccount" }) {
            if (!values.contains(column))
                values.insert(column, 0);
        }
    }
    insertRow(file.db, "general", values);
}

// Starts once from each listed version and expects the same layout at the end. Versions left out
// of the list, such as 14 or 20, are still passed through by the files that start lower.
TEST_F(DatabaseUpgradeTest, EveryOlderVersionEndsWithTheCurrentSchema)
{
    // The reference comes from the code that creates new documents, so a column added there
    // without an upgrade step makes this test fail.
    ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path("reference.db")));
    for (int version : { 9, 10, 11, 12, 13, 16, 17, 19, 21, 22, 23, 24, 26, 27 }) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.db").arg(version));
        // The bookkeeping tables no step makes are missing from the oldest file; the upgrade makes them.
        createDatabaseAtVersion(
            file, version, version == 9 ? QStringList { "removedcurrencies", "synceddocuments" } : QStringList());
        {
            // The block closes this connection before the upgrade opens the file.
            TestDatabase fixture(file);
            insertGeneral(fixture, version);
            // One account is enough to show that rows survive each path; its identity 1-10 is the
            // one in the default accountsOrder.
            insertRow(fixture.db, "accounts", { { "name", "Checking" }, { "creator", 1 }, { "number", 10 } });
        }
        // With false the upgrade goes ahead without a question, so no user interface has to be
        // passed.
        ASSERT_TRUE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, false));
        expectCurrentSchema(file, path("reference.db"));
        TestDatabase upgraded(file, SQLITE_OPEN_READONLY);
        // The row must come through unchanged from every starting version, not only the table that
        // holds it.
        EXPECT_EQ(upgraded.rows("SELECT name,creator,number FROM accounts"), QStringList { "Checking|1|10" });
    }
    // Counted once after the loop: none of the upgrades may have shown an error.
    EXPECT_EQ(DisplayedErrors::count(), 0);
    // Nothing of the work is left beside the files.
    for (const QString& name : filesInFolder())
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

// A version-9 database as that version wrote it, spelled out here table by table rather than derived from the
// upgrade's own statements: a step that adds the wrong column, or none, shows as a schema that differs at the end.
TEST_F(DatabaseUpgradeTest, AHandWrittenVersion9DatabaseEndsWithTheCurrentSchemaAndItsData)
{
    // Made by the current code, unlike the file under test, so the two layouts come from separate
    // sources.
    ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path("reference.db")));
    const QString file = path("v9.db");
    {
        TestDatabase f(file);
        // The statements run in this order, tables before rows. No table for removed items and no
        // synceddocuments is made, so the upgrade has to add them to match the reference. The rows
        // are few but chosen: account 1-10 with folder 5, an entry of an account 9-99 that does
        // not exist, one summary for all accounts and one for the account, and a smart folder
        // whose condition uses field 60.
        for (const char* sql :
            {
                "CREATE TABLE accountpreferences (accountCreator integer,accountNumber integer,uniqueID text,"
                "preferences blob,modifiedDate double)",
                "CREATE TABLE accounts (name VARCHAR(64) NOT NULL DEFAULT NULL,creator INTEGER,number INTEGER NOT "
                "NULL DEFAULT 0,version SMALLINT NOT NULL DEFAULT 1,icon BLOB,highResolutionIcon BLOB,balance DOUBLE,"
                "startingBalance DOUBLE,currency VARCHAR(16),startingCheckNumber INTEGER,selectedSummary INTEGER,"
                "password BLOB DEFAULT NULL,descriptionsStyle INTEGER DEFAULT NULL,descriptionsSomeSelectionCount "
                "INTEGER DEFAULT NULL,toFromStyle INTEGER DEFAULT NULL,toFromSomeSelectionCount INTEGER DEFAULT NULL,"
                "entryFilterType INTEGER,entryFilterData VARCHAR(64),entryResolvedFilterType INTEGER,"
                "entryTaxDeductibleFilterType INTEGER,entryReconciledFilterType INTEGER,entryDateFilterType INTEGER,"
                "entryDateFilterStartDate INTEGER,entryDateFilterEndDate INTEGER,reconcileFilterType INTEGER,"
                "reconcileFilterData VARCHAR(64),reconcileResolvedFilterType INTEGER,"
                "reconcileTaxDeductibleFilterType INTEGER,reconcileReconciledFilterType INTEGER,"
                "reconcileDateFilterType INTEGER,reconcileDateFilterStartDate INTEGER,reconcileDateFilterEndDate "
                "INTEGER,OFXImportZeroAmountsAsDeposits INTEGER,OFXImport_SwapOptions_Name INTEGER,"
                "OFXImport_SwapOptions_Payee INTEGER,OFXImport_SwapOptions_Memo INTEGER,"
                "OFXImport_SwapOptions_TransactionType INTEGER,OFXImport_SwapOptions_ReferenceNumber INTEGER,"
                "QIFImportEncoding INTEGER,QIFImportDateFormat INTEGER,QIFImportDecimalSeparator VARCHAR(4),"
                "QIFImportThousandsSeparator VARCHAR(4),QIFImportZeroAmountsAsDeposits INTEGER,"
                "QIFImportAllCategories INTEGER,QIFImportSplitLineItems INTEGER,QIFImport_SwapOptions_ToFrom INTEGER,"
                "QIFImport_SwapOptions_Category INTEGER,QIFImport_SwapOptions_Description INTEGER,"
                "textImportEncoding INTEGER,textImportDataLayout TEXT DEFAULT NULL,textImportSkipFirstRow INTEGER,"
                "textImportDataFormat INTEGER,textImportDateFormat INTEGER,textImportDecimalSeparator VARCHAR(4),"
                "textImportThousandsSeparator VARCHAR(4),textImportZeroAmountsAsDeposits INTEGER,"
                "textImportEntryKindRuleEnabled INTEGER,textImportEntryKindRuleFieldName TEXT,"
                "textImportEntryKindRuleFieldIndex INTEGER,textImportEntryKindRuleValue TEXT,textExportExportType "
                "INTEGER,textExportEncoding INTEGER,lastFromAccountCreator INTEGER,lastFromAccountNumber INTEGER,"
                "lastToAccountCreator INTEGER,lastToAccountNumber INTEGER,statementBalance DOUBLE,"
                "defaultDepositTypeCreator INTEGER,defaultDepositTypeNumber INTEGER,defaultDebitTypeCreator INTEGER,"
                "defaultDebitTypeNumber INTEGER,foldersOrder VARCHAR(256) DEFAULT NULL,smartFoldersOrder VARCHAR(256) "
                "DEFAULT NULL,modifiedDate DOUBLE,reconciledDate INTEGER,reconciledBalance DOUBLE)",
                "CREATE TABLE categories (name text,creator integer,number integer,modifiedDate double,parentCreator "
                "integer,parentNumber integer)",
                "CREATE TABLE creators (creator blob,number integer)",
                "CREATE TABLE currencies (code text,description text,symbol text,symbolPrecedesAmounts integer,"
                "thousandsSeparator text,decimalSeparator text,rate double,lastUpdate integer,modifiedDate double)",
                "CREATE TABLE entries (accountCreator integer,accountNumber integer,creator integer,number integer,"
                "date integer,amount double,checkNumber integer,entryFlags integer,categoryCreator integer,"
                "categoryNumber integer,typeCreator integer,typeNumber integer,description text,toFrom text,notes "
                "text,scheduleCreator integer,scheduleNumber integer,linkedEntryCreator integer,linkedEntryNumber "
                "integer,linkedAccountCreator integer,linkedAccountNumber integer,linkedExchangedAmount double,"
                "folderCreator integer,folderNumber integer,modifiedDate double)",
                "CREATE TABLE filterconditiongroups (filterCreator integer,filterNumber integer,creator integer,"
                "number integer,logic integer,qualifier integer)",
                "CREATE TABLE filterconditions (conditiongroupCreator integer,conditiongroupNumber integer,category "
                "integer,logic integer,qualifier integer,data text)",
                "CREATE TABLE filters (name text,creator integer,number integer,accountCreator integer,accountNumber "
                "integer,modifiedDate double)",
                "CREATE TABLE folders (name text,creator integer,number integer,accountCreator integer,accountNumber "
                "integer,modifiedDate double)",
                "CREATE TABLE general (creator BINARY,currency VARCHAR(16),password BLOB,allAccountsFilterType "
                "INTEGER,allAccountsFilterData VARCHAR(64),allAccountsResolvedFilterType INTEGER,"
                "allAccountsTaxDeductibleFilterType INTEGER,allAccountsReconciledFilterType INTEGER,"
                "allAccountsDateFilterType INTEGER,allAccountsDateFilterStartDate INTEGER,allAccountsDateFilterEndDate "
                "INTEGER,appVersion VARCHAR(16),dataVersion INTEGER,accountsOrder VARCHAR(256),smartFoldersOrder "
                "VARCHAR(256),creatorCreatedInode INTEGER,creatorCreatedTimeSeconds INTEGER,"
                "creatorCreatedTimeNanoseconds INTEGER,creatorCreatedVolumeID BINARY,printInfo BINARY,documentID "
                "TEXT,modifiedDate DOUBLE,selectedSummary INTEGER,selectedAccount INTEGER,selectedSubAccount INTEGER)",
                "CREATE TABLE modifications (clientID text,modifiedDate double)",
                "CREATE TABLE preferreddebitdescriptions (name text,accountCreator integer,accountNumber integer)",
                "CREATE TABLE preferreddepositdescriptions (name text,accountCreator integer,accountNumber integer)",
                "CREATE TABLE preferredfroms (name text,accountCreator integer,accountNumber integer)",
                "CREATE TABLE preferredtos (name text,accountCreator integer,accountNumber integer)",
                "CREATE TABLE schedulecommittedentries (scheduleCreator integer,scheduleNumber integer,entryCreator "
                "integer,entryNumber integer,linkedEntryCreator integer,linkedEntryNumber integer,committedDate "
                "integer)",
                "CREATE TABLE schedules (accountCreator integer,accountNumber integer,creator integer,number integer,"
                "date integer,amount double,checkNumber integer,entryFlags integer,categoryCreator integer,"
                "categoryNumber integer,typeCreator integer,typeNumber integer,description text,toFrom text,notes "
                "text,linkedAccountCreator integer,linkedAccountNumber integer,linkedExchangedAmount double,"
                "modifiedDate double,repeatIntervalType integer,repeatInterval integer,customIntervalType integer,"
                "customIntervalQualifier integer,customIntervalData integer,repeatUntilType integer,repeatUntil "
                "integer,alternateDayStyle integer)",
                "CREATE TABLE schedulesplitlineitems (entryCreator integer,entryNumber integer,categoryCreator "
                "integer,categoryNumber integer,toFrom text,description text,amount double,exchangedAmount double)",
                "CREATE TABLE splitlineitems (entryCreator integer,entryNumber integer,categoryCreator integer,"
                "categoryNumber integer,toFrom text,description text,amount double,exchangedAmount double)",
                "CREATE TABLE summaries (accountCreator integer,accountNumber integer,name text,creator integer,"
                "number integer,dateRangeStructure integer,startDate integer,endDate integer,showStyle integer,"
                "groupEntriesStyle integer,showDebits integer,showDeposits integer,showResolved integer,"
                "showTaxDeductible integer,showChecks integer,subtotalDescriptions integer,subtotalTypes integer,"
                "subtotalToFroms integer,subtotalCategories integer,subtotalPeriodStyle integer,"
                "parentCategorySubtotalsIncludeSubcategorySubtotals integer,filter integer,filterType integer,"
                "filterData text)",
                "CREATE TABLE types (accountCreator integer,accountNumber integer,name text,creator integer,number "
                "integer,isCheck integer,isDeposit integer)",
                "INSERT INTO general (appVersion,dataVersion,accountsOrder,smartFoldersOrder,selectedSummary,"
                "selectedAccount,selectedSubAccount,documentID) VALUES ('1.2',9,'1-10','',0,0,0,"
                "'0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0')",
                "INSERT INTO accounts (name,creator,number,currency,selectedSummary,textImportSkipFirstRow,"
                "foldersOrder) VALUES ('Checking',1,10,'USD',0,3,'1-5')",
                "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('Paid',1,5,1,10)",
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                "folderCreator,folderNumber,modifiedDate) VALUES (1,10,1,100,20200801,-12.5,1,1,5,650000000)",
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags) VALUES "
                "(9,99,1,101,20200801,-1,1)",
                "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (1,100,-12.5)",
                "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES (0,0,'Monthly',1,40)",
                "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES (1,10,'Mine',1,41)",
                "INSERT INTO types (accountCreator,accountNumber,name,creator,number) VALUES (1,10,'ATM',1,60)",
                "INSERT INTO filters (name,creator,number,accountCreator,accountNumber) VALUES "
                "('Recent',1,70,2147483647,0)",
                "INSERT INTO filterconditiongroups (filterCreator,filterNumber,creator,number) VALUES (1,70,1,71)",
                "INSERT INTO filterconditions (conditiongroupCreator,conditiongroupNumber,category,qualifier) VALUES "
                "(1,71,60,0)",
            })
            f.exec(QString::fromLatin1(sql));
    }
    // The block above has ended, so the file is complete and no longer held open when the upgrade
    // starts.
    ASSERT_TRUE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, false));
    expectCurrentSchema(file, path("reference.db"));
    EXPECT_EQ(DisplayedErrors::count(), 0);

    TestDatabase f(file, SQLITE_OPEN_READONLY);
    // The value 3 moves to the renamed column, and folder 5 becomes 5 + 1000000 = 1000005 in the
    // order text as well as in its own row.
    EXPECT_EQ(f.value("SELECT textImportSkipFirstRows,foldersOrder FROM accounts"), QString("3|1-1000005"));
    // Entry 101 goes because its account 9-99 is missing. Entry 100 stays, and its folder number
    // moves together with the folder; if only one of them moved, the entry would point at nothing.
    EXPECT_EQ(f.rows("SELECT number,folderNumber FROM entries"), QStringList { "100|1000005" });
    // The split line was written without an exchanged amount, so it takes over its own amount.
    EXPECT_EQ(f.value("SELECT exchangedAmount FROM splitlineitems"), QString("-12.5"));
    // Entry 100 has no linked account at all, and is still given its own amount as the exchanged
    // amount.
    EXPECT_EQ(f.value("SELECT linkedExchangedAmount FROM entries"), QString("-12.5"));
    // SQLite gives 1 for a comparison that holds. A date left unset would show as NULL instead of
    // 1, so this also proves that both new columns were filled.
    EXPECT_EQ(
        f.value("SELECT userModifiedDate = modifiedDate, createdDate <= modifiedDate FROM entries"), QString("1|1"));
    // The stored qualifier is 0 here and 1 in the test below, and both end as 140: the result does
    // not depend on the old qualifier.
    EXPECT_EQ(f.value("SELECT category,qualifier FROM filterconditions"), QString("90|140"));
    // All three indexes were 0. Summary 40 is the only one for all accounts, account 1-10 is first
    // in accountsOrder, and since an account is selected the sub-account is looked up in that
    // account's foldersOrder, already with its new number 1000005.
    EXPECT_EQ(f.value("SELECT selectedSummaryCreator,selectedSummaryNumber,selectedAccountCreator,"
                      "selectedAccountNumber,selectedSubAccountCreator,selectedSubAccountNumber FROM general"),
        QString("1|40|1|10|1|1000005"));
    // The account's own index 0 is looked up among its own summaries only, so it gives 41 and not
    // 40.
    EXPECT_EQ(f.value("SELECT selectedSummaryCreator,selectedSummaryNumber FROM accounts"), QString("1|41"));
    // Both summaries get chart style 1, while the added modification date is left unset and not
    // filled with an invented time.
    EXPECT_EQ(f.rows("SELECT subtotalChartStyle,modifiedDate FROM summaries"), QStringList({ "1|NULL", "1|NULL" }));
    // A count of 1 shows two things: the type of the existing account was kept, and its added date
    // column is unset.
    EXPECT_EQ(f.value("SELECT count(*) FROM types WHERE modifiedDate IS NULL"), QString("1"));
    EXPECT_EQ(f.value("SELECT databaseChecksum FROM general"), LGRDocumentSchema::databaseChecksumPlaceholder());
    EXPECT_EQ(
        f.value("SELECT hidden,excludedFromAllAccounts,schedulesDisabled FROM accounts"), QString("NULL|NULL|NULL"));
}

// Gives a moment in the unit of the date columns: seconds from the clock's reference date.
// Dividing by 1000.0 and not 1000 keeps the fraction of a second.
double secondsSinceReference(const QDateTime& moment)
{
    return (moment.toMSecsSinceEpoch() - LWClock::referenceDate().toMSecsSinceEpoch()) / 1000.0;
}

// One database at version 11 carries the data each step moves; afterwards every value is where the current
// version reads it.
TEST_F(DatabaseUpgradeTest, DataMovesToItsNewPlaces)
{
    const QString file = path();
    // Version 11 is the last one before the step that renames the skip-rows column, so every step
    // from 12 on has data to work on.
    createDatabaseAtVersion(file, 11);
    // Worked out in local time, as the created date is, so the expected values hold in whatever
    // time zone the test runs.
    const double midnight = secondsSinceReference(QDateTime(QDate(2020, 8, 1), QTime(0, 0), Qt::LocalTime));
    {
        TestDatabase f(file);
        // Index 1 for the summary and the sub-account tells a real lookup from one that just takes
        // the first item, and -1 means that no account was selected.
        insertGeneral(f, 11,
            { { "accountsOrder", "1-10,1-11,1-12" }, { "smartFoldersOrder", "1-70,1-71" }, { "selectedSummary", 1 },
                { "selectedAccount", -1 }, { "selectedSubAccount", 1 } });
        // Each call gets its own copy of the map, so adding the fixed values here does not reach
        // the caller.
        auto account = [&](int number, const char* currency, QVariantMap more = {}) {
            more.insert("name", QStringLiteral("A%1").arg(number));
            more.insert("creator", 1);
            more.insert("number", number);
            more.insert("currency", currency);
            insertRow(f.db, "accounts", more);
        };
        // Folder 6 stands in the order text though it exists only as a removed folder further
        // down; both mentions must be renumbered alike.
        account(
            10, "USD", { { "textImportSkipFirstRow", 3 }, { "selectedSummary", 0 }, { "foldersOrder", "1-5,1-6" } });
        // No selected summary is stored for this account, which must end as "no identity" and not
        // as the first summary.
        account(11, "USD");
        // The one account in another currency, needed so that a transfer with a true exchange can
        // be told from one within the same currency.
        account(12, "EUR");
        // The caller's account creator is kept if given and is 1 otherwise, which lets a single
        // call place an entry in the missing account 9-99.
        auto entry = [&](int number, int accountNumber, QVariantMap more) {
            more.insert("creator", 1);
            more.insert("number", number);
            more.insert("accountCreator", more.value("accountCreator", 1));
            more.insert("accountNumber", accountNumber);
            more.insert("date", 20200801);
            // Without a folder the pair is "no identity" and 0. The renumbering must leave that 0
            // alone: entry 101 is expected to end with folder number 0, not 1000000.
            more.insert("folderCreator", more.value("folderCreator", kNull));
            more.insert("folderNumber", more.value("folderNumber", 0));
            insertRow(f.db, "entries", more);
        };
        // A transfer between two dollar accounts, in folder 5, modified later on its day.
        entry(100, 10,
            { { "amount", -25.0 }, { "entryFlags", 4 }, { "linkedAccountCreator", 1 }, { "linkedAccountNumber", 11 },
                { "folderCreator", 1 }, { "folderNumber", 5 }, { "modifiedDate", midnight + 3600 } });
        // An invalid QVariant stands for NULL, the state in which the exchanged amount has to be
        // filled in.
        insertRow(f.db, "splitlineitems",
            { { "entryCreator", 1 }, { "entryNumber", 100 }, { "amount", -25.0 }, { "exchangedAmount", QVariant() } });
        // A transfer from dollars to euros keeps its exchanged amount; modified before its date.
        entry(101, 10,
            { { "amount", -30.0 }, { "entryFlags", 4 }, { "linkedAccountCreator", 1 }, { "linkedAccountNumber", 12 },
                { "linkedExchangedAmount", 27.5 }, { "modifiedDate", midnight - 86400 } });
        // An entry of an account that is gone, with its split line.
        entry(102, 99, { { "accountCreator", 9 }, { "amount", -1.0 }, { "modifiedDate", midnight } });
        // This line names only its entry, not an account, so it can be found as left over only by
        // way of entry 102.
        insertRow(f.db, "splitlineitems", { { "entryCreator", 1 }, { "entryNumber", 102 }, { "amount", -1.0 } });

        auto summary = [&](int accountCreator, int accountNumber, int number, const QVariant& name) {
            insertRow(f.db, "summaries",
                { { "accountCreator", accountCreator }, { "accountNumber", accountNumber }, { "creator", 1 },
                    { "number", number }, { "name", name } });
        };
        // The names are set so that only the right order passes. Sorted, "A" (41) comes before "b"
        // (40) and index 1 gives 40. In the order of insertion index 1 would be 41, and with the
        // unnamed summary 42 sorted to the front it would be 41 as well.
        summary(0, 0, 40, "b");
        summary(0, 0, 41, "A");
        summary(0, 0, 42, QVariant());
        // Inserted in the reverse of name order: index 0 of account 10 must give "m" (51), not the
        // first row, "z" (50).
        summary(1, 10, 50, "z");
        summary(1, 10, 51, "m");
        summary(9, 99, 52, "gone");

        // Builds a whole chain: a filter, a condition group numbered 1000 higher, and one
        // condition in that group. Only the filter names the account, so removing a missing
        // account's filter has to follow the links down to the group.
        auto filter = [&](int accountCreator, int accountNumber, int number, int category) {
            insertRow(f.db, "filters",
                { { "name", "F" }, { "creator", 1 }, { "number", number }, { "accountCreator", accountCreator },
                    { "accountNumber", accountNumber } });
            insertRow(f.db, "filterconditiongroups",
                { { "filterCreator", 1 }, { "filterNumber", number }, { "creator", 1 }, { "number", number + 1000 } });
            insertRow(f.db, "filterconditions",
                { { "conditiongroupCreator", 1 }, { "conditiongroupNumber", number + 1000 }, { "category", category },
                    { "qualifier", 1 } });
        };
        filter(kNull, 0, 71, 60); // the document's smart folder
        filter(9, 99, 80, 6); // a filter of the missing account
        insertRow(f.db, "folders",
            { { "name", "Five" }, { "creator", 1 }, { "number", 5 }, { "accountCreator", 1 },
                { "accountNumber", 10 } });
        // A removed folder must be renumbered like a living one, or its removal record would no
        // longer match the folder it is about.
        insertRow(f.db, "removedfolders", { { "creator", 1 }, { "number", 6 }, { "removedDate", 1.0 } });
        // The newest date stands in the middle, so keeping simply the first or the last row
        // inserted would give the wrong answer.
        for (double when : { 5.0, 9.0, 7.0 })
            insertRow(f.db, "removedentries", { { "creator", 1 }, { "number", 300 }, { "removedDate", when } });
        // Shares the number 60 with the filter field above by coincidence; this row is here to be
        // removed with its account.
        insertRow(f.db, "types",
            { { "name", "T" }, { "creator", 1 }, { "number", 60 }, { "accountCreator", 9 }, { "accountNumber", 99 } });
        // One row for an existing account and one for the missing account, so that neither
        // clearing the table nor leaving it alone would pass.
        insertRow(f.db, "preferredtos", { { "name", "kept" }, { "accountCreator", 1 }, { "accountNumber", 10 } });
        insertRow(f.db, "preferredtos", { { "name", "gone" }, { "accountCreator", 9 }, { "accountNumber", 99 } });
    }

    ASSERT_TRUE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, false));
    TestDatabase f(file, SQLITE_OPEN_READONLY);
    // Step 12: the renamed column keeps its value. Step 22: folder numbers and order texts move up by 1000000.
    EXPECT_EQ(f.value("SELECT textImportSkipFirstRows,foldersOrder FROM accounts WHERE number=10"),
        QString("3|1-1000005,1-1000006"));
    EXPECT_EQ(f.rows("SELECT number FROM folders"), QStringList { "1000005" });
    EXPECT_EQ(f.rows("SELECT number FROM removedfolders"), QStringList { "1000006" });
    // Step 13: the missing account's rows are gone; All Accounts summaries and the document's smart folder stay.
    EXPECT_EQ(
        f.rows("SELECT number,folderNumber FROM entries ORDER BY number"), QStringList({ "100|1000005", "101|0" }));
    EXPECT_EQ(f.rows("SELECT entryNumber FROM splitlineitems"), QStringList { "100" });
    // Only 52, of the missing account, is gone. The summaries with account 0-0 match no account
    // row either, and must not be taken for leftovers.
    EXPECT_EQ(f.rows("SELECT number FROM summaries ORDER BY number"), QStringList({ "40", "41", "42", "50", "51" }));
    EXPECT_EQ(f.rows("SELECT number FROM filters"), QStringList { "71" });
    EXPECT_EQ(f.rows("SELECT filterNumber FROM filterconditiongroups"), QStringList { "71" });
    EXPECT_EQ(f.rows("SELECT count(*) FROM types"), QStringList { "0" });
    EXPECT_EQ(f.rows("SELECT name FROM preferredtos"), QStringList { "kept" });
    // Step 16: one removal row per identity, the newest.
    EXPECT_EQ(f.rows("SELECT number,removedDate FROM removedentries"), QStringList { "300|9.0" });
    // IS NOT also counts rows where the column is NULL, which <> would pass over, so 0 means that
    // every entry holds the "no identity" value.
    EXPECT_EQ(f.value("SELECT count(*) FROM entries WHERE checkAddressCreator IS NOT 2147483647"), QString("0"));
    // Step 17: the earlier of local midnight of the date and the modification.
    EXPECT_DOUBLE_EQ(f.value("SELECT createdDate FROM entries WHERE number=100").toDouble(), midnight);
    // Modified a day before its own date, so here the modification is the earlier moment and wins.
    EXPECT_DOUBLE_EQ(f.value("SELECT createdDate FROM entries WHERE number=101").toDouble(), midnight - 86400);
    // Step 21: field 60 becomes the flags field with its qualifier.
    EXPECT_EQ(f.value("SELECT category,qualifier FROM filterconditions"), QString("90|140"));
    // Step 22: selections become identities: the All Accounts summary at index 1 sorted by name ("A", "b"), no
    // selected account (-1), and the sub-account at index 1 of the document's smart-folder order.
    EXPECT_EQ(f.value("SELECT selectedSummaryCreator,selectedSummaryNumber FROM general"), QString("1|40"));
    EXPECT_EQ(f.value("SELECT selectedAccountCreator FROM general"), QString("2147483647"));
    // With no account selected the index is looked up in the document's order "1-70,1-71", where
    // index 1 is 71. With an account selected it would count in that account's folders, as in the
    // hand-written database.
    EXPECT_EQ(f.value("SELECT selectedSubAccountCreator,selectedSubAccountNumber FROM general"), QString("1|71"));
    EXPECT_EQ(
        f.value("SELECT selectedSummaryCreator,selectedSummaryNumber FROM accounts WHERE number=10"), QString("1|51"));
    // Account 11 has neither a stored index nor summaries of its own.
    EXPECT_EQ(f.value("SELECT selectedSummaryCreator FROM accounts WHERE number=11"), QString("2147483647"));
    // Step 23: the dollar transfer gets its amount as exchanged amount; the euro transfer keeps its own.
    EXPECT_EQ(f.value("SELECT linkedExchangedAmount FROM entries WHERE number=100"), QString("-25.0"));
    EXPECT_EQ(f.value("SELECT exchangedAmount FROM splitlineitems"), QString("-25.0"));
    // A value that is already there must not be overwritten: the entry's amount is -30, and 27.5
    // is what arrived in euros.
    EXPECT_EQ(f.value("SELECT linkedExchangedAmount FROM entries WHERE number=101"), QString("27.5"));
    // Steps 24 to 26.
    EXPECT_EQ(f.value("SELECT DISTINCT subtotalChartStyle FROM summaries"), QString("1"));
    EXPECT_EQ(f.value("SELECT userModifiedDate = modifiedDate FROM entries WHERE number=100"), QString("1"));
    EXPECT_EQ(f.value("SELECT databaseChecksum FROM general"), LGRDocumentSchema::databaseChecksumPlaceholder());
}

// Takes one file through three calls in a row: cancelled, accepted, and called again when it is
// already current. The order matters, since each call starts from the state the one before it
// left.
TEST_F(DatabaseUpgradeTest, AskingAtVersion27AndTheLastStep)
{
    const QString file = path();
    createDatabaseAtVersion(file, 27);
    {
        TestDatabase f(file);
        insertGeneral(f, 27);
        // Stored one column off: each value belongs one column to the right.
        insertRow(f.db, "entries",
            { { "creator", 1 }, { "number", 1 }, { "modifiedDate", 5.0 }, { "userModifiedDate", kNull },
                { "checkAddressCreator", 44 }, { "checkAddressNumber", 777.0 }, { "createdDate", 1 },
                { "importIdentificationDataVersion", 20200101 }, { "importIdentificationDataImportedDate", 20200102 },
                { "importIdentificationDataOriginalDate", 12.5 },
                { "importIdentificationDataOriginalAmount", QByteArray("hash") } });
        // The counterpart to row 1: a plausible date in userModifiedDate, where row 1 has
        // 2147483647. It is stored correctly and must not be shifted.
        insertRow(f.db, "entries",
            { { "creator", 1 }, { "number", 2 }, { "modifiedDate", 5.0 }, { "userModifiedDate", 6.0e8 } });
        // Shifted as well: each number sits one column too far left, starting with the interval
        // type 3 in userModifiedDate.
        insertRow(f.db, "schedules",
            { { "creator", 1 }, { "number", 3 }, { "userModifiedDate", 3 }, { "repeatIntervalType", 1 },
                { "repeatInterval", 2 }, { "customIntervalType", 3 }, { "customIntervalQualifier", 4 },
                { "customIntervalData", 5 }, { "repeatUntilType", 6 }, { "repeatUntil", 7 } });
    }
    // Taken after the block has closed its connection, so it covers everything the fixture wrote.
    const QByteArray before = fileDigest(file);

    ScriptedUserInterface cancel;
    // Answers are indexes into the buttons as shown: 1 is Cancel, and 0 is Update further down.
    cancel.answers = { 1 };
    EXPECT_FALSE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, true, &cancel));
    // Fatal on failure, because the next lines read the first element.
    ASSERT_EQ(cancel.shown.size(), 1);
    EXPECT_EQ(cancel.shown[0].buttons, QStringList({ "Update", "Cancel" }));
    EXPECT_TRUE(cancel.shown[0].statement.startsWith("This document needs to be updated"));
    EXPECT_EQ(fileDigest(file), before);
    // Cancelling is the user's choice and must not be reported as an error, though the call
    // returns false.
    EXPECT_EQ(DisplayedErrors::count(), 0);

    // The last step stamps the repaired rows with the current time, so the clock is held still to
    // make that time predictable. Up to the line that releases it use only EXPECT: a failed ASSERT
    // would leave the test with the clock still fixed for those that follow.
    LWClock::setFixedNow(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    ScriptedUserInterface update;
    update.answers = { 0 };
    QStringList backups;
    // The callback is handed the path and a version number; both are recorded as one text, so the
    // list shows how often it was called as well as with what.
    EXPECT_TRUE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, true, &update,
        [&](const QString& p, int32_t version) { backups.append(QStringLiteral("%1@%2").arg(p).arg(version)); }));
    // Called exactly once, with the version before the upgrade, 27 and not 28.
    EXPECT_EQ(backups, QStringList { file + "@27" });
    // Read while the clock is still fixed; after the release below it would no longer equal the
    // stamps.
    const double now = LWClock::timeIntervalSinceReferenceDate();
    LWClock::setFixedNow(std::nullopt);

    TestDatabase f(file, SQLITE_OPEN_READONLY);
    const QStringList stamps = f.rows("SELECT modifiedDate,userModifiedDate FROM entries WHERE number=1");
    // Fatal, because the row is split by index below.
    ASSERT_EQ(stamps.size(), 1);
    // Compared as numbers, since the database and the test may write the same double as different
    // text.
    EXPECT_DOUBLE_EQ(stamps[0].section('|', 0, 0).toDouble(), now);
    EXPECT_DOUBLE_EQ(stamps[0].section('|', 1, 1).toDouble(), now);
    // Every value has moved one column right: 2147483647 from userModifiedDate to
    // checkAddressCreator, 44 to checkAddressNumber, 777.0 to createdDate, and so on to the hash,
    // which had been sitting in the amount column. The type is checked apart from the content
    // because the cast to text would hide a blob that had been turned into a string.
    EXPECT_EQ(f.value("SELECT checkAddressCreator,checkAddressNumber,createdDate,importIdentificationDataVersion,"
                      "importIdentificationDataImportedDate,importIdentificationDataOriginalDate,"
                      "importIdentificationDataOriginalAmount,typeof(importIdentificationDataOriginalDataHash),"
                      "CAST(importIdentificationDataOriginalDataHash AS TEXT) FROM entries WHERE number=1"),
        QString("2147483647|44|777.0|1|20200101|20200102|12.5|blob|hash"));
    // Row 2 keeps its dates, and its NULL check address is not replaced either: the step that
    // fills that column came before version 27 and does not run here.
    EXPECT_EQ(f.value("SELECT modifiedDate,userModifiedDate,checkAddressCreator FROM entries WHERE number=2"),
        QString("5.0|600000000.0|NULL"));
    // The 3 leaves userModifiedDate for repeatIntervalType and the rest follow, until the 7 from
    // repeatUntil lands in alternateDayStyle, which was empty.
    EXPECT_EQ(f.value("SELECT repeatIntervalType,repeatInterval,customIntervalType,customIntervalQualifier,"
                      "customIntervalData,repeatUntilType,repeatUntil,alternateDayStyle FROM schedules"),
        QString("3|1|2|3|4|5|6|7"));
    EXPECT_EQ(f.value("SELECT dataVersion FROM general"), QString("28"));

    // At the current version nothing is asked, opened for writing or changed.
    const QByteArray current = fileDigest(file);
    // Given no answers, as no question is expected.
    ScriptedUserInterface none;
    // Nothing to do counts as success, so a caller can go on to open the document.
    EXPECT_TRUE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, true, &none));
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_EQ(fileDigest(file), current);
}

// Versions the steps cannot bring forward, unreadable versions and failing steps are refused, reported, and leave
// the file exactly as it was; nothing is stamped with the current version without its steps.
TEST_F(DatabaseUpgradeTest, RefusedAndFailedUpgradesLeaveTheFileAsItWas)
{
    // One way to make a file that cannot be upgraded. The name labels failures and becomes the
    // file name, and its first word decides which error is expected, so a renamed case needs a
    // look at the check at the end.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Returns a function that makes the file later. The version is captured by value because the
    // outer call has long ended by then.
    auto atVersion = [](const QVariant& version) {
        return [version](const QString& p) {
            // A sound version 27 file in all but the number, so that the refusal can only come
            // from the version.
            createDatabaseAtVersion(p, 27);
            TestDatabase f(p);
            insertGeneral(f, 27);
            QKStatement set(f.db, "UPDATE general SET dataVersion=?");
            // Text is bound as text so that the column really holds "x". SQLite keeps it that way
            // even in an INTEGER column because it cannot be read as a number; toInt would have
            // turned it into 0, which is already another case.
            if (version.typeId() == QMetaType::QString)
                set.bindText(1, version.toString());
            else
                set.bindInt(1, version.toInt());
            ASSERT_TRUE(set.stepDone());
        };
    };
    // Versions 0 and 8 lie below 9, the lowest version upgraded above, and 29 lies above the
    // current 28. The last case differs in kind: its version is accepted and the upgrade fails
    // only once a step is running.
    const QList<Case> cases {
        { "version 0", atVersion(0) },
        { "version 8", atVersion(8) },
        { "version 29", atVersion(29) },
        { "unreadable version", atVersion(QString("x")) },
        { "no general table",
            [](const QString& p) {
                // Another table is made so that the file is a valid database which merely lacks
                // the one holding the version.
                TestDatabase f(p);
                f.exec("CREATE TABLE entries (creator integer)");
            } },
        { "no general row to read the version from", [](const QString& p) { createDatabaseAtVersion(p, 27); } },
        { "failing step",
            [](const QString& p) {
                // Step 21 needs the filter conditions.
                createDatabaseAtVersion(p, 20, { "filterconditions" });
                // The general row is complete, so the version can be read and the upgrade gets as
                // far as the step that fails.
                TestDatabase f(p);
                insertGeneral(f, 20);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, as all of them share the test's folder.
        const QString file = path(QString::fromLatin1(c.name).replace(' ', '_') + ".db");
        c.make(file);
        const QByteArray before = fileDigest(file);
        // Earlier cases have left their files in the folder, so the list is compared with its
        // state just before the call and not with a fixed one. Together with the digest this shows
        // that a failure leaves neither a changed file nor a working copy behind.
        const QStringList filesBefore = filesInFolder();
        // Installed again for each case, because the count below has to be exactly 1 every time
        // and not a running total.
        DisplayedErrors::install();
        EXPECT_FALSE(LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(file, false));
        EXPECT_EQ(fileDigest(file), before);
        EXPECT_EQ(filesInFolder(), filesBefore);
        // One failure is shown once: not passed over in silence, and not reported again by each
        // level it passes through.
        EXPECT_EQ(DisplayedErrors::count(), 1);
        EXPECT_FALSE(DisplayedErrors::names().isEmpty());
        // A refusal has one fixed error name. A step that fails may report a different one, so for
        // that case it is enough that some name was shown.
        if (!QString(c.name).startsWith("failing")) {
            EXPECT_TRUE(DisplayedErrors::names().contains("unableToUpgradeDatabase"));
        }
    }
}

} // namespace
