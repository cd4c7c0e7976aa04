#include "document/LGRAccountsDocument.h"

#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRBackups.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDatabaseOpening.h"
#include "document/LGRDatabasePages.h"
#include "document/LGRDatabaseUpgrade.h"
#include "document/LGRDocumentRepair.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRDuplicateIdentityDiagnostic.h"
#include "document/LGRFolderAlert.h"
#include "document/LGRLegacyAccountsImport.h"
#include "document/LGROutsideDatabases.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKError.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileIntegrityCheck.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "foundation/QKTrash.h"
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

#include <algorithm>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString trOpening(const char* text)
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
    alert.buttons = { trOpening("OK") };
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

bool removeFileAndJournal(const QString& path)
{
    bool ok = !QFileInfo::exists(path) || QFile::remove(path);
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        ok = QFile::remove(journal) && ok;
    if (!ok)
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToRemoveFile"), QStringLiteral("%1:  %2").arg(trOpening("File"), path));
    return ok;
}

// Only a regular file (a link to one included) is opened as a database: SQLite would wait for ever on a FIFO and
// read a device without end.
bool isRegularFile(const QString& path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether anything at all sits at the path, a dangling link included.
bool somethingIsAt(const QString& path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// SQLite opens the journal beside a database on its own; it must be a regular file too.
bool databaseFilesAreRegular(const QString& database)
{
    const QString journal = database + QStringLiteral("-journal");
    struct stat status { };
    return isRegularFile(database)
        && (::lstat(QFile::encodeName(journal).constData(), &status) != 0 || S_ISREG(status.st_mode));
}

uint32_t bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// A database file counts its committed writes in its header (bytes 24 to 27); a write spilled to the file before
// its commit has already added one.
std::optional<uint32_t> changeCounterOfDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return std::nullopt;
    return bigEndian32(header.constData() + 24);
}

// The change counter of the first page as a rollback journal kept it, when the journal's first segment holds that
// page: the journal header (magic, record count, checksum seed, original size, sector size, page size) padded to a
// sector, then records of page number, page and checksum.
std::optional<uint32_t> journalledChangeCounter(const QString& journal)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(28);
    if (header.size() < 28 || !header.startsWith(magic))
        return std::nullopt;
    uint32_t records = bigEndian32(header.constData() + 8);
    const uint32_t sector = bigEndian32(header.constData() + 20);
    const uint32_t pageSize = bigEndian32(header.constData() + 24);
    if (sector < 28 || sector > 65536 || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    const qint64 recordSize = qint64(pageSize) + 8;
    if (records == 0xFFFFFFFFu)
        records = uint32_t(std::max<qint64>(0, (file.size() - sector) / recordSize));
    for (uint32_t i = 0; i < records; ++i) {
        if (!file.seek(sector + qint64(i) * recordSize))
            break;
        const QByteArray record = file.read(4 + 28);
        if (record.size() < 32)
            break;
        if (bigEndian32(record.constData()) == 1)
            return bigEndian32(record.constData() + 4 + 24);
    }
    return std::nullopt;
}

// Whether the modification stamps of a copy can be read. Only stamps that were read can show that a copy holds
// nothing new; unreadable ones count as changed, and the copy is merged.
bool modificationStampsAreReadable(const QString& path)
{
    QKDiscardedErrorScope quietly;
    sqlite3* db = LGRAccountsDocument::openDocumentDatabaseAtPath(path, true);
    if (!db)
        return false;
    int result = SQLITE_ERROR;
    {
        QKStatement stamps(db, "SELECT clientID,modifiedDate FROM modifications");
        if (stamps.isValid())
            while ((result = stamps.step()) == SQLITE_ROW) { }
    }
    QKsqlite3_close(db);
    return result == SQLITE_DONE;
}

// The identity kept in a database file, asked without leaving errors behind.
QString quietDocumentID(const QString& path)
{
    QKDiscardedErrorScope quietly;
    return LGRAccountsDocument::_loadDocumentIDFromDatabaseAtPath(path);
}

} // namespace

bool LGRAccountsDocumentIsPathInTrash(const QString& path)
{
    return QKTrash::isPathInTrash(path);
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

QString LGRAccountsDocument::appVersionOfDatabaseAtPath(const QString& path)
{
    QKDiscardedErrorScope quietly;
    sqlite3* db = openDocumentDatabaseAtPath(path, true);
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

QString LGRAccountsDocument::otherMajorVersionName(const QString& appVersion)
{
    const int databaseMajor = majorVersionOf(appVersion);
    if (databaseMajor == 0 || databaseMajor == majorVersionOf(LWBundle::shortVersionString()))
        return QString();
    // Named as people call it: the name the program goes by, without its own number.
    return QStringLiteral("%1 %2").arg(LWBundle::nameWithoutVersion()).arg(databaseMajor);
}

bool LGRAccountsDocument::refuseNewerDataVersion(const QString& databasePath, bool otherDevice)
{
    const QString other = otherMajorVersionName(appVersionOfDatabaseAtPath(databasePath));
    const QString application = LWBundle::bundleName();
    LGRDocumentAlert alert;
    if (other.isEmpty()) {
        alert.statement = otherDevice
            ? trOpening("The document \"%1\" has been modified by a newer version of %2 on another device and can't be "
                        "opened.")
                  .arg(displayName(), application)
            : trOpening("The document \"%1\" has been modified by a newer version of %2 and can't be opened.")
                  .arg(displayName(), application);
        alert.message
            = trOpening("Install the most recent version of %1, then try to open the document again.").arg(application);
        alert.buttons = { trOpening("OK"), trOpening("Update") };
    } else {
        alert.statement = otherDevice
            ? trOpening("The document \"%1\" has been modified by %2 on another device and can't be opened.")
                  .arg(displayName(), other)
            : trOpening("The document \"%1\" has been modified by %2 and can't be opened.").arg(displayName(), other);
        alert.message = trOpening("Upgrade to %1, then try to open the document again.").arg(other);
        alert.buttons = { trOpening("OK"), trOpening("Upgrade") };
    }
    if (runAlert(m_userInterface, alert) == 1 && m_userInterface) {
        if (other.isEmpty())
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
    if (QKNSFileManagerAdditions::writeFileAtPathIntoFileAtPath(m_workingDatabasePath, actual, &error)) {
        LGRDatabaseCopies::removeLeftoversBesideDatabaseAtPath(actual);
        LGRDatabaseCopies::notePackageMatch(*this);
        return true;
    }
    if (!error.isNull())
        QKLog(error.description());
    QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
        QKErrorController::detailsForCopyItemAt(m_workingDatabasePath, actual, error.localizedDescription));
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
    // Damage is found before the identity is loaded; the backups are found by the identity the file itself keeps.
    if (document.documentID.isEmpty() && !m_packagePath.isEmpty())
        document.documentID = quietDocumentID(packageDatabasePath(m_packagePath));
    if (document.documentID.isEmpty() && QFileInfo(m_workingDatabasePath).isFile())
        document.documentID = quietDocumentID(m_workingDatabasePath);
    document.backupsFolderPath = backupsFolderPath();
    document.userInterface = m_userInterface;
    return document;
}

bool LGRAccountsDocument::prepareBackupsFolder()
{
    LGRFileStructureProblem problem;
    if (LGRConstructFolders({ backupsFolderPath() }, &problem, LGRFolderCheck::BeforeBackup))
        return true;
    LGRFolderAlert::present(problem, m_userInterface);
    return false;
}

std::optional<LGRBackups::TakenBackup> LGRAccountsDocument::takeAutomaticBackup(const QString& appVersion)
{
    // The folder is checked at every opening, not only at launch: it may have been replaced or locked meanwhile.
    if (!prepareBackupsFolder()) {
        QKLog(QStringLiteral("Unable to create automatic backup."));
        return std::nullopt;
    }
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
    // The package is copied now, as it is before the opening changes anything; the copy is zipped on a worker once
    // the opening is over (readFromURL holds it), so the document opens at full speed and takes edits meanwhile.
    std::optional<LGRBackups::TakenBackup> taken = LGRBackups::takeBackup(request);
    if (taken && LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Backup:  %1").arg(taken->copyPath));
    return taken;
}

void LGRAccountsDocument::noteRecentDocument()
{
    if (auto& note = LGRAccountsDocumentServices::shared().noteNewRecentDocument)
        note(m_packagePath);
}

// A view in place of a required table would stop any reading of it.
bool LGRAccountsDocument::conflictCopyIsReadable(const QString& path, QString* reasons)
{
    QKDiscardedErrorScope quietly;
    bool readable = false;
    if (sqlite3* db = openDocumentDatabaseAtPath(path, false)) {
        readable = QKsqlite3_integrityCheck_andAddError(db);
        if (readable) {
            // A view standing for an optional table the merge replaces by an empty one; for any other table of
            // ours the copy holds no records the merge could read.
            const QStringList optional = LGRDocumentSchema::optionalTableNames();
            QKStatement views(db, "SELECT name FROM sqlite_master WHERE type='view'");
            readable = views.isValid();
            while (readable && views.step() == SQLITE_ROW) {
                const QString table = LGRDocumentSchema::ownTableName(views.columnText(0));
                readable = table.isEmpty() || optional.contains(table, Qt::CaseInsensitive);
            }
            if (!readable)
                QKErrors::addErrorNamedDetails(
                    QStringLiteral("unableToReadDatabase"), QStringLiteral("%1:  %2").arg(trOpening("Database"), path));
        }
        QKsqlite3_close(db);
    }
    if (reasons)
        *reasons = quietly.texts().join(QLatin1Char('\n'));
    return readable;
}

void LGRAccountsDocument::setConflictCopyAside(
    const QString& packagePath, const QString& copyPath, const QString& reason, bool refused)
{
    const QString folder = LGRBackups::makeDocumentBackupFolder(backupsFolderPath(), packagePath, m_documentID);
    const QString kept = LGRBackups::moveFileAside(
        copyPath, folder, refused ? QStringLiteral("Refused") : QStringLiteral("Unreadable"));
    const QString journal = copyPath + QStringLiteral("-journal");
    if (!kept.isEmpty() && QFileInfo(journal).isFile())
        QKNSFileManagerAdditions::moreCompatibleMoveItemAtPathToPath(journal, kept + QStringLiteral("-journal"));
    QKLog(QStringLiteral("Error:  the conflict copy %1 can't be %2 and has been left out of the document (%3).  %4")
              .arg(copyPath, refused ? QStringLiteral("merged") : QStringLiteral("read"),
                  kept.isEmpty() ? QStringLiteral("it stays where it is") : QStringLiteral("kept at ") + kept, reason));
    m_setAsideConflictCopies.append({ kept, QFileInfo(copyPath).fileName(), !refused, reason });
}

bool LGRAccountsDocument::mergeConflictCopies(
    const QString& packagePath, QStringList& absorbed, bool& writeBack, bool& refused)
{
    auto& services = LGRAccountsDocumentServices::shared();
    for (const QString& copyPath : conflictCopiesInPackage(packagePath)) {
        const QString temporary
            = QDir(QKTemporaryDirectory())
                  .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
        // A copy that cannot be read, or that the merge refuses, would stop every opening of an intact document: it
        // goes to the document's backup folder, where nothing of it is lost, and the opening goes on without it.
        const auto setAside = [&](const QString& reason, bool refused = false) {
            removeFileAndJournal(temporary);
            // The reasons were found on a private copy: they speak of the copy the person knows.
            QString said = reason.trimmed();
            said.replace(temporary, copyPath);
            setConflictCopyAside(packagePath, copyPath, said, refused);
        };
        QKError error;
        if (!QKNSFileManagerAdditions::copyItemAtPathToPath(copyPath, temporary, &error)) {
            setAside(error.description());
            continue;
        }
        // A copy left in the middle of a transaction has its rollback journal beside it; it travels with the copy
        // so that opening the copy rolls the unfinished transaction back instead of reading half of it.
        const QString journal = copyPath + QStringLiteral("-journal");
        if (QFileInfo(journal).isFile()
            && !QKNSFileManagerAdditions::copyItemAtPathToPath(
                journal, temporary + QStringLiteral("-journal"), &error)) {
            setAside(error.description());
            continue;
        }
        QFile::setPermissions(temporary,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QString reasons;
        if (!conflictCopyIsReadable(temporary, &reasons)) {
            // SQLite's own words about the copy, when it has some, say most.
            const QString damage = LGRDatabaseCopies::damageOfDatabaseAtPath(temporary);
            setAside(damage.isEmpty() ? reasons : damage);
            continue;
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
        const int necessary = services.syncIsNecessary && modificationStampsAreReadable(temporary)
            ? services.syncIsNecessary(m_workingDatabasePath, temporary)
            : 1;
        if (necessary != 0) {
            if (!services.mergeDatabaseIntoDatabase) {
                QKErrors::addErrorNamedDetails(QStringLiteral("unableToMergeDatabase"),
                    trOpening("The copy \"%1\" can't be merged into the document.")
                        .arg(QFileInfo(copyPath).fileName()));
                removeFileAndJournal(temporary);
                return false;
            }
            // A failed merge leaves the working copy as it was; what made it fail is the copy's reason to go.
            QString reasons;
            bool merged = false;
            {
                QKDiscardedErrorScope quietly;
                merged = services.mergeDatabaseIntoDatabase(m_workingDatabasePath, temporary);
                reasons = quietly.texts().join(QLatin1Char('\n'));
            }
            if (!merged) {
                setAside(reasons, true);
                continue;
            }
            writeBack = true;
        }
        // Merged, or holding nothing the document lacks: either way all of it is in the document now.
        absorbed.append(copyPath);
        removeFileAndJournal(temporary);
    }
    return true;
}

bool LGRAccountsDocument::settlePackageJournal(const QString& packagePath)
{
    const QString actual = packageDatabasePath(packagePath);
    const QString journal = actual + QStringLiteral("-journal");
    struct stat status { };
    if (::lstat(QFile::encodeName(journal).constData(), &status) != 0)
        return true;
    const auto journalDetails = [&] { return QStringLiteral("%1:  %2").arg(trOpening("File"), journal); };
    if (!S_ISREG(status.st_mode)) {
        // Nothing that is not a regular file can hold a journal's pages; SQLite would only hang on it.
        if (S_ISDIR(status.st_mode) || ::unlink(QFile::encodeName(journal).constData()) != 0) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToRemoveFile"), journalDetails());
            return false;
        }
        QKLog(QStringLiteral("Error:  %1 wasn't a regular file and has been removed.").arg(journal));
        return true;
    }

    // The journal is tried on private copies first: a journal of another database would write that database's
    // pages into this one, which SQLite cannot tell.
    const QString folder = QDir(QKTemporaryDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup { folder };
    const QString rolled = folder + QStringLiteral("/Accounts.db");
    const QString plain = folder + QStringLiteral("/Plain.db");
    QKError error;
    if (!QDir().mkpath(folder) || !QKNSFileManagerAdditions::copyItemAtPathToPath(actual, rolled, &error)
        || !QKNSFileManagerAdditions::copyItemAtPathToPath(journal, rolled + QStringLiteral("-journal"), &error)
        || !QKNSFileManagerAdditions::copyItemAtPathToPath(actual, plain, &error)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
            QKErrorController::detailsForCopyItemAt(journal, folder, error.localizedDescription));
        return false;
    }
    const bool rolledBackWhole = conflictCopyIsReadable(rolled, nullptr) && fileIsDocumentDatabase(rolled)
        && !QFileInfo::exists(rolled + QStringLiteral("-journal"));
    const QString rolledIdentity = rolledBackWhole ? quietDocumentID(rolled) : QString();
    const QString plainIdentity = quietDocumentID(plain);
    // Rolled back, the database must be whole and still the same document, and the header the journal kept must
    // be the one this file had when the write began.
    const std::optional<uint32_t> journalled = journalledChangeCounter(journal);
    const std::optional<uint32_t> current = changeCounterOfDatabase(plain);
    // A page write of this program moves the counter by the working copy's transactions since the package was read;
    // its journal names the first page it wrote instead.
    const bool sameHistory = !journalled || (current && (*current == *journalled || *current == *journalled + 1))
        || LGRDatabasePages::firstPageIsTheOneJournalWrote(journal, plain);
    const bool own = rolledBackWhole && sameHistory && (plainIdentity.isEmpty() || plainIdentity == rolledIdentity);

    // Whatever happens to it next, the journal is kept first.
    const QString identity = own ? rolledIdentity : plainIdentity;
    const QString backups = LGRBackups::makeDocumentBackupFolder(backupsFolderPath(), packagePath, identity);
    const QString kept = backups.isEmpty() ? QString()
                                           : LGRBackups::keptFilePath(backups, QStringLiteral("Accounts"),
                                               QStringLiteral("Journal"), QStringLiteral(".db-journal"));
    if (kept.isEmpty() || !QKNSFileManagerAdditions::copyItemAtPathToPath(journal, kept, &error)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
            QKErrorController::detailsForCopyItemAt(journal, kept, error.localizedDescription));
        return false;
    }

    if (own) {
        // A write to the package cut short: the first read-write connection rolls it back, as SQLite always does.
        QKLog(QStringLiteral("Rolling back the unfinished write recorded in %1 (a copy is kept at %2).")
                  .arg(journal, kept));
        sqlite3* db = openDocumentDatabaseAtPath(actual, false);
        const bool read = db && QKsqlite3_exec_andAddError(db, "SELECT count(*) FROM sqlite_master") == SQLITE_OK;
        if (db)
            QKsqlite3_close_andAddError(db);
        if (!read)
            return false;
        return true;
    }
    QKLog(QStringLiteral("Error:  %1 isn't a journal of the database beside it; it has been kept at %2 and left out.")
              .arg(journal, kept));
    if (!QFile::remove(journal)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToRemoveFile"), journalDetails());
        return false;
    }
    return true;
}

int LGRAccountsDocument::readFromURL(const QString& packagePath)
{
    const QString actual = packageDatabasePath(packagePath);
    // A save cut short on a volume that needed the old database moved aside may have left only hidden copies.
    LGRDatabaseCopies::recoverInterruptedReplacementOfDatabaseAtPath(actual);
    QKLog(QStringLiteral("Opening document:  %1 (%2)")
              .arg(packagePath, databaseFilesAreRegular(actual) ? quietDocumentID(actual) : QString()));
    QKErrors::removeAllErrors();
    const QKErrorItem invisible = QKErrors::beginInvisibleErrorScope();
    QKErrors::beginErrorScopeDetails(QStringLiteral("readingDocument"),
        QStringLiteral("%1:  %2").arg(trOpening("Document"), QDir::toNativeSeparators(packagePath)));
    GateHolder gate(*this);
    const LGRBackups::BackgroundHold zipAfterOpening;
    setFileURLPath(packagePath);

    bool cancelled = false;
    m_setAsideConflictCopies.clear();
    const bool opened = runOpening(packagePath, cancelled);
    QKErrors::endErrorScope(invisible);
    tellConflictCopiesSetAside();
    if (opened && !m_restoredUnsavedWorkPath.isEmpty()) {
        // The restored work is the working copy's now, and still missing from the package: the autosave finds it
        // changed, and a process that ends before it is saved leaves it to be offered again.
        LGRUnsavedWork::discard({ std::exchange(m_restoredUnsavedWorkPath, QString()), packagePath, {}, {} });
        m_workingDatabaseModifiedDateBeforeUserInteraction = -1;
        LGRUnsavedWork::noteWorkingCopyIsUnsaved(m_workingDatabasePath, packagePath);
    }
    if (opened)
        return 1;
    if (!cancelled)
        QKErrors::displayErrorsForParentWindow(nullptr);
    // Restored work the opening could not take in was never removed from where it is kept: said, after why.
    if (!std::exchange(m_restoredUnsavedWorkPath, QString()).isEmpty())
        tellUnsavedWorkStaysKept();
    return cancelled ? -1 : 0;
}

// The full check of the package's database (SQLite's integrity check, every index against its table, and the tables
// every document keeps) on a thread of its own: on a large document it takes as long as a good part of the reading,
// so the opening goes on with its working copy meanwhile and asks for the answer where it needs it.
class LGRPackageCheck {
public:
    explicit LGRPackageCheck(const QString& databasePath)
        : m_check(databasePath, false, 0, [this, databasePath] {
            m_missing = LGRDocumentRepair::missingTablesOfDatabaseAtPath(databasePath);
            return m_missing.isEmpty();
        })
    {
    }

    bool damaged() { return !m_check.passed(); }
    const QStringList& missingTables()
    {
        m_check.passed();
        return m_missing;
    }
    const QKErrorItems& errors() { return m_check.errors(); }

private:
    QStringList m_missing;
    QKFileIntegrityCheck m_check; // last: it starts once the list it fills exists
};

void LGRAccountsDocument::tellConflictCopiesSetAside()
{
    for (const SetAsideCopy& copy : std::exchange(m_setAsideConflictCopies, {})) {
        LGRDocumentAlert alert = simpleAlert(copy.unreadable
                ? trOpening("A conflict copy inside the document \"%1\" is damaged and can't be read.")
                      .arg(displayName())
                : trOpening("A conflict copy inside the document \"%1\" can't be merged into it.").arg(displayName()),
            QString());
        QString message = copy.keptPath.isEmpty()
            ? trOpening("The copy \"%1\" may hold changes that are not in the document. It stays in the document's "
                        "package, left out of the document.")
                  .arg(copy.copyName)
            : trOpening("The copy \"%1\" may hold changes that are not in the document. It has been moved, whole, to "
                        "\"%2\".")
                  .arg(copy.copyName, QDir::toNativeSeparators(copy.keptPath));
        if (!copy.reason.isEmpty())
            message += QStringLiteral("\n\n") + trOpening("Details: %1").arg(copy.reason);
        alert.message = message;
        if (!copy.keptPath.isEmpty())
            alert.buttons << trOpening("Show in Folder");
        // OK answers Return and Escape.
        alert.escapeButton = 0;
        if (runAlert(m_userInterface, alert) == 1 && m_userInterface)
            m_userInterface->showFolder(QFileInfo(copy.keptPath).absolutePath());
    }
}

bool LGRAccountsDocument::offerUnsavedWork(const QString& packagePath)
{
    const QList<LGRUnsavedWork::Kept> kept = LGRUnsavedWork::keptWorkForPackage(packagePath);
    if (kept.isEmpty() || !QFileInfo(packagePath).isDir())
        return true;
    // The newest first; older ones wait for the next opening.
    const LGRUnsavedWork::Kept& work = kept.first();
    const QString when = QLocale().toString(work.lastChanged, QLocale::LongFormat);
    QString message = trOpening("%1 ended before it could save the changes made until %2. Restore them into the "
                                "document, or set them aside as a document of their own beside this one.")
                          .arg(QCoreApplication::applicationName(), when);
    if (work.keptForPath != QDir::cleanPath(packagePath))
        message += QStringLiteral("\n\n")
            + trOpening("The document was at \"%1\" then.").arg(QDir::toNativeSeparators(work.keptForPath));
    LGRDocumentAlert alert
        = simpleAlert(trOpening("The document \"%1\" has changes that were not saved.").arg(displayName()), message);
    alert.buttons = { trOpening("Restore"), trOpening("Set Aside") };
    const int answer = runAlert(m_userInterface, alert);
    if (answer != 0 && answer != 1) {
        // Not answered (the program ends under the question): the work stays kept, offered at the next opening.
        QKLog(QStringLiteral("The unsaved changes kept at %1 stay kept: the question about them was not answered.")
                  .arg(work.databasePath));
        return false;
    }
    if (answer == 0) {
        closeDatabase();
        const QString restored
            = QDir(QKTemporaryDirectory())
                  .filePath(QStringLiteral("workingDatabase.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QKError error;
        if (QKNSFileManagerAdditions::copyFileAtPathToScratchPath(work.databasePath, restored, &error)) {
            // Taken as the working copy, as a kept working copy after a sync is: the first save merges it into the
            // package, with whatever the package gained meanwhile.
            setWorkingDatabasePath(restored);
            // With it, what a sheet held that its own button could not take at that end.
            LGRUnsavedWork::copySheetWork(work.databasePath, restored);
            m_restoredUnsavedWorkPath = work.databasePath;
            QKLog(QStringLiteral("Restoring the unsaved changes kept at %1.").arg(work.databasePath));
            return true;
        }
        QKLog(error.description());
    } else {
        const QKErrorItem quietly = QKErrors::beginInvisibleErrorScope();
        const QString beside = LGRUnsavedWork::setAside(work);
        QKErrors::endErrorScope(quietly);
        if (!beside.isEmpty()) {
            QKLog(QStringLiteral("The unsaved changes kept at %1 are set aside as %2.").arg(work.databasePath, beside));
            if (auto& note = LGRAccountsDocumentServices::shared().noteNewRecentDocument)
                note(beside);
            return true;
        }
    }
    tellUnsavedWorkStaysKept();
    return true;
}

void LGRAccountsDocument::tellUnsavedWorkStaysKept()
{
    runAlert(m_userInterface,
        simpleAlert(trOpening("The unsaved changes to the document \"%1\" can't be used now.").arg(displayName()),
            trOpening("They stay kept in \"%1\" and are offered again the next time the document opens.")
                .arg(LGRUnsavedWork::keptFolderPath())));
}

bool LGRAccountsDocument::runOpening(const QString& packagePath, bool& cancelled)
{
    auto& services = LGRAccountsDocumentServices::shared();
    const QString actual = packageDatabasePath(packagePath);
    const QFileInfo package(packagePath);

    if (LGRAccountsDocumentIsPathInTrash(packagePath)) {
        runAlert(m_userInterface,
            simpleAlert(trOpening("The document \"%1\" can't be opened because it's in the Trash.").arg(displayName()),
                trOpening("To use the document, first drag it out of the Trash and put it somewhere safe, like your "
                          "Documents folder.")));
        cancelled = true;
        return false;
    }
    if (!offerUnsavedWork(packagePath)) {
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
            QStringLiteral("fileDoesNotExist"), QStringLiteral("%1:  %2").arg(trOpening("File"), packagePath));
        return false;
    }
    // A plain file is a legacy accounts file: nothing to copy, check or merge, its conversion makes the package.
    if (!package.isDir())
        return loadOpenedDocument(packagePath, cancelled);
    if (::access(QFile::encodeName(packagePath).constData(), W_OK) != 0) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileIsNotWritable"), QStringLiteral("%1:  %2").arg(trOpening("File"), packagePath));
        return false;
    }
    if (!somethingIsAt(actual)) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileDoesNotExist"), QStringLiteral("%1:  %2").arg(trOpening("File"), actual));
        return false;
    }
    if (!isRegularFile(actual)) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToOpenDatabase"),
            QStringLiteral("%1:  %2\n\n%3")
                .arg(trOpening("File"), actual, trOpening("The item isn't a regular file.")));
        return false;
    }
    if (::access(QFile::encodeName(actual).constData(), W_OK) != 0) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("fileIsNotWritable"), QStringLiteral("%1:  %2").arg(trOpening("File"), actual));
        return false;
    }
    if (m_workingDatabasePath.isEmpty()) {
        QKErrors::addErrorNamedDetails(
            QStringLiteral("unableToCreateFile"), trOpening("The temporary folder can't be used."));
        return false;
    }
    if (!settlePackageJournal(packagePath))
        return false;
    closeDatabase();
    if (!QFileInfo::exists(m_workingDatabasePath)) {
        QKError error;
        const std::optional<LGRFileIdentity> before = LGRDatabaseCopies::fileIdentityAtPath(actual);
        // The working copy lives in the private temporary folder, which nothing keeps after a crash.
        if (!QKNSFileManagerAdditions::copyFileAtPathToScratchPath(actual, m_workingDatabasePath, &error)) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                QKErrorController::detailsForCopyItemAt(actual, m_workingDatabasePath, error.localizedDescription));
            return false;
        }
        LGRDatabaseCopies::notePackageMatch(*this, before);
    }
    // What sheets held in the work set aside as this document: its sheets offer it back once it is open.
    LGRUnsavedWork::takeSheetWorkKeptForPackage(packagePath, m_workingDatabasePath);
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
            simpleAlert(trOpening("The document \"%1\" is damaged and can't be repaired.").arg(displayName()),
                trOpening(
                    "Please send the errors in the next window to Orlix Software to get help restoring a backup as "
                    "soon as possible.")));
        return false;
    }
    // Everything the opening does with a damaged package's working copy before the check says so is undone: the
    // backup it took, what it loaded, the errors it met. Then the damage is offered for repair, and the repaired (or
    // restored) working copy opened, with nothing left to wait for.
    LGRPackageCheck check(actual);
    std::optional<LGRBackups::TakenBackup> backup;
    const QKErrorItem pass = QKErrors::beginInvisibleErrorScope();
    bool opened = openWorkingCopy(packagePath, cancelled, &check, backup);
    QKErrors::endErrorScope(pass);
    if (!check.damaged()) {
        if (backup)
            LGRBackups::finishBackupInBackground(*backup);
        return opened;
    }
    if (backup)
        QDir(QFileInfo(backup->copyPath).absolutePath()).removeRecursively();
    backup.reset();
    forgetLoadedAccounts();
    closeDatabase();
    if (pass)
        pass->errors.clear();
    QKErrors::addErrors(check.errors());
    cancelled = false;
    QKLog(QStringLiteral("The database in the document \"%1\" is damaged but might be repairable.").arg(packagePath));
    // A table every document keeps that is gone is damage too: read without it, the document would look empty.
    if (!check.missingTables().isEmpty())
        QKLog(QStringLiteral("It lacks the tables %1.").arg(check.missingTables().join(QStringLiteral(", "))));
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
    opened = openWorkingCopy(packagePath, cancelled, nullptr, backup);
    if (backup)
        LGRBackups::finishBackupInBackground(*backup);
    return opened;
}

bool LGRAccountsDocument::openWorkingCopy(
    const QString& packagePath, bool& cancelled, LGRPackageCheck* check, std::optional<LGRBackups::TakenBackup>& backup)
{
    // Where what follows would change the package, ask the user, or take a newer document for a damaged one, the
    // check's answer is awaited: a damaged package ends this pass.
    const auto damaged = [check] { return check && check->damaged(); };
    // The working copy holds what the package's file holds, whoever wrote it: nothing but our schema stays in it,
    // and the package is written back clean.
    bool cleaned = false;
    if (!LGROutsideDatabases::cleanDatabaseAtPath(m_workingDatabasePath, &cleaned))
        return false;
    if (!documentID_Load())
        return false;
    backup = takeAutomaticBackup(databaseAppVersion());
    if (!closeDatabase())
        return false;

    bool writeBack = cleaned;
    const int64_t version = LGRDatabaseOpening::dataVersionAtPath(m_workingDatabasePath).value_or(0);
    if (version != LGRDocumentSchema::dataVersion && damaged())
        return false;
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
            QStringLiteral("%1:  %2").arg(trOpening("Database"), m_workingDatabasePath));
        return false;
    }
    // Records made in this opening carry its creator; without one registered nothing may be made at all.
    if (!initIdeeGenerator())
        return false;
    if (!closeDatabase())
        return false;

    bool refused = false;
    QStringList absorbedCopies;
    if (!conflictCopiesInPackage(packagePath).isEmpty() && damaged())
        return false;
    if (!mergeConflictCopies(packagePath, absorbedCopies, writeBack, refused)) {
        cancelled = refused && !QKErrors::hasActualErrors();
        return false;
    }
    if (writeBack && (damaged() || !copyWorkingDatabaseToActualDatabase()))
        return false;
    // Only what is now part of the package's database goes; anything else in the package stays where it is.
    for (const QString& path : std::as_const(absorbedCopies))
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

void LGRAccountsDocument::forgetLoadedAccounts()
{
    m_accounts.clear();
    m_accountsVisible.clear();
    m_accountsHidden.clear();
    m_allAccountsEntries.reset();
    setPassword(std::nullopt);
}

int LGRAccountsDocument::openAccountsFileAtPath(const QString& path)
{
    forgetLoadedAccounts();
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
    if (!m_currency)
        m_currency = chooseBaseCurrency();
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
        // A document deleted for good (the Trash emptied) can only be moved out by its Move Document..., whose save
        // makes the package again first; without that, asking again would never end, so the check stops and the
        // save reports the missing document.
        if (!m_moveDocumentHandler && !QFileInfo::exists(m_packagePath))
            break;
        // Closed in the Trash, the document would be lost with the next emptying: the question comes back until it
        // is out, and its Move Document... takes it out from here. Emptied from the Trash, there is nothing left to
        // drag: Move Document... makes the package again where the person puts it.
        const bool gone = !QFileInfo::exists(m_packagePath);
        LGRDocumentAlert alert = gone
            ? simpleAlert(trOpening("The document \"%1\" can't be closed because it was deleted from the Trash.")
                              .arg(displayName()),
                trOpening("Its entries are still open here. Click Move Document... to put the document back "
                          "somewhere safe, like your Documents folder."))
            : simpleAlert(
                trOpening("The document \"%1\" can't be closed because it's in the Trash.").arg(displayName()),
                trOpening("Drag the document out of the Trash and put it somewhere safe, like your Documents folder."));
        if (m_moveDocumentHandler)
            alert.buttons.append(trOpening("Move Document..."));
        // Dragged out (or emptied away) while it is up, the question goes: it no longer says what is so.
        alert.stillHolds = [this, gone] {
            return LGRAccountsDocumentIsPathInTrash(m_packagePath) && QFileInfo::exists(m_packagePath) != gone;
        };
        const int answer = runAlert(m_userInterface, alert);
        if (!m_userInterface)
            return false;
        if (answer == 1 && m_moveDocumentHandler)
            m_moveDocumentHandler();
    }
    QKErrorItem scope = QKErrors::beginInvisibleErrorScope();
    bool saved = false;
    if (m_saveHandler) {
        saved = m_saveHandler(*this);
    } else {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToSaveDocument"),
            trOpening("The document \"%1\" can't be saved.").arg(displayName()));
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
    // A save that said why in an alert of its own leaves nothing for the window.
    if (QKErrors::hasActualErrors())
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
