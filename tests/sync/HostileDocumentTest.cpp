// Documents that arrive with something of their own (triggers, views, an older or impossible data version) and
// documents whose copies parted long ago: saving, merging and opening them keeps every record as it was written.

#include "MergeTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDocumentUserInterface.h"
#include "foundation/QKLog.h"
#include "foundation/QKUIIDAdditions.h"
#include "sync/LGRBackgroundMerge.h"
#include "sync/LGRDocumentSaving.h"
#include "sync/LGRMergeCommands.h"
#include "sync/LGRSyncServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

using mergetest::Doc;
using mergetest::MergeFixture;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test's own edits must not set off the triggers it planted.
void withoutTriggers(const Doc& d)
{
    sqlite3_db_config(d.db(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(d.db(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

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

class HostileDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QKErrors::removeAllErrors();
        QKErrorController::setDisplayHandler([](QKErrorController* controller, void*) {
            for (const QKErrorItem& item : controller->actualErrors())
                ADD_FAILURE() << "shown: " << item->name().toStdString() << " " << item->title().toStdString() << " "
                              << item->details().toStdString();
            controller->removeAllErrors();
        });
        LGRAccountsDocumentServices::shared().installationUniqueID = [] { return QStringLiteral("this-computer"); };
        LGRSyncServices::installDocumentServices(); // as the application does: the opening merges conflict copies
        package = dir.filePath("Home.lwaccounts");
        ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
        Doc d(actual());
        d.exec("BEGIN");
        d.account(0, 100, "Checking", 10);
        for (int n = 1; n <= 300; ++n)
            d.entry(0, 100, 0, n, n, 10);
        d.exec("COMMIT");
    }
    void TearDown() override
    {
        close();
        LGRAccountsDocumentServices::shared().installationUniqueID = nullptr;
        LGRAccountsDocumentServices::shared().mergeDatabaseIntoDatabase = nullptr;
        LGRAccountsDocumentServices::shared().syncIsNecessary = nullptr;
        QKErrorController::setDisplayHandler(nullptr);
        QKErrors::removeAllErrors();
    }

    int open()
    {
        document = std::make_unique<LGRAccountsDocument>();
        document->setUserInterface(&ui);
        const int opened = document->readFromURL(package);
        if (opened == 1) {
            document->setOpeningState(1);
            saving = std::make_unique<LGRDocumentSaving>(*document);
        }
        return opened;
    }
    void close()
    {
        saving.reset();
        if (document)
            document->closeDatabase();
        document.reset();
    }

    QString actual() const { return LGRAccountsDocument::packageDatabasePath(package); }
    QString working() const { return document->workingDatabasePath(); }

    // An entry made here (with this installation's stamp), or by another computer into a copy of the package that
    // is then renamed over the package's database or put beside it.
    void editHere(int number)
    {
        {
            Doc d(working());
            withoutTriggers(d);
            d.entry(0, 100, 0, number, 0.25, 100 + number);
        }
        saving->updateLastModifiedDate();
    }
    void editElsewhere(int number, const QString& intoFile = QString(), const QStringList& alsoRun = {})
    {
        const QString copy = dir.filePath("incoming.db");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(actual(), copy));
        {
            Doc d(copy);
            withoutTriggers(d);
            d.entry(0, 100, 0, number, 0.5, 100 + number);
            d.exec(QStringLiteral("INSERT INTO modifications (clientID,modifiedDate) VALUES ('other-%1',%2)")
                       .arg(number)
                       .arg(800000000 + number));
            for (const QString& sql : alsoRun)
                d.exec(sql);
        }
        const QString target = intoFile.isEmpty() ? actual() : QDir(package).filePath(intoFile);
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()), 0);
    }

    static QString entryFigures(const QString& path)
    {
        Doc d(path);
        withoutTriggers(d);
        return d.value("SELECT count(*) || ' entries, ' || total(amount) FROM entries");
    }

    void waitForBackground()
    {
        QElapsedTimer timer;
        timer.start();
        while (saving->savingOrSyncingInBackground() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(saving->savingOrSyncingInBackground());
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString package;
    RecordingInterface ui;
    std::unique_ptr<LGRAccountsDocument> document;
    std::unique_ptr<LGRDocumentSaving> saving;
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
    const QString before = entryFigures(actual());
    ASSERT_EQ(before, "300 entries, 45150.0");
    ASSERT_EQ(open(), 1);

    editHere(1001);
    ASSERT_TRUE(saving->save()) << "a plain copy into the package";
    EXPECT_EQ(entryFigures(actual()), "301 entries, 45150.25");

    editHere(1002);
    editElsewhere(2001);
    ASSERT_TRUE(saving->save()) << "a merge with the package";
    EXPECT_EQ(entryFigures(actual()), "303 entries, 45151.0");

    editHere(1003);
    editElsewhere(2002);
    saving->saveInBackground();
    waitForBackground();
    for (const QString& path : { actual(), working() })
        EXPECT_EQ(entryFigures(path), "305 entries, 45151.75") << path.toStdString();
    EXPECT_EQ(document->accounts().size(), 1);
    EXPECT_EQ(Doc(actual()).value("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), "3")
        << "the file's triggers are not ours to remove, only never to run";
}

// A conflict copy beside the package whose bookkeeping table is an endless view, and which carries the triggers:
// opening the document and saving it end (the view is refused at once), and no entry of the package or the working
// copy is lost or changed.
TEST_F(HostileDocument, AConflictCopyWithAnEndlessViewNeitherHangsNorChangesAnything)
{
    QStringList hostile;
    for (const char* sql : hostileTriggers)
        hostile << sql;
    for (const char* sql : endlessModifications)
        hostile << sql;
    editElsewhere(2001, "Accounts 2.db", hostile);

    ASSERT_EQ(open(), 1);
    EXPECT_EQ(document->accounts().size(), 1);
    // The background save folds conflict copies in: it ends too, whether it merges the copy or gives up on it.
    static QStringList shown;
    shown.clear();
    QKErrorController::setDisplayHandler([](QKErrorController* controller, void*) {
        for (const QKErrorItem& item : controller->actualErrors())
            shown << item->title() + " " + item->details();
        controller->removeAllErrors();
    });
    editHere(1001);
    editElsewhere(2002); // the package changed too: the save merges, conflict copies first
    saving->saveInBackground();
    waitForBackground();
    document->closeDatabase();
    // Either the copy was merged (and is gone) or the save gave up, said why and left every file as it was.
    const QString copy = QDir(this->package).filePath("Accounts 2.db");
    if (QFileInfo::exists(copy)) {
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(entryFigures(working()), "301 entries, 45150.25");
        EXPECT_EQ(entryFigures(actual()), "301 entries, 45150.5");
    } else {
        EXPECT_EQ(shown, QStringList());
        for (const QString& path : { working(), actual() })
            EXPECT_EQ(entryFigures(path), "303 entries, 45151.25") << path.toStdString();
    }
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual()));
}

// A package that a copy of the program at data version 27 wrote while this document was open saves: the merge
// upgrades its copy first, like the opening would, and the package ends at the current version with both edits.
TEST_F(HostileDocument, SavingIntoAPackageAtAnOlderDataVersionUpgradesItFirst)
{
    ASSERT_EQ(open(), 1);
    for (const bool background : { false, true }) {
        SCOPED_TRACE(background ? "background save" : "explicit save");
        const int here = background ? 1002 : 1001;
        const int elsewhere = background ? 2002 : 2001;
        editHere(here);
        editElsewhere(elsewhere, QString(), { "UPDATE general SET dataVersion=27" });
        ASSERT_EQ(Doc(actual()).value("SELECT dataVersion FROM general"), "27");
        if (background) {
            saving->saveInBackground();
            waitForBackground();
        } else {
            ASSERT_TRUE(saving->save());
        }
        Doc d(actual());
        EXPECT_EQ(d.value("SELECT dataVersion FROM general"), "28");
        EXPECT_EQ(d.value(QStringLiteral("SELECT count(*) FROM entries WHERE number IN (%1,%2)").arg(here).arg(elsewhere)),
            "2");
    }
}

// 2^32 + 28 is a version from far in the future, not the current one: the opening refuses it as newer and leaves the
// package as it was.
TEST_F(HostileDocument, ADataVersionBeyond32BitsIsNewer)
{
    Doc(actual()).exec("UPDATE general SET dataVersion=4294967324");
    const QByteArray before = fileBytes(actual());
    EXPECT_EQ(open(), -1);
    ASSERT_EQ(ui.statements.size(), 1);
    EXPECT_TRUE(ui.statements.first().contains("newer version")) << ui.statements.first().toStdString();
    EXPECT_EQ(fileBytes(actual()), before);
}

// In full logging the loading lists identities that two record tables share; otherwise it reads nothing for it.
TEST_F(HostileDocument, LoadingRunsTheDuplicateDiagnosticInFullLogging)
{
    Doc(actual()).category(0, 7, "Food", 10); // the same identity as entry 0-7
    QStringList log;
    QKLogSetSink([&](const QString& line) { log << line; });
    const int32_t mode = LGRLoggingMode;
    for (const int32_t logging : { int32_t(LGRLogging::Some), int32_t(LGRLogging::All) }) {
        LGRLoggingMode = logging;
        log.clear();
        ASSERT_EQ(open(), 1);
        close();
        const bool listed = log.filter("Duplicates").size() == 1 && log.filter("\t\t0-7").size() == 1;
        EXPECT_EQ(listed, logging == int32_t(LGRLogging::All)) << log.join('\n').toStdString();
    }
    LGRLoggingMode = mode;
    QKLogSetSink(nullptr);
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
        EXPECT_EQ(w.rows("SELECT creator,number,amount FROM entries ORDER BY creator"),
            QStringList({ "2|5|-7", "3|5|-8" }));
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
        Doc da(a);
        withoutTriggers(da);
        results << mergetest::dataRows(da).join('\n');
    }
    EXPECT_EQ(results.at(1), results.at(0));
    EXPECT_TRUE(results.at(0).contains("|3.5|")) << results.at(0).toStdString();
}
