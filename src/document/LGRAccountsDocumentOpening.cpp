#include "document/LGRAccountsDocument.h"

#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRBackups.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDatabaseOpening.h"
#include "document/LGRDatabaseUpgrade.h"
#include "document/LGRDocumentRepair.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRDuplicateIdentityDiagnostic.h"
#include "document/LGRLegacyAccountsImport.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKError.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/LGRCheckTo.h"
#include "platform/LWApplicationFolders.h"
#include "platform/LWBundle.h"
#include "platform/LWNotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

// Lowers the save/sync gate on every way out of the opening, whatever ends it.
class GateHolder {
public:
    explicit GateHolder(LGRAccountsDocument& document)
        : m_document(document)
    {
        m_document.setCanSaveOrSync(false);
    }
    ~GateHolder() { m_document.setCanSaveOrSync(true); }
    GateHolder(const GateHolder&) = delete;
    GateHolder& operator=(const GateHolder&) = delete;

private:
    LGRAccountsDocument& m_document;
};

int runAlert(LGRDocumentUserInterface* userInterface, const LGRDocumentAlert& alert)
{
    if (!userInterface) {
        QKLog(alert.statement);
        return 0;
    }
    return userInterface->runModalAlert(alert);
}

LGRDocumentAlert simpleAlert(const QString& statement, const QString& message)
{
    LGRDocumentAlert alert;
    alert.statement = statement;
    alert.message = message;
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = { tr("OK") };
    return alert;
}

// Where users of an older major version learn how to upgrade.
constexpr const char* upgradeWebPageURL = "https://www.orlix.com/ledgerwick/upgrade/";

int majorVersionOf(const QString& version)
{
    static const QRegularExpression punctuation(QStringLiteral("[^0-9]+"));
    const QStringList parts = version.split(punctuation, Qt::SkipEmptyParts);
    return parts.isEmpty() ? 0 : parts.first().toInt();
}

QString appVersionAtPath(const QString& path)
{
    sqlite3* db = LGRAccountsDocument::openDocumentDatabaseAtPath(path, true);
    if (!db)
        return QString();
    QString version;
    {
        QKStatement select(db, "SELECT appVersion FROM general");
        if (select.isValid() && select.step() == SQLITE_ROW && !select.columnIsNull(0))
            version = select.columnText(0);
    }
    QKsqlite3_close(db);
    return version;
}

bool removeFileAndJournal(const QString& path)
{
    bool ok = !QFileInfo::exists(path) || QFile::remove(path);
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        ok = QFile::remove(journal) && ok;
    if (!ok)
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToRemoveFile"), QStringLiteral("%1:  %2").arg(tr("File"), path));
    return ok;
}

} // namespace

// A package in the Trash: the path runs through a ".Trash" folder, or through the desktop's trash folder.
bool LGRAccountsDocumentIsPathInTrash(const QString& path)
{
    if (path.contains(QStringLiteral("/.Trash")))
        return true;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString trash = QDir::cleanPath(dataHome + QStringLiteral("/Trash")) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(trash);
}

QStringList LGRAccountsDocument::conflictCopiesInPackage(const QString& packagePath)
{
    QStringList copies;
    const QFileInfoList entries
        = QDir(packagePath).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QStringLiteral("Accounts"), Qt::CaseInsensitive)
            || name.compare(QStringLiteral("Accounts.db"), Qt::CaseInsensitive) == 0)
            continue;
        // SQLite's own files beside a database are part of it, never copies of the document.
        if (name.endsWith(QStringLiteral("-journal"), Qt::CaseInsensitive)
            || name.endsWith(QStringLiteral("-wal"), Qt::CaseInsensitive)
            || name.endsWith(QStringLiteral("-shm"), Qt::CaseInsensitive))
            continue;
        if (!entry.isFile() || entry.isSymLink())
            continue;
        // Whether it holds a document is asked of its private copy, together with its journal (a copy caught in
        // the middle of a write can be read only once its journal has rolled the write back).
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3\0", 16))
            continue;
        copies.append(entry.filePath());
    }
    return copies;
}

bool LGRAccountsDocument::refuseNewerDataVersion(const QString& databasePath, bool otherDevice)
{
    const int databaseMajor = majorVersionOf(appVersionAtPath(databasePath));
    const int runningMajor = majorVersionOf(LWBundle::shortVersionString());
    const QString application = LWBundle::bundleName();
    const bool sameMajor = databaseMajor == runningMajor || databaseMajor == 0;
    LGRDocumentAlert alert;
    if (sameMajor) {
        alert.statement = otherDevice
            ? tr("The document \"%1\" has been modified by a newer version of %2 on another device and can't be "
                 "opened.")
                  .arg(displayName(), application)
            : tr("The document \"%1\" has been modified by a newer version of %2 and can't be opened.")
                  .arg(displayName(), application);
        alert.message
            = tr("Install the most recent version of %1, then try to open the document again.").arg(application);
        alert.buttons = { tr("OK"), tr("Update") };
    } else {
        alert.statement = otherDevice
            ? tr("The document \"%1\" has been modified by %2 %3 on another device and can't be opened.")
                  .arg(displayName(), application, QString::number(databaseMajor))
            : tr("The document \"%1\" has been modified by %2 %3 and can't be opened.")
                  .arg(displayName(), application, QString::number(databaseMajor));
        alert.message
            = tr("Upgrade to %1 %2, then try to open the document again.").arg(application).arg(databaseMajor);
        alert.buttons = { tr("OK"), tr("Upgrade") };
    }
    if (runAlert(m_userInterface, alert) == 1 && m_userInterface) {
        if (sameMajor)
            m_userInterface->checkForUpdates();
        else
            m_userInterface->openURL(QString::fromLatin1(upgradeWebPageURL));
    }
    return true;
}

bool LGRAccountsDocument::copyWorkingDatabaseToActualDatabase()
{
    // The package database is replaced by a rename of a complete copy, never written in place.
    const QString actual = packageDatabasePath(m_packagePath);
    QKError error;
    if (QKNSFileManagerAdditions::writeFileAtPathIntoFileAtPath(m_workingDatabasePath, actual, &error))
        return true;
    if (!error.isNull())
        QKLog(error.description());
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
        QStringLiteral("%1:  %2\n%3:  %4\n\n%5")
            .arg(tr("Source"), m_workingDatabasePath, tr("Destination"), actual, error.localizedDescription));
    return false;
}

QString LGRAccountsDocument::backupsFolderPath() const
{
    auto& folder = LGRAccountsDocumentServices::shared().backupsFolderPath;
    return folder ? folder() : LWApplicationFolders::backupsFolder();
}

LGRDamagedDocument LGRAccountsDocument::damagedDocument() const
{
    LGRDamagedDocument document;
    document.workingCopyPath = m_workingDatabasePath;
    document.packagePath = m_packagePath;
    document.displayName = displayName();
    document.documentID = m_documentID;
    document.backupsFolderPath = backupsFolderPath();
    document.userInterface = m_userInterface;
    return document;
}

void LGRAccountsDocument::makeAutomaticBackup(const QString& appVersion)
{
    auto& services = LGRAccountsDocumentServices::shared();
    LGRBackups::BackupRequest request;
    request.packagePath = m_packagePath;
    request.documentID = m_documentID;
    request.recordedAppVersion = appVersion.isEmpty() ? QString() : appVersion;
    request.backupsFolderPath = backupsFolderPath();
    request.shortVersion = LWBundle::shortVersionString();
    if (services.backupIntervalDays)
        request.backupIntervalDays = services.backupIntervalDays();
    // Still opening: nothing else of this program writes the package, so it is copied directly.
    request.copyPackage = [](const QString& package, const QString& destination) {
        return QKNSFileManagerAdditions::copyItemAtPathToPath(package, destination);
    };
    const QString made = LGRBackups::backup(request);
    if (!made.isEmpty() && LGRLoggingMode != LGRLogging::None)
        QKLog(QStringLiteral("Backup:  %1").arg(made));
}

void LGRAccountsDocument::noteRecentDocument()
{
    if (auto& note = LGRAccountsDocumentServices::shared().noteNewRecentDocument)
        note(m_packagePath);
}

bool LGRAccountsDocument::mergeConflictCopies(
    const QString& packagePath, QStringList& merged, bool& writeBack, bool& refused)
{
    auto& services = LGRAccountsDocumentServices::shared();
    for (const QString& copyPath : conflictCopiesInPackage(packagePath)) {
        const QString temporary
            = QDir(QKTemporaryDirectory())
                  .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
        QKError error;
        if (!QKNSFileManagerAdditions::copyItemAtPathToPath(copyPath, temporary, &error)) {
            if (!error.isNull())
                QKLog(error.description());
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                QStringLiteral("%1:  %2\n%3:  %4\n\n%5")
                    .arg(tr("Source"), copyPath, tr("Destination"), temporary, error.localizedDescription));
            return false;
        }
        // A copy left in the middle of a transaction has its rollback journal beside it; it travels with the copy
        // so that opening the copy rolls the unfinished transaction back instead of reading half of it.
        const QString journal = copyPath + QStringLiteral("-journal");
        if (QFileInfo(journal).isFile()
            && !QKNSFileManagerAdditions::copyItemAtPathToPath(
                journal, temporary + QStringLiteral("-journal"), &error)) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                QStringLiteral("%1:  %2\n\n%3").arg(tr("Source"), journal, error.localizedDescription));
            removeFileAndJournal(temporary);
            return false;
        }
        QFile::setPermissions(temporary,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Opening read-write once settles a hot journal; the copy must still read as a whole document afterwards.
        {
            sqlite3* settle = openDocumentDatabaseAtPath(temporary, false);
            const bool whole = settle && QKsqlite3_integrityCheck_andAddError(settle);
            if (settle)
                QKsqlite3_close(settle);
            if (!whole) {
                QKErrors::addErrorNamedDetails(
                    QStringLiteral("unableToOpenDatabase"), QStringLiteral("%1:  %2").arg(tr("Database"), copyPath));
                removeFileAndJournal(temporary);
                return false;
            }
        }
        if (!fileIsDocumentDatabase(temporary)) {
            removeFileAndJournal(temporary);
            continue;
        }
        const int64_t version = LGRDatabaseOpening::dataVersionAtPath(temporary).value_or(0);
        if (version > LGRDocumentSchema::dataVersion) {
            refuseNewerDataVersion(temporary, true);
            removeFileAndJournal(temporary);
            refused = true;
            return false;
        }
        const int necessary = services.syncIsNecessary ? services.syncIsNecessary(m_workingDatabasePath, temporary) : 1;
        if (necessary != 0) {
            if (!services.mergeDatabaseIntoDatabase) {
                QKErrors::addErrorNamedDetails(QStringLiteral("unableToMergeDatabase"),
                    tr("The copy \"%1\" can't be merged into the document.").arg(QFileInfo(copyPath).fileName()));
                removeFileAndJournal(temporary);
                return false;
            }
            if (!services.mergeDatabaseIntoDatabase(m_workingDatabasePath, temporary)) {
                removeFileAndJournal(temporary);
                return false;
            }
            writeBack = true;
            merged.append(copyPath);
        }
        removeFileAndJournal(temporary);
    }
    return true;
}

int LGRAccountsDocument::readFromURL(const QString& packagePath)
{
    const QString actual = packageDatabasePath(packagePath);
    // A save cut short on a volume that needed the old database moved aside may have left only hidden copies.
    LGRDatabaseCopies::recoverInterruptedReplacementOfDatabaseAtPath(actual);
    QKLog(QStringLiteral("Opening document:  %1 (%2)")
              .arg(packagePath, QFileInfo::exists(actual) ? loadDocumentIDFromDatabaseAtPath(actual) : QString()));
    QKErrors::removeAllErrors();
    const QKErrorItem invisible = QKErrors::beginInvisibleErrorScope();
    QKErrors::beginErrorScopeDetails(QStringLiteral("readingDocument"),
        QStringLiteral("%1:  %2").arg(tr("Document"), QDir::toNativeSeparators(packagePath)));
    GateHolder gate(*this);
    setFileURLPath(packagePath);

    bool cancelled = false;
    const bool opened = runOpening(packagePath, cancelled);
    QKErrors::endErrorScope(invisible);
    if (opened)
        return 1;
    if (cancelled)
        return -1;
    QKErrors::displayErrorsForParentWindow(nullptr);
    return 0;
}

bool LGRAccountsDocument::runOpening(const QString& packagePath, bool& cancelled)
{
    auto& services = LGRAccountsDocumentServices::shared();
    const QString actual = packageDatabasePath(packagePath);
    const QFileInfo package(packagePath);

    if (LGRAccountsDocumentIsPathInTrash(packagePath)) {
        runAlert(m_userInterface,
            simpleAlert(tr("The document \"%1\" can't be opened because it's in the Trash.").arg(displayName()),
                tr("To use the document, first drag it out of the Trash and put it somewhere safe, like your "
                   "Documents folder.")));
        cancelled = true;
        return false;
    }
    if (!deferredActualDatabasePath().isEmpty() && deferredActualDatabasePath() == actual) {
        closeDatabase();
        setWorkingDatabasePath(deferredWorkingDatabasePath());
        setDeferredWorkingDatabasePathForActualDatabasePath(QString(), QString());
    }
    if (!package.exists()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileDoesNotExist"), QStringLiteral("%1:  %2").arg(tr("File"), packagePath));
        return false;
    }
    // A plain file is a legacy accounts file: nothing to copy, check or merge, its conversion makes the package.
    if (!package.isDir())
        return loadOpenedDocument(packagePath, cancelled);
    if (::access(QFile::encodeName(packagePath).constData(), W_OK) != 0) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileIsNotWritable"), QStringLiteral("%1:  %2").arg(tr("File"), packagePath));
        return false;
    }
    if (!QFileInfo(actual).isFile()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileDoesNotExist"), QStringLiteral("%1:  %2").arg(tr("File"), actual));
        return false;
    }
    if (::access(QFile::encodeName(actual).constData(), W_OK) != 0) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileIsNotWritable"), QStringLiteral("%1:  %2").arg(tr("File"), actual));
        return false;
    }
    if (m_workingDatabasePath.isEmpty()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateFile"), tr("The temporary folder can't be used."));
        return false;
    }
    closeDatabase();
    if (!QFileInfo::exists(m_workingDatabasePath)) {
        QKError error;
        // The working copy lives in the private temporary folder, which nothing keeps after a crash.
        if (!QKNSFileManagerAdditions::copyFileAtPathToScratchPath(actual, m_workingDatabasePath, &error)) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                QStringLiteral("%1:  %2\n%3:  %4\n\n%5")
                    .arg(tr("Source"), actual, tr("Destination"), m_workingDatabasePath, error.localizedDescription));
            return false;
        }
    }
    if (services.shiftKeyIsDown && services.shiftKeyIsDown()) {
        // The user's way to rebuild a working copy whose optional tables keep the document from opening.
        closeDatabase();
        QKLog(QStringLiteral("Repairing the working database of \"%1\" (Shift key).").arg(packagePath));
        if (!services.repairDatabase
            || !services.repairDatabase(m_workingDatabasePath,
                { QStringLiteral("accountpreferences"), QStringLiteral("modifications"),
                    QStringLiteral("synceddocuments") }))
            QKLog(QStringLiteral("The working database of \"%1\" can't be repaired.").arg(packagePath));
    }
    if (services.updateLastAccountsFileBookmark)
        services.updateLastAccountsFileBookmark(packagePath);
    if (!closeDatabase())
        return false;

    if (_databaseAtPathIsDamagedBeyondRepair(actual)) {
        QKLog(QStringLiteral("The database in the document \"%1\" is damaged beyond repair.").arg(packagePath));
        noteRecentDocument();
        runAlert(m_userInterface,
            simpleAlert(tr("The document \"%1\" is damaged and can't be repaired.").arg(displayName()),
                tr("Please send the errors in the next window to Orlix Software to get help restoring a backup as "
                   "soon as possible.")));
        return false;
    }
    if (!QKsqlite3_integrityCheckFile_andAddError(actual)) {
        QKLog(
            QStringLiteral("The database in the document \"%1\" is damaged but might be repairable.").arg(packagePath));
        const int answer = LGRDocumentRepair::presentDocumentIsDamaged(damagedDocument());
        noteRecentDocument();
        if (answer == -1) {
            QKLog(QStringLiteral("The repair of the database in the document \"%1\" was canceled.").arg(packagePath));
            cancelled = true;
            return false;
        }
        if (answer == 0) {
            QKLog(QStringLiteral("The database in the document \"%1\" can't be repaired.").arg(packagePath));
            return false;
        }
    }
    if (!documentID_Load())
        return false;
    makeAutomaticBackup(databaseAppVersion());
    if (!closeDatabase())
        return false;

    bool writeBack = false;
    const int64_t version = LGRDatabaseOpening::dataVersionAtPath(m_workingDatabasePath).value_or(0);
    if (version < LGRDocumentSchema::dataVersion) {
        QKLog(QStringLiteral("Data version %1 needs an update.").arg(version));
        noteRecentDocument();
        if (!LGRDatabaseUpgrade::upgradeAskBeforeUpgrading(m_workingDatabasePath, true, m_userInterface)) {
            // The upgrade showed its own errors; a declined upgrade is the user's choice.
            cancelled = true;
            return false;
        }
        writeBack = true;
    } else if (version > LGRDocumentSchema::dataVersion) {
        refuseNewerDataVersion(m_workingDatabasePath, false);
        cancelled = true;
        return false;
    }

    if (sqlite3* db = database())
        if (const auto diagnostics = LGRDocumentRepair::diagnosticsStringForSupport(db))
            QKLog(*diagnostics);
    manageDatabaseIndexes();
    if (!database()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToOpenDatabase"),
            QStringLiteral("%1:  %2").arg(tr("Database"), m_workingDatabasePath));
        return false;
    }
    // Records made in this opening carry its creator; without one registered nothing may be made at all.
    if (!initIdeeGenerator())
        return false;
    if (!closeDatabase())
        return false;

    bool refused = false;
    QStringList mergedCopies;
    if (!mergeConflictCopies(packagePath, mergedCopies, writeBack, refused)) {
        cancelled = refused && !QKErrors::hasActualErrors();
        return false;
    }
    if (writeBack && !copyWorkingDatabaseToActualDatabase())
        return false;
    // Only what is now part of the package's database goes; anything else in the package stays where it is.
    for (const QString& path : std::as_const(mergedCopies))
        removeFileAndJournal(path);

    return loadOpenedDocument(packagePath, cancelled);
}

bool LGRAccountsDocument::loadOpenedDocument(const QString& path, bool& cancelled)
{
    const int loaded = openAccountsFileAtPath(path);
    if (loaded == -1) {
        // The user declined to convert a legacy file: the next start must not offer it again.
        auto& services = LGRAccountsDocumentServices::shared();
        if (services.forgetAccountsFileLocation)
            services.forgetAccountsFileLocation();
    }
    if (loaded != 1) {
        cancelled = loaded == -1;
        return false;
    }
    m_lastModifiedDate = 0;
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    return true;
}

int LGRAccountsDocument::openAccountsFileAtPath(const QString& path)
{
    m_accounts.clear();
    m_accountsVisible.clear();
    m_accountsHidden.clear();
    m_allAccountsEntries.reset();
    setPassword(std::nullopt);
    const QFileInfo file(path);
    if (file.exists() && !file.isDir()) {
        auto& services = LGRAccountsDocumentServices::shared();
        const QString prepared = services.takeFirstDocumentFilePath ? services.takeFirstDocumentFilePath() : QString();
        return LGRLegacyAccountsImport::openLegacyAccountsFileAtPath(
            *this, path, prepared.isEmpty() ? std::nullopt : std::optional<QString>(prepared));
    }
    if (!loadAccountsData()) {
        closeDatabase();
        return 0;
    }
    // For support: identities shared by two record tables, which no edit or merge should ever make.
    if (LGRLoggingMode >= LGRLogging::All)
        LGRDuplicateIdentityDiagnostic::duplicateIdeesDiagnostic(database());
    return 1;
}

bool LGRAccountsDocument::loadAccountsData()
{
    if (!categories_Load() || !currencies_Load())
        return false;
    if (!m_currency) {
        const QString local = localCurrencyCode();
        std::shared_ptr<LGRCurrency> chosen = local.isEmpty() ? nullptr : currencyWithCode(local);
        if (!chosen)
            chosen = currencyWithCode(QStringLiteral("USD"));
        if (!chosen && m_currencies.isEmpty()) {
            chosen = std::make_shared<LGRCurrency>();
            m_currencies.append(chosen);
        }
        if (!chosen)
            chosen = m_currencies.first();
        m_currency = chosen;
    }
    if (!smartFolders_Load() || !summaries_Load() || !checkAddresses_Load() || !checkTos_Load() || !accounts_Load())
        return false;
    // A register that could not be read whole must not be shown as if it were the whole register.
    for (const auto& account : std::as_const(m_accounts))
        if (!account->entriesLoadedCompletely())
            return false;
    if (!general_Load() || !general_Save() || !accountPreferences_Load())
        return false;
    rebuildVisibleAndHiddenAccounts();
    return true;
}

bool LGRAccountsDocument::canCloseDocument()
{
    QKLog(QStringLiteral("Closing document:  %1").arg(m_packagePath));
    while (LGRAccountsDocumentIsPathInTrash(m_packagePath)) {
        // A document deleted for good (the Trash emptied) cannot be moved out any more: asking again would never
        // end, so the check stops and the save reports the missing document.
        if (!QFileInfo::exists(m_packagePath))
            break;
        LGRDocumentAlert alert
            = simpleAlert(tr("The document \"%1\" can't be closed because it's in the Trash.").arg(displayName()),
                tr("Drag the document out of the Trash and put it somewhere safe, like your Documents folder."));
        alert.buttons = { tr("OK"), tr("Cancel") };
        alert.escapeButton = 1;
        if (runAlert(m_userInterface, alert) == 1)
            return false;
        if (!m_userInterface)
            return false;
    }
    QKErrorItem scope = QKErrors::beginInvisibleErrorScope();
    bool saved = false;
    if (m_saveHandler) {
        saved = m_saveHandler(*this);
    } else {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToSaveDocument"), tr("The document \"%1\" can't be saved.").arg(displayName()));
    }
    QKErrors::endErrorScope(scope);
    if (saved)
        return true;
    if (QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable"))) {
        // The user learns why the document can't be saved and may close it anyway; the alert the save queued is
        // answered by this question.
        QString volume = std::exchange(m_unavailableVolumePath, QString());
        if (volume.isEmpty())
            volume = QFileInfo(m_packagePath).absolutePath();
        return LGRDocumentRepair::presentDocumentVolumeNoLongerAvailable(m_userInterface, m_packagePath, volume, true);
    }
    QKErrors::displayErrorsForParentWindow(nullptr);
    return false;
}

void LGRAccountsDocument::removeWindowController()
{
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("LGRAccountsDocumentWillCloseNotification"), this);
}

bool LGRAccountsDocument::close()
{
    m_usingSecurityScopedResource = false;
    return closeDatabase();
}
