#include "app/LGRApplicationAssembly.h"

#include "app/LGRApplicationServices.h"
#include "app/LGRApplicationUserInterface.h"
#include "app/LGRDocumentController.h"
#include "app/LGRShellExtras.h"
#include "app/LGRShellServices.h"
#include "app/LGRSingleInstance.h"
#include "app/LGRTerminationSignals.h"
#include "app/VELMApplication.h"
#include "app/VELMController.h"
#include "app/sheets/LGRClockWatch.h"
#include "app/sheets/LGRDockBadge.h"
#include "app/sheets/LGRPreferencesSheet.h"
#include "app/sheets/QKAboutWindow.h"
#include "app/sheets/QKUpdateCheck.h"
#include "document/LGRFolderAlert.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKProcessFunctions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "interface/controls/QKErrorWindow.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWProcessHeap.h"
#include "preferences/LGRApplicationFolders.h"
#include "registerwindow/LGRRegisterWindow.h"
#include "registerwindow/LGRRegisterWindowImages.h"
#include "sync/LGRDocumentSaving.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSessionManager>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The small windows and helpers beside the shell, reached by the shell's menus and launch through its services.
void installShellServices(VELMController& controller)
{
    const auto openDocuments = [&controller] {
        QList<LGRAccountsDocument*> documents;
        if (LGRAccountsDocument* document = controller.documentController().document())
            documents.append(document);
        return documents;
    };
    auto* badge = new LGRDockBadge(qApp);
    badge->setDesktopFileName(QStringLiteral("com.orlix.ledgerwick.desktop"));
    auto* clock = new LGRClockWatch(qApp);
    QObject::connect(
        clock, &LGRClockWatch::dayChanged, badge, [badge, openDocuments] { badge->updateDockTile(openDocuments()); });

    LGRShellServices& services = LGRShellServices::shared();
    services.showWhatsNew = [] { QKWhatsNewController::sharedWhatsNewController()->showWhatsNew(); };
    services.showAbout = [] { QKAboutWindow::showAboutWindow(); };
    services.showPreferences = [&controller, openDocuments] {
        LGRPreferencesSheet::PreferencesSheet_Open(openDocuments(), controller.documentController().window());
    };
    services.checkForUpdates = [] { QKUpdateCheck::sharedUpdateCheck()->checkForUpdates(); };
    services.checkForUpdatesInBackground = [] { QKUpdateCheck::sharedUpdateCheck()->checkForUpdatesInBackground(); };
    services.updateDockTile = [badge, openDocuments] { badge->updateDockTile(openDocuments()); };
    services.systemTimeChange = [clock] { clock->systemTimeChange(); };
}

} // namespace

void LGRApplicationAssembly::prepareProcess()
{
    // Room for a large document's records, in large pages.
    LWReserveLargePageHeap(std::size_t(256) << 20);
    // The database library's own warnings go to our log; this must happen before any database is opened.
    QKsqlite3_installLogCallback();
    // Placeholder identities take their numbers from random(); seeded with whole seconds since 2001.
    srandom(static_cast<unsigned>(static_cast<qint64>(LWClock::timeIntervalSinceReferenceDate())));
}

void LGRApplicationAssembly::nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orlix Software, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerwick 2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orlix.ledgerwick"));
}

QStringList LGRApplicationAssembly::pathsInArguments(const QStringList& arguments)
{
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QString path = argument.startsWith(QStringLiteral("file://")) ? QUrl(argument).toLocalFile() : argument;
        if (!path.isEmpty())
            paths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

void LGRApplicationAssembly::installRegisterWindow(VELMController& controller)
{
    VELMController* app = &controller;
    LGRRegisterWindowImages::installImportPreviewButtonArtwork();
    controller.documentController().makeWindowContent = [app]() -> std::unique_ptr<LGRDocumentWindowContent> {
        LGRRegisterWindow::Services services;
        services.menuNamed = [app](const QString& name) { return app->menuNamed(name); };
        services.updateDockTile = [] { LGRShellServices::call(LGRShellServices::shared().updateDockTile); };
        services.setPeerToPeerSyncing = [app](bool value) { app->documentController().setPeerToPeerSyncing(value); };
        services.saving = [app] { return app->documentController().saving(); };
        services.closeToLaunchWindow = [app] {
            LGRDocumentController& documents = app->documentController();
            if (!documents.closeDocument())
                return;
            // Never a quit: the launch window comes back even with quitWhenDocumentIsClosed on.
            documents.cancelPendingTermination();
            documents.scheduleLaunchWindowOpen(10);
        };
        services.saveDocument = [app] {
            LGRDocumentSaving* saving = app->documentController().saving();
            return saving ? saving->save() : false;
        };
        return std::make_unique<LGRRegisterWindow>(std::move(services));
    };
}

std::optional<int> LGRApplicationAssembly::endStarting(const LGRFileStructureProblem& problem)
{
    // On the terminal first: the program may have been started from one, and there it is read whatever the screen.
    std::fprintf(stderr, "%s\n\n%s\n", qUtf8Printable(problem.statement), qUtf8Printable(problem.message));
    std::fflush(stderr);
    if (QGuiApplication::platformName() == QLatin1String("minimal"))
        return 1; // no window can be shown
    // The alert runs in the event loop, which then ends with the failure status.
    QTimer::singleShot(0, &m_application, [problem] {
        // A script that starts the program to see it end (LEDGERWICK_QUIT_AFTER_MS) sees it end here too: the exit
        // ends the alert's own loop as well.
        bool ok = false;
        const int quitAfter = qEnvironmentVariableIntValue("LEDGERWICK_QUIT_AFTER_MS", &ok);
        if (ok && quitAfter >= 0)
            QTimer::singleShot(quitAfter, qApp, [] { QCoreApplication::exit(1); });
        LGRApplicationUserInterface userInterface;
        LGRFolderAlert::present(problem, &userInterface);
        QCoreApplication::exit(1);
    });
    return std::nullopt;
}

namespace {

// Waits for the first paint of any window, then quits the program after the delay.
// Watches for the first window painted: then it ends the program after the delay, when one is given, and writes one
// byte to the descriptor, when one is given, for a program that times the launch from outside.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(VELMApplication& application, std::optional<int> quitDelay, std::optional<int> paintedDescriptor)
        : QObject(&application)
        , m_application(application)
        , m_quitDelay(quitDelay)
        , m_paintedDescriptor(paintedDescriptor)
    {
        application.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_application.removeEventFilter(this);
            if (m_paintedDescriptor) {
                const char painted = 'p';
                if (::write(*m_paintedDescriptor, &painted, 1) != 1)
                    std::fprintf(stderr, "The first paint could not be reported: %s\n", std::strerror(errno));
                ::close(*m_paintedDescriptor);
            }
            // The rest of the window is painted in the same pass, before the timer can run.
            if (m_quitDelay) {
                VELMApplication& application = m_application;
                QTimer::singleShot(*m_quitDelay, &application, [&application] { application.terminate(); });
            }
            deleteLater();
        }
        return false;
    }

private:
    VELMApplication& m_application;
    std::optional<int> m_quitDelay;
    std::optional<int> m_paintedDescriptor;
};

} // namespace

void LGRApplicationAssembly::watchFirstPaint()
{
    // LEDGERWICK_QUIT_AFTER_MS lets scripts start the program and see it quit cleanly, counted from the moment its
    // first window is painted: the program is up then, and how long it took to get there shows in the whole run.
    // LEDGERWICK_PAINTED_FD names a descriptor the program writes one byte to at that moment.
    const auto variable = [](const char* name) -> std::optional<int> {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
    };
    const std::optional<int> quitDelay = variable("LEDGERWICK_QUIT_AFTER_MS");
    const std::optional<int> paintedDescriptor = variable("LEDGERWICK_PAINTED_FD");
    if (quitDelay || paintedDescriptor)
        new FirstPaintWatch(m_application, quitDelay, paintedDescriptor);
}

LGRApplicationAssembly::LGRApplicationAssembly(VELMApplication& application)
    : m_application(application)
{
}

LGRApplicationAssembly::~LGRApplicationAssembly()
{
    // The hooks into the controller go before it does; the pieces end in the order main's locals once did.
    m_application.currentDocumentWindow = nullptr;
    m_application.shouldTerminate = nullptr;
    m_application.saveBeforeEnding = nullptr;
    m_terminationSignals.reset();
    m_instance.reset();
    m_controller.reset();
    // The documents are closed: their working copies go with the program.
    LGRUnsavedWork::removeWorkingCopiesOfThisProcess();
}

std::optional<int> LGRApplicationAssembly::assemble(const QStringList& paths)
{
    nameApplication();
    LGRLogging::startUp();

    // One application per user: a later start hands its paths to the running one and ends.
    if (LGRSingleInstance::handOver(paths, 1000))
        return 0;

    // The light look whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's picture: in its windows' title bars, and over the caution sign of its alerts and error window.
    QIcon picture;
    const QList<QImage> representations
        = VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("applicationIcon"));
    for (const QImage& representation : representations)
        picture.addPixmap(QPixmap::fromImage(representation));
    QApplication::setWindowIcon(picture);

    // Working copies, received sync files and staged backups all live in the process's own temporary folder; the
    // application cannot work without it.
    QKError temporaryFolderError;
    if (!QKTemporaryDirectoryManager::load(&temporaryFolderError)) {
        const QKTemporaryDirectoryManager::StartUpFailure failure
            = QKTemporaryDirectoryManager::describeStartUpFailure(temporaryFolderError);
        LGRFileStructureProblem problem;
        problem.statement = failure.statement;
        problem.message = failure.message;
        problem.dismissButtonTitle = tr("Quit");
        return endStarting(problem);
    }
    QKSetBeepHandler([] { QApplication::beep(); });
    // What an ended process left unsaved is kept before its folder is swept; the opening of its document offers it.
    LGRUnsavedWork::keepWorkOfEndedProcesses();
    QTimer::singleShot(0, &m_application, &QKTemporaryDirectoryManager::removeStaleTemporaryDirectories);

    // The application's own folders hold the preferences and the backups; without them nothing can be kept.
    LGRFileStructureProblem problem;
    if (!LGRConstructNecessaryFileStructure(&problem)) {
        return endStarting(problem);
    }
    QKErrorWindow::install();
    LGRApplicationServices::install();

    m_controller = std::make_unique<VELMController>();
    VELMController& controller = *m_controller;
    installShellServices(controller);
    LGRShellExtras::install(controller);
    // Every document opens in the register window.
    installRegisterWindow(controller);
    m_application.currentDocumentWindow
        = [&controller]() -> QWidget* { return controller.documentController().window(); };
    m_application.shouldTerminate = [&controller] { return controller.applicationShouldTerminate(); };
    QObject::connect(
        &m_application, &VELMApplication::willTerminate, &controller, &VELMController::applicationWillTerminate);

    m_instance = std::make_unique<LGRSingleInstance>();
    QObject::connect(
        m_instance.get(), &LGRSingleInstance::pathReceived, &controller, &VELMController::applicationOpenFile);
    m_instance->listen();
    m_terminationSignals = std::make_unique<LGRTerminationSignals>();
    m_application.saveBeforeEnding = [&controller] { controller.saveDocumentBeforeEnding(); };
    QObject::connect(m_terminationSignals.get(), &LGRTerminationSignals::terminationRequested, &m_application,
        &VELMApplication::terminateWithoutAsking);
    // The session's end takes that road too, but while a sheet holds typed work a session manager that lets the
    // program ask is asked to wait: the sheet is brought forward for the person to finish, as Quit does.
    QObject::connect(
        &m_application, &QGuiApplication::commitDataRequest, m_controller.get(), [this](QSessionManager& session) {
            if (QWidget* sheet = m_controller->sheetHoldingTypedWork(); sheet && session.allowsInteraction()) {
                VELMSheetService::bringForward(sheet);
                session.cancel();
                return;
            }
            m_application.terminateWithoutAsking();
        });

    // Paths given at start are opened once launching has finished, in place of the last document.
    for (const QString& path : paths)
        controller.applicationOpenFile(path);
    controller.applicationDidFinishLaunching();

    watchFirstPaint();
    return std::nullopt;
}
