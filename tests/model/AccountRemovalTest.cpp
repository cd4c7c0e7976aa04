/*
 * Checks what removing an account and reconciling its entries leave behind, both on success and
 * when SQLite refuses a step partway. The removal tests fill two accounts with plain SQL, call the
 * model, and count rows through a second connection, which sees only committed changes. Refusals
 * come from temporary triggers on the writing connection, so the model itself has to undo the work
 * it had begun. The reconciliation test builds model objects instead and compares their fields as
 * well as the stored flags.
 */
#include "AccountTestDatabase.h"

#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"
#include "support/QtPrinters.h"

using namespace accounttest;

namespace {

class AccountRemovalTest : public AccountDatabaseTest {
protected:
    // Account 0-1 with five entries (two split), two types, a schedule with a split line, a summary, two folders, a
    // smart folder with a condition, and one row in each preferred list; account 0-2 with one entry of its own.
    void fillAccount()
    {
        exec("INSERT INTO accounts (name,creator,number) VALUES ('Checking',0,1),('Savings',0,2)");
        for (int number = 1; number <= 5; ++number) {
            // Numbers the entries 101 to 105, so that the split lines below can refer to 102 and
            // 105. The folder creator 2147483647 is the value the storage tests expect for a null
            // creator.
            const QByteArray sql = "INSERT INTO entries (accountCreator,accountNumber,creator,number,folderCreator) "
                                   "VALUES (0,1,0,"
                + QByteArray::number(100 + number) + ",2147483647)";
            exec(sql.constData());
        }
        // Entry 200 and its split line of -3 belong to account 0-2; they have to survive the
        // removal of account 0-1.
        exec("INSERT INTO entries (accountCreator,accountNumber,creator,number) VALUES (0,2,0,200)");
        exec("INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,102,-1),(0,105,-2),(0,200,-3)");
        exec("INSERT INTO types (accountCreator,accountNumber,name,creator,number) VALUES (0,1,'Check',0,301),"
             "(0,1,'Payroll',0,302)");
        exec("INSERT INTO schedules (accountCreator,accountNumber,creator,number) VALUES (0,1,0,401)");
        exec("INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,amount) VALUES (0,401,-5)");
        exec("INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES (0,1,'Year',0,501)");
        exec("INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('A',0,601,0,1),"
             "('B',0,602,0,1)");
        exec("INSERT INTO filters (name,creator,number,accountCreator,accountNumber) VALUES ('Big',0,701,0,1)");
        exec("INSERT INTO filterconditiongroups (filterCreator,filterNumber,creator,number) VALUES (0,701,0,702)");
        exec("INSERT INTO filterconditions (conditiongroupCreator,conditiongroupNumber,category) VALUES (0,702,11)");
        // SQLite cannot bind a table name as a parameter, so each name from this fixed list is
        // joined into the statement text.
        for (const char* table :
            { "preferredtos", "preferredfroms", "preferreddebitdescriptions", "preferreddepositdescriptions" }) {
            const QByteArray sql
                = QByteArray("INSERT INTO ") + table + " (name,accountCreator,accountNumber) VALUES ('x',0,1)";
            exec(sql.constData());
        }
    }

    // Puts everything the fixture stored for account 0-1 into one number. After fillAccount it is
    // 22: 1 account, 5 entries, 2 types, 1 schedule, 1 summary, 2 folders, 1 filter, 4 preferred
    // rows, 2 split lines, 1 schedule split line, 1 condition group and 1 condition.
    int64_t rowsOfAccountOne()
    {
        int64_t total = countFromSecondConnection("SELECT count(*) FROM accounts WHERE number=1");
        for (const char* table : { "entries", "types", "schedules", "summaries", "folders", "filters", "preferredtos",
                 "preferredfroms", "preferreddebitdescriptions", "preferreddepositdescriptions" }) {
            const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table + " WHERE accountNumber=1";
            total += countFromSecondConnection(sql.constData());
        }
        // These tables are not filtered by account number but by what the fixture put in: only the
        // split line of entry 200 belongs to account 0-2, and the other three tables hold rows of
        // account 0-1 alone.
        total += countFromSecondConnection("SELECT count(*) FROM splitlineitems WHERE entryNumber<>200");
        total += countFromSecondConnection("SELECT count(*) FROM schedulesplitlineitems");
        total += countFromSecondConnection("SELECT count(*) FROM filterconditiongroups");
        total += countFromSecondConnection("SELECT count(*) FROM filterconditions");
        return total;
    }

    // Counts the whole table without an account filter, so a tombstone written for account 0-2
    // would raise the number too.
    int64_t tombstones(const char* table)
    {
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        return countFromSecondConnection(sql.constData());
    }
};

TEST_F(AccountRemovalTest, StylesDecideWhichTombstonesAreWritten)
{
    // One style with the number of tombstones expected in each table. Style 3 expects one for each
    // removed row of these seven kinds, so 5 entries and not 6, while style 1 expects the
    // account's alone and style 0 none.
    struct Case {
        int32_t style;
        int64_t accounts, entries, types, schedules, summaries, folders, filters;
    };
    for (const Case& c :
        { Case { 1, 1, 0, 0, 0, 0, 0, 0 }, Case { 0, 0, 0, 0, 0, 0, 0, 0 }, Case { 3, 1, 5, 2, 1, 1, 2, 1 } }) {
        SCOPED_TRACE(c.style);
        // The cases share one database. Without emptying it, the account tombstone left by style 1
        // would still be counted under style 0, which expects none, and fillAccount would insert
        // its rows a second time.
        for (const char* table :
            { "accounts", "entries", "splitlineitems", "types", "schedules", "schedulesplitlineitems", "summaries",
                "folders", "filters", "filterconditiongroups", "filterconditions", "preferredtos", "preferredfroms",
                "preferreddebitdescriptions", "preferreddepositdescriptions", "removedaccounts", "removedentries",
                "removedtypes", "removedschedules", "removedsummaries", "removedfolders", "removedfilters" }) {
            const QByteArray sql = QByteArray("DELETE FROM ") + table;
            exec(sql.constData());
        }
        fillAccount();
        // Makes sure there was something to remove; otherwise the zero expected afterwards would
        // prove nothing.
        ASSERT_GT(rowsOfAccountOne(), 0);
        EXPECT_TRUE(LGRAccount::removeAccountIdeeFromSQLite3TrackRemovesStyle(LGRMakeIdee(0, 1), db(), c.style));
        EXPECT_EQ(rowsOfAccountOne(), 0);
        EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE number=200"), 1);
        EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM splitlineitems WHERE entryNumber=200"), 1);
        EXPECT_EQ(tombstones("removedaccounts"), c.accounts);
        EXPECT_EQ(tombstones("removedentries"), c.entries);
        EXPECT_EQ(tombstones("removedtypes"), c.types);
        EXPECT_EQ(tombstones("removedschedules"), c.schedules);
        EXPECT_EQ(tombstones("removedsummaries"), c.summaries);
        EXPECT_EQ(tombstones("removedfolders"), c.folders);
        EXPECT_EQ(tombstones("removedfilters"), c.filters);
        // One removal has to stamp its tombstones with a single time: the 1 account, 5 entry and 2
        // folder rows together must yield one distinct date, even if the clock moves on during the
        // work.
        if (c.style == 3) {
            EXPECT_EQ(countFromSecondConnection("SELECT count(DISTINCT removedDate) FROM (SELECT removedDate FROM "
                                                "removedaccounts UNION ALL SELECT removedDate FROM removedentries "
                                                "UNION ALL SELECT removedDate FROM removedfolders)"),
                1);
        }
    }
}

TEST_F(AccountRemovalTest, FailureRollsEverythingBack)
{
    fillAccount();
    // A temporary trigger lives on this connection only: the document runs no trigger a file carries.
    exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON splitlineitems WHEN OLD.entryNumber=105 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Taken after the trigger is in place and before the removal, as the number a complete
    // rollback has to restore.
    const int64_t before = rowsOfAccountOne();
    // The account is never loaded; its idee is all that this test gives the removal to work with.
    LGRAccount account;
    account.setIdee(LGRMakeIdee(0, 1));
    EXPECT_FALSE(account.removeFromSQLite3(db()));
    EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_EQ(rowsOfAccountOne(), before);
    EXPECT_EQ(tombstones("removedaccounts"), 0);
    // RAISE(ABORT) undoes only the failing statement and leaves a surrounding transaction open.
    // The row counts alone could not show that, because the second connection sees the old rows
    // until a commit.
    EXPECT_NE(sqlite3_get_autocommit(db()), 0) << "a transaction was left open";
}

TEST_F(AccountRemovalTest, RemovingAnAccountWithoutRowStillClearsItsChildren)
{
    fillAccount();
    // Takes away only the account row, leaving 21 of the 22 rows. The removal must not depend on
    // finding that row, and it still records the account's tombstone.
    exec("DELETE FROM accounts WHERE number=1");
    EXPECT_TRUE(LGRAccount::removeAccountIdeeFromSQLite3TrackRemovesStyle(LGRMakeIdee(0, 1), db(), 1));
    EXPECT_EQ(rowsOfAccountOne(), 0);
    EXPECT_EQ(tombstones("removedaccounts"), 1);
}

class AccountReconciliationTest : public AccountDatabaseTest { };

// A failed reconciliation leaves the marks in memory and the account's reconcile fields as they were before it.
TEST_F(AccountReconciliationTest, FailureRestoresMarksAndFields)
{
    // Pins the date that a successful reconciliation will record, 20200810 below.
    LWClock::setFixedNow(QDateTime(QDate(2020, 8, 10), QTime(12, 0)));
    auto account = std::make_shared<LGRAccount>();
    account->setIdee(LGRMakeIdee(0, 1));
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    for (int number = 1; number <= 3; ++number) {
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(LGRMakeIdee(0, number));
        entry->setIsDebit(true);
        entry->setAmount(-number);
        // Entries 1 and 2 are cleared and entry 3 is not, so a successful reconciliation marks two
        // of the three.
        entry->setCleared(number != 3);
        account->addNewEntry(entry);
    }
    account->setReconciledDate(20200101);
    account->setReconciledBalance(12.0);
    ASSERT_TRUE(account->writeToSQLite3(db()));
    for (const auto& entry : account->entries())
        ASSERT_TRUE(entry->writeToSQLite3(db()));
    // Half a cent is rounded up, from 100.005 to 100.01. The count below finds the rounded value
    // without another write call, so the setter stores it by itself.
    ASSERT_TRUE(account->setStatementBalance(100.005));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM accounts WHERE statementBalance=100.01"), 1);

    // A temporary trigger lives on this connection only: the document runs no trigger a file carries.
    exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entries WHEN NEW.number=2 BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // Read after the statement balance was set, so that only a change made by the failing
    // reconciliation can alter it.
    const double modified = account->modifiedDate();
    EXPECT_FALSE(account->setReconciled(true));
    // Checks the entries in memory: refusing the row of entry 2 must also leave entry 1 unmarked,
    // whichever of the two was handled first.
    for (const auto& entry : account->entries())
        EXPECT_FALSE(entry->reconciled()) << entry->idee().number;
    EXPECT_EQ(account->reconciledDate(), 20200101);
    EXPECT_EQ(account->reconciledBalance(), 12.0);
    EXPECT_EQ(account->modifiedDate(), modified);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE entryFlags & 16384"), 0);

    // With the obstacle gone the same call succeeds on the same objects, which shows that the
    // failure left them in a usable state. The reconciled balance becomes the rounded statement
    // balance, replacing 12.0.
    exec("DROP TRIGGER refuse");
    EXPECT_TRUE(account->setReconciled(true));
    EXPECT_EQ(account->reconciledDate(), 20200810);
    EXPECT_EQ(account->reconciledBalance(), 100.01);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE entryFlags & 16384"), 2);
    EXPECT_TRUE(account->resetUnreconciledEntries());
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE entryFlags & 256"), 2);
    // Lifts the fixed time, which is set through a static call and would otherwise carry over into
    // later tests.
    LWClock::setFixedNow(std::nullopt);
}

} // namespace
