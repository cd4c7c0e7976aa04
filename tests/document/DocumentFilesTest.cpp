// The file steps of saving: replacing an item through a move, the coordination lock, and writing the whole
// document into another database.

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRFileCoordination.h"
#include "document/LGRSaveSyncGate.h"
#include "document/LGRWholeDocumentWrites.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKSQLite3.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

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
