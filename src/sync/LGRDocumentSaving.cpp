#include "sync/LGRDocumentSaving.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentSchema.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRFileCoordination.h"
#include "document/LGRPackagePresenter.h"
#include "document/LGRSaveSyncGate.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFilePresenter.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKHooks.h"
#include "foundation/QKLog.h"
#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWClock.h"
#include "platform/LWDelayedCalls.h"
#include "sync/LGRModificationRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

const QString saveTimerKey = QStringLiteral("saveTimer");
const QString saveInBackgroundKey = QStringLiteral("saveInBackground");
const QString syncInBackgroundKey = QStringLiteral("syncInBackground");
const QString reopenKey = QStringLiteral("syncReopenDocumentInline");
const QString volumeAlertKey = QStringLiteral("presentDocumentVolumeNoLongerAvailable");
const QString deletionKey = QStringLiteral("presentItemWasDeleted");

QString trSaving(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

QString threadTrace(const char* operation)
{
    const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
    return QStringLiteral("%1 (thread %2, %3)")
        .arg(QLatin1String(operation))
        .arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16)
        .arg(main ? QStringLiteral("the main thread") : QStringLiteral("a worker thread"));
}

QString installationUniqueID()
{
    auto& uniqueID = LGRAccountsDocumentServices::shared().installationUniqueID;
    const QString id = uniqueID ? uniqueID() : QString();
    // Without the preferences this computer stands for the installation: a stamp must always be written, or a
    // changed package could be overwritten by a plain copy.
    return id.isEmpty() ? QKComputerIdentifier() : id;
}

// What the explicit save's worker hands back to the main thread.
struct SaveThreadedState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool result = false;
    bool installed = false; // the working copy or package was replaced: record the working copy's new date
    std::optional<LGRPackageMatch> match; // the two files as the install left them, taken inside the coordination
    std::optional<LGRAccountsDocumentSyncResults> failedMerge; // a merge that ended with a failure code
    bool reopen = false;
    QKErrorItems errors;
    QList<QPair<QString, QString>> unreadableConflictCopies; // as the merge found them
};

} // namespace

LGRDocumentSaving::LGRDocumentSaving(LGRAccountsDocument& document, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_gate(LGRSaveSyncGate::forDocument(&document))
    , m_autosaveInterval(document.autosaveInterval())
{
    document.setSaveHandler([this](LGRAccountsDocument&) { return saveOfferingSaveAs(); });
}

LGRDocumentSaving::~LGRDocumentSaving()
{
    disarmAutosave();
    LWDelayedCalls::cancelAll(this);
    m_document.setSaveHandler(nullptr);
    // A worker still running holds its own reference to the ids; its result finds no one and is dropped.
    m_gate->cancelSaveOrSync();
    LGRSaveSyncGate::forgetDocument(&m_document);
}

QStringList LGRDocumentSaving::missingHooks() const
{
    return QKMissingHooks({ { bool(interfaceBlocksSaving), "interfaceBlocksSaving" },
        { bool(accountPreferencesSaveIfNecessary), "accountPreferencesSaveIfNecessary" },
        { bool(reopenDocumentAfterMerge), "reopenDocumentAfterMerge" },
        { bool(closeDocumentWindow), "closeDocumentWindow" }, { bool(chooseSaveAsPath), "chooseSaveAsPath" },
        { bool(presentItemIsInTrash), "presentItemIsInTrash" }, { bool(showSavingDocument), "showSavingDocument" },
        { bool(hideSavingDocument), "hideSavingDocument" }, { bool(documentDidMove), "documentDidMove" },
        { bool(presentItemWasDeleted), "presentItemWasDeleted" } });
}

void LGRDocumentSaving::clearHooks()
{
    interfaceBlocksSaving = nullptr;
    accountPreferencesSaveIfNecessary = nullptr;
    reopenDocumentAfterMerge = nullptr;
    closeDocumentWindow = nullptr;
    chooseSaveAsPath = nullptr;
    presentItemIsInTrash = nullptr;
    showSavingDocument = nullptr;
    hideSavingDocument = nullptr;
    documentDidMove = nullptr;
    presentItemWasDeleted = nullptr;
}

// ---- The gate ------------------------------------------------------------------------------------------------------

void LGRDocumentSaving::setCanSaveOrSyncAgent(bool canSaveOrSync, const QString& agent)
{
    m_document.setCanSaveOrSync(canSaveOrSync);
    if (agent.isEmpty())
        return;
    const auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
    QKLog(QStringLiteral("%1 set canSaveOrSync to %2 (%3).  canSaveOrSync is now %4 (%5).")
              .arg(agent, yesNo(canSaveOrSync))
              .arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16)
              .arg(yesNo(m_document.canSaveOrSync()))
              .arg(m_document.canSaveOrSyncCount()));
}

void LGRDocumentSaving::cancelSaveOrSync()
{
    m_gate->cancelSaveOrSync();
}

bool LGRDocumentSaving::savingOrSyncingInBackground() const
{
    return m_gate->savingOrSyncingInBackground();
}

// ---- Autosave ------------------------------------------------------------------------------------------------------

bool LGRDocumentSaving::canSaveNow() const
{
    return m_document.canSaveOrSync() && !m_savingThreaded && !(interfaceBlocksSaving && interfaceBlocksSaving());
}

void LGRDocumentSaving::queueSaveTimer(int delayMilliseconds)
{
    m_pendingAutosaveDelay = delayMilliseconds;
    LWDelayedCalls::perform(
        saveTimerKey, delayMilliseconds,
        [this] {
            m_pendingAutosaveDelay = -1;
            saveTimer();
        },
        this);
}

void LGRDocumentSaving::armAutosave()
{
    queueSaveTimer(static_cast<int>(m_autosaveInterval * 1000));
    m_earlyTick = false;
}

void LGRDocumentSaving::disarmAutosave()
{
    LWDelayedCalls::cancel(saveTimerKey, this);
    m_pendingAutosaveDelay = -1;
}

int LGRDocumentSaving::pendingAutosaveDelayMilliseconds() const
{
    return LWDelayedCalls::isPending(saveTimerKey, const_cast<LGRDocumentSaving*>(this)) ? m_pendingAutosaveDelay : -1;
}

double LGRDocumentSaving::workingDatabaseModifiedDate(bool& known) const
{
    // Measured exactly as the document records it, so an unchanged file compares equal.
    const QFileInfo info(m_document.workingDatabasePath());
    known = info.exists();
    if (!known)
        return 0;
    return info.lastModified().toMSecsSinceEpoch() / 1000.0 - LWClock::referenceDate().toMSecsSinceEpoch() / 1000.0;
}

void LGRDocumentSaving::saveTimer()
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(threadTrace("The autosave timer fired"));
    const bool early = std::exchange(m_earlyTick, false);
    disarmAutosave();
    if (!canSaveNow()) {
        if (LGRLoggingMode >= LGRLogging::All)
            QKLog(QStringLiteral("Rescheduling"));
        queueSaveTimer(100);
        m_earlyTick = true;
        return;
    }
    if (workingCopyChangedSinceSaved() && !(early && retryWaitsAfterFailure())) {
        // A change saved into a package in the Trash goes with the next emptying: the person is told again.
        if (presentItemIsInTrash && LGRAccountsDocumentIsPathInTrash(m_document.fileURLPath()))
            presentItemIsInTrash();
        saveInBackground();
    }
    armAutosave();
}

void LGRDocumentSaving::noteSaveFailed()
{
    bool known = false;
    const double date = workingDatabaseModifiedDate(known);
    m_failedWithWorkingDate = known ? std::optional<double>(date) : std::nullopt;
}

bool LGRDocumentSaving::retryWaitsAfterFailure() const
{
    if (!m_failedWithWorkingDate)
        return false;
    bool known = false;
    const double date = workingDatabaseModifiedDate(known);
    return known && date == *m_failedWithWorkingDate;
}

bool LGRDocumentSaving::workingCopyChangedSinceSaved() const
{
    bool known = false;
    const double date = workingDatabaseModifiedDate(known);
    return known && date != m_document.workingDatabaseModifiedDateBeforeUserInteraction();
}

bool LGRDocumentSaving::workingCopyHoldsWorkSinceSaved() const
{
    if (!workingCopyChangedSinceSaved())
        return false;
    // Unknown then, or unreadable now: taken for work, so that nothing typed is ever dropped.
    const QByteArray before = m_document.workingDatabaseTypedWorkBeforeUserInteraction();
    return before.isEmpty()
        || LGRAccountsDocument::typedWorkOfDatabaseAtPath(m_document.workingDatabasePath()) != before;
}

void LGRDocumentSaving::applicationWillResignActive()
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(QStringLiteral("applicationWillResignActive:  %1").arg(m_document.fileURLPath()));
    queueSaveTimer(10);
    m_earlyTick = true;
}

// ---- Saving --------------------------------------------------------------------------------------------------------

bool LGRDocumentSaving::writeModificationData()
{
    sqlite3* db = m_document.database();
    if (db
        && LGRModificationRecords::writeModificationDataToSQLite3(
            db, installationUniqueID(), m_document.lastModifiedDate()))
        return true;
    // A damaged stamp table is salvaged once and the stamp written again.
    auto& repair = LGRAccountsDocumentServices::shared().repairDatabase;
    if (!repair || !m_document.closeDatabase()
        || !repair(m_document.workingDatabasePath(), { QStringLiteral("modifications") }))
        return false;
    db = m_document.database();
    return db
        && LGRModificationRecords::writeModificationDataToSQLite3(
            db, installationUniqueID(), m_document.lastModifiedDate());
}

void LGRDocumentSaving::updateLastModifiedDate()
{
    m_document.setLastModifiedDate(LWClock::timeIntervalSinceReferenceDate());
    writeModificationData();
}

bool LGRDocumentSaving::savePrep()
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(threadTrace("Preparing a save"));
    QString package = m_document.fileURLPath();
    if (package.isEmpty()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("fileDoesNotExist"), LGRDatabaseCopies::fileDetails(package));
        return false;
    }
    // Moved where no watched folder saw it go (a folder above it renamed): the document follows it first.
    if (!QFileInfo::exists(package) && m_locationPresenter && m_locationPresenter->followItem())
        package = m_document.fileURLPath();
    if (!QFileInfo::exists(package) && QFileInfo(QFileInfo(package).absolutePath()).isDir()) {
        // Deleted: never made again without a word.
        sayPackageDeleted();
        package = m_document.fileURLPath();
    }
    if (!QFileInfo::exists(package)) {
        // A package deleted from a folder that is still there is made again; a folder that went away with its
        // volume (a disk unplugged, a share unmounted) is reported, never re-created on the local disk.
        const QString folder = QFileInfo(package).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            // The volume is the outermost folder that went away (the mount point of an unplugged disk or share).
            QString volume = folder;
            while (!QFileInfo(QFileInfo(volume).absolutePath()).exists() && QFileInfo(volume).absolutePath() != volume)
                volume = QFileInfo(volume).absolutePath();
            m_document.noteVolumeNoLongerAvailable(volume);
            LWDelayedCalls::perform(
                volumeAlertKey, 0, [this] { m_document.presentVolumeNoLongerAvailable(); }, this);
            QKErrors::addErrorNamedDetails(QStringLiteral("volumeIsNoLongerAvailable"),
                QStringLiteral("%1:  %2").arg(trSaving("Volume"), QFileInfo(volume).fileName()));
            return false;
        }
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            return false;
        m_deletionSaid = false;
        // The package made again is the one watched and followed from now on.
        m_isDeleting = false;
        if (m_presenter)
            m_presenter->setPackagePath(package);
        if (m_locationPresenter)
            m_locationPresenter->setPresentedItemURL(QUrl::fromLocalFile(package));
        if (auto& update = LGRAccountsDocumentServices::shared().updateLastAccountsFileBookmark)
            update(package);
    }
    // A package whose folder takes no writing is said to be so, before a copy into it fails with a copy's details.
    if (!m_document.packageIsWritable())
        return false;
    if (!m_document.general_Save())
        return false;
    if (accountPreferencesSaveIfNecessary && !accountPreferencesSaveIfNecessary())
        return false;
    return writeModificationData();
}

void LGRDocumentSaving::saveInBackground()
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(threadTrace("Starting a save in the background"));
    // The explicit save is never cancelled from here: its worker finishes first.
    if (m_savingThreaded) {
        LWDelayedCalls::perform(
            saveInBackgroundKey, 100, [this] { saveInBackground(); }, this);
        return;
    }
    // A newer request supersedes a background run still under way: its result will be dropped.
    m_gate->cancelSaveOrSync();
    if (!m_document.canSaveOrSync() || m_gate->savingOrSyncingInBackground()) {
        LWDelayedCalls::perform(
            saveInBackgroundKey, 100, [this] { saveInBackground(); }, this);
        return;
    }
    LWDelayedCalls::cancel(saveInBackgroundKey, this);
    m_gate->setSavingOrSyncingInBackground(true);
    QKErrors::removeAllErrors();
    bool handled = false;
    {
        QKInvisibleErrorScope scope;
        QKErrors::beginErrorScopeDetails(QStringLiteral("savingAccountsDocument"));
        if (savePrep()) {
            const QString package = m_document.fileURLPath();
            const QString working = m_document.workingDatabasePath();
            QKError error;
            const bool ran = LGRFileCoordination::coordinateWritingItemAtPath(
                package,
                [&] {
                    const int necessity = LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(
                        working, LGRAccountsDocument::packageDatabasePath(package));
                    if (!LGRBackgroundMerge::copySufficesForSave(necessity, m_gate->packageMatch(), package, working)) {
                        if (!m_document.closeDatabase())
                            return;
                        std::optional<LGRAccountsDocumentSyncResults> results
                            = LGRBackgroundMerge::preSyncActualDatabaseWithWorkingDatabase(package, working, *m_gate);
                        if (!results)
                            return;
                        m_gate->setSaveOrSyncID(results->saveOrSyncID);
                        startWorker(std::move(*results));
                        handled = true;
                    } else if (LGRDatabaseCopies::copyWorkingDatabaseToActualDatabaseWithCoordination(
                                   m_document, false)) {
                        m_gate->setSavingOrSyncingInBackground(false);
                        handled = true;
                    }
                },
                &error);
            if (!ran)
                LGRFileCoordination::addRefusedCoordinationError(package, error);
        }
    }
    if (!handled) {
        m_gate->setSavingOrSyncingInBackground(false);
        noteSaveFailed();
        // A volume that went away has its own alert on the way.
        if (!QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
            QKErrors::displayErrorsForParentWindow(nullptr);
    }
}

bool LGRDocumentSaving::save()
{
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(threadTrace("Saving"));
    QKErrors::removeAllErrors();
    QKInvisibleErrorScope scope;
    QKErrors::beginErrorScopeDetails(QStringLiteral("savingAccountsDocument"));
    // The window says so before any of the work starts, and the autosave and merges that the drawing may let run
    // wait until the save is over.
    m_savingThreaded = true;
    const auto stopShowing = [this] {
        m_savingThreaded = false;
        if (hideSavingDocument)
            hideSavingDocument();
    };
    if (showSavingDocument)
        showSavingDocument();
    m_gate->cancelSaveOrSync();
    if (auto& update = LGRAccountsDocumentServices::shared().updateLastAccountsFileBookmark)
        update(m_document.fileURLPath());
    // Everything that touches the document and its connection happens here, on the main thread; the worker gets
    // only paths and opens its own connections.
    if (!savePrep() || !m_document.closeDatabase()) {
        stopShowing();
        noteSaveFailed();
        return false;
    }

    const QString package = m_document.fileURLPath();
    const QString working = m_document.workingDatabasePath();
    auto state = std::make_shared<SaveThreadedState>();
    std::shared_ptr<LGRSaveSyncGate> gate = m_gate;
    const std::optional<LGRPackageMatch> match = m_gate->packageMatch();
    std::thread worker([state, gate, package, working, match] {
        bool result = false;
        QKErrors::removeAllErrors();
        QKError error;
        const bool ran = LGRFileCoordination::coordinateWritingItemAtPath(
            package,
            [&] {
                const QString actual = LGRAccountsDocument::packageDatabasePath(package);
                const int necessity
                    = LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, actual);
                if (LGRBackgroundMerge::copySufficesForSave(necessity, match, package, working)) {
                    if (!LGRAccountsDocument::vacuumDatabaseAtFilePath(working))
                        return;
                    result = LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, working);
                    state->installed = result;
                    if (result)
                        state->match = LGRPackageMatch::now(actual, working);
                    return;
                }
                std::optional<LGRAccountsDocumentSyncResults> results
                    = LGRBackgroundMerge::preSyncActualDatabaseWithWorkingDatabase(package, working, *gate);
                if (!results)
                    return;
                gate->setSaveOrSyncID(results->saveOrSyncID);
                LGRBackgroundMerge::syncActualDatabaseWithWorkingDatabase(*results, package, gate);
                state->unreadableConflictCopies = results->unreadableConflictCopies;
                if (results->error != 0 && results->error != LGRBackgroundMerge::MergeCancelled) {
                    state->failedMerge = *results;
                    LGRBackgroundMerge::removeTemporaryFiles(*results);
                    return;
                }
                // A save asked for is not done when another run replaced its merge: that is said, not left blank.
                if (results->error == LGRBackgroundMerge::MergeCancelled
                    || !gate->saveOrSyncShouldContinue(results->saveOrSyncID)) {
                    QKErrors::addErrorNamedDetails(QStringLiteral("unableToSaveNewerSyncInProgress"),
                        QStringLiteral("%1:  %2").arg(trSaving("Document"), package));
                    LGRBackgroundMerge::removeTemporaryFiles(*results);
                    return;
                }
                if (!LGRAccountsDocument::vacuumDatabaseAtFilePath(results->workingDatabaseTempFilePath)) {
                    LGRBackgroundMerge::removeTemporaryFiles(*results);
                    return;
                }
                bool keep = false;
                result = LGRBackgroundMerge::placeResultsAndResolveConflicts(*results, package, working, *gate, keep);
                // A discarded or failed run leaves the recorded date alone: the working copy still holds edits the
                // package lacks, and the next autosave tick must find it changed.
                state->installed = result;
                if (result)
                    state->match = LGRPackageMatch::now(actual, working);
                state->reopen = result && results->reopenDocument;
                if (keep)
                    QKLog(
                        QStringLiteral("The merged database is kept at %1").arg(results->workingDatabaseTempFilePath));
                LGRBackgroundMerge::removeTemporaryFiles(*results, keep);
            },
            &error);
        if (!ran)
            LGRFileCoordination::addRefusedCoordinationError(package, error);
        std::lock_guard lock(state->mutex);
        state->result = result;
        if (!result)
            state->errors = QKErrors::errors();
        state->done = true;
        state->finished.notify_all();
    });
    // The main thread serves nothing while it waits: no queued call, timer or delayed call may run now, since any
    // of them (a reload, a reminder, an editing command) could write the working copy while the worker copies or
    // merges it. They stay queued and run once the save is over. The worker needs nothing from this thread.
    {
        std::unique_lock lock(state->mutex);
        state->finished.wait(lock, [&] { return state->done; });
    }
    worker.join();
    stopShowing();
    setAsideUnreadableConflictCopies(state->unreadableConflictCopies);

    if (state->installed) {
        m_document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
        m_gate->setPackageMatch(state->match);
        m_failedWithWorkingDate.reset();
    } else if (!state->result) {
        noteSaveFailed();
    }
    if (!state->result && !state->errors.isEmpty())
        QKErrors::addErrors(state->errors);
    const QString damage = state->result ? QString() : damageAfterFailedSave();
    bool again = false;
    if (state->failedMerge) {
        if (damage.isEmpty())
            again = handleError(*state->failedMerge, true);
        else
            LGRBackgroundMerge::removeTemporaryFiles(*state->failedMerge);
    }
    // What blocked the save has left the package: the save is made now, as it was asked for.
    if (again)
        return save();
    if (state->installed)
        m_damageDeclined = false;
    if (state->reopen) {
        if (reopenDocumentAfterMerge)
            reopenDocumentAfterMerge();
        else
            reloadDocumentInPlace();
    }
    if (LGRLoggingMode >= LGRLogging::All)
        QKLog(threadTrace("Finished saving"));
    return state->result;
}

QString LGRDocumentSaving::damageAfterFailedSave()
{
    const QString actual = LGRAccountsDocument::packageDatabasePath(m_document.fileURLPath());
    const QString damage = LGRBackgroundMerge::damageOfDatabaseAtPath(actual);
    if (damage.isEmpty())
        return damage;
    // What the merge said about its scratch copies names files the person never sees; the package is what failed.
    QKErrors::removeAllErrors();
    QKErrors::addErrorNamedDetails(QStringLiteral("documentDatabaseIsDamaged"),
        QStringLiteral("%1:  %2\n\n%3").arg(trSaving("Database"), actual, damage));
    QKLog(QStringLiteral("The database %1 is damaged: %2").arg(actual, damage));
    return damage;
}

bool LGRDocumentSaving::saveOfferingSaveAs()
{
    if (save())
        return true;
    if (!QKErrors::containsErrorNamed(QStringLiteral("documentDatabaseIsDamaged")))
        return false;
    const QString damage = LGRBackgroundMerge::damageOfDatabaseAtPath(
        LGRAccountsDocument::packageDatabasePath(m_document.fileURLPath()));
    if (damage.isEmpty() || !offerSaveAsForDamagedPackage(damage))
        return false;
    QKErrors::removeAllErrors();
    return true;
}

bool LGRDocumentSaving::offerSaveAsForDamagedPackage(const QString& cause)
{
    LGRDocumentUserInterface* ui = m_document.userInterface();
    if (!ui)
        return false;
    // One question at a time: a save or merge that meets the damage while it is asked (its alert runs the event
    // loop) leaves the answer to it.
    if (m_askingAboutDamage) {
        QKErrors::removeAllErrors();
        return false;
    }
    const QScopedValueRollback asking(m_askingAboutDamage, true);
    const QString actual = LGRAccountsDocument::packageDatabasePath(m_document.fileURLPath());
    LGRDocumentAlert alert;
    alert.statement
        = trSaving("The document \"%1\" can't be saved because its database is damaged.").arg(m_document.displayName());
    alert.message = trSaving("\"%1\" can't be read: %2.\n\nEverything you entered is still in the open document. "
                             "Click Save As... to save the whole document to another place, where it then stays; "
                             "the damaged document is left as it is.")
                        .arg(actual, cause);
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = { trSaving("Save As..."), trSaving("Cancel") };
    alert.escapeButton = 1;
    for (;;) {
        if (ui->runModalAlert(alert) != 0) {
            m_damageDeclined = true;
            // The person has been told; the error window would only say it again.
            QKErrors::removeAllErrors();
            return false;
        }
        const QString chosen = saveWorkingCopyElsewhere();
        if (chosen.isEmpty())
            continue;
        // The document lives in the new package from now on: saves, merges and the window's title follow it.
        stopPresenting();
        m_document.setFileURLPath(chosen);
        m_gate->setPackageMatch(
            LGRPackageMatch::now(LGRAccountsDocument::packageDatabasePath(chosen), m_document.workingDatabasePath()));
        m_document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
        startPresenting();
        auto& services = LGRAccountsDocumentServices::shared();
        if (services.updateLastAccountsFileBookmark)
            services.updateLastAccountsFileBookmark(chosen);
        if (services.noteNewRecentDocument)
            services.noteNewRecentDocument(chosen);
        if (documentDidMove)
            documentDidMove();
        m_damageDeclined = false;
        return true;
    }
}

// ---- Background merge ----------------------------------------------------------------------------------------------

void LGRDocumentSaving::startWorker(LGRAccountsDocumentSyncResults results, std::function<void(bool)> finished)
{
    QPointer<LGRDocumentSaving> self(this);
    const quint64 run = ++m_runs;
    std::shared_ptr<LGRSaveSyncGate> gate = m_gate;
    const QString package = m_document.fileURLPath();
    std::thread([self, run, gate, package, results = std::move(results), finished = std::move(finished)]() mutable {
        LGRBackgroundMerge::syncActualDatabaseWithWorkingDatabase(results, package, gate);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, results, finished = std::move(finished)] {
                if (self) {
                    self->completedInBackground(results, run, finished);
                } else {
                    LGRBackgroundMerge::removeTemporaryFiles(results);
                    if (finished)
                        finished(false);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void LGRDocumentSaving::completedInBackground(
    const LGRAccountsDocumentSyncResults& results, quint64 run, const std::function<void(bool)>& finished)
{
    if (!m_document.canSaveOrSync() || m_savingThreaded) {
        LWDelayedCalls::perform(
            QStringLiteral("syncCompleted-%1").arg(run), 100,
            [this, results, run, finished] { completedInBackground(results, run, finished); }, this);
        return;
    }
    const bool installed = syncActualDatabaseWithWorkingDatabaseCompleted(results);
    m_gate->setSavingOrSyncingInBackground(false);
    if (installed)
        m_failedWithWorkingDate.reset();
    else if (results.error != 0)
        noteSaveFailed();
    if (finished)
        finished(installed);
}

bool LGRDocumentSaving::syncActualDatabaseWithWorkingDatabaseCompleted(const LGRAccountsDocumentSyncResults& results)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(threadTrace("Installing the results of a background save"));
    setAsideUnreadableConflictCopies(results.unreadableConflictCopies);
    if (results.error != 0) {
        LGRBackgroundMerge::removeTemporaryFiles(results);
        // The copy that blocked it has left the package: the merge runs again with the rest.
        if (handleError(results))
            syncInBackground();
        return false;
    }
    if (results.saveOrSyncID >= 0 && !m_gate->saveOrSyncShouldContinue(results.saveOrSyncID)) {
        LGRBackgroundMerge::removeTemporaryFiles(results);
        return false;
    }
    const QString package = m_document.fileURLPath();
    const QString working = m_document.workingDatabasePath();
    bool installed = false;
    bool keep = false;
    m_document.closeDatabase();
    std::optional<LGRPackageMatch> match;
    const auto place = [&] {
        installed = LGRBackgroundMerge::placeResultsAndResolveConflicts(results, package, working, *m_gate, keep);
        if (installed)
            match = LGRPackageMatch::now(LGRAccountsDocument::packageDatabasePath(package), working);
    };
    if (m_document.openingState() == LGROpeningState::Open) {
        QKError error;
        if (!LGRFileCoordination::coordinateWritingItemAtPath(package, place, &error))
            LGRFileCoordination::addRefusedCoordinationError(package, error);
    } else {
        place();
    }
    if (keep)
        QKLog(QStringLiteral("The merged database is kept at %1").arg(results.workingDatabaseTempFilePath));
    LGRBackgroundMerge::removeTemporaryFiles(results, keep);
    if (installed) {
        m_document.updateWorkingDatabaseModifiedDateBeforeUserInteraction();
        m_gate->setPackageMatch(match);
        if (results.reopenDocument) {
            LWDelayedCalls::perform(
                reopenKey, 0,
                [this] {
                    if (reopenDocumentAfterMerge)
                        reopenDocumentAfterMerge();
                    else
                        reloadDocumentInPlace();
                },
                this);
        }
    }
    return installed;
}

void LGRDocumentSaving::reloadDocumentInPlace()
{
    const LGROpeningState state = m_document.openingState();
    m_document.setOpeningState(LGROpeningState::Reloading);
    if (!m_document.loadAccountsData())
        QKErrors::displayErrorsForParentWindow(nullptr);
    m_document.setOpeningState(state == LGROpeningState::Reloading ? LGROpeningState::Open : state);
}

void LGRDocumentSaving::syncInBackground()
{
    // A document being closed for a newer version's database merges nothing more.
    if (m_isClosingAbnormally)
        return;
    if (!m_document.canSaveOrSync() || m_savingThreaded || m_gate->savingOrSyncingInBackground()) {
        LWDelayedCalls::perform(
            syncInBackgroundKey, 100, [this] { syncInBackground(); }, this);
        return;
    }
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("Starting a background sync of the working copy into the package."));
    QKErrors::removeAllErrors();
    bool completed = false;
    {
        QKInvisibleErrorScope scope;
        QKErrors::beginErrorScopeDetails(QStringLiteral("syncingAccountsDocument"));
        const QString package = m_document.fileURLPath();
        const QString working = m_document.workingDatabasePath();
        QKError error;
        const bool ran = LGRFileCoordination::coordinateWritingItemAtPath(
            package,
            [&] {
                const QString actual = LGRAccountsDocument::packageDatabasePath(package);
                // Nothing to merge from a package (or database) removed meanwhile: the next save writes it again,
                // after the deletion has been said.
                if (!QFileInfo::exists(actual)) {
                    completed = true;
                    return;
                }
                const std::optional<int64_t> version = LGRBackgroundMerge::dataVersionOfDatabaseAtPath(actual);
                if (version && *version > LGRDocumentSchema::dataVersion) {
                    // The package's own database, not a copy waiting beside it: said as the merge says it.
                    if (!m_isClosingAbnormally)
                        askUserAboutDatabaseModifiedByNewerVersion(
                            NewerDatabase::Package, LGRAccountsDocument::appVersionOfDatabaseAtPath(actual));
                    completed = true;
                    return;
                }
                if (LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, actual) == 0
                    && LGRBackgroundMerge::conflictCopyCandidatesInPackage(package).isEmpty()) {
                    completed = true;
                    return;
                }
                if (!m_document.general_Save()
                    || (accountPreferencesSaveIfNecessary && !accountPreferencesSaveIfNecessary())
                    || !writeModificationData() || !m_document.closeDatabase())
                    return;
                std::optional<LGRAccountsDocumentSyncResults> results
                    = LGRBackgroundMerge::preSyncActualDatabaseWithWorkingDatabase(package, working, *m_gate);
                if (!results)
                    return;
                // The run keeps its id: an edit or a save begun meanwhile makes it stale, and the save that follows
                // merges again with everything.
                m_gate->setSaveOrSyncID(results->saveOrSyncID);
                m_gate->setSavingOrSyncingInBackground(true);
                startWorker(std::move(*results));
                completed = true;
            },
            &error);
        if (!ran)
            LGRFileCoordination::addRefusedCoordinationError(package, error);
    }
    if (completed)
        return;
    // A package that can't be read is the damaged-package question, asked once until a save succeeds; anything
    // else is listed.
    const QString damage = damageAfterFailedSave();
    if (damage.isEmpty())
        QKErrors::displayErrorsForParentWindow(nullptr);
    else if (m_damageDeclined || !offerSaveAsForDamagedPackage(damage))
        QKErrors::removeAllErrors();
}

void LGRDocumentSaving::startPresenting()
{
    if (m_presenter || m_document.fileURLPath().isEmpty())
        return;
    m_presenter = new LGRPackagePresenter(
        m_document.fileURLPath(),
        [this](bool subitem) {
            if (m_isDeleting)
                return;
            if (LGRLoggingMode >= LGRLogging::Some)
                QKLog(subitem ? QStringLiteral("presentedSubitemDidChangeAtURL:  %1").arg(m_document.fileURLPath())
                              : QStringLiteral("presentedItemDidChange"));
            LWDelayedCalls::perform(
                syncInBackgroundKey, subitem ? 0 : 100, [this] { syncInBackground(); }, this);
        },
        this);
    m_openLock.hold(m_document.fileURLPath());
    m_presenter->setDeletionHandler([this] {
        // The package may only have moved; the location presenter says so when it finds it again.
        m_isDeleting = true;
        sayPackageDeletedWhenFree(0);
    });
    m_locationPresenter = new QKFilePresenter(QUrl::fromLocalFile(m_document.fileURLPath()), this);
    // The open document follows its package into whatever folder it is moved.
    m_locationPresenter->setHoldsItem(true);
    connect(m_locationPresenter, &QKFilePresenter::presentedItemDidMove, this, [this](QKFilePresenter* presenter) {
        const QString path = presenter->presentedItemURL().toLocalFile();
        if (LGRLoggingMode >= LGRLogging::All)
            QKLog(QStringLiteral("presentedItemDidMoveToURL:  %1 (%2)")
                      .arg(path)
                      .arg(QKNSFileManagerAdditions::isAccessibleFileAtPath(path) ? 1 : 0));
        m_document.setFileURLPath(path);
        m_isDeleting = false;
        m_presenter->setPackagePath(path);
        m_openLock.hold(path);
        if (documentDidMove)
            documentDidMove();
        if (LGRAccountsDocumentIsPathInTrash(path) && presentItemIsInTrash)
            presentItemIsInTrash();
    });
    // Found nowhere: deleted (or moved out of reach), which is said once.
    connect(m_locationPresenter, &QKFilePresenter::presentedItemDidDisappear, this, [this] {
        m_isDeleting = true;
        sayPackageDeletedWhenFree(0);
    });
    m_locationPresenter->startPresenting();
}

void LGRDocumentSaving::sayPackageDeletedWhenFree(int delayMilliseconds)
{
    // Said over the window, not over a sheet still being filled.
    LWDelayedCalls::perform(
        deletionKey, delayMilliseconds,
        [this] {
            if (interfaceBlocksSaving && interfaceBlocksSaving())
                sayPackageDeletedWhenFree(1000);
            else
                sayPackageDeleted();
        },
        this);
}

void LGRDocumentSaving::sayPackageDeleted()
{
    LWDelayedCalls::cancel(deletionKey, this);
    const QString package = m_document.fileURLPath();
    if (m_deletionSaid || package.isEmpty() || QFileInfo::exists(package))
        return;
    if (m_locationPresenter && m_locationPresenter->followItem())
        return;
    // A folder gone with its volume has an alert of its own.
    if (!QFileInfo(QFileInfo(package).absolutePath()).isDir())
        return;
    m_deletionSaid = true;
    QKLog(QStringLiteral("The package %1 was deleted while the document was open.").arg(package));
    if (presentItemWasDeleted)
        presentItemWasDeleted();
}

void LGRDocumentSaving::stopPresenting()
{
    delete m_locationPresenter;
    m_locationPresenter = nullptr;
    delete m_presenter;
    m_presenter = nullptr;
    m_openLock.release();
}

// ---- Failures ------------------------------------------------------------------------------------------------------

bool LGRDocumentSaving::handleError(const LGRAccountsDocumentSyncResults& results, bool asked)
{
    switch (results.error) {
    case LGRBackgroundMerge::DamagedConflictCopy: {
        if (!asked && m_conflictCopiesDeclined.contains(results.errorFilePath))
            return false;
        const bool moved = offerToMoveDamagedConflictCopy(results.errorFilePath, results.errorDescription);
        // A save asked for leaves what is collected to its caller; a background run shows it here.
        if (!moved && !asked && QKErrors::hasActualErrors())
            QKErrors::displayErrorsForParentWindow(nullptr);
        return moved;
    }
    case LGRBackgroundMerge::MergeFailed: {
        const QString damage = LGRBackgroundMerge::damageOfDatabaseAtPath(
            LGRAccountsDocument::packageDatabasePath(m_document.fileURLPath()));
        if (!damage.isEmpty()) {
            // Said once; a Cancel is not asked again by every tick, only by the next save the person asks for.
            if (!m_damageDeclined)
                offerSaveAsForDamagedPackage(damage);
            break;
        }
        QKErrors::setErrors(results.errors);
        QKErrors::displayErrorsForParentWindow(nullptr);
        break;
    }
    case LGRBackgroundMerge::NewerDataVersion:
        askUserAboutDatabaseModifiedByNewerVersion(NewerDatabase::Package, results.errorAppVersion);
        break;
    case LGRBackgroundMerge::NewerConflictCopy:
        askUserAboutDatabaseModifiedByNewerVersion(NewerDatabase::WaitingCopy, results.errorAppVersion);
        break;
    case LGRBackgroundMerge::MergeCancelled:
        // The newer run that replaced this one saves what it would have; there is nothing to show.
        break;
    case LGRBackgroundMerge::CopyFailed: {
        QKErrors::removeAllErrors();
        QKInvisibleErrorScope scope;
        QKErrors::beginErrorScopeDetails(QStringLiteral("syncingAccountsDocument"));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
            LGRDatabaseCopies::copyDetails(
                results.errorSourceFilePath, results.errorDestinationFilePath, results.errorDescription));
        QKErrors::displayErrorsForParentWindow(nullptr);
        break;
    }
    default:
        break;
    }
    return false;
}

void LGRDocumentSaving::setAsideUnreadableConflictCopies(const QList<QPair<QString, QString>>& copies)
{
    // Each is said once: set aside, it has left the package; one that could not be moved stays, and is not said again.
    QList<QPair<QString, QString>> untold;
    for (const auto& copy : copies)
        if (!m_unreadableConflictCopiesTold.contains(copy.first) && QFileInfo(copy.first).isFile())
            untold.append(copy);
    if (untold.isEmpty())
        return;
    const QString package = m_document.fileURLPath();
    QKError error;
    const bool ran = LGRFileCoordination::coordinateWritingItemAtPath(
        package,
        [&] {
            for (const auto& [path, cause] : untold) {
                m_document.setConflictCopyAside(package, path, cause, false);
                // Only a copy that stayed is remembered: another one arriving later under the same name is new.
                if (QFileInfo::exists(path))
                    m_unreadableConflictCopiesTold.append(path);
            }
        },
        &error);
    if (!ran)
        QKLog(QStringLiteral("The unreadable conflict copies of %1 stay where they are: %2")
                  .arg(package, error.description()));
    m_document.tellConflictCopiesSetAside();
}

bool LGRDocumentSaving::offerToMoveDamagedConflictCopy(const QString& copyPath, const QString& cause)
{
    // What the merge collected names its scratch files; the copy in the package is what failed.
    QKErrors::removeAllErrors();
    LGRDocumentUserInterface* ui = m_document.userInterface();
    const QString package = m_document.fileURLPath();
    const QString target = LGRBackgroundMerge::placeBesidePackageForConflictCopy(copyPath, package);
    if (!ui || target.isEmpty()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToMergeDatabase"),
            QStringLiteral("%1:  %2\n\n%3").arg(trSaving("File"), copyPath, cause));
        return false;
    }
    LGRDocumentAlert alert;
    alert.statement = trSaving("The document \"%1\" can't be saved because a conflict copy inside it is damaged.")
                          .arg(m_document.displayName());
    alert.message = trSaving("The conflict copy \"%1\" is damaged and can't be read.\n\nClick Move Out to move it out "
                             "of the document, to \"%2\", and save the document; nothing in it is deleted.")
                        .arg(copyPath, target);
    if (!cause.trimmed().isEmpty())
        alert.message += QStringLiteral("\n\n") + trSaving("Details: %1").arg(cause.trimmed());
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = { trSaving("Move Out"), trSaving("Cancel") };
    alert.escapeButton = 1;
    if (ui->runModalAlert(alert) != 0) {
        if (!m_conflictCopiesDeclined.contains(copyPath))
            m_conflictCopiesDeclined.append(copyPath);
        return false;
    }
    m_conflictCopiesDeclined.removeAll(copyPath);
    if (LGRBackgroundMerge::moveConflictCopyOutOfPackage(copyPath, package).isEmpty()) {
        QKErrors::displayErrorsForParentWindow(nullptr);
        return false;
    }
    return true;
}

bool LGRDocumentSaving::askUserAboutDatabaseModifiedByNewerVersion(NewerDatabase which, const QString& appVersion)
{
    // Asked once: the document is closing already, and a merge or save that meets the newer database while the
    // question is up (its panel runs the event loop) must not put a second question over the first.
    if (std::exchange(m_isClosingAbnormally, true))
        return false;
    const QString application = QCoreApplication::applicationName();
    // The package can't take the work typed since the last save: it goes into a document of its own beside it. A
    // working copy that differs only in view settings and stamps makes no document.
    const bool unsaved = workingCopyHoldsWorkSinceSaved();
    const QString beside = unsaved ? LGRUnsavedWork::setAsidePath(m_document.fileURLPath()) : QString();
    // Named as the opening names it: a newer version of this one, or another major version by its own name.
    const QString other = LGRAccountsDocument::otherMajorVersionName(appVersion);
    const QString name = m_document.displayName();
    LGRDocumentAlert alert;
    if (which == NewerDatabase::Package)
        alert.statement = other.isEmpty()
            ? trSaving("The document \"%1\" has been modified by a newer version of %2 in the background and can't be "
                       "synced.  The document will be closed.")
                  .arg(name, application)
            : trSaving("The document \"%1\" has been modified by %2 in the background and can't be synced.  The "
                       "document will be closed.")
                  .arg(name, other);
    else
        alert.statement = other.isEmpty()
            ? trSaving("A version of the document \"%1\" waiting to sync has been modified by a newer version of %2 "
                       "and can't be synced.  The document will be closed.")
                  .arg(name, application)
            : trSaving("A version of the document \"%1\" waiting to sync has been modified by %2 and can't be "
                       "synced.  The document will be closed.")
                  .arg(name, other);
    alert.message = (other.isEmpty() ? trSaving("Install the most recent version of %1, then try to open the document "
                                                "again.")
                                           .arg(application)
                                     : trSaving("Upgrade to %1, then try to open the document again.").arg(other))
        + QStringLiteral("  ")
        + trSaving("You can save the current version of the document to another location by clicking the Save As... "
                   "button.");
    if (unsaved && !beside.isEmpty())
        alert.message += QStringLiteral("\n\n")
            + trSaving("If you click Close, the changes not saved yet are kept in a new document beside this one, "
                       "\"%1\".")
                  .arg(QFileInfo(beside).completeBaseName());
    else if (unsaved)
        alert.message += QStringLiteral("\n\n")
            + trSaving("If you click Close, the changes not saved yet are kept, and offered again the next time the "
                       "document opens.");
    // Save As... answers Return, Close answers Escape.
    alert.buttons = { trSaving("Save As..."), trSaving("Close") };
    alert.escapeButton = 1;
    LGRDocumentUserInterface* ui = m_document.userInterface();
    const bool savedElsewhere = ui && ui->runModalAlert(alert) == 0 && !saveWorkingCopyElsewhere().isEmpty();
    if (unsaved && !savedElsewhere)
        keepUnsavedWorkOfClosingDocument();
    else if (!unsaved)
        // Nothing of the person's to offer again, were the program to end before it removes the working copy.
        LGRUnsavedWork::forgetWorkingCopy(m_document.workingDatabasePath());
    if (closeDocumentWindow)
        closeDocumentWindow();
    return true;
}

void LGRDocumentSaving::keepUnsavedWorkOfClosingDocument()
{
    const QString package = m_document.fileURLPath();
    const QString working = m_document.workingDatabasePath();
    QString beside;
    QKErrors::removeAllErrors();
    {
        QKInvisibleErrorScope scope;
        const QString target = LGRUnsavedWork::setAsidePath(package);
        if (m_document.closeDatabase() && !target.isEmpty()
            && LGRDatabaseCopies::makePackageWithCopyOfDatabaseAtPath(target, working))
            beside = target;
    }
    QKErrors::removeAllErrors();
    if (!beside.isEmpty()) {
        QKLog(QStringLiteral("The unsaved changes to %1 are set aside as %2.").arg(package, beside));
        LGRUnsavedWork::forgetWorkingCopy(working);
        if (auto& note = LGRAccountsDocumentServices::shared().noteNewRecentDocument)
            note(beside);
        return;
    }
    // Nothing can be written beside the package: the work is kept as after a crash, and its opening offers it.
    const bool kept = !LGRUnsavedWork::keep(working, package).isEmpty();
    if (kept)
        LGRUnsavedWork::forgetWorkingCopy(working);
    LGRDocumentAlert alert;
    alert.statement = trSaving("The changes to the document \"%1\" that were not saved can't be put beside it.")
                          .arg(m_document.displayName());
    alert.message = kept ? trSaving("They are kept in \"%1\" and offered again the next time the document opens.")
                               .arg(LGRUnsavedWork::keptFolderPath())
                         : trSaving("They stay in the working copy \"%1\" until %2 ends.")
                               .arg(working, QCoreApplication::applicationName());
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = { trSaving("OK") };
    alert.escapeButton = 0;
    if (LGRDocumentUserInterface* ui = m_document.userInterface())
        ui->runModalAlert(alert);
}

QString LGRDocumentSaving::saveWorkingCopyElsewhere()
{
    if (!chooseSaveAsPath)
        return QString();
    const QString own = QDir::cleanPath(QFileInfo(m_document.fileURLPath()).absoluteFilePath());
    // The document's own package holds what another version or program wrote: it is never the place for this copy,
    // and the panel proposes a free name beside it.
    const QString proposed = QKUniquePath(own, true);
    const QString suggested = proposed.isEmpty() ? own : proposed;
    QString chosen = chooseSaveAsPath(suggested);
    while (!chosen.isEmpty()
        && QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()).compare(own, Qt::CaseInsensitive) == 0)
        chosen = chooseSaveAsPath(suggested);
    if (chosen.isEmpty())
        return QString();
    QKErrors::removeAllErrors();
    bool saved = false;
    {
        QKInvisibleErrorScope scope;
        QKErrors::beginErrorScopeDetails(QStringLiteral("savingAccountsDocument"));
        saved = m_document.closeDatabase()
            && LGRDatabaseCopies::makePackageWithCopyOfDatabaseAtPath(chosen, m_document.workingDatabasePath());
    }
    if (!saved) {
        QKErrors::displayErrorsForParentWindow(nullptr);
        return QString();
    }
    return QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
}

// ---- Save to a location --------------------------------------------------------------------------------------------

LGRDocumentSaving::WritePrep LGRDocumentSaving::prepareWriteToPath(
    const QString& packagePath, std::optional<LGRAccountsDocumentSyncResults>& results)
{
    const QFileInfo target(packagePath);
    if (target.exists() && !QKNSFileManagerAdditions::isAccessibleFileAtPath(packagePath)) {
        LGRDocumentAlert alert;
        alert.statement
            = trSaving("The document \"%1\" can't be saved because you don't have permission to make changes "
                       "to \"%2\".")
                  .arg(target.fileName(), target.dir().dirName());
        alert.message = trSaving("Check that you have read & write permission for the document and its folder.");
        alert.icon = QStringLiteral("alert_icon");
        alert.buttons = { trSaving("OK") };
        if (LGRDocumentUserInterface* ui = m_document.userInterface())
            ui->runModalAlert(alert);
        return WritePrep::Failed;
    }
    if (!LGRAccountsDocument::createAccountsPackageAtPath(packagePath))
        return WritePrep::Failed;
    m_document.setFileURLPath(packagePath);
    const QString packageDatabase = LGRAccountsDocument::packageDatabasePath(packagePath);
    const std::optional<int64_t> version = LGRBackgroundMerge::dataVersionOfDatabaseAtPath(packageDatabase);
    if (version && *version > LGRDocumentSchema::dataVersion) {
        askUserAboutDatabaseModifiedByNewerVersion(
            NewerDatabase::Package, LGRAccountsDocument::appVersionOfDatabaseAtPath(packageDatabase));
        return WritePrep::Failed;
    }
    const QString working = m_document.workingDatabasePath();
    if (!QFileInfo::exists(working))
        return WritePrep::Done;
    if (!writeModificationData() || !m_document.closeDatabase())
        return WritePrep::Failed;
    m_gate->cancelSaveOrSync();
    results = LGRBackgroundMerge::preSyncActualDatabaseWithWorkingDatabase(packagePath, working, *m_gate);
    if (!results)
        return WritePrep::Failed;
    m_gate->setSaveOrSyncID(results->saveOrSyncID);
    return WritePrep::Merge;
}

bool LGRDocumentSaving::writeToPath(const QString& packagePath)
{
    std::optional<LGRAccountsDocumentSyncResults> results;
    switch (prepareWriteToPath(packagePath, results)) {
    case WritePrep::Failed:
        return false;
    case WritePrep::Done:
        return true;
    case WritePrep::Merge:
        break;
    }
    LGRBackgroundMerge::syncActualDatabaseWithWorkingDatabase(*results, packagePath, m_gate);
    return syncActualDatabaseWithWorkingDatabaseCompleted(*results);
}

void LGRDocumentSaving::writeToPathInBackground(const QString& packagePath, std::function<void(bool saved)> finished)
{
    // Each request waits under its own key, so a second one never silently replaces the first.
    writeToPathInBackgroundWhenFree(
        packagePath, std::move(finished), QStringLiteral("writeToPathInBackground-%1").arg(++m_runs));
}

void LGRDocumentSaving::writeToPathInBackgroundWhenFree(
    const QString& packagePath, std::function<void(bool)> finished, const QString& key)
{
    const auto report = [this, finished](bool saved) {
        if (finished)
            QMetaObject::invokeMethod(
                this, [finished, saved] { finished(saved); }, Qt::QueuedConnection);
    };
    // Another save or merge under way, or an edit in progress: this one waits its turn rather than racing it.
    if (!m_document.canSaveOrSync() || m_savingThreaded || m_gate->savingOrSyncingInBackground()) {
        LWDelayedCalls::perform(
            key, 100,
            [this, packagePath, finished, key] { writeToPathInBackgroundWhenFree(packagePath, finished, key); }, this);
        return;
    }
    // A document being closed for a newer version's database writes nothing more into its package.
    if (m_isClosingAbnormally) {
        report(false);
        return;
    }
    QKErrors::removeAllErrors();
    std::optional<LGRAccountsDocumentSyncResults> results;
    WritePrep prep = WritePrep::Failed;
    {
        QKInvisibleErrorScope scope;
        QKErrors::beginErrorScopeDetails(QStringLiteral("savingAccountsDocument"));
        prep = prepareWriteToPath(packagePath, results);
    }
    if (prep != WritePrep::Merge) {
        // The newer-version refusal has already said so in its own alert; anything else collected is shown here.
        if (prep == WritePrep::Failed && QKErrors::hasActualErrors())
            QKErrors::displayErrorsForParentWindow(nullptr);
        report(prep == WritePrep::Done);
        return;
    }
    m_gate->setSavingOrSyncingInBackground(true);
    startWorker(std::move(*results), std::move(finished));
}
