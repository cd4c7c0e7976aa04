#include "document/LGRAccountsDocument.h"

#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRBackups.h"
#include "document/LGRDocumentRepair.h"
#include "document/LGRRepairDatabase.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKHooks.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/LGRCheckAddress.h"
#include "model/LGRCheckTo.h"
#include "model/LGRRecurringRecords.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <utility>

namespace {

constexpr int32_t firstCounter = 10000;
constexpr int32_t firstDefaultRecordCounter = 2000;

} // namespace

LGRAccountsDocumentServices& LGRAccountsDocumentServices::shared()
{
    static LGRAccountsDocumentServices services = [] {
        LGRAccountsDocumentServices made;
        made.repairDatabase = [](const QString& path, const QStringList& optionalTables) {
            LGRDatabaseRepairOptions options;
            options.optionalTables = optionalTables;
            return LGRRepairDatabase(path, options).succeeded;
        };
        return made;
    }();
    return services;
}

QStringList LGRAccountsDocumentServices::missingHooks() const
{
    // Every member is a function; one added to the struct and not to this list fails here.
    static_assert(sizeof(LGRAccountsDocumentServices) == 16 * sizeof(std::function<void()>));
    return QKMissingHooks({ { bool(mergeDatabaseIntoDatabase), "mergeDatabaseIntoDatabase" },
        { bool(syncIsNecessary), "syncIsNecessary" }, { bool(repairDatabase), "repairDatabase" },
        { bool(shiftKeyIsDown), "shiftKeyIsDown" }, { bool(backupsFolderPath), "backupsFolderPath" },
        { bool(backupIntervalDays), "backupIntervalDays" }, { bool(noteNewRecentDocument), "noteNewRecentDocument" },
        { bool(updateLastAccountsFileBookmark), "updateLastAccountsFileBookmark" },
        { bool(forgetAccountsFileLocation), "forgetAccountsFileLocation" },
        { bool(takeFirstDocumentFilePath), "takeFirstDocumentFilePath" },
        { bool(installationUniqueID), "installationUniqueID" }, { bool(saveFilterSettings), "saveFilterSettings" },
        { bool(decodeAccountPreferences), "decodeAccountPreferences" },
        { bool(encodeAccountPreferences), "encodeAccountPreferences" },
        { bool(accountPreferencesWithDictionary), "accountPreferencesWithDictionary" },
        { bool(defaultAccountPreferences), "defaultAccountPreferences" } });
}

LGRAccountsDocument::LGRAccountsDocument()
    : m_creatorsController(std::make_unique<QKUIIDCreatorsController>())
    , m_ideeGenerator(0, firstCounter)
{
    // Every account this document loads reads its schedules, smart folders and summaries through these.
    LGRRecurringRecords::install();
    m_ideeGenerator.setDelegate(this);
    setWorkingDatabasePath(QString());
    m_password = passwordDigest(QStringLiteral(""));
    const int32_t today = QKNSDateAdditions::dateNumber(LWClock::now());
    allAccountsDateFilterStartDate = today;
    allAccountsDateFilterEndDate = today;
    m_currentAccountIdee = LGRNewRandomIdee();
    m_currentSubAccountIdee = LGRNewRandomIdee();
    m_currencies = defaultCurrencies();
}

LGRAccountsDocument::~LGRAccountsDocument()
{
    // Accounts refer back to the document; they go first, then the connection.
    for (const auto& account : std::as_const(m_accounts))
        account->setAccountsController(nullptr);
    m_accounts.clear();
    m_accountsVisible.clear();
    m_accountsHidden.clear();
    m_allAccountsEntries.reset();
    closeDatabase();
    // The backup its opening took is finished before the document goes: closing never cuts one short.
    LGRBackups::waitForBackupsInProgress();
}

void LGRAccountsDocument::setOpeningState(LGROpeningState state)
{
    m_openingState = state;
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("openingState:  %1").arg(static_cast<int32_t>(state)));
}

QString LGRAccountsDocument::displayName() const
{
    if (m_packagePath.isEmpty())
        return QCoreApplication::translate("LGRAccountsDocument", "Untitled");
    return QFileInfo(m_packagePath).completeBaseName();
}

void LGRAccountsDocument::setCanSaveOrSync(bool canSaveOrSync)
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    if (canSaveOrSync) {
        if (m_canSaveOrSync > 0)
            --m_canSaveOrSync;
    } else {
        ++m_canSaveOrSync;
    }
}

bool LGRAccountsDocument::canSaveOrSync() const
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    return m_canSaveOrSync == 0;
}

int64_t LGRAccountsDocument::canSaveOrSyncCount() const
{
    std::lock_guard lock(m_saveOrSyncDataLock);
    return m_canSaveOrSync;
}

// ---- Identities ------------------------------------------------------------------------------------------------

bool LGRAccountsDocument::registerNewCreator(bool adoptIt)
{
    // A document that has no database yet (a new one before its first save) keeps the creator in memory; the
    // whole-document write stores the creator table with everything else.
    const bool hasDatabase = m_workingDatabaseIsLoose || !m_packagePath.isEmpty();
    if (!hasDatabase) {
        const QKUUIDBytes creator = m_creatorsController->newCreator();
        if (adoptIt) {
            m_ideeGenerator.setCreator(m_creatorsController->indexOfCreator(creator));
            m_ideeGenerator.setCounter(firstCounter);
        }
        return true;
    }
    sqlite3* db = database();
    if (!db)
        return false;
    // The creator is listed in memory only once it is stored: a creator that never reached the table would leave
    // records whose identities no other copy of the document can place.
    std::unique_ptr<QKUIIDCreatorsController> trial = QKUIIDCreatorsController::initWithSQLite3(db);
    if (!trial)
        return false;
    for (const auto& known : m_creatorsController->creators())
        trial->addCreator(known);
    const QKUUIDBytes creator = trial->newCreator();
    QKSavepoint savepoint(db, "registerNewCreator");
    if (!savepoint.isOpen())
        return false;
    bool ok = true;
    if (adoptIt) {
        QKStatement update(db, "UPDATE general SET creator=?");
        ok = update.isValid() && update.bindBlob(1, creator.toData()) && update.stepDone();
        if (ok && sqlite3_changes(db) != 1) {
            // No row: the document has nowhere to record its creator, and nothing may be handed out under it.
            QKsqlite3_addErrorNamed("unableToStepDatabaseStatement", db, "UPDATE general SET creator=?");
            ok = false;
        }
    }
    ok = ok && trial->writeToSQLite3(db);
    if (!savepoint.finish(ok))
        return false;
    m_creatorsController = std::move(trial);
    if (adoptIt) {
        m_ideeGenerator.setCreator(m_creatorsController->indexOfCreator(creator));
        m_ideeGenerator.setCounter(firstCounter);
    }
    return true;
}

std::unique_ptr<QKUIIDCreatorsController> LGRAccountsDocument::storedCreators()
{
    sqlite3* db = database();
    return db ? QKUIIDCreatorsController::initWithSQLite3(db) : nullptr;
}

bool LGRAccountsDocument::initIdeeGenerator()
{
    std::unique_ptr<QKUIIDCreatorsController> stored = storedCreators();
    if (!stored)
        return false;
    sqlite3* db = database();
    const QKUUIDBytes creator = stored->newCreator();
    QKSavepoint savepoint(db, "initIdeeGenerator");
    if (!savepoint.isOpen())
        return false;
    QKStatement update(db, "UPDATE general SET creator=?");
    bool ok = update.isValid() && update.bindBlob(1, creator.toData()) && update.stepDone();
    if (ok && sqlite3_changes(db) != 1) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToStepDatabaseStatement"),
            QCoreApplication::translate("LGRAccountsDocument", "The document's general settings are missing."));
        ok = false;
    }
    update.finalize();
    ok = ok && stored->writeToSQLite3(db);
    if (!savepoint.finish(ok)) {
        // Handing out identities under a creator the document does not list could collide with records made
        // elsewhere: nothing is handed out until a creator is registered.
        m_ideeGenerator.setCreator(QKNullCreator);
        return false;
    }
    m_creatorsController = std::move(stored);
    m_ideeGenerator.setCreator(m_creatorsController->indexOfCreator(creator));
    return true;
}

bool LGRAccountsDocument::reloadCreatorsFromDatabase()
{
    std::unique_ptr<QKUIIDCreatorsController> stored = storedCreators();
    if (!stored)
        return false;
    const std::optional<QKUUIDBytes> own = m_creatorsController->creatorAtIndex(m_ideeGenerator.creator());
    m_creatorsController = std::move(stored);
    m_ideeGenerator.setCreator(own ? m_creatorsController->indexOfCreator(own) : QKNullCreator);
    return true;
}

UIID LGRAccountsDocument::nextID()
{
    // The counter ran out (or an earlier registration failed): a new creator first, so no identity is ever
    // handed out twice.
    if (m_ideeGenerator.counter() < 0 || m_ideeGenerator.creator() == QKNullCreator) {
        QKInvisibleErrorScope scope;
        if (!registerNewCreator(true)) {
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToRegisterCreator"),
                QCoreApplication::translate(
                    "LGRAccountsDocument", "No new record identity could be made for the document."));
            m_ideeGenerator.setCreator(QKNullCreator);
            return LGRNewRandomIdee();
        }
    }
    return m_ideeGenerator.nextID();
}

void LGRAccountsDocument::UIIDGeneratorDidResetCounter(QKUIIDGenerator* generator)
{
    if (generator != &m_ideeGenerator)
        return;
    QKInvisibleErrorScope scope;
    if (!registerNewCreator(true)) {
        // The generator would count again from 0 under the old creator, whose numbers are all taken: it hands out
        // placeholders instead until a creator is registered (nextID tries again).
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToRegisterCreator"),
            QCoreApplication::translate(
                "LGRAccountsDocument", "No new record identity could be made for the document."));
        m_ideeGenerator.setCreator(QKNullCreator);
    }
}

void LGRAccountsDocument::newAccountsFileSetup()
{
    m_ideeGenerator.setCounter(firstDefaultRecordCounter);
    m_currencies = defaultCurrencies();
    // The document's own currency is the region's, as an opening would choose it for a document naming none.
    m_currency = chooseBaseCurrency();
    m_smartFolders = defaultSmartFolders();
    m_summaries = defaultSummaries();
    m_categories = defaultCategories();
    recacheAllCategories();
    m_ideeGenerator.setCounter(firstCounter);
}

void LGRAccountsDocument::presentVolumeNoLongerAvailable()
{
    if (m_unavailableVolumePath.isEmpty())
        return;
    const QString volume = std::exchange(m_unavailableVolumePath, QString());
    LGRDocumentRepair::presentDocumentVolumeNoLongerAvailable(m_userInterface, m_packagePath, volume);
}
