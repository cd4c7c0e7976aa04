// The file steps of saving: replacing an item through a move, the coordination lock, and writing the whole
// document into another database.

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRFileCoordination.h"
#include "document/LGRPackageOpenLock.h"
#include "document/LGRSaveSyncGate.h"
#include "document/LGRWholeDocumentWrites.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DocumentFiles, AMoveReplacesItsDestinationOnlyOnceItSucceeded)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("new");
    const QString destination = dir.filePath("old");

    writeFile(source, "new");
    writeFile(destination, "old");
    ASSERT_TRUE(LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(source, destination));
    EXPECT_EQ(readFile(destination), "new");
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "old" }) << "no aside item left";

    // A failing move puts the old item back.
    writeFile(source, "newer");
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::Rename | QKFileCopyFaults::PlainCopy
        | QKFileCopyFaults::DataCopy | QKFileCopyFaults::ObjectCopy | QKFileCopyFaults::SystemCopy);
    QKError error;
    EXPECT_FALSE(LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(source, destination, &error));
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(readFile(destination), "new");
    EXPECT_EQ(readFile(source), "newer");

    // The same file under two names is refused, and stays.
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(destination, link));
    EXPECT_FALSE(LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(link, destination, &error));
    EXPECT_FALSE(LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(destination, destination, &error));
    EXPECT_EQ(readFile(destination), "new");
}

TEST(DocumentFiles, CoordinatedWritesExcludeEachOtherAndNestOnOneThread)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(QDir().mkpath(package));
    std::atomic<bool> holding { false };
    std::atomic<bool> release { false };
    std::thread holder([&] {
        LGRFileCoordination::coordinateWritingItemAtPath(package, [&] {
            holding = true;
            while (!release)
                std::this_thread::yield();
        });
    });
    while (!holding)
        std::this_thread::yield();
    LGRFileCoordination::setLockTimeoutMilliseconds(50);
    bool ran = false;
    QKError error;
    EXPECT_FALSE(LGRFileCoordination::coordinateReadingItemAtPath(
        package, [&] { ran = true; }, &error));
    EXPECT_FALSE(ran) << "a refused coordination runs nothing";
    EXPECT_FALSE(error.isNull());
    release = true;
    holder.join();
    LGRFileCoordination::setLockTimeoutMilliseconds(10000);

    bool inner = false;
    EXPECT_TRUE(LGRFileCoordination::coordinateWritingItemAtPath(package,
        [&] { EXPECT_TRUE(LGRFileCoordination::coordinateWritingItemAtPath(package, [&] { inner = true; })); }));
    EXPECT_TRUE(inner);
    EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "the lock file lies beside the package, not in it";
}

// The lock file goes with the last holder, and a coordination that waited on a file its holder then removed takes the
// lock again on the file there now, so two writers never hold it at once.
TEST(DocumentFiles, TheLockFileGoesWithItsLastHolderAndStillExcludes)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(QDir().mkpath(package));
    const auto leftBehind = [&] { return QFileInfo::exists(LGRFileCoordination::lockFilePathForItemAtPath(package)); };
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    const auto write = [&] {
        EXPECT_TRUE(LGRFileCoordination::coordinateWritingItemAtPath(package, [&] {
            if (++inside > 1)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --inside;
        }));
    };
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
        writers.emplace_back([&] {
            for (int round = 0; round < 25; ++round)
                write();
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_FALSE(overlapped) << "two writers held the lock at once";
    EXPECT_FALSE(leftBehind());

    // Readers share it; the one that lets go last removes it.
    bool read = false;
    EXPECT_TRUE(LGRFileCoordination::coordinateReadingItemAtPath(package, [&] {
        std::thread other([&] { EXPECT_TRUE(LGRFileCoordination::coordinateReadingItemAtPath(package, [] {})); });
        other.join();
        EXPECT_TRUE(leftBehind()) << "removed while a reader still held it";
        read = true;
    }));
    EXPECT_TRUE(read);
    EXPECT_FALSE(leftBehind());
}

// An opening marks its package for other copies of the program. The mark never stands in a save's way, not even on a
// network volume, which carries the coordination's flock as a lock over the whole lock file (once the mark was a byte
// of that file, and every save there was refused as "being used by another program"); it goes with the last opening.
TEST(DocumentFiles, AnOpeningsMarkIsSeenElsewhereLeavesSavesFreeAndGoesWithTheLastOpening)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Household.lwaccounts"));
    ASSERT_TRUE(QDir().mkpath(package));
    EXPECT_FALSE(LGRPackageOpenLock::isOpenElsewhere(package));
    LGRPackageOpenLock first;
    LGRPackageOpenLock second;
    ASSERT_TRUE(first.hold(package));
    EXPECT_TRUE(LGRPackageOpenLock::isOpenElsewhere(package));

    const int coordination
        = ::open(QFile::encodeName(LGRFileCoordination::lockFilePathForItemAtPath(package)).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(coordination, 0);
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(coordination, F_OFD_SETLK, &whole), 0) << "a network volume's save is refused";
    ::close(coordination);
    bool wrote = false;
    EXPECT_TRUE(LGRFileCoordination::coordinateWritingItemAtPath(package, [&] { wrote = true; }));
    EXPECT_TRUE(wrote);

    ASSERT_TRUE(second.hold(package));
    first.release();
    EXPECT_TRUE(LGRPackageOpenLock::isOpenElsewhere(package)) << "the other opening still holds it";
    second.release();
    EXPECT_FALSE(LGRPackageOpenLock::isOpenElsewhere(package));
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).contains(".Household.lwaccounts.open"));
}

TEST(DocumentFiles, SaveSyncIdsMakeOlderRunsStale)
{
    LGRSaveSyncGate gate;
    const int64_t first = gate.nextSaveOrSyncID();
    gate.setSaveOrSyncID(first);
    EXPECT_TRUE(gate.saveOrSyncShouldContinue(first));
    gate.cancelSaveOrSync();
    EXPECT_FALSE(gate.saveOrSyncShouldContinue(first));
    EXPECT_FALSE(gate.saveOrSyncShouldContinue(0));
    const int64_t second = gate.nextSaveOrSyncID();
    EXPECT_GT(second, first);
    gate.setSaveOrSyncID(second);
    EXPECT_FALSE(gate.saveOrSyncShouldContinue(first));
    EXPECT_TRUE(gate.saveOrSyncShouldContinue(second));
}

TEST(DocumentFiles, WholeDocumentWritesFailOnAFolderAndOnAFailedCreatorsWrite)
{
    QTemporaryDir dir;
    QKErrors::removeAllErrors();
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    LGRAccountsDocument document;
    ASSERT_EQ(document.readFromURL(package), 1);

    EXPECT_FALSE(LGRWholeDocumentWrites::saveDatabaseToPath(document, dir.path()));
    EXPECT_TRUE(QKErrors::containsErrorNamed("fileIsAFolder"));

    const QString fresh = dir.filePath("fresh.db");
    ASSERT_TRUE(LGRWholeDocumentWrites::saveDatabaseToPath(document, fresh));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(fresh));

    // A target whose creators table refuses the write: the whole write fails and the target keeps its rows.
    const QString broken = dir.filePath("broken.db");
    ASSERT_TRUE(QFile::copy(fresh, broken));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(broken).constData(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, "DROP TABLE creators; UPDATE general SET documentID='KEEP'", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    QKErrors::removeAllErrors();
    EXPECT_FALSE(LGRWholeDocumentWrites::saveDatabaseToPath(document, broken));
    EXPECT_TRUE(QKErrors::hasActualErrors());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(broken).constData(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT documentID FROM general", -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "KEEP")
            << "the failed write is rolled back";
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // Into a new package beside an existing one: the old one is replaced only by the complete new one.
    const QString target = dir.filePath("Copy.lwaccounts");
    ASSERT_TRUE(QDir().mkpath(target));
    writeFile(QDir(target).filePath("old.txt"), "old");
    ASSERT_TRUE(LGRWholeDocumentWrites::saveToPath(document, target));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList { "Accounts.db" });
    EXPECT_TRUE(LGRWholeDocumentWrites::saveToPath(document, package)) << "its own package is left alone";
    document.closeDatabase();
}

// The explicit save compacts the file while its creators number 5, 11, 17, ... (one opening in six), and only when it
// has free pages to give back: a file without any is left as it is.
TEST(DocumentFiles, CompactionComesEverySixthOpeningAndOnlyForAFileWithFreePages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int creators;
        bool freePages;
        bool compacted;
    } cases[] = { { 4, true, false }, { 5, true, true }, { 11, true, true }, { 17, false, false }, { 6, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 creators%2").arg(c.creators).arg(c.freePages ? ", free pages" : "").toStdString());
        const QString path = dir.filePath(QStringLiteral("%1-%2.db").arg(c.creators).arg(c.freePages));
        ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QByteArray sql = "BEGIN;";
            for (int i = 0; i < c.creators; ++i)
                sql += "INSERT INTO creators (creator,number) VALUES (randomblob(16)," + QByteArray::number(i) + ");";
            sql += "INSERT INTO entries (creator,number,description) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT "
                   "x+1 FROM n WHERE x<2000) SELECT 0,x,hex(randomblob(100)) FROM n;COMMIT;";
            sql += c.freePages ? "DELETE FROM entries;" : "VACUUM;";
            ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QByteArray before = readFile(path);
        EXPECT_TRUE(LGRAccountsDocument::vacuumDatabaseAtFilePath(path));
        const QByteArray after = readFile(path);
        if (c.compacted)
            EXPECT_LT(after.size(), before.size());
        else
            EXPECT_EQ(after, before);
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(path));
    }
}

TEST(DocumentFiles, CopiesBetweenPackageAndWorkingCopyReplaceOnlyWithCompleteFiles)
{
    QTemporaryDir dir;
    QKErrors::removeAllErrors();
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    LGRAccountsDocument document;
    ASSERT_EQ(document.readFromURL(package), 1);
    document.setOpeningState(LGROpeningState::Open);
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const QString working = document.workingDatabasePath();

    ASSERT_TRUE(LGRDatabaseCopies::copyWorkingDatabaseToActualDatabaseWithCoordination(document, true));
    EXPECT_EQ(readFile(actual), readFile(working));
    const double recorded = document.workingDatabaseModifiedDateBeforeUserInteraction();

    // The package's database gone: the copy into the working copy fails and leaves it as it was.
    const QByteArray before = readFile(working);
    ASSERT_TRUE(QFile::rename(actual, actual + ".away"));
    EXPECT_FALSE(LGRDatabaseCopies::copyActualDatabaseToWorkingDatabase(document));
    EXPECT_TRUE(QKErrors::containsErrorNamed("fileDoesNotExist"));
    EXPECT_EQ(readFile(working), before);
    ASSERT_TRUE(QFile::rename(actual + ".away", actual));

    // The working copy gone: the copy into the package fails, says so, and records nothing.
    ASSERT_TRUE(QFile::rename(working, working + ".away"));
    QKErrors::removeAllErrors();
    EXPECT_FALSE(LGRDatabaseCopies::copyWorkingDatabaseToActualDatabase(document));
    EXPECT_TRUE(QKErrors::hasActualErrors());
    EXPECT_EQ(document.workingDatabaseModifiedDateBeforeUserInteraction(), recorded);
    ASSERT_TRUE(QFile::rename(working + ".away", working));

    EXPECT_TRUE(LGRDatabaseCopies::copyActualDatabaseToWorkingDatabase(document));
    EXPECT_EQ(readFile(working), readFile(actual));
    EXPECT_EQ(
        QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "Accounts.db" });
}

namespace {

struct KilledFileSave : std::exception { };

// A document database at path whose `general` row carries a marker, so the tests can tell the copies apart.
void makeDatabase(const QString& path, const char* marker)
{
    ASSERT_TRUE(LGRDocumentSchema::createDatabaseAtPath(path));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, QByteArray("CREATE TABLE marker (name TEXT); INSERT INTO marker VALUES ('") + marker + "')",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

QString markerOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString marker;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM marker", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            marker = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return marker;
}

QStringList hiddenNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([](const QString& name) { return !name.startsWith(QLatin1Char('.')); });
    return names;
}

class InterruptedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(package));
        makeDatabase(actual, "old");
        makeDatabase(source, "new");
        // The package's database was saved a while ago; the working copy is newer.
        ASSERT_TRUE(LGRDatabaseCopies::setFileModificationDateAtPath(
            actual, LGRDatabaseCopies::fileModificationDateAtPath(source).value() - 100));
        // A volume that needs the old database moved aside: FAT, where renaming over a file is refused.
        QKFileCopyFaults::setForcedMSDOS(true);
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::ReplacingRename);
    }
    void TearDown() override
    {
        QKFileCopyFaults::setPlacementObserver(nullptr);
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
        QKFileCopyFaults::setForcedMSDOS(false);
        QKFileCopyFaults::setForcedCompatibility(std::nullopt);
        QKErrors::removeAllErrors();
    }
    // The save, killed at the moment given.
    void saveKilledAt(QKFileCopyFaults::Placement moment)
    {
        QKFileCopyFaults::setPlacementObserver([moment](QKFileCopyFaults::Placement now) {
            if (now == moment)
                throw KilledFileSave();
        });
        EXPECT_THROW(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, source), KilledFileSave);
        QKFileCopyFaults::setPlacementObserver(nullptr);
    }

    QTemporaryDir dir;
    QString package = dir.filePath("Home.lwaccounts");
    QString actual = package + "/Accounts.db";
    QString source = dir.filePath("working.db");
};

} // namespace

// A save killed at each step of the move-aside replacement: opening finds the database it should (the new one once
// it is whole beside the name, else the old one), and the next successful save removes every hidden leftover.
TEST_F(InterruptedSave, AKilledSaveLeavesADatabaseThatOpeningFindsAndTheNextSaveTidiesUp)
{
    struct Case {
        QKFileCopyFaults::Placement killedAt;
        bool tearTheNewCopy;
        const char* expected;
        bool nameWasEmpty;
    };
    const Case cases[] = {
        { QKFileCopyFaults::Placement::CopyComplete, false, "old", false },
        { QKFileCopyFaults::Placement::DestinationMovedAside, false, "new", true },
        // A hidden copy that is not whole is never put back: the older whole one is.
        { QKFileCopyFaults::Placement::DestinationMovedAside, true, "old", true },
        { QKFileCopyFaults::Placement::CopyMovedIn, false, "new", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.killedAt) * 10 + int(c.tearTheNewCopy));
        QFile::remove(actual);
        for (const QString& name : hiddenNames(package))
            QFile::remove(package + "/" + name);
        makeDatabase(actual, "old");
        ASSERT_TRUE(LGRDatabaseCopies::setFileModificationDateAtPath(
            actual, LGRDatabaseCopies::fileModificationDateAtPath(source).value() - 100));

        saveKilledAt(c.killedAt);
        EXPECT_EQ(QFileInfo::exists(actual), !c.nameWasEmpty);
        EXPECT_FALSE(QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(actual).isEmpty());
        if (c.tearTheNewCopy) {
            for (const QString& copy : QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(actual)) {
                if (markerOf(copy) == "new") {
                    QFile file(copy);
                    ASSERT_TRUE(file.resize(file.size() / 2));
                }
            }
        }

        EXPECT_TRUE(LGRDatabaseCopies::recoverInterruptedReplacementOfDatabaseAtPath(actual));
        EXPECT_EQ(markerOf(actual), c.expected);

        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
        ASSERT_TRUE(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, source));
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::ReplacingRename);
        EXPECT_EQ(markerOf(actual), "new");
        EXPECT_EQ(hiddenNames(package), QStringList()) << "every leftover goes once a save succeeded";
    }
}

// Every branch of the replacement (the plain copy beside the name, and the data copy that the compatible branch
// writes beside its own copy) killed at each of its moments in turn: opening finds a whole database, and once a
// save succeeded no hidden file of any of those saves is left in the package.
TEST_F(InterruptedSave, EveryKillPointOfEveryBranchLeavesNoLitterOnceASaveSucceeds)
{
    for (const bool compatible : { false, true }) {
        SCOPED_TRACE(compatible ? "data copy" : "plain copy");
        QKFileCopyFaults::setForcedCompatibility(compatible);
        QList<QKFileCopyFaults::Placement> moments;
        QKFileCopyFaults::setPlacementObserver([&](QKFileCopyFaults::Placement now) { moments.append(now); });
        ASSERT_TRUE(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, source));
        QKFileCopyFaults::setPlacementObserver(nullptr);
        ASSERT_GE(moments.size(), 3) << "the move-aside branch";
        QFile::remove(source);
        makeDatabase(source, "newer");
        for (qsizetype kill = 0; kill < moments.size(); ++kill) {
            SCOPED_TRACE(kill);
            int seen = 0;
            QKFileCopyFaults::setPlacementObserver([&](QKFileCopyFaults::Placement) {
                if (seen++ == kill)
                    throw KilledFileSave();
            });
            EXPECT_THROW(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, source), KilledFileSave);
            QKFileCopyFaults::setPlacementObserver(nullptr);
            EXPECT_FALSE(hiddenNames(package).isEmpty()) << "the kill left something behind";
            EXPECT_TRUE(LGRDatabaseCopies::recoverInterruptedReplacementOfDatabaseAtPath(actual));
            EXPECT_TRUE(QStringList({ "new", "newer" }).contains(markerOf(actual))) << markerOf(actual).toStdString();
        }
        ASSERT_TRUE(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, source));
        EXPECT_EQ(markerOf(actual), "newer");
        EXPECT_EQ(hiddenNames(package), QStringList()) << "every leftover goes once a save succeeded";
        QFile::remove(source);
        makeDatabase(source, "new");
    }
}

// Where the volume lets a file be renamed over another, the replacement never leaves the name empty, even on FAT.
TEST_F(InterruptedSave, ARenameOverTheOldFileNeverLeavesTheNameEmpty)
{
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    QList<QKFileCopyFaults::Placement> moments;
    QKFileCopyFaults::setPlacementObserver([&](QKFileCopyFaults::Placement now) {
        moments.append(now);
        EXPECT_TRUE(QFileInfo::exists(actual));
    });
    ASSERT_TRUE(LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, source));
    EXPECT_EQ(moments, QList<QKFileCopyFaults::Placement> { QKFileCopyFaults::Placement::CopyComplete });
    EXPECT_EQ(markerOf(actual), "new");
    EXPECT_EQ(hiddenNames(package), QStringList());
}

// Nothing to recover: a package with its database, or with no hidden copy at all, is left alone.
TEST_F(InterruptedSave, RecoveryLeavesAnIntactOrHopelessPackageAlone)
{
    EXPECT_TRUE(LGRDatabaseCopies::recoverInterruptedReplacementOfDatabaseAtPath(actual));
    EXPECT_EQ(markerOf(actual), "old");
    QFile::remove(actual);
    writeFile(package + "/.Accounts.not-ours.db", "x");
    EXPECT_FALSE(LGRDatabaseCopies::recoverInterruptedReplacementOfDatabaseAtPath(actual));
    EXPECT_FALSE(QFileInfo::exists(actual));
    EXPECT_TRUE(QFileInfo::exists(package + "/.Accounts.not-ours.db")) << "only the copies' own names are touched";
}

// The logging mode decides which traces the document's storage writes: "Some" adds the copy into the working copy,
// "All" also the steps of saving; a stored mode above "All" counts as "All". Unguarded lines are not traces.
TEST(DocumentFiles, StorageTracesFollowTheLoggingMode)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    LGRAccountsDocument document;
    ASSERT_EQ(document.readFromURL(package), 1);
    document.setOpeningState(LGROpeningState::Open);

    struct Case {
        int32_t mode;
        bool copyTraced, saveTraced;
    };
    const Case cases[] = {
        { LGRLogging::None, false, false },
        { LGRLogging::Some, true, false },
        { LGRLogging::All, true, true },
        { 3, true, true },
    };
    QStringList lines;
    QKLogSetSink([&](const QString& line) { lines << line; });
    for (const Case& c : cases) {
        LGRLoggingMode = c.mode;
        lines.clear();
        ASSERT_TRUE(LGRDatabaseCopies::copyActualDatabaseToWorkingDatabase(document));
        ASSERT_TRUE(LGRDatabaseCopies::copyWorkingDatabaseToActualDatabase(document));
        const auto logged = [&](const char* text) { return !lines.filter(QLatin1String(text)).isEmpty(); };
        EXPECT_EQ(logged("Copying the package's database to the working copy."), c.copyTraced) << c.mode;
        EXPECT_EQ(logged("Time to copy working database to actual database:"), c.saveTraced) << c.mode;
    }
    LGRLoggingMode = LGRLogging::None;
    QKLogSetSink(nullptr);
}
