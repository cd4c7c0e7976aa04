/*
 * Builds small document databases on disk for merge tests and reads them back as text. A test
 * fixture creates a base document from the schema in a temporary folder, and tests copy that file
 * so that the copies start with the same document ID, creators, account and currency. Edits go
 * through a connection wrapper whose helpers turn a few arguments into complete SQL inserts, with
 * triggers switched off on that connection. Reading back gives one string per row in a fixed
 * order, so two files can be compared as plain string lists.
 */
#pragma once

// Real document databases for merge tests: made from the schema, filled with plain SQL, compared row by row.

#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "support/QtPrinters.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace mergetest {

inline QByteArray uuid(int n)
{
    // Fixed, distinct creator UUIDs so that copies can share their first creators.
    QByteArray bytes(16, '\0');
    // The number goes into the first and the last byte, so uuid(1) is 0x41, fourteen zero bytes,
    // then 0x01.
    bytes[0] = static_cast<char>(0x40 + n);
    bytes[15] = static_cast<char>(n);
    return bytes;
}

// A file that can't be opened gives an empty array, the same result as an empty file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An open connection to a document file. Its own edits never set off a trigger that a test planted in the file.
class Doc {
public:
    explicit Doc(const QString& path)
    {
        // Without the create flag SQLite doesn't make a missing file, so the document must exist
        // before a Doc is opened on it.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // This setting belongs to the connection and isn't stored in the file, so planted triggers
        // still fire for other connections.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    ~Doc() { sqlite3_close(m_db); }
    // A copy would close the same handle a second time in its destructor.
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    sqlite3* db() const { return m_db; }

    // A failing statement is reported with its SQL and the SQLite message. The assertion returns
    // from this function only, so the calling test carries on after the failure is recorded.
    void exec(const QString& sql) const
    {
        char* message = nullptr;
        const int result = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        ASSERT_EQ(result, SQLITE_OK) << sql.toStdString() << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    // Every row of the query, columns joined by "|", NULL as "∅".
    QStringList rows(const QString& sql) const
    {
        QStringList result;
        QKStatement statement(m_db, sql.toUtf8().constData());
        while (statement.step() == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // The null check comes first because a NULL read as text would look like an empty
                // string.
                if (statement.columnIsNull(i))
                    columns << QStringLiteral("∅");
                else if (sqlite3_column_type(statement, i) == SQLITE_FLOAT)
                    columns << QString::number(statement.columnDouble(i), 'g', 17);
                else
                    columns << statement.columnText(i);
            }
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }
    // Gives the whole first row, with its columns joined as in rows(). No row gives a null string,
    // which differs from the "∅" of a row holding NULL.
    QString value(const QString& sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    // Record helpers (test data only, so the values go straight into the text).
    void account(int c, int n, const QString& name, double modified, const QString& currency = "USD") const
    {
        exec(QStringLiteral("INSERT INTO accounts (name,creator,number,currency,modifiedDate,defaultDepositTypeCreator,"
                            "defaultDepositTypeNumber,defaultDebitTypeCreator,defaultDebitTypeNumber) VALUES "
                            "('%1',%2,%3,'%4',%5,2147483647,0,2147483647,0)")
                 .arg(name)
                 .arg(c)
                 .arg(n)
                 .arg(currency)
                 .arg(modified, 0, 'f', 3));
    }
    // Markers used twice take the same value: creator 0 and number 5 also give the description
    // "e0-5", and one date fills both modifiedDate and userModifiedDate. Amounts are written with
    // two decimals and dates with three.
    void entry(int ac, int an, int c, int n, double amount, double modified, const QString& extra = QString()) const
    {
        exec(QStringLiteral("INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                            "categoryCreator,categoryNumber,typeCreator,typeNumber,description,scheduleCreator,"
                            "scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
                            "linkedAccountNumber,folderCreator,folderNumber,modifiedDate,userModifiedDate,"
                            "checkAddressCreator,checkAddressNumber) VALUES (%1,%2,%3,%4,20240101,%5,1,2147483647,0,"
                            "2147483647,0,'e%3-%4',2147483647,0,2147483647,0,2147483647,0,2147483647,0,%6,%6,"
                            "2147483647,0)")
                 .arg(ac)
                 .arg(an)
                 .arg(c)
                 .arg(n)
                 .arg(amount, 0, 'f', 2)
                 .arg(modified, 0, 'f', 3));
        // The extra text is a SET list such as "entryFlags=0", applied after the insert to
        // override the fixed values. The row is found by creator and number alone, without its
        // account.
        if (!extra.isEmpty())
            exec(QStringLiteral("UPDATE entries SET %1 WHERE creator=%2 AND number=%3").arg(extra).arg(c).arg(n));
    }
    // The amount also becomes exchangedAmount, so the two are equal in each split made here.
    void split(int ec, int en, int cc, int cn, double amount) const
    {
        exec(
            QStringLiteral("INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,amount,"
                           "exchangedAmount) VALUES (%1,%2,%3,%4,%5,%5)")
                .arg(ec)
                .arg(en)
                .arg(cc)
                .arg(cn)
                .arg(amount, 0, 'f', 2));
    }
    // Leaving out the last two arguments stores the pair 2147483647,0 as the parent; pass the
    // creator and number of another category to nest it.
    void category(int c, int n, const QString& name, double modified, int pc = 2147483647, int pn = 0) const
    {
        exec(QStringLiteral(
            "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
            "('%1',%2,%3,%4,%5,%6)")
                 .arg(name)
                 .arg(c)
                 .arg(n)
                 .arg(modified, 0, 'f', 3)
                 .arg(pc)
                 .arg(pn));
    }
    void type(int ac, int an, int c, int n, const QString& name, double modified, int isDeposit = 0) const
    {
        exec(QStringLiteral("INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,"
                            "modifiedDate) VALUES (%1,%2,'%3',%4,%5,0,%6,%7)")
                 .arg(ac)
                 .arg(an)
                 .arg(name)
                 .arg(c)
                 .arg(n)
                 .arg(isDeposit)
                 .arg(modified, 0, 'f', 3));
    }
    // The table name is appended to "removed", so "entries" writes to removedentries. The date
    // keeps 17 significant digits, unlike the modified dates above, which are rounded to three
    // decimals.
    void tombstone(const QString& table, int c, int n, double removed) const
    {
        exec(QStringLiteral("INSERT INTO removed%1 (creator,number,removedDate) VALUES (%2,%3,%4)")
                 .arg(table)
                 .arg(c)
                 .arg(n)
                 .arg(removed, 0, 'g', 17));
    }
    // The rate is written with arg()'s default of six significant digits, so 1.23456789 is stored
    // as 1.23457. The code serves as the description too.
    void currency(const QString& code, double rate, double modified) const
    {
        exec(QStringLiteral("INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
                            "decimalSeparator,rate,lastUpdate,modifiedDate) VALUES ('%1','%1','$',1,',','.',%2,0,%3)")
                 .arg(code)
                 .arg(rate)
                 .arg(modified, 0, 'f', 3));
    }

private:
    sqlite3* m_db = nullptr;
};

// A folder holding a base document "base.db" (creators 0 and 1, one account 0-100 in USD, document id "DOC-1") and
// helpers to copy it into A and B.
class MergeFixture : public ::testing::Test {
protected:
    // Errors left by an earlier test are cleared first, so a check for errors sees those of the
    // current test. The connection closes when this function ends, before a test copies the file.
    // The modified date 10 on both rows is the newest stamp in the base, and tests rely on it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QKErrors::removeAllErrors();
        base = dir.filePath("base.db");
        ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(base));
        Doc d(base);
        d.exec(QStringLiteral("UPDATE general SET documentID='0F5A1E2C-1111-2222-3333-444455556666'"));
        setCreators(d, { 0, 1 });
        d.account(0, 100, "Checking", 10);
        d.currency("USD", 1, 10);
    }
    void TearDown() override { QKErrors::removeAllErrors(); }

    // Replaces the whole table. A creator's number is its position in the list, while the list's
    // value picks its UUID: { 0, 2 } stores uuid(0) as number 0 and uuid(2) as number 1. Two
    // copies can thus use the same number for different creators.
    static void setCreators(const Doc& d, const QList<int>& ids)
    {
        d.exec("DELETE FROM creators");
        for (int i = 0; i < ids.size(); ++i)
            d.exec(QStringLiteral("INSERT INTO creators (creator,number) VALUES (x'%1',%2)")
                       .arg(QString::fromLatin1(uuid(ids[i]).toHex()))
                       .arg(i));
    }

    QString copyOfBase(const QString& name)
    {
        const QString path = dir.filePath(name);
        // QFile::copy refuses to overwrite, so a file of that name must go first. The copy
        // includes whatever was written to the base before this call.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(base, path));
        return path;
    }

    static QByteArray bytes(const QString& path) { return fileBytes(path); }

    QTemporaryDir dir;
    QString base;
};

// The view preferences' rewrite stands in here as a list of 8-byte identities; installed while the object lives.
struct SelectedIdeesRewriteForTesting {
    // Identities that the map gives no value for are dropped and the rest keep their order. A tail
    // shorter than 8 bytes is dropped too: a blob of 20 bytes yields the identities at 0 and 8 and
    // ignores the last four bytes.
    SelectedIdeesRewriteForTesting()
    {
        LGRDatabaseMergeEngine::setSelectedIdeesRewrite(
            [](const QByteArray& blob, const auto& map) -> std::optional<QByteArray> {
                QByteArray rewritten;
                for (int i = 0; i + 8 <= blob.size(); i += 8) {
                    const std::optional<UIID> idee = map(*QKNSDataAdditions::asUIID(blob.mid(i, 8)));
                    if (idee)
                        rewritten += QKNSDataAdditions::dataWithUIID(*idee);
                }
                return rewritten;
            });
    }
    // Clears the rewrite instead of restoring an earlier one, so two of these objects must not
    // overlap.
    ~SelectedIdeesRewriteForTesting() { LGRDatabaseMergeEngine::setSelectedIdeesRewrite({}); }
};

// Every table that carries document data, with a stable order for comparing two files.
inline const QList<QPair<QString, QString>>& dataTables()
{
    // Each pair is a table name and its ORDER BY list. Tables not sorted by creator and number are
    // sorted by columns that describe their rows instead.
    static const QList<QPair<QString, QString>> tables {
        { "accounts", "creator,number" },
        { "entries", "creator,number" },
        { "splitlineitems", "entryCreator,entryNumber,categoryCreator,categoryNumber,amount" },
        { "types", "creator,number" },
        { "schedules", "creator,number" },
        { "schedulesplitlineitems", "entryCreator,entryNumber,amount" },
        { "schedulecommittedentries", "scheduleCreator,scheduleNumber,committedDate" },
        { "summaries", "creator,number" },
        { "categories", "creator,number" },
        { "currencies", "code" },
        { "folders", "creator,number" },
        { "filters", "creator,number" },
        { "filterconditiongroups", "creator,number" },
        { "filterconditions", "conditiongroupCreator,conditiongroupNumber,category,data" },
        { "checkaddresses", "creator,number" },
    };
    return tables;
}

// The rows of the data tables, table by table, in the schema's columns.
inline QStringList dataRows(const Doc& d, bool withTombstones = true)
{
    // Columns are named from the schema, so their order doesn't depend on how a file lays out its
    // tables. The table name leads each string, which keeps equal rows of different tables apart
    // and shows where a mismatch lies.
    QStringList all;
    for (const auto& [table, order] : dataTables()) {
        const QString columns = LGRDocumentSchema::tableNamed(table)->columnNames().join(',');
        for (const QString& row : d.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order)))
            all << table + ": " + row;
    }
    // Pass false to compare live data alone, when two files may differ in what they record as
    // removed.
    if (withTombstones) {
        for (const QString& table : LGRDocumentSchema::tablesWithRemovalTables()) {
            const QString removed = LGRDocumentSchema::removalTableName(table);
            const QString columns = LGRDocumentSchema::tableNamed(removed)->columnNames().join(',');
            for (const QString& row : d.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1,2").arg(columns, removed)))
                all << removed + ": " + row;
        }
    }
    return all;
}

} // namespace mergetest
