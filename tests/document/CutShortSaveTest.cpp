// A save that writes the changed pages into the package, cut short at each step of the write by a killed program or
// failing in the running one, and what a person does next: open the document again, or let the next save run. The
// package then holds all of the last saved state or all of the new one, never a mix of the two.

#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"

#include "document/LGRBackups.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDatabasePages.h"
#include "model/LGRAccount.h"
#include "support/PageWriteCuts.h"

#include <QFileInfo>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace documenttest {
namespace {

class CutShortSave : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        backups = dir.filePath(QStringLiteral("Backups"));
        LGRAccountsDocumentServices::shared().backupsFolderPath = [this] { return backups; };
        package = makePackageWithAccount(QStringLiteral("Household"), QStringLiteral("Checking"));
        actual = LGRAccountsDocument::packageDatabasePath(package);
    }
    // The document opened, with edits in its working copy made one transaction each, as a person makes them: the
    // package's change counter is then several transactions behind the working copy's.
    std::unique_ptr<LGRAccountsDocument> openAndEdit()
    {
        int result = 0;
        auto document = open(package, &result);
        EXPECT_EQ(result, 1) << shownErrors.join(',').toStdString();
        for (const char* name : { "Savings", "Cash", "Visa", "Brokerage" })
            addAccount(*document, QString::fromLatin1(name));
        EXPECT_TRUE(document->writeDocumentTablesToSQLite3(document->database()));
        EXPECT_TRUE(document->closeDatabase());
        return document;
    }

    QStringList savedAccountNames() const { return texts(actual, "SELECT name FROM accounts ORDER BY name"); }

    // The package's file step of the save, run in a child that is killed once the given number of pages is in (see
    // PageWriteCut): its files are left as a killed program leaves them, no lock held.
    void killSaveAfter(LGRAccountsDocument& document, int pages)
    {
        const QString working = document.workingDatabasePath();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const lwtest::PageWriteCut cut(pages, [] { ::raise(SIGKILL); });
            LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, working);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was killed on the way";
        ASSERT_GT(QFileInfo(actual + QStringLiteral("-journal")).size(), 0) << "and left its journal";
    }

    QStringList keptJournals(const QString& documentID) const
    {
        const QString folder = LGRBackups::existingDocumentBackupFolder(backups, documentID);
        return folder.isEmpty() ? QStringList()
                                : QDir(folder).entryList({ QStringLiteral("*.db-journal") }, QDir::Files);
    }

    QString backups;
    QString package;
    QString actual;
};

const QStringList lastSaved { QStringLiteral("Checking") };
const QStringList edited { QStringLiteral("Brokerage"), QStringLiteral("Cash"), QStringLiteral("Checking"),
    QStringLiteral("Savings"), QStringLiteral("Visa") };

// Killed with the journal written and no page yet, after the first page or some more, or with every page written
// and the journal not yet removed: the next opening plays the journal back (after keeping a copy of it) and finds
// the last saved state whole, byte for byte; the killed program's working copy went with it.
TEST_F(CutShortSave, AKilledPageWriteIsPlayedBackByTheNextOpening)
{
    const QString identity = LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(actual);
    const struct {
        int pages; // in when the save is killed
        const char* name;
    } cuts[] = {
        { 0, "journal flushed, no page written" },
        { 1, "the first page written" },
        { 2, "some pages written" },
        { -1, "all pages written, journal still there" },
    };
    int round = 0;
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const QByteArray before = lwtest::fileDigest(actual);
        auto document = openAndEdit();
        ASSERT_GT(lwtest::pagesAWriteChanges(document->workingDatabasePath(), actual), 2);
        killSaveAfter(*document, cut.pages);
        if (cut.pages != 0) {
            EXPECT_NE(lwtest::fileDigest(actual), before) << "new pages reached the file";
        }
        document.reset();

        int result = 0;
        document = open(package, &result);
        ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
        EXPECT_TRUE(userInterface.alerts.isEmpty()) << "the played-back package is not called damaged";
        EXPECT_EQ(document->accounts().size(), 1);
        EXPECT_EQ(document->documentID(), identity);
        EXPECT_FALSE(QFileInfo::exists(actual + QStringLiteral("-journal")));
        EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
        EXPECT_EQ(savedAccountNames(), lastSaved);
        EXPECT_EQ(lwtest::fileDigest(actual), before) << "the package is the last saved one, byte for byte";
        EXPECT_EQ(keptJournals(identity).size(), ++round) << "the journal was kept before it was played";
        document.reset();
    }
}

// The running program's page write fails after its second page and its own undo cannot put the old pages back, so
// its journal stays hot beside the torn package. The next save plays it back before it reads or replaces the
// package, and the package ends with every edit, no journal beside it for a later opening to roll back with.
TEST_F(CutShortSave, AJournalTheRunningProgramLeftIsPlayedBackBeforeTheNextSave)
{
    auto document = openAndEdit();
    {
        const lwtest::PageWriteCut cut(2);
        EXPECT_THROW(LGRDatabaseCopies::copyWorkingDatabaseToActualDatabaseWithCoordination(*document, true),
            std::runtime_error);
    }
    ASSERT_GT(QFileInfo(actual + QStringLiteral("-journal")).size(), 0);

    ASSERT_TRUE(LGRDatabaseCopies::copyWorkingDatabaseToActualDatabaseWithCoordination(*document, true))
        << shownErrors.join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(actual + QStringLiteral("-journal")));
    EXPECT_EQ(lwtest::fileDigest(actual), lwtest::fileDigest(document->workingDatabasePath()));
    document.reset();

    int result = 0;
    document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_EQ(savedAccountNames(), edited);
    EXPECT_EQ(document->accounts().size(), edited.size());
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
}

} // namespace
} // namespace documenttest
