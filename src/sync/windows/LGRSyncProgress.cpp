/*
 * Turns the numbered states of a running sync into a title, a step line and a bar in a modal
 * window. A call to update() either enters a state (negative progress), whose texts and bar mode
 * come from a static table, or moves the bar (zero or more). The window is made by the first
 * update that gets past the early states, and close() drops it, so a later update makes a new one.
 * Titles are filled in as they are written, so the peer's name has to be set before update() is
 * called.
 */
#include "sync/windows/LGRSyncProgress.h"

#include "sync/LGRSyncServer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace {

QString text(const char* english) { return QCoreApplication::translate("LGRAccountsDocumentController", english); }

} // namespace

const LGRSyncProgress::Step* LGRSyncProgress::stepForState(int32_t state)
{
    // Holds untranslated English that update() translates when it shows a step. The pointer
    // returned stays valid, because the table is static and const.
    static const QHash<int32_t, Step> steps {
        { LGRSyncServer::SendingSyncPermissionRequestState, { nullptr, "Requesting permission to sync", Step::Unchanged } },
        { LGRSyncServer::ProcessingSyncPermissionRequestState, { nullptr, "Processing request to sync", Step::Unchanged } },
        { LGRSyncServer::WaitingForSyncPermissionState, { nullptr, "Waiting for permission to sync", Step::Unchanged } },
        { LGRSyncServer::SendingSyncPermissionState, { nullptr, "Sending permission to sync", Step::Unchanged } },
        { LGRSyncServer::WaitingForActualDataRequestState,
            { "Syncing with \"%1\"...", "Waiting for actual data request", Step::Moving } },
        { LGRSyncServer::SendingActualDataRequestState, { "Syncing with \"%1\"...", "Requesting actual data", Step::Unchanged } },
        { LGRSyncServer::WaitingForActualDataState, { nullptr, "Waiting for actual data", Step::Unchanged } },
        { LGRSyncServer::PreparingActualDataState, { nullptr, "Preparing actual data", Step::Unchanged } },
        { LGRSyncServer::SendingActualDataState, { nullptr, "Sending actual data", Step::Filling } },
        { LGRSyncServer::ProcessingActualDataState, { "Finishing sync with \"%1\"...", "Processing actual data", Step::Moving } },
        { LGRSyncServer::WaitingForFinalDataState,
            { nullptr, "Waiting for final data - this may take a while", Step::Moving } },
        { LGRSyncServer::PreparingFinalDataState, { nullptr, "Preparing final data", Step::Unchanged } },
        { LGRSyncServer::SendingFinalDataState, { nullptr, "Sending final data", Step::Filling } },
        { LGRSyncServer::ProcessingFinalDataState, { nullptr, "Processing final data", Step::Moving } },
        { LGRSyncServer::WaitingForSyncSuccessState, { nullptr, "", Step::Moving } },
        { LGRSyncServer::SendingSyncSuccessState, { "Finishing sync with \"%1\"", "", Step::Unchanged } },
    };
    const auto it = steps.constFind(state);
    return it == steps.constEnd() ? nullptr : &it.value();
}

LGRSyncProgress::LGRSyncProgress(QWidget* parent)
    : QObject(parent)
    , m_parent(parent)
{
}

LGRSyncProgress::~LGRSyncProgress() { close(); }

void LGRSyncProgress::begin()
{
    m_window = new VELMProgressWindow(m_parent);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setDelegate(this);
    m_window->setWindowTitle(QString());
    m_window->titleField()->setText(text("Starting sync with \"%1\"...").arg(m_peerName));
    m_window->stepField()->setText(QString());
    m_window->progressIndicator()->setRange(0, 0); // moving
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->raise();
}

void LGRSyncProgress::update(int32_t state, float progress)
{
    if (state < LGRSyncServer::SendingSyncPermissionRequestState)
        return;
    if (!m_window)
        begin();
    QProgressBar* bar = m_window->progressIndicator();
    if (progress >= 0) {
        // A maximum of 0 is the moving bar, which has no position, so a fraction is dropped until
        // a Filling state sets the range to 0..1000. There 0.4 becomes 400.
        if (bar->maximum() > 0)
            bar->setValue(int(progress * 1000));
        return;
    }
    const Step* step = stepForState(state);
    if (!step)
        return;
    if (step->title)
        m_window->titleField()->setText(text(step->title).arg(m_peerName));
    // An empty text is not null, so the two sync success states clear the step line, while a null
    // would keep the old one.
    if (step->step)
        m_window->stepField()->setText(text(step->step));
    if (step->bar == Step::Moving)
        bar->setRange(0, 0);
    else if (step->bar == Step::Filling) {
        bar->setRange(0, 1000);
        bar->setValue(0);
    }
}

void LGRSyncProgress::close()
{
    if (m_window) {
        // Without a delegate the closing window has nobody to report a cancel to, so close() is
        // not taken for the user's Cancel.
        m_window->setDelegate(nullptr);
        m_window->close();
    }
    // Cleared by hand because the window is deleted some time after it closes, and until then
    // update() would go on writing to it.
    m_window = nullptr;
}

void LGRSyncProgress::progressWindowCanceled(VELMProgressWindow* window)
{
    if (window != m_window)
        return; // a window of an earlier sync
    close();
    if (m_cancel)
        m_cancel();
}
