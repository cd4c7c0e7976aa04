#include "document/LGRAccountsDocument.h"
#include "document/LGRUnsavedWork.h"

#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKError.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <unistd.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

QString s_deferredWorkingDatabasePath;
QString s_deferredActualDatabasePath;

QString templateDatabasePath()
{
    return LWBundle::pathForResource(QStringLiteral("Accounts"), QStringLiteral("db"));
}

QString databaseCopyDetails(const QString& source, const QString& destination, const QKError& error)
{
    return QStringLiteral("%1:  %2\n%3:  %4\n\n%5")
        .arg(tr("Source"), source, tr("Destination"), destination, error.localizedDescription);
}

// The new package's database gets its document identity at once: a copy of it made before the first save (by a
// file-synchronising service, say) is then still a document a merge can record.
bool giveDocumentIdentity(const QString& path)
{
    sqlite3* db = LGRAccountsDocument::openDocumentDatabaseAtPath(path, false);
    if (!db)
        return false;
    bool ok = false;
    {
        QKStatement update(db, "UPDATE general SET documentID=?");
        ok = update.isValid() && update.bindText(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
            && update.stepDone();
    }
    return QKsqlite3_close_andAddError(db) == SQLITE_OK && ok;
}

bool copyTemplateTo(const QString& destination)
{
    const QString source = templateDatabasePath();
    QKError error;
    if (!source.isEmpty()
        && QKNSFileManagerAdditions::moreCompatibleCopyItemAtPathToPath(source, destination, &error)) {
        if (giveDocumentIdentity(destination))
            return true;
        QFile::remove(destination);
        return false;
    }
    if (!error.isNull())
        QKLog(error.description());
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateDocumentDatabase"),
        databaseCopyDetails(source.isEmpty() ? QStringLiteral("Accounts.db") : source, destination, error));
    return false;
}

bool isWritable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Reads one integer of the first row; none for no row or an error (reported).
std::optional<int64_t> firstIntegerOf(sqlite3* db, const char* sql)
{
    QKStatement statement(db, sql);
    if (!statement.isValid())
        return std::nullopt;
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.columnInt(0);
}

} // namespace

// ---- Files -------------------------------------------------------------------------------------------------------

QString LGRAccountsDocument::packageDatabasePath(const QString& packagePath)
{
    return QDir(packagePath).filePath(QStringLiteral("Accounts.db"));
}

sqlite3* LGRAccountsDocument::openDocumentDatabaseAtPath(const QString& path, bool readOnly, bool create)
{
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    // A document may come from anywhere (another computer, a file-sharing service, a peer): whatever triggers,
    // views or schema functions it carries must never run as a side effect of our own statements.
    if (QKsqlite3_openUntrusted_andAddError(path, &db, flags) != SQLITE_OK)
        return nullptr;
    bool ok = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK;
    // Rollback journal only: a package must never hold "-wal" or "-shm" files that a copy of the database would
    // leave behind.
    if (ok && !readOnly)
        ok = QKsqlite3_exec_andAddError(db, "PRAGMA journal_mode=DELETE") == SQLITE_OK;
    if (!ok) {
        QKsqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool LGRAccountsDocument::fileIsDocumentDatabase(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return false;
    file.close();
    // Asked quietly: a file that is no document is simply not a conflict copy.
    QKDiscardedErrorScope quietly;
    sqlite3* db = openDocumentDatabaseAtPath(path, true);
    bool answer = false;
    if (db) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT dataVersion FROM general", -1, &statement, nullptr) == SQLITE_OK)
            answer = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    return answer;
}

bool LGRAccountsDocument::createAccountsPackageAtPath(const QString& packagePath)
{
    const QFileInfo info(packagePath);
    if (!info.exists()) {
        if (!QDir().mkdir(packagePath)) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateDocument"),
                QStringLiteral("%1:  %2\n\n%3").arg(tr("File"), packagePath, QString()));
            QKLog(tr("Unable to create Accounts package folder."));
            return false;
        }
        // Some network volumes grant access to a new folder only after a moment.
        QElapsedTimer waited;
        waited.start();
        int64_t failures = 0;
        while (::access(QFile::encodeName(packagePath).constData(), R_OK | W_OK) != 0 && waited.elapsed() < 5000) {
            ++failures;
            QThread::msleep(10);
        }
        if (failures > 0)
            QKLog(QStringLiteral("Waited %1 (%2) for permission to access %3.")
                      .arg(QString::number(waited.elapsed() / 1000.0, 'f', 2), QString::number(failures), packagePath));
        setPackageBitForDocumentAtPath(packagePath);
    } else if (!info.isDir()) {
        QKLog(tr("Unable to create Accounts package folder because there's already a file with that name."));
        QKErrors::addErrorNamedDetails(
            QStringLiteral("folderIsAFile"), QStringLiteral("%1:  %2").arg(tr("File"), packagePath));
        return false;
    }
    const QString databasePath = packageDatabasePath(packagePath);
    if (QFileInfo::exists(databasePath))
        return true;
    return copyTemplateTo(databasePath);
}

bool LGRAccountsDocument::setPackageBitForDocumentAtPath(const QString& packagePath)
{
    if (QFileInfo(packagePath).isDir())
        return true;
    QKLog(tr("Unable to set package bit for \"%1\".").arg(packagePath));
    return false;
}

void LGRAccountsDocument::setDeferredWorkingDatabasePathForActualDatabasePath(
    const QString& workingDatabasePath, const QString& actualDatabasePath)
{
    s_deferredWorkingDatabasePath = workingDatabasePath;
    s_deferredActualDatabasePath = actualDatabasePath;
}

QString LGRAccountsDocument::deferredWorkingDatabasePath()
{
    return s_deferredWorkingDatabasePath;
}

QString LGRAccountsDocument::deferredActualDatabasePath()
{
    return s_deferredActualDatabasePath;
}

QString LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(const QString& path)
{
    sqlite3* db = openDocumentDatabaseAtPath(path, true);
    if (!db)
        return QStringLiteral("");
    QString answer = QStringLiteral("");
    {
        QKStatement select(db, "SELECT documentID FROM general");
        if (select.isValid() && select.step() == SQLITE_ROW && !select.columnIsNull(0)) {
            const QString text = select.columnText(0);
            if (isUsableDocumentID(text))
                answer = text;
        }
    }
    QKsqlite3_close_andAddError(db);
    return answer;
}

bool LGRAccountsDocument::_databaseAtPathIsDamagedBeyondRepair(const QString& path)
{
    sqlite3* db = openDocumentDatabaseAtPath(path, true);
    if (!db)
        return true;
    bool damaged = false;
    for (const char* sql : { "pragma integrity_check(general)", "SELECT * FROM general",
             "pragma integrity_check(creators)", "SELECT * FROM creators" }) {
        if (QKsqlite3_exec_andAddError(db, sql) != SQLITE_OK) {
            damaged = true;
            break;
        }
    }
    QKsqlite3_close_andAddError(db);
    return damaged;
}

namespace {

// Whether the file holds pages that no table or index uses. When this cannot be told, the answer is true.
bool hasFreePages(sqlite3* db)
{
    QKStatement count(db, "PRAGMA freelist_count");
    return !count.isValid() || count.step() != SQLITE_ROW || count.columnInt(0) > 0;
}

} // namespace

bool LGRAccountsDocument::vacuumDatabaseAtFilePath(const QString& path)
{
    sqlite3* db = openDocumentDatabaseAtPath(path, false);
    if (!db)
        return false;
    bool ok = true;
    // The compacted database is written whole into a new file beside the old one and then renamed over it: compacted
    // in place, behind a journal, every page would be written twice and flushed on the way. Whoever puts the file
    // into a package flushes it then, once.
    QString compacted;
    {
        QKStatement count(db, "SELECT count() FROM creators");
        if (!count.isValid()) {
            ok = false;
        } else {
            const int result = count.step();
            if (result == SQLITE_ROW) {
                const int64_t creators = count.columnInt(0);
                count.finalize();
                // A file without free pages has nothing to give back: compacting it would rewrite every page of it
                // for the same size.
                if (creators % 6 == 5 && hasFreePages(db)) {
                    if (LGRLoggingMode >= LGRLogging::All)
                        QKLog(QStringLiteral("vacuumDatabaseAtFilePath:  %1").arg(path));
                    const QFileInfo info(path);
                    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    compacted = info.dir().filePath(QStringLiteral(".%1.compacted-%2").arg(info.fileName(), unique));
                    QKStatement into(db, "VACUUM INTO ?");
                    ok = into.isValid() && into.bindText(1, compacted) && into.stepDone();
                }
            } else {
                ok = result == SQLITE_DONE;
            }
        }
    }
    if (QKsqlite3_close_andAddError(db) != SQLITE_OK)
        ok = false;
    if (!compacted.isEmpty()) {
        if (ok)
            ok = LGRDatabaseCopies::installFileAtPathAsFileAtPath(compacted, path);
        if (!ok)
            QFile::remove(compacted);
    }
    return ok;
}

// ---- The working copy --------------------------------------------------------------------------------------------

void LGRAccountsDocument::setWorkingDatabasePath(const QString& path)
{
    if (!path.isEmpty()) {
        m_workingDatabasePath = path;
        return;
    }
    const QString name = QStringLiteral("workingDatabase.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = QKTemporaryDirectory();
    m_workingDatabasePath = folder.isEmpty() ? QString() : QDir(folder).filePath(name);
    m_workingDatabaseIsLoose = false;
}

void LGRAccountsDocument::setDatabasePath(const QString& path)
{
    closeDatabase();
    m_workingDatabasePath = path;
    m_workingDatabaseIsLoose = true;
    // Its currencies are the database's own: records read from it must find those, not a new document's defaults.
    m_currencies.clear();
    m_currency.reset();
}

bool LGRAccountsDocument::packageIsWritable() const
{
    if (isWritable(m_packagePath))
        return true;
    // A read-only volume is named as such at every refusal, not only at the first; permissions would send the person
    // looking in the wrong place.
    const bool readOnlyVolume = QKNSFileManagerAdditions::volumeOfItemAtPathIsReadOnly(m_packagePath);
    const QString details = QStringLiteral("%1:  %2").arg(tr("Accounts document"), m_packagePath);
    if (readOnlyVolume)
        QKErrors::addErrorNamedDetails(QStringLiteral("volumeIsReadOnly"), details);
    else
        QKErrors::addErrorNamedDetails(QStringLiteral("documentNotWritable"), details);
    return false;
}

sqlite3* LGRAccountsDocument::database()
{
    if (m_database)
        return m_database;
    QKInvisibleErrorScope invisible;
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("openingDatabase"));
    const int64_t errorsBefore = QKErrors::actualErrors().size();
    sqlite3* db = nullptr;
    if (m_workingDatabaseIsLoose) {
        // A database a tool or a test names directly (no package): it is still a document database and may have
        // come from anywhere, so it is opened like every other.
        if (QKsqlite3_openUntrusted_andAddError(m_workingDatabasePath, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
            != SQLITE_OK)
            db = nullptr;
    } else if (m_packagePath.isEmpty() || m_workingDatabasePath.isEmpty()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToOpenDatabase"), tr("The document has no working database."));
    } else {
        const QString actual = packageDatabasePath(m_packagePath);
        bool ok = QFileInfo::exists(actual) || copyTemplateTo(actual);
        if (ok && !packageIsWritable())
            ok = false;
        if (ok && !isWritable(actual)) {
            QKErrors::addErrorNamedDetails(
                QStringLiteral("databaseNotWritable"), QStringLiteral("%1:  %2").arg(tr("Database"), actual));
            ok = false;
        }
        if (ok && !QFileInfo::exists(m_workingDatabasePath)) {
            QKError error;
            if (!QKNSFileManagerAdditions::copyItemAtPathToPath(actual, m_workingDatabasePath, &error)) {
                if (!error.isNull())
                    QKLog(error.description());
                QKErrors::addErrorNamedDetails(
                    QStringLiteral("unableToCreateFile"), databaseCopyDetails(actual, m_workingDatabasePath, error));
                ok = false;
            }
        }
        if (ok)
            db = openDocumentDatabaseAtPath(m_workingDatabasePath, false);
        // The working copy is this process's private scratch file, which nothing takes up again after a crash: its
        // commits need not wait for the disk (the journal still undoes a write cut short). What is kept is the package,
        // and each save flushes its copy there.
        if (db)
            sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    }
    if (db && QKErrors::actualErrors().size() > errorsBefore) {
        QKsqlite3_close_andAddError(db);
        db = nullptr;
    }
    QKErrors::endErrorScope(scope);
    m_database = db;
    return m_database;
}

bool LGRAccountsDocument::closeDatabase()
{
    if (!m_database)
        return true;
    if (QKsqlite3_close_andAddError(m_database) != SQLITE_OK)
        return false;
    m_database = nullptr;
    return true;
}

int64_t LGRAccountsDocument::databaseDataVersion()
{
    sqlite3* db = database();
    if (!db)
        return 0;
    return firstIntegerOf(db, "SELECT dataVersion FROM general").value_or(0);
}

QString LGRAccountsDocument::databaseAppVersion()
{
    sqlite3* db = database();
    if (!db)
        return QStringLiteral("");
    QKStatement select(db, "SELECT appVersion FROM general");
    if (!select.isValid() || select.step() != SQLITE_ROW || select.columnIsNull(0))
        return QStringLiteral("");
    return select.columnText(0);
}

void LGRAccountsDocument::manageDatabaseIndexes()
{
    sqlite3* db = database();
    if (!db)
        return;
    for (const auto& index : LGRDocumentSchema::indexes())
        QKsqlite3_exec_andAddError(db, index.createStatement.toUtf8().constData());
}

bool LGRAccountsDocument::isUsableDocumentID(const QString& documentID)
{
    if (documentID.size() < 8 || documentID.size() > 64)
        return false;
    return std::all_of(documentID.cbegin(), documentID.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-');
    });
}

void LGRAccountsDocument::setDocumentID(const QString& documentID)
{
    m_documentID = documentID.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : documentID;
}

QString LGRAccountsDocument::loadDocumentIDFromDatabaseAtPath(const QString& path) const
{
    return _loadDocumentIDFromDatabaseAtPath(path);
}

QByteArray LGRAccountsDocument::typedWorkOfDatabaseAtPath(const QString& path)
{
    // Every table name comes from this list, never from the file.
    static const char* const datedRecords[] = { "accounts", "categories", "checkaddresses", "checktos", "currencies",
        "entries", "filters", "folders", "schedules", "summaries", "types" };
    static const char* const removals[] = { "removedaccounts", "removedcategories", "removedcheckaddresses",
        "removedcurrencies", "removedentries", "removedfilters", "removedfolders", "removedschedules",
        "removedsummaries", "removedtypes" };
    QStringList statements {
        QStringLiteral("SELECT currency,password,accountsOrder,smartFoldersOrder FROM general"),
        QStringLiteral("SELECT creator,number,password,statementBalance,hidden,excludedFromAllAccounts,"
                       "schedulesDisabled,checkPrintingTemplateID,foldersOrder,smartFoldersOrder FROM accounts "
                       "ORDER BY creator,number"),
    };
    for (const char* table : datedRecords)
        statements << QStringLiteral("SELECT count(*),total(modifiedDate) FROM %1").arg(QLatin1String(table));
    for (const char* table : removals)
        statements << QStringLiteral("SELECT count(*),total(removedDate) FROM %1").arg(QLatin1String(table));

    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted(path, &db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        QKsqlite3_close(db);
        return {};
    }
    // Asked quietly: a database that can't be read this way only has no digest.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    bool whole = true;
    for (const QString& sql : std::as_const(statements)) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            whole = false;
            break;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                const QByteArray value(bytes, bytes ? sqlite3_column_bytes(statement, column) : 0);
                digest.addData(QByteArray::number(sqlite3_column_type(statement, column)) + ':'
                    + QByteArray::number(value.size()) + ':' + value);
            }
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) {
            whole = false;
            break;
        }
        digest.addData(QByteArrayView("\n"));
    }
    QKsqlite3_close(db);
    return whole ? digest.result() : QByteArray();
}

void LGRAccountsDocument::updateWorkingDatabaseModifiedDateBeforeUserInteraction()
{
    const QFileInfo info(m_workingDatabasePath);
    if (!info.exists())
        return;
    m_workingDatabaseModifiedDateBeforeUserInteraction
        = info.lastModified().toMSecsSinceEpoch() / 1000.0 - LWClock::referenceDate().toMSecsSinceEpoch() / 1000.0;
    m_workingDatabaseTypedWorkBeforeUserInteraction = typedWorkOfDatabaseAtPath(m_workingDatabasePath);
    // A process that ends before the working copy changes again has left nothing unsaved.
    if (!m_workingDatabaseIsLoose)
        LGRUnsavedWork::noteWorkingCopy(m_workingDatabasePath, m_packagePath);
}

void LGRAccountsDocument::setFileURLPath(const QString& packagePath)
{
    m_packagePath = packagePath;
    if (!m_workingDatabaseIsLoose)
        LGRUnsavedWork::notePackageMoved(m_workingDatabasePath, m_packagePath);
}
