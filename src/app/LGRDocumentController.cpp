#include "app/LGRDocumentController.h"

#include "app/LGRApplicationServices.h"
#include "app/LGRApplicationUserInterface.h"
#include "app/VELMApplication.h"
#include "registerwindow/LGRDocumentWindow.h"
#include "interface/controls/LGRFilePanels.h"
#include "preferences/LGRApplicationFolders.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRFileCoordination.h"
#include "document/LGRPackageOpenLock.h"
#include "document/LGRWholeDocumentWrites.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "foundation/UIID.h"
#include "interface/controls/QKVolumeWarnings.h"
#include "model/LGRAccount.h"
#include "platform/LWDelayedCalls.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QUrl>
#include <QUuid>

namespace {

const QString launchWindowOpenKey = QStringLiteral("launchWindow_Open");
const QString terminateKey = QStringLiteral("terminate");
const QString deferredOpenFileKey = QStringLiteral("deferredOpenFile");
const QString checkAfterOpenPanelKey = QStringLiteral("checkForDocumentAfterOpenPanelClosed");
const QString trashAlertKey = QStringLiteral("presentItemIsInTrash");

QMutex defaultNameLock;
QString& defaultNameStorage()
{
    static QString name;
    return name;
}

QString displayNameOfPath(const QString& path) { return QFileInfo(path).fileName(); }

LGRDocumentAlert alertWith(const QString& statement, const QString& message, const QStringList& buttons)
{
    return LGRApplicationUserInterface::alert(statement, message, buttons);
}

// Selects the item in the user's file manager (its folder opened); there is no portable way to select it.
void revealInFileManager(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

LGRDocumentController::LGRDocumentController(LGRDocumentUserInterface& userInterface, Shell shell, QObject* parent)
    : QObject(parent)
    , m_userInterface(userInterface)
    , m_shell(std::move(shell))
{
    // The legacy file's conversion takes the prepared place of the first document once.
    LGRAccountsDocumentServices::shared().takeFirstDocumentFilePath
        = [this] { return std::exchange(m_firstDocumentFilePath, QString()); };
    // A document that stops its opening to ask (damaged, or made by an older version) is among the recent
    // documents already, so the person finds it again after answering.
    LGRAccountsDocumentServices::shared().noteNewRecentDocument = m_shell.noteNewRecentDocument;
}

LGRDocumentController::~LGRDocumentController()
{
    LWDelayedCalls::cancelAll(this);
    LGRAccountsDocumentServices::shared().takeFirstDocumentFilePath = nullptr;
    LGRAccountsDocumentServices::shared().noteNewRecentDocument = nullptr;
    // Nothing runs the event loop any more: everything goes now, the saving side and the window before the document.
    if (m_saving) {
        m_saving->disarmAutosave();
        m_saving->stopPresenting();
    }
    m_saving.reset();
    delete m_window;
    if (m_document)
        m_document->close();
}

void LGRDocumentController::setImporter(ImportKind kind, Importer importer)
{
    m_importers[static_cast<int>(kind)] = std::move(importer);
}

QString LGRDocumentController::defaultSavePanelFileName()
{
    QMutexLocker locker(&defaultNameLock);
    const QString name = defaultNameStorage();
    return name.isEmpty() ? tr("Accounts") : name;
}

void LGRDocumentController::setDefaultSavePanelFileName(const QString& name)
{
    QMutexLocker locker(&defaultNameLock);
    defaultNameStorage() = name;
}

bool LGRDocumentController::hasModalWindow() const
{
    if (m_shell.hasModalWindow)
        return m_shell.hasModalWindow();
    return QApplication::activeModalWidget() != nullptr;
}

bool LGRDocumentController::isIdle() const
{
    if (hasModalWindow())
        return false;
    if (!m_document)
        return true;
    return m_document->canSaveOrSync() && m_document->openingState() == LGROpeningState::Open && !(m_window && m_window->hasAttachedSheet());
}

void LGRDocumentController::cancelPendingTermination() { LWDelayedCalls::cancel(terminateKey, this); }

void LGRDocumentController::cancelPendingLaunchWindowOpen() { LWDelayedCalls::cancel(launchWindowOpenKey, this); }

void LGRDocumentController::scheduleLaunchWindowOpen(int delayMilliseconds)
{
    LWDelayedCalls::perform(launchWindowOpenKey, delayMilliseconds, [this] {
        if (m_shell.launchWindowOpen)
            m_shell.launchWindowOpen();
    }, this);
}

// ---- Closing --------------------------------------------------------------------------------------------------------

bool LGRDocumentController::closeDocument()
{
    if (!m_document)
        return true;
    if (!m_document->canCloseDocument()) {
        // The document stays; its autosave goes on as before.
        return false;
    }
    teardown(false);
    cancelPendingTermination();
    return true;
}

void LGRDocumentController::teardown(bool fromWindow)
{
    m_savedForTermination = false;
    if (!m_document)
        return;
    LWDelayedCalls::cancel(trashAlertKey, this);
    if (m_saving) {
        m_saving->disarmAutosave();
        m_saving->stopPresenting();
    }
    m_document->removeWindowController();
    m_document->setMoveDocumentHandler(nullptr);
    if (m_openingDocument == m_document.get())
        m_openingDocument = nullptr;
    // The window may still be inside its own close event; it and the document go once control returns to the event
    // loop, the window first, since it still refers to the document.
    auto* retired = new QObject;
    std::shared_ptr<LGRAccountsDocument> document(m_document.release());
    std::shared_ptr<LGRDocumentSaving> saving(m_saving.release());
    // The saving side lingers until the event loop lets it go; by then this controller serves another document or is
    // gone, so nothing the retired side does may reach it: no autosave from leaving the program, no hook.
    QObject::disconnect(qApp, nullptr, saving.get(), nullptr);
    saving->clearHooks();
    QObject::connect(retired, &QObject::destroyed, [document, saving]() mutable {
        saving.reset();
        document->close();
        document.reset();
    });
    if (m_window) {
        LGRDocumentWindow* window = m_window;
        m_window = nullptr;
        if (!fromWindow)
            window->closeWithoutAsking();
        window->deleteLater();
    }
    retired->deleteLater();
    Q_EMIT documentClosed();
}

void LGRDocumentController::windowDidClose()
{
    // A command replacing the document cancels what is scheduled here.
    const bool quit = m_shell.quitWhenDocumentIsClosed && m_shell.quitWhenDocumentIsClosed();
    if (quit) {
        LWDelayedCalls::perform(terminateKey, 10, [this] {
            if (m_shell.terminate)
                m_shell.terminate();
        }, this);
    } else {
        scheduleLaunchWindowOpen(10);
    }
}

// ---- Opening --------------------------------------------------------------------------------------------------------

bool LGRDocumentController::installDocument(std::unique_ptr<LGRAccountsDocument> document)
{
    m_document = std::move(document);
    m_saving = std::make_unique<LGRDocumentSaving>(*m_document);
    auto* window = new LGRDocumentWindow(*m_document, makeWindowContent ? makeWindowContent() : nullptr);
    m_window = window;
    window->shouldClose = [this] {
        if (!m_document)
            return false;
        // Closing saves; the save itself shows that it is saving. Quitting saved a moment ago: what it put in the
        // package is still the working copy, unless something wrote to that since.
        const bool saved = std::exchange(m_savedForTermination, false) && !m_saving->workingCopyChangedSinceSaved();
        if (!saved && !m_document->canCloseDocument())
            return false;
        teardown(true);
        return true;
    };
    connect(window, &LGRDocumentWindow::closed, this, &LGRDocumentController::windowDidClose);
    m_saving->interfaceBlocksSaving = [this] { return hasModalWindow() || (m_window && m_window->hasAttachedSheet()); };
    m_saving->accountPreferencesSaveIfNecessary
        = [this] { return m_window ? m_window->content().accountPreferencesSaveIfNecessary() : true; };
    // A background merge reloads the window's lists with the model, as a sync from another computer does.
    m_saving->reopenDocumentAfterMerge = [this] {
        if (!m_window || !m_window->content().reopenDocumentAfterMerge())
            m_saving->reloadDocumentInPlace();
    };
    // Closed because a newer version took the package over, not because the person closed it: the program stays,
    // with its launch window, as after a refused opening, where another document can be opened.
    m_saving->closeDocumentWindow = [this] {
        if (!m_document)
            return;
        teardown(false);
        cancelPendingTermination();
        scheduleLaunchWindowOpen(10);
    };
    m_saving->showSavingDocument = [this] {
        if (m_window)
            m_window->content().showSavingDocument();
    };
    m_saving->hideSavingDocument = [this] {
        if (m_window)
            m_window->content().hideSavingDocument();
    };
    // The newer-version alert's Save As asks the window where the copy goes.
    m_saving->chooseSaveAsPath = [this](const QString& suggestedPath) {
        const std::optional<QString> chosen = m_window ? m_window->content().chooseSaveAsPath(suggestedPath)
                                                       : std::nullopt;
        return chosen.value_or(QString());
    };
    // Renamed or moved by another program: the title names the package as it is now, and so do the program's
    // records of where it lies.
    m_saving->documentDidMove = [this] {
        if (!m_document)
            return;
        if (m_window)
            m_window->updateMainWindowTitle();
        LGRApplicationServices::updateLastAccountsFileBookmark(m_document->fileURLPath());
    };
    m_saving->presentItemWasDeleted = [this] { presentItemWasDeleted(); };
    m_saving->presentItemIsInTrash = [this] { LWDelayedCalls::perform(trashAlertKey, 0, [this] { presentItemIsInTrash(); }, this); };
    m_document->setMoveDocumentHandler([this] { moveDocument(); });
    m_saving->startPresenting();
    m_saving->armAutosave();
    // Leaving the application for another one saves soon after, as the autosave's own tick would.
    LGRDocumentSaving* saving = m_saving.get();
    connect(qApp, &QGuiApplication::applicationStateChanged, saving, [saving](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            saving->applicationWillResignActive();
    });
    window->show();
    window->raise();
    window->activateWindow();
    window->postLoad(m_shell.noteNewRecentDocument);
    Q_EMIT documentOpened(m_document.get());
    return true;
}

bool LGRDocumentController::isDocumentPath(const QString& path)
{
    // A missing item is the opening's to report.
    const QFileInfo item(path);
    if (!item.exists())
        return true;
    if (item.isDir())
        return LGRFilePanels::isPackagePath(path);
    // A plain file is a legacy accounts file, which the opening converts.
    return item.suffix().compare(QStringLiteral("plist"), Qt::CaseInsensitive) == 0;
}

void LGRDocumentController::presentIsNotADocument(const QString& path)
{
    const QString application = QCoreApplication::applicationName();
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList imported
        = { QStringLiteral("qif"), QStringLiteral("qmtf"), QStringLiteral("ofx"), QStringLiteral("qfx"),
              QStringLiteral("csv"), QStringLiteral("txt") };
    const QString message = imported.contains(suffix)
        ? tr("It is a file of entries from a bank or another program. To bring its entries into a document, open "
             "the document, then choose File > Import.")
        : tr("%1 opens its own documents (folders named \"*.lwaccounts\") and the accounts files of its earlier "
             "versions.")
              .arg(application);
    m_userInterface.runModalAlert(alertWith(
        tr("\"%1\" can't be opened because it isn't a %2 document.").arg(displayNameOfPath(path), application),
        message, { tr("OK") }));
}

bool LGRDocumentController::passesOpeningChecks(const QString& path)
{
    // There is no sandbox: a file that can be written can be accessed, so only the place and the rights are checked.
    if (!QFileInfo::exists(path))
        return true; // the opening reports the missing file
    const auto isWritable = [this](const QString& item) {
        return pathIsWritable ? pathIsWritable(item) : QKNSFileManagerAdditions::isAccessibleFileAtPathMode(item, 2);
    };
    if (!isWritable(path) && path.contains(QStringLiteral(".backupdb"))) {
        presentItemIsInTimeMachine(path);
        return false;
    }
    if (!isWritable(path)) {
        // No permission can be changed on a volume mounted read-only: the person is told where the document lies.
        const bool readOnlyVolume = QKNSFileManagerAdditions::volumeOfItemAtPathIsReadOnly(path);
        const QString name = displayNameOfPath(path);
        LGRDocumentAlert alert = readOnlyVolume
            ? alertWith(
                tr("The document \"%1\" can't be opened because the disk or volume holding it is read-only.").arg(name),
                tr("Nothing can be written there, so no change to the document could be saved. Copy the document to a "
                   "folder you can change, such as your Documents folder, and open the copy, or make the volume "
                   "writable and open the document again."),
                { tr("OK"), tr("Go to %1").arg(name) })
            : alertWith(
                tr("The document \"%1\" can't be opened because you don't have permission to make changes to it.")
                    .arg(name),
                tr("1. Click the \"Go to\" button below.\n\n2. Open the item's properties in your file manager.\n\n"
                   "3. Be sure you have read & write permission."),
                { tr("OK"), tr("Go to %1").arg(name) });
        if (m_userInterface.runModalAlert(alert) == 1)
            revealInFileManager(path);
        return false;
    }
    return true;
}

std::optional<QString> LGRDocumentController::runLocationPanel(const LGRDocumentSavePanel& panel)
{
    for (;;) {
        const std::optional<QString> chosen = m_userInterface.runSavePanel(panel);
        if (!chosen)
            return std::nullopt;
        const QString folder = QFileInfo(*chosen).absolutePath();
        if (QKNSFileManagerAdditions::fileSystemTypeOfItemAtPathIsAppleNative(folder)
            || QKConfirmDocumentLocationFilesystem(folder)) {
            m_confirmedLocation = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
            return chosen;
        }
    }
}

std::optional<QString> LGRDocumentController::confirmVolumeOfDocument(const QString& path)
{
    const QString place = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A place the user has just confirmed in a panel is not asked about twice.
    if (std::exchange(m_confirmedLocation, QString()) == place || !QFileInfo::exists(place)
        || QKNSFileManagerAdditions::fileSystemTypeOfItemAtPathIsAppleNative(place))
        return place;
    LWDelayedCalls::cancel(checkAfterOpenPanelKey, this);
    QKErrors::removeAllErrors();
    while (!QKConfirmOpenDocumentLocationFilesystem(place)) {
        LGRDocumentSavePanel panel;
        panel.title = tr("Move Document");
        panel.prompt = tr("Move");
        panel.suggestedName = QFileInfo(place).fileName();
        panel.extension = QStringLiteral("lwaccounts");
        const std::optional<QString> chosen = runLocationPanel(panel);
        m_confirmedLocation.clear();
        if (!chosen)
            continue; // cancelled: the question comes back
        const QString target = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
        if (target == place)
            return place;
        const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("movingDocument"));
        QKError error;
        bool moved = false;
        QKError coordination;
        if (!LGRFileCoordination::coordinateWritingItemAtPath(place, [&] {
                moved = LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(place, target, &error);
            }, &coordination))
            error = coordination;
        if (!moved) {
            QKLog(QStringLiteral("%1").arg(error.description()));
            QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
                QKErrorController::detailsForMoveItemAt(place, target, &error));
        }
        QKErrors::endErrorScope(scope);
        if (!moved) {
            QKErrors::displayErrorsForParentWindow(nullptr);
            return std::nullopt;
        }
        return target;
    }
    return place;
}

bool LGRDocumentController::confirmOpeningDocumentOpenElsewhere(const QString& path)
{
    if (!LGRPackageOpenLock::isOpenElsewhere(path))
        return true;
    // Both copies may work on it: their saves merge, and each window takes in the other's entries once they are
    // saved. The person should know before typing something twice.
    LGRDocumentAlert alert = alertWith(
        tr("The document \"%1\" is already open in another copy of %2.")
            .arg(QFileInfo(path).completeBaseName(), QCoreApplication::applicationName()),
        tr("It may be open for another login on this computer, or on another computer that shares its folder. You "
           "can open it here too: what is entered in either place is merged when it is saved, and appears in the "
           "other window a moment later."),
        { tr("Open"), tr("Cancel") });
    alert.escapeButton = 1;
    return m_userInterface.runModalAlert(alert) == 0;
}

void LGRDocumentController::presentItemIsInTimeMachine(const QString& path)
{
    // No backup tool here restores from such a folder: the person copies the document out with the file manager.
    m_userInterface.runModalAlert(
        alertWith(tr("The document \"%1\" can't be opened because it's in a backup, where changes can't be made.")
                      .arg(displayNameOfPath(path)),
            tr("Copy the document out of the backup folder with your file manager, for example into your Documents "
               "folder, then open the copy."),
            { tr("Close") }));
}

LGRAccountsDocument* LGRDocumentController::openDocumentAtPath(const QString& path)
{
    m_peerToPeerSyncing = false;
    if (m_openingViaOpenDocument) {
        // Every opening of the Open command starts from an idle application with no panel up.
        if (!m_openedViaOpenDocument)
            LWDelayedCalls::perform(deferredOpenFileKey, 10, [this, path] { deferredOpenFile(path); }, this);
        return nullptr;
    }
    if (!closeDocument())
        return nullptr;
    cancelPendingTermination();
    if (!isDocumentPath(path)) {
        presentIsNotADocument(path);
        scheduleLaunchWindowOpen(0);
        return nullptr;
    }
    if (!passesOpeningChecks(path)) {
        scheduleLaunchWindowOpen(0);
        return nullptr;
    }
    const std::optional<QString> place = confirmVolumeOfDocument(path);
    if (!place) {
        scheduleLaunchWindowOpen(0);
        return nullptr;
    }
    if (!confirmOpeningDocumentOpenElsewhere(*place)) {
        scheduleLaunchWindowOpen(0);
        return nullptr;
    }
    cancelPendingLaunchWindowOpen();
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setUserInterface(&m_userInterface);
    m_openingDocument = document.get();
    const int opened = document->readFromURL(QDir::cleanPath(QFileInfo(*place).absoluteFilePath()));
    if (opened != 1) {
        m_openingDocument = nullptr;
        document->close();
        scheduleLaunchWindowOpen(0);
        return nullptr;
    }
    installDocument(std::move(document));
    m_openingDocument = m_document.get();
    if (m_openingViaOpenDocument)
        m_openedViaOpenDocument = true;
    return m_document.get();
}

void LGRDocumentController::deferredOpenFile(const QString& path)
{
    if (!isIdle()) {
        LWDelayedCalls::perform(deferredOpenFileKey, 100, [this, path] { deferredOpenFile(path); }, this);
        return;
    }
    if (m_document) {
        if (QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(m_document->fileURLPath(), path)) {
            if (m_window) {
                m_window->show();
                m_window->raise();
                m_window->activateWindow();
            }
            return;
        }
        if (!closeDocument())
            return;
        cancelPendingTermination();
    }
    if (m_shell.launchWindowClose)
        m_shell.launchWindowClose();
    m_openingViaOpenDocument = false;
    if (!openDocumentAtPath(path))
        scheduleLaunchWindowOpen(0);
}

void LGRDocumentController::openDocument()
{
    if (!closeDocument())
        return;
    cancelPendingLaunchWindowOpen();
    cancelPendingTermination();
    // The look for a document after an earlier Open panel closed is this panel's to make now: left pending, it would
    // find the document just closed gone and bring the launch window up over this panel.
    LWDelayedCalls::cancel(checkAfterOpenPanelKey, this);
    m_openingViaOpenDocument = true;
    m_openedViaOpenDocument = false;
    m_openingDocument = nullptr;
    LGRDocumentOpenPanel panel;
    panel.title = tr("Open");
    panel.prompt = tr("Open");
    panel.extension = QStringLiteral("lwaccounts");
    LGRFilePanels::OpenPanel open;
    open.title = panel.title;
    open.prompt = panel.prompt;
    // Legacy accounts files can be chosen too; the opening converts them.
    open.extensions = { QStringLiteral("lwaccounts"), QStringLiteral("plist") };
    const std::optional<QString> chosen = LGRFilePanels::runOpenPanel(open);
    if (chosen)
        openDocumentAtPath(*chosen);
    LWDelayedCalls::perform(checkAfterOpenPanelKey, 200, [this] {
        if (!m_openingDocument && !m_document && !LWDelayedCalls::isPending(deferredOpenFileKey, this)) {
            if (m_shell.launchWindowOpen)
                m_shell.launchWindowOpen();
        }
    }, this);
}

// ---- New ------------------------------------------------------------------------------------------------------------

bool LGRDocumentController::beginMakingDocument()
{
    if (!closeDocument())
        return false;
    cancelPendingTermination();
    if (m_shell.launchWindowClose)
        m_shell.launchWindowClose();
    m_openingDocument = nullptr;
    LWDelayedCalls::cancel(checkAfterOpenPanelKey, this);
    return true;
}

void LGRDocumentController::newDocument()
{
    if (!beginMakingDocument())
        return;
    if (!makeUntitledDocument())
        scheduleLaunchWindowOpen(0);
}

void LGRDocumentController::newDocumentFromImport(ImportKind kind)
{
    if (!beginMakingDocument())
        return;
    if (const Importer& importer = m_importers[static_cast<int>(kind)])
        importer(*this);
    if (!m_document) {
        scheduleLaunchWindowOpen(0);
        return;
    }
    const auto accounts = m_document->accounts_All();
    if (!accounts.isEmpty()) {
        m_document->setCurrentAccountIdee(accounts.first()->idee());
        m_document->setCurrentSubAccountIdee(LGRNewRandomIdee());
    }
}

bool LGRDocumentController::createNewPackageAtPath(const QString& path)
{
    // Built in a staging package and a fresh working copy in the private temporary folder; the package at the
    // chosen place is written last, in one step, so a failure leaves nothing there (and what was there stays).
    LGRAccountsDocument document;
    const QString temporaryFolder = QKTemporaryDirectory();
    if (temporaryFolder.isEmpty()) {
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateDocument"), tr("The temporary folder is not available."));
        return false;
    }
    const QString staging
        = QDir(temporaryFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".lwaccounts"));
    document.setWorkingDatabasePath(QString());
    const QString working = document.workingDatabasePath();
    bool made = !working.isEmpty() && LGRAccountsDocument::createAccountsPackageAtPath(staging);
    if (made) {
        document.setFileURLPath(staging);
        made = document.initIdeeGenerator();
    }
    if (made) {
        document.accountPreferences().clear();
        document.newAccountsFileSetup();
        made = LGRWholeDocumentWrites::saveDatabaseToPath(document, working)
            && LGRWholeDocumentWrites::saveToPath(document, path);
    }
    document.closeDatabase();
    if (!working.isEmpty())
        QFile::remove(working);
    QDir(staging).removeRecursively();
    if (!made && !QKErrors::containsErrorNamed(QStringLiteral("unableToCreateDocument")))
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToCreateDocument"), QDir::toNativeSeparators(path));
    return made;
}

LGRAccountsDocument* LGRDocumentController::makeUntitledDocument()
{
    QKErrors::removeAllErrors();
    LGRAccountsDocument::setDeferredWorkingDatabasePathForActualDatabasePath(QString(), QString());
    cancelPendingLaunchWindowOpen();
    LGRDocumentSavePanel panel;
    panel.title = tr("Create Accounts Document");
    panel.prompt = tr("Create");
    panel.suggestedName = defaultSavePanelFileName() + QStringLiteral(".lwaccounts");
    panel.extension = QStringLiteral("lwaccounts");
    const std::optional<QString> chosen = runLocationPanel(panel);
    if (!chosen)
        return nullptr;
    const QString path = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
    {
        QKInvisibleErrorScope scope;
        if (!createNewPackageAtPath(path)) {
            QKErrors::displayErrorsForParentWindow(nullptr);
            return nullptr;
        }
    }
    const bool wasOpeningViaPanel = std::exchange(m_openingViaOpenDocument, false);
    LGRAccountsDocument* document = openDocumentAtPath(path);
    m_openingViaOpenDocument = wasOpeningViaPanel;
    if (!document)
        return nullptr;
    // The new package holds everything at once: the first save makes it whole where the user put it.
    QKErrors::removeAllErrors();
    if (!m_saving->save())
        QKErrors::displayErrorsForParentWindow(nullptr);
    return document;
}

// ---- First start ------------------------------------------------------------------------------------------------------

void LGRDocumentController::firstAccountsDocumentSetup(const QString& legacyPath)
{
    m_firstDocumentFilePath
        = QKUniquePath(QDir(LGRApplicationSupportPath()).filePath(QStringLiteral("Accounts.lwaccounts")), true);
    openDocumentAtPath(legacyPath);
    m_firstDocumentFilePath.clear();
    if (!m_document)
        return;
    const int answer = m_userInterface.runModalAlert(alertWith(tr("Where would you like to keep your Accounts document?"),
        tr("Ledgerwick now saves your Accounts in a document that you can keep anywhere on your computer.  Click the "
           "Continue button if you'd like to move your Accounts document, or click the Cancel button to leave it in "
           "the default folder."),
        { tr("Continue"), tr("Cancel") }));
    if (answer == 0)
        runMovePanel(tr("Move Accounts Document..."));
}

// ---- Moving -----------------------------------------------------------------------------------------------------------

bool LGRDocumentController::saveBeforeMoving()
{
    if (!m_document || !m_saving)
        return false;
    QKErrors::removeAllErrors();
    bool saved = false;
    {
        // A damaged package is asked about: its Save As... puts the document whole in another place.
        QKInvisibleErrorScope scope;
        saved = m_saving->saveOfferingSaveAs();
    }
    if (!saved) {
        // The save has its own alert for a volume that went away, and the damaged-package question has said why.
        if (QKErrors::hasActualErrors() && !QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
            QKErrors::displayErrorsForParentWindow(nullptr);
        else
            QKErrors::removeAllErrors();
        return false;
    }
    return true;
}

void LGRDocumentController::runMovePanel(const QString& title, bool saveWhenMoved)
{
    LGRDocumentSavePanel panel;
    panel.title = title;
    panel.prompt = tr("Move");
    panel.suggestedName = QFileInfo(m_document->fileURLPath()).fileName();
    panel.extension = QStringLiteral("lwaccounts");
    // The document's own place (its own folder and name, or any other way to it) is said to be so before the panel
    // would ask to replace the document with itself; the panel stays for another choice.
    panel.accepts = [this](const QString& chosen) {
        if (!m_document || !isDocumentPackage(chosen))
            return true;
        m_userInterface.runModalAlert(
            alertWith(tr("The document \"%1\" is already in the folder \"%2\".")
                          .arg(m_document->displayName(),
                              QDir::toNativeSeparators(QFileInfo(m_document->fileURLPath()).absolutePath())),
                tr("Choose another folder to move it to, or click Cancel to leave it where it is."), { tr("OK") }));
        return false;
    };
    const std::optional<QString> chosen = runLocationPanel(panel);
    m_confirmedLocation.clear();
    if (!chosen || !moveDocumentToPath(*chosen) || !saveWhenMoved || !m_document || !m_saving)
        return;
    // What was not saved where the package lay goes in where it is now.
    QKErrors::removeAllErrors();
    bool saved = false;
    {
        QKInvisibleErrorScope scope;
        saved = m_saving->save();
    }
    if (!saved && QKErrors::hasActualErrors()
        && !QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
        QKErrors::displayErrorsForParentWindow(nullptr);
    else if (!saved)
        QKErrors::removeAllErrors();
}

bool LGRDocumentController::isDocumentPackage(const QString& path) const
{
    if (!m_document)
        return false;
    const QString package = m_document->fileURLPath();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == QDir::cleanPath(QFileInfo(package).absoluteFilePath())
        || (QFileInfo::exists(path)
            && QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(path, package));
}

bool LGRDocumentController::moveDocument()
{
    // Nothing is saved into a package in the Trash, where the next emptying takes it: the place is asked for first,
    // the package goes there as it is (or is made again there, when the Trash was emptied), and the work is saved
    // there. A move left with Cancel leaves the package as it was.
    if (m_document && LGRAccountsDocumentIsPathInTrash(m_document->fileURLPath())) {
        runMovePanel(tr("Move To..."), true);
        return true;
    }
    const QString before = m_document ? m_document->fileURLPath() : QString();
    if (!saveBeforeMoving())
        return false;
    // Saved to another place by the damaged-package question: the document lives where the person put it.
    if (m_document->fileURLPath() != before)
        return true;
    runMovePanel(tr("Move To..."));
    return true;
}

bool LGRDocumentController::renameDocumentTo(const QString& name)
{
    if (!m_document)
        return false;
    QString fileName = name.trimmed();
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String("..") || fileName.contains(QChar::Null)) {
        QKErrors::removeAllErrors();
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
            tr("\"%1\" can't be used as the name of a document.").arg(name));
        QKErrors::displayErrorsForParentWindow(nullptr);
        return false;
    }
    if (!LGRFilePanels::isPackagePath(fileName))
        fileName += QStringLiteral(".lwaccounts");
    const QString before = m_document->fileURLPath();
    if (!saveBeforeMoving())
        return false;
    if (m_document->fileURLPath() != before)
        return true;
    return moveDocumentToPath(QDir(QFileInfo(m_document->fileURLPath()).absolutePath()).filePath(fileName));
}

bool LGRDocumentController::moveDocumentToPath(const QString& destination)
{
    if (!m_document)
        return false;
    const QString source = m_document->fileURLPath();
    const QString target = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // Already there (a rename to the name it has): nothing to move, and nothing to replace.
    if (isDocumentPackage(target))
        return true;
    QKErrors::removeAllErrors();
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("movingDocument"));
    bool moved = false;
    QKError error;
    if (m_saving)
        m_saving->stopPresenting();
    // Deleted where it was (the Trash emptied): an empty package beside the destination takes its place, and the
    // save that follows the move fills it from the working copy.
    QString from = source;
    if (!QFileInfo::exists(source) && !QFileInfo(source).isSymLink()) {
        from = QDir(QFileInfo(target).absolutePath())
                   .filePath(QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                       + QStringLiteral(".lwaccounts"));
        if (!LGRAccountsDocument::createAccountsPackageAtPath(from))
            QDir(from).removeRecursively();
    }
    QKError coordination;
    const bool coordinated = LGRFileCoordination::coordinateWritingItemAtPath(
        from, [&] { moved = LGRDatabaseCopies::moveItemAtPathReplacingItemAtPath(from, target, &error); },
        &coordination);
    if (!coordinated)
        error = coordination;
    if (!moved && from != source)
        QDir(from).removeRecursively();
    if (moved) {
        m_document->setFileURLPath(target);
        LGRApplicationServices::updateLastAccountsFileBookmark(target);
        if (m_window)
            m_window->updateMainWindowTitle();
        if (m_shell.noteNewRecentDocument)
            m_shell.noteNewRecentDocument(target);
    } else {
        QKLog(QStringLiteral("%1").arg(error.description()));
        QKErrors::addErrorNamedDetails(QStringLiteral("unableToMoveFile"),
            QKErrorController::detailsForMoveItemAt(source, target, &error));
    }
    if (m_saving)
        m_saving->startPresenting();
    QKErrors::endErrorScope(scope);
    if (!moved)
        QKErrors::displayErrorsForParentWindow(nullptr);
    return moved;
}

// ---- The Trash ---------------------------------------------------------------------------------------------------------

void LGRDocumentController::presentItemWasDeleted()
{
    if (!m_document)
        return;
    // At an end nobody is asked about, the save that follows makes the package again; the log says so.
    if (VELMApplication* application = VELMApplication::sharedApplication();
        application && application->isEndingWithoutAsking())
        return;
    const QString path = m_document->fileURLPath();
    const QString application = QCoreApplication::applicationName();
    m_userInterface.runModalAlert(alertWith(
        tr("The document \"%1\" was deleted from the folder \"%2\".")
            .arg(m_document->displayName(), QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
        tr("Its entries are still open here. When %1 saves them, it makes the document again in that folder; to keep "
           "them somewhere else, choose File > Move To...")
            .arg(application),
        { tr("OK") }));
}

void LGRDocumentController::presentItemIsInTrash()
{
    if (!m_document || m_presentingItemIsInTrash)
        return;
    // A sheet or another question is answered first; the alert comes once it has gone.
    if ((m_window && m_window->hasAttachedSheet()) || hasModalWindow()) {
        LWDelayedCalls::perform(trashAlertKey, 1000, [this] { presentItemIsInTrash(); }, this);
        return;
    }
    // Left in the Trash, the document goes with its next emptying. The alert is said once here; after OK the person
    // goes on working, and it comes back the next time a change is saved there (and at the close check) until the
    // package is out.
    if (!LGRAccountsDocumentIsPathInTrash(m_document->fileURLPath()) || !QFileInfo::exists(m_document->fileURLPath()))
        return; // out again meanwhile, or emptied from the Trash (the save reports the missing package)
    m_presentingItemIsInTrash = true;
    const QString name = m_document->displayName();
    LGRDocumentAlert alert = alertWith(tr("The document \"%1\" is now in the Trash.").arg(name),
        tr("Drag \"%1\" out of the Trash and put it somewhere safe, like your Documents folder.").arg(name),
        { tr("OK"), tr("Move Document...") });
    // Dragged out meanwhile, the document follows its package: the alert goes, as it no longer says what is so.
    alert.stillHolds = [this] {
        return m_document && LGRAccountsDocumentIsPathInTrash(m_document->fileURLPath())
            && QFileInfo::exists(m_document->fileURLPath());
    };
    const int answer = m_userInterface.runModalAlert(alert);
    // The move panel runs to its end inside moveDocument; left with Cancel, the alert waits for the next save.
    if (answer == 1 && m_document)
        moveDocument();
    m_presentingItemIsInTrash = false;
}
