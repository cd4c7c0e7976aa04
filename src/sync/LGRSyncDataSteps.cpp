#include "sync/LGRSyncDataSteps.h"

#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGROutsideDatabases.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "platform/LWClock.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace LGRSyncDataSteps {

namespace {

QString newPathIn(const QString& directory)
{
    return QDir(directory).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
}

bool exec(sqlite3* db, const QString& sql)
{
    return QKsqlite3_exec_andAddError(db, sql.toUtf8().constData()) == SQLITE_OK;
}

// A column name of our own table, quoted as an identifier whatever it holds.
QString quotedIdentifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

int64_t todayDateNumber()
{
    const QDate today = LWClock::today();
    return today.year() * 10000 + today.month() * 100 + today.day();
}

// The peer's list of synced documents, plus this document, and the peer's own general row.
bool rewriteForPeer(sqlite3* db, const QString& ownDocumentID)
{
    if (!exec(db, QStringLiteral("DELETE FROM synceddocuments"))
        || !exec(db, QStringLiteral("INSERT INTO synceddocuments (documentID,syncedDate) SELECT "
                                    "CAST(documentID AS TEXT),syncedDate FROM syncDatabase.synceddocuments")))
        return false;
    // Document identities are texts: bound as text so that the row is found again and replaced, never multiplied.
    QKStatement remove(db, "DELETE FROM synceddocuments WHERE CAST(documentID AS TEXT)=?");
    QKStatement insert(db, "INSERT INTO synceddocuments (documentID,syncedDate) VALUES (?,?)");
    if (!remove.isValid() || !insert.isValid())
        return false;
    remove.bindText(1, ownDocumentID);
    insert.bindText(1, ownDocumentID);
    insert.bindInt(2, todayDateNumber());
    if (!remove.stepDone() || !insert.stepDone())
        return false;

    // The peer keeps its own general row (its identity, data version and settings), column by column as this
    // copy's table defines them; exactly one row, as every document has.
    QKStatement count(db, "SELECT count(*) FROM syncDatabase.general");
    if (count.step() != SQLITE_ROW)
        return false;
    if (count.columnInt(0) != 1) {
        QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, "SELECT count(*) FROM syncDatabase.general");
        return false;
    }
    QStringList columns;
    {
        QKStatement names(db, "SELECT name FROM pragma_table_info('general')");
        int result;
        while ((result = names.step()) == SQLITE_ROW)
            columns << quotedIdentifier(names.columnText(0));
        if (result != SQLITE_DONE || columns.isEmpty())
            return false;
    }
    const QString list = columns.join(QLatin1Char(','));
    return exec(db, QStringLiteral("DELETE FROM general"))
        && exec(db, QStringLiteral("INSERT INTO general (%1) SELECT %1 FROM syncDatabase.general").arg(list));
}

// The tables the peer's copy changes after the merged file passed its full check: they alone need checking again.
bool rewrittenTablesAreWhole(sqlite3* db)
{
    for (const char* sql : { "PRAGMA main.integrity_check(general)", "PRAGMA main.integrity_check(synceddocuments)" }) {
        QKStatement check(db, sql);
        if (check.step() != SQLITE_ROW || check.columnText(0) != QLatin1String("ok")) {
            QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, sql);
            return false;
        }
    }
    return true;
}

} // namespace

bool makePeerDatabase(const QString& mergedCopyPath, const QString& peerDatabasePath, const QString& ownDocumentID)
{
    sqlite3* db = LGRDatabaseMergeEngine::openDatabaseAtPathAndAttachDatabaseAtPathWithAttachedDatabaseName(
        mergedCopyPath, peerDatabasePath, LGRDatabaseMergeEngine::attachedDatabaseName);
    if (!db)
        return false;
    const bool rewritten = QKWithSavepoint(db, "peerDatabase", [&] { return rewriteForPeer(db, ownDocumentID); })
        && rewrittenTablesAreWhole(db);
    const bool closed = LGRDatabaseMergeEngine::detachDatabaseNamedAndCloseDatabase(
        LGRDatabaseMergeEngine::attachedDatabaseName, db);
    return rewritten && closed;
}

QString processActualData(
    const QString& workingCopyPath, const QString& peerDatabasePath, const QString& scratchDirectory)
{
    QKInvisibleErrorScope invisible;
    QKErrors::beginErrorScopeDetails(QStringLiteral("syncProcessingActualData"));
    if (!QFileInfo(workingCopyPath).isFile()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileDoesNotExist"), LGRDatabaseCopies::fileDetails(workingCopyPath));
        return QString();
    }
    const QString ownDocumentID = [&] {
        sqlite3* db = nullptr;
        QString id;
        if (QKsqlite3_openUntrusted_andAddError(workingCopyPath, &db, SQLITE_OPEN_READONLY) == SQLITE_OK) {
            QKStatement select(db, "SELECT CAST(documentID AS TEXT) FROM general");
            if (select.step() == SQLITE_ROW)
                id = select.columnText(0);
        }
        if (db)
            QKsqlite3_close(db);
        return id;
    }();
    if (ownDocumentID.isEmpty()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToReadDocumentIdentifier"), LGRDatabaseCopies::fileDetails(workingCopyPath));
        return QString();
    }

    // Three scratch files: the merge's target (this document, to become the working copy), its source (the peer's
    // file, which the merge rewrites into this document's numbering of creators) and the peer's new database. The
    // merge works on the first two where they are; the peer's database is the merged file with the peer's own general
    // row, taken from the rewritten source so that its selections and orders name the merged records, put back.
    const QString merged = newPathIn(scratchDirectory);
    const QString source = newPathIn(scratchDirectory);
    const QString peer = newPathIn(scratchDirectory);
    const auto removeScratch = [](const QString& path) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    };
    const auto failed = [&] {
        for (const QString& path : { merged, source, peer })
            removeScratch(path);
        return QString();
    };
    if (!LGRDatabaseCopies::copyFileToScratchPathAndAddError(workingCopyPath, merged)
        || !LGRDatabaseCopies::copyFileToScratchPathAndAddError(peerDatabasePath, source))
        return failed();
    LGRMergeOptions options;
    options.filesAreScratchCopies = true;
    if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(merged, source, options)
        != LGRMergeResult::Completed)
        return failed();
    if (!LGRDatabaseCopies::copyFileToScratchPathAndAddError(merged, peer)
        || !makePeerDatabase(peer, source, ownDocumentID))
        return failed();
    removeScratch(source);
    // Only now, with both results whole, does the working copy take the merged data.
    if (!LGRDatabaseCopies::installFileAtPathAsFileAtPath(merged, workingCopyPath))
        return failed();
    return peer;
}

bool installFinalData(const QString& receivedPath, const QString& workingCopyPath, const QString& ownDocumentID,
    const QByteArray& ownCreator)
{
    QKInvisibleErrorScope invisible;
    QKErrors::beginErrorScopeDetails(QStringLiteral("syncProcessingFinalData"));
    const auto refuse = [&](const QString& why) {
        QKErrors::addErrorWithTitleMessageDetailsIconLog(
            QCoreApplication::translate("LGRAccountsDocumentController", "The synced data cannot be used."), why,
            LGRDatabaseCopies::fileDetails(receivedPath), QVariant(), true);
        return false;
    };
    // Nothing the peer's file carries besides our schema comes into the working copy.
    if (!LGROutsideDatabases::checkAndCleanDatabaseAtPath(receivedPath))
        return false;
    {
        sqlite3* db = nullptr;
        if (QKsqlite3_openUntrusted_andAddError(receivedPath, &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
            return false;
        QString documentID;
        int64_t dataVersion = -1, rows = 0;
        bool knowsCreator = ownCreator.isEmpty();
        // Every table and column of ours, as the merge asks of the files it reads: a file without them would
        // replace the document with one that shows nothing and that no save can write.
        const std::optional<QString> missing = LGRDocumentSchema::firstMissingTableOrColumn(db);
        if (!missing || !missing->isEmpty()) {
            QKsqlite3_close(db);
            return refuse(
                QCoreApplication::translate(
                    "LGRAccountsDocumentController", "It is not a complete accounts document.  Missing: %1")
                    .arg(missing ? *missing
                                 : QCoreApplication::translate("LGRAccountsDocumentController", "its tables")));
        }
        {
            QKStatement general(db, "SELECT CAST(documentID AS TEXT),CAST(dataVersion AS INTEGER) FROM general");
            while (general.step() == SQLITE_ROW) {
                ++rows;
                documentID = general.columnText(0);
                dataVersion = general.columnInt(1);
            }
            if (!knowsCreator) {
                QKStatement creator(db, "SELECT count(*) FROM creators WHERE creator=?");
                creator.bindBlob(1, ownCreator);
                knowsCreator = creator.step() == SQLITE_ROW && creator.columnInt(0) > 0;
            }
        }
        QKsqlite3_close(db);
        if (rows != 1 || documentID != ownDocumentID)
            return refuse(QCoreApplication::translate(
                "LGRAccountsDocumentController", "It does not hold this document's identity."));
        if (dataVersion != LGRDocumentSchema::dataVersion)
            return refuse(QCoreApplication::translate(
                "LGRAccountsDocumentController", "It is not of this program's data version."));
        if (!knowsCreator)
            return refuse(QCoreApplication::translate(
                "LGRAccountsDocumentController", "It lost the records' creator of this opening."));
    }
    return LGRDatabaseCopies::installFileAtPathAsFileAtPath(receivedPath, workingCopyPath);
}

} // namespace LGRSyncDataSteps
