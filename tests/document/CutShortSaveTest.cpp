// A save cut short: this program's, killed at each point of its file work, and an earlier version's, which wrote the
// changed pages into the package in place behind a journal, killed on the way; and what a person does next: open the
// document again, or let the next save run. The package then holds all of the last saved state or all of the new
// one, never a mix of the two.

#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"

#include "document/LGRBackups.h"
#include "document/LGRDatabaseCopies.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "support/FileChangeKills.h"
#include "support/PageJournals.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <iostream>
#include <sys/stat.h>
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

    // The package as an earlier version's save of the working copy, killed once the given number of pages was in,
    // left it (see leaveCutShortPageWrite): its journal hot beside it.
    void leaveEarlierSaveCutShort(LGRAccountsDocument& document, int pages)
    {
        ASSERT_TRUE(lwtest::leaveCutShortPageWrite(document.workingDatabasePath(), actual, pages));
        ASSERT_GT(QFileInfo(actual + QStringLiteral("-journal")).size(), 0) << "its journal is left";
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

// An earlier version's page write killed with the journal written and no page yet, after the first page or some
// more, or with every page written and the journal not yet removed: the next opening plays the journal back (after
// keeping a copy of it) and finds the last saved state whole, byte for byte.
TEST_F(CutShortSave, AnEarlierVersionsKilledPageWriteIsPlayedBackByTheNextOpening)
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
        ASSERT_GT(lwtest::pagesThatDiffer(document->workingDatabasePath(), actual).size(), 2);
        leaveEarlierSaveCutShort(*document, cut.pages);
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

// An earlier version's page write left the package torn after its second page, its journal hot beside it. This
// program's next save plays it back before it reads or replaces the package, and the package ends with every edit,
// no journal beside it for a later opening to roll back with.
TEST_F(CutShortSave, AJournalAnEarlierVersionLeftIsPlayedBackBeforeTheNextSave)
{
    auto document = openAndEdit();
    leaveEarlierSaveCutShort(*document, 2);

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

// What a reader that takes the package's database alone finds in it (a backup tool, a file-synchronising service, a
// person copying "Accounts.db" out of the package): the file opened read-only where it is, and a copy of it alone
// opened read-only elsewhere. Either must be a whole database; the account names, or a word on what went wrong.
QString readAlone(const QString& database)
{
    const auto read = [](const QString& path) -> QString {
        sqlite3* db = nullptr;
        QString found;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            found = QStringLiteral("unopenable: ") + QString::fromUtf8(sqlite3_errmsg(db));
        } else if (!QKsqlite3_integrityCheck(db)) {
            found = QStringLiteral("not whole: ") + QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            sqlite3_stmt* names = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT name FROM accounts ORDER BY name", -1, &names, nullptr) != SQLITE_OK)
                found = QStringLiteral("unreadable: ") + QString::fromUtf8(sqlite3_errmsg(db));
            while (names && sqlite3_step(names) == SQLITE_ROW)
                found += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0))) + ',';
            sqlite3_finalize(names);
        }
        sqlite3_close(db);
        return found;
    };
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("Accounts.db"));
    const QString inPlace = read(database);
    if (!QFile::copy(database, copy))
        return QStringLiteral("uncopyable");
    const QString alone = read(copy);
    return inPlace == alone ? alone : QStringLiteral("in place %1, alone %2").arg(inPlace, alone);
}

using lwtest::pagejournals::bytesOf;

bool putBytes(const QString& path, const QByteArray& bytes)
{
    for (const QString& leftover : QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(path))
        QFile::remove(leftover);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The save killed on entering each of its file changes in turn (each write, flush, rename, removal), one after
// another, until a run gets through: after every kill "Accounts.db" is, all by itself, the last saved database or the
// new one, byte for byte, whole and readable without anything beside it. So with the working copy on the package's
// volume (where the save renames it in), on another volume (where a copy is written beside the package's database),
// and with the package on a FAT volume.
TEST_F(CutShortSave, AtEveryKillPointOfASaveThePackageDatabaseAloneIsTheOldOrTheNewOne)
{
    auto document = openAndEdit();
    const QByteArray oldBytes = bytesOf(actual);
    const QByteArray newBytes = bytesOf(document->workingDatabasePath());
    const QByteArray oldDigest = QCryptographicHash::hash(oldBytes, QCryptographicHash::Sha1);
    const QByteArray newDigest = QCryptographicHash::hash(newBytes, QCryptographicHash::Sha1);
    const QString oldNames = QStringLiteral("Checking,");
    const QString newNames = QStringLiteral("Brokerage,Cash,Checking,Savings,Visa,");
    const QString sameVolume = document->workingDatabasePath();
    QTemporaryDir shared(QStringLiteral("/dev/shm/lw-cut-short-XXXXXX"));
    const auto device = [](const QString& path) {
        struct stat status { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(-1);
    };
    const struct {
        const char* name;
        QString working;
        bool fat;
    } volumes[] = {
        { "working copy on the package's volume", sameVolume, false },
        { "working copy on another volume", shared.isValid() ? shared.filePath(QStringLiteral("working.db")) : QString(),
            false },
        { "package on a FAT volume", sameVolume, true },
    };
    ASSERT_EQ(device(QFileInfo(sameVolume).absolutePath()), device(package));
    for (const auto& volume : volumes) {
        SCOPED_TRACE(volume.name);
        const bool otherVolume = volume.working != sameVolume;
        if (otherVolume
            && (volume.working.isEmpty() || device(QFileInfo(volume.working).absolutePath()) == device(package))) {
            std::cout << "[ note ] no other volume here for: " << volume.name << std::endl;
            continue;
        }
        document->setWorkingDatabasePath(volume.working);
        bool finished = false;
        int kill = 1;
        for (; !finished && kill < 400; ++kill) {
            SCOPED_TRACE(kill);
            // The package as the last save left it, the working copy with the edits.
            ASSERT_TRUE(putBytes(actual, oldBytes));
            ASSERT_TRUE(putBytes(volume.working, newBytes));
            const std::optional<lwtest::KilledRun> run = lwtest::runKilledAtFileChange(kill, [&] {
                QKFileCopyFaults::setForcedMSDOS(volume.fat);
                return LGRDatabaseCopies::copyWorkingDatabaseToActualDatabaseWithCoordination(*document, true) ? 0 : 3;
            });
            if (!run)
                GTEST_SKIP() << "this system does not let a process trace its child";
            finished = !run->killed;
            if (finished) {
                ASSERT_EQ(run->exitStatus, 0) << "the save that got through succeeded";
            }

            const QString found = readAlone(actual);
            const QByteArray digest = lwtest::fileDigest(actual);
            if (finished) {
                EXPECT_EQ(found, newNames);
                EXPECT_EQ(digest, newDigest);
            } else {
                EXPECT_TRUE(found == oldNames || found == newNames) << found.toStdString();
                EXPECT_TRUE(digest == oldDigest || digest == newDigest) << "a mix of the two";
            }
            EXPECT_FALSE(QFileInfo::exists(actual + QStringLiteral("-journal"))) << "nothing else is needed to read it";
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(kill, 4) << "the save was killed at its file changes";
        std::cout << "[ note ] " << volume.name << ": killed at each of " << kill - 2 << " file changes" << std::endl;
    }
    document->setWorkingDatabasePath(sameVolume);
}

} // namespace
} // namespace documenttest
