#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"
#include "support/ConnectionFaults.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRImportIdentificationData.h"
#include "platform/LWClock.h"

#include <functional>

// Writing many entries that were never stored: the insert-only write must leave exactly the rows the looking-up
// write leaves, and all or nothing of them.
namespace documenttest {
namespace {

class EntryBatchWritesTest : public AccountsDocumentTest {
protected:
    void openDocument()
    {
        int result = 0;
        document = open(makePackage(QStringLiteral("Batch")), &result);
        ASSERT_EQ(result, 1);
        account = addAccount(*document, QStringLiteral("Checking"));
    }

    // Plain entries, imported ones and split ones, with every kind of value the row holds.
    LGREntryList makeEntries()
    {
        LGREntryList entries;
        for (int i = 0; i < 6; ++i) {
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(document->nextIdee());
            entry->setDate(20260101 + i);
            entry->setIsDebit(true);
            entry->setDescription(QStringLiteral("Entry %1").arg(i));
            entry->setToFrom(QStringLiteral("Payee %1").arg(i));
            entry->setNotes(i == 2 ? QStringLiteral("a note") : QString());
            entry->setCheckNumber(100 + i);
            entry->setCategory(LGRMakeIdee(7, 40 + i));
            if (i % 2 == 0) {
                entry->addSplitLineItemWithCategoryDescriptionToFromAmount(
                    LGRMakeIdee(7, 1), QStringLiteral("Part one"), QStringLiteral("Shop"), -12.34);
                entry->addSplitLineItemWithCategoryDescriptionToFromAmount(
                    LGRMakeIdee(7, 2), QStringLiteral("Part two %1").arg(i), QString(), -5.66);
                entry->setAmount(entry->splitTotal());
            } else {
                entry->setAmount(-(i * 10.25));
            }
            if (i >= 3) {
                LGRImportIdentificationData data;
                data.setVersion(1001);
                data.setImportedDate(20260301);
                data.setOriginalDate(entry->date());
                data.setOriginalAmount(entry->amount());
                data.setOriginalDataHash(QByteArray(20, char('a' + i)));
                entry->setImportIdentificationData(&data);
            }
            entry->setCreatedDate(800000000.0 + i);
            entry->setModifiedDates(800000000.5 + i);
            account->addNewEntry(entry);
            entries.append(entry);
        }
        return entries;
    }

    // Every column of every row, in row order.
    static QStringList rows(sqlite3* db, const char* table)
    {
        return lwtest::queryRows(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table).toUtf8().constData());
    }

    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> account;
};

TEST_F(EntryBatchWritesTest, NewEntriesAreStoredAsTheLookingUpWriteStoresThem)
{
    openDocument();
    const LGREntryList entries = makeEntries();
    sqlite3* db = document->database();

    // Both writes run on the same database from the same state: the first is rolled back before the second.
    ASSERT_EQ(sqlite3_exec(db, "SAVEPOINT comparing", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(document->writeEntriesToSQLite3(entries, db));
    const QStringList entryRows = rows(db, "entries");
    const QStringList lineRows = rows(db, "splitlineitems");
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK TO comparing; RELEASE comparing", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(rows(db, "entries").isEmpty());

    ASSERT_TRUE(document->writeNewEntriesToSQLite3(entries, db));
    EXPECT_EQ(entryRows.size(), 6);
    EXPECT_EQ(lineRows.size(), 6);
    EXPECT_EQ(rows(db, "entries"), entryRows);
    EXPECT_EQ(rows(db, "splitlineitems"), lineRows);
    EXPECT_TRUE(document->writeNewEntriesToSQLite3({}, db));
}

// A split line refused halfway through the batch (after earlier entries and lines went in) takes the whole batch
// back out and reports the failure; the same batch goes in once nothing refuses it.
TEST_F(EntryBatchWritesTest, AFailureMidwayLeavesNothingOfTheBatch)
{
    lwtest::TemporaryTriggerOnOpenedConnections refuse(
        QStringLiteral("CREATE TEMP TRIGGER refuseLine BEFORE INSERT ON main.splitlineitems "
                       "WHEN NEW.description = 'Part two 4' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    openDocument();
    const LGREntryList entries = makeEntries();
    sqlite3* db = document->database();
    for (const bool newOnly : { true, false }) {
        SCOPED_TRACE(newOnly ? "insert only" : "looking up");
        QKErrors::removeAllErrors();
        EXPECT_FALSE(newOnly ? document->writeNewEntriesToSQLite3(entries, db)
                             : document->writeEntriesToSQLite3(entries, db));
        EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_TRUE(rows(db, "entries").isEmpty());
        EXPECT_TRUE(rows(db, "splitlineitems").isEmpty());
    }
    // Without the refused line everything goes in.
    entries[4]->removeSplitLineItemAtIndex(1);
    EXPECT_TRUE(document->writeNewEntriesToSQLite3(entries, db));
    EXPECT_EQ(rows(db, "entries").size(), 6);
    EXPECT_EQ(rows(db, "splitlineitems").size(), 5);
}

// Each row names the folder the account says holds its entry, the first one where two folders hold it, for every
// writer of a batch.
TEST_F(EntryBatchWritesTest, RowsNameTheFolderHoldingTheirEntry)
{
    openDocument();
    const LGREntryList entries = makeEntries();
    const auto folder = [&](const QString& name, const LGREntryList& held) {
        auto made = std::make_shared<LGRAccountFolder>();
        made->setIdee(document->nextIdee());
        made->setName(name);
        made->setEntries(held);
        account->addFolder(made);
        return made;
    };
    const auto bills = folder(QStringLiteral("Bills"), { entries[1], entries[2] });
    folder(QStringLiteral("Also"), { entries[2], entries[4] });
    sqlite3* db = document->database();
    const auto folders = [&] {
        QStringList stored;
        QKStatement select(db, "SELECT folderCreator, folderNumber FROM entries ORDER BY date");
        while (select.step() == SQLITE_ROW)
            stored.append(QStringLiteral("%1/%2").arg(sqlite3_column_int(select.get(), 0)).arg(sqlite3_column_int(select.get(), 1)));
        return stored;
    };
    QStringList expected;
    for (const auto& entry : entries) {
        const auto holder = account->folderWithEntry(entry.get());
        const UIID idee = holder ? holder->idee() : LGRMakeIdee(QKNullCreator, 0);
        expected.append(QStringLiteral("%1/%2").arg(idee.creator).arg(idee.number));
    }
    ASSERT_EQ(account->folderWithEntry(entries[2].get()), bills);
    ASSERT_TRUE(document->writeNewEntriesToSQLite3(entries, db));
    EXPECT_EQ(folders(), expected);
    // Moved to another folder and written again by the updating writers.
    bills->entries().removeAll(entries[2]);
    expected[2] = expected[4];
    ASSERT_TRUE(document->updateEntriesSQLite3(entries, db));
    EXPECT_EQ(folders(), expected);
    ASSERT_TRUE(document->writeEntriesToSQLite3(entries, db));
    EXPECT_EQ(folders(), expected);
}

// The updating writers leave a split entry's stored lines in place when they hold what its lines are written with,
// and rewrite them on any difference: a changed value, a line more or fewer, a stored NULL where the text written
// is empty.
TEST_F(EntryBatchWritesTest, SplitLinesAreRewrittenExactlyWhenTheyDiffer)
{
    openDocument();
    sqlite3* db = document->database();
    const auto change = [](LGRAccountEntry& entry, int line) { return entry.splitLineItems().at(line); };
    const struct {
        const char* label;
        std::function<void(LGRAccountEntry&)> apply;
        const char* storedChange;
        bool rewritten;
    } cases[] = {
        { "nothing changed", [](LGRAccountEntry&) {}, nullptr, false },
        { "a description", [&](LGRAccountEntry& e) { change(e, 1)->setDescription(QStringLiteral("Other")); },
            nullptr, true },
        { "a to or from", [&](LGRAccountEntry& e) { change(e, 0)->setToFrom(QStringLiteral("Market")); }, nullptr,
            true },
        { "an amount", [&](LGRAccountEntry& e) { change(e, 1)->setAmount(-5.67); }, nullptr, true },
        { "an exchanged amount", [&](LGRAccountEntry& e) { change(e, 0)->setExchangedAmount(-20.5); }, nullptr,
            true },
        { "a category", [&](LGRAccountEntry& e) { change(e, 1)->setCategory(LGRMakeIdee(7, 99)); }, nullptr, true },
        { "a line fewer", [](LGRAccountEntry& e) { e.removeSplitLineItemAtIndex(1); }, nullptr, true },
        { "a line more",
            [](LGRAccountEntry& e) {
                e.addSplitLineItemWithCategoryDescriptionToFromAmount(
                    LGRMakeIdee(7, 3), QStringLiteral("Part three"), QString(), -1.0);
            },
            nullptr, true },
        { "a stored NULL for the empty text", [](LGRAccountEntry&) {}, "UPDATE splitlineitems SET toFrom=NULL WHERE toFrom=''",
            true },
        { "a stored line too many", [](LGRAccountEntry&) {},
            "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
            "amount,exchangedAmount) SELECT entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
            "amount,exchangedAmount FROM splitlineitems",
            true },
    };
    // Each line's values as stored (with each value's kind), for one entry in row order; or the lines' rowids.
    const auto stored = [db](const LGRAccountEntry& entry, const char* what) {
        const QByteArray sql = QByteArray("SELECT ") + what + " FROM splitlineitems WHERE entryCreator="
            + QByteArray::number(entry.idee().creator) + " AND entryNumber=" + QByteArray::number(entry.idee().number)
            + " ORDER BY rowid";
        return lwtest::queryRows(db, sql.constData());
    };
    const char* values = "categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount";
    for (const bool update : { true, false }) {
        SCOPED_TRACE(update ? "updateEntriesSQLite3" : "writeEntriesToSQLite3");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            ASSERT_EQ(sqlite3_exec(db, "DELETE FROM entries; DELETE FROM splitlineitems", nullptr, nullptr, nullptr),
                SQLITE_OK);
            const LGREntryList entries = makeEntries();
            ASSERT_TRUE(document->writeNewEntriesToSQLite3(entries, db));
            if (c.storedChange) {
                ASSERT_EQ(sqlite3_exec(db, c.storedChange, nullptr, nullptr, nullptr), SQLITE_OK);
            }
            LGRAccountEntry& split = *entries[2];
            ASSERT_TRUE(split.isSplit());
            c.apply(split);
            // What every entry's lines hold once rewritten whole, as the entry's own writer rewrites them.
            ASSERT_EQ(sqlite3_exec(db, "SAVEPOINT whole", nullptr, nullptr, nullptr), SQLITE_OK);
            QList<QStringList> rewritten;
            for (const auto& entry : entries) {
                ASSERT_TRUE(entry->writeSplitLineItemsToSQLite3(db));
                rewritten.append(stored(*entry, values));
            }
            ASSERT_EQ(sqlite3_exec(db, "ROLLBACK TO whole; RELEASE whole", nullptr, nullptr, nullptr), SQLITE_OK);

            const QStringList rowidsBefore = stored(split, "rowid");
            ASSERT_TRUE(update ? document->updateEntriesSQLite3(entries, db)
                               : document->writeEntriesToSQLite3(entries, db));
            for (qsizetype i = 0; i < entries.size(); ++i)
                EXPECT_EQ(stored(*entries[i], values), rewritten[i]) << "entry " << i;
            EXPECT_EQ(stored(split, "rowid") != rowidsBefore, c.rewritten);
        }
    }
}

} // namespace
// A large batch of updates reaches its rows through the tables' identity indexes, or, in a document without them,
// locates them first in one pass over each table. Either way it must leave exactly the rows that the same updates
// written a few at a time leave (lines replaced, an entry listed twice written twice), and refuse a batch holding an
// entry that has no row.
TEST_F(EntryBatchWritesTest, ALargeUpdateLeavesTheRowsSmallUpdatesLeave)
{
    LWClock::setFixedNow(QDateTime(QDate(2026, 5, 1), QTime(12, 0)));
    const struct {
        const char* label;
        bool manyMoreRows;
        bool indexed;
    } tables[] = {
        { "a table of the batch's size", false, true },
        { "a table of many more rows", true, true },
        { "tables without their identity indexes", false, false },
    };
    for (const auto& [label, manyMoreRows, indexed] : tables) {
        SCOPED_TRACE(label);
        openDocument();
        LGREntryList entries;
        for (int round = 0; round < 15; ++round)
            entries += makeEntries();
        sqlite3* db = document->database();
        ASSERT_TRUE(document->writeNewEntriesToSQLite3(entries, db));
        if (!indexed) {
            ASSERT_EQ(sqlite3_exec(db, "DROP INDEX entriesIdee; DROP INDEX splitLineItemsEntryIdee", nullptr, nullptr,
                          nullptr),
                SQLITE_OK);
        }
        if (manyMoreRows) {
            ASSERT_EQ(sqlite3_exec(db,
                          "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,entryFlags) WITH "
                          "RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<5000) SELECT 0,1,99,x,1,512 "
                          "FROM n; INSERT INTO splitlineitems (entryCreator,entryNumber,amount) SELECT creator,number,"
                          "1 FROM entries WHERE creator=99",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            entries[i]->setDescription(QStringLiteral("Changed %1").arg(i));
            if (entries[i]->isSplit() && i % 4 == 0)
                entries[i]->removeSplitLineItemAtIndex(0);
        }
        LGREntryList batch = entries;
        batch.append(entries[2]);
        entries[2]->setNotes(QStringLiteral("twice"));
        ASSERT_GE(batch.size(), 64);

        ASSERT_EQ(sqlite3_exec(db, "SAVEPOINT comparing", nullptr, nullptr, nullptr), SQLITE_OK);
        for (qsizetype start = 0; start < batch.size(); start += 10)
            ASSERT_TRUE(document->updateEntriesSQLite3(batch.mid(start, 10), db));
        const QStringList entryRows = rows(db, "entries");
        const QStringList lineRows = rows(db, "splitlineitems");
        ASSERT_EQ(sqlite3_exec(db, "ROLLBACK TO comparing; RELEASE comparing", nullptr, nullptr, nullptr), SQLITE_OK);

        ASSERT_TRUE(document->updateEntriesSQLite3(batch, db));
        EXPECT_EQ(rows(db, "entries"), entryRows);
        EXPECT_EQ(rows(db, "splitlineitems"), lineRows);

        // An entry never stored fails the whole batch, which leaves the rows as they were.
        auto stranger = LGRAccountEntry::entry();
        stranger->setIdee(document->nextIdee());
        batch.append(stranger);
        entries[0]->setDescription(QStringLiteral("Not stored"));
        QKErrors::removeAllErrors();
        EXPECT_FALSE(document->updateEntriesSQLite3(batch, db));
        EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_EQ(rows(db, "entries"), entryRows);
        EXPECT_EQ(rows(db, "splitlineitems"), lineRows);
    }
    LWClock::setFixedNow(std::nullopt);
}

} // namespace documenttest
