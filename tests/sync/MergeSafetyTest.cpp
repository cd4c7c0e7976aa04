// What the merge engine does with copies that registered their own creators, and with sources it must not trust:
// every refusal leaves the target byte for byte as it was and says why.

#include "MergeTestSupport.h"

#include "document/LGRDocumentSchema.h"
#include "foundation/QKUIIDAdditions.h"
#include "support/ConnectionFaults.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QDir>

using namespace mergetest;

namespace {

using Engine = LGRMergeResult;

LGRMergeResult merge(const QString& a, const QString& b, const LGRMergeOptions& options = LGRMergeOptions())
{
    return LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(a, b, options);
}

class MergeSafetyTest : public MergeFixture {
protected:
    // The files in the folder: a run leaves no private copies behind.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    bool errorTitled(const QString& text) const
    {
        for (const auto& error : QKErrors::actualErrors()) {
            if (error->title().contains(text) || error->details().contains(text))
                return true;
        }
        return false;
    }
};

// Both copies registered creators of their own since they parted; B's identities are renumbered into A's creator
// list, without colliding with A's, also when two creators swap places.
TEST_F(MergeSafetyTest, CreatorsRenumberedWithoutCollision)
{
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B.db");
    {
        Doc da(a);
        setCreators(da, { 0, 1, 7, 8, 2 });
        da.entry(0, 100, 4, 10000, -1, 60); // A's own new creator uuid(2)
        da.entry(0, 100, 2, 1, -7, 60); // made under uuid(7)
        Doc db(b);
        setCreators(db, { 0, 1, 8, 7, 3, 4 }); // uuid(7) and uuid(8) in swapped places
        db.entry(0, 100, 4, 10000, -3, 70); // uuid(3)
        db.entry(0, 100, 5, 10000, -4, 70); // uuid(4)
        db.entry(0, 100, 3, 2, -77, 70); // uuid(7)
        db.entry(0, 100, 2, 3, -88, 70, "linkedEntryCreator=3,linkedEntryNumber=2"); // uuid(8), linked to uuid(7)
        db.split(5, 10000, 2, 3, -4);
        db.exec("UPDATE accounts SET foldersOrder='2-5,junk,9-1,2147483647-4,3-6',modifiedDate=70");
        // View state whose selected identities are 8-byte values: uuid(8)'s 2-9 and a placeholder.
        db.exec("INSERT INTO accountpreferences VALUES (0,100,'one',x'0200000009000000FFFFFF7F01000000',5)");
    }
    const SelectedIdeesRewriteForTesting rewrite;
    ASSERT_EQ(merge(a, b), Engine::Completed);
    Doc da(a);
    EXPECT_EQ(da.rows("SELECT hex(creator) FROM creators ORDER BY number"),
        QStringList({ uuid(0).toHex().toUpper(), uuid(1).toHex().toUpper(), uuid(7).toHex().toUpper(),
            uuid(8).toHex().toUpper(), uuid(2).toHex().toUpper(), uuid(3).toHex().toUpper(),
            uuid(4).toHex().toUpper() }));
    EXPECT_EQ(da.rows("SELECT creator,number,amount,linkedEntryCreator,linkedEntryNumber FROM entries ORDER BY "
                      "creator,number"),
        QStringList({ "2|1|-7|2147483647|0", "2|2|-77|2147483647|0", "3|3|-88|2|2", "4|10000|-1|2147483647|0",
            "5|10000|-3|2147483647|0", "6|10000|-4|2147483647|0" }));
    EXPECT_EQ(da.rows("SELECT entryCreator,entryNumber,categoryCreator,categoryNumber FROM splitlineitems"),
        QStringList({ "6|10000|3|3" }));
    EXPECT_EQ(da.value("SELECT foldersOrder FROM accounts"), "3-5,2-6");
    EXPECT_EQ(da.value("SELECT hex(preferences) FROM accountpreferences"), "0300000009000000");
}

// Values from the source are bound: a code holding quotes is an ordinary code, and a path holding quotes an
// ordinary path.
TEST_F(MergeSafetyTest, QuotesInSourceValuesAndPath)
{
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B'\"; DETACH x.db");
    {
        Doc da(a);
        da.currency("Q''Z", 2, 10);
        Doc db(b);
        db.exec("DELETE FROM currencies WHERE code='Q''Z'");
        QKStatement insert(db.db(), "INSERT INTO currencies (code,rate,modifiedDate) VALUES (?,3,20)");
        insert.bindText(1, "X'); DROP TABLE entries; --");
        ASSERT_TRUE(insert.stepDone());
        db.exec("INSERT INTO removedcurrencies (code,removedDate) VALUES ('Q''Z',30)");
    }
    {
        Doc da(a);
        da.exec("UPDATE currencies SET modifiedDate=10");
    }
    ASSERT_EQ(merge(a, b), Engine::Completed);
    Doc da(a);
    EXPECT_EQ(da.rows("SELECT code,rate FROM currencies ORDER BY code"),
        QStringList({ "USD|1", "X'); DROP TABLE entries; --|3" }));
    EXPECT_EQ(da.rows("SELECT code FROM removedcurrencies"), QStringList({ "Q'Z" }));
    EXPECT_EQ(da.value("SELECT count(*) FROM sqlite_master WHERE name='entries'"), "1");
}

// A newer data version, a truncated file, something that is no database, a document missing a table: the run
// fails before anything is merged, A is unchanged and no private copy is left.
TEST_F(MergeSafetyTest, HostileSourcesAreRefused)
{
    struct Hostile {
        const char* name;
        std::function<void(const QString& path)> spoil;
        const char* expectedError;
    };
    const QList<Hostile> hostile {
        { "newer", [](const QString& p) { Doc(p).exec("UPDATE general SET dataVersion=29"); }, "newer version" },
        // 2^32 + 28: read as 32 bits it would pass for the current version.
        { "newer beyond 32 bits", [](const QString& p) { Doc(p).exec("UPDATE general SET dataVersion=4294967324"); },
            "newer version" },
        { "a creator longer than 16 bytes",
            [](const QString& p) { Doc(p).exec("UPDATE creators SET creator=creator||x'00' WHERE number=1"); },
            "damaged creator list" },
        { "no document identity", [](const QString& p) { Doc(p).exec("UPDATE general SET documentID=NULL"); },
            "no document identity" },
        { "truncated",
            [](const QString& p) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.resize(f.size() / 2));
            },
            "" },
        { "not a database",
            [](const QString& p) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("this is plain text and no database at all, " + QByteArray(4000, 'x'));
            },
            "can't be read" },
        { "missing column", [](const QString& p) { Doc(p).exec("ALTER TABLE entries DROP COLUMN notes"); },
            "entries.notes" },
        { "no general row", [](const QString& p) { Doc(p).exec("DELETE FROM general"); }, "" },
        { "entries as a view",
            [](const QString& p) {
                Doc(p).exec("ALTER TABLE entries RENAME TO stored");
                Doc(p).exec("CREATE VIEW entries AS SELECT * FROM stored");
            },
            "Not a table" },
    };
    const QString a = copyOfBase("A.db");
    const QByteArray before = bytes(a);
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        QKErrors::removeAllErrors();
        const QString b = copyOfBase("B.db");
        h.spoil(b);
        const QStringList filesBefore = files();
        EXPECT_EQ(merge(a, b), Engine::Failed);
        EXPECT_EQ(bytes(a), before);
        EXPECT_EQ(files(), filesBefore);
        EXPECT_TRUE(QKErrors::hasActualErrors());
        if (*h.expectedError) {
            EXPECT_TRUE(errorTitled(QString::fromUtf8(h.expectedError)));
        }
    }
    // The target is checked the same way.
    QKErrors::removeAllErrors();
    Doc(a).exec("UPDATE general SET dataVersion=29");
    const QByteArray newer = bytes(a);
    EXPECT_EQ(merge(a, copyOfBase("B.db")), Engine::Failed);
    EXPECT_EQ(bytes(a), newer);
    EXPECT_TRUE(errorTitled("newer version"));
}

// An index that disagrees with its table is damage only the full check finds (the quick check passes it): in
// either file the run refuses before anything is merged, names the damaged file, and A is left as it was.
TEST_F(MergeSafetyTest, AnIndexThatDisagreesWithItsTableIsFoundInEitherFile)
{
    // The entries change behind their identity index: it is taken out of the schema, the rows renumbered, and put
    // back as it was.
    const auto spoil = [](const QString& path) {
        QString sql;
        QString rootPage;
        {
            Doc d(path);
            d.entry(0, 100, 1, 5, -12, 60);
            sql = d.value("SELECT sql FROM sqlite_master WHERE name='entriesIdee'");
            rootPage = d.value("SELECT rootpage FROM sqlite_master WHERE name='entriesIdee'");
            d.exec("PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='entriesIdee'");
        }
        Doc(path).exec("UPDATE entries SET number=number+1000");
        Doc(path).exec(QStringLiteral("PRAGMA writable_schema=ON; INSERT INTO sqlite_master VALUES "
                                      "('index','entriesIdee','entries',%1,'%2')")
                           .arg(rootPage, QString(sql).replace(QLatin1Char('\''), QStringLiteral("''"))));
        const Doc d(path);
        ASSERT_EQ(d.value("PRAGMA quick_check"), "ok");
        ASSERT_NE(d.value("PRAGMA integrity_check"), "ok");
    };
    for (const bool targetDamaged : { false, true }) {
        SCOPED_TRACE(targetDamaged ? "A damaged" : "B damaged");
        QKErrors::removeAllErrors();
        const QString a = copyOfBase("A.db");
        const QString b = copyOfBase("B.db");
        spoil(targetDamaged ? a : b);
        const QByteArray before = bytes(a);
        const QStringList filesBefore = files();
        EXPECT_EQ(merge(a, b), Engine::Failed);
        EXPECT_EQ(bytes(a), before);
        EXPECT_EQ(files(), filesBefore);
        EXPECT_TRUE(errorTitled("integrity check"));
        EXPECT_TRUE(errorTitled(targetDamaged ? a : b));
        EXPECT_FALSE(errorTitled(targetDamaged ? b : a));
    }
}

// A failure in the middle of the run (here A refuses every new entry) fails the whole run; A keeps its old content.
TEST_F(MergeSafetyTest, FailureMidwayLeavesTargetUntouched)
{
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B.db");
    Doc(b).entry(0, 100, 1, 5, -1, 70);
    const lwtest::RefuseStatementsOnOpenedConnections refuse(SQLITE_INSERT, "entries");
    const QByteArray before = bytes(a);
    const QStringList filesBefore = files();
    EXPECT_EQ(merge(a, b), Engine::Failed);
    EXPECT_EQ(bytes(a), before);
    EXPECT_EQ(files(), filesBefore);
    EXPECT_TRUE(errorTitled("not authorized"));
}

// A run whose id goes stale stops, answers "cancelled" (no success) and leaves A as it was; an id of 0 or less
// never asks.
TEST_F(MergeSafetyTest, CancelledRunIsNoSuccess)
{
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B.db");
    Doc(b).entry(0, 100, 1, 5, -1, 70);
    const QByteArray before = bytes(a);

    for (int allowed : { 0, 3, 12, 25 }) {
        int asked = 0;
        LGRMergeOptions options;
        options.saveOrSyncID = 7;
        options.saveOrSyncShouldContinue = [&](int32_t id) {
            EXPECT_EQ(id, 7);
            return ++asked <= allowed;
        };
        EXPECT_EQ(merge(a, b, options), Engine::Cancelled) << allowed;
        EXPECT_EQ(bytes(a), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".merge").size(), 0);
    }

    LGRMergeOptions never;
    never.saveOrSyncID = 0;
    never.saveOrSyncShouldContinue = [](int32_t) {
        ADD_FAILURE() << "asked";
        return false;
    };
    EXPECT_EQ(merge(a, b, never), Engine::Completed);
    EXPECT_EQ(Doc(a).value("SELECT amount FROM entries"), "-1");
}

// A file at an older data version, target or source, is upgraded on the run's private copy only, the way the opening
// upgrades a document, and then merges like any other; the caller's files stay as they were.
TEST_F(MergeSafetyTest, OlderVersionIsUpgradedOnThePrivateCopy)
{
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B.db");
    Doc(a).exec("UPDATE general SET dataVersion=27");
    {
        Doc db(b);
        db.exec("UPDATE general SET dataVersion=27");
        db.entry(0, 100, 1, 5, -1, 70);
    }
    const QByteArray source = bytes(b);
    ASSERT_EQ(merge(a, b), Engine::Completed);
    EXPECT_EQ(bytes(b), source);
    EXPECT_EQ(Doc(a).value("SELECT dataVersion FROM general"), "28");
    EXPECT_EQ(Doc(a).value("SELECT amount FROM entries"), "-1");
    EXPECT_EQ(files(), QStringList({ "A.db", "B.db", "base.db" }));

    // One too old for any upgrade is refused, and says why.
    QKErrors::removeAllErrors();
    Doc(b).exec("UPDATE general SET dataVersion=8");
    const QByteArray target = bytes(a);
    EXPECT_EQ(merge(a, b), Engine::Failed);
    EXPECT_EQ(bytes(a), target);
    EXPECT_TRUE(errorTitled("needs to be updated"));
    EXPECT_TRUE(errorTitled("too old"));
}

// The identity indexes hold no data: a copy from a peer without them merges into one with them and the other way
// round, with the same rows, and the target keeps the indexes it had.
TEST_F(MergeSafetyTest, CopiesWithAndWithoutTheIdentityIndexesMergeAlike)
{
    const QString names = "SELECT name FROM sqlite_master WHERE type='index' ORDER BY name";
    for (const bool targetHasThem : { true, false }) {
        SCOPED_TRACE(targetHasThem ? "the source lacks them" : "the target lacks them");
        const QString a = copyOfBase("A.db");
        const QString b = copyOfBase("B.db");
        {
            Doc without(targetHasThem ? b : a);
            for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes())
                if (index.name != "removedEntriesIdee" && index.name != "schedulecommittedentriesScheduleIdee")
                    without.exec("DROP INDEX " + index.name);
            Doc da(a);
            da.entry(0, 100, 0, 7, -3.5, 60);
            Doc db(b);
            db.entry(0, 100, 1, 5, -1, 70);
            db.exec("INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (1,5,-1)");
        }
        const QStringList indexesBefore = Doc(a).rows(names);
        ASSERT_EQ(merge(a, b), Engine::Completed);
        Doc da(a);
        EXPECT_EQ(da.rows("SELECT creator,number,amount FROM entries ORDER BY creator,number"),
            QStringList({ "0|7|-3.5", "1|5|-1" }));
        EXPECT_EQ(da.rows("SELECT entryCreator,entryNumber,amount FROM splitlineitems"), QStringList({ "1|5|-1" }));
        EXPECT_EQ(da.rows(names), indexesBefore);
        EXPECT_EQ(da.value("PRAGMA integrity_check"), "ok");
    }
}

// Bookkeeping: stamps keep the latest per client, view state the latest per account and installation (the
// source's on a tie), a missing optional table is no failure, and an older document id stored as bytes is
// replaced by its text.
TEST_F(MergeSafetyTest, BookkeepingTables)
{
    const QString a = copyOfBase("A.db");
    const QString b = copyOfBase("B.db");
    {
        Doc da(a);
        da.exec("INSERT INTO modifications VALUES ('one',10),('two',50)");
        da.exec("INSERT INTO accountpreferences VALUES (0,100,'one',x'01',10),(0,100,'two',x'02',20)");
        da.exec("INSERT INTO synceddocuments VALUES (CAST('0F5A1E2C-1111-2222-3333-444455556666' AS BLOB),20200101)");
        Doc db(b);
        db.exec("INSERT INTO modifications VALUES ('one',30),('two',40),('three',5)");
        db.exec("INSERT INTO accountpreferences VALUES (0,100,'one',x'03',5),(0,100,'two',x'04',20)");
    }
    ASSERT_EQ(merge(a, b), Engine::Completed);
    {
        Doc da(a);
        EXPECT_EQ(da.rows("SELECT clientID,modifiedDate FROM modifications ORDER BY clientID"),
            QStringList({ "one|30", "three|5", "two|50" }));
        EXPECT_EQ(da.rows("SELECT uniqueID,hex(preferences) FROM accountpreferences ORDER BY uniqueID"),
            QStringList({ "one|01", "two|04" }));
        EXPECT_EQ(da.rows("SELECT documentID,typeof(documentID) FROM synceddocuments"),
            QStringList({ "0F5A1E2C-1111-2222-3333-444455556666|text" }));
    }
    Doc(b).exec("DROP TABLE modifications");
    EXPECT_EQ(merge(a, b), Engine::Completed);
    EXPECT_EQ(Doc(a).value("SELECT count(*) FROM modifications"), "3");
}

} // namespace
