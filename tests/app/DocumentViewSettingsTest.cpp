/*
 * Google Test cases that store per-account view settings records in the accountpreferences table
 * and read them back through the document. The fixture installs the application's services and
 * gives the installation a known identity, because a save writes each record under that identity
 * and again under a shared owner. Tests go through the document's set, save and load calls, or
 * insert rows with SQL to stage content that a save would not leave, and check the table through a
 * second, read-only connection. The last test works without a document: it runs the merge engine
 * on two database files. The identity and the legacy import services are process-wide state, so
 * TearDown puts them back.
 */
#include "document/AccountsDocumentFixture.h"
#include "document/DocumentTestSupport.h"

#include "app/LGRApplicationServices.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRAccountPreferencesStorage.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRLegacyAccountsImport.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"
#include "platform/LWKeyedArchiver.h"
#include "platform/LWPropertyList.h"
#include "support/ConnectionFaults.h"
#include "support/QtPrinters.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QUrl>

// The document's own writer and loader of its view settings, with the hooks the application installs at start-up:
// what they store is what the application's records read back.
namespace documenttest {
namespace {

// The uniqueID under which the second copy of each record is stored, and the one a load falls back
// to. The DELETE in TheInstallationsOwnRecordWinsOverTheSharedCopy spells this text out again, so
// the two must stay equal.
const QString sharedOwner = QStringLiteral("Shared OS X Mac");
// An installation identity is text from the preferences file, so it is bound, never spliced into a statement.
const QString hostileInstallation = QStringLiteral("INSTALLATION'); DROP TABLE accountpreferences; --");

// Each test starts with the services installed and the hostile identity set. A test that switches
// to another identity may leave it so, since TearDown restores the one from before SetUp.
class DocumentViewSettingsTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        // Both values are taken before install() and setInstallation() run; taken afterwards,
        // TearDown would restore the test's own state and later tests in the process would run
        // with it.
        savedLegacyServices = LGRLegacyAccountsImportServices::shared();
        savedInstallation = LGRPreferences::sharedPreferences()->uniqueID();
        LGRApplicationServices::install();
        setInstallation(hostileInstallation);
    }
    void TearDown() override
    {
        // The fixture's own changes are undone first, while what the base class set up is still
        // there.
        setInstallation(savedInstallation);
        LGRLegacyAccountsImportServices::shared() = savedLegacyServices;
        AccountsDocumentTest::TearDown();
    }

    static void setInstallation(const QString& uniqueID) { LGRPreferences::sharedPreferences()->setUniqueID(uniqueID); }

    // ASSERT macros need a void function, so a failed open is only recorded here with EXPECT.
    // Callers therefore assert on the returned pointer before they use it.
    std::unique_ptr<LGRAccountsDocument> openNewPackage()
    {
        int result = 0;
        auto document = open(makePackage(QStringLiteral("Views")), &result);
        EXPECT_EQ(result, 1);
        return document;
    }

    // The owner and account of every row, in one order; read once the document's connection has no write open.
    static QStringList owners(LGRAccountsDocument& document)
    {
        // SQLite reports 0 here while a transaction is open. Uncommitted rows would be missing
        // from the separate connection below, and the comparison would then fail for a misleading
        // reason.
        EXPECT_NE(sqlite3_get_autocommit(document.database()), 0) << "a transaction was left open";
        // Each result row comes back with its columns joined by '|', the form that ownerRow()
        // builds for the expected side.
        return lwtest::TestDatabase(document.workingDatabasePath(), SQLITE_OPEN_READONLY)
            .rows(QStringLiteral("SELECT uniqueID, accountCreator||'-'||accountNumber FROM accountpreferences "
                                 "ORDER BY uniqueID, accountCreator, accountNumber"));
    }

    // Puts a row into the table without the document's writer, so the blob can be anything, even
    // bytes that do not decode. It takes a bare connection, which lets the merge test use it on a
    // plain database file. A failed ASSERT leaves just this helper; the calling test carries on
    // with the failure recorded.
    static void insertRow(sqlite3* db, const UIID& account, const QString& owner, const QByteArray& blob)
    {
        QKStatement insert(db,
            "INSERT INTO accountpreferences (accountCreator,accountNumber,uniqueID,preferences,modifiedDate) "
            "VALUES (?,?,?,?,0)");
        // SQLite numbers parameters from 1. The && chain stops at the first bind that fails, so
        // the insert is not run with a parameter unset.
        ASSERT_TRUE(insert.bindInt(1, account.creator) && insert.bindInt(2, account.number) && insert.bindText(3, owner)
            && insert.bindBlob(4, blob) && insert.stepDone());
    }

    // Encodes through the same service hook the application installs, so it relies on SetUp having
    // called install(). That encoder fills in values a record lacks; a test that needs a sparse
    // blob has to archive the map itself.
    static QByteArray encoded(const QVariantMap& record)
    {
        return LGRAccountsDocumentServices::shared().encodeAccountPreferences(record);
    }

    LGRLegacyAccountsImportServices savedLegacyServices;
    QString savedInstallation;
};

// Builds the expected text for one row: the shared owner with account creator 1, number 3 gives
// "Shared OS X Mac|1-3". The owner is substituted first, so an owner containing %2 or %3 would be
// altered by the later arg() calls; the owners used here contain neither.
QString ownerRow(const QString& owner, const UIID& account)
{
    return QStringLiteral("%1|%2-%3").arg(owner).arg(account.creator).arg(account.number);
}

TEST_F(DocumentViewSettingsTest, EachRecordIsStoredOnceForEachOwnerAndReadsBackForBoth)
{
    auto document = openNewPackage();
    ASSERT_TRUE(document);
    const auto checking = addAccount(*document, QStringLiteral("Checking"));
    LGRAccountPreferences record;
    record.setAccount(checking->idee());
    record.setDisplayExpanded(true);
    // One day after the reference date, so the round trip also covers a date value.
    record.setScheduleReminderLastReminderDate(LWClock::referenceDate().addSecs(86400));
    record.setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier("date", true, 12,
        QVariantList {
            QVariantMap { { "identifier", "date" }, { "width", 88 }, { "show", true }, { "lastIndex", 0 } } },
        "entry");
    record.setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(7, 20000), LGRMakeIdee(8, 3) }, "entry");
    record.setObjectForKey(QString::fromUtf8("Zürich 😀"), "note");
    document->setAccountPreferencesForAccountWithIdee(checking->idee(), record.asDictionary());
    const UIID allAccounts = LGRMakeIdee(0, 0);
    // Asking for the record of account 0-0 is enough to make the document hold one. The test never
    // sets it, yet the save below writes it, which is why 0-0 is among the expected rows.
    const QVariantMap allAccountsRecord = document->accountPreferencesForAccountWithIdee(allAccounts);

    ASSERT_TRUE(document->accountPreferences_Save());
    ASSERT_TRUE(document->accountPreferences_Save()); // again: the rows are replaced, not added to
    // Two owners times two accounts gives four rows. The loops follow the ORDER BY in owners():
    // "INSTALLATION..." sorts before "Shared...", and 0-0 before the new account.
    QStringList expectedRows;
    for (const QString& owner : { hostileInstallation, sharedOwner })
        for (const UIID& account : { allAccounts, checking->idee() })
            expectedRows.append(ownerRow(owner, account));
    EXPECT_EQ(owners(*document), expectedRows);

    // The stored form is the keyed archive of the record's dictionary; keys a record does not know are not kept.
    QVariantMap expected = record.asDictionary();
    // The loaded record and both stored blobs are compared with this map, so the unknown key has
    // to go from the expectation once, here.
    expected.remove("note");
    // The owner is left out of the condition on purpose of the count below: the account has one
    // row for the installation and one for the shared owner, and both blobs must decode to the
    // same dictionary.
    QKStatement blobs(document->database(), "SELECT preferences FROM accountpreferences WHERE accountNumber=?");
    ASSERT_TRUE(blobs.bindInt(1, checking->idee().number));
    int blobCount = 0;
    while (blobs.step() == SQLITE_ROW) {
        ++blobCount;
        const std::optional<QVariant> root = LWKeyedArchiver::unarchiveObjectWithData(blobs.columnBlob(0));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->toMap(), expected);
    }
    EXPECT_EQ(blobCount, 2);

    // This installation reads its own rows; another one, which has none, reads the shared copy.
    for (const QString& installation : { hostileInstallation, QStringLiteral("ANOTHER") }) {
        SCOPED_TRACE(installation.toStdString());
        // The identity is read at load time, so the same open document can be loaded again as a
        // different installation.
        setInstallation(installation);
        ASSERT_TRUE(document->accountPreferences_Load());
        const std::optional<QVariantMap> read = document->_accountPreferencesForAccountWithIdee(checking->idee());
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, expected);
        // Goes through the typed reader as well, to show that the identities come back as UIID
        // values in their original order.
        EXPECT_EQ(LGRAccountPreferences(read).selectedIdeesForTableIdentifier("entry"),
            (QList<UIID> { LGRMakeIdee(7, 20000), LGRMakeIdee(8, 3) }));
    }
    // The loop ended as "ANOTHER". Switching back makes this load take the 0-0 record from the
    // installation's own row.
    setInstallation(hostileInstallation);
    ASSERT_TRUE(document->accountPreferences_Load());
    EXPECT_EQ(document->_accountPreferencesForAccountWithIdee(allAccounts), allAccountsRecord);
}

// What another installation left in the shared copy: its check numbers reach the accounts, its view settings only
// those accounts this installation has none for, and nothing of accounts the document does not have.
TEST_F(DocumentViewSettingsTest, TheInstallationsOwnRecordWinsOverTheSharedCopy)
{
    auto document = openNewPackage();
    ASSERT_TRUE(document);
    const auto checking = addAccount(*document, QStringLiteral("Checking"));
    const auto savings = addAccount(*document, QStringLiteral("Savings"));
    const UIID unknown = LGRMakeIdee(99, 99);
    // Builds a record from raw keys. The two parameters differ from row to row below, so a loaded
    // value tells which row it came from.
    const auto recordOf = [](const UIID& account, bool expanded, int lastCheckNumber) {
        return QVariantMap { { "account", QKNSDataAdditions::dataWithUIID(account) }, { "displayExpanded", expanded },
            { "lastCheckNumber", lastCheckNumber }, { "lastEntryDate", 20260301 } };
    };
    document->setAccountPreferencesForAccountWithIdee(checking->idee(), recordOf(checking->idee(), true, 101));
    ASSERT_TRUE(document->accountPreferences_Save());

    sqlite3* db = document->database();
    // The save has just written a shared copy of the Checking record too. It is removed so that
    // the differing one inserted next is the sole shared row for that account.
    ASSERT_EQ(
        sqlite3_exec(db, "DELETE FROM accountpreferences WHERE uniqueID='Shared OS X Mac'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Checking now has expanded=true with check number 101 in its own row, and expanded=false with
    // 250 in the shared one.
    insertRow(db, checking->idee(), sharedOwner, encoded(recordOf(checking->idee(), false, 250)));
    insertRow(db, savings->idee(), sharedOwner, encoded(recordOf(savings->idee(), true, 77)));
    insertRow(db, unknown, sharedOwner, encoded(recordOf(unknown, true, 5)));
    // A row of a third installation for Savings. Its values, false and 1, must not turn up in what
    // is loaded.
    insertRow(db, savings->idee(), QStringLiteral("ANOTHER"), encoded(recordOf(savings->idee(), false, 1)));

    ASSERT_TRUE(document->accountPreferences_Load());
    // Checking from its own row and Savings from the shared one. The shared row for 99-99 is
    // dropped because the document has no such account.
    EXPECT_EQ(document->accountPreferences().size(), 2);
    const std::optional<QVariantMap> own = document->_accountPreferencesForAccountWithIdee(checking->idee());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->value("displayExpanded").toBool());
    // The check number follows a different rule from the view settings: the account gets 250 from
    // the shared row although the installation's own record, which says 101, wins for
    // displayExpanded.
    EXPECT_EQ(checking->lastCheckNumber(), 250);
    const std::optional<QVariantMap> shared = document->_accountPreferencesForAccountWithIdee(savings->idee());
    ASSERT_TRUE(shared);
    // True is the shared row's value; the row of "ANOTHER" says false.
    EXPECT_TRUE(shared->value("displayExpanded").toBool());
    EXPECT_EQ(savings->lastCheckNumber(), 77);
    EXPECT_EQ(savings->lastEntryDate(), 20260301);
    EXPECT_FALSE(document->_accountPreferencesForAccountWithIdee(unknown));
}

TEST_F(DocumentViewSettingsTest, AFailedWriteKeepsTheRowsThatWereThere)
{
    // Document connections run no trigger a file carries; a temporary one on the document's own connection stands in
    // for a database that refuses a row.
    const QString loose = dir.filePath(QStringLiteral("Loose.db"));
    // The database is copied out of its package to a path of its own, so that the trigger's path
    // test below can single it out.
    ASSERT_TRUE(QFile::copy(LGRAccountsDocument::packageDatabasePath(makePackage(QStringLiteral("Template"))), loose));
    // The object has to exist before a document opens the file, since the trigger is placed on
    // connections as they are opened. It stays in scope for both cases, and the path test keeps it
    // off other databases.
    const lwtest::TemporaryTriggerOnOpenedConnections refuse(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON accountpreferences WHEN NEW.accountNumber = 666 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END",
        [loose](const QString& path) { return path == loose; });
    // The QUrl sits deep inside the table and column lists, where the record's structure is still
    // well formed. The failure thus comes from archiving the value and not from the shape of the
    // record.
    const QVariantMap unstorable { { "tables",
        QVariantList { QVariantMap { { "identifier", "entry" },
            { "columns",
                QVariantList { QVariantMap { { "identifier", "link" }, { "url", QUrl("file:///x") } } } } } } } };
    // One failure comes from SQLite and one from the encoder; both must leave the table as it was.
    const struct {
        const char* failure;
        UIID account;
        QVariantMap record;
    } cases[] = {
        { "the database refuses a row", LGRMakeIdee(1, 666), {} },
        { "a record holds a value no archive can", LGRMakeIdee(1, 3), unstorable },
    };
    const QStringList before { ownerRow(hostileInstallation, LGRMakeIdee(1, 1)),
        ownerRow(sharedOwner, LGRMakeIdee(1, 1)) };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.failure);
        // Both cases use the same file with a fresh document. The second one starts on the rows
        // the first left behind, which are again those in before if the rollback worked.
        auto document = newDocument();
        document->setDatabasePath(loose);
        document->setAccountPreferencesForAccountWithIdee(LGRMakeIdee(1, 1), {});
        ASSERT_TRUE(document->accountPreferences_Save());
        // Confirms the starting point: account 1-1 under each of the two owners. Without it, an
        // empty table before and after would look like success.
        ASSERT_EQ(owners(*document), before);

        // The old row goes, a new one is written, then the failing one stops the write.
        document->removeAccountPreferencesForAccountWithIdee(LGRMakeIdee(1, 1));
        document->setAccountPreferencesForAccountWithIdee(LGRMakeIdee(1, 2), {});
        // The failing record is set last. After the refused save neither the removal of 1-1 nor
        // the new 1-2 may show, so the whole write has to act as one transaction.
        document->setAccountPreferencesForAccountWithIdee(testCase.account, testCase.record);
        // Errors gather in a shared list. Clearing it ties the check below to this save and not to
        // the previous case.
        QKErrors::removeAllErrors();
        EXPECT_FALSE(document->accountPreferences_Save());
        // The encoder's failure is reported under the same name as the refused row.
        EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_EQ(owners(*document), before);
        // Releases the file before the next case opens it with another document.
        ASSERT_TRUE(document->closeDatabase());
    }
}

TEST_F(DocumentViewSettingsTest, BlobsThatDoNotReadArePassedOver)
{
    // A hand-written keyed archive. The root points to object 1, an array whose single element
    // points to object 1 again; a decoder that followed references without a check would recurse
    // without end. Object 2 is the array's class.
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
    // Changes the class reference from 2 to 99, while the object table ends at index 2.
    const QByteArray outOfRange = QByteArray(cyclic).replace("<integer>2</integer>", "<integer>99</integer>");
    // The replacement hits both places that hold the class name, $classname and the first entry of
    // $classes.
    const QByteArray unknownClass = QByteArray(cyclic).replace("<string>NSArray</string>", "<string>NSColor</string>");
    // The decoder is tried alone first, so that a failure here can be told from one in the load
    // below.
    for (const QByteArray& refused : { cyclic, outOfRange, unknownClass, QByteArray("garbage") })
        EXPECT_FALSE(LWKeyedArchiver::unarchiveObjectWithData(refused));

    auto document = openNewPackage();
    ASSERT_TRUE(document);
    sqlite3* db = document->database();
    const UIID goodAccount = LGRMakeIdee(1, 100);
    const QVariantMap good { { "account", QKNSDataAdditions::dataWithUIID(goodAccount) }, { "lastCheckNumber", 7 } };
    // The readable row is fourth of seven. A load that gave up at the first bad blob would miss
    // it, and one that stopped after it would not meet the garbage, the empty blob and the archive
    // whose root is a string instead of a dictionary.
    const struct {
        UIID account;
        QByteArray blob;
    } rows[] = {
        { LGRMakeIdee(1, 1), cyclic },
        { LGRMakeIdee(1, 2), outOfRange },
        { LGRMakeIdee(1, 3), unknownClass },
        { goodAccount, encoded(good) },
        { LGRMakeIdee(1, 4), QByteArray("garbage") },
        { LGRMakeIdee(1, 5), QByteArray() },
        { LGRMakeIdee(1, 6), LWKeyedArchiver::archivedDataWithRootObject("text") },
    };
    for (const auto& row : rows)
        insertRow(db, row.account, hostileInstallation, row.blob);

    ASSERT_TRUE(document->accountPreferences_Load());
    // Asserted, not just expected, because first() on an empty list is not allowed.
    ASSERT_EQ(document->accountPreferences().size(), 1);
    EXPECT_EQ(LGRAccountPreferences(document->accountPreferences().first()).account(), goodAccount);
    EXPECT_EQ(document->accountPreferences().first().value("lastCheckNumber"), 7);
}

// A stored record that lacks values (written by an older version, or by another program) reads as a whole record:
// the missing values get their defaults, the reminder style follows the application's interval, what it holds stays.
TEST_F(DocumentViewSettingsTest, StoredRecordsAreReadThroughTheRecordReader)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const int32_t savedInterval = preferences->scheduleReminderInterval();
    // Set before the load, since the reminder style missing from the stored record is worked out
    // from this interval.
    preferences->setScheduleReminderInterval(1800);
    auto document = openNewPackage();
    ASSERT_TRUE(document);
    const auto checking = addAccount(*document, QStringLiteral("Checking"));
    // Holds neither lastCheckNumber, lastEntryDate, displayExpanded nor a reminder style, so each
    // of those has to come from the reader. The negative row and the "junk" key are there to be
    // discarded.
    const QVariantMap sparse {
        { "account", QKNSDataAdditions::dataWithUIID(checking->idee()) },
        { "checkPrintingStartingCheckNumber", 500 },
        { "tables",
            QVariantList {
                QVariantMap { { "identifier", "entry" }, { "selectedRow", -5 }, { "sortDescending", true } } } },
        { "junk", "dropped" },
    };
    // Archived as it stands, not through the record writer, which would fill in what is missing.
    insertRow(document->database(), checking->idee(), hostileInstallation,
        LWKeyedArchiver::archivedDataWithRootObject(sparse));
    ASSERT_TRUE(document->accountPreferences_Load());
    // Can be put back at once: the style was settled during the load, and the checks below read
    // the loaded record.
    preferences->setScheduleReminderInterval(savedInterval);

    const std::optional<QVariantMap> read = document->_accountPreferencesForAccountWithIdee(checking->idee());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("scheduleReminderIntervalStyle").toInt(), 2) << "derived from 1800 seconds";
    EXPECT_EQ(read->value("checkPrintingStartingCheckNumber").toInt(), 500);
    EXPECT_EQ(read->value("lastCheckNumber").toInt(), 0);
    // Tested for presence alone; the point is that the key exists even though the stored record
    // lacked it.
    EXPECT_TRUE(read->contains("lastEntryDate"));
    EXPECT_FALSE(read->value("displayExpanded").toBool());
    EXPECT_FALSE(read->contains("junk"));
    LGRAccountPreferences record(read);
    // Shows that the bad selectedRow is replaced by itself, while the sort direction from the same
    // table entry survives.
    EXPECT_TRUE(record.sortDescendingForTableIdentifier("entry"));
    EXPECT_EQ(record.selectedRowForTableIdentifier("entry"), -1) << "a negative row is not kept";
}

// With the application's services installed, every merge rewrites the identities a view settings record selects
// when it renumbers the other copy's creators: the selection still names the same entry afterwards.
TEST_F(DocumentViewSettingsTest, AMergeThatRenumbersCreatorsKeepsTheSelectionOnItsRecord)
{
    const QString target = dir.filePath(QStringLiteral("target.db"));
    const QString source = dir.filePath(QStringLiteral("source.db"));
    // The two files differ just in the byte that makes up creator 2 and in the entry's amount: 7
    // and -7 in the target, 8 and -8 in the source.
    for (const auto& [path, creator] : { std::pair { target, 7 }, std::pair { source, 8 } }) {
        ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
        lwtest::TestDatabase d(path);
        // Both files get the same documentID, as two copies of one document have.
        d.exec("UPDATE general SET documentID='0F5A1E2C-1111-2222-3333-444455556666'");
        // Two shared creators, then one of the copy's own (so index 2 names a different installation in each).
        for (int i : { 0, 1, 2 })
            d.exec(QStringLiteral("INSERT INTO creators (creator,number) VALUES (x'%1',%2)")
                       .arg(QString::fromLatin1(QByteArray(15, char(i == 2 ? creator : i)).toHex() + "01"))
                       .arg(i));
        d.exec("INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Checking',0,100,'USD',10)");
        // Both entries are called 2-5 in their own file yet are different entries. The amount is
        // what tells them apart after the merge, when the identities have changed.
        d.exec(QStringLiteral("INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                              "modifiedDate) VALUES (0,100,2,5,20240101,%1,20)")
                   .arg(-creator));
    }
    LGRAccountPreferences record;
    record.setAccount(LGRMakeIdee(0, 100));
    // In the source, 2-5 means the entry with amount -8. Left unchanged in the target, it would
    // name the entry with amount -7.
    record.setSelectedIdeesForTableIdentifier(QList<UIID> { LGRMakeIdee(2, 5) }, "entry");
    {
        // The inner scope ends this connection before the merge opens the same file.
        lwtest::TestDatabase d(source);
        insertRow(d.db, LGRMakeIdee(0, 100), QStringLiteral("OTHER"),
            LGRAccountPreferencesStorage::archivedPreferences(record));
        d.exec("INSERT INTO modifications VALUES ('OTHER',30)");
    }

    ASSERT_EQ(
        LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(target, source), LGRMergeResult::Completed);
    lwtest::TestDatabase merged(target, SQLITE_OPEN_READONLY);
    // The target already uses creator indexes 0 to 2, so the source's creator 2 becomes 3 and its
    // entry 2-5 becomes 3-5.
    EXPECT_EQ(merged.value("SELECT creator||'-'||number FROM entries WHERE amount=-8"), QStringLiteral("3-5"));
    QKStatement blob(merged.db, "SELECT preferences FROM accountpreferences WHERE uniqueID='OTHER'");
    ASSERT_EQ(blob.step(), SQLITE_ROW);
    LGRAccountPreferences read(LGRAccountPreferencesStorage::preferencesDictionaryFromArchive(blob.columnBlob(0)));
    // The identity is inside the archived blob, where no SQL update of the creator columns reaches
    // it. The merge has to decode the record, change 2-5 to 3-5 and encode it again.
    EXPECT_EQ(read.selectedIdeesForTableIdentifier("entry"), QList<UIID> { LGRMakeIdee(3, 5) });
}

} // namespace
} // namespace documenttest
