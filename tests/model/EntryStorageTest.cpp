/*
 * Checks how entries and entry types are stored in and read from a real document database. Entries
 * are written through the fixture's connection and read back through a second, read-only one, so
 * the checks see committed data rather than the writer's own state. Triggers that raise ABORT make
 * single steps of a write or removal fail, and the tests then require the earlier rows to be
 * intact and no transaction left open. Rows inserted by hand cover flags and NULL texts that the
 * entry setters are not used to produce here.
 */
#include "RecordsTestDatabase.h"

#include "foundation/QKErrorController.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"

namespace {

using recordstest::RecordsDatabaseTest;

class EntryStorage : public RecordsDatabaseTest {
protected:
    // No amount is set on purpose: the two lines give it, -20.00 + -5.25 = -25.25. Tests that
    // change or drop a line rely on this sum. Each call builds a new object with the same identity
    // 10001, so a second entry in one test needs its own idee before it is written.
    std::shared_ptr<LGRAccountEntry> splitEntry()
    {
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(LGRMakeIdee(0, 10001));
        entry->setDate(20200801);
        entry->setIsDebit(true);
        entry->setDescription("Groceries");
        entry->setToFrom("Market");
        entry->setNotes("weekly");
        entry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 2001), "Food", "Stall", -20.0);
        entry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRMakeIdee(0, 2002), "Soap", "", -5.25);
        return entry;
    }

    // Reads every entry row through a connection of its own, as the next opening of the document would.
    QList<std::shared_ptr<LGRAccountEntry>> entriesFromSecondConnection()
    {
        QList<std::shared_ptr<LGRAccountEntry>> entries;
        // The inner block ends the statement's life before the close, because sqlite3_close
        // refuses a connection that still has unfinalized statements.
        sqlite3* other = openSecondConnection();
        {
            QKStatement select(other, QByteArray("SELECT ") + LGRAccountEntry::entryColumnList(true) + " FROM entries");
            while (select.step() == SQLITE_ROW)
                entries.append(LGRAccountEntry::entryWithSQLite3(select));
        }
        sqlite3_close(other);
        return entries;
    }
};

} // namespace

TEST_F(EntryStorage, EntryRoundTripsThroughAFreshConnectionAndRewritesInPlace)
{
    auto entry = splitEntry();
    entry->setIsCheck(true);
    entry->setCheckNumber(311);
    entry->setIsLinked(true);
    entry->setLinkedEntry(LGRMakeIdee(0, 10002));
    entry->setLinkedAccount(LGRMakeIdee(0, 9));
    entry->setLinkedExchangedAmount(-27.5);
    entry->setCheckAddress(LGRMakeIdee(0, 77));
    LGRImportIdentificationData data;
    data.setVersion(LGRImportIdentificationData::OFXVersion);
    data.setImportedDate(20200805);
    data.setOriginalDate(20200731);
    data.setOriginalAmount(-25.25);
    data.setOriginalDataHash(QByteArray::fromHex("00ff10"));
    entry->setImportIdentificationData(&data);

    ASSERT_TRUE(entry->writeToSQLite3(db));
    entry->setDescription("Groceries and soap");
    // Dropping the second line leaves Food alone, so the rewrite must delete the stored Soap row
    // as well as change the entry row. The amount read back below is therefore -20.0 and no longer
    // -25.25.
    entry->removeSplitLineItemAtIndex(1);
    ASSERT_TRUE(entry->writeToSQLite3(db));

    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM splitlineitems"), 1);
    const auto read = entriesFromSecondConnection();
    ASSERT_EQ(read.size(), 1);
    ASSERT_TRUE(read.first());
    // Comparing the dictionaries covers the link, check and identification fields in one go,
    // including the raw hash bytes with their leading zero byte.
    EXPECT_EQ(read.first()->asDictionary(), entry->asDictionary());
    EXPECT_EQ(read.first()->amount(), -20.0);

    // Without identification data the five columns read back as none.
    auto plain = LGRAccountEntry::entry();
    plain->setIdee(LGRMakeIdee(0, 10003));
    ASSERT_TRUE(plain->writeToSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries WHERE importIdentificationDataVersion=0 AND "
                                        "importIdentificationDataOriginalDataHash IS NULL AND number=10003"),
        1);
    EXPECT_FALSE(entriesFromSecondConnection().last()->importIdentificationData());
}

TEST_F(EntryStorage, RewriteWithAFailingSplitLineLeavesTheDatabaseAsBefore)
{
    auto entry = splitEntry();
    ASSERT_TRUE(entry->writeToSQLite3(db));
    // Only a line described as 'bad' is refused, so the stored lines can be rewritten and the
    // write fails on the added one.
    exec("CREATE TRIGGER refuseSplit BEFORE INSERT ON splitlineitems WHEN NEW.description = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused split line'); END;");

    entry->setDescription("Changed");
    entry->setAmount(-1.0);
    entry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "bad", "", -1.0);
    EXPECT_FALSE(entry->writeToSQLite3(db));
    EXPECT_TRUE(QKErrors::containsErrorNamed("unableToStepDatabaseStatement"));
    // Autocommit is back to 1 only when no transaction is open; one left open would hold up or
    // swallow later writes on this connection.
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);

    const auto read = entriesFromSecondConnection();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first()->description(), "Groceries");
    EXPECT_EQ(read.first()->splitLineItems().size(), 2);
    // The old sum of the two lines is still there: neither the -1.0 set on the entry nor the
    // refused line has reached the file.
    EXPECT_EQ(read.first()->amount(), -25.25);
}

TEST_F(EntryStorage, RowsAreReadByTheirSplitBitAndNullTexts)
{
    // Split rows of an entry whose flags lack the split bit are not its lines; a NULL text reads as empty.
    exec("INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
         "description,toFrom,notes) VALUES (0,1,0,500,20200101,3.0,-1,2,NULL,'Payer',NULL);"
         "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
         "description) VALUES (0,1,0,501,20200101,0,-1,514,'split');"
         "INSERT INTO splitlineitems VALUES (0,500,0,1,'a','b',1.0,1.0);"
         "INSERT INTO splitlineitems VALUES (0,501,0,1,NULL,'x',10.0,10.0);"
         "INSERT INTO splitlineitems VALUES (0,501,0,2,'y',NULL,5.25,5.25);");
    const auto read = entriesFromSecondConnection();
    ASSERT_EQ(read.size(), 2);
    // Flags 514 are 512 + 2, and 512 is the split bit that the first row lacks. Entry 500 thus
    // keeps its stored 3.0 and ignores its row of 1.0, while entry 501 ignores its stored 0 and
    // adds up 10.0 + 5.25 = 15.25.
    EXPECT_TRUE(read[0]->splitLineItems().isEmpty());
    EXPECT_EQ(read[0]->amount(), 3.0);
    EXPECT_TRUE(read[0]->description().isEmpty() && !read[0]->description().isNull());
    ASSERT_EQ(read[1]->splitLineItems().size(), 2);
    EXPECT_EQ(read[1]->amount(), 15.25);
    EXPECT_EQ(read[1]->asDictionary().value("amount").toDouble(), 15.25);
    // In the split rows the payee comes before the description: the fifth value is toFrom. The
    // first line has NULL there and reads as empty, the second has 'y'.
    EXPECT_EQ(read[1]->splitLineItems()[0]->toFrom(), "");
    EXPECT_EQ(read[1]->splitLineItems()[1]->toFrom(), "y");
}

TEST_F(EntryStorage, TouchingStoresOnlyTheStampOrWritesTheWholeEntryAndAnswersForIt)
{
    auto entry = splitEntry();
    // A stamp of 100.0 lies far in the past, so the current time put in by touching is sure to be
    // greater.
    entry->setModifiedDates(100.0);
    ASSERT_TRUE(entry->updateModifiedDateWithSQLite3(db)); // no row yet: the whole entry
    EXPECT_GT(entry->modifiedDate(), 100.0);
    // Touching moves the general stamp but leaves the user's own one alone.
    EXPECT_EQ(entry->userModifiedDate(), 100.0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM splitlineitems"), 2);

    entry->setDescription("not stored by touching");
    ASSERT_TRUE(entry->updateModifiedDateWithSQLite3(db));
    // The row exists now, so the touch updates the stamp in place and the changed description
    // stays in memory only.
    EXPECT_EQ(entriesFromSecondConnection().first()->description(), "Groceries");
    EXPECT_EQ(entriesFromSecondConnection().first()->modifiedDate(), entry->modifiedDate());

    // The fallback's failure is the touch's failure.
    exec("CREATE TRIGGER refuseEntry BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'refused entry'); END;");
    // This entry has no row, so touching it falls back to a full write, which the trigger refuses.
    // The count of 1 below is the first entry.
    auto fresh = splitEntry();
    fresh->setIdee(LGRMakeIdee(0, 10009));
    EXPECT_FALSE(fresh->updateModifiedDateWithSQLite3(db));
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries"), 1);
}

TEST_F(EntryStorage, RemovalDeletesRowAndLinesWritesOneTombstoneAndFailsWhole)
{
    auto entry = splitEntry();
    // The partner is a bystander whose row has to survive the removal of the other entry.
    auto partner = LGRAccountEntry::entry();
    partner->setIdee(LGRMakeIdee(0, 10002));
    ASSERT_TRUE(entry->writeToSQLite3(db));
    ASSERT_TRUE(partner->writeToSQLite3(db));

    // Refusing the tombstone makes the removal fail after its other work may have been done. Both
    // entry rows and both lines must then still be there, or an entry would vanish without a
    // record of its removal.
    exec("CREATE TRIGGER refuseTombstone BEFORE INSERT ON removedentries BEGIN SELECT RAISE(ABORT, 'full'); END;");
    EXPECT_FALSE(entry->removeFromSQLite3(db));
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries"), 2);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM splitlineitems"), 2);

    exec("DROP TRIGGER refuseTombstone");
    QKErrors::removeAllErrors();
    ASSERT_TRUE(entry->removeFromSQLite3(db));
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM entries"), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM splitlineitems"), 0);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM removedentries WHERE creator=0 AND number=10001"), 1);
    // A null connection is answered with false rather than a crash.
    EXPECT_FALSE(entry->writeToSQLite3(nullptr));
    EXPECT_FALSE(entry->removeFromSQLite3(nullptr));
}

TEST_F(EntryStorage, TypeRowsReadIntoTypes)
{
    exec("INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
         "VALUES (0,1,'Check',0,2010,1,0,12.5),(0,1,NULL,0,2011,0,1,13.0)");
    sqlite3* other = openSecondConnection();
    QList<std::shared_ptr<LGRAccountEntryType>> types;
    {
        // The order by number fixes which type is at which index: 2010 first, then 2011. Each row
        // goes through a dictionary on its way to a type, so this checks both conversions, and the
        // NULL name must arrive as an empty string.
        QKStatement select(
            other, QByteArray("SELECT ") + LGRAccountEntryType::typeColumnList() + " FROM types ORDER BY number");
        while (select.step() == SQLITE_ROW)
            types.append(LGRAccountEntryType::entryTypeWithDictionary(
                LGRAccountEntryType::SQLite3ToEntryTypeDictionary(select)));
    }
    sqlite3_close(other);
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0]->name(), "Check");
    EXPECT_TRUE(types[0]->isCheck());
    EXPECT_FALSE(types[0]->isDeposit());
    EXPECT_EQ(types[0]->idee(), LGRMakeIdee(0, 2010));
    EXPECT_EQ(types[0]->modifiedDate(), 12.5);
    EXPECT_EQ(types[1]->name(), "");
    EXPECT_TRUE(types[1]->isDeposit());
    EXPECT_EQ(types[0]->copy()->asDictionary(), types[0]->asDictionary());
}

TEST_F(EntryStorage, ASplitLineDeleteThatFailsFailsTheRewriteInsteadOfDoublingTheLines)
{
    auto entry = splitEntry();
    ASSERT_TRUE(entry->writeToSQLite3(db));
    // If the failed delete were ignored, the two lines would be inserted again beside the old
    // ones. The write has to fail as a whole instead, which keeps two lines and the old
    // description.
    exec("CREATE TRIGGER keepSplits BEFORE DELETE ON splitlineitems BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    entry->setDescription("Changed");
    EXPECT_FALSE(entry->writeToSQLite3(db));
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    EXPECT_EQ(countFromSecondConnection("SELECT count(*) FROM splitlineitems"), 2);
    EXPECT_EQ(entriesFromSecondConnection().first()->description(), "Groceries");
}
