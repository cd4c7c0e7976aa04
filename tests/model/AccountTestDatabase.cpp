#include "AccountTestDatabase.h"

namespace accounttest {

namespace {

const char* const kTables
    = "CREATE TABLE accounts (name VARCHAR(64) NOT NULL DEFAULT NULL,creator INTEGER,number INTEGER NOT NULL "
      "DEFAULT 0,version SMALLINT NOT NULL DEFAULT 1,icon BLOB,highResolutionIcon BLOB,balance DOUBLE,"
      "startingBalance DOUBLE,currency VARCHAR(16),startingCheckNumber INTEGER,password BLOB DEFAULT NULL,"
      "descriptionsStyle INTEGER DEFAULT NULL,descriptionsSomeSelectionCount INTEGER DEFAULT NULL,toFromStyle "
      "INTEGER DEFAULT NULL,toFromSomeSelectionCount INTEGER DEFAULT NULL,entryFilterType INTEGER,entryFilterData "
      "VARCHAR(64) DEFAULT NULL,entryResolvedFilterType INTEGER,entryTaxDeductibleFilterType INTEGER DEFAULT NULL,"
      "entryReconciledFilterType INTEGER,entryDateFilterType INTEGER,entryDateFilterStartDate INTEGER,"
      "entryDateFilterEndDate INTEGER,reconcileFilterType INTEGER,reconcileFilterData VARCHAR(64),"
      "reconcileResolvedFilterType INTEGER,reconcileTaxDeductibleFilterType INTEGER,reconcileReconciledFilterType "
      "INTEGER,reconcileDateFilterType INTEGER,reconcileDateFilterStartDate INTEGER,reconcileDateFilterEndDate "
      "INTEGER,OFXImportZeroAmountsAsDeposits INTEGER,OFXImport_SwapOptions_Name INTEGER,"
      "OFXImport_SwapOptions_Payee INTEGER,OFXImport_SwapOptions_Memo INTEGER,OFXImport_SwapOptions_TransactionType "
      "INTEGER,OFXImport_SwapOptions_ReferenceNumber INTEGER,QIFImportEncoding INTEGER,QIFImportDateFormat INTEGER,"
      "QIFImportDecimalSeparator VARCHAR(4),QIFImportThousandsSeparator VARCHAR(4) DEFAULT NULL,"
      "QIFImportZeroAmountsAsDeposits INTEGER,QIFImportAllCategories INTEGER,QIFImportSplitLineItems INTEGER,"
      "QIFImport_SwapOptions_ToFrom INTEGER,QIFImport_SwapOptions_Category INTEGER,QIFImport_SwapOptions_Description "
      "INTEGER,textImportEncoding INTEGER,textImportDataLayout TEXT DEFAULT NULL,textImportSkipFirstRows INTEGER,"
      "textImportDataFormat INTEGER,textImportDateFormat INTEGER,textImportDecimalSeparator VARCHAR(4),"
      "textImportThousandsSeparator VARCHAR(4),textImportZeroAmountsAsDeposits INTEGER,"
      "textImportEntryKindRuleEnabled INTEGER,textImportEntryKindRuleFieldName TEXT,"
      "textImportEntryKindRuleFieldIndex INTEGER,textImportEntryKindRuleValue TEXT,textExportExportType INTEGER "
      "DEFAULT NULL,textExportEncoding INTEGER,lastFromAccountCreator INTEGER DEFAULT NULL,lastFromAccountNumber "
      "INTEGER,lastToAccountCreator INTEGER DEFAULT NULL,lastToAccountNumber INTEGER,statementBalance DOUBLE,"
      "defaultDepositTypeCreator INTEGER DEFAULT NULL,defaultDepositTypeNumber INTEGER,defaultDebitTypeCreator "
      "INTEGER DEFAULT NULL,defaultDebitTypeNumber INTEGER,foldersOrder VARCHAR(256) DEFAULT NULL,smartFoldersOrder "
      "VARCHAR(256) DEFAULT NULL,modifiedDate DOUBLE,reconciledDate INTEGER,reconciledBalance DOUBLE,"
      "checkPrintingTemplateID TEXT,OFXImport_FindDuplicates INTEGER DEFAULT 1,QIFImport_FindDuplicates INTEGER "
      "DEFAULT 1,textImportFindDuplicates INTEGER DEFAULT 1,OFXImport_FindDuplicatesStyle INTEGER DEFAULT 0,"
      "QIFImport_FindDuplicatesStyle INTEGER DEFAULT 0,textImportFindDuplicatesStyle INTEGER DEFAULT 0,"
      "OFXImport_FindDuplicatesCompareTo INTEGER DEFAULT 0,QIFImport_FindDuplicatesCompareTo INTEGER DEFAULT 0,"
      "textImportFindDuplicatesCompareTo INTEGER DEFAULT 0,selectedSummaryCreator INTEGER,selectedSummaryNumber "
      "INTEGER,hidden integer,excludedFromAllAccounts integer,schedulesDisabled integer);"
      "CREATE TABLE removedaccounts (creator integer,number integer,removedDate double);"
      "CREATE TABLE entries (accountCreator integer,accountNumber integer,creator integer,"
      "number integer,date integer,amount double,checkNumber integer,entryFlags integer,"
      "categoryCreator integer,categoryNumber integer,typeCreator integer,typeNumber integer,"
      "description TEXT,toFrom TEXT,notes TEXT,scheduleCreator integer,scheduleNumber integer,"
      "linkedEntryCreator integer,linkedEntryNumber integer,linkedAccountCreator integer,"
      "linkedAccountNumber integer,linkedExchangedAmount double,folderCreator integer,"
      "folderNumber integer,modifiedDate double,userModifiedDate double,"
      "checkAddressCreator integer,checkAddressNumber integer,createdDate double,"
      "importIdentificationDataVersion INTEGER DEFAULT 0,"
      "importIdentificationDataImportedDate INTEGER,importIdentificationDataOriginalDate INTEGER,"
      "importIdentificationDataOriginalAmount DOUBLE,"
      "importIdentificationDataOriginalDataHash BLOB DEFAULT NULL);"
      "CREATE TABLE splitlineitems (entryCreator integer,entryNumber integer,categoryCreator integer,"
      "categoryNumber integer,toFrom TEXT,description TEXT,amount double,exchangedAmount double);"
      "CREATE TABLE removedentries (creator integer,number integer,removedDate double);"
      "CREATE TABLE types (accountCreator integer,accountNumber integer,name TEXT,creator integer,number integer,"
      "isCheck integer,isDeposit integer,modifiedDate double);"
      "CREATE TABLE removedtypes (creator integer,number integer,removedDate double);"
      "CREATE TABLE categories (name TEXT,creator integer,number integer,modifiedDate double,parentCreator integer,"
      "parentNumber integer);"
      "CREATE TABLE currencies (code TEXT,description TEXT,symbol TEXT,symbolPrecedesAmounts integer,"
      "thousandsSeparator TEXT,decimalSeparator TEXT,rate double,lastUpdate integer,modifiedDate double);"
      "CREATE TABLE schedules (accountCreator integer,accountNumber integer,creator integer,number integer,"
      "date integer,amount double,checkNumber integer,entryFlags integer,categoryCreator integer,categoryNumber "
      "integer,typeCreator integer,typeNumber integer,description TEXT,toFrom TEXT,notes TEXT,linkedAccountCreator "
      "integer,linkedAccountNumber integer,linkedExchangedAmount double,modifiedDate double,userModifiedDate DOUBLE,"
      "repeatIntervalType integer,repeatInterval integer,customIntervalType integer,customIntervalQualifier "
      "integer,customIntervalData integer,repeatUntilType integer,repeatUntil integer,alternateDayStyle integer);"
      "CREATE TABLE schedulesplitlineitems (entryCreator integer,entryNumber integer,categoryCreator integer,"
      "categoryNumber integer,toFrom TEXT,description TEXT,amount double,exchangedAmount double);"
      "CREATE TABLE removedschedules (creator integer,number integer,removedDate double);"
      "CREATE TABLE summaries (accountCreator integer,accountNumber integer,name TEXT,creator integer,number "
      "integer,dateRangeStructure integer,startDate integer,endDate integer,showStyle integer,groupEntriesStyle "
      "integer,showDebits integer,showDeposits integer,showResolved integer,showTaxDeductible integer,showChecks "
      "integer,subtotalChartStyle INTEGER,subtotalDescriptions integer,subtotalTypes integer,subtotalToFroms "
      "integer,subtotalCategories integer,subtotalPeriodStyle integer,"
      "parentCategorySubtotalsIncludeSubcategorySubtotals integer,filter integer,filterType integer,filterData "
      "TEXT,modifiedDate DOUBLE);"
      "CREATE TABLE removedsummaries (creator integer,number integer,removedDate double);"
      "CREATE TABLE filters (name TEXT,creator integer,number integer,accountCreator integer,accountNumber "
      "integer,modifiedDate double);"
      "CREATE TABLE filterconditiongroups (filterCreator integer,filterNumber integer,creator integer,number "
      "integer,logic integer,qualifier integer);"
      "CREATE TABLE filterconditions (conditiongroupCreator integer,conditiongroupNumber integer,category "
      "integer,logic integer,qualifier integer,data TEXT);"
      "CREATE TABLE removedfilters (creator integer,number integer,removedDate double);"
      "CREATE TABLE folders (name TEXT,creator integer,number integer,accountCreator integer,accountNumber "
      "integer,modifiedDate double);"
      "CREATE TABLE removedfolders (creator integer,number integer,removedDate double);"
      "CREATE TABLE preferreddebitdescriptions (name TEXT,accountCreator integer,accountNumber integer);"
      "CREATE TABLE preferreddepositdescriptions (name TEXT,accountCreator integer,accountNumber integer);"
      "CREATE TABLE preferredtos (name TEXT,accountCreator integer,accountNumber integer);"
      "CREATE TABLE preferredfroms (name TEXT,accountCreator integer,accountNumber integer);";

} // namespace

void AccountDatabaseTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    path = dir.path() + QStringLiteral("/Accounts.db");
    document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(path);
    ASSERT_NE(db(), nullptr);
    exec(kTables);
    QKErrors::removeAllErrors();
}

void AccountDatabaseTest::TearDown()
{
    document.reset();
    QKErrors::removeAllErrors();
}

void AccountDatabaseTest::exec(const char* sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(db(), sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
}

int64_t AccountDatabaseTest::countFromSecondConnection(const char* sql)
{
    sqlite3* other = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr);
    int64_t value = -1;
    {
        QKStatement statement(other, sql);
        if (statement.step() == SQLITE_ROW)
            value = statement.columnInt(0);
    }
    sqlite3_close(other);
    return value;
}

std::unique_ptr<LGRAccountsDocument> AccountDatabaseTest::reopen()
{
    auto second = std::make_unique<LGRAccountsDocument>();
    second->setDatabasePath(path);
    return second;
}

} // namespace accounttest
