/*
 * Recovers a document whose database is damaged, either by repairing its working copy or by
 * restoring an automatic backup, and builds a short text of figures for support.
 * presentDocumentIsDamaged asks which way to go, and repairDocument can still hand over to the
 * restore. Both ways end by keeping the package's present database in the backup folder and then
 * writing the new one over the working copy and the package. Their integer results agree: 1 when
 * the document has been written, 0 on failure, -1 when the user stopped or no backup was usable.
 * Slow restore work runs on a worker thread while the caller's thread shows progress.
 */
#include "document/LGRDocumentRepair.h"

#include "document/LGRBackups.h"
#include "document/LGRDatabaseOpening.h"
#include "document/LGRDatabaseUpgrade.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGROutsideDatabases.h"
#include "document/LGRRepairDatabase.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileArchives.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP entries of lostTableTexts, because
// those texts are looked up through this function at run time.
QString trRepair(const char* english)
{
    return QCoreApplication::translate("LGRAccountsDocument", english);
}

QString bundleName()
{
    return LWBundle::executableName();
}

QString packageDatabasePath(const LGRDamagedDocument& document)
{
    return document.packagePath + QStringLiteral("/Accounts.db");
}

QString repairCopyDetails(const QString& source, const QString& destination, const QKError& error)
{
    return QKErrorController::detailsForCopyItemAt(source, destination, error.localizedDescription);
}

// Names the temporary folder of one restore try, so that two tries or two running instances don't
// meet in the same folder.
QString repairUniqueString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The buttons are answered by their index, from 0. With the default escapeButton of -1, an alert
// that nobody can answer gives -1, which matches no button.
LGRDocumentAlert alert(
    const QString& statement, const QString& message, const QString& icon, QStringList buttons, int escapeButton = -1)
{
    LGRDocumentAlert a;
    a.statement = statement;
    a.message = message;
    a.icon = icon;
    a.buttons = std::move(buttons);
    a.escapeButton = escapeButton;
    return a;
}

// Returns the index of the chosen button. Callers compare it with the order of their button list,
// so reordering the buttons of an alert means changing the comparisons after it too.
int run(const LGRDamagedDocument& document, const LGRDocumentAlert& a)
{
    // Without anyone to ask, nothing is changed: the answer is the escape button's (or none).
    if (!document.userInterface)
        return a.escapeButton;
    return document.userInterface->runModalAlert(a);
}

// Puts the chosen database in place of the working copy and of the package's database, keeping the damaged one
// first. 1 on success, 0 with the errors collected.
int32_t writeIntoDocument(const LGRDamagedDocument& document, const QString& database, const char* failureError)
{
    // The callers run keepDamagedDatabase before this, since both copies below overwrite what was
    // there. The working copy is replaced first and the package is then filled from it, so a
    // failure of the second copy leaves a new working copy beside the old package database.
    QKError error;
    // After a repair the chosen database is the working copy itself, and copying a file onto
    // itself is skipped. After a restore it lies in the temporary folder and must be copied.
    if (database != document.workingCopyPath
        && !QKNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(database, document.workingCopyPath, &error)) {
        // Two errors are collected for one failure: first the copy that failed with both paths,
        // then the caller's general error saying whether the repair or the restore didn't work.
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToCopyFile"), repairCopyDetails(database, document.workingCopyPath, error));
        QKErrors::addErrorNamed(QString::fromLatin1(failureError));
        return 0;
    }
    if (!QKNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(
            document.workingCopyPath, packageDatabasePath(document), &error)) {
        QKLog(QStringLiteral("The database of the document \"%1\" couldn't be written into its package:  %2")
                  .arg(document.packagePath, error.description()));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
            repairCopyDetails(document.workingCopyPath, packageDatabasePath(document), error));
        QKErrors::addErrorNamed(QString::fromLatin1(failureError));
        return 0;
    }
    return 1;
}

// Table names paired with what the user loses when that table can't be kept. The texts are only
// marked for translation here and are translated when the message is put together, so the static
// list doesn't hold on to one language.
const QList<std::pair<QString, const char*>>& lostTableTexts()
{
    static const QList<std::pair<QString, const char*>> texts {
        { QStringLiteral("accountpreferences"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Column layouts, the last selected Entry, and the last entered check number for each Account will "
                "be reset.") },
        { QStringLiteral("folders"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Folders, where you've grouped or archived Entries, will be removed.  The Entries in each Folder "
                "will be moved back to their parent Account and won't be changed.") },
        { QStringLiteral("preferreddepositdescriptions"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Deposit Descriptions set up for autocompletion in each Account will be removed.  Your Entries "
                "won't be changed.") },
        { QStringLiteral("preferreddebitdescriptions"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Debit Descriptions set up for autocompletion in each Account will be removed.  Your Entries won't "
                "be changed.") },
        { QStringLiteral("preferredfroms"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Froms set up for autocompletion in each Account will be removed.  Your Entries won't be changed.") },
        { QStringLiteral("preferredtos"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Tos set up for autocompletion in each Account will be removed.  Your Entries won't be changed.") },
        { QStringLiteral("types"),
            QT_TRANSLATE_NOOP("LGRAccountsDocument",
                "Types in each Account will be removed.  You'll need to re-create the Types in each of your "
                "Accounts, and any Entries that once had a Type will need to be assigned a new one.") },
    };
    return texts;
}

// What a repair says of a table every document keeps that it finds missing and makes again, empty.
QString missingTableText(const QString& table)
{
    if (table == QLatin1String("entries"))
        return trRepair("The document holds no Entries any more: every Account's register will be empty.  A recent "
                        "automatic backup may still hold them; click the Restore Backup... button to look.");
    if (table == QLatin1String("splitlineitems"))
        return trRepair("The split lines of split Entries are missing: those Entries will keep their amounts but "
                        "lose their categories and line items.");
    return trRepair("The records of the table \"%1\" are missing and will be empty.").arg(table);
}

// Makes the tables every document keeps that the database at path lacks again, empty, with their indexes.
bool addMissingTables(const QString& path)
{
    // The list is worked out afresh from the file as it is now, so a second call after a
    // successful one finds nothing to do.
    const QStringList tables = LGRDocumentRepair::missingTablesOfDatabaseAtPath(path);
    if (tables.isEmpty())
        return true;
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return false;
    // The first failing statement makes ok false, and the short circuit then skips the remaining
    // ones while the loops run out, so the database is still closed below.
    bool ok = true;
    for (const QString& name : tables) {
        if (const LGRDocumentSchemaTable* table = LGRDocumentSchema::tableNamed(name))
            ok = ok && QKsqlite3_exec_andAddError(db, table->createStatement().toUtf8().constData()) == SQLITE_OK;
        // Indexes are made after their table, because CREATE INDEX needs the table to exist.
        for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes())
            if (index.table == name)
                ok = ok && QKsqlite3_exec_andAddError(db, index.createStatement.toUtf8().constData()) == SQLITE_OK;
    }
    // The close stands first in the condition so that it runs even when ok is already false.
    return QKsqlite3_close_andAddError(db) == SQLITE_OK && ok;
}

// How far the worker has come: the part done, or negative when it cannot be told.
struct RestoreProgress {
    // Atomic because the worker writes it while the waiting thread reads it without holding the
    // mutex.
    std::atomic<double> fraction { -1.0 };
};

// Runs the work on a worker thread while this (main) thread waits, reporting the progress to the interface and
// serving nothing else meanwhile. The errors the work collected join this thread's.
void runOffMainThread(const LGRDamagedDocument& document, const QString& statement, const RestoreProgress& progress,
    const std::function<void()>& work)
{
    // The work may capture the caller's locals by reference, since this function doesn't return
    // before the worker has been joined. It must not touch the user interface and must not throw:
    // an exception leaving a std::thread's function ends the program.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QKErrorItems collected;
    std::thread worker([&] {
        work();
        // The errors are taken out of the collector while still on the worker and carried over in
        // a local of the waiting thread, which adds them to its own collector after the join.
        QKErrorItems items = QKErrors::errors();
        QKErrors::removeAllErrors();
        const std::lock_guard<std::mutex> lock(mutex);
        collected = std::move(items);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Wakes when the work is done or after 100 ms to report progress. The predicate is tested
        // before each wait, so a worker that finishes while the lock is released below isn't
        // missed. Work that ends within the first 100 ms shows no intermediate progress.
        while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            // Released during the progress call so that a worker that has finished can store its
            // errors and set done without waiting for the interface.
            lock.unlock();
            if (document.userInterface)
                document.userInterface->showProgress(statement, progress.fraction.load(), false);
            lock.lock();
        }
    }
    worker.join();
    // Reported once for every run, failed work included, so the interface gets a final call that
    // differs from the others by its last argument.
    if (document.userInterface)
        document.userInterface->showProgress(statement, 1.0, true);
    QKErrors::addErrors(collected);
}

// A backup unpacked into a temporary folder: the package (or loose database) it holds.
class UnpackedBackup {
public:
    // Removes the unpacked files, so a path returned by unpack is valid only until the next
    // makeFolder or the end of this object. A restore has to copy the database out before then.
    ~UnpackedBackup() { clear(); }
    void clear()
    {
        // The test for an empty name is essential: QDir of an empty string is the current
        // directory, and removeRecursively would delete that.
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
        m_folder.clear();
    }

    // A new empty folder for the next try (main thread: its failure is the restore's).
    bool makeFolder()
    {
        clear();
        m_folder = QKTemporaryDirectory() + QLatin1Char('/') + repairUniqueString();
        // With no temporary directory, m_folder would be a name directly under the root, so the
        // empty case is caught before mkdir is tried.
        if (QKTemporaryDirectory().isEmpty() || !QDir().mkdir(m_folder)) {
            QKLog(QStringLiteral("Couldn't create a temporary folder at %1.").arg(m_folder));
            QKErrors::addErrorNamed(QStringLiteral("unableToRestoreAutomaticBackup"));
            return false;
        }
        return true;
    }

    // The unpacked item, or empty when this backup cannot be used. Nothing beyond the limits is written.
    QString unpack(const QString& backup, const QKArchives::UnpackLimits& limits)
    {
        // Goes by the suffix: a ".Z" file gives the single item it was compressed from, a ".zip"
        // gives the package or folder found inside, and another suffix gives an empty string.
        // Needs a successful makeFolder first. Failures are logged but not added to the collected
        // errors here, so the restore can go on to the next backup.
        QKError error;
        if (backup.endsWith(QStringLiteral(".Z"))) {
            // Compressed, a document is smaller than whole; a larger file is none of ours.
            if (QFileInfo(backup).size() > limits.maximumSize) {
                QKLog(QStringLiteral("Couldn't decompress %1:  it's larger than a document can be.").arg(backup));
                return QString();
            }
            // The decompression is given a copy in the temporary folder, so the backup itself
            // isn't the file being worked on. The copy is removed whether or not it could be
            // decompressed.
            const QString copy = m_folder + QLatin1Char('/') + QFileInfo(backup).fileName();
            if (!QKNSFileManagerAdditions::copyItemAtPathToPath(backup, copy, &error)) {
                QKLog(QStringLiteral("Couldn't copy %1 to %2. %3").arg(backup, copy, error.description()));
                return QString();
            }
            const QString unpacked = QKArchives::uncompressFileAtPath(copy, &error, limits);
            QFile::remove(copy);
            if (unpacked.isEmpty()) {
                QKLog(QStringLiteral("Couldn't decompress %1. %2").arg(copy, error.description()));
                return QString();
            }
            return unpacked;
        }
        if (backup.endsWith(QStringLiteral(".zip"))) {
            if (!QKArchives::unzipArchiveAtPathIntoFolder(backup, m_folder, &error, limits)) {
                QKLog(QStringLiteral("Couldn't decompress %1. %2").arg(backup, error.description()));
                return QString();
            }
            // The first match in name order wins. An archive holding a ".lwaccounts" package gives
            // that package; one with the database at its top level gives the temporary folder
            // itself, which databaseOf then searches just like a package.
            for (const QString& name : QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
                if (name.endsWith(QStringLiteral(".lwaccounts")))
                    return m_folder + QLatin1Char('/') + name;
                if (name.compare(QStringLiteral("Accounts.db"), Qt::CaseInsensitive) == 0)
                    return m_folder;
            }
        }
        return QString();
    }

private:
    QString m_folder;
};

// The database inside an unpacked item: a package's "Accounts.db", or the item itself when it is a loose file.
QString databaseOf(const QString& item)
{
    // Searches without regard to case and returns the spelling found on disk, which matters on
    // case-sensitive file systems. When nothing matches, the standard path comes back although no
    // such file exists, so the caller has to check for the file before repairing it.
    const QFileInfo info(item);
    if (info.isFile())
        return item;
    const QDir folder(item);
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (name.compare(QStringLiteral("Accounts.db"), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return folder.filePath(QStringLiteral("Accounts.db"));
}

// The result is -1 rather than 0 because having nothing to restore has already been explained in
// this alert and isn't collected as an error.
int32_t noUsableBackup(const LGRDamagedDocument& document, const QString& message)
{
    run(document,
        alert(trRepair("%1 can't find a recent automatic backup of the document \"%2\" that can be restored.")
                  .arg(bundleName(), document.displayName),
            message, QStringLiteral("alert_icon"), { trRepair("OK") }));
    return -1;
}

} // namespace

namespace LGRDocumentRepair {

// An empty list means either that nothing is missing or that the database couldn't be opened or
// examined; callers can't tell these apart. An unreadable version is passed on as 0.
QStringList missingTablesOfDatabaseAtPath(const QString& path)
{
    QKDiscardedErrorScope quietly;
    const int64_t version = LGRDatabaseOpening::dataVersionAtPath(path).value_or(0);
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed as well;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return QStringList();
    }
    const std::optional<QStringList> missing = LGRDocumentSchema::missingTables(db, version);
    QKsqlite3_close(db);
    return missing.value_or(QStringList());
}

// First reads the app version recorded in the database, which decides only the wording of the
// question. If it can't be read, the result is 0 and no question is asked. Otherwise the button
// chosen leads to the repair, to the restore or to -1.
int32_t presentDocumentIsDamaged(const LGRDamagedDocument& document)
{
    QString recorded;
    {
        sqlite3* db = nullptr;
        if (QKsqlite3_openUntrusted_andAddError(document.workingCopyPath, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
            return 0;
        bool ok = false;
        {
            // The inner block ends the statement's life before the close below, since
            // sqlite3_close refuses to close a connection that still has unfinished statements.
            QKStatement statement(db, "SELECT appVersion FROM general");
            if (statement.isValid() && statement.step() == SQLITE_ROW) {
                recorded = statement.columnText(0);
                ok = true;
            }
        }
        QKsqlite3_close(db);
        if (!ok)
            return 0;
    }
    const QString general = trRepair(
        "Repairing may reset or remove some data.  You'll see a summary of what can't be preserved before any "
        "changes are made.\n\nClick the Repair button to try to repair the document, click the Restore "
        "Backup... button to restore a recent automatic backup, or click the Cancel button to close the "
        "document without making any changes.\n\nIf you'd like to restore your own backup, the full path to the "
        "document is \"%1\".")
                                .arg(QDir::toNativeSeparators(document.packagePath));
    QString message;
    // Compared as text, not by order: a recorded "3.1" differs from a running "3.1.0" as much as
    // from "4.0", and an empty record counts as different too.
    if (recorded.compare(LWBundle::shortVersionString(), Qt::CaseInsensitive) != 0) {
        QKLog(QStringLiteral("The database in the document \"%1\" suffered damage in version %2 or earlier.")
                  .arg(document.packagePath, recorded));
        message
            = QStringLiteral("%1\n\n%2")
                  .arg(
                      trRepair(
                          "The damage in the document occurred while it was used with a different version of %1.  This "
                          "version may be able to repair the document.")
                          .arg(bundleName()),
                      general);
    } else {
        QKLog(QStringLiteral("The database in the document \"%1\" probably suffered damage in version %2 (%3).")
                  .arg(document.packagePath, LWBundle::shortVersionString(), LWBundle::buildVersion()));
        message = general;
    }
    // Answers are 0 for Repair, 1 for Restore Backup and 2 for Cancel. Cancel is also the escape
    // button, so without an interface the answer is 2 and the document stays unchanged.
    const int choice = run(document,
        alert(trRepair("The document \"%1\" is damaged.  Would you like to try to repair the document?")
                  .arg(document.displayName),
            message, QStringLiteral("alert_icon"),
            { trRepair("Repair"), trRepair("Restore Backup..."), trRepair("Cancel") }, 2));
    if (choice == 0)
        return repairDocument(document);
    if (choice == 1)
        return restoreRecentAutomaticBackup(document);
    return -1;
}

// Copies the database about to be replaced into the document's backup folder and returns the path
// of the copy, or an empty string with the error collected. Callers must treat an empty result as
// a reason to stop, because the next step overwrites the original.
QString keepDamagedDatabase(const LGRDamagedDocument& document)
{
    const QString folder
        = LGRBackups::makeDocumentBackupFolder(document.backupsFolderPath, document.packagePath, document.documentID);
    // The package's file comes first because repairDocument has already changed the working copy
    // by the time it calls this, while the package still holds the damaged content. The working
    // copy serves only when the package has no database.
    QString source = packageDatabasePath(document);
    if (!QFileInfo::exists(source))
        source = document.workingCopyPath;
    const QString destination = LGRBackups::keptFilePath(
        folder, QFileInfo(document.packagePath).completeBaseName(), QStringLiteral("Damaged"), QStringLiteral(".db"));
    QKError error;
    // An empty folder name means the backup folder couldn't be made; the test comes before the
    // copy so that nothing is written to a path built from it.
    if (folder.isEmpty() || !QKNSFileManagerAdditions::copyItemAtPathToPath(source, destination, &error)) {
        QKLog(QStringLiteral("The damaged database of the document \"%1\" couldn't be kept:  %2")
                  .arg(document.packagePath, error.description()));
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToCopyFile"), repairCopyDetails(source, destination, error));
        return QString();
    }
    QKLog(QStringLiteral("The damaged database of the document \"%1\" has been kept at %2.")
              .arg(document.packagePath, destination));
    return destination;
}

// Repairs the working copy first, then tells the user what is lost, and touches the package only
// once that is accepted or nothing is lost. Canceling therefore leaves the document on disk as it
// was, although the working copy has changed.
int32_t repairDocument(const LGRDamagedDocument& document)
{
    QKInvisibleErrorScope scope;
    // Read before the repair. An unreadable version becomes 0, which the range below refuses.
    const int64_t version = LGRDatabaseOpening::dataVersionAtPath(document.workingCopyPath).value_or(0);
    auto cannotRepair = [&](const QString& reason) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToRepairDatabase"),
            QStringLiteral("%1\n%2:  %3").arg(reason, trRepair("Document"), document.displayName));
        QKErrors::addErrorNamed(QStringLiteral("unableToRepairDocument"));
        return 0;
    };
    // Both ends are included: 11 and 28 are repaired, 10 and 29 are refused. Versions 9 and 10 are
    // refused here even though the upgrade steps accept them.
    if (version < 11 || version > 28) {
        return cannotRepair(
            trRepair("The database version in this document, %1, isn't one this version of %2 can repair.")
                .arg(version)
                .arg(bundleName()));
    }
    LGRDatabaseRepairOptions options;
    // Tables the repair may give up on without failing as a whole. Those it skipped come back in
    // the result and are turned into the list of losses below.
    options.optionalTables = { QStringLiteral("accountpreferences"), QStringLiteral("folders"),
        QStringLiteral("modifications"), QStringLiteral("preferreddebitdescriptions"),
        QStringLiteral("preferreddepositdescriptions"), QStringLiteral("preferredfroms"),
        QStringLiteral("preferredtos"), QStringLiteral("synceddocuments"), QStringLiteral("types") };
    // A table every document keeps that is gone cannot be salvaged: it is made again, empty, and named among the
    // losses. (At an older data version the upgrade makes it.)
    const QStringList missing = missingTablesOfDatabaseAtPath(document.workingCopyPath);
    // The missing tables have to be noted before this point, because addMissingTables creates them
    // and they would no longer show up as losses afterwards.
    const LGRDatabaseRepairResult result = LGRRepairDatabase(document.workingCopyPath, options);
    // Tables are added only after a successful repair and only at the current data version, since
    // their statements come from the current schema and wouldn't fit an older database.
    if (!result.succeeded
        || (version == LGRDocumentSchema::dataVersion && !addMissingTables(document.workingCopyPath)))
        return cannotRepair(trRepair("The database in this document can't be repaired."));

    // Gathers what the user must be told. Skipped tables come first and missing ones are added
    // unless already listed, so a "folders" table that is both skipped and missing appears once.
    // Skipped sync tables are left out.
    QStringList lost;
    for (const QString& table : result.skippedOptionalTables) {
        if (table.compare(QStringLiteral("modifications"), Qt::CaseInsensitive) != 0
            && table.compare(QStringLiteral("synceddocuments"), Qt::CaseInsensitive) != 0)
            lost.append(table);
    }
    // The modification stamps are bookkeeping of the syncs, no data of the person's.
    for (const QString& table : missing)
        if (!lost.contains(table, Qt::CaseInsensitive)
            && table.compare(QStringLiteral("modifications"), Qt::CaseInsensitive) != 0)
            lost.append(table);
    // The repaired database also goes into the package, so that the document on disk is sound again: a damaged
    // package database would stop every later save, which merges with it.
    auto writeBack = [&document]() -> int32_t {
        // Without a kept copy of the damaged database nothing is written, so a failure here leaves
        // the package unchanged.
        if (keepDamagedDatabase(document).isEmpty()) {
            QKErrors::addErrorNamed(QStringLiteral("unableToRepairDocument"));
            return 0;
        }
        return writeIntoDocument(document, document.workingCopyPath, "unableToRepairDocument");
    };
    // With nothing to lose there is no question: the database is written back first and the user
    // is told only after that has succeeded.
    if (lost.isEmpty()) {
        if (writeBack() != 1)
            return 0;
        run(document,
            alert(trRepair("The document \"%1\" has been repaired.").arg(document.displayName),
                trRepair("No data was lost during the repair."), QString(), { trRepair("OK") }));
        return 1;
    }
    QString message = trRepair("The following can't be preserved:") + QStringLiteral("\n\n");
    for (const QString& table : lost) {
        QString said;
        // A text from this list takes precedence. A missing table without one gets the wording of
        // missingTableText, and a skipped table with neither adds no paragraph.
        for (const auto& [name, text] : lostTableTexts()) {
            if (name.compare(table, Qt::CaseInsensitive) == 0)
                said = trRepair(text);
        }
        if (said.isEmpty() && missing.contains(table))
            said = missingTableText(table);
        if (!said.isEmpty())
            message += QStringLiteral("• %1\n\n").arg(said);
    }
    message
        += trRepair("Click the OK button to complete the repairs and open the document, click the Restore Backup... "
                    "button to restore a recent automatic backup, or click the Cancel button to close the document "
                    "without making any changes.");
    const int choice = run(document,
        alert(trRepair("The document \"%1\" can be repaired with some data loss.  Are you sure you want to continue?")
                  .arg(document.displayName),
            message, QStringLiteral("alert_icon"),
            { trRepair("OK"), trRepair("Restore Backup..."), trRepair("Cancel") }, 2));
    // The package is written only after this consent. Choosing the restore instead leaves the
    // repaired working copy to be overwritten by the backup.
    if (choice == 0)
        return writeBack();
    if (choice == 1)
        return restoreRecentAutomaticBackup(document);
    return -1;
}

// Tries the backups one after another until one can be unpacked, checked or salvaged, and
// upgraded, then asks before using it. The first usable one is offered as the most recent, so
// backupFilePaths has to list the newest first.
int32_t restoreRecentAutomaticBackup(const LGRDamagedDocument& document)
{
    const QStringList backups = LGRBackups::backupFilePaths(document.backupsFolderPath, document.documentID);
    if (backups.isEmpty()) {
        noUsableBackup(document, trRepair("Try repairing the document or restoring your own backup instead."));
        QKLog(QStringLiteral("No suitable backups for the document \"%1\" could be found.").arg(document.packagePath));
        return -1;
    }
    UnpackedBackup unpacked;
    RestoreProgress progress;
    QKArchives::UnpackLimits limits;
    limits.maximumSize = document.maximumDatabaseSize;
    // Called on the worker during unpacking. 25 of 100 expected bytes give 0.25; an expected size
    // of 0 gives -1, meaning the part done can't be told.
    limits.progress = [&progress](qint64 written, qint64 expected) {
        progress.fraction = expected > 0 ? double(written) / double(expected) : -1.0;
        return true;
    };
    const QString statement = trRepair("Restoring a backup of the document \"%1\"...").arg(document.displayName);
    for (const QString& backup : backups) {
        QKLog(QStringLiteral("Attempting to restore %1 for the document \"%2\"").arg(backup, document.packagePath));
        // A folder that can't be made ends the whole restore, since the next backup would need one
        // as well. An unusable backup, in contrast, only moves the loop on.
        if (!unpacked.makeFolder())
            return 0;
        // Reset so that the next backup doesn't start with the fraction the previous one reached.
        progress.fraction = -1.0;
        // Both strings are written by the worker and read here after it has been joined, so they
        // need no lock.
        QString item;
        QString database;
        runOffMainThread(document, statement, progress, [&] {
            item = unpacked.unpack(backup, limits);
            if (item.isEmpty() || !QFileInfo::exists(item))
                return;
            const QString found = databaseOf(item);
            // Checking, salvaging and upgrading report no fraction, so the progress goes back to
            // unknown once unpacking is over.
            progress.fraction = -1.0;
            // Checked, and cleaned of what the schema does not define, in one step; a backup that fails is
            // salvaged and cleaned after all.
            if (!LGROutsideDatabases::checkAndCleanDatabaseAtPath(found)) {
                LGRDatabaseRepairOptions options;
                options.optionalTables = LGRDocumentSchema::optionalTableNames();
                // The file test comes first because databaseOf can return a path that doesn't
                // exist. A salvaged database is cleaned separately, as the combined check and
                // clean didn't succeed for it.
                if (!QFileInfo(found).isFile() || !LGRRepairDatabase(found, options).succeeded
                    || !LGROutsideDatabases::cleanDatabaseAtPath(found)) {
                    QKLog(QStringLiteral("Couldn't repair %1.").arg(found));
                    return;
                }
            }
            if (!LGRDatabaseUpgrade::upgradeWithoutAsking(found)) {
                QKLog(QStringLiteral("Couldn't upgrade %1.").arg(found));
                return;
            }
            // Set only after every step has succeeded, so a non-empty path marks a usable backup;
            // each early return above leaves it empty.
            database = found;
        });
        if (database.isEmpty())
            continue;
        const QString day
            = QKNSDateAdditions::descriptionWithFormat(QFileInfo(item).lastModified(), LGRShortDateFormat());
        const int choice = run(document,
            alert(trRepair("A version of the document \"%1\" from %2 is the most recent backup that can be restored.  "
                           "Would you like to restore the backup from %2?")
                      .arg(document.displayName, day),
                trRepair("The document's current database will be kept in its backup folder."),
                QStringLiteral("alert_icon"), { trRepair("OK"), trRepair("Cancel") }, 1));
        // Refusing ends the restore and no older backup is offered. Without an interface the
        // escape button's 1 also arrives here, so a backup is not restored unasked.
        if (choice != 0) {
            QKLog(QStringLiteral("The backup restore for the document \"%1\" has been canceled.")
                      .arg(document.packagePath));
            return -1;
        }
        QKLog(QStringLiteral("Restoring \"%1\" in place of the document \"%2\".").arg(backup, document.packagePath));
        // Two results are needed because the failures are reported differently: writeIntoDocument
        // collects the general restore error itself, while a database that couldn't be kept needs
        // it added below.
        int32_t written = 0;
        bool kept = false;
        runOffMainThread(document, statement, progress, [&] {
            kept = !keepDamagedDatabase(document).isEmpty();
            if (kept)
                written = writeIntoDocument(document, database, "unableToRestoreAutomaticBackup");
        });
        // Tested before written, which is also 0 when the copy was never tried because the damaged
        // database couldn't be kept.
        if (!kept) {
            QKErrors::addErrorNamed(QStringLiteral("unableToRestoreAutomaticBackup"));
            return 0;
        }
        if (written != 1) {
            QKLog(QStringLiteral("The backup restore for the document \"%1\" failed because a file couldn't be copied.")
                      .arg(document.packagePath));
            return 0;
        }
        QKLog(QStringLiteral("The backup \"%1\" has been restored in place of the document \"%2\".")
                  .arg(backup, document.packagePath));
        return 1;
    }
    QKLog(QStringLiteral("Unable to find a backup of the document \"%1\" that can be restored.")
              .arg(document.packagePath));
    return noUsableBackup(document, trRepair("Try repairing the document instead."));
}

// True only when the document is closing and the user picks Close, giving up the unsaved changes.
// In the other cases, including no interface to ask, the answer is false and the document stays
// open.
bool presentDocumentVolumeNoLongerAvailable(
    LGRDocumentUserInterface* userInterface, const QString& documentPath, const QString& volumePath, bool closing)
{
    const QString statement
        = trRepair("The document \"%1\" can't be saved because the volume \"%2\" is no longer available.")
              .arg(QFileInfo(documentPath).fileName(), QFileInfo(volumePath).fileName());
    if (!userInterface) {
        QKLog(statement);
        return false;
    }
    QString message
        = trRepair(
              "If the document is on an external or removable drive, make sure it's firmly connected and accessible "
              "from the file manager.  If the document is on a network device, make sure it's mounted and accessible "
              "from the file manager.")
        + QStringLiteral("\n\n");
    if (closing)
        message += trRepair(
            "Cancel keeps the document open: once the volume is back, closing it saves your changes.  If you "
            "close it now, the changes made since it was last saved are lost.");
    else
        message += trRepair("If you're not sure what to do, leave things as they are and write to %1 support for help.")
                       .arg(bundleName());
    if (!closing) {
        userInterface->runModalAlert(alert(statement, message, QStringLiteral("alert_icon"), { trRepair("OK") }));
        return false;
    }
    // Cancel is both the first button and the escape button, so dismissing the alert doesn't
    // discard changes; only index 1, Close, does.
    return userInterface->runModalAlert(
               alert(statement, message, QStringLiteral("alert_icon"), { trRepair("Cancel"), trRepair("Close") }, 0))
        == 1;
}

// Gives a line of counts and dates without names or amounts, such as "Accounts:  3 (1 hidden),
// Entries:  120". Returns nothing when the database is null or one of the queries fails.
std::optional<QString> diagnosticsStringForSupport(sqlite3* db)
{
    if (!db) {
        QKLog(QStringLiteral("Unable to access database to create diagnostics string for support."));
        QKErrors::addErrorNamed(QStringLiteral("unableToOpenDatabase"));
        return std::nullopt;
    }
    // Each query's first row; none (without an error) when a query gives no row.
    auto first = [db](const char* sql) -> std::optional<QKStatement> {
        // The statement is returned still standing on its row, so its columns can be read by the
        // caller as long as the returned object lives.
        QKStatement statement(db, sql);
        if (!statement.isValid() || statement.step() != SQLITE_ROW)
            return std::nullopt;
        return statement;
    };
    QString text;
    auto count = [&](const char* sql) -> std::optional<int64_t> {
        auto row = first(sql);
        if (!row)
            return std::nullopt;
        return row->columnInt(0);
    };
    const auto accounts = count("SELECT count() FROM accounts");
    const auto hidden = count("SELECT count() FROM accounts WHERE hidden = 1");
    const auto excluded = count("SELECT count() FROM accounts WHERE excludedFromAllAccounts = 1");
    const auto disabled = count("SELECT count() FROM accounts WHERE schedulesDisabled = 1");
    // The entries may be many: their three figures come from one pass.
    auto entryFigures = first("SELECT count(),MAX(modifiedDate),MAX(date) FROM entries");
    // Tests whether each query gave a row, not its value: a document with no accounts or no hidden
    // ones passes with 0. An aggregate query without GROUP BY gives one row even on an empty
    // table, so a lacking row means the query failed.
    if (!accounts || !hidden || !excluded || !disabled || !entryFigures)
        return std::nullopt;
    const int64_t entries = entryFigures->columnInt(0);
    text = QStringLiteral("Accounts:  %1").arg(*accounts);
    if (*hidden)
        text += QStringLiteral(" (%1 hidden)").arg(*hidden);
    if (*excluded)
        text += QStringLiteral(" (%1 excluded)").arg(*excluded);
    if (*disabled)
        text += QStringLiteral(" (%1 Schedules disabled)").arg(*disabled);
    text += QStringLiteral(", Entries:  %1").arg(entries);
    // The date is stored as seconds from the reference date and turned into whole milliseconds,
    // dropping the rest: 12.3456 becomes 12345. With no entries MAX is NULL, which reads as 0, and
    // the part is left out.
    if (const double seconds = entryFigures->columnDouble(1); seconds != 0) {
        const QDateTime moment = LWClock::referenceDate().addMSecs(static_cast<qint64>(seconds * 1000.0));
        text += QStringLiteral(", Last Entry Change:  %1").arg(QKNSDateAdditions::dateNumber(moment));
    }
    // This date is put out as the integer stored in the column, without conversion; 0, as for an
    // empty table, is left out.
    if (const int64_t lastDate = entryFigures->columnInt(2))
        text += QStringLiteral(", Last Entry Date:  %1").arg(lastDate);
    return text;
}

} // namespace LGRDocumentRepair
