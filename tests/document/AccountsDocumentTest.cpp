/*
 * Tests the life of an accounts package: making, opening, saving, backing up, repairing, merging
 * and closing it. Opening works on a separate copy of the package's database; edits go there
 * through document.database(), and the package changes when writeBack renames a finished copy over
 * it, or when the opening itself upgrades, repairs or merges. Results are checked either by
 * opening the package in another document object or by SQL on the files. The SQL helpers open the
 * file themselves, so tests close the document's database before reading or damaging its working
 * copy; asking for database() afterwards opens it again.
 */
#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"

#include "document/LGRBackups.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKFileArchives.h"
#include "foundation/QKFileCopy.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "platform/LWApplicationFolders.h"
#include "support/LocaleEnvironment.h"

#include <QDirIterator>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace documenttest {
namespace {

// Makes an entry in memory and writes it to the working copy, not to the package. The sign of the
// amount sets the flags: -12.5 makes a debit, 250.0 a deposit, and zero counts as a deposit.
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

// Hidden files are listed too, so a leftover temporary file in the package would be noticed.
QStringList packageFiles(const QString& package)
{
    return QDir(package).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The account is written only if the opening answered 1; otherwise the package stays as it was
// made and the expectation above reports the failure. The opening registers a creator, and
// writeBack carries that row into the package along with the account.
QString AccountsDocumentTest::makePackageWithAccount(const QString& name, const QString& accountName)
{
    const QString package = makePackage(name);
    int result = 0;
    auto document = open(package, &result);
    EXPECT_EQ(result, 1);
    if (result == 1) {
        addAccount(*document, accountName);
        writeBack(*document);
    }
    return package;
}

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
    // Kept for later: the splits below replace its amount, and its identity finds the entry again
    // after reopening.
    auto rent = addEntry(*first, *checking, -900.0, QStringLiteral("Rent"));
    addEntry(*first, *savings, 250.0, QStringLiteral("Interest"));
    auto split = std::make_shared<LGRAccountEntrySplitLineItem>();
    // The first line takes the whole -900 of the entry; the second adds -100. The entry then
    // stands at -900 - 100 = -1000, the amount expected after reopening.
    split->setAmount(-900.0);
    split->setDescription(QStringLiteral("Flat"));
    rent->addSplitLineItem(split);
    rent->addSplitLineItemWithCategoryDescriptionToFromAmount({}, QStringLiteral("Garage"), {}, -100.0);
    // addEntry had already written the row without its splits, so the entry has to be updated to
    // store them.
    ASSERT_TRUE(first->updateEntriesSQLite3({ rent }, first->database()));
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setIdee(first->nextIdee());
    schedule->setAccount(checking.get());
    schedule->setDate(20990105);
    schedule->setIsDebit(true);
    // Two lines in a known order: the check after reopening compares the descriptions as a
    // sequence, so a change of order would show.
    schedule->addSplitLineItemWithCategoryDescriptionToFromAmount({}, QStringLiteral("Insurance"), {}, -40.0);
    schedule->addSplitLineItemWithCategoryDescriptionToFromAmount({}, QStringLiteral("Tax"), {}, -60.0);
    ASSERT_TRUE(schedule->writeToSQLite3(first->database()));
    auto fuel = first->addCategoryWithFullName(QStringLiteral("Auto:Fuel"));
    ASSERT_NE(fuel, nullptr);
    auto address = std::make_shared<LGRCheckAddress>();
    address->setIdee(first->nextIdee());
    address->setTo(QStringLiteral("Landlord"));
    address->setAddress(QStringLiteral("1 Main Street"));
    first->checkAddresses().append(address);
    // One ordinary key and one private key; the second must be missing when the settings come
    // back.
    first->setPrintInfo({ { QStringLiteral("paperName"), QStringLiteral("A4") },
        { QStringLiteral("PMPrivateState"), QByteArray("x") } });
    first->setAccountPreferencesForAccountWithIdee(checking->idee(),
        { { QStringLiteral("sortKey"), QStringLiteral("date") }, { QStringLiteral("lastCheckNumber"), 101 } });
    first->smartFolders() = first->defaultSmartFolders();
    first->summaries() = first->defaultSummaries();
    // Read now, because the first document is gone by the time the identity is compared.
    const QString documentID = first->documentID();
    writeBack(*first);
    // Destroyed before the second opening, so what the second document shows was read from the
    // package. The account and entry pointers held here stay valid, as they share ownership.
    first.reset();

    auto second = open(package, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(second->accounts().size(), 2);
    EXPECT_EQ(second->accountWithName(QStringLiteral("Checking"))->entries().size(), 2);
    EXPECT_EQ(second->accountWithName(QStringLiteral("Savings"))->entries().size(), 1);
    auto reread = second->accountWithName(QStringLiteral("Checking"))->entryWithIdee(rent->idee());
    ASSERT_NE(reread, nullptr);
    EXPECT_DOUBLE_EQ(reread->amount(), -1000.0);
    // Takes entries and schedules alike, since a schedule can be passed as an LGRAccountEntry.
    auto descriptions = [](const LGRAccountEntry& entry) {
        QStringList texts;
        for (const auto& line : entry.splitLineItems())
            texts << line->description();
        return texts;
    };
    EXPECT_EQ(descriptions(*reread), (QStringList { QStringLiteral("Flat"), QStringLiteral("Garage") }));
    const auto& schedules = second->accountWithName(QStringLiteral("Checking"))->schedules();
    ASSERT_EQ(schedules.size(), 1);
    EXPECT_EQ(descriptions(*schedules.first()), (QStringList { QStringLiteral("Insurance"), QStringLiteral("Tax") }));
    // Stored as "Auto:Fuel" and looked up in lower case: the search ignores case, as does the one
    // for the check address below.
    EXPECT_NE(second->categoryWithFullName(QStringLiteral("auto:fuel")), nullptr);
    EXPECT_EQ(second->checkAddressesWithTo(QStringLiteral("LANDLORD")).size(), 1);
    EXPECT_EQ(second->documentID(), documentID);
    EXPECT_EQ(second->smartFolders().size(), 2);
    const auto preferences = second->_accountPreferencesForAccountWithIdee(checking->idee());
    ASSERT_TRUE(preferences.has_value());
    EXPECT_EQ(preferences->value(QStringLiteral("sortKey")).toString(), QStringLiteral("date"));
    // The number was given through the account's preferences and is expected on the account
    // itself, so the opening has to pass it on.
    EXPECT_EQ(second->accountWithIdee(checking->idee())->lastCheckNumber(), 101);
    EXPECT_EQ(second->summaries().size(), 16);
    EXPECT_EQ(second->printInfo(), (QVariantMap { { QStringLiteral("paperName"), QStringLiteral("A4") } }))
        << "print settings come back without the private keys";
    // Coffee at -12.5 and rent at -1000 make -1012.5; the 250 in Savings counts towards the
    // deposits alone.
    EXPECT_DOUBLE_EQ(second->allAccountsDebitsTotal(), -1012.5);
    EXPECT_DOUBLE_EQ(second->allAccountsDepositsTotal(), 250.0);
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(LGRAccountsDocument::packageDatabasePath(package)));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(second->workingDatabasePath()));
    // Closed before the folder is listed, so that a file existing only while the database is open
    // is not counted.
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
    // Closed so that the count below is read from a file no connection is writing; the next
    // nextIdee() can open it again.
    document->closeDatabase();
    EXPECT_EQ(integer(working, "SELECT count(*) FROM creators"), 1);
    EXPECT_EQ(document->ideeGenerator().creator(), 0);

    // The largest number is still handed out under creator 0. The request after it finds the
    // counter spent, registers creator 1 and starts again at 10000.
    document->ideeGenerator().setCounter(INT32_MAX);
    const UIID last = document->nextIdee();
    EXPECT_EQ(last, LGRMakeIdee(0, INT32_MAX));
    const UIID next = document->nextIdee();
    EXPECT_EQ(next, LGRMakeIdee(1, 10000));
    document->closeDatabase();
    // One row from the opening and one from the exhausted counter.
    EXPECT_EQ(integer(working, "SELECT count(*) FROM creators"), 2);

    // A creator that cannot be stored is never used: a placeholder and an error instead of a repeated identity.
    document->ideeGenerator().setCounter(-1);
    // With the table gone, the registration that the next identity needs cannot be stored.
    exec(working, "DROP TABLE creators");
    QKErrors::removeAllErrors();
    // The refusal shows in the creator of the returned identity, so a caller must compare it with
    // QKNullCreator before using the identity for a record.
    const UIID refused = document->nextIdee();
    EXPECT_EQ(refused.creator, QKNullCreator);
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToRegisterCreator")));
    // Asked a second time, because the failed attempt must not leave a usable creator behind in
    // the generator.
    EXPECT_EQ(document->nextIdee().creator, QKNullCreator) << "still nothing under an unregistered creator";
    EXPECT_EQ(document->addCategoryWithFullName(QStringLiteral("Travel")), nullptr) << "and no record without one";
}

// A document identity from the file that is short or could name a path is replaced by a new one, and the new one
// is stored.
TEST_F(AccountsDocumentTest, UnusableDocumentIdentitiesAreReplaced)
{
    // One value is too short, one holds path separators and one holds quotes that would end an SQL
    // string.
    for (const char* stored : { "1234567", "../../../../tmp/elsewhere", "ABC' OR '1'='1" }) {
        SCOPED_TRACE(stored);
        const QString package = makePackage(QStringLiteral("Identity"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(LGRAccountsDocument::packageDatabasePath(package)).constData(), &db);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE general SET documentID=?", -1, &update, nullptr);
        // Bound as a parameter, so that the quotes in the third value reach the column unchanged;
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(update, 1, stored, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
        sqlite3_close(db);
        // The loader answers an empty string for an unusable identity, which leaves the opening to
        // make a new one.
        EXPECT_EQ(
            LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(LGRAccountsDocument::packageDatabasePath(package)),
            QString());
        int result = 0;
        auto document = open(package, &result);
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(LGRAccountsDocument::isUsableDocumentID(document->documentID()));
        EXPECT_NE(document->documentID(), QLatin1String(stored));
        const QString working = document->workingDatabasePath();
        document->closeDatabase();
        // The replacement is stored in the working copy, so the row there has to match what the
        // document object reports.
        EXPECT_EQ(texts(working, "SELECT documentID FROM general"), QStringList { document->documentID() });
        // Each round uses the same package name, so the folder must be gone before the next one is
        // made.
        QDir(package).removeRecursively();
    }
}

// After a peer sync the merged working copy is kept for the package: the next opening takes it instead of copying
// the package, and only once.
TEST_F(AccountsDocumentTest, TheKeptWorkingCopyIsTakenOnceByTheNextOpening)
{
    const QString package = makePackage(QStringLiteral("Kept"));
    int result = 0;
    auto first = open(package, &result);
    ASSERT_EQ(result, 1);
    addAccount(*first, QStringLiteral("Merged"));
    // Closed first: the next document takes this very file over, and the new account must be
    // completely in it.
    ASSERT_TRUE(first->closeDatabase());
    const QString kept = first->workingDatabasePath();
    // The working copy is registered together with the database path of its package, which ties it
    // to the openings of that package.
    LGRAccountsDocument::setDeferredWorkingDatabasePathForActualDatabasePath(
        kept, LGRAccountsDocument::packageDatabasePath(package));

    auto second = open(package, &result);
    ASSERT_EQ(result, 1);
    // The same path and the one account show that the file itself was taken over; the package,
    // which has no account, was not read in its place.
    EXPECT_EQ(second->workingDatabasePath(), kept);
    EXPECT_EQ(second->accounts().size(), 1);
    EXPECT_TRUE(LGRAccountsDocument::deferredWorkingDatabasePath().isEmpty());
    auto third = open(package, &result);
    ASSERT_EQ(result, 1);
    // The second opening used up the registration, so the third makes a fresh copy of the package,
    // where the account was not saved.
    EXPECT_NE(third->workingDatabasePath(), kept);
    EXPECT_TRUE(third->accounts().isEmpty()) << "the package itself was never written";
}

// A document written before the identity indexes (or by a peer without them) holds the same data: its opening makes
// the indexes in the working copy, and the next write-back takes them into the package.
TEST_F(AccountsDocumentTest, OpeningMakesTheSchemasIndexesADocumentLacks)
{
    const QString package = makePackage(QStringLiteral("Older"));
    const QString database = LGRAccountsDocument::packageDatabasePath(package);
    // Dropped in the package itself, so the opening starts from a database that lacks them.
    for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes())
        exec(database, ("DROP INDEX " + index.name).toUtf8().constData());
    // Indexes that SQLite makes by itself for unique or primary keys have no SQL text; the
    // condition leaves them out, so the list holds declared indexes.
    const char* names = "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name";
    ASSERT_EQ(texts(database, names), QStringList());

    QStringList expected;
    for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes())
        expected << index.name;
    // Sorted to match the ORDER BY of the query, since the schema may list its indexes in another
    // order.
    expected.sort();
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    ASSERT_TRUE(document->closeDatabase());
    // At this point the indexes are in the working copy; the package gets them with the writeBack
    // that follows.
    EXPECT_EQ(texts(document->workingDatabasePath(), names), expected);
    writeBack(*document);
    EXPECT_EQ(texts(database, names), expected);
    EXPECT_EQ(texts(database, "PRAGMA integrity_check"), QStringList({ "ok" }));
}

// The opening copies the package for its backup at once and zips the copy on a worker: the document is open and
// takes edits while the archive is written, the archive holds the package as it was opened, and the edit written to
// the package meanwhile is whole there.
TEST_F(AccountsDocumentTest, TheBackupIsZippedOnAWorkerWhileTheOpenDocumentTakesEdits)
{
    const QString backups = dir.filePath(QStringLiteral("Backups"));
    auto& services = LGRAccountsDocumentServices::shared();
    services.backupsFolderPath = [backups] { return backups; };
    // An interval of 0 makes a backup due at both openings in this test, which is why two archives
    // are expected at the end.
    services.backupIntervalDays = [] { return 0; }; // every opening makes one
    const QString package = makePackage(QStringLiteral("Zipped"));
    {
        // This opening makes a backup too, before "Before" is added. The block ends the document,
        // so the package is opened afresh below.
        auto first = open(package);
        addAccount(*first, QStringLiteral("Before"));
        writeBack(*first);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
    // Holds the worker just before it zips: it reports that it has arrived and then waits for the
    // release. The limit of 30 seconds keeps a failed test from hanging the worker for good.
    LGRBackups::setWillZipHookForTesting([&] {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    });
    int result = 0;
    // Has to return while the worker is still held in the hook; an opening that zipped on its own
    // thread would stay in that wait.
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    {
        std::unique_lock lock(mutex);
        // The predicate is tested first, so a worker that arrived earlier is not missed; while
        // waiting, the mutex is free for the hook to set the flag.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return reached; }));
        EXPECT_FALSE(released) << "the document opened while its backup waits to be zipped";
    }
    addAccount(*document, QStringLiteral("During"));
    // Replaces the package's database while the backup is pending. The archive must still show the
    // earlier state, since it is made from the copy taken at opening.
    writeBack(*document);
    {
        // The flag is set under the same mutex the hook waits with, so the worker cannot test it
        // and then miss the notification.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // Asked for after the release, because the list has to include the archive that was held back.
    const QStringList made = LGRBackups::backupFilePaths(backups, document->documentID());
    LGRBackups::setWillZipHookForTesting(nullptr);

    // The first path must be the archive of the second opening: the other was made before any
    // account existed, while this one is expected to hold "Before".
    ASSERT_EQ(made.size(), 2);
    const QString unpacked = dir.filePath(QStringLiteral("Unpacked"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_TRUE(QKArchives::testArchiveAtPath(made.first()));
    ASSERT_TRUE(QKArchives::unzipArchiveAtPathIntoFolder(made.first(), unpacked));
    // The archive holds a folder with its own name less the last suffix, and the database lies in
    // it.
    const QString backedUp
        = QDir(unpacked).filePath(QFileInfo(made.first()).completeBaseName() + QStringLiteral("/Accounts.db"));
    EXPECT_EQ(texts(backedUp, "PRAGMA integrity_check"), QStringList({ "ok" }));
    EXPECT_EQ(texts(backedUp, "SELECT name FROM accounts ORDER BY name"), QStringList({ "Before" }));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    EXPECT_EQ(texts(actual, "PRAGMA integrity_check"), QStringList({ "ok" }));
    // Both accounts are in the package, so neither the pending backup nor its zipping disturbed
    // the write made meanwhile.
    EXPECT_EQ(texts(actual, "SELECT name FROM accounts ORDER BY name"), QStringList({ "Before", "During" }));
    // Nothing of the work is left in the backups: the two archives alone.
    EXPECT_EQ(QDir(QFileInfo(made.first()).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
        2);
}

// An ordinary file stands at the path of the new package. Making the package has to fail, name the
// error and leave the four bytes of the file as they were.
TEST_F(AccountsDocumentTest, APackageIsNeverMadeOverAFile)
{
    const QString path = dir.filePath(QStringLiteral("Taken.lwaccounts"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    EXPECT_FALSE(LGRAccountsDocument::createAccountsPackageAtPath(path));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("folderIsAFile")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mine"));
}

// An opening that cannot register its own creator fails before anything is loaded or written: records made under
// an unregistered creator could collide with records made elsewhere. Each case breaks the registration alone.
TEST_F(AccountsDocumentTest, AnOpeningWhoseCreatorCannotBeRegisteredFails)
{
    // Registration needs exactly one general row and a creators table that takes another row. The
    // third case rebuilds that table with a check of number < 1: the existing row is copied back,
    // so it satisfies the check, while the row for the next creator is refused.
    const QList<std::pair<const char*, const char*>> cases = {
        { "no general row", "DELETE FROM general" },
        { "two general rows", "INSERT INTO general SELECT * FROM general" },
        { "creators takes no new row",
            "CREATE TABLE kept AS SELECT * FROM creators; DROP TABLE creators;"
            "CREATE TABLE creators (creator blob, number integer CHECK (number < (1)));"
            "INSERT INTO creators SELECT * FROM kept; DROP TABLE kept" },
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        shownErrors.clear();
        const QString package = makePackageWithAccount(QStringLiteral("Unregistered"), QStringLiteral("Checking"));
        const QString actual = LGRAccountsDocument::packageDatabasePath(package);
        // Confirms the starting point: one creator, left by the opening that made the account.
        ASSERT_EQ(integer(actual, "SELECT count(*) FROM creators"), 1);
        exec(actual, sql);
        // Taken after the damage is done, so that any difference later comes from the opening.
        const QByteArray before = lwtest::fileDigest(actual);
        // Starts at 1, the value of success, so the 0 expected below must come from readFromURL.
        int result = 1;
        auto document = open(package, &result);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(shownErrors.isEmpty());
        EXPECT_TRUE(document->accounts().isEmpty()) << "nothing was loaded";
        EXPECT_EQ(lwtest::fileDigest(actual), before) << "nothing was written into the package";
        // The cases share one package name, so the damaged package is removed before the next
        // round makes its own.
        QDir(package).removeRecursively();
    }
}

// The outcomes of an opening that stops before loading.
TEST_F(AccountsDocumentTest, OpeningOutcomes)
{
    // Follows the desktop rule for the data folder: XDG_DATA_HOME if it is set and not empty,
    // otherwise .local/share in the home folder.
    const QString trashFolder = qEnvironmentVariable("XDG_DATA_HOME").isEmpty()
        ? QDir::homePath() + QStringLiteral("/.local/share/Trash/files")
        : qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    struct Case {
        const char* name;
        std::function<QString()> make;
        // The answer of readFromURL: 1 for an opened document, 0 for a failure reported as an
        // error, -1 for an opening that was refused or called off without an error window.
        int expected;
        const char* alertContains; // empty: no alert
        const char* error; // empty: no error expected
        // The empty default lets a row leave out its check; the loop tests for that before calling
        // it.
        std::function<void(const QString& package)> check = {};
    };
    const auto packageIsWholeAtVersion28 = [](const QString& package) {
        const QString actual = LGRAccountsDocument::packageDatabasePath(package);
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
        EXPECT_EQ(integer(actual, "SELECT dataVersion FROM general"), LGRDocumentSchema::dataVersion);
    };
    const QList<Case> cases = {
        { "in the desktop trash", [&] { return makePackage(QStringLiteral("Binned"), trashFolder); }, -1, "Trash", "" },
        { "in a .Trash folder", [&] { return makePackage(QStringLiteral("Dotted"), dir.filePath(".Trash")); }, -1,
            "Trash", "" },
        { "newer data version",
            [&] {
                const QString package = makePackage(QStringLiteral("Newer"));
                // One above the newest version the opening accepts, so it must refuse the package
                // instead of reading it.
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
        { "older data version, upgrade declined",
            [&] {
                const QString package = makePackage(QStringLiteral("Older"));
                exec(LGRAccountsDocument::packageDatabasePath(package), "UPDATE general SET dataVersion=27");
                // Set inside make, which runs after the loop has put the answer back to 0; set any
                // earlier it would be lost. Button 1 declines the upgrade.
                userInterface.answer = 1;
                return package;
            },
            -1, "", "" },
        { "older data version, upgraded after a backup",
            [&] {
                const QString package = makePackage(QStringLiteral("Upgraded"));
                // The same old version as in the row above, but with the answer left at 0, which
                // accepts the upgrade.
                exec(LGRAccountsDocument::packageDatabasePath(package), "UPDATE general SET dataVersion=27");
                return package;
            },
            1, "", "",
            [&](const QString& package) {
                packageIsWholeAtVersion28(package);
                // The archive is finished on another thread, so searching the folder without this
                // wait could miss it.
                LGRBackups::waitForBackupsInProgress(); // zipped on a worker while the document opened
                QDirIterator backups(LWApplicationFolders::backupsFolder(), { QStringLiteral("Upgraded_*.zip") },
                    QDir::Files, QDirIterator::Subdirectories);
                EXPECT_TRUE(backups.hasNext()) << "a backup of the older version is kept";
            } },
        { "damaged database, repair cancelled",
            [&] {
                const QString package = makePackage(QStringLiteral("DamagedCancelled"));
                lwtest::corruptTable(LGRAccountsDocument::packageDatabasePath(package), "modifications");
                // Button 2 of the damage alert calls the opening off; the row after this one
                // leaves the answer at 0 and gets the repair.
                userInterface.answer = 2;
                return package;
            },
            -1, "damaged", "" },
        { "damaged database, repaired",
            [&] {
                const QString package = makePackage(QStringLiteral("DamagedRepaired"));
                lwtest::corruptTable(LGRAccountsDocument::packageDatabasePath(package), "modifications");
                return package;
            },
            1, "damaged", "", packageIsWholeAtVersion28 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        userInterface.alerts.clear();
        // The alerts, the answer and the errors are reset before make, so nothing carries over
        // from the previous row and make can still choose another answer.
        userInterface.answer = 0;
        shownErrors.clear();
        const QString package = c.make();
        // 99 is none of the three outcomes, so an answer that was not set could not pass as one.
        int result = 99;
        auto document = open(package, &result);
        EXPECT_EQ(result, c.expected);
        // Looks at the first character: an empty string skips the alert checks for this row.
        if (*c.alertContains) {
            ASSERT_GE(userInterface.alerts.size(), 1);
            EXPECT_TRUE(userInterface.alerts.first().statement.contains(QLatin1String(c.alertContains)))
                << userInterface.alerts.first().statement.toStdString();
        }
        if (c.expected == -1) {
            EXPECT_TRUE(shownErrors.isEmpty()) << "a refusal with its own alert shows no error window";
        }
        if (*c.error) {
            EXPECT_TRUE(shownErrors.contains(QLatin1String(c.error))) << shownErrors.join(',').toStdString();
        }
        // The count has to be back at zero after each outcome, also when the opening was refused
        // or failed; otherwise later saves and syncs would stay blocked.
        EXPECT_EQ(document->canSaveOrSyncCount(), 0) << "the gate is open again";
        if (c.check)
            c.check(package);
        // "rash" matches both "trash" and ".Trash" in the names of the rows, whatever the case of
        // the first letter.
        if (c.expected == -1 && QString::fromLatin1(c.name).contains(QLatin1String("rash"))) {
            EXPECT_FALSE(QFileInfo::exists(document->workingDatabasePath())) << "nothing copied out of the Trash";
        }
    }
}

// A document whose register table is gone (or another of the tables every document keeps) is damaged like any
// other: the opening says so and offers the repair and the backups, instead of showing empty registers. The repair
// names what it cannot bring back before it writes anything; a backup brings the table back.
TEST_F(AccountsDocumentTest, AMissingRecordTableIsDamageThatTheOpeningOffersToMend)
{
    // Keeps this test's archives in its own folder, so the search for zip files below is not
    // confused by those of other tests.
    LGRAccountsDocumentServices::shared().backupsFolderPath
        = [this] { return dir.filePath(QStringLiteral("Backups")); };
    struct Case {
        const char* name;
        const char* dropped;
        // Matched by its label and not by a fixed index, so the order of the buttons may change.
        QString choose; // the button taken in the damage alert
        int expected;
        const char* named = ""; // what the repair's next alert says of the loss
    };
    const QList<Case> cases = {
        { "entries gone, closed unchanged", "DROP TABLE entries", QStringLiteral("Cancel"), -1 },
        { "entries gone, repaired", "DROP TABLE entries", QStringLiteral("Repair"), 1, "Entries" },
        { "split lines gone, repaired", "DROP TABLE splitlineitems", QStringLiteral("Repair"), 1, "Entries" },
        { "entries gone, backup restored", "DROP TABLE entries", QStringLiteral("Restore Backup..."), 1 },
        // Once opened with every save failing, and not opened at all.
        { "modification stamps gone, repaired", "DROP TABLE modifications", QStringLiteral("Repair"), 1,
            "No data was lost" },
        { "column layouts gone, repaired", "DROP TABLE accountpreferences", QStringLiteral("Repair"), 1,
            "Column layouts" },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shownErrors.clear();
        userInterface.alerts.clear();
        // The running number gives each round a package of its own, Gone1, Gone2 and so on, so
        // nothing needs removing in between.
        const QString package
            = makePackageWithAccount(QStringLiteral("Gone%1").arg(++round), QStringLiteral("Checking"));
        // The openings above may still be zipping. Waiting here gives the restore case a finished
        // archive and keeps a late one from appearing after the folder is emptied below.
        LGRBackups::waitForBackupsInProgress();
        const QString actual = LGRAccountsDocument::packageDatabasePath(package);
        exec(actual, c.dropped);
        // Taken after the table is dropped: a cancelled opening has to leave exactly this damaged
        // file.
        const QByteArray before = lwtest::fileDigest(actual);
        // A backup is due at this opening: none is made of the damaged package.
        const QString backups = dir.filePath(QStringLiteral("Backups"));
        // For the cancelled case the folder starts empty, so a zip file found there afterwards
        // could only come from this opening. The restore case must keep its archives.
        if (c.expected == -1)
            QDir(backups).removeRecursively();
        userInterface.onAlert = [&](const LGRDocumentAlert& alert) {
            // indexOf gives -1 when an alert lacks the button. "Repair" picks its place in the
            // damage alert, and the alert that follows, without such a button, gets 0.
            const qsizetype chosen = alert.buttons.indexOf(c.choose);
            return int(chosen >= 0 ? chosen : 0); // the damage alert's choice, then OK to what follows
        };
        int result = 99;
        auto document = open(package, &result);
        // The handler refers to variables of this round and must not outlive it.
        userInterface.onAlert = nullptr;
        EXPECT_EQ(result, c.expected) << shownErrors.join(',').toStdString();
        ASSERT_FALSE(userInterface.alerts.isEmpty()) << "no word of the damage";
        EXPECT_TRUE(userInterface.alerts.first().statement.contains(QLatin1String("is damaged")))
            << userInterface.alerts.first().statement.toStdString();
        EXPECT_TRUE(userInterface.alerts.first().buttons.contains(QStringLiteral("Repair")));
        EXPECT_TRUE(userInterface.alerts.first().buttons.contains(QStringLiteral("Restore Backup...")));
        // A cancelled opening leaves the table missing, so this branch checks that nothing changed
        // and skips the checks meant for a mended package.
        if (c.expected == -1) {
            EXPECT_EQ(lwtest::fileDigest(actual), before) << "nothing was written";
            EXPECT_TRUE(document->accounts().isEmpty());
            LGRBackups::waitForBackupsInProgress();
            QDirIterator made(backups, { QStringLiteral("*.zip") }, QDir::Files, QDirIterator::Subdirectories);
            EXPECT_FALSE(made.hasNext()) << "no backup of the damaged package";
            continue;
        }
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
        // Counts four named tables, whichever of them this round dropped; the repair or the backup
        // must have put it back without losing another.
        EXPECT_EQ(integer(actual,
                      "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                      "('entries','splitlineitems','modifications','accountpreferences')"),
            4)
            << "the package has every table again";
        if (c.choose == QLatin1String("Repair")) {
            // The first alert reports the damage and the second the loss, so there must be two
            // before the second is read.
            ASSERT_GE(userInterface.alerts.size(), 2);
            EXPECT_TRUE(userInterface.alerts[1].message.contains(QLatin1String(c.named)))
                << "the loss is named before the repair is written: " << userInterface.alerts[1].message.toStdString();
            ASSERT_EQ(document->accounts().size(), 1);
            // The document saves again.
            addAccount(*document, QStringLiteral("Savings"));
            // Writes the document's tables once more and replaces the package database. Two
            // accounts afterwards show that the repaired tables accept writes and that "Checking"
            // survived.
            writeBack(*document);
            EXPECT_EQ(integer(actual, "SELECT count(*) FROM accounts"), 2) << shownErrors.join(',').toStdString();
        }
        EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(',').toStdString();
    }
}

// Conflict copies left by file-synchronising services are merged into the document, written back and removed;
// SQLite's journal files and everything that is no document database stay out of it.
TEST_F(AccountsDocumentTest, ConflictCopiesAreMergedAndOnlyMergedCopiesAreRemoved)
{
    // Both copies start as the same document.
    const QString package = makePackageWithAccount(QStringLiteral("Shared"), QStringLiteral("Checking"));
    int result = 0;
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const QString conflict = QDir(package).filePath(QStringLiteral("Accounts 2.db"));
    {
        // The other computer's copy: opened there, an account added.
        const QString otherPackage = QDir(dir.path()).filePath(QStringLiteral("Other.lwaccounts"));
        // The folder is made by hand and given a copy of the database, so the other package holds
        // the same document instead of a new one.
        QDir().mkdir(otherPackage);
        ASSERT_TRUE(QFile::copy(actual, LGRAccountsDocument::packageDatabasePath(otherPackage)));
        // Opening there registers a creator for that copy, so the identity of "Cash" does not
        // collide with one handed out for the first package.
        auto other = open(otherPackage, &result);
        ASSERT_EQ(result, 1);
        addAccount(*other, QStringLiteral("Cash"));
        writeBack(*other);
        // Copied after writeBack, when the new account has reached the other package's database.
        ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(otherPackage), conflict));
    }
    // The file closes as it goes out of scope, so the content is on disk before the package is
    // opened.
    auto write = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Four files that must be left alone: an unrelated name, a name like the database's with other
    // content, a journal without its database, and SQLite's own -wal file.
    write(QDir(package).filePath(QStringLiteral("Notes.txt")), "keep me");
    write(QDir(package).filePath(QStringLiteral("Accounts notes.txt")), "not a database");
    write(QDir(package).filePath(QStringLiteral("Accounts 3.db-journal")), "a journal alone");
    write(QDir(package).filePath(QStringLiteral("Accounts.db-wal")), "");

    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    QStringList names;
    for (const auto& account : document->accounts())
        names.append(account->name());
    // Sorted because the merge promises no order, and to match the ORDER BY of the query below.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("Cash"), QStringLiteral("Checking") }));
    EXPECT_FALSE(QFileInfo::exists(conflict)) << "the merged copy is gone";
    // Read from the package without any writeBack by the test: the opening itself has stored the
    // merge, which must happen before the conflict copy may be removed.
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
    const QString package = makePackageWithAccount(QStringLiteral("Journal"), QStringLiteral("Checking"));
    int result = 0;
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    // Kept outside the package, so the opening finds only the copies made of it further down.
    const QString source = dir.filePath(QStringLiteral("source.db"));
    ASSERT_TRUE(QFile::copy(actual, source));
    // The high modifiedDate makes this row newer than the document's own, so a merge prefers the
    // name "Committed".
    exec(source, "UPDATE accounts SET name='Committed', modifiedDate=9e9");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
    // A cache of one page forces changed pages into the file before the commit, and 3000 rows of
    // 200 bytes, about 600,000 bytes, far exceed it. The unfinished row has a still higher date,
    // 9.5e9, so it would win the merge if it were read.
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
    // The journal has to bear the name of the copied database plus "-journal", for SQLite looks
    // for it under that name when it undoes the unfinished transaction.
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("-journal"), conflict + QStringLiteral("-journal")));
    // The source is rolled back after both files are copied; doing it earlier would remove the
    // journal the copy depends on.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    // One account and not two: the copy's row was recognised as the same account and merged into
    // it.
    ASSERT_EQ(document->accounts().size(), 1);
    EXPECT_EQ(document->accounts().first()->name(), QStringLiteral("Committed"));
    EXPECT_FALSE(QFileInfo::exists(conflict));
    // The journal goes with its database; left alone it would be a stray file in the package.
    EXPECT_FALSE(QFileInfo::exists(conflict + QStringLiteral("-journal")));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
}

TEST_F(AccountsDocumentTest, AConflictCopyOfANewerVersionIsRefusedAndKept)
{
    const QString package = makePackage(QStringLiteral("NewerCopy"));
    const QString conflict = QDir(package).filePath(QStringLiteral("Accounts 2.db"));
    ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(package), conflict));
    // Only the conflict copy is marked as newer; the package's own database keeps the version that
    // opens.
    exec(conflict, "UPDATE general SET dataVersion=29");
    int result = 99;
    auto document = open(package, &result);
    EXPECT_NE(result, 1);
    ASSERT_EQ(userInterface.alerts.size(), 1);
    // This wording tells the refusal of a copy apart from that of a package which is itself too
    // new.
    EXPECT_TRUE(userInterface.alerts.first().statement.contains(QStringLiteral("on another device")));
    // The copy must stay, because nothing of it has been merged.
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
    auto krone = std::make_shared<LGRCurrency>(QStringLiteral("NOK"), QStringLiteral("Krone"), QStringLiteral("kr"),
        false, QStringLiteral("."), QStringLiteral(","), 0.9, 20260101);
    auto krona = std::make_shared<LGRCurrency>(QStringLiteral("ISK"), QStringLiteral("Krona"), QStringLiteral("kr"),
        true, QStringLiteral(","), QStringLiteral("."), 0.8, 20260101);
    document->currencies().append(krone);
    document->currencies().append(krona);
    auto address = std::make_shared<LGRCheckAddress>();
    address->setIdee(document->nextIdee());
    document->checkAddresses().append(address);
    // The first save stores both new currencies and the address, so that the second has rows to
    // change and to remove.
    ASSERT_TRUE(document->currencies_Save(db));
    ASSERT_TRUE(document->checkAddresses_Save(db));
    ASSERT_TRUE(document->closeDatabase());
    const QString working = document->workingDatabasePath();
    // Sets each time to 1 while the document is closed, so a row written later stands out by a
    // greater value.
    exec(working, "UPDATE currencies SET modifiedDate=1");

    // One currency is changed, one removed and the rest left alone, so the second save has to tell
    // the three apart.
    krone->setRate(0.95);
    document->currencies().removeAll(krona);
    document->checkAddresses().clear();
    // Closing ended the old connection, so the pointer has to be fetched again before saving.
    db = document->database();
    ASSERT_TRUE(document->currencies_Save(db));
    ASSERT_TRUE(document->checkAddresses_Save(db));
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_EQ(texts(working, "SELECT code FROM removedcurrencies"), QStringList { QStringLiteral("ISK") });
    EXPECT_EQ(integer(working, "SELECT count(*) FROM currencies WHERE code='ISK'"), 0);
    EXPECT_GT(integer(working, "SELECT modifiedDate FROM currencies WHERE code='NOK'"), 1) << "changed: newer";
    // The list no longer holds ISK, and of those left only NOK was changed: with ten currencies
    // left, nine rows must still have the time 1.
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
    // addEntry has already written this entry once, so this is the second write of the same
    // identity.
    ASSERT_TRUE(document->writeEntriesToSQLite3({ entry }, document->database()));
    // Has an identity but was never written or added to an account, so an update finds no row for
    // it.
    auto stranger = LGRAccountEntry::entry();
    stranger->setIdee(document->nextIdee());
    QKErrors::removeAllErrors();
    // One missing row fails the batch, although the other entry is there.
    EXPECT_FALSE(document->updateEntriesSQLite3({ entry, stranger }, document->database()));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_FALSE(document->updateEntryFlagsInEntries({ stranger }));
    EXPECT_FALSE(document->updateToFromEntriesSchedulesWithSQLite3({ stranger }, {}, document->database()));
    // An empty batch has no row to miss and counts as success.
    EXPECT_TRUE(document->updateEntriesSQLite3({}, document->database()));
    ASSERT_TRUE(document->closeDatabase());
    // One row: the second write added no duplicate, and the failed updates did not insert the
    // stranger.
    EXPECT_EQ(integer(document->workingDatabasePath(), "SELECT count(*) FROM entries"), 1);
}

// Print settings stored in the document are read by the strict property-list reader: anything else is dropped,
// and the document still opens.
TEST_F(AccountsDocumentTest, UnreadablePrintSettingsAreDroppedNotTrusted)
{
    const QString package = makePackage(QStringLiteral("Print"));
    // Puts bytes into the package that the reader must reject, so the opening has to manage
    // without print settings.
    exec(LGRAccountsDocument::packageDatabasePath(package), "UPDATE general SET printInfo=X'62706C6973743030D4'");
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(document->printInfo().isEmpty());
}

// The close check keeps asking while the document sits in the Trash, with no way to close it there: its Move
// Document... takes it out (a cancelled move asks again), and only then is it saved and let go. Without a way to move
// it, a document whose package the emptied Trash took stops the asking.
TEST_F(AccountsDocumentTest, TheCloseCheckAsksUntilTheDocumentIsOutOfTheTrash)
{
    const QString trash = dir.filePath(QStringLiteral("home/.Trash"));
    const QString package = makePackage(QStringLiteral("Closing"), trash);
    const QString rescued = dir.filePath(QStringLiteral("Closing.lwaccounts"));
    auto document = newDocument();
    // The document is given its path without being opened; the close check goes by the path and
    // needs no loaded records.
    document->setFileURLPath(package);
    QStringList saves;
    // Records the path at the moment of saving, which shows whether the save came after the move,
    // and reports success so that closing can go on.
    document->setSaveHandler([&](LGRAccountsDocument& saved) {
        saves << saved.fileURLPath();
        return true;
    });
    int moves = 0;
    document->setMoveDocumentHandler([&] {
        // The first move panel is cancelled; the second moves the package out.
        if (++moves == 2) {
            EXPECT_TRUE(QDir().rename(package, rescued));
            // Moving the folder is not enough: the document must be told its new path, or the
            // check would still find it in the Trash.
            document->setFileURLPath(rescued);
        }
    });

    const QList<int> answers = { 0, 1, 0, 1 }; // OK, Move Document..., OK, Move Document...
    // The alert is appended before this handler runs, so size() - 1 is the index of the current
    // one. Alerts 1 and 3 get OK and are asked again, alert 2 starts the cancelled move and alert
    // 4 the one that succeeds.
    userInterface.onAlert = [&](const LGRDocumentAlert&) { return answers.value(userInterface.alerts.size() - 1, 0); };
    EXPECT_TRUE(document->canCloseDocument());
    ASSERT_EQ(userInterface.alerts.size(), 4);
    EXPECT_EQ(userInterface.alerts[0].statement,
        QStringLiteral("The document \"Closing\" can't be closed because it's in the Trash."));
    EXPECT_EQ(userInterface.alerts[0].buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Move Document...") }));
    EXPECT_EQ(moves, 2);
    // A single save, at the rescued path: nothing was written while the package was still in the
    // Trash.
    EXPECT_EQ(saves, QStringList { rescued });

    // No way to move it, and the Trash emptied meanwhile.
    const QString other = makePackage(QStringLiteral("Emptied"), trash);
    document->setFileURLPath(other);
    // Without a handler the alert must drop its Move Document... button, which the next handler
    // checks.
    document->setMoveDocumentHandler(nullptr);
    userInterface.alerts.clear();
    userInterface.onAlert = [&](const LGRDocumentAlert& alert) {
        EXPECT_EQ(alert.buttons, QStringList { QStringLiteral("OK") });
        // The package disappears during the second alert, so the next check no longer finds it in
        // the Trash and the asking ends after two alerts.
        if (userInterface.alerts.size() == 2)
            QDir(other).removeRecursively();
        return 0;
    };
    EXPECT_TRUE(document->canCloseDocument());
    EXPECT_EQ(userInterface.alerts.size(), 2);
    // The list still holds the save from the first part, so two means that the second closing
    // saved once as well.
    EXPECT_EQ(saves.size(), 2);
}

// A new document's default records are numbered from 2000, below every number handed out later.
TEST_F(AccountsDocumentTest, NewDocumentDefaultsAreNumberedFrom2000)
{
    auto document = newDocument();
    document->newAccountsFileSetup();
    ASSERT_EQ(document->smartFolders().size(), 2);
    // The two folders start at 2000 and 2002 and the summaries at 2004. Sixteen summaries take
    // 2004 to 2019, so the first category gets 2020.
    EXPECT_EQ(document->smartFolders().at(0)->idee().number, 2000);
    EXPECT_EQ(document->smartFolders().at(1)->idee().number, 2002);
    ASSERT_EQ(document->summaries().size(), 16);
    EXPECT_EQ(document->summaries().first()->name(), QStringLiteral(" Custom..."));
    EXPECT_EQ(document->summaries().first()->idee().number, 2004);
    ASSERT_FALSE(document->categories().isEmpty()) << "the shipped category tree";
    EXPECT_EQ(document->categories().first()->idee().number, 2020);
    EXPECT_NE(document->categoryWithFullName(QStringLiteral("Auto:Fuel")), nullptr);
    // Ordinary numbers begin at 10000, well above the defaults, so a record made by the user
    // cannot take the number of a default one.
    EXPECT_EQ(document->nextIdee().number, 10000);
    // The code is stored in capitals and found in lower case.
    EXPECT_NE(document->currencyWithCode(QStringLiteral("usd")), nullptr);
    EXPECT_EQ(document->defaultTypes().size(), 16);
}

// A new document's own currency is the region's, in the list it stores and written as the region writes it; a
// locale without a region keeps the dollar.
TEST_F(AccountsDocumentTest, NewDocumentTakesTheRegionsCurrency)
{
    struct Case {
        const char* locale;
        const char* code;
        const char* shown; // 1234.56
    };
    const Case cases[] = {
        { "en_GB.UTF-8", "GBP", "£ 1,234.56" },
        { "de_DE.UTF-8", "EUR", "1.234,56 €" },
        { "en_US.UTF-8", "USD", "$ 1,234.56" },
        { "fr_CH.UTF-8", "CHF", nullptr },
        { "C.UTF-8", "USD", "$ 1,234.56" },
    };
    for (const Case& c : cases) {
        // Must exist before the document is set up, since the setup reads the region from the
        // environment.
        const lwtest::LocaleEnvironment environment({ { "LANG", c.locale } });
        auto document = newDocument();
        document->newAccountsFileSetup();
        const auto own = document->currency();
        ASSERT_TRUE(own) << c.locale;
        EXPECT_EQ(own->code(), QString::fromLatin1(c.code)) << c.locale;
        // Compares the pointers: the document's currency has to be the object in its list and not
        // an equal copy, or a change to one would not show in the other.
        EXPECT_EQ(own, document->currencyWithCode(QString::fromLatin1(c.code))) << c.locale << ": not the listed one";
        // A null text leaves the formatting of that locale unchecked; its currency code is still
        // compared.
        if (c.shown) {
            EXPECT_EQ(own->formatter()->stringFromNumber(1234.56), QString::fromUtf8(c.shown)) << c.locale;
        }
    }
}

// A new document's currency list speaks one language: under French every currency is named in French, the local one
// and the others alike, not "euro" beside "US Dollar".
TEST_F(AccountsDocumentTest, NewDocumentNamesEveryCurrencyInOneLanguage)
{
    const lwtest::LocaleEnvironment environment({ { "LANG", "fr_FR.UTF-8" } });
    QMap<QString, QString> named;
    // Collected by code, so the checks do not depend on the order of the list.
    for (const auto& currency : LGRAccountsDocument::defaultCurrenciesNamedIn(QStringLiteral("fr-FR")))
        named.insert(currency->code(), currency->description());
    EXPECT_EQ(named.value(QStringLiteral("EUR")), QStringLiteral("euro"));
    EXPECT_EQ(named.value(QStringLiteral("USD")), QString::fromUtf8("dollar des États-Unis"));
    EXPECT_EQ(named.value(QStringLiteral("GBP")), QStringLiteral("livre sterling"));
    EXPECT_EQ(named.value(QStringLiteral("CHF")), QStringLiteral("franc suisse"));
    // Inserting replaces the value under the same code, so the French names give way to the
    // English ones. The language is accepted with a hyphen as well as with an underscore.
    for (const auto& currency : LGRAccountsDocument::defaultCurrenciesNamedIn(QStringLiteral("en_GB")))
        named.insert(currency->code(), currency->description());
    EXPECT_EQ(named.value(QStringLiteral("USD")), QStringLiteral("US Dollar"));
    // Differs from the French name only in its capital letter, so a name left over from the first
    // list would fail here.
    EXPECT_EQ(named.value(QStringLiteral("EUR")), QStringLiteral("Euro"));
}

// The All Accounts quick filter: the text condition, the two date bounds one day outside the range, and flag
// conditions only for the values that ask for one.
TEST_F(AccountsDocumentTest, AllAccountsFilterConditions)
{
    auto document = newDocument();
    // Rebuilds the filter at each call from the document's current fields and writes each
    // condition as category/logic/qualifier/data, so a whole set can be compared as a list of
    // strings. Only the first condition group is read.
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
    // With this value no date condition is added, which leaves the text condition alone in the
    // list.
    document->allAccountsDateFilterType = 99;
    EXPECT_EQ(conditions().second, QStringList { QStringLiteral("50/1/6/") }) << "a new document's flags add nothing";

    document->allAccountsFilterType = 16;
    document->allAccountsFilterData = QStringLiteral("Fuel");
    document->allAccountsDateFilterType = 61;
    // The bounds are plain integers moved by one: 20260301 becomes 20260300 and 20260331 becomes
    // 20260332. Neither is a calendar day, but as numbers they lie just outside the range.
    document->allAccountsDateFilterStartDate = 20260301;
    document->allAccountsDateFilterEndDate = 20260331;
    document->allAccountsResolvedFilterType = 81;
    document->allAccountsReconciledFilterType = 100;
    const auto [name, texts] = conditions();
    // Filter type 16 gives both this name and the 8 that begins the text condition.
    EXPECT_EQ(name, QStringLiteral("Category"));
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("8/1/6/Fuel"), QStringLiteral("1/1/2/20260300"), QStringLiteral("1/1/0/20260332"),
            QStringLiteral("90/0/130/"), QStringLiteral("90/1/140/") }));
}

TEST_F(AccountsDocumentTest, PasswordDigestsUnlockOnlyWithTheRightText)
{
    auto document = newDocument();
    // No password is stored as the digest of the empty text, so password() has a value of 20 bytes
    // and the empty text unlocks it.
    document->setPassword(std::nullopt);
    EXPECT_EQ(document->password(), LGRAccountsDocument::passwordDigest(QStringLiteral("")));
    EXPECT_EQ(document->password().size(), 20);
    EXPECT_TRUE(document->authenticate(QStringLiteral("")));

    document->setPassword(LGRAccountsDocument::passwordDigest(QStringLiteral("secret")));
    // The successful check above left the document unlocked, and an unlocked document accepts any
    // text; without this line the wrong password would pass.
    document->setAuthenticated(false);
    EXPECT_FALSE(document->authenticate(QStringLiteral("wrong")));
    // A missing answer is not treated like a match once a password is set.
    EXPECT_FALSE(document->authenticate(std::nullopt));
    EXPECT_TRUE(document->authenticate(QStringLiteral("secret")));
    EXPECT_TRUE(document->authenticate(QStringLiteral("wrong"))) << "an unlocked document stays unlocked";
}

// The newer-version alert's second button leads somewhere: the update check for a newer version of the same major
// version, the upgrade page for another major version; OK does neither.
TEST_F(AccountsDocumentTest, TheNewerVersionAlertsSecondButtonLeadsToTheUpdateOrTheUpgrade)
{
    struct Case {
        const char* appVersion;
        int button;
        const char* secondButton;
        int updateChecks;
        int openedPages;
    };
    const Case cases[] = {
        { "2.9.1", 1, "Update", 1, 0 },
        { "3.0", 1, "Upgrade", 0, 1 },
        { "3.0", 0, "Upgrade", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appVersion);
        // A fresh recorder for each round, so the alerts, update checks and opened pages are
        // counted from zero.
        userInterface = RecordingUserInterface();
        userInterface.answer = c.button;
        // The button is part of the name because version 3.0 occurs twice: "Newer 13.0" and "Newer
        // 03.0" stay separate packages.
        const QString package = makePackage(QStringLiteral("Newer %1").arg(c.button) + c.appVersion);
        // The data version causes the alert, and the stored application version decides whether
        // its second button offers the update or the upgrade.
        exec(LGRAccountsDocument::packageDatabasePath(package),
            QStringLiteral("UPDATE general SET dataVersion=29,appVersion='%1'").arg(c.appVersion).toUtf8().constData());
        int result = 0;
        // The returned document is dropped at once; the answer and what the recorder kept are
        // enough.
        open(package, &result);
        EXPECT_EQ(result, -1);
        ASSERT_EQ(userInterface.alerts.size(), 1);
        // value(1) gives an empty string if there is no second button, so a missing one fails the
        // comparison without a crash.
        EXPECT_EQ(userInterface.alerts.first().buttons.value(1), QLatin1String(c.secondButton));
        EXPECT_EQ(userInterface.updateChecks, c.updateChecks);
        EXPECT_EQ(userInterface.openedURLs.size(), c.openedPages);
        if (c.openedPages) {
            EXPECT_TRUE(userInterface.openedURLs.first().startsWith(QStringLiteral("https://")));
        }
    }
}

// Shift held down while a document opens rebuilds its working copy, keeping what the optional tables can give, and
// the document opens with all its records.
TEST_F(AccountsDocumentTest, ShiftHeldWhileOpeningRepairsTheWorkingCopy)
{
    const QString package = makePackageWithAccount(QStringLiteral("Shifted"), QStringLiteral("Checking"));
    int result = 0;

    auto& services = LGRAccountsDocumentServices::shared();
    // The real repair is kept by copy, so the wrapper below can record the call and still carry it
    // out.
    const auto salvage = services.repairDatabase;
    QStringList repaired;
    QStringList optionalTables;
    services.repairDatabase = [&](const QString& path, const QStringList& optional) {
        repaired.append(path);
        optionalTables = optional;
        return salvage(path, optional);
    };
    // First a round without Shift, to show that an ordinary opening does not call the repair.
    services.shiftKeyIsDown = [] { return false; };
    auto plain = open(package, &result);
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(repaired.isEmpty());
    plain.reset();

    services.shiftKeyIsDown = [] { return true; };
    auto shifted = open(package, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(repaired.size(), 1);
    // The repair gets the path of the working copy and not that of the package.
    EXPECT_EQ(repaired.first(), shifted->workingDatabasePath());
    // These tables may be given up if they cannot be read; the others have to be recovered for the
    // repair to succeed.
    EXPECT_EQ(optionalTables,
        QStringList({ QStringLiteral("accountpreferences"), QStringLiteral("modifications"),
            QStringLiteral("synceddocuments") }));
    // Shows that the rebuilt copy was the one loaded, with its account.
    EXPECT_NE(shifted->accountWithName(QStringLiteral("Checking")), nullptr);
}

// A view-settings table that can no longer be written is rebuilt in the working copy and written again; the
// document's other records are all still there afterwards.
TEST_F(AccountsDocumentTest, ADamagedViewSettingsTableIsRebuiltAndWrittenAgain)
{
    // Gives the saved view settings a fixed installation identity, so the test does not depend on
    // that of the machine.
    LGRAccountsDocumentServices::shared().installationUniqueID = [] { return QStringLiteral("installation"); };
    const QString package = makePackage(QStringLiteral("Views"));
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1);
    auto checking = addAccount(*document, QStringLiteral("Checking"));
    addEntry(*document, *checking, -20.0, QStringLiteral("Books"));
    // Enough rows that the table has pages of its own to damage.
    for (int i = 0; i < 40; ++i)
        document->setAccountPreferencesForAccountWithIdee(document->nextIdee(),
            { { QStringLiteral("sortKey"), QStringLiteral("date") },
                { QStringLiteral("padding"), QString(200, 'x') } });
    document->setAccountPreferencesForAccountWithIdee(
        checking->idee(), { { QStringLiteral("sortKey"), QStringLiteral("amount") } });
    // Written and closed before the damage, so the table has its rows on disk and no open
    // connection holds intact pages in its cache.
    ASSERT_TRUE(document->accountPreferences_Save());
    const QString working = document->workingDatabasePath();
    ASSERT_TRUE(document->closeDatabase());
    lwtest::corruptTable(working, "accountpreferences");

    // Inside a larger write of the caller's nothing is repaired behind its back: the write fails as a whole.
    sqlite3* db = document->database();
    ASSERT_NE(db, nullptr);
    // A savepoint outside a transaction begins one, so the save finds itself inside a write of the
    // caller's.
    ASSERT_EQ(sqlite3_exec(db, "SAVEPOINT outer", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(document->accountPreferences_Save());
    // A rebuild has to close and replace the file, which would take the caller's connection and
    // its uncommitted work away; the same pointer shows that this did not happen.
    EXPECT_EQ(document->database(), db) << "the caller's connection stays open";
    // Ends the whole transaction, the savepoint included. Autocommit is then on again, the state
    // in which the next save may repair.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    ASSERT_NE(sqlite3_get_autocommit(db), 0);

    // The same call as before, now with no transaction around it: the table is rebuilt and the
    // settings, still held in memory, are written again.
    EXPECT_TRUE(document->accountPreferences_Save());
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(working));
    // Two rows for each account that has settings: 41 accounts, the 40 made in the loop and
    // Checking, would give 82.
    EXPECT_EQ(integer(working, "SELECT count(*) FROM accountpreferences"), 2 * document->accountPreferences().size());
    EXPECT_EQ(integer(working, "SELECT count(*) FROM entries WHERE description='Books'"), 1);
    EXPECT_EQ(integer(working, "SELECT count(*) FROM accounts WHERE name='Checking'"), 1);
}

} // namespace documenttest

namespace documenttest {
namespace {
// Thrown from the middle of the replacement to stand for a process that ends there, so the steps
// that should follow do not run.
struct KilledSave : std::exception { };
} // namespace

// A save killed while the package's database was moved aside (a FAT volume refusing to rename over a file) leaves
// no "Accounts.db"; the next opening puts the newest whole hidden copy back and opens it.
TEST_F(AccountsDocumentTest, OpeningPutsBackTheDatabaseASaveKilledMidwayLeftHidden)
{
    const QString package = makePackage(QStringLiteral("Killed"));
    const QString saved = makePackageWithAccount(QStringLiteral("Saved"), QStringLiteral("Checking"));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    // Together these two settings make the replacing rename fail as on such a volume, which leads
    // the code to move the old database aside first.
    QKFileCopyFaults::setForcedMSDOS(true);
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::ReplacingRename);
    // Called as the replacement passes its stages; throwing at this one stops it when the old
    // database is out of the way and the new one is not yet in place.
    QKFileCopyFaults::setPlacementObserver([](QKFileCopyFaults::Placement now) {
        if (now == QKFileCopyFaults::Placement::DestinationMovedAside)
            throw KilledSave();
    });
    EXPECT_THROW(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(
                     actual, LGRAccountsDocument::packageDatabasePath(saved)),
        KilledSave);
    // The faults are set through static functions and outlast the exception. They must be off
    // before the opening, which has to rename files itself to put the database back.
    QKFileCopyFaults::setPlacementObserver(nullptr);
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    QKFileCopyFaults::setForcedMSDOS(false);
    // Confirms that the interruption left the gap the opening is supposed to close.
    ASSERT_FALSE(QFileInfo::exists(actual));

    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(",").toStdString();
    ASSERT_EQ(document->accounts().size(), 1);
    // The account exists only in the database that was being saved; the package's earlier one had
    // none. So the copy put back is the newer of the two.
    EXPECT_EQ(document->accounts().first()->name(), QStringLiteral("Checking"));
}

} // namespace documenttest
