// Merging another database into the open document's working copy, and the duplicate-identity diagnostic.

#include "MergeTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRDuplicateIdentityDiagnostic.h"
#include "foundation/QKLog.h"
#include "support/PageJournals.h"
#include "sync/LGRMergeCommands.h"


using mergetest::Doc;
using mergetest::MergeFixture;

using mergetest::fileBytes;

TEST_F(MergeFixture, SyncWithDatabaseReplacesTheWorkingCopyOnlyWithACompletedMerge)
{
    const QString working = copyOfBase("working.db");
    const QString other = copyOfBase("other.db");
    Doc(other).account(1, 200, "Savings", 20);
    LGRAccountsDocument document;
    document.setDatabasePath(working);
    ASSERT_TRUE(document.database());

    ASSERT_TRUE(LGRMergeCommands::syncWithDatabaseAtPath(document, other));
    EXPECT_EQ(Doc(working).rows("SELECT name FROM accounts ORDER BY name"), QStringList({ "Checking", "Savings" }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".working.db"), QStringList())
        << "no scratch file is left beside the working copy";

    // A source that is no document: the merge fails and the working copy is exactly as it was.
    const QString garbage = dir.filePath("garbage.db");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database at all");
    }
    document.closeDatabase();
    const QByteArray before = fileBytes(working);
    QKErrors::removeAllErrors();
    EXPECT_FALSE(LGRMergeCommands::syncWithDatabaseAtPath(document, garbage));
    EXPECT_TRUE(QKErrors::hasActualErrors());
    EXPECT_EQ(fileBytes(working), before);

    bool reopened = false;
    ASSERT_TRUE(LGRMergeCommands::syncWithSelf(document, [&] { reopened = true; }));
    EXPECT_TRUE(reopened);
    EXPECT_EQ(Doc(working).rows("SELECT name FROM accounts ORDER BY name"), QStringList({ "Checking", "Savings" }));
    EXPECT_FALSE(LGRMergeCommands::syncWithDocumentAtPath(document, dir.filePath("Missing.lwaccounts"), nullptr));
    document.closeDatabase();
}

// The other document's save was cut short halfway through its pages: its file is part old, part new, and its journal
// beside it is the way back. The merge reads the other document as that journal makes it, the last saved state,
// and leaves the other document's files as they are for its own opening to settle.
TEST_F(MergeFixture, AnotherDocumentCutShortInItsSaveIsMergedAsItsJournalMakesIt)
{
    const QString working = copyOfBase("working.db");
    const QString other = copyOfBase("other.db");
    const QString newer = dir.filePath("newer.db");
    {
        const Doc saved(other);
        saved.exec("BEGIN");
        saved.account(1, 200, "Savings", 20);
        for (int n = 1; n <= 300; ++n)
            saved.entry(1, 200, 1, 1000 + n, n, 20);
        saved.exec("COMMIT");
    }
    ASSERT_TRUE(QFile::copy(other, newer));
    Doc(newer).exec("UPDATE entries SET amount=amount+1000, description=description||' changed'");
    Doc(newer).account(1, 201, "Brokerage", 30);
    ASSERT_TRUE(lwtest::leaveCutShortPageWrite(newer, other, int(lwtest::pagesThatDiffer(newer, other).size()) / 2));
    const QByteArray torn = fileBytes(other);
    const QByteArray journal = fileBytes(other + "-journal");
    ASSERT_FALSE(journal.isEmpty());

    LGRAccountsDocument document;
    document.setDatabasePath(working);
    ASSERT_TRUE(document.database());
    ASSERT_TRUE(LGRMergeCommands::syncWithDatabaseAtPath(document, other));
    EXPECT_EQ(Doc(working).rows("SELECT name FROM accounts ORDER BY name"), QStringList({ "Checking", "Savings" }));
    EXPECT_EQ(Doc(working).rows("SELECT count(*), sum(amount) FROM entries WHERE accountNumber=200"),
        QStringList { "300|45150" });
    EXPECT_EQ(fileBytes(other), torn);
    EXPECT_EQ(fileBytes(other + "-journal"), journal);
    document.closeDatabase();
}

namespace {

// Answers the open panel with a path, or cancels it.
class ChoosingInterface : public LGRDocumentUserInterface {
public:
    std::optional<QString> chosen;
    QStringList asked;
    int runModalAlert(const LGRDocumentAlert&) override { return 0; }
    std::optional<QString> runOpenPanel(const LGRDocumentOpenPanel& panel) override
    {
        asked << panel.extension;
        return chosen;
    }
};

} // namespace

// The command asks the user for the other document, merges its database into the working copy, remembers where this
// document lives and reloads; cancelling or choosing a package without a database changes nothing.
TEST_F(MergeFixture, SyncWithDocumentMergesTheDocumentTheUserChooses)
{
    const QString working = copyOfBase("working.db");
    const QString other = dir.filePath("Other.lwaccounts");
    ASSERT_TRUE(QDir().mkdir(other));
    ASSERT_TRUE(QFile::copy(base, LGRAccountsDocument::packageDatabasePath(other)));
    Doc(LGRAccountsDocument::packageDatabasePath(other)).account(1, 300, "Brokerage", 30);
    LGRAccountsDocument document;
    document.setDatabasePath(working);
    document.setFileURLPath(dir.filePath("Home.lwaccounts"));
    QStringList remembered;
    LGRAccountsDocumentServices::shared().updateLastAccountsFileBookmark
        = [&](const QString& path) { remembered << path; };
    ChoosingInterface chooser;
    int reopened = 0;
    const auto reopen = [&] { ++reopened; };

    EXPECT_FALSE(LGRMergeCommands::syncWithDocument(document, chooser, reopen)) << "cancelled";
    chooser.chosen = dir.filePath("Empty.lwaccounts");
    ASSERT_TRUE(QDir().mkdir(*chooser.chosen));
    EXPECT_FALSE(LGRMergeCommands::syncWithDocument(document, chooser, reopen)) << "no database in the package";
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(Doc(working).rows("SELECT name FROM accounts"), QStringList({ "Checking" }));

    chooser.chosen = other;
    ASSERT_TRUE(LGRMergeCommands::syncWithDocument(document, chooser, reopen));
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(chooser.asked, QStringList({ "lwaccounts", "lwaccounts", "lwaccounts" }));
    EXPECT_EQ(remembered, QStringList({ dir.filePath("Home.lwaccounts") }));
    EXPECT_EQ(Doc(working).rows("SELECT name FROM accounts ORDER BY name"), QStringList({ "Brokerage", "Checking" }));
    LGRAccountsDocumentServices::shared().updateLastAccountsFileBookmark = nullptr;
    document.closeDatabase();
}

TEST_F(MergeFixture, TheDiagnosticListsIdentitiesSharedByTwoTables)
{
    QStringList log;
    QKLogSetSink([&](const QString& line) { log << line; });
    Doc d(base);
    EXPECT_EQ(LGRDuplicateIdentityDiagnostic::duplicateIdeesDiagnostic(d.db()), QString());
    EXPECT_TRUE(log.contains("No duplicates found"));

    d.entry(0, 100, 0, 500, 1, 10);
    d.category(0, 500, "Food", 10); // the same identity as the entry
    d.category(0, 501, "Rent", 10);
    const QString report = LGRDuplicateIdentityDiagnostic::duplicateIdeesDiagnostic(d.db());
    EXPECT_EQ(report, "Duplicates\ncategories:\n\n\tentries:\n\n\t\t0-500\n\n\n\n");

    // A missing table stops the reading; what was read is still compared.
    d.exec("DROP TABLE filters");
    log.clear();
    EXPECT_EQ(LGRDuplicateIdentityDiagnostic::duplicateIdeesDiagnostic(d.db()), report);
    EXPECT_TRUE(log.contains("Error in duplicateIdeesDiagnostic"));
    QKLogSetSink(nullptr);
}
