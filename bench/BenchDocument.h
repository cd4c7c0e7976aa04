#pragma once

// The document every benchmark measures, as people keep one: accounts in several currencies, each with two folders
// and schedules (a third of them split in three lines, with committed occurrences), a tree of categories, and
// entries of which a tenth are split in three lines and a fifth are filed in folders. Written straight into a
// database that already has the document's tables, in one transaction, so that making 100,000 entries takes a second.

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <sqlite3.h>

namespace benchdocument {

struct Shape {
    int entries = 100000;
    int accounts = 20;
    int schedulesPerAccount = 12;
    // The identity creator of every record made; a copy that registered its own creator makes records of it.
    int creator = 0;
};

// The currencies the accounts cycle through, with rates that are not 1.
inline constexpr const char* currencyCodes[] = { "USD", "EUR", "GBP", "CHF" };
inline constexpr double currencyRates[] = { 1.0, 1.08, 1.27, 1.12 };
inline constexpr int categoryCount = 25; // five parents of four children each, numbered from 100
inline constexpr int splitLinesPerEntry = 3;

// Identity numbers, so that benchmarks can find what they made.
inline int accountNumber(int account)
{
    return 100 + account;
}
inline int folderNumber(int account, int folder)
{
    return 1000 + account * 10 + folder;
}
inline int entryNumber(int entry)
{
    return 10000 + entry;
}
inline int scheduleNumber(int account, int schedule)
{
    return 500000 + account * 100 + schedule;
}
inline bool isSplitEntry(int entry)
{
    return entry % 10 == 3;
}

inline void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// A statement the fixture steps many times; any failure stops the benchmark, whose figures would mean nothing.
class Insert {
public:
    Insert(sqlite3* db, const char* sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(db));
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    Insert& integer(int index, int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Insert& real(int index, double value)
    {
        sqlite3_bind_double(m_statement, index, value);
        return *this;
    }
    Insert& text(int index, const QByteArray& value)
    {
        sqlite3_bind_text(m_statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void step()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            qFatal("%s: %s", sqlite3_sql(m_statement), sqlite3_errmsg(m_db));
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// One of the twenty child categories (a parent's number plus 1 to 4): every amount has a category path "Parent:Child".
inline int categoryNumber(int index)
{
    return 100 + index % 5 * 5 + 1 + index / 5 % 4;
}

// A date from 2015 through 2025, spread over the entries.
inline int dateOf(int entry)
{
    return (2015 + entry % 11) * 10000 + (1 + entry / 11 % 12) * 100 + 1 + entry % 28;
}

// Amounts in whole cents; debits below zero.
inline double amountOf(int seed)
{
    return (seed % 7 == 0 ? 1.0 : -1.0) * (1 + seed % 4999) / 100.0 * 7;
}

// The shared records: currencies, categories, accounts, their folders and schedules. Run once per document.
inline void fillRecords(sqlite3* db, const Shape& shape)
{
    Insert currency(db,
        "INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,decimalSeparator,"
        "rate,lastUpdate,modifiedDate) SELECT ?1,?1,?1,1,',','.',?2,0,1000 WHERE NOT EXISTS "
        "(SELECT 1 FROM currencies WHERE code=?1)");
    for (int c = 0; c < 4; ++c)
        currency.text(1, currencyCodes[c]).real(2, currencyRates[c]).step();

    Insert category(db,
        "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES (?,?,?,1000,?,?)");
    const char* parents[] = { "Home", "Food", "Car", "Leisure", "Income" };
    for (int p = 0; p < 5; ++p) {
        const int parent = 100 + p * 5;
        category.text(1, parents[p]).integer(2, shape.creator).integer(3, parent);
        category.integer(4, 2147483647).integer(5, 0).step();
        for (int c = 1; c < 5; ++c)
            category.text(1, QByteArray(parents[p]) + " " + QByteArray::number(c))
                .integer(2, shape.creator)
                .integer(3, parent + c)
                .integer(4, shape.creator)
                .integer(5, parent)
                .step();
    }

    Insert account(db,
        "INSERT INTO accounts (name,creator,number,currency,modifiedDate,defaultDepositTypeCreator,"
        "defaultDepositTypeNumber,defaultDebitTypeCreator,defaultDebitTypeNumber) VALUES "
        "(?,?,?,?,1000,2147483647,0,2147483647,0)");
    Insert folder(db,
        "INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES (?,?,?,?,?,1000)");
    Insert schedule(db,
        "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
        "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,linkedAccountCreator,"
        "linkedAccountNumber,linkedExchangedAmount,modifiedDate,userModifiedDate,repeatIntervalType,repeatInterval,"
        "customIntervalType,customIntervalQualifier,customIntervalData,repeatUntilType,repeatUntil,"
        "alternateDayStyle) VALUES (?,?,?,?,?,?,-1,?,?,?,2147483647,0,?,?,'',2147483647,0,0,1000,1000,4,1,0,0,0,1,0,"
        "0)");
    Insert scheduleLine(db,
        "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
        "description,amount,exchangedAmount) VALUES (?,?,?,?,'',?,?,0)");
    Insert committed(db,
        "INSERT INTO schedulecommittedentries (scheduleCreator,scheduleNumber,entryCreator,entryNumber,"
        "linkedEntryCreator,linkedEntryNumber,committedDate) VALUES (?,?,2147483647,0,2147483647,0,?)");
    for (int a = 0; a < shape.accounts; ++a) {
        account.text(1, "Account " + QByteArray::number(a))
            .integer(2, shape.creator)
            .integer(3, accountNumber(a))
            .text(4, currencyCodes[a % 4])
            .step();
        for (int f = 0; f < 2; ++f)
            folder.text(1, f == 0 ? "Cleared 2019" : "Tax")
                .integer(2, shape.creator)
                .integer(3, folderNumber(a, f))
                .integer(4, shape.creator)
                .integer(5, accountNumber(a))
                .step();
        for (int s = 0; s < shape.schedulesPerAccount; ++s) {
            const bool split = s % 3 == 0;
            const double lines[] = { -12.5 - s, -30.25, -7.0 };
            const double amount = split ? lines[0] + lines[1] + lines[2] : amountOf(a * 31 + s);
            const int number = scheduleNumber(a, s);
            schedule.integer(1, shape.creator)
                .integer(2, accountNumber(a))
                .integer(3, shape.creator)
                .integer(4, number)
                .integer(5, 20270100 + 1 + s % 28)
                .real(6, amount)
                .integer(7, (amount < 0 ? 0x1 : 0x2) | (split ? 0x200 : 0))
                .integer(8, shape.creator)
                .integer(9, categoryNumber(s))
                .text(10, "Scheduled " + QByteArray::number(s))
                .text(11, "Payee " + QByteArray::number(s))
                .step();
            if (split)
                for (int l = 0; l < splitLinesPerEntry; ++l)
                    scheduleLine.integer(1, shape.creator)
                        .integer(2, number)
                        .integer(3, shape.creator)
                        .integer(4, categoryNumber(s + l + 1))
                        .text(5, "Part " + QByteArray::number(l + 1))
                        .real(6, lines[l])
                        .step();
            for (int month = 1; month <= 12; ++month)
                committed.integer(1, shape.creator).integer(2, number).integer(3, 20260000 + month * 100 + 1).step();
        }
    }
}

// Entries [first, first + count) of the shape: entry i is in account i % accounts; every tenth is split in three
// lines; of the rest, every fifth is filed in one of its account's folders. The entries and their lines are made by
// the given creator (the shape's by default); their accounts, folders and categories are the shape's.
inline void fillEntries(
    sqlite3* db, const Shape& shape, int first, int count, double modifiedDate = 1000, int entryCreator = -1)
{
    if (entryCreator < 0)
        entryCreator = shape.creator;
    Insert entry(db,
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
        "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,"
        "scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,"
        "linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,"
        "checkAddressNumber,createdDate) VALUES (?,?,?,?,?,?,-1,?,?,?,2147483647,0,?,?,'',2147483647,0,2147483647,0,"
        "2147483647,0,0,?,?,?,?,2147483647,0,?)");
    Insert line(db,
        "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
        "amount,exchangedAmount) VALUES (?,?,?,?,?,?,?,0)");
    for (int i = first; i < first + count; ++i) {
        const int a = i % shape.accounts;
        const bool split = isSplitEntry(i);
        double amount = amountOf(i);
        if (split) {
            amount = 0;
            for (int l = 0; l < splitLinesPerEntry; ++l) {
                const double part = -(1 + (i + l) % 2999) / 100.0;
                amount += part;
                line.integer(1, entryCreator)
                    .integer(2, entryNumber(i))
                    .integer(3, shape.creator)
                    .integer(4, categoryNumber(i + l + 1))
                    .text(5, l == 0 ? QByteArray() : "Shop " + QByteArray::number(i % 40))
                    .text(6, "Line " + QByteArray::number(l + 1))
                    .real(7, part)
                    .step();
            }
            amount = qRound64(amount * 100) / 100.0;
        }
        const bool filed = !split && i % 5 == 1;
        const uint32_t flags
            = (amount < 0 ? 0x1 : 0x2) | (split ? 0x200 : 0) | (i % 3 == 0 ? 0x100 : 0) | (i % 97 == 0 ? 0x80 : 0);
        entry.integer(1, shape.creator)
            .integer(2, accountNumber(a))
            .integer(3, entryCreator)
            .integer(4, entryNumber(i))
            .integer(5, dateOf(i))
            .real(6, amount)
            .integer(7, flags)
            .integer(8, shape.creator)
            .integer(9, categoryNumber(i))
            .text(10, "Description " + QByteArray::number(i % 500))
            .text(11, "Payee " + QByteArray::number(i % 300))
            .integer(12, filed ? shape.creator : 2147483647)
            .integer(13, filed ? folderNumber(a, i / 5 % 2) : 0)
            .real(14, modifiedDate)
            .real(15, modifiedDate)
            .real(16, modifiedDate)
            .step();
    }
}

// The whole document of the shape, in one transaction.
inline void fill(sqlite3* db, const Shape& shape)
{
    exec(db, "BEGIN");
    fillRecords(db, shape);
    fillEntries(db, shape, 0, shape.entries);
    exec(db, "COMMIT");
}

} // namespace benchdocument
