// The file side of the background merge: the necessity test on unreadable stamps, and the checks and the one-step
// installation of a merged working copy.

#include "MergeTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "sync/LGRBackgroundMerge.h"
#include "sync/LGRModificationRecords.h"

using mergetest::Doc;
using mergetest::MergeFixture;

TEST_F(MergeFixture, StampsThatCannotBeReadCallForAMerge)
{
    const QString working = copyOfBase("working.db");
    const QString other = copyOfBase("other.db");
    EXPECT_EQ(LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, other), 0);
    Doc(other).exec("DROP TABLE modifications");
    EXPECT_EQ(LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, other),
        LGRModificationRecords::WorkingDatabaseModified | LGRModificationRecords::SyncDatabaseModified);
    EXPECT_EQ(
        LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(dir.filePath("none.db"), working),
        LGRModificationRecords::WorkingDatabaseModified | LGRModificationRecords::SyncDatabaseModified);
}

TEST_F(MergeFixture, PlacingResultsChecksTheRunAndNeverLeavesTheWorkingCopyMissing)
{
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    const QString working = copyOfBase("working.db");
    LGRSaveSyncGate gate;
    const auto prepare = [&] {
        auto results = LGRBackgroundMerge::preSyncActualDatabaseWithWorkingDatabase(package, working, gate);
        EXPECT_TRUE(results.has_value());
        gate.setSaveOrSyncID(results->saveOrSyncID);
        Doc(results->workingDatabaseTempFilePath).account(1, 300, "Merged", 30);
        return *results;
    };

    // A run made stale by a cancel installs nothing.
    LGRAccountsDocumentSyncResults stale = prepare();
    gate.cancelSaveOrSync();
    bool keep = false;
    EXPECT_FALSE(LGRBackgroundMerge::placeResultsAndResolveConflicts(stale, package, working, gate, keep));
    EXPECT_TRUE(QKErrors::containsErrorNamed("unableToSaveNewerSyncInProgress"));
    EXPECT_FALSE(Doc(working).rows("SELECT name FROM accounts").contains("Merged"));
    LGRBackgroundMerge::removeTemporaryFiles(stale);

    // An installation that cannot put the merged copy in place keeps both the working copy and the merged copy.
    LGRAccountsDocumentSyncResults results = prepare();
    const QByteArray before = bytes(working);
    QKErrors::removeAllErrors();
    EXPECT_FALSE(LGRBackgroundMerge::placeResultsAndResolveConflicts(
        results, package, dir.filePath("gone/working.db"), gate, keep));
    EXPECT_TRUE(keep);
    EXPECT_TRUE(QFile::exists(results.workingDatabaseTempFilePath));
    EXPECT_EQ(bytes(working), before);

    // Installed: the merged copy is the working copy and the package's database.
    ASSERT_TRUE(LGRBackgroundMerge::placeResultsAndResolveConflicts(results, package, working, gate, keep));
    EXPECT_FALSE(QFile::exists(results.workingDatabaseTempFilePath));
    EXPECT_TRUE(Doc(working).rows("SELECT name FROM accounts").contains("Merged"));
    EXPECT_EQ(bytes(LGRAccountsDocument::packageDatabasePath(package)), bytes(working));
}

// Conflict copies that start as databases do but read as no document: one damaged in its first pages is named, with
// its place in the package and the cause, and left out of the merge, which goes on; a sound database of another kind
// is no copy of the document and is passed over without a word.
TEST_F(MergeFixture, ACopyDamagedInItsFirstPagesIsNamedAndLeftOutOfTheMerge)
{
    const QString package = dir.filePath("Home.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    const QString working = copyOfBase("working.db");
    const QString damaged = QDir(package).filePath("Accounts (Laptop's conflicted copy).db");
    ASSERT_TRUE(QFile::copy(base, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(100); // the header stays: it still says it is a database
        file.write(QByteArray(8000, char(0xA5)));
    }
    const QString notes = QDir(package).filePath("Accounts notes.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(notes).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    const auto gate = std::make_shared<LGRSaveSyncGate>();
    std::optional<LGRAccountsDocumentSyncResults> results
        = LGRBackgroundMerge::preSyncActualDatabaseWithWorkingDatabase(package, working, *gate);
    ASSERT_TRUE(results.has_value());
    LGRBackgroundMerge::syncActualDatabaseWithWorkingDatabase(*results, package, gate);
    EXPECT_EQ(results->error, 0);
    ASSERT_EQ(results->unreadableConflictCopies.size(), 1);
    EXPECT_EQ(results->unreadableConflictCopies[0].first, damaged);
    const QString cause = results->unreadableConflictCopies[0].second;
    EXPECT_FALSE(cause.isEmpty());
    EXPECT_FALSE(cause.contains(QStringLiteral("Temporary Items"))) << cause.toStdString();
    for (const LGRConflictCopyRecord& folded : results->conflictVersions)
        EXPECT_NE(folded.fileName, QFileInfo(damaged).fileName());
    // Both stay where they are until the document sets the damaged one aside.
    EXPECT_TRUE(QFile::exists(damaged));
    EXPECT_TRUE(QFile::exists(notes));
    LGRBackgroundMerge::removeTemporaryFiles(*results);
}
