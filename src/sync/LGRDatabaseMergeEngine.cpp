#include "sync/LGRDatabaseMergeEngine.h"

#include "document/LGRDatabaseOpening.h"
#include "document/LGRDatabaseUpgrade.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileIntegrityCheck.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "sync/LGRMergeRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

QString engineWord(const char* english)
{
    return QCoreApplication::translate("LGRDatabaseMergeEngine", english);
}

void addMergeError(const char* title, const QString& details)
{
    QKErrors::addErrorWithTitleMessageDetailsIconLog(engineWord(title), QString(), details, QVariant(), true);
}

QString fileDetails(const QString& path)
{
    return QStringLiteral("%1:  %2").arg(engineWord("Database"), path);
}

// A private copy beside the target, so the final rename stays on one file system.
QString privateCopyPath(const QString& targetPath, const char* kind)
{
    const QFileInfo info(targetPath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + QLatin1String(kind)
        + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool copyFile(const QString& from, const QString& to)
{
    if (QFile::copy(from, to))
        return true;
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
        QStringLiteral("%1:  %2\n%3:  %4").arg(engineWord("Source"), from, engineWord("Destination"), to));
    return false;
}

void removePrivateFile(const QString& path)
{
    if (path.isEmpty())
        return;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Every table and column the merge reads must be there, as a table. Missing optional tables (whose rows a repair
// may give up) are made in the private copy, empty, so the bookkeeping merge finds them; an optional table that the
// file replaced by a view (which no connection of ours runs) is replaced by such an empty table too. A required
// table that is a view makes the file no accounts document.
bool prepareSchemaOfCopy(const QString& copyPath, const QString& shownPath)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted_andAddError(copyPath, &db, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return false;
    bool ok = true;
    const QStringList optional = LGRDocumentSchema::optionalTableNames();
    for (const LGRDocumentSchemaTable& table : LGRDocumentSchema::tables()) {
        {
            QKStatement view(db, "SELECT name FROM sqlite_master WHERE type='view' AND name=? COLLATE NOCASE");
            view.bindText(1, table.name);
            const int result = view.step();
            if (result == SQLITE_ROW) {
                if (!optional.contains(table.name, Qt::CaseInsensitive)) {
                    addMergeError("The database is not a complete accounts document.",
                        QStringLiteral("%1\n%2:  %3")
                            .arg(fileDetails(shownPath), engineWord("Not a table"), table.name));
                    ok = false;
                    break;
                }
                // The view's own name, quoted: it comes from the file.
                const QString name = view.columnText(0).replace(QLatin1Char('"'), QStringLiteral("\"\""));
                view.finalize();
                if (QKsqlite3_exec_andAddError(db, QStringLiteral("DROP VIEW \"%1\"").arg(name).toUtf8().constData())
                    != SQLITE_OK) {
                    ok = false;
                    break;
                }
            } else if (result != SQLITE_DONE) {
                ok = false;
                break;
            }
        }
        QStringList present;
        {
            QKStatement info(db, "SELECT name FROM pragma_table_info(?)");
            info.bindText(1, table.name);
            int result;
            while ((result = info.step()) == SQLITE_ROW)
                present.append(info.columnText(0));
            if (result != SQLITE_DONE) {
                ok = false;
                break;
            }
        }
        if (present.isEmpty() && optional.contains(table.name)) {
            if (QKsqlite3_exec_andAddError(db, table.createStatement().toUtf8().constData()) != SQLITE_OK) {
                ok = false;
                break;
            }
            continue;
        }
        for (const QString& column : table.columnNames()) {
            if (!present.contains(column, Qt::CaseInsensitive)) {
                addMergeError("The database is not a complete accounts document.",
                    QStringLiteral("%1\n%2:  %3.%4")
                        .arg(fileDetails(shownPath), engineWord("Missing"), table.name, column));
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
    }
    if (QKsqlite3_close_andAddError(db) != SQLITE_OK)
        ok = false;
    return ok;
}

// Brings a copy of the run's own to the current data version, or refuses it. An older file is upgraded the way the
// opening upgrades a document (without asking: the user agreed when the document was opened, and only the copy
// changes), so that a package, conflict copy or peer's file written by an older version merges like any other.
bool checkDataVersion(const QString& copyPath, const QString& shownPath)
{
    const std::optional<int64_t> version = LGRDatabaseOpening::dataVersionAtPath(copyPath);
    if (!version) {
        addMergeError("The database can't be read.", fileDetails(shownPath));
        return false;
    }
    if (*version > LGRDocumentSchema::dataVersion) {
        addMergeError("The database was written by a newer version of the application and can't be merged.",
            QStringLiteral("%1\n%2:  %3").arg(fileDetails(shownPath), engineWord("Data version")).arg(*version));
        return false;
    }
    if (*version < LGRDocumentSchema::dataVersion
        && (!LGRDatabaseUpgrade::upgradeWithoutAsking(copyPath)
            || LGRDatabaseOpening::dataVersionAtPath(copyPath) != LGRDocumentSchema::dataVersion)) {
        addMergeError("The database needs to be updated before it can be merged.",
            QStringLiteral("%1\n%2:  %3").arg(fileDetails(shownPath), engineWord("Data version")).arg(*version));
        return false;
    }
    return true;
}

// How much of a file the run reads through a mapping; a larger file reads the rest the usual way.
constexpr int64_t mappedBytes = int64_t(1) << 30;

void finalizeOpenStatements(sqlite3* db)
{
    while (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(statement);
}

bool integrityCheck(LGRMergeRun& run, const char* schema, bool quick, const char* logLine, const QString& shown)
{
    if (QKsqlite3_integrityCheck_andAddError(run.db(), QString::fromLatin1(schema), quick))
        return true;
    QKLog(shown.isEmpty() ? QString::fromLatin1(logLine) : QString::fromLatin1(logLine).arg(shown));
    addMergeError("The database failed its integrity check.", shown.isEmpty() ? QString() : fileDetails(shown));
    return false;
}

// The midpoint check of one schema. A file that nothing wrote since its full check at the start (the package's copy,
// when its creators keep their places and no occurrence needed aligning) would only be read again for nothing.
bool midpointCheck(LGRMergeRun& run, const char* schema, std::optional<unsigned> checkedVersion, const char* logLine,
    const QString& shown)
{
    if (checkedVersion && QKsqlite3_dataVersion(run.db(), schema) == checkedVersion)
        return true;
    if (QKsqlite3_integrityCheck_andAddError(run.db(), QString::fromLatin1(schema), true))
        return true;
    QKLog(QString::fromLatin1(logLine));
    addMergeError("The database failed its integrity check.", fileDetails(shown));
    return false;
}

// The phases in their order; false on failure or cancellation (run.isCancelled() tells them apart).
bool runPhases(LGRMergeRun& run, const QString& targetPath, const QString& sourcePath)
{
    // The run reads every page of both files several times over (checks, scans, lookups). Both are copies that
    // nothing else opens, so they are read through a mapping instead of a system call and a copy for each page.
    if (!run.exec(QStringLiteral("PRAGMA main.mmap_size = %1; PRAGMA syncDatabase.mmap_size = %1;").arg(mappedBytes)))
        return false;
    {
        // The two files are apart: the source is checked on a connection of its own while the run's connection
        // checks the target, and the run goes on once both are done.
        QKFileIntegrityCheck source(
            QString::fromUtf8(sqlite3_db_filename(run.db(), LGRDatabaseMergeEngine::attachedDatabaseName)), false,
            mappedBytes);
        if (!integrityCheck(run, "main", false, "Database at %1 failed integrity check.", targetPath))
            return false;
        if (!source.passed()) {
            QKErrors::addErrors(source.errors());
            QKLog(QStringLiteral("Sync database at %1 failed integrity check.").arg(sourcePath));
            addMergeError("The database failed its integrity check.", fileDetails(sourcePath));
            return false;
        }
    }
    const std::optional<unsigned> targetChecked = QKsqlite3_dataVersion(run.db(), "main");
    const std::optional<unsigned> sourceChecked
        = QKsqlite3_dataVersion(run.db(), LGRDatabaseMergeEngine::attachedDatabaseName);
    if (!run.exec(QStringLiteral("PRAGMA LOCKING_MODE = EXCLUSIVE; PRAGMA JOURNAL_MODE = OFF; PRAGMA CACHE_SIZE = "
                                 "-32768; PRAGMA SYNCHRONOUS = 0; PRAGMA TEMP_STORE = MEMORY;"))
        || !run.exec(QStringLiteral(
            "PRAGMA syncDatabase.LOCKING_MODE = EXCLUSIVE; PRAGMA syncDatabase.JOURNAL_MODE = OFF; PRAGMA "
            "syncDatabase.CACHE_SIZE = -32768; PRAGMA syncDatabase.SYNCHRONOUS = 0; PRAGMA TEMP_STORE = MEMORY;")))
        return false;

    if (!run.mergeCreators() || !run.createRunIndexes())
        return false;
    if (!run.decide(LGRMergeTable::Accounts))
        return false;

    QKLog(QStringLiteral("Began syncing entries"));
    if (!run.alignCommittedOccurrences() || !run.decide(LGRMergeTable::Entries))
        return false;
    QKLog(QStringLiteral("Finished syncing entries"));

    if (!midpointCheck(run, "main", targetChecked, "Database failed midpoint integrity check.", targetPath)
        || !midpointCheck(run, LGRDatabaseMergeEngine::attachedDatabaseName, sourceChecked,
            "Sync database failed midpoint integrity check.", sourcePath))
        return false;

    if (!run.substituteDuplicateTypes() || !run.shouldContinue())
        return false;
    for (LGRMergeTable table : { LGRMergeTable::Types, LGRMergeTable::Schedules, LGRMergeTable::Summaries }) {
        if (!run.decide(table))
            return false;
    }
    if (!run.substituteDuplicateCategories() || !run.shouldContinue())
        return false;
    for (LGRMergeTable table :
        { LGRMergeTable::Categories, LGRMergeTable::Currencies, LGRMergeTable::Folders, LGRMergeTable::Filters }) {
        if (!run.decide(table))
            return false;
    }
    if (!run.substituteDuplicateCheckAddresses() || !run.shouldContinue())
        return false;
    if (!run.decide(LGRMergeTable::CheckAddresses))
        return false;

    run.logCounts();
    return run.addRecords() && run.changeRecords() && run.removeRecords() && run.restoreUsedRecords()
        && run.mergeTombstones() && run.mergeCommittedOccurrences() && run.recordSyncedDocument()
        && run.mergeModifications() && run.mergeAccountPreferences() && run.dropRunIndexes();
}

} // namespace

namespace LGRDatabaseMergeEngine {

namespace {

std::mutex selectedIdeesRewriteMutex;
LGRSelectedIdeesRewrite& installedSelectedIdeesRewrite()
{
    static LGRSelectedIdeesRewrite rewrite;
    return rewrite;
}

} // namespace

void setSelectedIdeesRewrite(LGRSelectedIdeesRewrite rewrite)
{
    std::lock_guard lock(selectedIdeesRewriteMutex);
    installedSelectedIdeesRewrite() = std::move(rewrite);
}

LGRSelectedIdeesRewrite selectedIdeesRewrite()
{
    std::lock_guard lock(selectedIdeesRewriteMutex);
    return installedSelectedIdeesRewrite();
}

sqlite3* openDatabaseAtPathAndAttachDatabaseAtPathWithAttachedDatabaseName(
    const QString& path, const QString& attachedPath, const char* schemaName)
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Opening database at %1").arg(path));
    sqlite3* db = nullptr;
    // A run's connection never leaves the thread that runs it: the library need not lock it for every call. The
    // connection's own safety (no trigger or view of either file runs) holds for the attached file too.
    if (QKsqlite3_openUntrusted_andAddError(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return nullptr;
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("Attaching to database at %1").arg(attachedPath));
    // The path is bound: whatever characters it holds, it stays a file name.
    const QByteArray sql = QByteArray("ATTACH DATABASE ? AS ") + schemaName;
    bool attached = false;
    {
        QKStatement attach(db, sql.constData());
        if (attach.isValid()) {
            attach.bindText(1, attachedPath);
            attached = attach.stepDone();
        }
    }
    if (!attached) {
        QKsqlite3_close_andAddError(db);
        return nullptr;
    }
    return db;
}

bool detachDatabaseNamedAndCloseDatabase(const char* schemaName, sqlite3* db)
{
    finalizeOpenStatements(db);
    const QByteArray sql = QByteArray("DETACH DATABASE ") + schemaName;
    const bool detached = QKsqlite3_exec_andAddError(db, sql.constData()) == SQLITE_OK;
    const bool closed = QKsqlite3_close_andAddError(db) == SQLITE_OK;
    return detached && closed;
}

LGRMergeResult syncDatabaseAtPathWithDatabaseAtPathOptions(
    const QString& targetPath, const QString& sourcePath, const LGRMergeOptions& options)
{
    QElapsedTimer started;
    started.start();
    QKInvisibleErrorScope invisibleScope;
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("syncingDatabase"));
    QKLog(QStringLiteral("Began syncDatabaseAtPath:%1 withDatabaseAtPath:%2 options: for sync %3")
              .arg(targetPath, sourcePath)
              .arg(options.saveOrSyncID));

    // Copies the caller made for this run need no copies of their own: the run works on them where they are.
    const bool inPlace = options.filesAreScratchCopies;
    const QString targetCopy = inPlace ? targetPath : privateCopyPath(targetPath, "merge");
    const QString sourceCopy = inPlace ? sourcePath : privateCopyPath(targetPath, "merge-source");
    LGRMergeResult result = LGRMergeResult::Failed;
    bool cancelled = false;

    auto prepared = [&] {
        for (const QString& path : { targetPath, sourcePath }) {
            const QFileInfo info(path);
            if (!info.isFile()) {
                QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), fileDetails(path));
                return false;
            }
        }
        return (inPlace || (copyFile(targetPath, targetCopy) && copyFile(sourcePath, sourceCopy)))
            && checkDataVersion(targetCopy, targetPath) && checkDataVersion(sourceCopy, sourcePath)
            && prepareSchemaOfCopy(targetCopy, targetPath) && prepareSchemaOfCopy(sourceCopy, sourcePath);
    };

    if (prepared()) {
        sqlite3* db = openDatabaseAtPathAndAttachDatabaseAtPathWithAttachedDatabaseName(
            targetCopy, sourceCopy, attachedDatabaseName);
        if (db) {
            QKLog(QStringLiteral("Attached to %1").arg(sourcePath));
            LGRMergeRun run(db, options);
            const bool merged = runPhases(run, targetPath, sourcePath);
            cancelled = run.isCancelled();
            if (!merged)
                finalizeOpenStatements(db);
            if (!detachDatabaseNamedAndCloseDatabase(attachedDatabaseName, db)) {
                QKLog(QStringLiteral("Couldn't detach syncDatabase or close theDatabase"));
                if (!cancelled)
                    result = LGRMergeResult::Failed;
            } else if (merged && !cancelled) {
                if (!QKsqlite3_integrityCheckFile_andAddError(targetCopy, false, mappedBytes)) {
                    QKLog(QStringLiteral("Database at %1 failed final integrity check.").arg(targetPath));
                    addMergeError("The database failed its integrity check.", fileDetails(targetPath));
                } else if (!inPlace
                    && std::rename(QFile::encodeName(targetCopy).constData(), QFile::encodeName(targetPath).constData())
                        != 0) {
                    QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
                        QStringLiteral("%1:  %2\n%3:  %4")
                            .arg(engineWord("Source"), targetCopy, engineWord("Destination"), targetPath));
                } else {
                    result = LGRMergeResult::Completed;
                }
            }
        }
    }
    if (!inPlace) {
        removePrivateFile(sourceCopy);
        if (result != LGRMergeResult::Completed)
            removePrivateFile(targetCopy);
    }

    if (cancelled) {
        QKLog(QStringLiteral("Canceled syncDatabaseAtPath:%1 withDatabaseAtPath:%2 options:")
                  .arg(targetPath, sourcePath));
        QKErrors::endErrorScope(scope);
        return LGRMergeResult::Cancelled;
    }
    QKLog(QStringLiteral("Finished syncDatabaseAtPath:%1 withDatabaseAtPath:%2 options:  (%3) (%4)")
              .arg(targetPath, sourcePath, QString::number(started.elapsed() / 1000.0, 'f', 2))
              .arg(result == LGRMergeResult::Completed ? 1 : 0));
    QKErrors::endErrorScope(scope);
    return result;
}

} // namespace LGRDatabaseMergeEngine
