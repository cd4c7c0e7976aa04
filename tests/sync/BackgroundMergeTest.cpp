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
