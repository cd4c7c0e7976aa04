/*
 * Checks the Quicken and Essentials readers against small SQLite stores built afresh for each
 * case. A store starts from one fixed set of rows, gets an optional app version and an optional
 * last SQL change, and is closed before a reader opens it. The rows are chosen so that one
 * transaction gives different payees under different versions, and so that split lines add up, add
 * up once negated, or miss. The cases then compare the parsed maps, the log lines and the
 * collected error details. The log sink and the error details are shared by the whole process, so
 * cases set or empty them around what they measure.
 */
#include "ImportTestSupport.h"
#include "support/QuickenStoreTables.h"

#include "foundation/QKLog.h"
#include "foundation/QKNSStringAdditions.h"
#include "import/readers/LGRQEMImport.h"
#include "import/readers/LGRQuickenImport.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace importtest;
namespace K = LGRImportKeys;

namespace {

// The store's tables and the rows the cases below read.
const QByteArray schema = QByteArray(lwtest::quickenStoreTables) + R"SQL(
INSERT INTO ZACCOUNT VALUES (1, 'Checking'), (2, 'Visa'), (3, NULL);
INSERT INTO ZUSERPAYEE VALUES (1, 'Shop'), (2, 'Grocer');
INSERT INTO ZFIPAYEE VALUES (1, 2, 'BIGBANK*123'), (2, 99, 'ATM 5');
INSERT INTO ZCHECKPAYPAYEE VALUES (1, 'Landlord');
INSERT INTO ZCHECKPAYCHECK VALUES (1, 1);
INSERT INTO ZBILLPRESENTMENTBILLERLOGIN VALUES (1, 'Power Co');
INSERT INTO ZBILLPRESENTMENTBILLERACCOUNT VALUES (1, 1, 'Home');
INSERT INTO ZQUICKPAYPAYMENT VALUES (1, 1);
INSERT INTO ZTAG VALUES (1, 37, 'Food', 1, 0, 0), (2, 37, 'Dining', 1, 1, 0), (3, 37, 'Fast', 1, 2, 0),
  (4, 37, 'Auto', 1, NULL, 0), (5, 12, 'Vacation', 0, 0, 0), (6, 37, 'Loop', 1, 7, 0), (7, 37, 'Back', 1, 6, 0);
-- Checking: a two-line split that matches, a one-line split, lines whose negation matches, lines that miss.
INSERT INTO ZTRANSACTION VALUES
  (1, 1, :noon, -12.5, 1, 0, 0, 0, 4, 'weekly', 2, 101, 1000.25, 1000.25),
  (2, 1, :noon, -30, 99, 1, 1, 0, 4, NULL, 0, 0, 1001, 1001),
  (3, 1, :noon, 50, 99, 2, 0, 1, 4, NULL, NULL, -4, 1002, 1002),
  (4, 1, :noon, -20, 0, 0, 0, 0, 4, NULL, 1, NULL, 1003, 1003),
  (5, 2, :noon, 0, 1, 0, 0, 0, 4, NULL, 0, NULL, 1004, 1004);
INSERT INTO ZCASHFLOWTRANSACTIONENTRY VALUES
  (1, 1, 3, 'burger', -10, 1), (2, 1, 4, NULL, -2.5, 2),
  (3, 2, 1, NULL, -30, 1),
  (4, 3, 1, NULL, -30, 1), (5, 3, 77, 'unknown tag', -20, 2),
  (6, 4, 1, NULL, -5, 1), (7, 4, 4, NULL, -5, 2);
)SQL";

// A store as the programs write it, in a package folder; the metadata names the version that last opened it.
QString makeStore(QTemporaryDir& dir, const QString& name, const QString& version, const char* extra = "")
{
    // The package is a folder and the store is the file "data" inside it. Two stores in one
    // temporary folder need different names, or the schema would run into tables that already
    // exist.
    const QString package = dir.filePath(name);
    QDir().mkpath(package);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((package + QStringLiteral("/data")).toUtf8().constData(), &db), SQLITE_OK);
    // The store holds dates as seconds from the clock's reference date. Noon leaves twelve hours
    // on either side before the day would change from 20200801.
    const qint64 noon = LWClock::referenceDate().secsTo(QDateTime(QDate(2020, 8, 1), QTime(12, 0)));
    // The schema is shared and constant, so the placeholder is replaced in a copy. The swap is
    // textual and reaches each transaction row.
    QByteArray sql(schema);
    sql.replace(":noon", QByteArray::number(noon));
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // A null version leaves out the metadata row altogether, which differs from a store that names
    // some version.
    if (!version.isNull()) {
        const QVariantMap info { { QStringLiteral("LastOpenedAppInfo"),
            QVariantMap { { QStringLiteral("CFBundleShortVersionString"), version } } } };
        const QByteArray plist = *LWPropertyList::toXMLData(info);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Z_METADATA VALUES (1, 'u', ?)", -1, &stmt, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes during the bind.
        sqlite3_bind_blob(stmt, 1, plist.constData(), int(plist.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        // The statement must be finalized before the close below, since sqlite3_close refuses a
        // connection that still has statements.
        sqlite3_finalize(stmt);
    }
    // Runs last, so a DROP or ALTER acts on tables that are already filled. The empty default runs
    // nothing and still returns SQLITE_OK.
    EXPECT_EQ(sqlite3_exec(db, extra, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return package;
}

// Hashes the whole content, so two equal digests mean that the bytes did not change in between.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Gives one item per entry. An entry without the payee key becomes "-", so it keeps its place and
// can be told from an empty payee.
QStringList payees(const QVariantList& entries)
{
    QStringList list;
    for (const QVariant& entry : entries)
        list << entry.toMap().value(K::toFrom, QStringLiteral("-")).toString();
    return list;
}

// Transaction 2 names the missing user payee 99. Up to 5.11, or with no version, its bank payee 1
// leads to user payee 2, "Grocer"; from 5.14 its check 1 leads to "Landlord". Transaction 3 goes
// to "ATM 5" or "Power Co{Home}" in the same way. At 5.12 neither path is used, so only the direct
// user payee of transaction 1 remains.
TEST(QuickenImportTest, VersionsChooseTheTransactionColumnsAndPayees)
{
    const struct {
        const char* version;
        QStringList payees;
    } cases[] = {
        { nullptr, { "Shop", "Grocer", "ATM 5", "-" } },
        { "5.11", { "Shop", "Grocer", "ATM 5", "-" } },
        { "5.12", { "Shop", "-", "-", "-" } },
        { "5.14", { "Shop", "Landlord", "Power Co{Home}", "-" } },
        { "6.6", { "Shop", "Landlord", "Power Co{Home}", "-" } },
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString package = makeStore(dir, QStringLiteral("Home.quicken"),
            c.version ? QString::fromLatin1(c.version) : QString());
        // Taken before a reader touches the store, as the reference for the comparison at the end
        // of the pass.
        const QByteArray before = fileDigest(package + QStringLiteral("/data"));
        QString logged;
        // Set before the import, so lines logged while opening count as well as those logged while
        // parsing.
        QKLogSetSink([&](const QString& line) { logged += line + u'\n'; });
        auto reader = LGRQuickenImport::importWithFile(package);
        ASSERT_TRUE(reader) << c.version;
        EXPECT_EQ(reader->sourceName(), QStringLiteral("Home.quicken"));
        const QVariantMap result = reader->parse();
        // The sink refers to a string local to this pass, so it is taken out before that string
        // goes away.
        QKLogSetSink({});
        EXPECT_FALSE(reader->parseFailed());
        // qstrcmp accepts the null version and calls it unequal, so only 6.6 is expected to log
        // the notice.
        EXPECT_EQ(logged.contains(QStringLiteral("has not been tested with")), qstrcmp(c.version, "6.6") == 0);
        const QVariantList accounts = result.value(K::accounts).toList();
        ASSERT_EQ(accounts.size(), 2) << "an account without a name is not read";
        EXPECT_EQ(payees(at(accounts, 0).value(K::entries).toList()), c.payees) << c.version;
        // The reader is destroyed first, so that anything it does on closing would show in the
        // digest.
        reader.reset();
        EXPECT_EQ(fileDigest(package + QStringLiteral("/data")), before) << "the store is never written";
        // SQLite puts its rollback journal beside the database under this name, so a leftover one
        // would point to a write.
        EXPECT_FALSE(QFile::exists(package + QStringLiteral("/data-journal")));
    }
}

// Follows the four Checking transactions through split matching: lines are kept if their sum, or
// its negation, equals the amount.
TEST(QuickenImportTest, EntriesSplitsCategoriesAndDigests)
{
    QTemporaryDir dir;
    auto reader = LGRQuickenImport::importWithFile(makeStore(dir, QStringLiteral("Home.quicken"), QStringLiteral("6.0.2")));
    ASSERT_TRUE(reader);
    QString logged;
    QKLogSetSink([&](const QString& line) { logged += line + u'\n'; });
    const QVariantMap result = reader->parse();
    QKLogSetSink({});
    EXPECT_TRUE(logged.contains(QStringLiteral("category miss:  77")));
    // Parents are followed upward: Fast has parent 2, Dining has parent 1, Food has parent 0,
    // giving "Food:Dining:Fast". A parent of 0 or NULL both mean a top-level category. Loop and
    // Back are each other's parent and are not listed.
    EXPECT_EQ(result.value(K::categories).toStringList(),
        (QStringList { QStringLiteral("Food"), QStringLiteral("Food:Dining"), QStringLiteral("Food:Dining:Fast"),
            QStringLiteral("Auto") }));

    const QVariantList entries = at(result.value(K::accounts).toList(), 0).value(K::entries).toList();
    ASSERT_EQ(entries.size(), 4);
    const QVariantMap shop = at(entries, 0);
    EXPECT_EQ(shop.value(K::date).toInt(), 20200801);
    EXPECT_DOUBLE_EQ(shop.value(K::amount).toDouble(), -12.5);
    EXPECT_FALSE(shop.value(K::isDeposit).toBool());
    EXPECT_TRUE(shop.value(K::cleared).toBool());
    EXPECT_EQ(shop.value(K::number).toInt(), 101);
    EXPECT_EQ(shop.value(K::description).toString(), QStringLiteral("weekly"));
    // The lines -10 and -2.5 add up to the amount -12.5, so they are taken as they stand.
    const QVariantList splits = shop.value(K::splits).toList();
    ASSERT_EQ(splits.size(), 2);
    EXPECT_EQ(at(splits, 0).value(K::category).toString(), QStringLiteral("Food:Dining:Fast"));
    EXPECT_EQ(at(splits, 0).value(K::description).toString(), QStringLiteral("burger"));
    // An entry with splits carries its categories on the lines and has none of its own.
    EXPECT_FALSE(shop.contains(K::category));
    // Booleans are written as numbers too, so cleared gives 1.00000. The example further down has
    // neither description nor splits, and its text lacks both "weekly" and the empty field before
    // "Shop".
    EXPECT_EQ(shop.value(K::digest).toByteArray(),
        QKNSStringAdditions::SHA1(QStringLiteral(
            "-12.50000,1.00000,1000.25000,20200801.00000,weekly,5001.00000,0.00000,101.00000,,Shop")));

    EXPECT_EQ(at(entries, 1).value(K::category).toString(), QStringLiteral("Food")) << "one line gives its category";
    EXPECT_FALSE(at(entries, 1).contains(K::splits));
    // The stored number 0 means no check number, so the key is left out.
    EXPECT_FALSE(at(entries, 1).contains(K::number));
    // Lines whose negated sum is the amount take its sign; lines that miss it are left out.
    const QVariantList negated = at(entries, 2).value(K::splits).toList();
    // The lines -30 and -20 add up to -50, the negation of the amount 50, so they come out as 30
    // and 20.
    ASSERT_EQ(negated.size(), 2);
    EXPECT_DOUBLE_EQ(at(negated, 0).value(K::amount).toDouble(), 30);
    // The line with the unknown tag 77 stays in the split, without a category, since the sum needs
    // it.
    EXPECT_FALSE(at(negated, 1).contains(K::category));
    EXPECT_FALSE(at(entries, 2).value(K::cleared).toBool());
    // The lines add up to -10, and neither -10 nor 10 is the amount -20.
    EXPECT_FALSE(at(entries, 3).contains(K::splits));

    // The setting acts at the next parse, so the same reader parses again. The zero amount is the
    // single Visa transaction.
    reader->setImportZeroAmountsAsDeposits(false);
    const QVariantMap zero = at(at(reader->parse().value(K::accounts).toList(), 1).value(K::entries).toList(), 0);
    EXPECT_FALSE(zero.value(K::isDeposit).toBool());

    // The example of the digest: keys sorted ignoring case, numbers with five decimals.
    const QVariantMap example { { K::amount, -12.5 }, { K::cleared, true }, { QStringLiteral("createdDate"), 1000.25 },
        { K::date, 20200801 }, { K::version, 5001 }, { K::isDeposit, false }, { K::number, 101 },
        { K::toFrom, QStringLiteral("Shop") } };
    EXPECT_EQ(LGRQuickenStoreImport::entryDigestText(example),
        QStringLiteral("-12.50000,1.00000,1000.25000,20200801.00000,5001.00000,0.00000,101.00000,Shop"));
}

// Both readers open the same package, which names no version, so differences in the results come
// from the readers and not from the data.
TEST(QuickenImportTest, EssentialsStoresAreTheTwin)
{
    QTemporaryDir dir;
    const QString package = makeStore(dir, QStringLiteral("Home.quickendata"), QString());
    auto essentials = LGRQEMImport::importWithFile(package);
    auto quicken = LGRQuickenImport::importWithFile(package);
    ASSERT_TRUE(essentials && quicken);
    const QVariantMap result = essentials->parse();
    EXPECT_EQ(result.value(K::categories).toStringList(),
        (QStringList { QStringLiteral("Food"), QStringLiteral("Food:Dining"), QStringLiteral("Food:Dining:Fast"),
            QStringLiteral("Auto") }))
        << "tags of another entity are no categories";
    const QVariantList entries = at(result.value(K::accounts).toList(), 0).value(K::entries).toList();
    EXPECT_EQ(payees(entries), (QStringList { QStringLiteral("Shop"), QStringLiteral("Grocer"), QStringLiteral("ATM 5"),
                                   QStringLiteral("-") }));
    EXPECT_EQ(at(entries, 0).value(K::version).toInt(), 2001);
    const QVariantList quickenEntries = at(quicken->parse().value(K::accounts).toList(), 0).value(K::entries).toList();
    // The entries carry different reader versions, 2001 here and 5001 in the Quicken digest text,
    // so the same row does not share a digest between the two readers.
    EXPECT_NE(at(entries, 0).value(K::digest), at(quickenEntries, 0).value(K::digest));
}

// A missing file gives no reader at all, while a store with a missing table or column opens and
// fails only at the parse. That parse returns an empty map instead of the part already read, and
// parseFailed tells it from a store with nothing in it.
TEST(QuickenImportTest, StoresThatCannotBeReadWholeFailTheParse)
{
    // Empties what earlier cases may have left, so that the count below covers just these two
    // failures.
    takeErrorDetails();
    EXPECT_FALSE(LGRQuickenImport::importWithFile(QStringLiteral("/nonexistent/Home.quicken")));
    EXPECT_FALSE(LGRQEMImport::importWithFile(QStringLiteral("/nonexistent/Home.quickendata")));
    EXPECT_EQ(takeErrorDetails().size(), 2);

    QTemporaryDir dir;
    // A newer store that lacks a table its transactions refer to.
    auto reader = LGRQuickenImport::importWithFile(
        makeStore(dir, QStringLiteral("Broken.quicken"), QStringLiteral("5.14"), "DROP TABLE ZCHECKPAYCHECK;"));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->parse().isEmpty());
    EXPECT_TRUE(reader->parseFailed());
    const QStringList errors = takeErrorDetails();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("unableToPrepareDatabaseStatement:"))) << errors.first().toStdString();

    auto essentials = LGRQEMImport::importWithFile(
        makeStore(dir, QStringLiteral("Broken.quickendata"), QString(), "ALTER TABLE ZTRANSACTION DROP COLUMN ZACTION;"));
    ASSERT_TRUE(essentials);
    EXPECT_TRUE(essentials->parse().isEmpty());
    EXPECT_TRUE(essentials->parseFailed());
    takeErrorDetails();
}

// The reader gets the bytes of the store and no path. The version is already known before the
// parse, and "5.14" gets a patch number of 0.
TEST(QuickenImportTest, StoreImagesAreReadInMemory)
{
    QTemporaryDir dir;
    const QString package = makeStore(dir, QStringLiteral("Home.quicken"), QStringLiteral("5.14"));
    QFile file(package + QStringLiteral("/data"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto reader = LGRQuickenImport::importWithStoreImage(file.readAll());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->lastAppVersion(), QKMakeOperatingSystemVersion(5, 14, 0));
    EXPECT_EQ(reader->parse().value(K::accounts).toList().size(), 2);
    auto bad = LGRQEMImport::importWithStoreImage("not a database at all");
    // SQLite may not notice that bytes are no database until they are first read, so both a
    // refusal at import and a failed parse are accepted.
    EXPECT_TRUE(!bad || (bad->parse().isEmpty() && bad->parseFailed()));
    takeErrorDetails();
}

} // namespace
