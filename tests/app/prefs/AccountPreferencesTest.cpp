/*
 * Checks the view preferences kept for an account, from the record in memory to its row in the
 * document's database and back. A record is a dictionary whose "tables" list holds a dictionary
 * for each table identifier asked about or set. The storage class archives that dictionary, writes
 * a row per record for the installation and another for the shared owner, and reads one owner's
 * rows back as new records. Building a record from stored data drops unknown keys and malformed
 * tables, and the storage passes over blobs that do not unarchive to a dictionary. The storage
 * tests work on a real SQLite file made afresh for each test.
 */
#include "PrefsTestSupport.h"

#include "app/prefs/LGRAccountPreferences.h"
#include "app/prefs/LGRAccountPreferencesStorage.h"
#include "app/prefs/LGRPreferences.h"
#include "app/prefs/LWKeyedArchiver.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "platform/LWClock.h"
#include "platform/LWPropertyList.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Records = QList<std::shared_ptr<LGRAccountPreferences>>;

TEST(AccountPreferences, NewRecordAndTableLookups)
{
    LGRAccountPreferences record;
    EXPECT_TRUE(record.objectForKey("tables").toList().isEmpty());
    EXPECT_FALSE(record.displayExpanded());
    EXPECT_EQ(record.objectForKey("lastEntryDate"), QKNSDateAdditions::dateNumber(LWClock::now()));
    EXPECT_EQ(record.objectForKey("lastCheckNumber"), 0);
    EXPECT_EQ(record.checkPrintingStartingCheckNumber(), 100);
    EXPECT_EQ(record.scheduleReminderIntervalStyle(), 1);
    EXPECT_EQ(record.account().creator, QKNullCreator);

    // Asking about a table makes its record once.
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), -1);
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), -1);
    EXPECT_EQ(record.objectForKey("tables").toList().size(), 1);
    // A table with no stored entry index answers 0, unlike the row's -1. An empty identifier
    // answers -1 instead and makes no record: the list holds only "entry" and "schedule"
    // afterwards.
    EXPECT_EQ(record.selectedEntryIndexForTableIdentifier("entry"), 0);
    EXPECT_EQ(record.selectedEntryIndexForTableIdentifier(QString()), -1);
    EXPECT_EQ(record.selectedColumnIdentifierForTableIdentifier("schedule"), "");
    EXPECT_EQ(record.objectForKey("tables").toList().size(), 2);
    EXPECT_FALSE(record.tableWithIdentifier(QString()));

    record.setSelectedRowForTableIdentifier(4, "entry");
    // Setting -1 is ignored, so the 4 set before it stays.
    record.setSelectedRowForTableIdentifier(-1, "entry");
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), 4);
    record.setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(1, 2) }, "entry");
    EXPECT_EQ(record.selectedIdeesForTableIdentifier("entry"), QList<UIID> { LGRMakeIdee(1, 2) });
    // No list at all removes the key, which is not the same as storing an empty list.
    record.setSelectedIdeesForTableIdentifier(std::nullopt, "entry");
    EXPECT_FALSE(record.tableWithIdentifier("entry")->contains("selectedIdees"));

    // The first column has no identifier and the other two share one: the lookup below passes over
    // the first and takes the earlier "date", so the width is 80 and not 90.
    const QVariantList columns { QVariantMap { { "width", 10 } },
        QVariantMap { { "identifier", "date" }, { "width", 80 } },
        QVariantMap { { "identifier", "date" }, { "width", 90 } } };
    record.setSelectedColumnIdentifierSortDescendingSelectedRowColumnsForTableIdentifier(
        "date", true, 7, columns, "reconcile");
    EXPECT_EQ(record.columnWithIdentifierForTableIdentifier("date", "reconcile")->value("width"), 80);
    EXPECT_FALSE(record.columnWithIdentifierForTableIdentifier("amount", "reconcile"));
    EXPECT_TRUE(record.sortDescendingForTableIdentifier("reconcile"));
    EXPECT_EQ(record.selectedRowForTableIdentifier("reconcile"), 7);
    EXPECT_EQ(record.selectedColumnIdentifierForTableIdentifier("reconcile"), "date");

    // A copy's tables are its own.
    const std::shared_ptr<LGRAccountPreferences> copy = record.copy();
    copy->setSelectedRowForTableIdentifier(9, "reconcile");
    EXPECT_EQ(record.selectedRowForTableIdentifier("reconcile"), 7);
    EXPECT_EQ(
        copy->asDictionary().value("tables").toList().size(), record.asDictionary().value("tables").toList().size());
}

TEST(AccountPreferences, BuiltFromAStoredDictionary)
{
    // The stored data names no reminder style, so it follows from the application's interval: 1800
    // seconds gives 2, and the 900 set further down gives 1.
    LGRPreferences::sharedPreferences()->setScheduleReminderInterval(1800);
    LogCapture log;
    // Only one usable table is in the list. Two elements share the identifier "entry", one has
    // nothing but its identifier, one has no identifier and one is not a dictionary, so five
    // elements come down to one.
    const QVariantMap stored {
        { "account", QKNSDataAdditions::dataWithUIID(LGRMakeIdee(3, 44)) },
        { "displayExpanded", true },
        { "lastCheckNumber", 1204 },
        { "unknownKey", "dropped" },
        { "tables",
            QVariantList {
                QVariantMap { { "identifier", "entry" }, { "selectedRow", -5 }, { "selectedColumn", "amount" },
                    { "sortDescending", false }, { "columns", QVariantList {} }, { "extra", 1 } },
                QVariantMap { { "identifier", "entry" }, { "sortDescending", true } },
                QVariantMap { { "identifier", "empty" } },
                QVariantMap { { "selectedRow", 3 } },
                QString("not a table"),
            } },
    };
    LGRAccountPreferences record(stored);
    EXPECT_EQ(record.account(), LGRMakeIdee(3, 44));
    EXPECT_TRUE(record.displayExpanded());
    EXPECT_EQ(record.objectForKey("lastCheckNumber"), 1204);
    EXPECT_FALSE(record.asDictionary().contains("unknownKey"));
    EXPECT_EQ(record.scheduleReminderIntervalStyle(), 2); // from the application's 30-minute interval
    const QVariantList tables = record.asDictionary().value("tables").toList();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.at(0).toMap().value("selectedRow"), -1);
    EXPECT_TRUE(tables.at(0).toMap().value("sortDescending").toBool()); // the later element wins
    EXPECT_FALSE(tables.at(0).toMap().contains("extra"));
    // The second "entry" and "empty" are the two that have an identifier but no "columns" key.
    EXPECT_EQ(log.count("No columns defined for account preferences"), 2);

    LGRPreferences::sharedPreferences()->setScheduleReminderInterval(900);
    LGRAccountPreferences withoutAccount(QVariantMap {});
    EXPECT_EQ(withoutAccount.scheduleReminderIntervalStyle(), 1);
    EXPECT_EQ(withoutAccount.account().creator, QKNullCreator);
    EXPECT_EQ(log.count("No Account defined for account preferences"), 1);
}

// The view preferences live in the document's table "accountpreferences". The document's schema is built by the
// document library; this test makes the table from its definition so it needs nothing but SQLite.
class AccountPreferencesStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder.filePath("Accounts.db")).constData(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                      "CREATE TABLE accountpreferences (accountCreator integer, accountNumber integer, uniqueID text, "
                      "preferences blob, modifiedDate double)",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    // TearDown runs even when SetUp stopped at an ASSERT; db may then still be null, which
    // sqlite3_close_v2 accepts.
    void TearDown() override { sqlite3_close_v2(db); }

    // Gives -1 when the statement yields no row, so a failed query cannot pass for a count of 0.
    int rowCount(const char* sql)
    {
        QKStatement count(db, sql);
        return count.step() == SQLITE_ROW ? int(count.columnInt(0)) : -1;
    }

    static std::shared_ptr<LGRAccountPreferences> recordFor(const UIID& account)
    {
        auto record = std::make_shared<LGRAccountPreferences>();
        record->setAccount(account);
        return record;
    }

    QTemporaryDir folder;
    sqlite3* db = nullptr;
};

TEST_F(AccountPreferencesStorageTest, RoundTripForBothOwners)
{
    // The name holds a quote and a statement of its own, so the table and the counts below survive
    // only if the owner is bound as a value and not pasted into the SQL.
    const QString installation = "INSTALLATION'); DROP TABLE accountpreferences; --";
    auto account = recordFor(LGRMakeIdee(7, 10001));
    account->setDisplayExpanded(true);
    account->setScheduleReminderLastReminderDate(LWClock::referenceDate().addSecs(86400));
    account->setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier("date", true, 12,
        QVariantList {
            QVariantMap { { "identifier", "date" }, { "width", 88 }, { "show", true }, { "lastIndex", 0 } } },
        "entry");
    account->setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(7, 20000), LGRMakeIdee(8, 3) }, "entry");
    // The value holds a character beyond 16 bits, which takes two units in a QString, and so tries
    // the archive's text handling too.
    account->setObjectForKey(QString::fromUtf8("Zürich 😀"), "note");
    const auto allAccounts = recordFor(LGRMakeIdee(0, 0));

    ASSERT_TRUE(
        LGRAccountPreferencesStorage::writeAccountPreferencesToSQLite3(db, { account, allAccounts }, installation));
    // Written again: the rows are replaced, not added to.
    ASSERT_TRUE(
        LGRAccountPreferencesStorage::writeAccountPreferencesToSQLite3(db, { account, allAccounts }, installation));
    // Two records for two owners make four rows; a second write that added to them would make
    // eight.
    EXPECT_EQ(rowCount("SELECT count(*) FROM accountpreferences"), 4);
    EXPECT_EQ(rowCount("SELECT count(*) FROM accountpreferences WHERE accountCreator=0 AND accountNumber=0"), 2);

    for (const QString& owner : { installation, QString(LGRAccountPreferencesStorage::sharedOwner) }) {
        SCOPED_TRACE(owner.toStdString());
        const std::optional<Records> read = LGRAccountPreferencesStorage::readAccountPreferencesFromSQLite3(db, owner);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), 2);
        EXPECT_EQ(read->at(0)->account(), LGRMakeIdee(7, 10001));
        EXPECT_EQ(read->at(1)->account(), LGRMakeIdee(0, 0));
        EXPECT_TRUE(read->at(0)->displayExpanded());
        EXPECT_EQ(read->at(0)->selectedEntryIndexForTableIdentifier("entry"), 12);
        EXPECT_EQ(read->at(0)->columnWithIdentifierForTableIdentifier("date", "entry")->value("width"), 88);
        EXPECT_EQ(read->at(0)->selectedIdeesForTableIdentifier("entry"),
            (QList<UIID> { LGRMakeIdee(7, 20000), LGRMakeIdee(8, 3) }));
        EXPECT_EQ(read->at(0)->scheduleReminderLastReminderDate(), LWClock::referenceDate().addSecs(86400));
        // Keys the record does not know are not kept when a stored record is read.
        EXPECT_FALSE(read->at(0)->objectForKey("note").isValid());
        // The expected record is rebuilt from its dictionary as well, so both sides have been
        // through the same constructor.
        EXPECT_EQ(read->at(1)->asDictionary(), LGRAccountPreferences(allAccounts->asDictionary()).asDictionary());
    }
    // An owner without rows gives an empty list and not a missing value.
    const std::optional<Records> other = LGRAccountPreferencesStorage::readAccountPreferencesFromSQLite3(db, "OTHER");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isEmpty());

    // The stored form is a keyed archive of the record's dictionary.
    QKStatement blob(db, "SELECT preferences FROM accountpreferences LIMIT 1");
    ASSERT_EQ(blob.step(), SQLITE_ROW);
    const std::optional<QVariant> root = LWKeyedArchiver::unarchiveObjectWithData(blob.columnBlob(0));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->toMap(), account->asDictionary());
}

TEST_F(AccountPreferencesStorageTest, FailedWriteKeepsTheRowsThatWereThere)
{
    ASSERT_TRUE(LGRAccountPreferencesStorage::writeAccountPreferencesToSQLite3(
        db, { recordFor(LGRMakeIdee(1, 1)) }, "INSTALLATION"));
    // The trigger refuses account number 666 and nothing else, so a write can be made to fail
    // after part of it has gone in.
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TRIGGER refuse BEFORE INSERT ON accountpreferences WHEN NEW.accountNumber = 666 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    ErrorCapture errors;
    EXPECT_FALSE(LGRAccountPreferencesStorage::writeAccountPreferencesToSQLite3(
        db, { recordFor(LGRMakeIdee(1, 2)), recordFor(LGRMakeIdee(1, 666)) }, "INSTALLATION"));
    EXPECT_TRUE(errors.contains("unableToStepDatabaseStatement"));
    // The old rows must still be there, and the equal total below shows that nothing of account 2
    // stayed; both hold only if the removing and the inserting share one transaction.
    EXPECT_EQ(rowCount("SELECT count(*) FROM accountpreferences WHERE accountNumber=1"), 2);
    EXPECT_EQ(rowCount("SELECT count(*) FROM accountpreferences"), 2);
    EXPECT_TRUE(sqlite3_get_autocommit(db)); // no transaction left open
}

TEST_F(AccountPreferencesStorageTest, BlobsThatDoNotReadArePassedOver)
{
    // Object 1 is an array whose only element is object 1 again, so an unarchiver that simply
    // followed the references would never finish. Object 0 is the null marker and object 2 the
    // class of the array.
    const QByteArray cyclic = *LWPropertyList::toXMLData(QVariantMap {
        { "$archiver", "NSKeyedArchiver" },
        { "$version", 100000 },
        { "$top", QVariantMap { { "root", QVariantMap { { "CF$UID", 1 } } } } },
        { "$objects",
            QVariantList { "$null",
                QVariantMap { { "NS.objects", QVariantList { QVariantMap { { "CF$UID", 1 } } } },
                    { "$class", QVariantMap { { "CF$UID", 2 } } } },
                QVariantMap { { "$classname", "NSArray" }, { "$classes", QVariantList { "NSArray", "NSObject" } } } } },
    });
    // The class reference now points at object 99 while the list ends at 2.
    const QByteArray outOfRange = QByteArray(cyclic).replace("<integer>2</integer>", "<integer>99</integer>");
    const QByteArray unknownClass = QByteArray(cyclic).replace("<string>NSArray</string>", "<string>NSColor</string>");
    for (const QByteArray& bad : { cyclic, outOfRange, unknownClass, QByteArray("garbage") })
        EXPECT_FALSE(LWKeyedArchiver::unarchiveObjectWithData(bad));

    // The rows are inserted directly, since writing through the storage class takes records and so
    // cannot produce these blobs.
    QKStatement insert(db,
        "INSERT INTO accountpreferences (accountCreator,accountNumber,uniqueID,preferences) "
        "VALUES (1,?,'I',?)");
    const QByteArray good = LGRAccountPreferencesStorage::archivedPreferences(*recordFor(LGRMakeIdee(1, 5)));
    int number = 0;
    // The last blob is a sound archive, but its root is a text and not a dictionary, so it makes
    // no record either.
    for (const QByteArray& blob : { cyclic, QByteArray(), good, LWKeyedArchiver::archivedDataWithRootObject("text") }) {
        insert.bindInt(1, ++number);
        insert.bindBlob(2, blob);
        ASSERT_TRUE(insert.stepDone());
        // A stepped statement must be reset before it can be bound again for the next row.
        insert.reset();
    }
    const std::optional<Records> read = LGRAccountPreferencesStorage::readAccountPreferencesFromSQLite3(db, "I");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    // The good blob went into the row numbered 3, yet the account read is 5: the identity comes
    // from the archive and not from the row's columns.
    EXPECT_EQ(read->at(0)->account(), LGRMakeIdee(1, 5));
}

TEST(AccountPreferences, MergeRewritesTheSelectedIdentities)
{
    LGRAccountPreferences record;
    record.setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(1, 5), LGRMakeIdee(2, 6) }, "entry");
    record.setSelectedRowForTableIdentifier(0, "schedule");
    // Maps (1, 5) to (11, 5) and has no answer for creator 2, so (2, 6) must vanish from the
    // selection and not stay with its old identity.
    const auto map = [](const UIID& idee) -> std::optional<UIID> {
        if (idee.creator == 2)
            return std::nullopt;
        return LGRMakeIdee(idee.creator + 10, idee.number);
    };
    const std::optional<QByteArray> rewritten = LGRAccountPreferencesStorage::rewriteSelectedIdees(
        LGRAccountPreferencesStorage::archivedPreferences(record), map);
    ASSERT_TRUE(rewritten);
    LGRAccountPreferences read(LGRAccountPreferencesStorage::preferencesDictionaryFromArchive(*rewritten));
    EXPECT_EQ(read.selectedIdeesForTableIdentifier("entry"), QList<UIID> { LGRMakeIdee(11, 5) });
    EXPECT_EQ(read.selectedRowForTableIdentifier("schedule"), 0);

    LGRAccountPreferences withoutSelection;
    // With no identity to rewrite there is no new archive, so a caller can tell that the stored
    // one may stay as it is.
    EXPECT_FALSE(LGRAccountPreferencesStorage::rewriteSelectedIdees(
        LGRAccountPreferencesStorage::archivedPreferences(withoutSelection), map));
}

} // namespace
