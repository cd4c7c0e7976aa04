// A save that writes the changed pages into the package, cut short at each step of the write by a killed program or
// failing in the running one, and what a person does next: open the document again, or let the next save run. The
// package then holds all of the last saved state or all of the new one, never a mix of the two.

#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"

#include "document/LGRBackups.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDatabasePages.h"
#include "model/LGRAccount.h"

#include <QFileInfo>
#include <csignal>
#include <stdexcept>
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
    void TearDown() override
    {
        LGRDatabasePages::setMomentObserverForTesting(nullptr);
        AccountsDocumentTest::TearDown();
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

    QStringList savedAccountNames() const
    {
        return texts(actual, "SELECT name FROM accounts ORDER BY name");
    }

    // The package's file step of the save, run in a child that is killed on reaching the moment: its files are left
    // as a killed program leaves them, no lock held.
    void killSaveAt(LGRAccountsDocument& document, LGRDatabasePages::Moment moment)
    {
        const QString working = document.workingDatabasePath();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LGRDatabasePages::setMomentObserverForTesting([moment](LGRDatabasePages::Moment reached) {
                if (reached == moment)
                    ::raise(SIGKILL);
            });
            LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, working);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was killed on the way";
        // Its journal holds more than the first page, so a write cut after that page is cut between pages.
        ASSERT_GT(QFileInfo(actual + QStringLiteral("-journal")).size(), 512 + 2 * (4096 + 8))
            << "and left its journal";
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

// Killed with the journal written and no page yet, after the first page, or with every page written and the journal
// not yet removed: the next opening plays the journal back (after keeping a copy of it) and finds the last saved
// state whole, byte for byte; the killed program's working copy went with it.
TEST_F(CutShortSave, AKilledPageWriteIsPlayedBackByTheNextOpening)
{
    const QString identity = LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(actual);
    const struct {
        LGRDatabasePages::Moment moment;
        const char* name;
    } moments[] = {
        { LGRDatabasePages::Moment::JournalFlushed, "journal flushed, no page written" },
        { LGRDatabasePages::Moment::FirstPageWritten, "some pages written" },
        { LGRDatabasePages::Moment::PagesWritten, "all pages written, journal still there" },
    };
    int round = 0;
    for (const auto& cut : moments) {
        SCOPED_TRACE(cut.name);
        const QByteArray before = lwtest::fileDigest(actual);
        auto document = openAndEdit();
        killSaveAt(*document, cut.moment);
        if (cut.moment != LGRDatabasePages::Moment::JournalFlushed) {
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

// The running program's page write fails after its first page and its own undo cannot put the old pages back, so
// its journal stays hot beside the torn package. The next save plays it back before it reads or replaces the
// package, and the package ends with every edit, no journal beside it for a later opening to roll back with.
TEST_F(CutShortSave, AJournalTheRunningProgramLeftIsPlayedBackBeforeTheNextSave)
{
    auto document = openAndEdit();
    LGRDatabasePages::setMomentObserverForTesting([](LGRDatabasePages::Moment reached) {
        if (reached == LGRDatabasePages::Moment::FirstPageWritten)
            throw std::runtime_error("the volume stopped taking writes");
    });
    EXPECT_THROW(LGRDatabaseCopies::copyWorkingDatabaseToActualDatabaseWithCoordination(*document, true),
        std::runtime_error);
    LGRDatabasePages::setMomentObserverForTesting(nullptr);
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
