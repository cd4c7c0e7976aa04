/*
 * Checks that accounts survive being written to SQLite and read back, and that a write which
 * cannot be completed leaves the stored rows alone. Tests build an account in memory, attach it to
 * the fixture's document, write it, and then either count rows through a second connection or load
 * the file into a reopened document. Shared helpers give the settings distinctive values and
 * compare two accounts as dictionaries. The later tests provoke failures with a trigger, a renamed
 * table or an uninstalled records library, and expect neither partial writes nor lost rows.
 */
#include "AccountTestDatabase.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKRounding.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRModelSupport.h"
#include "model/LGRRecurringRecords.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "support/QtPrinters.h"

#include <QStringList>

using namespace accounttest;

namespace {

// Builds an entry whose fields follow from its arguments, so that mixed-up rows show in a
// comparison. Number 701 with -700.00 and "Rent" becomes a debit with the party "Rent party",
// modified at 800000701 and created at 790000701.
std::shared_ptr<LGRAccountEntry> makeStoredEntry(
    int32_t number, int32_t date, double amount, const QString& description)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(LGRMakeIdee(0, number));
    entry->setDate(date);
    // The sign chooses the kind; an amount of zero would become a deposit.
    if (amount < 0)
        entry->setIsDebit(true);
    else
        entry->setIsDeposit(true);
    entry->setAmount(amount);
    entry->setDescription(description);
    entry->setToFrom(description + QStringLiteral(" party"));
    entry->setModifiedDates(800000000.0 + number);
    entry->setCreatedDate(790000000.0 + number);
    return entry;
}

// Builds a type whose modification time depends on its number, 810000602 for type 602, so that two
// types exchanged on reading would not compare equal.
std::shared_ptr<LGRAccountEntryType> makeType(int32_t number, const QString& name, bool deposit, bool check)
{
    auto type = std::make_shared<LGRAccountEntryType>();
    type->setIdee(LGRMakeIdee(0, number));
    type->setName(name);
    type->setIsDeposit(deposit);
    type->setIsCheck(check);
    type->setModifiedDate(810000000.0 + number);
    return type;
}

// Every setting away from its default, so a column that is not written or not read shows in the comparison.
void setEverySetting(LGRAccount& account)
{
    account.setIdee(LGRMakeIdee(0, 501));
    account.setName(QStringLiteral("Everyday Checking"));
    account.setVersion(LGRAccount::currentVersion);
    account.setHidden(true);
    account.setExcludedFromAllAccounts(true);
    account.setSchedulesDisabled(true);
    // The length is passed explicitly: one byte for the escape and 14 characters after it. Both
    // icons are 15 bytes long but differ in content, so exchanging the two columns would be
    // noticed.
    account.setIcon(QByteArray("\x89PNG small icon", 15));
    account.setHighResolutionIcon(QByteArray("\x89PNG large icon", 15));
    account.setStartingBalance(1234.56);
    // The round trip test inserts a currency row with these same values, because a loaded account
    // takes its currency from that table.
    account.setCurrency(std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"),
        QStringLiteral("€"), false, QStringLiteral("."), QStringLiteral(","), 1.1, 20200101));
    account.setStartingCheckNumber(1001);
    // Having a password also changes behavior after loading: the account starts unauthenticated
    // and reports a balance of zero.
    account.setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("secret")));
    account.setDescriptionsStyle(2);
    account.setDescriptionsSomeSelectionCount(12);
    account.setToFromStyle(0);
    account.setToFromSomeSelectionCount(13);
    account.setEntryFilterType(5);
    account.setEntryFilterData(QStringLiteral("rent"));
    account.setEntryResolvedFilterType(80);
    account.setEntryTaxDeductibleFilterType(90);
    account.setEntryReconciledFilterType(100);
    account.setEntryDateFilterType(61);
    account.setEntryDateFilterStartDate(20200101);
    account.setEntryDateFilterEndDate(20201231);
    // The reconcile filter mirrors the entry filter but with other values, such as 81 against 80
    // and 20190101 against 20200101, so a setting written to the column of its twin is caught.
    account.setReconcileFilterType(8);
    account.setReconcileFilterData(QStringLiteral("food"));
    account.setReconcileResolvedFilterType(81);
    account.setReconcileTaxDeductibleFilterType(91);
    account.setReconcileReconciledFilterType(101);
    account.setReconcileDateFilterType(62);
    account.setReconcileDateFilterStartDate(20190101);
    account.setReconcileDateFilterEndDate(20191231);
    // The five swap options below are 4, 2, 1, -100 and 0. As no two are equal, binding them in
    // the wrong order cannot go unnoticed.
    account.setOFXImportZeroAmountsAsDeposits(true);
    account.setOFXImport_SwapOptions_Name(4);
    account.setOFXImport_SwapOptions_Payee(2);
    account.setOFXImport_SwapOptions_Memo(1);
    account.setOFXImport_SwapOptions_TransactionType(-100);
    account.setOFXImport_SwapOptions_ReferenceNumber(0);
    account.setOFXImport_FindDuplicates(false);
    account.setOFXImport_FindDuplicatesStyle(1);
    account.setOFXImport_FindDuplicatesCompareTo(1);
    account.setQIFImportEncoding(0x8000100);
    account.setQIFImportDateFormat(12);
    account.setQIFImportDecimalSeparator(QStringLiteral(","));
    account.setQIFImportThousandsSeparator(QStringLiteral("'"));
    account.setQIFImportZeroAmountsAsDeposits(true);
    account.setQIFImportAllCategories(true);
    account.setQIFImportSplitLineItems(false);
    account.setQIFImport_SwapOptions_ToFrom(2);
    account.setQIFImport_SwapOptions_Category(1);
    account.setQIFImport_SwapOptions_Description(0);
    account.setQIFImport_FindDuplicates(false);
    account.setQIFImport_FindDuplicatesStyle(1);
    account.setQIFImport_FindDuplicatesCompareTo(1);
    account.setTextImportEncoding(5);
    // The list mixes a zero and a negative number with positive ones, so its stored form has to
    // keep signs, order and length.
    account.setTextImportDataLayout(QList<int32_t> { 20, 30, 0, -20, 130 });
    account.setTextImportSkipFirstRows(2);
    account.setTextImportDataFormat(1);
    account.setTextImportDateFormat(15);
    account.setTextImportDecimalSeparator(QStringLiteral(","));
    account.setTextImportThousandsSeparator(QStringLiteral(" "));
    account.setTextImportZeroAmountsAsDeposits(true);
    account.setTextImportEntryKindRuleEnabled(true);
    account.setTextImportEntryKindRuleFieldName(QStringLiteral("Kind"));
    account.setTextImportEntryKindRuleFieldIndex(3);
    account.setTextImportEntryKindRuleValue(QStringLiteral("CR"));
    account.setTextImportFindDuplicates(false);
    account.setTextImportFindDuplicatesStyle(1);
    account.setTextImportFindDuplicatesCompareTo(1);
    account.setTextExportExportType(3);
    account.setTextExportEncoding(10);
    // The two accounts differ in creator as well as number, so both halves of each idee are
    // checked.
    account.setLastFromAccount(LGRMakeIdee(0, 777));
    account.setLastToAccount(LGRMakeIdee(1, 778));
    account.setStatementBalance(99.99);
    // The half second is exact in binary, so the value can be compared for equality after the
    // round trip while still revealing a loss of the fraction.
    account.setModifiedDate(812345678.5);
    account.setReconciledDate(20200630);
    account.setReconciledBalance(-45.67);
    account.setCheckPrintingTemplateID(QStringLiteral("wallet-3"));
}

// The schedules table has no columns for a schedule's check address and creation time: those are made afresh.
QVariantMap comparable(QVariantMap dictionary)
{
    // The dictionary was passed by value, so removing keys here leaves the caller's copy intact.
    QVariantList schedules = dictionary.value(QStringLiteral("schedules")).toList();
    for (QVariant& schedule : schedules) {
        QVariantMap map = schedule.toMap();
        map.remove(QStringLiteral("checkAddress"));
        map.remove(QStringLiteral("createdDate"));
        // toMap returned a copy, so the reduced map has to be put back into the list, just as the
        // list is put back into the dictionary below.
        schedule = map;
    }
    dictionary[QStringLiteral("schedules")] = schedules;
    return dictionary;
}

// Compares key by key, and lists of dictionaries element by element, so a difference names its place.
void expectSameDictionaries(const QVariantMap& expected, const QVariantMap& actual, const QString& place = QString())
{
    // Uses the keys of both sides, so a key missing from either one is compared as an invalid
    // variant against a value and reported.
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        const QVariant a = expected.value(key);
        const QVariant b = actual.value(key);
        const QString here = place + QLatin1Char('/') + key;
        // Only lists of equal length are taken apart. If the lengths differ, the lists are
        // compared whole at the end of the loop, which also keeps the index within both of them.
        if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList
            && a.toList().size() == b.toList().size()) {
            for (int i = 0; i < a.toList().size(); ++i) {
                const QVariant x = a.toList().at(i);
                const QVariant y = b.toList().at(i);
                // Recursion extends the path, so a difference in the first schedule is reported
                // under a place such as /schedules/0/name. A map that is not inside a list is
                // compared as one value.
                if (x.typeId() == QMetaType::QVariantMap && y.typeId() == QMetaType::QVariantMap)
                    expectSameDictionaries(x.toMap(), y.toMap(), here + QLatin1Char('/') + QString::number(i));
                else
                    EXPECT_EQ(x, y) << here.toStdString() << "/" << i;
            }
            continue;
        }
        EXPECT_EQ(a, b) << here.toStdString();
    }
}

class AccountStorageTest : public AccountDatabaseTest { };

TEST_F(AccountStorageTest, FullAccountRoundTripsThroughTheDatabase)
{
    // The account stores a reference to its currency by code, and the load needs this row to find
    // it again. Its values match those in setEverySetting, otherwise the final comparison would
    // fail.
    exec("INSERT INTO currencies VALUES ('EUR','Euro','€',0,'.',',',1.1,20200101,0)");
    auto account = std::make_shared<LGRAccount>();
    document->addAccount(account);
    setEverySetting(*account);
    account->setEntries(LGRAccountEntryList());
    // In name order, the order a read account keeps its types in.
    account->setTypes({ makeType(602, QStringLiteral("ATM"), false, false),
        makeType(601, QStringLiteral("Check"), false, true), makeType(603, QStringLiteral("Payroll"), true, false) });
    // Type 602 "ATM" becomes the debit default and type 603 "Payroll" the deposit default. Their
    // positions differ from their number order, so looking them up by position in a differently
    // sorted list would pick the wrong one.
    account->setDefaultDebitType(account->types().at(0));
    account->setDefaultDepositType(account->types().at(2));
    // "Grocer" and "grocer" differ only in case and must both be kept, which is why three rows are
    // expected below.
    account->setPreferredTos({ QStringLiteral("Landlord"), QStringLiteral("Grocer"), QStringLiteral("grocer") });
    account->setPreferredFroms({ QStringLiteral("Employer") });
    account->setPreferredDebitDescriptions({ QStringLiteral("Rent") });
    account->setPreferredDepositDescriptions({ QStringLiteral("Salary"), QStringLiteral("Bonus") });

    account->addNewEntry(makeStoredEntry(701, 20200105, -700.00, QStringLiteral("Rent")));
    account->addNewEntry(makeStoredEntry(702, 20200110, 2500.00, QStringLiteral("Salary")));
    // The entry in this folder counts among the account's entries too: three are expected after
    // loading, two added directly and number 703 from here.
    auto folder = std::make_shared<LGRAccountFolder>();
    folder->setIdee(LGRMakeIdee(0, 801));
    folder->setName(QStringLiteral("2019"));
    folder->setModifiedDate(805000000.0);
    folder->setEntries({ makeStoredEntry(703, 20191201, -10.10, QStringLiteral("Old fee")) });
    account->addFolder(folder);
    // A folder without entries must come back as well, as no entry row points to it.
    auto empty = std::make_shared<LGRAccountFolder>();
    empty->setIdee(LGRMakeIdee(0, 802));
    empty->setName(QStringLiteral("Archive"));
    empty->setEntries({});
    account->addFolder(empty);
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setIdee(LGRMakeIdee(0, 901));
    schedule->setDate(20200201);
    schedule->setIsDebit(true);
    schedule->setAmount(-700.00);
    schedule->setDescription(QStringLiteral("Rent"));
    schedule->setRepeatIntervalType(3);
    schedule->setModifiedDates(806000000.0);
    account->addSchedule(schedule);
    for (const auto& [number, name] : { std::pair { 911, "Year" }, std::pair { 912, "Month" } }) {
        auto summary = LGRAccountSummary::accountSummary();
        summary->setIdee(LGRMakeIdee(0, number));
        summary->setName(QString::fromLatin1(name));
        summary->setModifiedDate(807000000.0);
        account->addSummary(summary);
    }
    account->selectSummaryAtIndex(1); // "Year", after "Month" in name order
    // "Large" with number 922 is added before "Food" with 921. This order is the reverse of both
    // number and name order, so sorting by either on loading would be noticed.
    for (const auto& [number, name] : { std::pair { 922, "Large" }, std::pair { 921, "Food" } }) {
        auto smartFolder = LGRFilter::filter();
        smartFolder->setIdee(LGRMakeIdee(0, number));
        smartFolder->setName(QString::fromLatin1(name));
        smartFolder->setModifiedDate(808000000.0);
        auto group = std::make_shared<LGRFilterConditionGroup>();
        group->setIdee(LGRMakeIdee(0, number + 100));
        group->addConditionWithCategoryLogicQualifierData(0, 1, 6, QString::fromLatin1(name));
        smartFolder->addConditionGroup(group);
        account->addSmartFolder(smartFolder);
    }
    // Works out the cached balance before the write, so that it is stored and can be read while
    // the account is locked.
    account->cacheRunningBalances();

    ASSERT_TRUE(account->writeToSQLite3(db())) << QKErrors::errors().size();
    // The entries are written one by one after the account, including the one in the folder.
    for (const auto& entry : account->entries())
        ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM preferredtos"), 3);
    EXPECT_EQ(countFromSecondConnection(
                  "SELECT count(*) FROM entries WHERE folderCreator=0 AND folderNumber=801 AND number=703"),
        1);

    auto reopened = reopen();
    ASSERT_TRUE(reopened->accounts_Load());
    ASSERT_EQ(reopened->accounts().size(), 1);
    auto read = reopened->accounts().first();
    EXPECT_FALSE(read->authenticated()); // a password makes the account start locked
    EXPECT_EQ(read->entries().size(), 3);
    EXPECT_EQ(read->folders().size(), 2);
    EXPECT_EQ(read->folders().first()->entries().size(), 1);
    ASSERT_EQ(read->schedules().size(), 1);
    // The schedule has to point to the newly read account, not to the one that was written.
    EXPECT_EQ(read->schedules().first()->account(), read.get());
    ASSERT_TRUE(read->selectedSummary());
    EXPECT_EQ(read->selectedSummary()->name(), QStringLiteral("Year"));
    ASSERT_EQ(read->smartFolders().size(), 2);
    EXPECT_EQ(read->smartFolders().first()->name(), QStringLiteral("Large")); // the stored order, not the row order
    ASSERT_TRUE(read->currency());
    EXPECT_EQ(read->currency()->code(), QStringLiteral("EUR"));
    ASSERT_TRUE(read->defaultDebitType());
    EXPECT_EQ(read->defaultDebitType()->name(), QStringLiteral("ATM"));
    EXPECT_EQ(read->balance(), 0.0); // locked
    // The cached balance is available despite the lock: 1234.56 - 700.00 + 2500.00 - 10.10 gives
    // 3024.46, so the starting balance and the folder's entry are both included.
    EXPECT_EQ(read->cachedBalance(), QKRoundToCents(1234.56 - 700.00 + 2500.00 - 10.10));

    expectSameDictionaries(comparable(account->asDictionary()), comparable(read->asDictionary()));
}

// Each of the written columns of a fully set account differs from the same column of a new account: the round trip
// above therefore exercises every one of them.
TEST_F(AccountStorageTest, EveryWrittenColumnDiffersFromItsDefault)
{
    // Creator and number both differ from those of the full account, 1-1 against 0-501, so the
    // identity columns pass the same check as the settings.
    auto plain = std::make_shared<LGRAccount>();
    plain->setIdee(LGRMakeIdee(1, 1));
    document->addAccount(plain);
    auto full = std::make_shared<LGRAccount>();
    document->addAccount(full);
    setEverySetting(*full);
    full->setTypes(
        { makeType(601, QStringLiteral("Check"), false, true), makeType(603, QStringLiteral("Pay"), true, false) });
    full->setDefaultDebitType(full->types().at(0));
    full->setDefaultDepositType(full->types().at(1));
    full->setEntries(LGRAccountEntryList());
    // Set by hand, since this account has no entries from which a balance could arise.
    full->setCachedBalance(5.0);
    // The folder, summary and smart folder are here for the account row itself: columns that hold
    // their order or selection keep an empty value without them.
    auto folder = std::make_shared<LGRAccountFolder>();
    folder->setIdee(LGRMakeIdee(0, 801));
    folder->setEntries({});
    full->addFolder(folder);
    auto summary = LGRAccountSummary::accountSummary();
    summary->setIdee(LGRMakeIdee(0, 911));
    full->addSummary(summary);
    full->selectSummaryAtIndex(0);
    auto smartFolder = LGRFilter::filter();
    smartFolder->setIdee(LGRMakeIdee(0, 921));
    full->addSmartFolder(smartFolder);
    plain->setEntries(LGRAccountEntryList());
    ASSERT_TRUE(plain->writeToSQLite3(db()));
    ASSERT_TRUE(full->writeToSQLite3(db()));

    const QStringList columns = LGRAccount::accountColumnNames();
    // Pins the number of columns. Whoever adds one has to change this count and give the column a
    // distinctive value in setEverySetting, or the loop below fails for it.
    ASSERT_EQ(columns.size(), 90);
    for (const QString& column : columns) {
        if (column == QStringLiteral("version"))
            continue; // every account is at the current version
        // The conditions leave exactly one pair of rows, so the count is 1 if the column differs
        // and 0 if it is equal. IS NOT also treats NULL as an ordinary value, whereas <> would
        // yield NULL and count nothing.
        const QByteArray sql = "SELECT count(*) FROM accounts AS a, accounts AS b WHERE a.number=1 AND b.number=501 "
                               "AND a."
            + column.toLatin1() + " IS NOT b." + column.toLatin1();
        EXPECT_EQ(countFromSecondConnection(sql.constData()), 1) << "column " << column.toStdString();
    }
}

TEST_F(AccountStorageTest, NoDefaultTypeIsStoredAsTheNullCreatorAndReadsBackAsNone)
{
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 9));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    ASSERT_TRUE(account->writeToSQLite3(db()));
    // An absent icon is stored as an empty value and not as NULL, for which length() would be NULL
    // and the row would not match.
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE defaultDebitTypeCreator=2147483647 AND "
                                        "defaultDebitTypeNumber=0 AND length(icon)=0 AND foldersOrder=''"),
        1);
    auto reopened = reopen();
    ASSERT_TRUE(reopened->accounts_Load());
    ASSERT_EQ(reopened->accounts().size(), 1);
    EXPECT_FALSE(reopened->accounts().first()->defaultDebitType());
    EXPECT_TRUE(reopened->accounts().first()->icon().isEmpty());
    EXPECT_TRUE(reopened->accounts().first()->authenticated());
}

// The code is matched exactly apart from letter case: "_" and "%" in a stored code are no wildcards.
TEST_F(AccountStorageTest, CurrencyIsLookedUpByCodeIgnoringCaseOnly)
{
    // USD comes first on purpose: if "U_D" were used as a LIKE pattern, its underscore would match
    // the S and this row could be picked instead of the odd one.
    exec("INSERT INTO currencies VALUES ('USD','US Dollar','$',1,',','.',1.0,20200101,0)");
    exec("INSERT INTO currencies VALUES ('U_D','Odd','¤',1,',','.',2.0,20200101,0)");
    exec("INSERT INTO currencies VALUES ('CHF','Franc','Fr',1,',','.',0.9,20200101,0)");
    for (const auto& [number, code] : { std::pair { 1, "U_D" }, std::pair { 2, "chf" } }) {
        auto account = std::make_shared<LGRAccount>();
        account->setIdee(LGRMakeIdee(0, number));
        // Only the code is meaningful here; the name and symbol are empty. The description "Odd"
        // can therefore only come from the currencies table, and "chf" comes back in the table's
        // spelling, "CHF".
        account->setCurrency(std::make_shared<LGRCurrency>(
            QString::fromLatin1(code), QString(), QString(), true, QStringLiteral(","), QStringLiteral("."), 1.0, 0));
        document->addAccount(account);
        account->setEntries(LGRAccountEntryList());
        ASSERT_TRUE(account->writeToSQLite3(db()));
    }
    auto reopened = reopen();
    ASSERT_TRUE(reopened->accounts_Load());
    ASSERT_EQ(reopened->accounts().size(), 2);
    EXPECT_EQ(reopened->accountWithIdee(LGRMakeIdee(0, 1))->currency()->asDictionary().value("description"),
        QStringLiteral("Odd"));
    EXPECT_EQ(reopened->accountWithIdee(LGRMakeIdee(0, 2))->currency()->code(), QStringLiteral("CHF"));
}

TEST_F(AccountStorageTest, PartialWritesFallBackToTheFullWriteAndReplaceLists)
{
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 3));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    account->setPreferredTos({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    // The account has no row yet, so this partial write has nothing to update and must store the
    // whole account, including its three preferred names.
    EXPECT_TRUE(account->writePostEntryEditDataToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM preferredtos WHERE accountNumber=3"), 3);

    // Going from three names to one shows that a write replaces the list: A, B and C must be gone,
    // not just Z added. The account row is likewise updated and not duplicated.
    account->setPreferredTos({ QStringLiteral("Z") });
    account->setCachedBalance(42.5);
    EXPECT_TRUE(account->writeToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM preferredtos WHERE accountNumber=3 AND name='Z'"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM preferredtos"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts"), 1);

    // The apostrophe must reach the column as data. In the query below it is doubled, as SQL
    // requires inside a quoted string.
    account->setEntryFilterData(QStringLiteral("it's"));
    EXPECT_TRUE(account->writeFilterSettingsToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE entryFilterData='it''s'"), 1);
    account->setHidden(true);
    EXPECT_TRUE(account->writeHiddenExcludedDisabledToSQLite3(db()));
    EXPECT_EQ(countFromSecondConnection("SELECT hidden FROM accounts"), 1);
}

// A child write that fails makes the whole account write fail, and nothing of it stays in the database.
TEST_F(AccountStorageTest, FailingChildWriteFailsAndRollsBackTheAccountWrite)
{
    // A temporary trigger lives on this connection only: the document runs no trigger a file carries.
    exec("CREATE TEMP TRIGGER refuseFolders BEFORE INSERT ON folders BEGIN SELECT RAISE(ABORT, 'no folders'); END;");
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 4));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    // The type is there to be undone: no trigger refuses it, so an empty types table shows that
    // the rollback covers the other child lists too.
    account->setTypes({ makeType(601, QStringLiteral("Check"), false, true) });
    auto folder = std::make_shared<LGRAccountFolder>();
    folder->setEntries({});
    account->addFolder(folder);
    EXPECT_FALSE(account->writeToSQLite3(db()));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts"), 0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM types"), 0);
    EXPECT_FALSE(sqlite3_get_autocommit(db()) == 0) << "a transaction was left open";
}

// An account whose smart folders could not be read is never written back whole: the rewrite of its lists would
// drop the rows it never saw.
TEST_F(AccountStorageTest, AccountReadIncompletelyIsNotWrittenBack)
{
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 6));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    account->setPreferredTos({ QStringLiteral("Kept") });
    auto smartFolder = LGRFilter::filter();
    smartFolder->setIdee(LGRMakeIdee(0, 61));
    account->addSmartFolder(smartFolder);
    ASSERT_TRUE(account->writeToSQLite3(db()));
    // Done after the complete write, so that the filter's row exists but its condition groups can
    // no longer be read.
    exec("ALTER TABLE filterconditiongroups RENAME TO elsewhere");

    auto reopened = reopen();
    // The load still succeeds and yields the account; the incomplete read is noted on the account
    // itself, which then refuses to be written.
    ASSERT_TRUE(reopened->accounts_Load());
    auto read = reopened->accounts().first();
    EXPECT_FALSE(read->childRecordsReadCompletely());
    EXPECT_TRUE(read->smartFolders().isEmpty());
    EXPECT_FALSE(read->writeToSQLite3(reopened->database()));
    // Writing back an empty smart folder list would delete filter 61, so its row and the preferred
    // name are checked to be still there.
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM preferredtos WHERE name='Kept'"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM filters WHERE number=61"), 1);
}

// Without the records' library installed the account reaches no schedule: it is then neither loaded, nor written,
// nor removed with its smart folders, and the stored rows stay as they were.
TEST_F(AccountStorageTest, WithoutTheRecordsAnAccountIsNeitherLoadedNorWritten)
{
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 7));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setIdee(LGRMakeIdee(0, 71));
    schedule->setDate(20200201);
    account->addSchedule(schedule);
    auto smartFolder = LGRFilter::filter();
    smartFolder->setIdee(LGRMakeIdee(0, 72));
    account->addSmartFolder(smartFolder);
    ASSERT_TRUE(account->writeToSQLite3(db()));

    auto reopened = reopen();
    // Uninstalled only after the complete account was stored and the file reopened, because the
    // write above needs the records as well.
    LGRRecurringRecords::setInstalled(nullptr);
    EXPECT_FALSE(reopened->accounts_Load());
    EXPECT_TRUE(reopened->accounts().isEmpty());
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("recurringRecordsNotInstalled")));
    // Clears the error left by the load, so that the check after the write can only be satisfied
    // by an error the write itself reports.
    QKErrors::removeAllErrors();

    // Changes the name in memory only. The stored row must keep "Account", the name a new account
    // has, which proves that the refused write changed nothing.
    account->setName(QStringLiteral("Renamed"));
    EXPECT_FALSE(account->writeToSQLite3(db()));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("recurringRecordsNotInstalled")));
    EXPECT_FALSE(LGRAccount::removeAccountIdeeFromSQLite3TrackRemovesStyle(account->idee(), db(), 3));
    EXPECT_FALSE(sqlite3_get_autocommit(db()) == 0) << "a transaction was left open";
    // The installation is global, so it is restored here for the tests that follow.
    LGRRecurringRecords::install();

    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE name='Account'"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM schedules WHERE number=71"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM filters WHERE number=72"), 1);
}

} // namespace
