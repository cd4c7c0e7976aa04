// Two copies of one document, each edited, merged, and compared by the rows of the merged file.
//
// Copy A registered creator uuid(2) at index 2 and copy B uuid(3) at index 2, as two openings on two computers do;
// so every record B made as 2-n reaches A as 3-n.

#include "MergeTestSupport.h"

#include "document/LGRRemovalRecords.h"
#include "platform/LWClock.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <functional>

using namespace mergetest;

namespace {

// One merge scenario. base writes the file both copies are taken from, editA and editB then change
// the copies after their creator lists are set, and check reads copy A once B has been merged into
// it. A new scenario needs nothing beyond an entry in cases().
struct MergeCase {
    const char* name;
    std::function<void(const Doc&)> base;
    std::function<void(const Doc&)> editA;
    std::function<void(const Doc&)> editB;
    std::function<void(const Doc&)> check;
    bool symmetric = true; // merging either way round gives the same entries (no equal-time conflicts)
};

// The test calls the callbacks without testing them, and calling an empty std::function throws, so
// a side without changes still needs a callable.
void noEdit(const Doc&) { }

// Entries named by creator UUID and number, so files with different creator indexes can be compared.
QStringList entriesByUUID(const Doc& d)
{
    // After merging in opposite directions the same record has different creator indexes: B's
    // 2-10000 is 3-10000 in A's file but stays 2-10000 in B's. Joining creators replaces the index
    // with the UUID, and sorting by UUID and number removes the effect of insertion order.
    return d.rows("SELECT hex(c.creator),e.number,e.amount,e.modifiedDate,e.typeNumber,e.categoryNumber FROM entries e "
                  "JOIN creators c ON c.number=e.creator ORDER BY 1,2");
}

// The position in this list is the test parameter, and name becomes part of the test's name, so
// names must be unique and limited to letters, digits and underscores.
const QList<MergeCase>& cases()
{
    // A function-local static is built on the first call, so the list is ready even when the
    // suite's instantiation asks for its size during static initialisation.
    static const QList<MergeCase> all {
        { "AddedOnOneSide", noEdit, noEdit,
            [](const Doc& b) {
                b.entry(0, 100, 2, 10000, -5, 100);
                // A split line names its entry by creator and number, so it has to be renumbered
                // together with the entry: 2-10000 becomes 3-10000 in both tables, or the line
                // would lose its entry.
                b.split(2, 10000, 2147483647, 0, -5);
            },
            [](const Doc& a) {
                EXPECT_EQ(a.rows("SELECT creator,number,amount FROM entries"), QStringList({ "3|10000|-5" }));
                EXPECT_EQ(a.rows("SELECT entryCreator,entryNumber,amount FROM splitlineitems"),
                    QStringList({ "3|10000|-5" }));
            } },
        { "AddedOnBoth", noEdit, [](const Doc& a) { a.entry(0, 100, 2, 10000, -1, 100); },
            [](const Doc& b) { b.entry(0, 100, 2, 10000, -2, 100); },
            [](const Doc& a) {
                // Both entries are 2-10000 with date 100 in their own files. Matched by index
                // alone they would pass for one entry with an equal date, and B's -2 would be
                // dropped; the creator UUIDs keep them apart.
                EXPECT_EQ(a.rows("SELECT creator,number,amount FROM entries ORDER BY creator"),
                    QStringList({ "2|10000|-1", "3|10000|-2" }));
            } },
        { "ChangedOnOneSide",
            [](const Doc& d) {
                d.entry(0, 100, 0, 1, -10, 50);
                // The two lines add up to the entry's -10. They are written without a date of
                // their own, so a change to them can be recognised by the entry's date alone.
                d.split(0, 1, 2147483647, 0, -4);
                d.split(0, 1, 2147483647, 0, -6);
            },
            noEdit,
            [](const Doc& b) {
                b.exec("UPDATE entries SET amount=-20,modifiedDate=60 WHERE number=1");
                // B swaps the lines -4 and -6 for a single -20. The merge must replace the set
                // belonging to the entry; adding B's line to those A has would leave three.
                b.exec("DELETE FROM splitlineitems");
                b.split(0, 1, 2147483647, 0, -20);
            },
            [](const Doc& a) {
                // The date travels with the amount: A's row ends at 60, B's time of change, not at
                // the time of the merge. Concatenating the real values in SQL is what prints them
                // as -20.0 and 60.0.
                EXPECT_EQ(a.value("SELECT amount||'@'||modifiedDate FROM entries WHERE number=1"), "-20.0@60.0");
                EXPECT_EQ(a.rows("SELECT amount FROM splitlineitems"), QStringList({ "-20" }));
            } },
        // A copy holding one identity twice (damage from elsewhere) is judged by its earliest row, as a lookup by
        // identity finds it: the source's newer row replaces both.
        { "TargetHoldsAnIdentityTwice", noEdit,
            [](const Doc& a) {
                // B's date of 20 lies between the two dates here. Judged by the row at 30 B would
                // lose, judged by the row at 10 it wins, so the single -2 expected below shows
                // which row decides.
                a.entry(0, 100, 0, 1, -3, 30);
                a.entry(0, 100, 0, 1, -1, 10);
            },
            [](const Doc& b) { b.entry(0, 100, 0, 1, -2, 20); },
            [](const Doc& a) {
                EXPECT_EQ(a.rows("SELECT creator,number,amount FROM entries"), QStringList({ "0|1|-2" }));
            },
            false },
        { "ChangedOnBothNewerWins",
            [](const Doc& d) {
                for (int n = 1; n <= 3; ++n)
                    d.entry(0, 100, 0, n, -n, 50);
            },
            [](const Doc& a) {
                // Entry 1 is 70 here against 80 in B, so B's -21 wins; entry 2 is 90 against 70,
                // so A's -12 stays.
                a.exec("UPDATE entries SET amount=-11,modifiedDate=70 WHERE number=1");
                a.exec("UPDATE entries SET amount=-12,modifiedDate=90 WHERE number=2");
                a.exec("UPDATE entries SET amount=-13,modifiedDate=80 WHERE number=3");
            },
            [](const Doc& b) {
                b.exec("UPDATE entries SET amount=-21,modifiedDate=80 WHERE number=1");
                b.exec("UPDATE entries SET amount=-22,modifiedDate=70 WHERE number=2");
                // Entry 3 has date 80 in both copies. The tie goes to the file merged into, so A
                // keeps -13 while the opposite direction would keep -23; that is why this case is
                // not symmetric.
                b.exec("UPDATE entries SET amount=-23,modifiedDate=80 WHERE number=3");
            },
            [](const Doc& a) {
                // Later wins; an equal time keeps the target's row.
                EXPECT_EQ(a.rows("SELECT number,amount FROM entries ORDER BY number"),
                    QStringList({ "1|-21", "2|-12", "3|-13" }));
            },
            false },
        { "RemovedOnOneSideChangedOnTheOther",
            [](const Doc& d) {
                for (int n = 1; n <= 4; ++n) {
                    d.entry(0, 100, 0, n, -n, 50);
                    d.split(0, n, 2147483647, 0, -n);
                }
            },
            [](const Doc& a) {
                a.exec("DELETE FROM entries WHERE number IN (1,2)");
                a.exec("DELETE FROM splitlineitems WHERE entryNumber IN (1,2)");
                // Removals on this side: entry 1 at 60 against B's change at 70, so it comes back;
                // entry 2 at 90 against B's change at 80, so it stays removed.
                a.tombstone("entries", 0, 1, 60);
                a.tombstone("entries", 0, 2, 90);
                a.exec("UPDATE entries SET modifiedDate=70 WHERE number=3");
                a.exec("UPDATE entries SET modifiedDate=75 WHERE number=4");
            },
            [](const Doc& b) {
                b.exec("UPDATE entries SET amount=-31,modifiedDate=70 WHERE number=1");
                b.exec("UPDATE entries SET modifiedDate=80 WHERE number=2");
                b.exec("DELETE FROM entries WHERE number IN (3,4)");
                b.exec("DELETE FROM splitlineitems WHERE entryNumber IN (3,4)");
                // Removals on the other side: entry 3 at 100 beats A's change at 70 and goes;
                // entry 4 at 60 is older than A's change at 75 and stays.
                b.tombstone("entries", 0, 3, 100);
                b.tombstone("entries", 0, 4, 60);
            },
            [](const Doc& a) {
                EXPECT_EQ(
                    a.rows("SELECT number,amount FROM entries ORDER BY number"), QStringList({ "1|-31", "4|-4" }));
                // Entry 1 needs its split line from B, because A deleted its own line along with
                // the entry; entry 3 must take its line with it.
                EXPECT_EQ(a.rows("SELECT entryNumber FROM splitlineitems ORDER BY 1"), QStringList({ "1", "4" }));
                // Only removals that won stay on record. A's own record for entry 1 is gone again,
                // and B's record for entry 4 is not taken over, since both entries exist in the
                // result.
                EXPECT_EQ(a.rows("SELECT number,removedDate FROM removedentries ORDER BY number"),
                    QStringList({ "2|90", "3|100" }));
            } },
        { "RemovedOnBothKeepsWholeTimeStamps",
            [](const Doc& d) {
                d.entry(0, 100, 0, 1, -1, 10);
                d.entry(0, 100, 0, 2, -2, 10);
            },
            [](const Doc& a) {
                a.exec("DELETE FROM entries");
                // The two entries have the same pair of dates with the sides exchanged, so the
                // result cannot depend on which file holds which date.
                a.tombstone("entries", 0, 1, 100.9);
                a.tombstone("entries", 0, 2, 50.2);
            },
            [](const Doc& b) {
                b.exec("DELETE FROM entries");
                b.tombstone("entries", 0, 1, 50.2);
                b.tombstone("entries", 0, 2, 100.9);
                // A has no such entry and no removal of it. The record is still carried over, with
                // its creator index changed from 2 to 3 like that of a live record.
                b.tombstone("entries", 2, 777, 77.25);
            },
            [](const Doc& a) {
                // When both sides removed an entry the earlier date is kept, here 50.2 for both.
                // The long form is the double nearest to 50.2 written with 17 digits, while 77.25
                // is exact in binary; a merge that cut dates to whole seconds would show 50 and
                // 77.
                EXPECT_EQ(a.rows("SELECT creator,number,removedDate FROM removedentries ORDER BY creator,number"),
                    QStringList({ "0|1|50.200000000000003", "0|2|50.200000000000003", "3|777|77.25" }));
                EXPECT_TRUE(a.rows("SELECT * FROM entries").isEmpty());
            } },
        { "FolderEntriesRemoved",
            [](const Doc& d) {
                d.exec("INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
                       "('Trip',0,300,0,100,50)");
                d.entry(0, 100, 0, 1, -1, 50, "folderCreator=0,folderNumber=300");
                d.entry(0, 100, 0, 2, -2, 50, "folderCreator=0,folderNumber=300");
                // This entry is in the same account but outside the folder, so it must survive the
                // folder's removal.
                d.entry(0, 100, 0, 3, -3, 50);
            },
            noEdit,
            [](const Doc& b) {
                // The folder goes with its entries, all recorded as removed now.
                b.exec("DELETE FROM entries WHERE folderNumber=300");
                b.exec("DELETE FROM folders");
                // These records come from the program's own function rather than the fixture's
                // tombstone, so no date is passed in. An ASSERT inside a lambda leaves just the
                // lambda; the test body checks for the failure afterwards.
                ASSERT_TRUE(LGRRemovalRecords::addIdeesToRemovedTableNamedInSQLite3(
                    { LGRMakeIdee(0, 1), LGRMakeIdee(0, 2) }, "removedentries", b.db()));
                ASSERT_TRUE(LGRRemovalRecords::addIdeesToRemovedTableNamedInSQLite3(
                    { LGRMakeIdee(0, 300) }, "removedfolders", b.db()));
            },
            [](const Doc& a) {
                EXPECT_EQ(a.rows("SELECT number FROM entries"), QStringList({ "3" }));
                EXPECT_TRUE(a.rows("SELECT * FROM folders").isEmpty());
            } },
        { "AccountRemovedWithAllItHolds",
            [](const Doc& d) {
                // The account gets a row in each table that can belong to it, directly or through
                // another record, so that a table the merge overlooks shows up as a leftover row.
                d.account(0, 101, "Savings", 50);
                d.entry(0, 101, 0, 10, -1, 50);
                d.split(0, 10, 2147483647, 0, -1);
                d.entry(0, 100, 0, 20, -2, 50); // another account's entry stays
                d.type(0, 101, 0, 11, "Fee", 50);
                d.exec("INSERT INTO schedules (accountCreator,accountNumber,creator,number,modifiedDate) VALUES "
                       "(0,101,0,12,50)");
                // This line names no account. It belongs to schedule 0-12 through the entry
                // columns, so it can be found only by way of the schedule.
                d.exec("INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,amount) VALUES (0,12,-3)");
                d.exec("INSERT INTO summaries (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES "
                       "(0,101,'S',0,13,50)");
                d.exec("INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
                       "('F',0,14,0,101,50)");
                d.exec("INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
                       "('Q',0,15,0,101,50)");
                // Two steps lead from here to the account: condition to group 0-16, group to smart
                // folder 0-15, folder to account 0-101. Removing the folders first without noting
                // their groups would strand these rows.
                d.exec("INSERT INTO filterconditiongroups VALUES (0,15,0,16,0,0)");
                d.exec("INSERT INTO filterconditions VALUES (0,16,1,0,0,'x')");
                d.exec("INSERT INTO preferredtos VALUES ('Bob',0,101)");
            },
            [](const Doc& a) { a.exec("UPDATE entries SET modifiedDate=500 WHERE number=10"); },
            [](const Doc& b) {
                // An account is found by its own creator and number, the other tables by their
                // account columns, hence the choice of column names.
                for (const char* table :
                    { "accounts", "entries", "types", "schedules", "summaries", "folders", "filters" })
                    b.exec(QStringLiteral("DELETE FROM %1 WHERE %2=0 AND %3=101")
                               .arg(table, table == QString("accounts") ? "creator" : "accountCreator",
                                   table == QString("accounts") ? "number" : "accountNumber"));
                b.exec("DELETE FROM splitlineitems WHERE entryNumber=10");
                b.exec("DELETE FROM schedulesplitlineitems");
                b.exec("DELETE FROM filterconditiongroups");
                b.exec("DELETE FROM filterconditions");
                b.exec("DELETE FROM preferredtos");
                // B records the removal of the account alone, with nothing for the entry, type,
                // schedule and the rest. The merge has to work out what else goes.
                b.tombstone("accounts", 0, 101, 100);
            },
            [](const Doc& a) {
                // Whatever the dates of its own rows, everything of the account goes.
                EXPECT_EQ(a.rows("SELECT number FROM accounts"), QStringList({ "100" }));
                // Entry 10 was changed at 500, long after the account's removal at 100, and goes
                // all the same; by the rule for single entries it would have stayed.
                EXPECT_EQ(a.rows("SELECT number FROM entries"), QStringList({ "20" }));
                for (const char* table :
                    { "splitlineitems", "types", "schedules", "schedulesplitlineitems", "summaries", "folders",
                        "filters", "filterconditiongroups", "filterconditions", "preferredtos" })
                    EXPECT_EQ(a.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)), "0") << table;
                EXPECT_EQ(a.rows("SELECT number,removedDate FROM removedaccounts"), QStringList({ "101|100" }));
            },
            false },
        { "CategoryOnlySplitLinesUse",
            [](const Doc& d) {
                d.category(0, 500, "Auto", 50);
                d.category(0, 501, "Fuel", 50, 0, 500);
                d.category(0, 502, "Spare", 50);
                d.category(0, 503, "Gifts", 50);
                d.entry(0, 100, 0, 1, -1, 50);
                // This split line is the one use of Fuel; the entry itself was written without a
                // category. A check of the entries table alone would take Fuel for unused.
                d.split(0, 1, 0, 501, -1);
                d.exec("INSERT INTO schedules (accountCreator,accountNumber,creator,number,amount,categoryCreator,"
                       "categoryNumber,typeCreator,typeNumber,modifiedDate) VALUES (0,100,0,400,-9,2147483647,0,"
                       "2147483647,0,50)");
                // Gifts is likewise used by nothing but a schedule's split line, while the
                // schedule's own category columns hold 2147483647 and 0.
                d.exec("INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,"
                       "amount) VALUES (0,400,0,503,-9)");
            },
            noEdit,
            [](const Doc& b) {
                b.exec("DELETE FROM categories");
                // The removals at 100 are later than the categories' date of 50, so by dates alone
                // all four would go.
                for (int n = 500; n <= 503; ++n)
                    b.tombstone("categories", 0, n, 100);
            },
            [](const Doc& a) {
                // Fuel stays for the entry's split line, Auto because it is Fuel's parent, Gifts
                // for the schedule's split line. Spare has no user and goes, and it alone is
                // recorded as removed.
                EXPECT_EQ(
                    a.rows("SELECT number FROM categories ORDER BY number"), QStringList({ "500", "501", "503" }));
                EXPECT_EQ(a.rows("SELECT number FROM removedcategories"), QStringList({ "502" }));
            } },
        { "SmartFolderWithChangedConditions",
            [](const Doc& d) {
                d.exec("INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
                       "('Big',0,600,2147483647,0,50)");
                // Groups and conditions are inserted without dates, so the date of the smart
                // folder has to stand for its whole tree.
                d.exec("INSERT INTO filterconditiongroups (filterCreator,filterNumber,creator,number,logic,qualifier) "
                       "VALUES (0,600,0,601,0,0),(0,600,0,602,0,0)");
                d.exec("INSERT INTO filterconditions (conditiongroupCreator,conditiongroupNumber,category,logic,"
                       "qualifier,data) VALUES (0,601,1,0,0,'a'),(0,602,2,0,0,'b')");
            },
            noEdit,
            [](const Doc& b) {
                b.exec("DELETE FROM filterconditions WHERE conditiongroupNumber=602");
                b.exec("DELETE FROM filterconditiongroups WHERE number=602");
                b.exec("UPDATE filterconditions SET data='a2'");
                // Moving the date from 50 to 80 is what makes B's tree the newer one. The merge
                // then takes it as a whole: group 602 and its condition disappear although no
                // removal was recorded for them.
                b.exec("UPDATE filters SET modifiedDate=80");
            },
            [](const Doc& a) {
                EXPECT_EQ(a.rows("SELECT number FROM filterconditiongroups"), QStringList({ "601" }));
                EXPECT_EQ(a.rows("SELECT conditiongroupNumber,data FROM filterconditions"), QStringList({ "601|a2" }));
            } },
        { "CurrenciesChangedAndRemoved",
            [](const Doc& d) {
                d.currency("EUR", 1.1, 10);
                d.currency("GBP", 1.3, 10);
            },
            noEdit,
            [](const Doc& b) {
                // Currencies are matched by code and need no renumbering; dates decide as
                // elsewhere, 50 against 10 for EUR.
                b.exec("UPDATE currencies SET rate=1.2,modifiedDate=50 WHERE code='EUR'");
                b.exec("DELETE FROM currencies WHERE code IN ('GBP','USD')");
                b.exec("INSERT INTO removedcurrencies (code,removedDate) VALUES ('GBP',60),('USD',60)");
            },
            [](const Doc& a) {
                // USD stays: the account still uses it.
                EXPECT_EQ(
                    a.rows("SELECT code,rate FROM currencies ORDER BY code"), QStringList({ "EUR|1.2", "USD|1" }));
                // The removal of USD is not taken over, since a record for a currency still
                // present would contradict the table.
                EXPECT_EQ(a.rows("SELECT code,removedDate FROM removedcurrencies"), QStringList({ "GBP|60" }));
            } },
        { "DuplicatesFolded", noEdit,
            [](const Doc& a) {
                // Both copies created the same things independently. Their UUIDs differ, so B's
                // type would arrive as 3-700, and it is the contents that reveal it as a duplicate
                // of A's 2-700.
                a.type(0, 100, 2, 700, "Fee", 60);
                a.category(2, 800, "Auto", 60);
                a.category(2, 801, "Fuel", 60, 2, 800);
                a.exec("INSERT INTO checkaddresses (creator,number,address,checkTo,modifiedDate) VALUES "
                       "(2,900,'1 Main St','Ann',60)");
            },
            [](const Doc& b) {
                b.type(0, 100, 2, 700, "Fee", 70);
                b.type(0, 100, 2, 701, "Fee", 70, 1); // the deposit side is another type
                // The names differ from A's in case only, and B's dates are later. A's spelling
                // and identity are still expected below, so folding does not follow the newer-wins
                // rule.
                b.category(2, 800, "auto", 70);
                b.category(2, 801, "fuel", 70, 2, 800);
                // A new category under a folded parent: it arrives as 3-802, but its parent must
                // become A's 2-800, because 3-800 does not exist in the result.
                b.category(2, 802, "Tolls", 70, 2, 800);
                b.exec("INSERT INTO checkaddresses (creator,number,address,checkTo,modifiedDate) VALUES "
                       "(2,900,'1 main st','ANN',70)");
                // All three references point at records that get folded, so they must end at A's
                // 2-700, 2-801 and 2-900 instead of being renumbered to creator 3.
                b.entry(0, 100, 2, 10000, -1, 70,
                    "typeCreator=2,typeNumber=700,categoryCreator=2,categoryNumber=801,checkAddressCreator=2,"
                    "checkAddressNumber=900");
                b.entry(0, 100, 2, 10001, -2, 70, "categoryCreator=2,categoryNumber=802");
            },
            [](const Doc& a) {
                EXPECT_EQ(a.rows("SELECT creator,number,name,isDeposit FROM types ORDER BY creator,number"),
                    QStringList({ "2|700|Fee|0", "3|701|Fee|1" }));
                EXPECT_EQ(a.rows("SELECT creator,number,name,parentCreator,parentNumber FROM categories ORDER BY "
                                 "creator,number"),
                    QStringList({ "2|800|Auto|2147483647|0", "2|801|Fuel|2|800", "3|802|Tolls|2|800" }));
                EXPECT_EQ(a.rows("SELECT creator,number,checkTo FROM checkaddresses"), QStringList({ "2|900|Ann" }));
                // Entry 10001 was written without a type or check address, and those columns read
                // 2147483647 and 0; the renumbering must leave such pairs alone.
                EXPECT_EQ(a.rows("SELECT number,typeCreator,typeNumber,categoryCreator,categoryNumber,"
                                 "checkAddressCreator,checkAddressNumber FROM entries ORDER BY number"),
                    QStringList({ "10000|2|700|2|801|2|900", "10001|2147483647|0|3|802|2147483647|0" }));
                // The identity folded away stays on record as removed, with a date beyond any used
                // in these files, so a later date on B's copy of the type cannot bring it back
                // here.
                EXPECT_EQ(
                    a.rows("SELECT creator,number,removedDate > 1e300 FROM removedtypes"), QStringList({ "3|700|1" }));
            },
            false },
        { "ScheduledOccurrencesAligned",
            [](const Doc& d) {
                d.exec("INSERT INTO schedules (accountCreator,accountNumber,creator,number,amount,categoryCreator,"
                       "categoryNumber,typeCreator,typeNumber,modifiedDate) VALUES (0,100,0,400,-9,2147483647,0,"
                       "2147483647,0,50)");
            },
            [](const Doc& a) {
                a.entry(0, 100, 2, 10000, -9, 60, "scheduleCreator=0,scheduleNumber=400");
                // Ties entry 2-10000 to the occurrence of schedule 0-400 on 20240105. Schedule and
                // date together identify an occurrence in both copies, whatever the entry is
                // called.
                a.exec("INSERT INTO schedulecommittedentries VALUES (0,400,2,10000,2147483647,0,20240105)");
            },
            [](const Doc& b) {
                // B committed the same occurrence under its own creator. Plain renumbering would
                // make it 3-10000 and leave two entries for one payment; instead it is treated as
                // A's 2-10000, and then 70 beats 60.
                b.entry(0, 100, 2, 10000, -9.5, 70, "scheduleCreator=0,scheduleNumber=400");
                b.split(2, 10000, 2147483647, 0, -9.5);
                b.exec("INSERT INTO schedulecommittedentries VALUES (0,400,2,10000,2147483647,0,20240105)");
                // An occurrence only B committed.
                b.entry(0, 100, 2, 10001, -9, 70, "scheduleCreator=0,scheduleNumber=400");
                b.exec("INSERT INTO schedulecommittedentries VALUES (0,400,2,10001,2147483647,0,20240205)");
            },
            [](const Doc& a) {
                EXPECT_EQ(a.rows("SELECT creator,number,amount FROM entries ORDER BY creator,number"),
                    QStringList({ "2|10000|-9.5", "3|10001|-9" }));
                // B's split line follows its entry to the identity A uses, so it is 2-10000 here
                // and not 3-10000.
                EXPECT_EQ(a.rows("SELECT entryCreator,entryNumber FROM splitlineitems"), QStringList({ "2|10000" }));
                EXPECT_EQ(a.rows("SELECT entryCreator,entryNumber,committedDate FROM schedulecommittedentries ORDER BY "
                                 "committedDate"),
                    QStringList({ "2|10000|20240105", "3|10001|20240205" }));
            },
            false },
    };
    return all;
}

// Runs the scenarios of cases() by index, with the clock held still so that dates written by the
// merge can be compared as constants.
class MergeCasesTest : public MergeFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MergeFixture::SetUp();
        // This day is what the check of synceddocuments expects as 20240301.
        LWClock::setFixedNow(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override
    {
        // The fixed time is set through a static function and would outlast this test, so it is
        // released here for the tests that follow in the same process.
        LWClock::setFixedNow(std::nullopt);
        MergeFixture::TearDown();
    }
};

// Runs one scenario in three stages: B into A with the scenario's own check, the same merge again
// to show that it settles, and, for symmetric scenarios, A into B from untouched copies.
TEST_P(MergeCasesTest, MergedRows)
{
    const MergeCase& c = cases()[GetParam()];
    {
        // The inner blocks end a Doc before its file is copied or merged, so that neither happens
        // while the test still has the database open.
        Doc d(base);
        c.base(d);
    }
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B.db");
    {
        Doc da(a);
        // The lists differ at index 2 alone. They are set before the edits, so records the edits
        // write under creator 2 belong to uuid(2) in A and uuid(3) in B.
        setCreators(da, { 0, 1, 2 });
        c.editA(da);
        Doc db(b);
        setCreators(db, { 0, 1, 3 });
        c.editB(db);
    }
    // A failed ASSERT in an edit returns from that lambda and not from here; without this check
    // the merge would run on half-prepared files.
    if (HasFatalFailure())
        return;
    // The merge rewrites A, so the opposite direction needs copies taken now, with the edits in
    // and nothing merged.
    const QString a0 = dir.filePath("A0.db"), b0 = dir.filePath("B0.db");
    ASSERT_TRUE(QFile::copy(a, a0));
    ASSERT_TRUE(QFile::copy(b, b0));
    const QByteArray sourceBefore = bytes(b);

    // The first path is the file merged into, the second the source.
    ASSERT_EQ(LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(a, b), LGRMergeResult::Completed);
    EXPECT_EQ(bytes(b), sourceBefore); // the source is never written
    QStringList merged;
    {
        Doc da(a);
        c.check(da);
        merged = dataRows(da);
        EXPECT_EQ(da.rows("SELECT documentID,typeof(documentID),syncedDate FROM synceddocuments"),
            QStringList({ "0F5A1E2C-1111-2222-3333-444455556666|text|20240301" }));
        // The run's own indexes are gone again; the document keeps only its own.
        EXPECT_EQ(da.rows("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
            QStringList({ "entriesIdee", "removedEntriesIdee", "scheduleSplitLineItemsEntryIdee",
                "schedulecommittedentriesScheduleIdee", "schedulesIdee", "splitLineItemsEntryIdee" }));
        // B's creator is appended at the next free index, 3, which is why B's 2-n turns into 3-n.
        // This holds even in scenarios where B made no record under it.
        EXPECT_EQ(da.rows("SELECT hex(creator) FROM creators ORDER BY number"),
            QStringList({ uuid(0).toHex().toUpper(), uuid(1).toHex().toUpper(), uuid(2).toHex().toUpper(),
                uuid(3).toHex().toUpper() }));
    }

    // Merging the same source again changes nothing more.
    ASSERT_EQ(LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(a, b), LGRMergeResult::Completed);
    {
        Doc da(a);
        EXPECT_EQ(dataRows(da), merged);
        // The second run must update the existing row for the source document instead of adding
        // another.
        EXPECT_EQ(da.value("SELECT count(*) FROM synceddocuments"), "1");
    }

    if (c.symmetric) {
        ASSERT_EQ(
            LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(b0, a0), LGRMergeResult::Completed);
        // A has been merged twice by now and B0 once, which makes no difference after the check
        // above that repeating changes nothing.
        Doc da(a), db(b0);
        EXPECT_EQ(entriesByUUID(db), entriesByUUID(da));
    }
}

// Range excludes its end, so the parameters run from 0 to the last index. The generator puts the
// scenario's name in place of the bare number in the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, MergeCasesTest, ::testing::Range(0, static_cast<int>(cases().size())),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(cases()[info.param].name); });

} // namespace
