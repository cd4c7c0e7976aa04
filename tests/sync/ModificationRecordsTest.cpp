/*
 * Checks how per-client modification stamps are read, compared and written, and how the newest
 * change date in a document is found. The tests work on the fixture's base document or on copies
 * of it, planting stamps with plain SQL and then calling the functions under test. Comparison is
 * tried both on stamp lists in memory and on database files.
 */
#include "MergeTestSupport.h"

#include "sync/LGRModificationRecords.h"

using namespace mergetest;
namespace M = LGRModificationRecords;

namespace {

class ModificationRecordsTest : public MergeFixture { };

// Wraps a braced list in a call, since the commas of a bare one would split the macro arguments of
// EXPECT_EQ.
LGRModificationData data(std::initializer_list<LGRModificationRecord> records)
{
    return LGRModificationData(records);
}

TEST_F(ModificationRecordsTest, LatestStampPerClient)
{
    Doc d(base);
    // The newest stamp of A sits between two older ones, so taking the first or last row would
    // fail. The row without a client is left out, although its 9 is the highest date.
    d.exec("INSERT INTO modifications VALUES ('A',5.0),('A',7.5),('B',1.0),('A',6.0),(NULL,9)");
    EXPECT_EQ(M::loadModificationDataFromDatabase(d.db()), data({ { "A", 7.5 }, { "B", 1.0 } }));
    EXPECT_EQ(M::loadModificationDataFromDatabaseAtPath(base), data({ { "A", 7.5 }, { "B", 1.0 } }));
    // A missing table gives no value at all, which differs from an empty list of stamps.
    d.exec("DROP TABLE modifications");
    EXPECT_FALSE(M::loadModificationDataFromDatabase(d.db()).has_value());
}

TEST_F(ModificationRecordsTest, NecessityBits)
{
    struct Case {
        LGRModificationData working, sync;
        int bits;
    };
    // Stamps are matched by client, whatever their order. A newer stamp on one side sets that
    // side's bit, and a client known only to the sync side sets the sync bit. With A at 5 against
    // 6 and B at 5 against 4, each side is newer once, so both bits are set and the result is 3.
    const QList<Case> cases {
        { data({ { "A", 5 }, { "B", 6 } }), data({ { "B", 6 }, { "A", 5 } }), 0 },
        { data({ { "A", 5 } }), data({}), 0 }, // a client only the working side knows sets nothing
        { data({ { "A", 5 } }), data({ { "A", 4 } }), M::WorkingDatabaseModified },
        { data({ { "A", 5 } }), data({ { "A", 6 } }), M::SyncDatabaseModified },
        { data({ { "A", 5 } }), data({ { "N", 1 }, { "M", 1 } }), M::SyncDatabaseModified },
        { data({ { "A", 5 }, { "B", 5 } }), data({ { "A", 6 }, { "B", 4 } }), 3 },
        { data({ { "a", 5 } }), data({ { "A", 5 } }), M::SyncDatabaseModified }, // clients compare case-sensitively
        { data({}), data({ { "A", 1 } }), M::SyncDatabaseModified },
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::syncIsNecessaryBetweenModificationData(c.working, c.sync), c.bits);
}

TEST_F(ModificationRecordsTest, NecessityBetweenFiles)
{
    const QString a = copyOfBase("A.db"), b = copyOfBase("B.db");
    // The temporary Doc closes at the end of the statement, so the edit is on disk and the file is
    // closed before the comparison opens it.
    Doc(a).exec("INSERT INTO modifications VALUES ('one',10)");
    Doc(b).exec("INSERT INTO modifications VALUES ('one',10)");
    EXPECT_EQ(M::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(a, b), 0);
    Doc(b).exec("UPDATE modifications SET modifiedDate=11");
    EXPECT_EQ(M::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(a, b), M::SyncDatabaseModified);
    Doc da(a);
    EXPECT_EQ(M::syncIsNecessaryWithDatabaseAtPath(da.db(), b), M::SyncDatabaseModified);
    // An unreadable sync side asks for no merge.
    EXPECT_EQ(M::syncIsNecessaryWithDatabaseAtPath(da.db(), dir.filePath("missing.db")), 0);
}

// The stamp replaces this installation's rows in any letter case and nobody else's, whatever the identifier holds.
TEST_F(ModificationRecordsTest, WritingTheStamp)
{
    Doc d(base);
    d.exec("INSERT INTO modifications VALUES ('abc%',1),('ABC%',2),('abcd',3),('x',4)");
    // A date of 0 succeeds but writes nothing, so the four rows stay.
    EXPECT_TRUE(M::writeModificationDataToSQLite3(d.db(), "abc%", 0));
    EXPECT_EQ(d.value("SELECT count(*) FROM modifications"), "4");
    // Both spellings of "abc%" give way to one new row, leaving three. "abcd" survives because the
    // percent sign is compared as a plain character, not as a LIKE wildcard.
    EXPECT_TRUE(M::writeModificationDataToSQLite3(d.db(), "abc%", 123.25));
    EXPECT_EQ(d.rows("SELECT clientID,modifiedDate FROM modifications ORDER BY clientID"),
        QStringList({ "abc%|123.25", "abcd|3", "x|4" }));
    d.exec("DROP TABLE modifications");
    // With no table to write to, the call returns false and also leaves an error behind, which
    // TearDown clears.
    EXPECT_FALSE(M::writeModificationDataToSQLite3(d.db(), "abc%", 124));
    EXPECT_TRUE(QKErrors::hasActualErrors());
}

TEST_F(ModificationRecordsTest, LastModifiedDateScan)
{
    Doc d(base);
    EXPECT_EQ(M::databaseLastModifiedDate(d.db()), 10); // the base account and currency
    // Removal dates count as well: the removed entry's 99.5 beats the 10 of the live rows.
    d.tombstone("entries", 0, 1, 99.5);
    EXPECT_EQ(M::databaseLastModifiedDate(d.db()), 99.5);
}

} // namespace
