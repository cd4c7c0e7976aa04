#include "app/LGRApplicationServices.h"
#include "app/prefs/LGRApplicationFolders.h"
#include "app/prefs/LGRPreferences.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKProcessFunctions.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char** argv)
{
    // The database library's own warnings go to our log; this must happen before any database is opened.
    QKsqlite3_installLogCallback();
    // Placeholder identities take their numbers from random(); seed it from the clock once.
    srandom(static_cast<unsigned>(LWClock::now().toMSecsSinceEpoch()));

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orlix Software, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerwick 2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    LGRLogging::startUp();

    // Working copies, received sync files and staged backups all live in the process's own temporary folder; the
    // application cannot work without it.
    QKError temporaryFolderError;
    if (!QKTemporaryDirectoryManager::load(&temporaryFolderError))
        return QKTemporaryDirectoryManager::reportStartUpFailure(temporaryFolderError);
    QKSetBeepHandler([] { QApplication::beep(); });
    // Folders of earlier runs go once launching is done.
    QTimer::singleShot(0, &app, &QKTemporaryDirectoryManager::removeStaleTemporaryDirectories);

    // The application's own folders hold the preferences and the backups; without them nothing can be kept.
    LGRFileStructureProblem problem;
    if (!LGRConstructNecessaryFileStructure(&problem)) {
        QMessageBox alert(
            QMessageBox::Critical, QStringLiteral("Ledgerwick"), problem.statement, QMessageBox::NoButton);
        alert.setInformativeText(problem.message);
        alert.addButton(problem.quitButtonTitle.isEmpty() ? QStringLiteral("Quit") : problem.quitButtonTitle,
            QMessageBox::AcceptRole);
        alert.exec();
        return 1;
    }
    LGRPreferences::Preferences_Init();
    LGRApplicationServices::install();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        QKErrors::removeAllErrors();
        if (!LGRPreferences::Preferences_Save())
            QKErrors::displayErrorsForParentWindow(nullptr);
    });

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ledgerwick"));
    window.resize(900, 600);
    window.show();

    // LEDGERWICK_QUIT_AFTER_MS lets scripts start the program and see it quit cleanly.
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("LEDGERWICK_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    return app.exec();
}
