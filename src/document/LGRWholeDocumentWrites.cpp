/*
 * Writes an open document in full, either into a database file or into a package built from
 * nothing. saveToPath creates the package under a temporary name, has saveDatabaseToPath fill its
 * database, and then moves the result to its destination. saveDatabaseToPath depends on its order:
 * load the entries, close the document's own database, prepare and open the target, then write
 * inside a savepoint.
 */
#include "document/LGRWholeDocumentWrites.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "model/LGRAccount.h"
#include "platform/LWBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace LGRWholeDocumentWrites {

namespace {

QString trWrites(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

// Stops at the first part that fails. The result goes straight to the savepoint's finish call, so
// a false here decides the fate of the rows already written.
bool writeEverything(LGRAccountsDocument& document, sqlite3* db)
{
    if (!document.accounts_Save(db))
        return false;
    for (const std::shared_ptr<LGRAccount>& account : document.accountsList()) {
        if (!document.writeEntriesToSQLite3(account->allEntries(), db))
            return false;
    }
    return document.general_Save(db) && document.categories_Save(db) && document.currencies_Save(db)
        && document.smartFolders_Save(db) && document.summaries_Save(db) && document.checkAddresses_Save(db)
        && document.checkTos_Save(db) && document.accountPreferences_Save(db)
        && document.creatorsController().writeToSQLite3(db);
}

} // namespace

bool saveDatabaseToPath(LGRAccountsDocument& document, const QString& path)
{
    // Checked before anything is closed, so an empty path leaves the document's database as it
    // was.
    if (path.isEmpty()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), LGRDatabaseCopies::fileDetails(path));
        return false;
    }
    // Entries load on first use from the working copy, which is closed below: every one is loaded first.
    for (const std::shared_ptr<LGRAccount>& account : document.accountsList())
        account->allEntries();
    if (!document.closeDatabase())
        return false;
    QKInvisibleErrorScope scope;
    QKErrors::beginErrorScopeDetails(QStringLiteral("savingDatabase"));

    const QFileInfo target(path);
    if (target.exists() && target.isDir()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileIsAFolder"), QStringLiteral("%1:  %2").arg(trWrites("File"), path));
        return false;
    }
    // A missing target starts as a copy of the template. The copy is made before the savepoint
    // opens, so the savepoint covers the rows and not the creation of the file.
    if (!target.exists()) {
        const QString templatePath = LWBundle::pathForResource(QStringLiteral("Accounts"), QStringLiteral("db"));
        QKError error;
        if (!QKNSFileManagerAdditions::moreCompatibleCopyItemAtPathToPath(templatePath, path, &error)) {
            if (!error.isNull())
                QKLog(error.description());
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                LGRDatabaseCopies::copyDetails(templatePath, path, error.localizedDescription));
            return false;
        }
    }
    sqlite3* db = LGRAccountsDocument::openDocumentDatabaseAtPath(path, false);
    if (!db)
        return false;
    bool ok = false;
    {
        // The inner block ends the savepoint's life before the connection it works on is closed.
        QKSavepoint savepoint(db, "saveDatabaseToPath");
        // The && keeps writeEverything from running when the savepoint could not be opened.
        ok = savepoint.isOpen() && savepoint.finish(writeEverything(document, db));
    }
    // A failed close turns even a finished write into a failure.
    if (QKsqlite3_close_andAddError(db) != SQLITE_OK)
        ok = false;
    return ok;
}

bool saveToPath(LGRAccountsDocument& document, const QString& path)
{
    QKInvisibleErrorScope scope;
    QKErrors::beginErrorScopeDetails(QStringLiteral("savingAccountsDocument"));
    const QString own = document.fileURLPath();
    // Saving onto the document's own package writes nothing, but only while its database is still
    // a regular file. If that file is gone, the package is built again and replaces what is at
    // path.
    if (!own.isEmpty() && QFileInfo::exists(path)
        && QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(path, own)
        && QFileInfo(LGRAccountsDocument::packageDatabasePath(own)).isFile())
        return true;
    // The random name keeps two saves from building in the same folder.
    const QString temporary = QDir(QKTemporaryDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces))
        + QStringLiteral(".lwaccounts");
    if (!LGRAccountsDocument::createAccountsPackageAtPath(temporary))
        return false;
    if (!saveDatabaseToPath(document, LGRAccountsDocument::packageDatabasePath(temporary))) {
        // A partly filled package is of no use, and path has not been touched yet.
        QDir(temporary).removeRecursively();
        return false;
    }
    QKError error;
    if (LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(temporary, path, &error))
        return true;
    if (!error.isNull())
        QKLog(error.description());
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
        LGRDatabaseCopies::copyDetails(temporary, path, error.localizedDescription));
    QDir(temporary).removeRecursively();
    return false;
}

} // namespace LGRWholeDocumentWrites
