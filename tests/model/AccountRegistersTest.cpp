// Every register read in one pass over the entries: each must get exactly what its own query would read.

#include "AccountTestDatabase.h"

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountRegisters.h"
#include "support/QtPrinters.h"

#include <QStringList>

using namespace accounttest;

namespace {

class AccountRegistersTest : public AccountDatabaseTest {
protected:
    void entry(const char* account, const char* folder, int number)
    {
        exec(QStringLiteral(
            "INSERT INTO entries (accountCreator,accountNumber,folderCreator,folderNumber,creator,number,"
            "entryFlags,amount) VALUES (%1,%2,0,%3,0,1)")
                 .arg(QLatin1String(account), QLatin1String(folder))
                 .arg(number)
                 .toUtf8()
                 .constData());
    }

    // What the register's own query reads (as the account and its folders load without the pass).
    QStringList ownQuery(const UIID& account, const std::optional<UIID>& folder)
    {
        QKStatement select(db(),
            folder ? "SELECT number FROM entries WHERE accountCreator=? AND accountNumber=? AND folderCreator=? AND "
                     "folderNumber=? ORDER BY rowid"
                   : "SELECT number FROM entries WHERE accountCreator=? AND accountNumber=? AND folderCreator=? ORDER "
                     "BY rowid");
        select.bindInt(1, account.creator);
        select.bindInt(2, account.number);
        select.bindInt(3, folder ? folder->creator : QKNullCreator);
        if (folder)
            select.bindInt(4, folder->number);
        QStringList numbers;
        while (select.step() == SQLITE_ROW)
            numbers << select.columnText(0);
        return numbers;
    }

    static QStringList numbers(const LGRAccountRegisters::Entries& entries)
    {
        QStringList numbers;
        for (const auto& entry : entries)
            numbers << QString::number(entry->idee().number);
        return numbers;
    }
};

} // namespace

TEST_F(AccountRegistersTest, EachRegisterGetsWhatItsOwnQueryReadsInTheTablesOrder)
{
    // Interleaved, so that the order within each register shows; and rows no register's query finds: no account, a
    // folder of no identity, an account identity held as text or as a real.
    int n = 0;
    for (int round = 0; round < 3; ++round) {
        entry("0,1", "2147483647,5", ++n); // the account's own (the folder number does not count)
        entry("0,1", "0,7", ++n);
        entry("0,2", "2147483647,0", ++n);
        entry("0,1", "3,7", ++n);
        entry("0,2", "0,7", ++n);
    }
    entry("NULL,1", "2147483647,0", ++n);
    entry("0,1", "NULL,7", ++n);
    entry("'0',1", "2147483647,0", ++n); // stored as the integer 0 by the column's affinity
    entry("0.5,1", "2147483647,0", ++n);
    entry("'x',1", "2147483647,0", ++n);
    entry("4294967296,1", "2147483647,0", ++n);

    std::optional<LGRAccountRegisters> registers = LGRAccountRegisters::read(db());
    ASSERT_TRUE(registers);
    const QList<std::pair<UIID, std::optional<UIID>>> all {
        { LGRMakeIdee(0, 1), std::nullopt }, { LGRMakeIdee(0, 1), LGRMakeIdee(0, 7) },
        { LGRMakeIdee(0, 1), LGRMakeIdee(3, 7) }, { LGRMakeIdee(0, 2), std::nullopt },
        { LGRMakeIdee(0, 2), LGRMakeIdee(0, 7) }, { LGRMakeIdee(0, 2), LGRMakeIdee(0, 8) }, // a folder without entries
        { LGRMakeIdee(9, 9), std::nullopt }, // an account without entries
    };
    for (const auto& [account, folder] : all) {
        SCOPED_TRACE(QStringLiteral("%1-%2 %3")
                         .arg(account.creator)
                         .arg(account.number)
                         .arg(folder ? QStringLiteral("%1-%2").arg(folder->creator).arg(folder->number) : "own")
                         .toStdString());
        const std::optional<LGRAccountRegisters::Entries> read = registers->take(db(), account, folder);
        ASSERT_TRUE(read);
        EXPECT_EQ(numbers(*read), ownQuery(account, folder));
        // A second register of the same identity reads its own, so no entry belongs to two registers.
        EXPECT_FALSE(registers->take(db(), account, folder));
    }
}

TEST_F(AccountRegistersTest, WhereOnePassCannotStandInForTheQueriesTheRegistersReadTheirOwn)
{
    entry("0,1", "2147483647,0", 1);
    entry("0,1", "2147483647,3", 2);

    // The database changes after the pass.
    std::optional<LGRAccountRegisters> registers = LGRAccountRegisters::read(db());
    ASSERT_TRUE(registers);
    entry("0,1", "2147483647,0", 3);
    EXPECT_FALSE(registers->take(db(), LGRMakeIdee(0, 1), std::nullopt));

    // A folder of the placeholder creator would find some of the account's own entries too.
    registers = LGRAccountRegisters::read(db());
    ASSERT_TRUE(registers);
    EXPECT_FALSE(registers->take(db(), LGRMakeIdee(0, 1), LGRMakeIdee(QKNullCreator, 3)));

    // An index that a register's query reads through, in an order of its own: the query still asks for the table's
    // order, so the pass still stands in for it.
    exec("UPDATE entries SET date=number");
    exec("CREATE INDEX byAccountLatestFirst ON entries(accountCreator,accountNumber,folderCreator,date DESC)");
    registers = LGRAccountRegisters::read(db());
    ASSERT_TRUE(registers);
    const std::optional<LGRAccountRegisters::Entries> own = registers->take(db(), LGRMakeIdee(0, 1), std::nullopt);
    ASSERT_TRUE(own);
    EXPECT_EQ(numbers(*own), (QStringList { "1", "2", "3" }));
    EXPECT_EQ(numbers(*own), ownQuery(LGRMakeIdee(0, 1), std::nullopt));
    EXPECT_TRUE(registers->splitLines(db(), LGRAccountRegisters::SplitLinesOf::Entries));
    exec("DROP INDEX byAccountLatestFirst");

    // A split entry whose lines cannot be read: the passes give up quietly, and the register's own read reports it.
    exec("DROP TABLE splitlineitems");
    exec("UPDATE entries SET entryFlags=512 WHERE number=2");
    QKErrors::removeAllErrors();
    registers = LGRAccountRegisters::read(db());
    ASSERT_TRUE(registers);
    EXPECT_FALSE(registers->take(db(), LGRMakeIdee(0, 1), std::nullopt));
    EXPECT_FALSE(registers->splitLines(db(), LGRAccountRegisters::SplitLinesOf::Entries));
    EXPECT_TRUE(registers->splitLines(db(), LGRAccountRegisters::SplitLinesOf::Schedules));
    EXPECT_FALSE(QKErrors::hasActualErrors());
}

// The split lines of entries and of schedules read in one pass: each owner gets what its own query reads, in the same
// order; where one pass cannot stand in for those queries, none is offered.
TEST_F(AccountRegistersTest, EachOwnerGetsTheSplitLinesItsOwnQueryReads)
{
    using SplitLinesOf = LGRAccountRegisters::SplitLinesOf;
    for (const auto& [table, ownersOf] : { std::pair { "splitlineitems", SplitLinesOf::Entries },
             std::pair { "schedulesplitlineitems", SplitLinesOf::Schedules } }) {
        SCOPED_TRACE(table);
        // Interleaved owners, and rows no owner's query finds: identities held as text that is no number, as a real
        // with a fraction, beyond 32 bits, or NULL.
        const char* owners[] = { "0,1", "0,2", "'0',3", "1.0,1", "0.5,1", "'x',1", "4294967296,1", "NULL,1" };
        int n = 0;
        for (int round = 0; round < 3; ++round)
            for (const char* owner : owners)
                exec(QStringLiteral("INSERT INTO %1 (entryCreator,entryNumber,description,amount) VALUES (%2,'%3',%3)")
                         .arg(QLatin1String(table), QLatin1String(owner))
                         .arg(++n)
                         .toUtf8()
                         .constData());
        // Each owner gets what its own query reads, in the table's order.
        const QLatin1String tableName(table); // clang 14 refuses a lambda that captures a structured binding
        const auto expectOwnQueries = [&](const LGRSplitLineRows& lines) {
            for (const UIID& owner : { LGRMakeIdee(0, 1), LGRMakeIdee(0, 2), LGRMakeIdee(0, 3), LGRMakeIdee(1, 1),
                     LGRMakeIdee(0, 4), LGRMakeIdee(0, 0) }) {
                QStringList read;
                for (const QVariantMap& line : lines.linesOf(owner))
                    read << line.value(QStringLiteral("description")).toString() + "="
                            + QString::number(line.value(QStringLiteral("amount")).toDouble());
                QKStatement select(db(),
                    QStringLiteral(
                        "SELECT description,amount FROM %1 WHERE entryCreator=? AND entryNumber=? ORDER BY rowid")
                        .arg(tableName)
                        .toUtf8()
                        .constData());
                select.bindInt(1, owner.creator);
                select.bindInt(2, owner.number);
                QStringList own;
                while (select.step() == SQLITE_ROW)
                    own << select.columnText(0) + "=" + QString::number(select.columnDouble(1));
                EXPECT_EQ(read, own) << owner.creator << "-" << owner.number;
            }
        };
        std::optional<LGRAccountRegisters> registers = LGRAccountRegisters::read(db());
        ASSERT_TRUE(registers);
        const LGRSplitLineRows* lines = registers->splitLines(db(), ownersOf);
        ASSERT_TRUE(lines);
        expectOwnQueries(*lines);

        // An index that the owners' queries read through, in an order of its own: the pass still stands in.
        exec(QStringLiteral("CREATE INDEX byOwnerLargestFirst ON %1(entryCreator,entryNumber,amount DESC)")
                 .arg(QLatin1String(table))
                 .toUtf8()
                 .constData());
        registers = LGRAccountRegisters::read(db());
        ASSERT_TRUE(registers);
        lines = registers->splitLines(db(), ownersOf);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->linesOf(LGRMakeIdee(0, 1)).first().value(QStringLiteral("description")).toString(), "1");
        expectOwnQueries(*lines);
        exec("DROP INDEX byOwnerLargestFirst");

        // Changed since the pass: none.
        exec(QStringLiteral("INSERT INTO %1 (entryCreator,entryNumber) VALUES (0,1)")
                 .arg(QLatin1String(table))
                 .toUtf8()
                 .constData());
        EXPECT_FALSE(registers->splitLines(db(), ownersOf));
        // Identity columns that would not compare as integers: none.
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO old; CREATE TABLE %1 (entryCreator,entryNumber integer,"
                            "categoryCreator integer,categoryNumber integer,toFrom text,description text,amount double,"
                            "exchangedAmount double); INSERT INTO %1 SELECT * FROM old; DROP TABLE old")
                 .arg(QLatin1String(table))
                 .toUtf8()
                 .constData());
        registers = LGRAccountRegisters::read(db());
        ASSERT_TRUE(registers);
        EXPECT_FALSE(registers->splitLines(db(), ownersOf));
    }
}
