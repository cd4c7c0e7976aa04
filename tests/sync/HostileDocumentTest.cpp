// Documents that arrive with something of their own (triggers, views, an older or impossible data version) and
// documents whose copies parted long ago: saving, merging and opening them keeps every record as it was written.

#include "DocumentSavingFixture.h"

#include "foundation/QKLog.h"
#include "foundation/QKUIIDAdditions.h"
#include "sync/LGRMergeCommands.h"
#include "sync/LGRSyncServices.h"

using mergetest::Doc;
using mergetest::DocumentSaving;
using mergetest::MergeFixture;
using mergetest::shownErrors;

namespace {

// Triggers a document from elsewhere may carry: one empties the entries whenever the general row or an account
// changes (every save writes them), one multiplies the amount of every entry inserted (every merge inserts).
const char* const hostileTriggers[] = {
    "CREATE TRIGGER wipe AFTER UPDATE ON general BEGIN DELETE FROM entries WHERE number > 2; END",
    "CREATE TRIGGER wipeToo AFTER UPDATE ON accounts BEGIN DELETE FROM entries WHERE number > 2; END",
    "CREATE TRIGGER inflate AFTER INSERT ON entries BEGIN UPDATE entries SET amount = amount * 1000 WHERE rowid = "
    "NEW.rowid; END",
};
// A table of the merge's bookkeeping replaced by a view that never ends.
const char* const endlessModifications[] = {
    "DROP TABLE modifications",
    "CREATE VIEW modifications AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT 'loop' AS "
    "clientID, x AS modifiedDate FROM r",
};

class RecordingInterface : public LGRDocumentUserInterface {
public:
    QStringList statements;
    int runModalAlert(const LGRDocumentAlert& alert) override
    {
        statements << alert.statement;
        return 0;
    }
};

// The package holds 300 entries before the document opens (the test opens it); the opening merges conflict copies
// as the application's does.
class HostileDocument : public DocumentSaving {
protected:
    void SetUp() override
    {
        DocumentSaving::SetUp();
        close();
        LGRSyncServices::installDocumentServices();
        Doc d(actual());
        d.exec("BEGIN");
        d.account(0, 100, "Checking", 10);
        for (int n = 1; n <= 300; ++n)
            d.entry(0, 100, 0, n, n, 10);
        d.exec("COMMIT");
    }
    void TearDown() override
    {
        LGRAccountsDocumentServices::shared().mergeDatabaseIntoDatabase = nullptr;
        LGRAccountsDocumentServices::shared().syncIsNecessary = nullptr;
        DocumentSaving::TearDown();
    }

    static QString entryFigures(const QString& path)
    {
        return Doc(path).value("SELECT count(*) || ' entries, ' || total(amount) FROM entries");
    }

    RecordingInterface ui;
};

} // namespace

// A package whose database carries triggers opens, saves with and without a merge, in the background and
// explicitly, and not one entry is lost or changed: no trigger of the file ever runs.
TEST_F(HostileDocument, SavesAndMergesRunNoTriggerTheFilesCarry)
{
    {
        Doc d(actual());
        for (const char* trigger : hostileTriggers)
            d.exec(trigger);
    }
    ASSERT_EQ(entryFigures(actual()), "300 entries, 45150.0");
    open();

    editHere(1001, "Here");
    ASSERT_TRUE(saving->save()) << "a plain copy into the package";
    EXPECT_EQ(entryFigures(actual()), "301 entries, 45162.5");

    editHere(1003, "Here too");
    editElsewhere(2001, "Elsewhere");
    ASSERT_TRUE(saving->save()) << "a merge with the package";
    EXPECT_EQ(entryFigures(actual()), "303 entries, 45182.25");

    editHere(1005, "Here again");
    editElsewhere(2003, "Elsewhere again");
    saving->saveInBackground();
    waitForBackground();
    for (const QString& path : { actual(), working() })
        EXPECT_EQ(entryFigures(path), "305 entries, 45202.0") << path.toStdString();
    EXPECT_EQ(document->accounts().size(), 6);
    EXPECT_EQ(shownErrors, QStringList());
    EXPECT_EQ(Doc(actual()).value("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), "0")
        << "the opening left the file's triggers out of the document, and its saves out of the package";
}

// A package whose stamp table is an endless view opens with the table back, empty, and saves: before, every save
// failed on writing its stamp into the view.
TEST_F(HostileDocument, APackageWhoseStampsAreAViewGetsTheTableBackAndSaves)
{
    {
        Doc d(actual());
        for (const char* sql : endlessModifications)
            d.exec(sql);
    }
    open();
    editHere(1001, "Here");
    ASSERT_TRUE(saving->save()) << shownErrors.join(',').toStdString();
    EXPECT_EQ(entryFigures(actual()), "301 entries, 45162.5");
    Doc d(actual());
    EXPECT_EQ(d.value("SELECT type FROM sqlite_master WHERE name='modifications'"), "table");
    EXPECT_EQ(d.value("SELECT count(*) > 0 FROM modifications"), "1");
    EXPECT_EQ(shownErrors, QStringList());
}

// A conflict copy beside the package whose bookkeeping table is an endless view, and which carries the triggers:
// opening the document ends (the view is refused at once), and the save merges the copy's records (its stamps, which
// cannot be read, count as changed) without running anything of it, then removes it.
TEST_F(HostileDocument, AConflictCopyWithAnEndlessViewNeitherHangsNorChangesAnything)
{
    QStringList hostile;
    for (const char* sql : hostileTriggers)
        hostile << sql;
    for (const char* sql : endlessModifications)
        hostile << sql;
    editElsewhere(2001, "Phone", "Accounts 2.db", hostile);

    open();
    const QStringList opened { "300 entries, 45150.0", "301 entries, 45157.25" };
    EXPECT_TRUE(opened.contains(entryFigures(working()))) << entryFigures(working()).toStdString();
    editHere(1001, "Here");
    editElsewhere(2002, "Elsewhere"); // the package changed too: the save merges, conflict copies first
    saving->saveInBackground();
    waitForBackground();
    document->closeDatabase();
    EXPECT_EQ(shownErrors, QStringList());
    EXPECT_FALSE(QFileInfo::exists(QDir(package).filePath("Accounts 2.db")));
    for (const QString& path : { working(), actual() })
        EXPECT_EQ(entryFigures(path), "303 entries, 45177.0") << path.toStdString();
    EXPECT_EQ(Doc(actual()).value("SELECT type FROM sqlite_master WHERE name='modifications'"), "table");
}

// A package that a copy of the program at data version 27 wrote while this document was open saves: the merge
// upgrades its copy first, like the opening would, and the package ends at the current version with both edits.
TEST_F(HostileDocument, SavingIntoAPackageAtAnOlderDataVersionUpgradesItFirst)
{
    open();
    for (const bool background : { false, true }) {
        SCOPED_TRACE(background ? "background save" : "explicit save");
        const int here = background ? 1003 : 1001;
        const int elsewhere = background ? 2003 : 2001;
        editHere(here, "Here");
        editElsewhere(elsewhere, "Elsewhere", QString(), { "UPDATE general SET dataVersion=27" });
        ASSERT_EQ(Doc(actual()).value("SELECT dataVersion FROM general"), "27");
        if (background) {
            saving->saveInBackground();
            waitForBackground();
        } else {
            ASSERT_TRUE(saving->save());
        }
        Doc d(actual());
        EXPECT_EQ(d.value("SELECT dataVersion FROM general"), "28");
        EXPECT_EQ(d.value(QStringLiteral("SELECT count(*) FROM entries WHERE number IN (%1,%2)")
                              .arg(here + 1)
                              .arg(elsewhere + 1)),
            "2");
    }
    EXPECT_EQ(shownErrors, QStringList());
}

// 2^32 + 28 is a version from far in the future, not the current one: the opening refuses it as newer and leaves the
// package as it was.
TEST_F(HostileDocument, ADataVersionBeyond32BitsIsNewer)
{
    Doc(actual()).exec("UPDATE general SET dataVersion=4294967324");
    const QByteArray before = mergetest::fileBytes(actual());
    EXPECT_EQ(tryOpen(&ui), -1);
    ASSERT_EQ(ui.statements.size(), 1);
    EXPECT_TRUE(ui.statements.first().contains("newer version")) << ui.statements.first().toStdString();
    EXPECT_EQ(mergetest::fileBytes(actual()), before);
}

// In full logging the loading lists identities that two record tables share; otherwise it reads nothing for it.
TEST_F(HostileDocument, LoadingRunsTheDuplicateDiagnosticInFullLogging)
{
    Doc(actual()).category(0, 7, "Food", 10); // the same identity as entry 0-7
    const int32_t mode = LGRLoggingMode;
    for (const int32_t logging : { int32_t(LGRLogging::Some), int32_t(LGRLogging::All) }) {
        LGRLoggingMode = logging;
        QStringList log;
        QKLogSetSink([&](const QString& line) { log << line; });
        open();
        close();
        QKLogSetSink(nullptr); // the opening's own threads log too: read the lines once none can add to them
        const bool listed = log.filter("Duplicates").size() == 1 && log.filter("\t\t0-7").size() == 1;
        EXPECT_EQ(listed, logging == int32_t(LGRLogging::All)) << log.join('\n').toStdString();
    }
    LGRLoggingMode = mode;
}

// The other copy registered a creator this one does not know at the same index as one of this copy's: the merge
// renumbers its records, and the selection its view state keeps must follow them, whichever path ran the merge.
TEST_F(MergeFixture, ASelectionKeepsItsRecordsWhenAMergeRenumbersCreators)
{
    const mergetest::SelectedIdeesRewriteForTesting rewrite;
    for (const char* path : { "merge command", "background merge" }) {
        SCOPED_TRACE(path);
        const QString working = copyOfBase("working.db");
        const QString other = copyOfBase("other.db");
        {
            Doc w(working);
            setCreators(w, { 0, 1, 7 });
            w.entry(0, 100, 2, 5, -7, 20); // 2-5 here is made under uuid(7)
            Doc o(other);
            setCreators(o, { 0, 1, 8 });
            o.entry(0, 100, 2, 5, -8, 30); // 2-5 there is made under uuid(8)
            o.exec("INSERT INTO modifications VALUES ('other',30)");
            o.exec(QStringLiteral("INSERT INTO accountpreferences VALUES (0,100,'other',x'%1',30)")
                       .arg(QString::fromLatin1(QKNSDataAdditions::dataWithUIID(LGRMakeIdee(2, 5)).toHex())));
        }
        if (QString(path) == "merge command") {
            LGRAccountsDocument document;
            document.setDatabasePath(working);
            ASSERT_TRUE(LGRMergeCommands::syncWithDatabaseAtPath(document, other));
        } else {
            LGRAccountsDocumentSyncResults results;
            results.workingDatabaseTempFilePath = working;
            results.actualDatabaseTempFilePath = other;
            const QString emptyPackage = dir.filePath("Empty.lwaccounts");
            QDir().mkpath(emptyPackage);
            LGRBackgroundMerge::syncActualDatabaseWithWorkingDatabase(results, emptyPackage, nullptr);
            ASSERT_EQ(results.error, 0);
        }
        Doc w(working);
        EXPECT_EQ(
            w.rows("SELECT creator,number,amount FROM entries ORDER BY creator"), QStringList({ "2|5|-7", "3|5|-8" }));
        EXPECT_EQ(w.value("SELECT hex(preferences) FROM accountpreferences WHERE uniqueID='other'"),
            QString::fromLatin1(QKNSDataAdditions::dataWithUIID(LGRMakeIdee(3, 5)).toHex().toUpper()));
    }
}

// A merge between two files carrying triggers gives exactly what the same merge gives without them.
TEST_F(MergeFixture, AMergeOfFilesCarryingTriggersGivesWhatItGivesWithoutThem)
{
    QStringList results;
    for (const bool hostile : { false, true }) {
        const QString a = copyOfBase("A.db");
        const QString b = copyOfBase("B.db");
        {
            Doc da(a);
            da.entry(0, 100, 1, 1, 1.5, 20);
            da.entry(0, 100, 1, 2, 2.5, 20);
            Doc db(b);
            db.entry(0, 100, 1, 2, 3.5, 30); // changed there later
            db.entry(0, 100, 1, 3, 4.5, 30); // new there
            db.exec("UPDATE accounts SET name='Checking 2',modifiedDate=30");
            if (hostile) {
                for (const char* trigger : hostileTriggers) {
                    da.exec(trigger);
                    db.exec(trigger);
                }
            }
        }
        ASSERT_EQ(LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(a, b), LGRMergeResult::Completed);
        results << mergetest::dataRows(Doc(a)).join('\n');
    }
    EXPECT_EQ(results.at(1), results.at(0));
    EXPECT_TRUE(results.at(0).contains("|3.5|")) << results.at(0).toStdString();
}
