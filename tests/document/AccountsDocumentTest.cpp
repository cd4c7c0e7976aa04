#include "AccountsDocumentFixture.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"

#include <QFileInfo>

namespace documenttest {
namespace {

std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& document, const QString& name)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document.nextIdee());
    account->setCurrency(document.currency());
    document.addAccount(account);
    EXPECT_TRUE(account->writeToSQLite3(document.database()));
    return account;
}

std::shared_ptr<LGRAccountEntry> addEntry(
    LGRAccountsDocument& document, LGRAccount& account, double amount, const QString& description)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document.nextIdee());
    entry->setDate(20260105);
    entry->setAmount(amount);
    entry->setIsDebit(amount < 0);
    entry->setIsDeposit(amount >= 0);
    entry->setDescription(description);
    account.addNewEntry(entry);
    EXPECT_TRUE(document.writeEntriesToSQLite3({ entry }, document.database()));
    return entry;
}

QStringList packageFiles(const QString& package)
{
    return QDir(package).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A new document from the template, filled, written back and reopened by another document object: every row is
// back, the database is whole, and the package holds nothing but its database.
TEST_F(AccountsDocumentTest, ANewDocumentComesBackWholeInAFreshDocumentObject)
{
    const QString package = makePackage(QStringLiteral("Household"));
    int result = 0;
    auto first = open(package, &result);
    ASSERT_EQ(result, 1) << "errors: " << QKErrors::errors().size();

    auto checking = addAccount(*first, QStringLiteral("Checking"));
    auto savings = addAccount(*first, QStringLiteral("Savings"));
    addEntry(*first, *checking, -12.5, QStringLiteral("Coffee"));
    auto rent = addEntry(*first, *checking, -900.0, QStringLiteral("Rent"));
    addEntry(*first, *savings, 250.0, QStringLiteral("Interest"));
    auto split = std::make_shared<LGRAccountEntrySplitLineItem>();
    split->setAmount(-900.0);
    split->setDescription(QStringLiteral("Flat"));
    rent->addSplitLineItem(split);
    ASSERT_TRUE(first->updateEntriesSQLite3({ rent }, first->database()));
    auto fuel = first->addCategoryWithFullName(QStringLiteral("Auto:Fuel"));
    ASSERT_NE(fuel, nullptr);
    auto address = std::make_shared<LGRCheckAddress>();
    address->setIdee(first->nextIdee());
    address->setTo(QStringLiteral("Landlord"));
    address->setAddress(QStringLiteral("1 Main Street"));
    first->checkAddresses().append(address);
    first->setPrintInfo({ { QStringLiteral("paperName"), QStringLiteral("A4") },
        { QStringLiteral("PMPrivateState"), QByteArray("x") } });
    first->smartFolders() = first->defaultSmartFolders();
    first->summaries() = first->defaultSummaries();
    const QString documentID = first->documentID();
    writeBack(*first);
    first.reset();

    auto second = open(package, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(second->accounts().size(), 2);
    EXPECT_EQ(second->accountWithName(QStringLiteral("Checking"))->entries().size(), 2);
    EXPECT_EQ(second->accountWithName(QStringLiteral("Savings"))->entries().size(), 1);
    auto reread = second->accountWithName(QStringLiteral("Checking"))->entryWithIdee(rent->idee());
    ASSERT_NE(reread, nullptr);
    EXPECT_DOUBLE_EQ(reread->amount(), -900.0);
    ASSERT_EQ(reread->splitLineItems().size(), 1);
    EXPECT_EQ(reread->splitLineItems().first()->description(), QStringLiteral("Flat"));
    EXPECT_NE(second->categoryWithFullName(QStringLiteral("auto:fuel")), nullptr);
    EXPECT_EQ(second->checkAddressesWithTo(QStringLiteral("LANDLORD")).size(), 1);
    EXPECT_EQ(second->documentID(), documentID);
    EXPECT_EQ(second->smartFolders().size(), 2);
    EXPECT_EQ(second->summaries().size(), 16);
    EXPECT_EQ(second->printInfo(), (QVariantMap { { QStringLiteral("paperName"), QStringLiteral("A4") } }))
        << "print settings come back without the private keys";
    EXPECT_DOUBLE_EQ(second->allAccountsDebitsTotal(), -912.5);
    EXPECT_DOUBLE_EQ(second->allAccountsDepositsTotal(), 250.0);
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(LGRAccountsDocument::packageDatabasePath(package)));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(second->workingDatabasePath()));
    second->closeDatabase();
    EXPECT_EQ(packageFiles(package), QStringList { QStringLiteral("Accounts.db") });
}

// Every opening registers one new creator in the same write as general.creator; identities handed out afterwards
// carry it, and running out of numbers moves on to yet another registered creator.
TEST_F(AccountsDocumentTest, EachOpeningAndEachExhaustedCounterRegistersACreator)
{
    const QString package = makePackage(QStringLiteral("Creators"));
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    const QString working = document->workingDatabasePath();
    document->closeDatabase();
    EXPECT_EQ(integer(working, "SELECT count(*) FROM creators"), 1);
    EXPECT_EQ(document->ideeGenerator().creator(), 0);

    document->ideeGenerator().setCounter(INT32_MAX);
    const UIID last = document->nextIdee();
    EXPECT_EQ(last, LGRMakeIdee(0, INT32_MAX));
    const UIID next = document->nextIdee();
    EXPECT_EQ(next, LGRMakeIdee(1, 10000));
    document->closeDatabase();
    EXPECT_EQ(integer(working, "SELECT count(*) FROM creators"), 2);

    // A creator that cannot be stored is never used: a placeholder and an error instead of a repeated identity.
    document->ideeGenerator().setCounter(-1);
    exec(working, "DROP TABLE creators");
    QKErrors::removeAllErrors();
    const UIID refused = document->nextIdee();
    EXPECT_EQ(refused.creator, QKNullCreator);
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToRegisterCreator")));
    EXPECT_EQ(document->nextIdee().creator, QKNullCreator) << "still nothing under an unregistered creator";
}

TEST_F(AccountsDocumentTest, AnOpeningWhoseCreatorCannotBeRegisteredFails)
{
    const QString package = makePackage(QStringLiteral("NoGeneral"));
    exec(LGRAccountsDocument::packageDatabasePath(package), "DELETE FROM general");
    int result = 1;
    auto document = open(package, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(shownErrors.isEmpty());
}

// The outcomes of an opening that stops before loading.
TEST_F(AccountsDocumentTest, OpeningOutcomes)
{
    const QString trashFolder = qEnvironmentVariable("XDG_DATA_HOME").isEmpty()
        ? QDir::homePath() + QStringLiteral("/.local/share/Trash/files")
        : qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    struct Case {
        const char* name;
        std::function<QString()> make;
        int expected;
        const char* alertContains; // empty: no alert
        const char* error; // empty: no error expected
    };
    const QList<Case> cases = {
        { "in the desktop trash", [&] { return makePackage(QStringLiteral("Binned"), trashFolder); }, -1, "Trash", "" },
        { "in a .Trash folder", [&] { return makePackage(QStringLiteral("Dotted"), dir.filePath(".Trash")); }, -1,
            "Trash", "" },
        { "newer data version",
            [&] {
                const QString package = makePackage(QStringLiteral("Newer"));
                exec(LGRAccountsDocument::packageDatabasePath(package), "UPDATE general SET dataVersion=29");
                return package;
            },
            -1, "newer version", "" },
        { "no database",
            [&] {
                const QString package = makePackage(QStringLiteral("Empty"));
                QFile::remove(LGRAccountsDocument::packageDatabasePath(package));
                return package;
            },
            0, "", "fileDoesNotExist" },
        { "older data version without an upgrade",
            [&] {
                const QString package = makePackage(QStringLiteral("Older"));
                exec(LGRAccountsDocument::packageDatabasePath(package), "UPDATE general SET dataVersion=27");
                return package;
            },
            0, "", "unableToUpgradeDatabase" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        userInterface.alerts.clear();
        shownErrors.clear();
        const QString package = c.make();
        int result = 99;
        auto document = open(package, &result);
        EXPECT_EQ(result, c.expected);
        if (*c.alertContains) {
            ASSERT_EQ(userInterface.alerts.size(), 1);
            EXPECT_TRUE(userInterface.alerts.first().statement.contains(QLatin1String(c.alertContains)))
                << userInterface.alerts.first().statement.toStdString();
        } else {
            EXPECT_TRUE(userInterface.alerts.isEmpty());
        }
        if (*c.error) {
            EXPECT_TRUE(shownErrors.contains(QLatin1String(c.error))) << shownErrors.join(',').toStdString();
        }
        EXPECT_EQ(document->canSaveOrSyncCount(), 0) << "the gate is open again";
        if (c.expected == -1 && QString::fromLatin1(c.name).contains(QLatin1String("rash"))) {
            EXPECT_FALSE(QFileInfo::exists(document->workingDatabasePath())) << "nothing copied out of the Trash";
        }
    }
}

// Conflict copies left by file-synchronising services are merged into the document, written back and removed;
// SQLite's journal files and everything that is no document database stay out of it.
TEST_F(AccountsDocumentTest, ConflictCopiesAreMergedAndOnlyMergedCopiesAreRemoved)
{
    const QString package = makePackage(QStringLiteral("Shared"));
    int result = 0;
    {
        // Both copies start as the same document.
        auto document = open(package, &result);
        ASSERT_EQ(result, 1);
        addAccount(*document, QStringLiteral("Checking"));
        writeBack(*document);
    }
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const QString conflict = QDir(package).filePath(QStringLiteral("Accounts 2.db"));
    {
        // The other computer's copy: opened there, an account added.
        const QString otherPackage = QDir(dir.path()).filePath(QStringLiteral("Other.lwaccounts"));
        QDir().mkdir(otherPackage);
        ASSERT_TRUE(QFile::copy(actual, LGRAccountsDocument::packageDatabasePath(otherPackage)));
        auto other = open(otherPackage, &result);
        ASSERT_EQ(result, 1);
        addAccount(*other, QStringLiteral("Cash"));
        writeBack(*other);
        ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(otherPackage), conflict));
    }
    auto write = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(QDir(package).filePath(QStringLiteral("Notes.txt")), "keep me");
    write(QDir(package).filePath(QStringLiteral("Accounts notes.txt")), "not a database");
    write(QDir(package).filePath(QStringLiteral("Accounts 3.db-journal")), "a journal alone");
    write(QDir(package).filePath(QStringLiteral("Accounts.db-wal")), "");

    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    QStringList names;
    for (const auto& account : document->accounts())
        names.append(account->name());
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("Cash"), QStringLiteral("Checking") }));
    EXPECT_FALSE(QFileInfo::exists(conflict)) << "the merged copy is gone";
    EXPECT_EQ(texts(actual, "SELECT name FROM accounts ORDER BY name"), names) << "and its data is in the package";
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
    const QStringList left = packageFiles(package);
    for (const char* kept : { "Notes.txt", "Accounts notes.txt", "Accounts 3.db-journal", "Accounts.db-wal" })
        EXPECT_TRUE(left.contains(QLatin1String(kept))) << kept;
}

// A copy caught in the middle of a transaction is read as it was before the transaction: its journal travels
// with it, and nothing of the unfinished write reaches the document.
TEST_F(AccountsDocumentTest, AConflictCopyWithItsJournalIsReadWithoutTheUnfinishedWrite)
{
    const QString package = makePackage(QStringLiteral("Journal"));
    int result = 0;
    {
        auto document = open(package, &result);
        ASSERT_EQ(result, 1);
        addAccount(*document, QStringLiteral("Checking"));
        writeBack(*document);
    }
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const QString source = dir.filePath(QStringLiteral("source.db"));
    ASSERT_TRUE(QFile::copy(actual, source));
    exec(source, "UPDATE accounts SET name='Committed', modifiedDate=9e9");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN;"
                  "UPDATE accounts SET name='Unfinished', modifiedDate=9.5e9;"
                  "CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                  "WHERE i<3000) INSERT INTO filler SELECT randomblob(200) FROM n;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Copied while the transaction is open: the database file holds part of it, the journal the way back.
    const QString conflict = QDir(package).filePath(QStringLiteral("Accounts (conflicted copy).db"));
    ASSERT_TRUE(QFile::copy(source, conflict));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("-journal"), conflict + QStringLiteral("-journal")));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(document->accounts().size(), 1);
    EXPECT_EQ(document->accounts().first()->name(), QStringLiteral("Committed"));
    EXPECT_FALSE(QFileInfo::exists(conflict));
    EXPECT_FALSE(QFileInfo::exists(conflict + QStringLiteral("-journal")));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
}

TEST_F(AccountsDocumentTest, AConflictCopyOfANewerVersionIsRefusedAndKept)
{
    const QString package = makePackage(QStringLiteral("NewerCopy"));
    const QString conflict = QDir(package).filePath(QStringLiteral("Accounts 2.db"));
    ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(package), conflict));
    exec(conflict, "UPDATE general SET dataVersion=29");
    int result = 99;
    auto document = open(package, &result);
    EXPECT_NE(result, 1);
    ASSERT_EQ(userInterface.alerts.size(), 1);
    EXPECT_TRUE(userInterface.alerts.first().statement.contains(QStringLiteral("on another device")));
    EXPECT_TRUE(QFileInfo::exists(conflict));
}

// Removing a currency or a check address leaves a removal record, and a changed currency is newer than before, so
// a merge with an older copy keeps what was done here.
TEST_F(AccountsDocumentTest, RemovedCurrenciesAndAddressesAreRecordedAndChangedCurrenciesAreNewer)
{
    const QString package = makePackage(QStringLiteral("Records"));
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    sqlite3* db = document->database();
    auto euro = std::make_shared<LGRCurrency>(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), false,
        QStringLiteral("."), QStringLiteral(","), 0.9, 20260101);
    auto pound = std::make_shared<LGRCurrency>(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"),
        true, QStringLiteral(","), QStringLiteral("."), 0.8, 20260101);
    document->currencies().append(euro);
    document->currencies().append(pound);
    auto address = std::make_shared<LGRCheckAddress>();
    address->setIdee(document->nextIdee());
    document->checkAddresses().append(address);
    ASSERT_TRUE(document->currencies_Save(db));
    ASSERT_TRUE(document->checkAddresses_Save(db));
    ASSERT_TRUE(document->closeDatabase());
    const QString working = document->workingDatabasePath();
    exec(working, "UPDATE currencies SET modifiedDate=1");

    euro->setRate(0.95);
    document->currencies().removeAll(pound);
    document->checkAddresses().clear();
    db = document->database();
    ASSERT_TRUE(document->currencies_Save(db));
    ASSERT_TRUE(document->checkAddresses_Save(db));
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_EQ(texts(working, "SELECT code FROM removedcurrencies"), QStringList { QStringLiteral("GBP") });
    EXPECT_EQ(integer(working, "SELECT count(*) FROM currencies WHERE code='GBP'"), 0);
    EXPECT_GT(integer(working, "SELECT modifiedDate FROM currencies WHERE code='EUR'"), 1) << "changed: newer";
    EXPECT_EQ(
        integer(working, "SELECT count(*) FROM currencies WHERE modifiedDate=1"), document->currencies().size() - 1)
        << "unchanged rows keep their time";
    EXPECT_EQ(integer(working, "SELECT count(*) FROM removedcheckaddresses"), 1);
}

// A write that finds no row fails, and an entry written twice stays one row.
TEST_F(AccountsDocumentTest, BatchWritesReportMissingRowsAndNeverDuplicate)
{
    const QString package = makePackage(QStringLiteral("Batch"));
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    auto account = addAccount(*document, QStringLiteral("Checking"));
    auto entry = addEntry(*document, *account, -5.0, QStringLiteral("Bus"));
    ASSERT_TRUE(document->writeEntriesToSQLite3({ entry }, document->database()));
    auto stranger = LGRAccountEntry::entry();
    stranger->setIdee(document->nextIdee());
    QKErrors::removeAllErrors();
    EXPECT_FALSE(document->updateEntriesSQLite3({ entry, stranger }, document->database()));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_FALSE(document->updateEntryFlagsInEntries({ stranger }));
    EXPECT_FALSE(document->updateToFromEntriesWithSQLite3({ stranger }, document->database()));
    EXPECT_TRUE(document->updateEntriesSQLite3({}, document->database()));
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_EQ(integer(document->workingDatabasePath(), "SELECT count(*) FROM entries"), 1);
}

// Print settings stored in the document are read by the strict property-list reader: anything else is dropped,
// and the document still opens.
TEST_F(AccountsDocumentTest, UnreadablePrintSettingsAreDroppedNotTrusted)
{
    const QString package = makePackage(QStringLiteral("Print"));
    exec(LGRAccountsDocument::packageDatabasePath(package), "UPDATE general SET printInfo=X'62706C6973743030D4'");
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(document->printInfo().isEmpty());
}

// The close check keeps asking while the document sits in the Trash, stops asking once the document is gone, and
// the user can always leave the question.
TEST_F(AccountsDocumentTest, TheTrashCheckOfClosingEndsWhenTheFileIsGoneOrTheUserCancels)
{
    const QString trash = dir.filePath(QStringLiteral("home/.Trash"));
    const QString package = makePackage(QStringLiteral("Closing"), trash);
    auto document = newDocument();
    document->setFileURLPath(package);
    int saves = 0;
    document->setSaveHandler([&](LGRAccountsDocument&) {
        ++saves;
        return true;
    });

    userInterface.answer = 1; // Cancel
    EXPECT_FALSE(document->canCloseDocument());
    EXPECT_EQ(saves, 0);

    userInterface.onAlert = [&](const LGRDocumentAlert&) {
        if (userInterface.alerts.size() == 2)
            QDir(package).removeRecursively(); // the Trash was emptied meanwhile
        return 0;
    };
    userInterface.alerts.clear();
    EXPECT_TRUE(document->canCloseDocument());
    EXPECT_EQ(userInterface.alerts.size(), 2);
    EXPECT_EQ(saves, 1);
}

// A new document's default records are numbered from 2000, below every number handed out later.
TEST_F(AccountsDocumentTest, NewDocumentDefaultsAreNumberedFrom2000)
{
    auto document = newDocument();
    document->newAccountsFileSetup();
    ASSERT_EQ(document->smartFolders().size(), 2);
    EXPECT_EQ(document->smartFolders().at(0)->idee().number, 2000);
    EXPECT_EQ(document->smartFolders().at(1)->idee().number, 2002);
    ASSERT_EQ(document->summaries().size(), 16);
    EXPECT_EQ(document->summaries().first()->name(), QStringLiteral(" Custom..."));
    EXPECT_EQ(document->summaries().first()->idee().number, 2004);
    EXPECT_EQ(document->nextIdee().number, 10000);
    EXPECT_FALSE(document->currencies().isEmpty());
}

// The All Accounts quick filter: the text condition, the two date bounds one day outside the range, and flag
// conditions only for the values that ask for one.
TEST_F(AccountsDocumentTest, AllAccountsFilterConditions)
{
    auto document = newDocument();
    auto conditions = [&] {
        auto filter = document->allAccountsFilter();
        QStringList texts;
        for (const auto& condition : filter->conditionGroups().first()->conditions())
            texts.append(QStringLiteral("%1/%2/%3/%4")
                             .arg(condition->category())
                             .arg(condition->logic())
                             .arg(condition->qualifier())
                             .arg(condition->data()));
        return std::make_pair(filter->name(), texts);
    };
    document->allAccountsDateFilterType = 99;
    EXPECT_EQ(conditions().second, QStringList { QStringLiteral("50/1/6/") }) << "a new document's flags add nothing";

    document->allAccountsFilterType = 16;
    document->allAccountsFilterData = QStringLiteral("Fuel");
    document->allAccountsDateFilterType = 61;
    document->allAccountsDateFilterStartDate = 20260301;
    document->allAccountsDateFilterEndDate = 20260331;
    document->allAccountsResolvedFilterType = 81;
    document->allAccountsReconciledFilterType = 100;
    const auto [name, texts] = conditions();
    EXPECT_EQ(name, QStringLiteral("Category"));
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("8/1/6/Fuel"), QStringLiteral("1/1/2/20260300"), QStringLiteral("1/1/0/20260332"),
            QStringLiteral("90/0/130/"), QStringLiteral("90/1/140/") }));
}

TEST_F(AccountsDocumentTest, PasswordDigestsUnlockOnlyWithTheRightText)
{
    auto document = newDocument();
    document->setPassword(std::nullopt);
    EXPECT_EQ(document->password(), LGRAccountsDocument::passwordDigest(QStringLiteral("")));
    EXPECT_EQ(document->password().size(), 20);
    EXPECT_TRUE(document->authenticate(QStringLiteral("")));

    document->setPassword(LGRAccountsDocument::passwordDigest(QStringLiteral("secret")));
    document->setAuthenticated(false);
    EXPECT_FALSE(document->authenticate(QStringLiteral("wrong")));
    EXPECT_FALSE(document->authenticate(std::nullopt));
    EXPECT_TRUE(document->authenticate(QStringLiteral("secret")));
    EXPECT_TRUE(document->authenticate(QStringLiteral("wrong"))) << "an unlocked document stays unlocked";
}

} // namespace documenttest
