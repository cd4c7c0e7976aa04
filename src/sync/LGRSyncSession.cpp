#include "sync/LGRSyncSession.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWDelayedCalls.h"
#include "sync/LGRSpake2.h"
#include "sync/LGRSyncDataSteps.h"
#include "sync/QKServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

LGRSyncSession::LGRSyncSession(LGRAccountsDocument& document, LGRSyncServer* peer, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_peer(peer)
    , m_computerName(QSysInfo::machineHostName())
{
    connect(&m_publication, &LGRServicePublication::published, this, [this](const QString& name) {
        if (m_peer)
            m_peer->setPublishedName(name);
    });
}

LGRSyncSession::~LGRSyncSession()
{
    if (m_peer && m_peer->delegate() == this) {
        m_peer->stop();
        m_peer->setDelegate(nullptr);
        m_peer->setDocumentController(nullptr);
    }
    if (m_holdsGate)
        m_document.setCanSaveOrSync(true);
}

void LGRSyncSession::showErrors()
{
    if (!QKErrors::hasActualErrors())
        return;
    if (m_hooks.showErrors)
        m_hooks.showErrors();
    else
        QKErrors::displayErrorsForParentWindow(nullptr);
}

bool LGRSyncSession::start()
{
    if (m_running || !m_peer)
        return false;
    QKErrors::removeAllErrors();
    {
        QKInvisibleErrorScope invisible;
        QKErrors::beginErrorScopeDetails(QStringLiteral("syncSyncing"));
        if (m_document.documentID().isEmpty()) {
            QKErrors::addErrorNamed(QStringLiteral("unableToReadDocumentIdentifier"));
        } else if (!m_hooks.saveDocument || m_hooks.saveDocument()) {
            m_workingCopyPath = m_document.workingDatabasePath();
        }
    }
    if (m_workingCopyPath.isEmpty()) {
        showErrors();
        return false;
    }
    // From here until the reload the working copy belongs to the sync: no save, background merge or package
    // change may start a merge over the copy being sent or replaced.
    m_document.setCanSaveOrSync(false);
    m_holdsGate = true;
    const std::optional<QKUUIDBytes> creator
        = m_document.creatorsController().creatorAtIndex(m_document.ideeGenerator().creator());
    m_ownCreator = creator ? creator->toData() : QByteArray();
    m_passcode = LGRSyncPasscode::draw();
    m_syncError = false;
    m_workingCopyReplaced = false;
    m_peer->setDelegate(this);
    m_peer->setDocumentController(this);
    m_peer->setAppName(QCoreApplication::applicationName());
    m_peer->setDataVersion(int32_t(m_document.databaseDataVersion()));
    m_peer->setDocumentID(m_document.documentID());
    m_peer->setPasscode(m_passcode);
    if (m_hooks.setPeerToPeerSyncing)
        m_hooks.setPeerToPeerSyncing(true);
    m_running = true;
    if (!m_document.closeDatabase() || m_peer->run() != 0) {
        QKErrors::addErrorNamed(QStringLiteral("syncServerUnableToConnect"));
        showErrors();
        end(false);
        return false;
    }
    listenForConnections();
    return true;
}

void LGRSyncSession::listenForConnections()
{
    if (!m_running || !m_peer || !m_peer->server())
        return;
    LGRSyncDiscovery::TXTRecord txt;
    const QVariantMap& record = m_peer->TXTRecordDictionary();
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        txt.insert(it.key(), it.value().toByteArray());
    if (!m_publication.publish(m_computerName, QLatin1String(LGRSyncDiscovery::syncServiceType),
            m_peer->server()->portNumber(), txt))
        QKLog(QStringLiteral("The sync service is not published: other computers can only connect by address"));
}

void LGRSyncSession::syncServerDidReceiveConnection(LGRSyncServer*)
{
    m_exchangeShown = true;
    // One computer syncs at a time: no other finds this one from now on.
    stopListeningForConnections();
    if (m_hooks.connectionReceived)
        m_hooks.connectionReceived();
}

void LGRSyncSession::syncServerIsTurningAwayConnections(LGRSyncServer*, int64_t milliseconds)
{
    if (m_running && m_hooks.turningAwayConnections)
        m_hooks.turningAwayConnections(milliseconds);
}

bool LGRSyncSession::sync()
{
    if (!start())
        return false;
    const std::optional<LGRSyncBrowseResult> chosen
        = m_hooks.browse ? m_hooks.browse(m_passcode) : std::optional<LGRSyncBrowseResult>();
    if (!chosen) {
        LWDelayedCalls::perform(QStringLiteral("syncCancelled"), 10, [this] { end(false); }, this);
        return true;
    }
    if (chosen->result == LGRSyncBrowseResult::ConnectToDevice)
        return connectToPeer(chosen->host, chosen->port, chosen->name, chosen->passcode);
    return true;
}

bool LGRSyncSession::connectToPeer(
    const QString& host, int32_t port, const QString& peerName, const QString& typedPasscode)
{
    if (!m_running || !m_peer)
        return false;
    m_peerName = peerName;
    m_exchangeShown = true;
    stopListeningForConnections();
    // This side proves what its user read on the other screen; its own passcode is of no use from here on.
    m_passcode.clear();
    m_peer->setPasscode(typedPasscode);
    if (!m_peer->connectToAddress(host, port)) {
        showErrors();
        end(false); // the peer said it failed to connect, unless it never got that far
        return false;
    }
    return true;
}

void LGRSyncSession::cancel()
{
    if (!m_running)
        return;
    if (m_peer)
        m_peer->sendSyncCancel();
    end(false);
}

QString LGRSyncSession::processActualDataRequestDictionary(const QVariantMap&)
{
    return m_workingCopyPath;
}

bool LGRSyncSession::syncServerDidReceiveActualDataDatabase(LGRSyncServer*, const QString& path)
{
    // The merge runs from the event loop, so the peer's reception has finished before it starts.
    LWDelayedCalls::perform(QStringLiteral("syncProcessActualData"), 20, [this, path] { processActualData(path); },
        this);
    return true;
}

void LGRSyncSession::processActualData(const QString& path)
{
    if (LGRLoggingMode >= LGRLogging::Some)
        QKLog(QStringLiteral("processing actual data"));
    const QString finalData = LGRSyncDataSteps::processActualData(m_workingCopyPath, path, QKTemporaryDirectory());
    QFile::remove(path);
    m_workingCopyReplaced = m_workingCopyReplaced || !finalData.isEmpty();
    if (finalData.isEmpty() || !m_peer) {
        m_syncError = true;
        if (m_peer)
            m_peer->sendSyncError();
        showErrors();
        end(false);
        return;
    }
    LWDelayedCalls::perform(QStringLiteral("syncSendFinalData"), 10,
        [this, finalData] {
            const bool sent = m_peer && m_peer->sendFinalData(finalData);
            QFile::remove(finalData);
            if (!sent) {
                m_syncError = true;
                end(false);
            }
        },
        this);
}

bool LGRSyncSession::syncServerDidReceiveFinalDataDatabase(LGRSyncServer*, const QString& path)
{
    const bool installed
        = LGRSyncDataSteps::installFinalData(path, m_workingCopyPath, m_document.documentID(), m_ownCreator);
    if (!installed)
        QFile::remove(path);
    m_syncError = !installed;
    m_workingCopyReplaced = m_workingCopyReplaced || installed;
    return installed;
}

bool LGRSyncSession::syncServerShouldContinueInState(LGRSyncServer*, int32_t state, float progress)
{
    if (m_hooks.progress && m_exchangeShown)
        m_hooks.progress(state, progress);
    return !m_syncError;
}

void LGRSyncSession::syncServerEnteredState(LGRSyncServer*, int32_t state)
{
    // A computer that connected here shows its progress only once it proved the passcode: one that is turned away
    // before changes nothing on this screen.
    if (m_hooks.progress && m_exchangeShown)
        m_hooks.progress(state, -1);
}

void LGRSyncSession::syncServerDidStartSyncing(LGRSyncServer* server)
{
    if (m_peerName.isEmpty())
        m_peerName = server->peerName();
}

void LGRSyncSession::syncServerDidFinishSyncing(LGRSyncServer*)
{
    end(!m_syncError);
}

void LGRSyncSession::otherComputerStopped(bool canceled)
{
    const bool wasRunning = m_running;
    end(false);
    if (wasRunning && m_hooks.otherComputerStopped)
        m_hooks.otherComputerStopped(canceled);
}

void LGRSyncSession::end(bool succeeded)
{
    if (!m_running)
        return;
    m_running = false;
    m_exchangeShown = false;
    LWDelayedCalls::cancelAll(this);
    stopListeningForConnections();
    m_passcode.clear();
    if (m_peer)
        m_peer->stop();
    if (!succeeded)
        showErrors();
    // Should the document be opened again before the next save, its opening takes the synced working copy rather
    // than the package's older database.
    if (succeeded && m_workingCopyReplaced && !m_document.fileURLPath().isEmpty())
        LGRAccountsDocument::setDeferredWorkingDatabasePathForActualDatabasePath(
            m_workingCopyPath, LGRAccountsDocument::packageDatabasePath(m_document.fileURLPath()));
    // The gate goes down and the reload raises its own at once, on this thread: nothing can start in between.
    if (m_holdsGate) {
        m_holdsGate = false;
        m_document.setCanSaveOrSync(true);
    }
    const auto done = [this, succeeded](bool) {
        if (m_hooks.setPeerToPeerSyncing)
            m_hooks.setPeerToPeerSyncing(false);
        if (m_hooks.finished)
            m_hooks.finished(succeeded);
    };
    // A working copy the sync never replaced still holds what the model was read from: the model stays, and the
    // file is not touched (its connection reopens on the next use).
    if (!m_workingCopyReplaced) {
        done(true);
        return;
    }
    LGRSyncReload::reopenDocumentInlineWhenPossible(m_document, this, m_hooks.reload, done);
}
