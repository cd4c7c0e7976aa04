// Merging another database into the open document's working copy, and the duplicate-identity diagnostic.

#include "MergeTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "foundation/QKLog.h"
#include "sync/LGRDuplicateIdentityDiagnostic.h"
#include "sync/LGRMergeCommands.h"

using mergetest::Doc;
using mergetest::MergeFixture;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
    EXPECT_FALSE(LGRMergeCommands::syncWithDocument(document, dir.filePath("Missing.lwaccounts"), nullptr));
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
