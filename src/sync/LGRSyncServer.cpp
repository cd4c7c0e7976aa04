#include "sync/LGRSyncServer.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "platform/LWDelayedCalls.h"
#include "platform/LWKeyedArchiver.h"
#include "sync/LGRSpake2.h"
#include "sync/LGRSyncRecords.h"
#include "sync/QKServer.h"

#include <QFile>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>

const QByteArray LGRSyncServer::syncOpener = QByteArrayLiteral("hello");
const QByteArray LGRSyncServer::controlOpener = QByteArrayLiteral("hello again");

namespace {

const QString kName = QStringLiteral("name");
const QString kShare = QStringLiteral("share");
const QString kConfirmation = QStringLiteral("confirmation");
const QString kRetryAfter = QStringLiteral("retryAfter");
// Connections turned away with the refusal stay open a moment for the peer to read it; a flood of them must not hold
// as many sockets (and so file descriptors the document's saving needs), so beyond these the rest close at once.
constexpr int kRefusedConnectionsHeldAtMost = 8;
constexpr int kStepDelayMs = 10;

QByteArray archive(const QVariantMap& dictionary) { return LWKeyedArchiver::archivedDataWithRootObject(dictionary); }

} // namespace

// Forwards the socket server's callbacks to the peer.
class LGRSyncServer::Delegate : public QKServerDelegate {
public:
    explicit Delegate(LGRSyncServer* peer)
        : m_peer(peer)
    {
    }
    void serverDidAcceptConnection(QKServer*, QTcpServer*, QTcpSocket* child, const QString&) override
    {
        m_peer->connectionAccepted(child);
    }
    void serverDidReceiveData(QKServer*, const QByteArray& data, QTcpSocket* socket, const QString& address) override
    {
        m_peer->receive(data, socket, address);
    }
    bool serverShouldContinueSendingData(QKServer*, const QByteArray&, QTcpSocket*, const QVariant&,
                                         const QVariantMap&) override
    {
        return m_peer->m_state != IdleState;
    }

private:
    LGRSyncServer* m_peer;
};

QString LGRSyncServer::nameOfState(int32_t state)
{
    switch (state) {
    case IdleState: return QStringLiteral("k_LGRSync_IdleState");
    case WaitingForConnectionState: return QStringLiteral("k_LGRSync_WaitingForConnectionState");
    case ConnectingState: return QStringLiteral("k_LGRSync_ConnectingState");
    case WaitingForControlConnectionState: return QStringLiteral("k_LGRSync_WaitingForControlConnectionState");
    case ConnectedState: return QStringLiteral("k_LGRSync_ConnectedState");
    case WaitingForSyncPermissionRequestState: return QStringLiteral("k_LGRSync_WaitingForSyncPermissionRequestState");
    case SendingSyncPermissionRequestState: return QStringLiteral("k_LGRSync_SendingSyncPermissionRequestState");
    case ProcessingSyncPermissionRequestState: return QStringLiteral("k_LGRSync_ProcessingSyncPermissionRequestState");
    case WaitingForSyncPermissionState: return QStringLiteral("k_LGRSync_WaitingForSyncPermissionState");
    case SendingSyncPermissionState: return QStringLiteral("k_LGRSync_SendingSyncPermissionState");
    case ProcessingSyncPermissionState: return QStringLiteral("k_LGRSync_ProcessingSyncPermissionState");
    case WaitingForActualDataRequestState: return QStringLiteral("k_LGRSync_WaitingForActualDataRequestState");
    case SendingActualDataRequestState: return QStringLiteral("k_LGRSync_SendingActualDataRequestState");
    case WaitingForActualDataState: return QStringLiteral("k_LGRSync_WaitingForActualDataState");
    case PreparingActualDataState: return QStringLiteral("k_LGRSync_PreparingActualDataState");
    case SendingActualDataState: return QStringLiteral("k_LGRSync_SendingActualDataState");
    case ProcessingActualDataState: return QStringLiteral("k_LGRSync_ProcessingActualDataState");
    case WaitingForFinalDataState: return QStringLiteral("k_LGRSync_WaitingForFinalDataState");
    case PreparingFinalDataState: return QStringLiteral("k_LGRSync_PreparingFinalDataState");
    case SendingFinalDataState: return QStringLiteral("k_LGRSync_SendingFinalDataState");
    case ProcessingFinalDataState: return QStringLiteral("k_LGRSync_ProcessingFinalDataState");
    case WaitingForSyncSuccessState: return QStringLiteral("k_LGRSync_WaitingForSyncSuccessState");
    case SendingSyncSuccessState: return QStringLiteral("k_LGRSync_SendingSyncSuccesstate");
    case ProcessingSyncSuccessState: return QStringLiteral("k_LGRSync_ProcessingSyncSuccesstate");
    default: return QString::number(state);
    }
}

LGRSyncServer* LGRSyncServer::sharedSyncServer()
{
    static LGRSyncServer* shared = new LGRSyncServer(QKServer::sharedServer());
    return shared;
}

LGRSyncServer::LGRSyncServer(QKServer* server, QObject* parent)
    : QObject(parent)
    , m_server(server ? server : new QKServer(0, this))
    , m_serverDelegate(std::make_unique<Delegate>(this))
    , m_timeoutTimer(new QTimer(this))
{
    m_txtRecord = {{QStringLiteral("dataVersion"), QByteArray("0")},
                   {QStringLiteral("syncVersion"), QByteArray("2")},
                   {QStringLiteral("documentID"), QByteArray()},
                   {QStringLiteral("appName"), QByteArray()}};
    m_timeoutTimer->setSingleShot(true);
    connect(m_timeoutTimer, &QTimer::timeout, this, &LGRSyncServer::timedOut);
    m_clock.start();
    reset();
    m_state = WaitingForConnectionState;
}

LGRSyncServer::~LGRSyncServer()
{
    LWDelayedCalls::cancelAll(this);
    if (m_server->delegate() == m_serverDelegate.get())
        m_server->setDelegate(nullptr);
}

void LGRSyncServer::setAppName(const QString& name) { m_txtRecord[QStringLiteral("appName")] = name.toUtf8(); }
void LGRSyncServer::setDocumentID(const QString& id) { m_txtRecord[QStringLiteral("documentID")] = id.toUtf8(); }
void LGRSyncServer::setDataVersion(int32_t version)
{
    m_txtRecord[QStringLiteral("dataVersion")] = QByteArray::number(version);
}
QString LGRSyncServer::documentID() const
{
    return QString::fromUtf8(m_txtRecord.value(QStringLiteral("documentID")).toByteArray());
}
void LGRSyncServer::setPasscode(const QString& passcode) { m_passcode = passcode; }

void LGRSyncServer::setTimeouts(int connectMilliseconds, int waitMilliseconds)
{
    m_connectTimeout = connectMilliseconds;
    m_waitTimeout = waitMilliseconds;
}

void LGRSyncServer::enterState(int32_t state)
{
    if (state == WaitingForConnectionState)
        reset();
    m_state = state;
    if (m_delegate)
        m_delegate->syncServerEnteredState(this, state);
    QKLog(QStringLiteral("state is now ") + nameOfState(state));
}

void LGRSyncServer::schedule(const char* name, std::function<void()> step)
{
    if (m_stepRunner)
        m_stepRunner(QString::fromLatin1(name), std::move(step));
    else
        LWDelayedCalls::perform(QString::fromLatin1(name), kStepDelayMs, std::move(step), this);
}

void LGRSyncServer::armTimeout(int milliseconds) { m_timeoutTimer->start(milliseconds); }
void LGRSyncServer::disarmTimeout() { m_timeoutTimer->stop(); }
bool LGRSyncServer::timeoutIsArmed() const { return m_timeoutTimer->isActive(); }

void LGRSyncServer::timedOut()
{
    if (refusesAlone()) {
        refuseConnection(QStringLiteral("it went silent"));
        return;
    }
    QKErrors::addErrorNamed(QStringLiteral("syncServerTimedOut"));
    if (m_delegate)
        m_delegate->syncServerDidTimeOut(this, m_state);
    stop();
}

int32_t LGRSyncServer::run()
{
    m_server->setDelegate(m_serverDelegate.get());
    if (m_server->run() != QKServer::Success)
        return -1;
    reset();
    listenForConnections();
    return 0;
}

void LGRSyncServer::listenForConnections()
{
    m_listening = true;
    enterState(WaitingForConnectionState);
}

void LGRSyncServer::reset()
{
    m_state = IdleState;
    m_syncSocket = nullptr;
    m_controlSocket = nullptr;
    m_controlListenerSocket = nullptr;
    m_syncAddress.clear();
    m_openers.clear();
    m_assembler = std::make_unique<LGRSyncFrameAssembler>(QKTemporaryDirectory());
    // A sealed body is only taken once the passcode was proved; before that one is a protocol violation.
    m_assembler->setBodyFilter([this](const LGRSyncMessageHeader& header, const char* bytes, int64_t count,
                                      bool atEnd, QByteArray& out) {
        if (m_opener)
            return m_opener->bodyFilter()(header, bytes, count, atEnd, out);
        if (LGRSyncRecords::isSealed(header.type))
            return false;
        out.append(bytes, count);
        return true;
    });
    m_receivedMessages.clear();
    m_waitingProcess = nullptr;
    m_spake.reset();
    m_sealer.reset();
    m_opener.reset();
    m_peerProved = false;
    disarmTimeout();
}

void LGRSyncServer::stop()
{
    LWDelayedCalls::cancelAll(this);
    m_server->stop();
    disarmTimeout();
    reset();
    m_listening = false;
    m_passcode.fill(QLatin1Char('0'));
    m_passcode.clear();
    QKLog(QStringLiteral("sync server stopped"));
}

QTcpSocket* LGRSyncServer::openConnection(const QString& host, int32_t port, const QByteArray& opener,
                                          const std::function<void(QTcpSocket*)>& connected)
{
    const int timeoutSeconds = std::max(1, m_connectTimeout / 1000);
    const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("syncConnecting"));
    QTcpSocket* socket = nullptr;
    if (m_server->connectToAddress(host, port, timeoutSeconds) == QKServer::Success) {
        socket = m_server->lastConnection();
        if (connected)
            connected(socket);
        if (m_server->sendData(opener, socket, QVariant(), timeoutSeconds) != QKServer::Success)
            socket = nullptr;
    } else {
        QKLog(QStringLiteral("sync server failed to connect to %1:%2").arg(host).arg(port));
    }
    if (!socket)
        QKErrors::addErrorNamed(QStringLiteral("syncServerUnableToConnect"));
    QKErrors::endErrorScope(scope);
    if (!socket) {
        if (m_delegate)
            m_delegate->syncServerDidFailToConnect(this);
        stop();
    }
    return socket;
}

bool LGRSyncServer::connectToAddress(const QString& host, int32_t port)
{
    m_server->setDelegate(m_serverDelegate.get());
    reset();
    m_listening = false;
    m_state = ConnectingState;
    return openConnection(host, port, syncOpener, [this, host](QTcpSocket* socket) {
        m_syncSocket = socket;
        m_syncAddress = host;
        if (m_delegate)
            m_delegate->syncServerIsConnecting(this);
        armTimeout(m_connectTimeout);
    });
}

void LGRSyncServer::controlPortReceived(const LGRSyncMessage& message)
{
    if (message.type == LGRSyncMessageType::Refusal) {
        turnedAway(message);
        return;
    }
    const std::optional<QVariantMap> body = message.type == LGRSyncMessageType::ControlPort ? decode(message)
                                                                                           : std::nullopt;
    bool ok = false;
    const int port = body ? body->value(QStringLiteral("portNumber")).toInt(&ok) : 0;
    if (!body || !ok || port <= 0 || port > 65535) {
        fail(QStringLiteral("syncServerReceivedMalformedMessage"), true);
        return;
    }
    QKLog(QStringLiteral("sending hello again"));
    m_controlSocket = openConnection(m_syncAddress, port, controlOpener, nullptr);
    if (!m_controlSocket)
        return;
    disarmTimeout();
    m_state = ConnectedState;
    if (m_delegate) {
        m_delegate->syncServerDidConnect(this);
        m_delegate->syncServerDidStartSyncing(this);
    }
    schedule("sendSyncPermissionRequest", [this] { sendSyncPermissionRequest(); });
}

void LGRSyncServer::receive(const QByteArray& data, QTcpSocket* socket, const QString& address)
{
    if (m_closingUnheard.contains(socket)) {
        // Whatever it says goes unheard; once it has closed its side (having read the refusal), this side closes.
        if (data.isEmpty() && m_closingUnheard.remove(socket))
            m_server->disconnectSocket(socket);
        return;
    }
    if (m_state == IdleState)
        return;
    if (data.isEmpty()) {
        // A closed connection of the exchange means the other computer is gone: nothing more can arrive, so waiting
        // on (the listening side waits for the merged data without a time-out) would only keep the document shut.
        // Only the sync connection counts: the control connection of a finished exchange may close before the
        // last frame on the sync connection was read.
        // The other side's last word (its error or cancel frame on the control connection) may still be on its
        // way: it is given a moment to arrive and speak for itself.
        if (socket && socket == m_syncSocket) {
            QTimer::singleShot(250, this, [this, closed = QPointer<QTcpSocket>(socket)] {
                if (m_state != IdleState && m_syncSocket == closed)
                    fail(QStringLiteral("syncServerConnectionClosed"), false);
            });
        } else if (socket && socket == m_controlSocket && refusesAlone()) {
            refuseConnection(QStringLiteral("it closed its control connection"));
        }
        return;
    }
    if (socket == m_controlSocket && m_state >= ConnectedState) {
        receiveOnControlConnection(data);
    } else if (socket == m_syncSocket) {
        receiveOnSyncConnection(data);
    } else if ((m_state == WaitingForConnectionState && !m_syncSocket)
               || m_state == WaitingForControlConnectionState) {
        takeOpener(socket, data, address);
    } else {
        // A third connection while connected gets the refusal frame; the exchange goes on.
        m_server->sendData(LGRSyncFrame(LGRSyncMessageType::Refusal), socket);
    }
}

QString LGRSyncServer::timeWhenHeardAgain(int64_t milliseconds)
{
    // Shown in minutes, so rounded up to the next one: at that time a connection is surely heard again.
    QTime when = QTime::currentTime().addMSecs(int(milliseconds));
    if (when.second() != 0 || when.msec() != 0)
        when = QTime(when.hour(), when.minute()).addSecs(60);
    return QLocale().toString(when, QLocale::ShortFormat);
}

void LGRSyncServer::turnedAway(const LGRSyncMessage& message)
{
    // The other computer turns every connection away for a while after too many failed in one minute, and says for
    // how many seconds more. A refusal without that is its answer to a third computer while it syncs with another;
    // that one is left to the error of an unexpected message, as before.
    const std::optional<QVariantMap> body = message.data.isEmpty() ? std::nullopt : decode(message);
    bool ok = false;
    const int seconds = body ? body->value(kRetryAfter).toInt(&ok) : 0;
    if (!ok || seconds <= 0 || seconds > 60) {
        fail(QStringLiteral("syncServerReceivedUnexpectedMessage"), false);
        return;
    }
    const QKErrorItem error = QKErrors::addErrorNamed(QStringLiteral("syncServerTooManyAttempts"));
    if (error)
        error->values.insert(QStringLiteral("message"),
            tr("After several wrong passcodes or failed connections within one minute, the other computer turns "
               "every sync away for a while. Start the sync again after %1, and type the passcode the other "
               "computer shows.")
                .arg(timeWhenHeardAgain(int64_t(seconds) * 1000)));
    QKLog(QStringLiteral("the other computer turned this sync away for %1 s more").arg(seconds));
    if (m_delegate)
        m_delegate->syncServerDidFailToConnect(this);
    stop();
}

bool LGRSyncServer::takeOpener(QTcpSocket* socket, const QByteArray& data, const QString& address)
{
    const QByteArray& expected = m_state == WaitingForConnectionState ? syncOpener : controlOpener;
    const QByteArray opener = m_openers.value(socket) + data;
    if (opener.size() < expected.size() && expected.startsWith(opener)) {
        m_openers.insert(socket, opener); // the rest is on its way
        return true;
    }
    m_openers.remove(socket);
    // A stranger's bytes turn that connection away, not the exchange: the listener waits on for the right peer.
    if (opener != expected) {
        turnAway(socket, QStringLiteral("it did not open as a sync peer"));
        return false;
    }
    if (m_state == WaitingForControlConnectionState && address != m_syncAddress) {
        turnAway(socket, QStringLiteral("its control connection came from another address"));
        return false;
    }
    if (m_state == WaitingForConnectionState) {
        m_syncSocket = socket;
        m_syncAddress = address;
        if (!sendControlListenerSocketPort()) {
            refuseConnection(QStringLiteral("the control port could not be sent to it"));
            return false;
        }
        armTimeout(m_connectTimeout);
        m_state = WaitingForControlConnectionState;
        return true;
    }
    disarmTimeout();
    m_controlSocket = socket;
    m_state = ConnectedState;
    // The delegate hears of the connection once the peer proved the passcode (processActualDataRequest).
    schedule("waitForSyncPermissionRequest", [this] {
        waitFor(WaitingForSyncPermissionRequestState, LGRSyncMessageType::SyncPermissionRequest,
                &LGRSyncServer::processSyncPermissionRequest);
    });
    return true;
}

bool LGRSyncServer::sendControlListenerSocketPort()
{
    QTcpServer* listener = m_server->createSocketWithPort(0);
    if (listener) {
        m_controlListenerSocket = listener;
        const QByteArray frame = LGRSyncFrame(
            LGRSyncMessageType::ControlPort, archive({{QStringLiteral("portNumber"), int(listener->serverPort())}}));
        if (m_server->sendData(frame, m_syncSocket) == QKServer::Success)
            return true;
        QKLog(QStringLiteral("sync server could not send the control port to %1").arg(m_syncAddress));
    } else {
        QKLog(QStringLiteral("sync server could not open a control listener"));
    }
    return false;
}

void LGRSyncServer::receiveOnSyncConnection(const QByteArray& data)
{
    armTimeout(m_state == ConnectingState || m_state == WaitingForControlConnectionState ? m_connectTimeout
                                                                                        : m_waitTimeout);
    const LGRSyncFrameAssembler::Status status = m_assembler->receive(data);
    if (status == LGRSyncFrameAssembler::Status::Incomplete)
        return;
    if (status == LGRSyncFrameAssembler::Status::Failed) {
        fail(QStringLiteral("syncServerReceivedMalformedMessage"), true);
        return;
    }
    const LGRSyncMessage message = m_assembler->takeMessage();
    if (m_state != WaitingForFinalDataState)
        disarmTimeout();
    if (m_delegate)
        m_delegate->syncServerDidReceiveMessage(this, message);
    if (m_state == ConnectingState) {
        controlPortReceived(message);
        return;
    }
    m_receivedMessages.append(message);
    deliverQueued();
}

void LGRSyncServer::receiveOnControlConnection(const QByteArray& data)
{
    if (refusesAlone()) {
        refuseConnection(QStringLiteral("it stopped before it proved the passcode"));
        return;
    }
    const int32_t type = data.size() >= LGRSyncMessageHeader::size ? LGRSyncMessageHeader::decode(data.constData()).type
                                                                   : 0;
    stop();
    if (!m_delegate)
        return;
    if (type == LGRSyncMessageType::Cancel)
        m_delegate->syncServerPeerDidCancel(this);
    else if (type == LGRSyncMessageType::Error)
        m_delegate->syncServerPeerDidErr(this);
}

bool LGRSyncServer::refusesAlone() const { return m_listening && !m_peerProved && m_state != IdleState; }

int LGRSyncServer::recentRefusals()
{
    const qint64 now = m_clock.elapsed();
    while (!m_refusals.isEmpty() && now - m_refusals.first() >= 60000)
        m_refusals.removeFirst();
    return int(m_refusals.size());
}

void LGRSyncServer::connectionAccepted(QTcpSocket* socket)
{
    if (!m_listening || m_state != WaitingForConnectionState || recentRefusals() < m_refusalsPerMinute) {
        m_refusingUnheard = false;
        return;
    }
    if (!m_refusingUnheard)
        QKLog(QStringLiteral("sync server refused %1 connections within a minute; it closes new ones unheard until "
                             "the minute has passed")
                  .arg(recentRefusals()));
    m_refusingUnheard = true;
    // Heard again once the refusal that keeps the count at the bound is a minute old.
    const qint64 left = std::max<qint64>(
        1, m_refusals.at(m_refusals.size() - m_refusalsPerMinute) + 60000 - m_clock.elapsed());
    // A peer of ours that is turned away says why and when to try again, instead of that it could not connect. The
    // connection closes once the peer closed its side (or after a moment): closed at once, the refusal could be cut
    // off, or the peer's opener meet a reset that takes the refusal with it. (Marked before the send, whose wait may
    // already deliver the opener.)
    if (m_closingUnheard.size() >= kRefusedConnectionsHeldAtMost) {
        m_server->disconnectSocket(socket);
        return;
    }
    m_closingUnheard.insert(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_closingUnheard.remove(socket); });
    QTimer::singleShot(2000, socket, [this, socket] {
        if (m_closingUnheard.remove(socket))
            m_server->disconnectSocket(socket);
    });
    m_server->sendData(
        LGRSyncFrame(LGRSyncMessageType::Refusal, archive({ { kRetryAfter, int((left + 999) / 1000) } })), socket,
        QVariant(), 1);
    if (m_delegate)
        m_delegate->syncServerIsTurningAwayConnections(this, left);
}

void LGRSyncServer::turnAway(QTcpSocket* socket, const QString& why, bool answer)
{
    const QString address = QKServer::peerAddressText(socket);
    if (answer)
        m_server->sendData(LGRSyncFrame(LGRSyncMessageType::Error), socket, QVariant(), 1);
    m_openers.remove(socket);
    m_server->disconnectSocket(socket);
    m_refusals.append(m_clock.elapsed());
    QKLog(QStringLiteral("sync server refused a connection from %1 (%2) and waits on; %3 refused in the last minute")
              .arg(address, why)
              .arg(recentRefusals()));
}

void LGRSyncServer::refuseConnection(const QString& why)
{
    // The error frame first (on the control connection when there is one, as a peer of ours listens there), so that
    // a peer of ours stops at once; then the peer's connections and control listener close, its steps are
    // cancelled, and the listener waits as it did before it came.
    const QPointer<QTcpSocket> sync = m_syncSocket, control = m_controlSocket;
    const QPointer<QTcpServer> listener = m_controlListenerSocket;
    // The peer is let go of before its connections close: a closing connection is reported at once, and that report
    // must not turn the same peer away (and count it) a second time.
    m_syncSocket = nullptr;
    m_controlSocket = nullptr;
    m_controlListenerSocket = nullptr;
    if (control)
        m_server->sendData(LGRSyncFrame(LGRSyncMessageType::Error), control, QVariant(), 1);
    m_server->disconnectSocket(control);
    m_server->disconnectSocket(listener);
    LWDelayedCalls::cancelAll(this);
    m_peerName.clear();
    if (sync)
        turnAway(sync, why, !control);
    enterState(WaitingForConnectionState);
}

void LGRSyncServer::fail(const QString& error, bool sendErrorFrame)
{
    if (refusesAlone()) {
        refuseConnection(error);
        return;
    }
    QKErrors::addErrorNamed(error);
    if (sendErrorFrame) {
        QTcpSocket* socket = m_controlSocket ? m_controlSocket.data() : m_syncSocket.data();
        if (socket)
            m_server->sendData(LGRSyncFrame(LGRSyncMessageType::Error), socket, QVariant(), 10);
    }
    if (m_delegate) {
        if (error == QLatin1String("syncServerWrongPasscode"))
            m_delegate->syncServerPasscodeDidNotMatch(this);
        else
            m_delegate->syncServerDidRefusePeer(this);
    }
    stop();
}

void LGRSyncServer::sendSyncCancel()
{
    if (m_controlSocket)
        m_server->sendData(LGRSyncFrame(LGRSyncMessageType::Cancel), m_controlSocket, QVariant(), 10);
    stop();
}

void LGRSyncServer::sendSyncError()
{
    if (m_controlSocket)
        m_server->sendData(LGRSyncFrame(LGRSyncMessageType::Error), m_controlSocket, QVariant(), 10);
    stop();
}

void LGRSyncServer::waitFor(int32_t state, int32_t type, void (LGRSyncServer::*process)(const LGRSyncMessage&))
{
    enterState(state);
    // The other side merges meanwhile, for as long as that takes; but once part of its frame is in (its first bytes
    // may come before this step), a peer that stops in the middle of it times out like in any other wait.
    if (state == WaitingForFinalDataState && !m_assembler->isAssembling())
        disarmTimeout();
    else
        armTimeout(m_waitTimeout);
    m_waitingType = type;
    m_waitingProcess = process;
    deliverQueued();
}

void LGRSyncServer::deliverQueued()
{
    if (!m_waitingProcess || m_receivedMessages.isEmpty())
        return;
    const LGRSyncMessage message = m_receivedMessages.takeFirst();
    const auto process = m_waitingProcess;
    m_waitingProcess = nullptr;
    if (!m_assembler->isAssembling())
        disarmTimeout();
    if (message.type != m_waitingType) {
        // A peer that sends out of turn is not waited for any longer: it ends the exchange (or, not yet proved, is
        // turned away).
        if (refusesAlone()) {
            refuseConnection(QStringLiteral("message %1 out of turn").arg(message.type));
            return;
        }
        QKErrors::addErrorNamedDetails(QStringLiteral("syncServerReceivedUnexpectedMessage"),
                                       QStringLiteral("Message:  %1").arg(message.type));
        if (m_delegate)
            m_delegate->syncServerDidReceiveUnexpectedMessage(this, message.type);
        fail(QStringLiteral("syncServerReceivedUnexpectedMessage"), true);
        return;
    }
    schedule("process", [this, process, message] { (this->*process)(message); });
}

std::optional<QVariantMap> LGRSyncServer::decode(const LGRSyncMessage& message)
{
    const std::optional<QVariant> root = LWKeyedArchiver::unarchiveObjectWithData(message.data);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

bool LGRSyncServer::sendFrame(int32_t state, int32_t type, const QByteArray& body, bool sealed)
{
    enterState(state);
    const QByteArray frame = sealed ? (m_sealer ? m_sealer->sealedFrame(type, body) : QByteArray())
                                    : LGRSyncFrame(type, body);
    const int32_t result = frame.isEmpty() ? QKServer::Error : m_server->sendData(frame, m_syncSocket);
    if (result == QKServer::Success)
        return true;
    if (refusesAlone()) {
        refuseConnection(QStringLiteral("message %1 could not be sent to it").arg(type));
        return false;
    }
    if (result != QKServer::StoppedByDelegate)
        QKErrors::addErrorNamedDetails(QStringLiteral("syncServerUnableToSendMessage"),
                                       QStringLiteral("Message Type:  %1").arg(type));
    if (m_delegate && m_state != IdleState)
        m_delegate->syncServerDidFailToSendMessage(this, type);
    return false;
}

void LGRSyncServer::sendFrameThenWait(int32_t state, int32_t type, const QByteArray& body, int32_t waitState,
                                      int32_t waitType, void (LGRSyncServer::*process)(const LGRSyncMessage&))
{
    if (!sendFrame(state, type, body, false))
        return;
    schedule("wait", [this, waitState, waitType, process] { waitFor(waitState, waitType, process); });
}

bool LGRSyncServer::sendFile(int32_t state, int32_t type, const QString& path)
{
    enterState(state);
    QFile file(path);
    const auto failed = [&](bool report) {
        if (report)
            QKErrors::addErrorNamedDetails(QStringLiteral("syncServerUnableToSendFile"),
                                           QStringLiteral("File:  %1").arg(path));
        if (m_delegate && m_state != IdleState)
            m_delegate->syncServerDidFailToSendMessage(this, type);
        if (m_state != IdleState)
            sendSyncError();
        return false;
    };
    // A file that cannot be read fails the send: an empty body would stand for an empty document.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || !m_sealer)
        return failed(true);
    const int64_t size = file.size();
    const int64_t bodyLength = LGRSyncRecords::sealedBodyLength(type, size);
    if (bodyLength > LGRSyncLimits::maximumFileLength)
        return failed(true);
    LGRSyncMessageHeader header;
    header.length = uint32_t(bodyLength + LGRSyncMessageHeader::size);
    header.type = type;
    int64_t sent = 0;
    bool first = true;
    while (first || sent < size) {
        const int64_t blockLength = std::min<int64_t>(
            first ? LGRSyncRecords::firstBlockLength(type) : LGRSyncRecords::laterBlockLength(type), size - sent);
        const QByteArray block = file.read(blockLength);
        if (block.size() != blockLength)
            return failed(true);
        QByteArray write = m_sealer->seal(header, block);
        if (write.isEmpty())
            return failed(true);
        if (first)
            write.prepend(header.encoded());
        const int32_t result = m_server->sendData(write, m_syncSocket);
        if (m_state == IdleState)
            return false; // stopped meanwhile: nothing more to say
        if (result != QKServer::Success)
            return failed(result != QKServer::StoppedByDelegate);
        sent += blockLength;
        first = false;
        if (m_delegate && size > 0
            && !m_delegate->syncServerShouldContinueInState(this, m_state, float(double(sent) / double(size))))
            return failed(false);
    }
    return true;
}

QByteArray LGRSyncServer::passcodeContext() const
{
    // Both sides bind the exchange to the protocol version. Not to a document identity: two different documents
    // may sync (each records the other in its synced documents), and each side only knows its own identity here.
    return QByteArrayLiteral("Ledgerwick sync 2\n");
}

bool LGRSyncServer::startSealing(bool initiating)
{
    const LGRSyncRecords::DirectionKeys keys = LGRSyncRecords::deriveKeys(m_spake->sharedKey());
    m_spake.reset();
    if (keys.initiatingToListening.isEmpty() || keys.listeningToInitiating.isEmpty())
        return false;
    m_sealer = std::make_unique<LGRSyncSealer>(initiating ? keys.initiatingToListening : keys.listeningToInitiating);
    m_opener = std::make_unique<LGRSyncOpener>(initiating ? keys.listeningToInitiating : keys.initiatingToListening);
    return true;
}

// Initiating peer: 500 carries this side's share of the passcode exchange.
void LGRSyncServer::sendSyncPermissionRequest()
{
    m_spake = std::make_unique<LGRSpake2>(LGRSpake2::Role::A, "initiating", "listening", passcodeContext());
    if (!LGRSyncPasscode::isWellFormed(m_passcode) || !m_spake->startWithPasscode(m_passcode)) {
        enterState(SendingSyncPermissionRequestState);
        fail(QStringLiteral("syncServerWrongPasscode"), true);
        return;
    }
    QKLog(QStringLiteral("sending sync permission request"));
    sendFrameThenWait(SendingSyncPermissionRequestState, LGRSyncMessageType::SyncPermissionRequest,
                      archive({{kName, m_publishedName}, {kShare, m_spake->share()}}), WaitingForSyncPermissionState,
                      LGRSyncMessageType::SyncPermission, &LGRSyncServer::processSyncPermission);
}

// Listening peer: answers with its own share and its confirmation; nothing of the document moves yet.
void LGRSyncServer::processSyncPermissionRequest(const LGRSyncMessage& message)
{
    enterState(ProcessingSyncPermissionRequestState);
    const std::optional<QVariantMap> body = decode(message);
    m_spake = std::make_unique<LGRSpake2>(LGRSpake2::Role::B, "initiating", "listening", passcodeContext());
    if (!body || !LGRSyncPasscode::isWellFormed(m_passcode) || !m_spake->startWithPasscode(m_passcode)
        || !m_spake->finish(body->value(kShare).toByteArray())) {
        fail(QStringLiteral("syncServerReceivedMalformedMessage"), true);
        return;
    }
    m_peerName = body->value(kName).toString();
    schedule("sendSyncPermission", [this] { sendSyncPermission(); });
}

void LGRSyncServer::sendSyncPermission()
{
    sendFrameThenWait(SendingSyncPermissionState, LGRSyncMessageType::SyncPermission,
                      archive({{QStringLiteral("sync permission"), QStringLiteral("yeah, sure")},
                               {kShare, m_spake->share()},
                               {kConfirmation, m_spake->confirmation()}}),
                      WaitingForActualDataRequestState, LGRSyncMessageType::ActualDataRequest,
                      &LGRSyncServer::processActualDataRequest);
}

// Initiating peer: checks the listening peer's confirmation before it says anything more.
void LGRSyncServer::processSyncPermission(const LGRSyncMessage& message)
{
    enterState(ProcessingSyncPermissionState);
    const std::optional<QVariantMap> body = decode(message);
    if (!body || !m_spake->finish(body->value(kShare).toByteArray())) {
        fail(QStringLiteral("syncServerReceivedMalformedMessage"), true);
        return;
    }
    if (!m_spake->verifyPeerConfirmation(body->value(kConfirmation).toByteArray())) {
        fail(QStringLiteral("syncServerWrongPasscode"), true);
        return;
    }
    const QByteArray confirmation = m_spake->confirmation();
    if (!startSealing(true)) {
        fail(QStringLiteral("syncServerUnableToSendMessage"), true);
        return;
    }
    schedule("sendActualDataRequest", [this, confirmation] {
        sendFrameThenWait(SendingActualDataRequestState, LGRSyncMessageType::ActualDataRequest,
                          archive({{kConfirmation, confirmation}}), WaitingForActualDataState,
                          LGRSyncMessageType::ActualData, &LGRSyncServer::processActualData);
    });
}

// Listening peer: no byte of its document leaves before the initiating peer's confirmation passed.
void LGRSyncServer::processActualDataRequest(const LGRSyncMessage& message)
{
    enterState(PreparingActualDataState);
    const std::optional<QVariantMap> body = decode(message);
    if (!body) {
        fail(QStringLiteral("syncServerReceivedMalformedMessage"), true);
        return;
    }
    if (!m_spake->verifyPeerConfirmation(body->value(kConfirmation).toByteArray())) {
        fail(QStringLiteral("syncServerWrongPasscode"), true);
        return;
    }
    if (!startSealing(false)) {
        fail(QStringLiteral("syncServerUnableToSendMessage"), true);
        return;
    }
    // Only now is this the other computer of the exchange: the delegate hears of it, and every failure from here on
    // ends the exchange.
    m_peerProved = true;
    if (m_delegate) {
        m_delegate->syncServerDidReceiveConnection(this);
        m_delegate->syncServerDidStartSyncing(this);
    }
    QVariantMap request = *body;
    request.remove(kConfirmation);
    m_sendFilePath = m_documentController ? m_documentController->processActualDataRequestDictionary(request)
                                          : QString();
    sendActualData();
}

void LGRSyncServer::sendActualData()
{
    if (!sendFile(SendingActualDataState, LGRSyncMessageType::ActualData, m_sendFilePath))
        return;
    schedule("waitForFinalData", [this] {
        waitFor(WaitingForFinalDataState, LGRSyncMessageType::FinalData, &LGRSyncServer::processFinalData);
    });
}

void LGRSyncServer::processActualData(const LGRSyncMessage& message)
{
    enterState(ProcessingActualDataState);
    if (m_delegate)
        m_delegate->syncServerDidReceiveActualDataDatabase(this, message.filePath);
}

bool LGRSyncServer::sendFinalData(const QString& path)
{
    if (m_state != ProcessingActualDataState)
        return false;
    m_sendFilePath = path;
    enterState(PreparingFinalDataState);
    QKLog(QStringLiteral("prepared final data"));
    if (!sendFile(SendingFinalDataState, LGRSyncMessageType::FinalData, path))
        return false;
    schedule("waitForSyncSuccess", [this] {
        waitFor(WaitingForSyncSuccessState, LGRSyncMessageType::SyncSuccess, &LGRSyncServer::processSyncSuccess);
    });
    return true;
}

void LGRSyncServer::processFinalData(const LGRSyncMessage& message)
{
    enterState(ProcessingFinalDataState);
    const bool accepted = m_delegate && m_delegate->syncServerDidReceiveFinalDataDatabase(this, message.filePath);
    if (!accepted) {
        // The other side would otherwise wait for an answer that never comes, and this side for nothing at all: its
        // delegate hears that the exchange is over (the reasons are among the collected errors).
        sendSyncError();
        if (m_delegate)
            m_delegate->syncServerDidRefusePeer(this);
        return;
    }
    schedule("sendSyncSuccess", [this] { sendSyncSuccess(); });
}

void LGRSyncServer::sendSyncSuccess()
{
    if (!sendFrame(SendingSyncSuccessState, LGRSyncMessageType::SyncSuccess,
                   archive({{QStringLiteral("sync success state"), QStringLiteral("Sync HO!")}}), true))
        return;
    if (m_delegate)
        m_delegate->syncServerDidFinishSyncing(this);
    reset();
    m_passcode.clear();
    QKLog(QStringLiteral("sent sync success"));
}

void LGRSyncServer::processSyncSuccess(const LGRSyncMessage& message)
{
    enterState(ProcessingSyncSuccessState);
    if (!decode(message)) {
        fail(QStringLiteral("syncServerReceivedMalformedMessage"), true);
        return;
    }
    QKLog(QStringLiteral("received sync success"));
    reset();
    m_passcode.clear();
    if (m_delegate)
        m_delegate->syncServerDidFinishSyncing(this);
}
