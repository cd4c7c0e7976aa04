// What the opening does with the files it finds beside a package's database: conflict copies that will not open,
// journals of writes cut short or of other databases, and items that are not files at all.

#include "AccountsDocumentFixture.h"
#include "DocumentTestSupport.h"

#include "document/LGRBackups.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "sync/LGRModificationRecords.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace documenttest {
namespace {

class DocumentOpeningFilesTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        backups = dir.filePath(QStringLiteral("Backups"));
        LGRAccountsDocumentServices::shared().backupsFolderPath = [this] { return backups; };
    }

    // Files in the document's backup folder whose names match the pattern.
    QStringList kept(const QString& documentID, const QString& pattern) const
    {
        const QString folder = LGRBackups::existingDocumentBackupFolder(backups, documentID);
        return folder.isEmpty() ? QStringList() : QDir(folder).entryList({ pattern }, QDir::Files);
    }

    static QStringList accountNames(LGRAccountsDocument& document)
    {
        QStringList names;
        for (const auto& account : document.accounts())
            names.append(account->name());
        names.sort();
        return names;
    }

    QString backups;
};

// Leaves the database at path as a process killed in the middle of a write leaves it: part of the transaction in
// the file, the way back in its journal, nobody holding a lock.
void killWriterMidTransaction(const QString& path, const char* sql)
{
    const QByteArray file = QFile::encodeName(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.constData(), &db) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN", nullptr, nullptr, nullptr)
                != SQLITE_OK
            || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer died mid-transaction";
    ASSERT_TRUE(QFileInfo(path + QStringLiteral("-journal")).size() > 0) << "and left its journal";
}

// Should anything open the FIFO after all, a writer coming along after a while lets that open return, so the test
// fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo)
        : m_thread([this, path = QFile::encodeName(fifo)] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; }))
                return;
            ADD_FAILURE() << "something waited on the FIFO";
            const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        })
    {
    }
    ~FifoWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

// Spills pages of the transaction into the database file before the commit.
constexpr const char* bigWrite = "UPDATE accounts SET name='Unfinished';"
                                 "CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                 "FROM n WHERE i<3000) INSERT INTO filler SELECT randomblob(300) FROM n;"
                                 "UPDATE general SET documentID='0123456789ABCDEF0123456789ABCDEF';";

} // namespace

// Conflict copies that hold nothing new go like merged ones; copies that cannot be read (cut short, or an endless
// view in place of the entries) leave the package for the document's backup folder, and the document opens.
TEST_F(DocumentOpeningFilesTest, EqualCopiesGoAndUnreadableCopiesAreSetAside)
{
    const QString package = makePackageWithAccount(QStringLiteral("Copies"), QStringLiteral("Checking"));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const auto copyPath = [&](const char* name) { return QDir(package).filePath(QLatin1String(name)); };
    ASSERT_TRUE(QFile::copy(actual, copyPath("Accounts 2.db")));
    {
        QFile whole(actual);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile torn(copyPath("Accounts 3.db"));
        ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
        torn.write(whole.read(whole.size() / 2));
    }
    ASSERT_TRUE(QFile::copy(actual, copyPath("Accounts 4.db")));
    exec(copyPath("Accounts 4.db"),
        "ALTER TABLE entries RENAME TO stored; CREATE VIEW entries AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i+1 FROM n) SELECT stored.* FROM n, stored");

    auto& services = LGRAccountsDocumentServices::shared();
    services.syncIsNecessary = [](const QString& working, const QString& other) {
        return LGRModificationRecords::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, other);
    };
    const auto merge = services.mergeDatabaseIntoDatabase;
    int merges = 0;
    services.mergeDatabaseIntoDatabase = [&](const QString& target, const QString& source) {
        ++merges;
        return merge(target, source);
    };

    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_EQ(accountNames(*document), QStringList { QStringLiteral("Checking") });
    EXPECT_EQ(merges, 0) << "the equal copy needed no merge";
    for (const char* name : { "Accounts 2.db", "Accounts 3.db", "Accounts 4.db" })
        EXPECT_FALSE(QFileInfo::exists(copyPath(name))) << name;
    const QStringList aside = kept(document->documentID(), QStringLiteral("*_Unreadable*.db"));
    EXPECT_EQ(aside.size(), 2) << aside.join(',').toStdString();
    // Each copy moved out is told, by its name and where it went, with a way to that folder.
    ASSERT_EQ(userInterface.alerts.size(), 2);
    for (const LGRDocumentAlert& alert : userInterface.alerts) {
        EXPECT_TRUE(alert.statement.contains(QStringLiteral("is damaged and can't be read")))
            << alert.statement.toStdString();
        EXPECT_TRUE(alert.message.contains(QStringLiteral("\"Accounts 3.db\""))
            || alert.message.contains(QStringLiteral("\"Accounts 4.db\"")))
            << alert.message.toStdString();
        EXPECT_TRUE(std::any_of(aside.begin(), aside.end(), [&](const QString& path) {
            return alert.message.contains(QDir::toNativeSeparators(path));
        })) << alert.message.toStdString();
        EXPECT_EQ(alert.buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Show in Folder") }));
    }
    EXPECT_TRUE(kept(document->documentID(), QStringLiteral("Accounts 2*")).isEmpty()) << "the equal copy is gone";
    const QFileInfo folder(LGRBackups::existingDocumentBackupFolder(backups, document->documentID()));
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << "the owner's alone";
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
}

// A conflict copy that reads well but that the merge refuses (a creator identity of 20 bytes) goes to the backup
// folder with its journal, as an unreadable one does; the document opens, and opens again.
TEST_F(DocumentOpeningFilesTest, ACopyTheMergeRefusesIsSetAsideAndTheDocumentOpens)
{
    const QString package = makePackageWithAccount(QStringLiteral("Refused"), QStringLiteral("Checking"));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const QString copy = QDir(package).filePath(QStringLiteral("Accounts 2.db"));
    ASSERT_TRUE(QFile::copy(actual, copy));
    exec(copy,
        "UPDATE accounts SET name='Savings', modifiedDate=modifiedDate+1000;"
        "INSERT INTO modifications VALUES ('elsewhere', 9.0e8);"
        "INSERT INTO creators (creator, number) VALUES (zeroblob(20), 7)");
    {
        QFile journal(copy + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    }
    auto& services = LGRAccountsDocumentServices::shared();
    services.syncIsNecessary = [](const QString& working, const QString& other) {
        return LGRModificationRecords::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, other);
    };
    QStringList log;
    QKLogSetSink([&](const QString& line) { log << line; });

    int result = 0;
    auto document = open(package, &result);
    QKLogSetSink(nullptr);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_EQ(shownErrors, QStringList());
    EXPECT_EQ(accountNames(*document), QStringList { QStringLiteral("Checking") }) << "nothing of the copy is merged";
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
    EXPECT_EQ(kept(document->documentID(), QStringLiteral("Accounts 2_*_Refused.db")).size(), 1);
    EXPECT_EQ(kept(document->documentID(), QStringLiteral("Accounts 2_*_Refused.db-journal")).size(), 1);
    const QStringList said = log.filter(QStringLiteral("can't be merged"));
    ASSERT_EQ(said.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("damaged creator list"))) << said.first().toStdString();
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));

    document.reset();
    open(package, &result);
    EXPECT_EQ(result, 1);
}

// The damaged-document alert's "Restore Backup..." finds the document's backups by the identity its file keeps.
TEST_F(DocumentOpeningFilesTest, RestoreFromTheDamagedAlertFindsTheDocumentsBackups)
{
    const QString package = makePackageWithAccount(QStringLiteral("Restorable"), QStringLiteral("Checking"));
    const QString identity
        = LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(LGRAccountsDocument::packageDatabasePath(package));
    ASSERT_FALSE(identity.isEmpty());
    ASSERT_FALSE(LGRBackups::backupFilePaths(backups, identity).isEmpty()) << "the first opening made a backup";

    lwtest::corruptTable(LGRAccountsDocument::packageDatabasePath(package), "modifications");
    userInterface.onAlert = [](const LGRDocumentAlert& alert) {
        return alert.statement.contains(QStringLiteral("Would you like to try to repair")) ? 1 : 0;
    };
    int result = 0;
    auto document = open(package, &result);
    EXPECT_EQ(result, 1);
    QStringList statements;
    for (const auto& alert : userInterface.alerts)
        statements.append(alert.statement);
    EXPECT_TRUE(statements.filter(QStringLiteral("is the most recent backup that can be restored")).size() == 1)
        << statements.join('\n').toStdString();
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(LGRAccountsDocument::packageDatabasePath(package)));
    EXPECT_EQ(kept(identity, QStringLiteral("*_Damaged*.db")).size(), 1) << "the damaged database was kept";
}

// A package whose database carries triggers, an index of its own and a view in place of its modification stamps
// opens with none of them, and its database is written back without them (and without the hidden leftovers of
// killed saves beside it); a backup restored later (made from that package before the opening cleaned it) comes back
// without them too.
TEST_F(DocumentOpeningFilesTest, ForeignSchemaObjectsLeaveAtOpeningAndAtRestore)
{
    const QString package = makePackage(QStringLiteral("Foreign"));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    exec(actual,
        "CREATE TRIGGER wipe AFTER UPDATE ON general BEGIN DELETE FROM accounts; END;"
        "CREATE INDEX mine ON entries(amount);"
        "DROP TABLE modifications; CREATE VIEW modifications AS SELECT 'loop' AS clientID, 1.0 AS modifiedDate");
    const auto foreign = [&] {
        const lwtest::TestDatabase file(actual, SQLITE_OPEN_READONLY);
        return file.rows("SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('trigger','view') OR "
                         "name='mine' OR (name='modifications' AND type<>'table')");
    };
    // What a save killed on another volume left beside the database goes with the clean database's write-back.
    const QString leftover = QDir(package).filePath(
        QStringLiteral("..Accounts.0B0F28AC-65BF-4CF3-AEE5-B92BA38198E3.5AB1E2C4-1111-2222-3333-444455556666.db"));
    ASSERT_TRUE(QFile::copy(actual, leftover));
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_EQ(foreign(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    const QString identity = document->documentID();
    document.reset();

    lwtest::corruptTable(actual, "accounts");
    userInterface.onAlert = [](const LGRDocumentAlert& alert) {
        return alert.statement.contains(QStringLiteral("Would you like to try to repair")) ? 1 : 0;
    };
    document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    ASSERT_EQ(kept(identity, QStringLiteral("*_Damaged*.db")).size(), 1) << "the backup was restored";
    EXPECT_EQ(foreign(), QStringList());
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
}

// Something that is not a regular file under the database's name, or its journal's, never reaches SQLite, which
// would wait on it for ever.
TEST_F(DocumentOpeningFilesTest, AFifoIsNeverOpenedAsTheDatabaseOrItsJournal)
{
    const QString package = makePackage(QStringLiteral("Fifo"));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    ASSERT_TRUE(QFile::rename(actual, actual + QStringLiteral(".aside")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(actual).constData(), 0600), 0);
    int result = 99;
    {
        FifoWatchdog watchdog(actual);
        open(package, &result);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("unableToOpenDatabase"))) << shownErrors.join(',').toStdString();

    shownErrors.clear();
    ASSERT_TRUE(QFile::remove(actual));
    ASSERT_TRUE(QFile::rename(actual + QStringLiteral(".aside"), actual));
    ASSERT_EQ(::mkfifo(QFile::encodeName(actual + QStringLiteral("-journal")).constData(), 0600), 0);
    std::unique_ptr<LGRAccountsDocument> document;
    {
        FifoWatchdog watchdog(actual + QStringLiteral("-journal"));
        document = open(package, &result);
    }
    EXPECT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(actual + QStringLiteral("-journal")));
}

// A write to the package cut short is rolled back the way SQLite rolls it back, after its journal was kept; a
// journal of another database is kept and left out, and the intact database opens as it is.
TEST_F(DocumentOpeningFilesTest, AJournalBesideThePackageDatabaseIsRolledBackOnlyWhenItIsItsOwn)
{
    const QString package = makePackageWithAccount(QStringLiteral("Journalled"), QStringLiteral("Checking"));
    const QString actual = LGRAccountsDocument::packageDatabasePath(package);
    const QString identity = LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(actual);
    const QByteArray before = lwtest::fileDigest(actual);

    killWriterMidTransaction(actual, bigWrite);
    EXPECT_NE(lwtest::fileDigest(actual), before) << "part of the write reached the file";
    int result = 0;
    auto document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_EQ(accountNames(*document), QStringList { QStringLiteral("Checking") });
    EXPECT_EQ(document->documentID(), identity);
    EXPECT_FALSE(QFileInfo::exists(actual + QStringLiteral("-journal")));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
    EXPECT_EQ(integer(actual, "SELECT count(*) FROM sqlite_master WHERE name='filler'"), 0);
    EXPECT_EQ(kept(identity, QStringLiteral("Accounts_*_Journal*.db-journal")).size(), 1);
    document.reset();

    // Another document's journal, left by the same kind of cut-short write, put beside this intact database.
    const QString other = makePackageWithAccount(QStringLiteral("Other"), QStringLiteral("Savings"));
    {
        auto again = open(other, &result);
        ASSERT_EQ(result, 1);
        addAccount(*again, QStringLiteral("Cash"));
        writeBack(*again);
    }
    const QString otherDatabase = LGRAccountsDocument::packageDatabasePath(other);
    killWriterMidTransaction(otherDatabase, bigWrite);
    ASSERT_TRUE(QFile::copy(otherDatabase + QStringLiteral("-journal"), actual + QStringLiteral("-journal")));
    const QByteArray intact = lwtest::fileDigest(actual);
    document = open(package, &result);
    ASSERT_EQ(result, 1) << shownErrors.join(',').toStdString();
    EXPECT_EQ(accountNames(*document), QStringList { QStringLiteral("Checking") });
    EXPECT_FALSE(QFileInfo::exists(actual + QStringLiteral("-journal")));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual));
    EXPECT_EQ(kept(identity, QStringLiteral("Accounts_*_Journal*.db-journal")).size(), 2);
    EXPECT_TRUE(userInterface.alerts.isEmpty()) << "an intact database is never called damaged";
    EXPECT_EQ(lwtest::fileDigest(actual), intact) << "nothing of the other database was written into it";
}

} // namespace documenttest
