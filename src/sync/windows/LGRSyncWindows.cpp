/*
 * Runs one sync from the register window and keeps all it shows in a single Run on the heap.
 * sync() makes the Run, adds its own callbacks to the caller's hooks, hands them to the session
 * and hides the register window. From then on the session drives the windows through those
 * callbacks: browse, progress and at last finished. The Run has no owner, so either the finished
 * hook or a failed start has to delete it.
 */
#include "sync/windows/LGRSyncWindows.h"

#include "document/LGRAccountsDocument.h"
#include "interface/views/QKAlert.h"
#include "sync/LGRSyncDevices.h"
#include "sync/LGRSyncServer.h"
#include "sync/windows/LGRSyncProgress.h"
#include "sync/windows/LGRSyncServerBrowser.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace LGRSyncWindows {

namespace {

// Everything one sync shows; it goes when the sync ends.
struct Run : QObject {
    LGRSyncSession session;
    // Declared before the browser, which holds a pointer to it, so it is built first and destroyed
    // last of the two.
    LGRSyncDevices devices;
    LGRSyncServerBrowser browser;
    LGRSyncProgress progress;
    QPointer<QWidget> registerWindow;

    Run(LGRAccountsDocument& document, QWidget* window)
        : session(document, LGRSyncServer::sharedSyncServer())
        , browser(&devices, window)
        , progress(window)
        , registerWindow(window)
    {
    }
};

void showAlert(const QString& statement)
{
    auto alert = QKAlert::alertWithTitle(QString(), statement, QString(), QImage(), LGRSyncServerBrowser::tr("OK"));
    alert->runModal();
}

} // namespace

bool sync(LGRAccountsDocument& document, QWidget* registerWindow, LGRSyncSession::Hooks hooks)
{
    auto* run = new Run(document, registerWindow);
    LGRSyncSession& session = run->session;
    // Copied because hooks.finished is replaced below. The caller's function then runs from inside
    // the new one, after the register window is back.
    const auto finished = hooks.finished;
    hooks.browse = [run](const QString& passcode) {
        run->devices.setOwnPublication(&run->session.publication());
        // The synced documents and the data version, read from the working copy, which the sync then leaves
        // closed again.
        run->devices.setDatabase(run->session.document().database());
        run->session.document().closeDatabase();
        run->browser.setPasscode(passcode);
        return run->browser.browse();
    };
    hooks.connectionReceived = [run] { run->browser.connectionReceived(); };
    hooks.turningAwayConnections = [run](int64_t milliseconds) { run->browser.turningAwayConnections(milliseconds); };
    hooks.progress = [run](int32_t state, float fraction) {
        // The session's name wins. While it is empty the peer's own name is used, and with no peer
        // yet the name stays empty.
        run->progress.setPeerName(run->session.peerName().isEmpty() && run->session.peer()
                ? run->session.peer()->peerName()
                : run->session.peerName());
        run->progress.update(state, fraction);
    };
    hooks.otherComputerStopped = [](bool canceled) {
        // Captures just the flag and not the Run, which may be gone when the alert appears.
        QTimer::singleShot(100, [canceled] {
            showAlert(canceled ? LGRSyncServerBrowser::tr("The sync was canceled on the other device.")
                               : LGRSyncServerBrowser::tr(
                                   "The sync was canceled because an error occurred on the other device."));
        });
    };
    hooks.finished = [run, finished](bool succeeded) {
        run->progress.close();
        if (run->registerWindow) {
            run->registerWindow->show();
            run->registerWindow->raise();
            run->registerWindow->activateWindow();
        }
        if (finished)
            finished(succeeded);
        // Deleted later and not at once, because the session that is calling this hook is part of
        // the Run.
        run->deleteLater();
    };
    run->progress.setCancelHandler([run] { run->session.cancel(); });
    session.setHooks(std::move(hooks));
    if (registerWindow)
        registerWindow->hide();
    if (!session.sync()) {
        if (registerWindow)
            registerWindow->show();
        // A session that still reports itself running keeps its Run, and deleting it is then left
        // to the finished hook.
        if (!session.isRunning())
            run->deleteLater();
        return false;
    }
    return true;
}

} // namespace LGRSyncWindows
