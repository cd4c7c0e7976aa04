/*
 * Runs the application from launch to end, tying together the document controller, the launch
 * window, the recent documents and the menus. The document controller calls back through the Shell
 * functions set in the constructor. applicationDidFinishLaunching loads the preferences and opens
 * the last document or the launch window, unless a path was handed in meanwhile. The normal end
 * goes through quit, applicationShouldTerminate and applicationWillTerminate. An end without
 * questions needs saveDocumentBeforeEnding to run before applicationWillTerminate, which reads the
 * flags it sets.
 */
#include "app/VELMController.h"

#include "app/LGRApplicationServices.h"
#include "app/LGRApplicationUserInterface.h"
#include "registerwindow/LGRDocumentWindow.h"
#include "app/LGRLaunchWindow.h"
#include "app/LGRRecentDocuments.h"
#include "app/LGRShellServices.h"
#include "app/VELMApplication.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRBackups.h"
#include "document/LGRFileCoordination.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSURLAdditions.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKSQLite3.h"
#include "interface/controls/QKQuestionPanels.h"
#include "interface/views/VELMNSColorAdditions.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTableView.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWBundle.h"
#include "platform/LWDelayedCalls.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWPropertyList.h"
#include "platform/LWUserDefaults.h"
#include "sync/LGRDocumentSaving.h"
#include "document/LGRUnsavedWork.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <sqlite3.h>

#include <utility>

namespace {

// Set by the constructor and cleared by the destructor of the same object; sharedController
// returns null outside that time.
VELMController* sharedInstance = nullptr;

LGRDocumentAlert simpleAlert(const QString& statement, const QString& message, const QStringList& buttons)
{
    return LGRApplicationUserInterface::alert(statement, message, buttons);
}

void openFolder(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace

// The order counts: the document controller is given the user interface and the shell functions,
// the launch window needs the recent documents, and the menu bars are made after buildMenus. With
// a null userInterface the controller makes and owns one; a given one is not deleted here and has
// to outlive the controller.
VELMController::VELMController(LGRDocumentUserInterface* userInterface, QObject* parent)
    : QObject(parent)
{
    sharedInstance = this;
    if (!userInterface) {
        m_ownUserInterface = std::make_unique<LGRApplicationUserInterface>();
        m_ownUserInterface->startFolder = [this] {
            return document() ? QFileInfo(document()->fileURLPath()).absolutePath() : QString();
        };
        userInterface = m_ownUserInterface.get();
    }
    m_userInterface = userInterface;
    m_recentDocuments = new LGRRecentDocuments(this);

    LGRDocumentController::Shell shell;
    shell.launchWindowOpen = [this] { launchWindow_Open(); };
    shell.launchWindowClose = [this] { launchWindow_Close(); };
    shell.terminate = [this] { quit(); };
    shell.noteNewRecentDocument = [this](const QString& path) {
        m_recentDocuments->add(path);
        LGRShellServices::call(LGRShellServices::shared().updateDockTile);
    };
    shell.quitWhenDocumentIsClosed = [] { return LGRPreferences::sharedPreferences()->quitWhenDocumentIsClosed(); };
    m_documentController = new LGRDocumentController(*m_userInterface, shell, this);
    connect(m_documentController, &LGRDocumentController::documentOpened, this, [this](LGRAccountsDocument*) {
        if (LGRDocumentWindow* window = m_documentController->window())
            window->setMenuBar(makeMenuBar(window));
    });
    m_recentDocuments->refresh();

    m_launchWindow = new LGRLaunchWindow(*m_recentDocuments);
    connect(m_launchWindow, &LGRLaunchWindow::newRequested, this, &VELMController::newAccountsFile);
    connect(m_launchWindow, &LGRLaunchWindow::openRequested, this, &VELMController::openAccountsFile);
    connect(m_launchWindow, &LGRLaunchWindow::helpRequested, this, [this] { helpMenuItem(1); });
    connect(m_launchWindow, &LGRLaunchWindow::quitRequested, this, [this] {
        launchWindow_Close();
        quit();
    });
    connect(m_launchWindow, &LGRLaunchWindow::recentDocumentRequested, this, &VELMController::openRecentDocumentAtRow);

    m_helpMenuTimer.setInterval(100);
    connect(&m_helpMenuTimer, &QTimer::timeout, this,
        [this] { populateHelpMenu(QGuiApplication::queryKeyboardModifiers()); });
    buildMenus();
    // With no document open, the launch window is where the menus are.
    m_launchWindow->setMenuBar(makeMenuBar(m_launchWindow, false));
    // A changed date format, or a locale changed while the application was in the background, shows at once.
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) { Internationalize(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // m_initState becomes 10 at the end of applicationDidFinishLaunching, so an activation
        // during the launch is ignored here; the launch calls Internationalize itself.
        if (state == Qt::ApplicationActive && m_initState >= 10)
            Internationalize();
    });
}

// Taken down by hand, because ~QObject would delete the children after the members are gone. The
// document controller refers to the user interface, and its shell functions use this object, so it
// goes while both are whole. The launch window goes before the recent documents it was built on,
// which are left to ~QObject. Delayed calls are cancelled first, since the one that opens a file
// captures this object.
VELMController::~VELMController()
{
    LWDelayedCalls::cancelAll(this);
    delete m_documentController;
    m_documentController = nullptr;
    delete m_launchWindow;
    for (QMenu* menu : std::as_const(m_topMenus))
        delete menu;
    qDeleteAll(m_hiddenHelpItems);
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

VELMController* VELMController::sharedController() { return sharedInstance; }

LGRAccountsDocument* VELMController::document() const
{
    return m_documentController ? m_documentController->document() : nullptr;
}

// ---- Launch ---------------------------------------------------------------------------------------------------------

bool VELMController::Internationalize()
{
    const QLocale locale;
    // Gathers the formats that dates and amounts are written in and compares them with those of
    // the last call. An equal list returns false, so a preference change that has nothing to do
    // with formats does not trouble the observers.
    const QStringList formats = { QString::number(LGRPreferences::sharedPreferences()->dateFormat()),
        locale.decimalPoint(), locale.groupSeparator(), LGRShortDateFormat(), LGRShortDateTimeFormat(),
        LGRLongDateShortTimeFormat(),
        QKDateFormatter::dateFormatForStyles(QKDateFormatter::LongStyle, QKDateFormatter::LongStyle, locale) };
    if (formats == m_localeFormats)
        return false;
    m_localeFormats = formats;
    // Applied before the notification, so that observers writing their dates anew find the
    // preference in force.
    LGRApplyDateFormatPreference(LGRPreferences::sharedPreferences()->dateFormat());
    LWNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("LGRLanguageAndRegionSettingsDidChangeNotification"), this);
    // The launch window's dates are written in the locale's format.
    if (m_launchWindow)
        m_launchWindow->reload();
    return true;
}

// True when the preferences file is missing or can't be read as a property list dictionary, so a
// damaged file counts as a first run.
bool VELMController::isFirstRun()
{
    const QString path = LGRPreferencesFilePath();
    if (!QFileInfo::exists(path))
        return true;
    return !LWPropertyList::dictionaryFromFile(path).has_value();
}

// The order counts: isFirstRun looks at the preferences file before Preferences_Init runs, the
// formats and highlight styles follow the loaded preferences, the upgrade questions come before a
// document opens, and m_initState is set last.
void VELMController::applicationDidFinishLaunching()
{
    m_firstRun = isFirstRun();
    LGRPreferences::Preferences_Init();
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    Internationalize();
    // Every list made from now on takes the user's highlight.
    VELMTableView::setDefaultHighlightStyle(preferences->listHighlightStyle());
    VELMOutlineView::setDefaultHighlightStyle(preferences->listHighlightStyle());
    if (QMenu* accountsList = menuNamed(QStringLiteral("view_AccountsList_Menu")))
        validateMenu(accountsList);

    // A build above the highest recorded one means an upgrade, while 0 means that none is
    // recorded, so a new user isn't asked. With 1005 recorded and build 1200 running,
    // askUpgradeQuestions(1005) is called and asks just the second question.
    const int highest = preferences->highestBundleVersion();
    const int build = LGRApplicationBuildNumber();
    if (build > highest && highest != 0)
        askUpgradeQuestions(highest);

    // applicationOpenFile notes its path at once and opens the file later. A path handed in before
    // this point therefore keeps the last document from opening, and the launch window further
    // down as well.
    if (m_pendingOpenFilePath.isEmpty())
        openAccountsDocumentAtLaunch();
    // A recorded 0 passes too, so What's New also follows a first launch.
    if (highest <= 1197)
        LWDelayedCalls::perform(QStringLiteral("showWhatsNew"), 100,
            [] { LGRShellServices::call(LGRShellServices::shared().showWhatsNew); }, this);
    if (m_pendingOpenFilePath.isEmpty() && !document())
        launchWindow_Open();
    if (preferences->checkForUpdates())
        LGRShellServices::call(LGRShellServices::shared().checkForUpdatesInBackground);
    // Naming this object as the owner lets the destructor's cancelAll drop the call if it is still
    // waiting.
    LWDelayedCalls::perform(QStringLiteral("evaluateWhetherToShowHelpOfferAndRatingPlea"), 120000,
        [] { LGRShellServices::call(LGRShellServices::shared().evaluateWhetherToShowHelpOfferAndRatingPlea); }, this);
    LWDelayedCalls::perform(QStringLiteral("systemTimeChange"), 10000,
        [] { LGRShellServices::call(LGRShellServices::shared().systemTimeChange); }, this);
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(defaults.integerForKey(QStringLiteral("useCount")) + 1, QStringLiteral("useCount"));
    m_initState = 10;
}

// A highest build of 1000 or lower gets both questions, 1001 to 1012 the second one, and 1013 or
// higher none. The answer is the index of the button, 0 for Yes and 1 for No; another value leaves
// the preferences as they were.
void VELMController::askUpgradeQuestions(int highestBundleVersion)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QString name = LWBundle::bundleName();
    if (highestBundleVersion <= 1000) {
        // The example is made whole before it goes into the text: "12%234" would be read as the placeholder 23.
        const QString example = QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("34");
        LGRDocumentAlert alert = simpleAlert(
            tr("Would you like %1 to enter decimal separators automatically?").arg(name),
            tr("%1 can now automatically enter decimal separators as you type in amount fields.  For example, enter "
               "\"1234\" and you'll get \"%2\".  Click the <strong>Yes</strong> button for automatic decimal "
               "separators.  Click the <strong>No</strong> button to continue entering decimal separators by hand.")
                .arg(name.toHtmlEscaped(), example.toHtmlEscaped()),
            { tr("Yes"), tr("No") });
        alert.messageIsHTML = true;
        alert.escapeButton = 1;
        // Unanswered (the program ending under the question), nothing is chosen for the person.
        if (const int answer = m_userInterface->runModalAlert(alert); answer == 0 || answer == 1)
            preferences->setAutomaticallyEnterDecimalSeparator(answer == 0);
    }
    if (highestBundleVersion <= 1012) {
        LGRDocumentAlert alert = simpleAlert(
            tr("Would you like %1 to help you find items as you type in To/From, Category, and Description boxes?")
                .arg(name),
            tr("%1 can now show just the items that match what you're typing in <strong>To/From</strong>, "
               "<strong>Category</strong>, and <strong>Description</strong> boxes, so it's easier to find items "
               "when you don't remember their full name.  Click the <strong>Yes</strong> button to enable this "
               "feature.  Click the <strong>No</strong> button to show all available items no matter what you type.")
                .arg(name.toHtmlEscaped()),
            { tr("Yes"), tr("No") });
        alert.messageIsHTML = true;
        alert.escapeButton = 1;
        if (const int answer = m_userInterface->runModalAlert(alert); answer == 0 || answer == 1) {
            preferences->setShowMatchingItemsInEntryDetailMenus(answer == 0);
            preferences->setAutomaticallyPopUpEntryDetailMenus(answer == 0);
        }
    }
}

// Returns the first candidate that is a regular file, so their order is the order of preference:
// the set location, the application's support folder, then two folders under the user's data home.
// The result is nullopt when none is found.
std::optional<QString> VELMController::legacyAccountsFilePath() const
{
    const QString location = LGRPreferences::sharedPreferences()->accountsFileLocation();
    // Unset or empty falls back to ~/.local/share, so with the home folder /home/u the last
    // candidate is /home/u/.local/share/Ledgerwick/Accounts.plist.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QStringList candidates {
        QDir(location).filePath(QStringLiteral("Accounts.plist")),
        QDir(LGRApplicationSupportPath()).filePath(QStringLiteral("Accounts.plist")),
        QDir(dataHome).filePath(QStringLiteral("Ledgerwick 2/Accounts.plist")),
        QDir(dataHome).filePath(QStringLiteral("Ledgerwick/Accounts.plist")),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return std::nullopt;
}

// With no build recorded yet, a legacy accounts file goes to the first-time setup and nothing else
// is tried. Otherwise the path comes from the preferences and may be replaced by the bookmark's.
// If neither gives one, nothing opens here and applicationDidFinishLaunching goes on to the launch
// window.
void VELMController::openAccountsDocumentAtLaunch()
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    if (LGRApplicationBuildNumber() > preferences->highestBundleVersion() && preferences->highestBundleVersion() == 0) {
        if (const std::optional<QString> legacy = legacyAccountsFilePath()) {
            m_documentController->firstAccountsDocumentSetup(*legacy);
            return;
        }
    }
    QString path = preferences->accountsFileLocation();
    // A location equal to the support folder counts as none set. Cleaning makes "/x/App/" and
    // "/x/App" equal, and case is ignored.
    if (path.compare(LGRApplicationSupportPath(), Qt::CaseInsensitive) == 0
        || QDir::cleanPath(path).compare(QDir::cleanPath(LGRApplicationSupportPath()), Qt::CaseInsensitive) == 0)
        path.clear();
    const QByteArray bookmark = preferences->lastAccountsFileBookmark();
    if (!bookmark.isEmpty()) {
        if (const std::optional<QUrl> url = QKNSURLAdditions::URLByResolvingBookmarkData(bookmark)) {
            // The bookmark's file wins when it exists, even over a set location. With no location
            // it is taken unchecked, so that openURLOrFilePath can tell the user that the document
            // is missing.
            if (path.isEmpty() || QFileInfo::exists(url->toLocalFile()))
                path = url->toLocalFile();
        } else {
            QKLog(QStringLiteral("The remembered document's bookmark does not resolve."));
        }
    }
    if (!path.isEmpty())
        openURLOrFilePath(path);
}

// ---- Quit -----------------------------------------------------------------------------------------------------------

bool VELMController::applicationShouldTerminate()
{
    // Leftover errors go first, so that those looked at below belong to this attempt.
    // canCloseDocument runs inside an invisible error scope, which is ended before the errors are
    // checked for display.
    QKErrors::removeAllErrors();
    const QKErrorItem invisible = QKErrors::beginInvisibleErrorScope();
    QKErrors::beginErrorScopeDetails(QStringLiteral("quittingApplication"));
    const bool mayClose = !document() || document()->canCloseDocument();
    QKErrors::endErrorScope(invisible);
    if (mayClose)
        return true;
    // The document has shown why it could not close; only what is still collected is left to show, never an empty
    // window after it.
    if (QKErrors::hasActualErrors() && !QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
        QKErrors::displayErrorsForParentWindow(nullptr);
    return false;
}

// Can no longer stop the end. With no document window its settings are skipped. A failed
// Preferences_Save is shown, except when m_endingWithoutAsking is set, since a window waiting for
// an answer would hold up that end.
void VELMController::applicationWillTerminate()
{
    // The document agreed to end with the program and saved itself for it.
    m_documentController->noteDocumentSavedForTermination();
    // The window's frame and view settings are kept before the defaults are written out for the last time.
    if (LGRDocumentWindow* window = m_documentController->window())
        window->content().savePreferences();
    LWUserDefaults::standardUserDefaults().synchronize();
    QKErrors::removeAllErrors();
    if (!LGRPreferences::Preferences_Save() && !m_endingWithoutAsking)
        QKErrors::displayErrorsForParentWindow(nullptr);
    m_recentDocuments->stopPresenting();
    // The document was saved for this end; what the windows wrote after it (their view settings) is no unsaved work
    // to offer at the next start. A save that failed at a signal's end leaves its note as it was.
    if (!m_endingWithoutAsking || m_savedBeforeEnding)
        LGRUnsavedWork::forgetWorkOfThisProcess();
    // A backup the opening took may still be zipping at its low priority: the end does not wait for it, the backup
    // is kept unzipped.
    LGRBackups::endBackupsInProgress();
}

// Saves without showing errors: a failure is logged and the collected errors are dropped.
// m_endingWithoutAsking is set before the early return, because applicationWillTerminate relies on
// it even with no document open. m_savedBeforeEnding tells it whether the note of unsaved work can
// be forgotten.
void VELMController::saveDocumentBeforeEnding()
{
    m_endingWithoutAsking = true;
    LGRDocumentSaving* saving = m_documentController->saving();
    if (!document() || !saving)
        return;
    QKErrors::removeAllErrors();
    bool saved = false;
    {
        QKInvisibleErrorScope scope;
        saved = saving->save();
    }
    m_savedBeforeEnding = saved;
    if (!saved)
        QKLog(QStringLiteral("The document %1 can't be saved before the end; its changes are kept for the next start.")
                  .arg(document()->fileURLPath()));
    QKErrors::removeAllErrors();
    // Has to come after m_savedBeforeEnding is set from the save: it turns the flag back to false
    // when a sheet's work was kept, so that applicationWillTerminate leaves the note of unsaved
    // work in place.
    keepTypedWorkOfSheets();
}

QWidget* VELMController::sheetHoldingTypedWork() const
{
    return VELMSheetService::sheetHoldingTypedWork();
}

namespace {

// A sheet by its title; a question, which has none, by its statement (its first words shown).
QString nameOfSheet(const QWidget* sheet)
{
    if (!sheet->windowTitle().isEmpty())
        return sheet->windowTitle();
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        if (!label->isHidden() && !label->text().isEmpty())
            return label->text();
    return sheet->accessibleName();
}

} // namespace

void VELMController::keepTypedWorkOfSheets()
{
    // No one is there to finish a sheet, and nothing reaches the document that the person did not confirm: no sheet's
    // button is pressed, no question answered. After the save, the sheet holding typed work (an entry or schedule
    // sheet, the Scheduled Entries list) writes what it shows beside the working copy, which is kept as the work of a
    // program that ended unsaved: the next start's Restore offers the sheet back open, as it was, for the person to
    // finish or drop.
    QWidget* sheet = sheetHoldingTypedWork();
    if (!sheet || !m_documentController->saving())
        return;
    if (VELMSheetService::keepWorkAtTheEnd(sheet)) {
        m_savedBeforeEnding = false;
        QKLog(QStringLiteral("What was typed into the sheet \"%1\" is kept beside the unsaved work of %2 for the next "
                             "start.")
                  .arg(nameOfSheet(sheet), document() ? document()->fileURLPath() : QString()));
    } else {
        QKLog(
            QStringLiteral("What was typed into the sheet \"%1\" can't be kept at this end.").arg(nameOfSheet(sheet)));
    }
}

// Can run twice for one command. Open sheets without typed work are rejected, and a timer calls
// quit again once those calls have returned; m_quittingPastSheets marks that second pass. If a
// sheet is open even then, the second pass gives up and clears the flag, so a later Quit starts
// afresh. With none left, the end itself begins.
void VELMController::quit()
{
    // A sheet still being filled keeps the program: it is brought forward and waits for its answer (once Quit
    // cancelled it and the typing was gone).
    if (QWidget* filled = sheetHoldingTypedWork()) {
        m_quittingPastSheets = false;
        VELMSheetService::bringForward(filled);
        return;
    }
    QList<QWidget*> sheets = VELMSheetService::openSheets();
    if (!sheets.isEmpty()) {
        // exchange returns the old value: false on the first pass, which goes on to reject the
        // sheets, and true on the second, which stops here.
        if (std::exchange(m_quittingPastSheets, true)) {
            m_quittingPastSheets = false;
            return;
        }
        // A sheet that isn't a QDialog, or that refuses the rejection, stays open and stops the
        // second pass.
        for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
            if (auto* sheet = qobject_cast<QDialog*>(*it))
                sheet->reject();
        QTimer::singleShot(0, this, [this] { quit(); });
        return;
    }
    m_quittingPastSheets = false;
    if (VELMApplication* application = VELMApplication::sharedApplication()) {
        application->terminate();
        return;
    }
    // Reached when the application object is not a VELMApplication; the question and the final
    // steps then run from here.
    if (applicationShouldTerminate()) {
        applicationWillTerminate();
        QCoreApplication::quit();
    }
}

// ---- Paths handed in ------------------------------------------------------------------------------------------------

void VELMController::applicationOpenFile(const QString& path)
{
    // A path that comes during a peer-to-peer sync is dropped, not queued.
    if (m_documentController->peerToPeerSyncing())
        return;
    m_pendingOpenFilePath = path;
    LWDelayedCalls::perform(QStringLiteral("deferredOpenFile"), 100,
        [this, path] { m_documentController->deferredOpenFile(path); }, this);
}

// Returns null for an empty path, silently, and for a path that doesn't exist, after telling the
// user where the document was. Otherwise the result is that of openDocumentAtPath.
LGRAccountsDocument* VELMController::openURLOrFilePath(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    if (!QFileInfo::exists(path)) {
        m_userInterface->runModalAlert(
            simpleAlert(tr("The document \"%1\" can't be opened because it can't be found.").arg(QFileInfo(path).fileName()),
                tr("The document was located at %1 the last time it was opened.").arg(QDir::toNativeSeparators(path)),
                { tr("OK") }));
        return nullptr;
    }
    return m_documentController->openDocumentAtPath(path);
}

// ---- Launch window --------------------------------------------------------------------------------------------------

void VELMController::launchWindow_Open()
{
    // Does nothing while a document is open, so callers need not check first.
    if (document() || !m_launchWindow)
        return;
    m_launchWindow->reload();
    if (QScreen* screen = m_launchWindow->screen()) {
        // Centres the window by its frame, since move takes the frame's corner: in a usable area
        // of 1920 by 1040 that starts at 0,0, a frame of 600 by 400 gets its corner at 660,320.
        QRect frame = m_launchWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_launchWindow->move(frame.topLeft());
    }
    m_launchWindow->show();
    m_launchWindow->raise();
    m_launchWindow->activateWindow();
    LGRShellServices::call(LGRShellServices::shared().updateDockTile);
}

void VELMController::launchWindow_Close()
{
    if (m_launchWindow)
        m_launchWindow->hide();
}

// A row out of range is ignored. With reveal the document's folder is opened and the launch window
// stays as it is. Otherwise the window is hidden before opening and comes back if no document is
// open afterwards.
void VELMController::openRecentDocumentAtRow(int row, bool reveal)
{
    if (row < 0 || row >= m_recentDocuments->count())
        return;
    // A copy, because opening a document adds to the recent documents and may change what the row
    // holds.
    const LGRRecentDocuments::Record record = m_recentDocuments->records().at(row);
    if (reveal) {
        openFolder(QFileInfo(record.path).absolutePath());
        return;
    }
    launchWindow_Close();
    openURLOrFilePath(record.path);
    if (!document())
        launchWindow_Open();
}

void VELMController::clearRecentDocuments()
{
    QStringList open;
    if (document())
        open << document()->fileURLPath();
    m_recentDocuments->clear(open);
}

// ---- Commands -------------------------------------------------------------------------------------------------------

void VELMController::newAccountsFile()
{
    // Hidden first; the document controller can bring the launch window back through
    // shell.launchWindowOpen.
    launchWindow_Close();
    m_documentController->newDocument();
}

void VELMController::openAccountsFile()
{
    launchWindow_Close();
    m_documentController->openDocument();
}

void VELMController::newAccountsFileFromImport(LGRDocumentController::ImportKind kind)
{
    launchWindow_Close();
    m_documentController->newDocumentFromImport(kind);
}

// Empties the accountPreferences table of the open document: closes it, deletes the rows straight
// in its database and hands the path to applicationOpenFile again, even when an error had to be
// shown on the way.
void VELMController::resetAccountPreferences()
{
    if (!document())
        return;
    const QString path = document()->fileURLPath();
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const bool quitWhenClosed = preferences->quitWhenDocumentIsClosed();
    // Switched off for the moment, or closing the document could quit the program before the rows
    // are removed. Both ways out below put the old value back.
    preferences->setQuitWhenDocumentIsClosed(false);
    // The rows are only removed once the document has closed: an open document would write its view state back
    // over them (and a document that refused to close is still using them).
    if (!m_documentController->closeDocument()) {
        preferences->setQuitWhenDocumentIsClosed(quitWhenClosed);
        return;
    }
    QKErrors::removeAllErrors();
    LGRFileCoordination::coordinateWritingItemAtPath(path, [&] {
        if (LGRLoggingMode >= LGRLogging::All)
            QKLog(QStringLiteral("resetAccountPreferences began coordinated writing"));
        sqlite3* db = nullptr;
        if (QKsqlite3_openUntrusted_andAddError(LGRAccountsDocument::packageDatabasePath(path), &db,
                SQLITE_OPEN_READWRITE) == SQLITE_OK) {
            QKsqlite3_exec_andAddError(db, "DELETE FROM accountPreferences");
        }
        // SQLite can hand back a handle even when opening fails, so it is closed whatever the
        // result was.
        if (db)
            sqlite3_close(db);
    });
    preferences->setQuitWhenDocumentIsClosed(quitWhenClosed);
    if (!QKErrors::errors().isEmpty())
        QKErrors::displayErrorsForParentWindow(nullptr);
    applicationOpenFile(path);
}
