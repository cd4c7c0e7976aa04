#pragma once

#include "sync/LGRSyncFrames.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QKServer;
class LGRSpake2;
class LGRSyncSealer;
class LGRSyncOpener;
class LGRSyncServer;

// What the sync peer tells the register window. Every message is optional.
class LGRSyncServerDelegate {
public:
    virtual ~LGRSyncServerDelegate() = default;
    virtual void syncServerEnteredState(LGRSyncServer*, int32_t) { }
    virtual void syncServerIsConnecting(LGRSyncServer*) { }
    virtual void syncServerDidConnect(LGRSyncServer*) { }
    virtual void syncServerDidFailToConnect(LGRSyncServer*) { }
    // Listening peer: the other computer connected and proved the passcode of this sync.
    virtual void syncServerDidReceiveConnection(LGRSyncServer*) { }
    virtual void syncServerDidStartSyncing(LGRSyncServer*) { }
    virtual void syncServerDidReceiveMessage(LGRSyncServer*, const LGRSyncMessage&) { }
    virtual void syncServerDidFailToSendMessage(LGRSyncServer*, int32_t) { }
    virtual void syncServerDidReceiveUnexpectedMessage(LGRSyncServer*, int32_t) { }
    // This side typed the wrong passcode, or the proved peer's later proof failed; the exchange is over. (A
    // listening peer turns away a connection that fails the passcode or breaks the protocol before it proved the
    // passcode without a word to the delegate, and waits on.)
    virtual void syncServerPasscodeDidNotMatch(LGRSyncServer*) { }
    // The exchange under way ended here because of what the other computer sent: a message that breaks the protocol
    // (malformed frame, out of turn), or merged data this side refused. The peer has stopped; the reasons are among
    // the collected errors.
    virtual void syncServerDidRefusePeer(LGRSyncServer*) { }
    // The initiating peer's received copy of the listening peer's database; answer true when it goes on (it then
    // calls sendFinalData()).
    virtual bool syncServerDidReceiveActualDataDatabase(LGRSyncServer*, const QString&) { return false; }
    // The listening peer's received merged database; true to acknowledge it (after installing it).
    virtual bool syncServerDidReceiveFinalDataDatabase(LGRSyncServer*, const QString&) { return false; }
    virtual bool syncServerShouldContinueInState(LGRSyncServer*, int32_t, float) { return true; }
    virtual void syncServerDidTimeOut(LGRSyncServer*, int32_t) { }
    // Listening peer: too many connections were turned away within a minute, so it turns new ones away unheard (with
    // the refusal frame) for this many milliseconds more; told at each one it turns away.
    virtual void syncServerIsTurningAwayConnections(LGRSyncServer*, int64_t) { }
    virtual void syncServerPeerDidCancel(LGRSyncServer*) { }
    virtual void syncServerPeerDidErr(LGRSyncServer*) { }
    virtual void syncServerDidFinishSyncing(LGRSyncServer*) { }
};

// The listening peer's source of the database file it sends.
class LGRSyncDocumentController {
public:
    virtual ~LGRSyncDocumentController() = default;
    virtual QString processActualDataRequestDictionary(const QVariantMap& request) = 0;
};

// The local-network sync peer: accepts (listening peer) or opens (initiating peer) the sync and control connections
// of one exchange, proves the passcode of this sync with the other side before any document moves, then sends and
// receives the database files sealed, step by step. Everything runs on the thread's event loop.
//
// Anyone on the network can reach the listening peer's port. Until a connection proved the passcode, whatever it
// does wrong (a wrong opener, a malformed or untimely frame, a wrong proof, silence, a stop frame) turns that
// connection alone away with the error frame, logged, and the listener waits on for the right peer; refusals are
// bounded per minute (setRefusalsPerMinute).
class LGRSyncServer : public QObject {
    Q_OBJECT
public:
    enum State : int32_t {
        IdleState = -1,
        WaitingForConnectionState = 0,
        ConnectingState = 1,
        WaitingForControlConnectionState = 2,
        ConnectedState = 5,
        WaitingForSyncPermissionRequestState = 9,
        SendingSyncPermissionRequestState = 10,
        ProcessingSyncPermissionRequestState = 30,
        WaitingForSyncPermissionState = 40,
        SendingSyncPermissionState = 50,
        ProcessingSyncPermissionState = 60,
        WaitingForActualDataRequestState = 150,
        SendingActualDataRequestState = 160,
        WaitingForActualDataState = 180,
        PreparingActualDataState = 190,
        SendingActualDataState = 200,
        ProcessingActualDataState = 220,
        WaitingForFinalDataState = 230,
        PreparingFinalDataState = 240,
        SendingFinalDataState = 250,
        ProcessingFinalDataState = 270,
        WaitingForSyncSuccessState = 280,
        SendingSyncSuccessState = 290,
        ProcessingSyncSuccessState = 300,
    };
    static QString nameOfState(int32_t state);
    // The local time, in whole minutes, by which a peer that turns connections away for so many milliseconds more
    // hears them again.
    static QString timeWhenHeardAgain(int64_t milliseconds);

    static LGRSyncServer* sharedSyncServer();
    // A peer on its own socket server (tests run two in one process); the shared peer uses the shared server.
    explicit LGRSyncServer(QKServer* server = nullptr, QObject* parent = nullptr);
    ~LGRSyncServer() override;

    void setDelegate(LGRSyncServerDelegate* delegate) { m_delegate = delegate; }
    LGRSyncServerDelegate* delegate() const { return m_delegate; }
    void setDocumentController(LGRSyncDocumentController* controller) { m_documentController = controller; }

    // The service record published for browsers: "dataVersion", "syncVersion" ("2"), "documentID", "appName". The
    // passcode is never part of it.
    const QVariantMap& TXTRecordDictionary() const { return m_txtRecord; }
    void setAppName(const QString& name);
    void setDocumentID(const QString& documentID);
    void setDataVersion(int32_t version);
    QString documentID() const;
    // The passcode of this sync: on the listening peer the one it shows, on the initiating peer the one its user
    // typed. Held in memory only, for one exchange.
    void setPasscode(const QString& passcode);

    void setPublishedName(const QString& name) { m_publishedName = name; }
    QString publishedName() const { return m_publishedName; }
    QString peerName() const { return m_peerName; }

    // Time-outs, settable for tests: connection set-up (10 s) and each wait (60 s).
    void setTimeouts(int connectMilliseconds, int waitMilliseconds);
    // The listening peer turns away a connection that breaks the protocol or fails the passcode before it proved the
    // passcode, and waits on for the right one; beyond this many refusals within a minute further connections are
    // closed unheard until the minute has passed (5; settable for tests), each after the refusal frame with the
    // seconds left ({"retryAfter": n}), so that a peer of ours says why it was turned away and when to try again.
    void setRefusalsPerMinute(int refusals) { m_refusalsPerMinute = refusals; }
    // Whether the time-out is running (tests drive the order of steps and look).
    bool timeoutIsArmed() const;
    // Hands every scheduled step to the runner instead of running it after its delay, so that tests decide the order
    // in which steps and arriving bytes meet. None: the usual delay.
    void setStepRunnerForTesting(std::function<void(const QString& name, std::function<void()> step)> runner)
    {
        m_stepRunner = std::move(runner);
    }

    QKServer* server() const { return m_server; }
    int32_t state() const { return m_state; }
    QTcpSocket* syncSocket() const { return m_syncSocket; }
    QTcpSocket* controlSocket() const { return m_controlSocket; }

    // Opens the listening socket and waits for a connection (state 0). 0, or -1 when it cannot listen.
    int32_t run();
    void listenForConnections();
    void stop();
    void reset();

    // The initiating peer's set-up: connects the sync connection to host:port, then the control connection to the
    // port the listening peer names. True when the sync connection is up (the rest follows from the event loop).
    bool connectToAddress(const QString& host, int32_t port);

    // The initiating peer sends the merged database after it processed the received one.
    bool sendFinalData(const QString& path);

    // The user cancels: the cancel frame goes on the control connection, and the peer stops.
    void sendSyncCancel();
    void sendSyncError();

    static const QByteArray syncOpener;
    static const QByteArray controlOpener;

private:
    class Delegate;
    friend class Delegate;

    void enterState(int32_t state);
    void schedule(const char* name, std::function<void()> step);
    void armTimeout(int milliseconds);
    void disarmTimeout();
    void timedOut();

    void receive(const QByteArray& data, QTcpSocket* socket, const QString& address);
    bool takeOpener(QTcpSocket* socket, const QByteArray& data, const QString& address);
    void receiveOnSyncConnection(const QByteArray& data);
    void receiveOnControlConnection(const QByteArray& data);
    void connectionAccepted(QTcpSocket* socket);
    // Whether a failure now ends the exchange, or only turns away a peer that has not proved the passcode.
    bool refusesAlone() const;
    // Closes one connection of a peer that has not proved the passcode, after the error frame when `answer`.
    void turnAway(QTcpSocket* socket, const QString& why, bool answer = true);
    void refuseConnection(const QString& why);
    int recentRefusals();
    void fail(const QString& error, bool sendErrorFrame);
    bool sendControlListenerSocketPort();
    void controlPortReceived(const LGRSyncMessage& message);
    // Initiating peer: the other computer answered the connection with its refusal frame.
    void turnedAway(const LGRSyncMessage& message);
    // Connects and sends the opener inside the scope "syncConnecting"; on failure collects the error, tells the
    // delegate and stops. `connected` runs once the connection is up, before the opener goes out.
    QTcpSocket* openConnection(const QString& host, int32_t port, const QByteArray& opener,
                               const std::function<void(QTcpSocket*)>& connected);

    void waitFor(int32_t state, int32_t type, void (LGRSyncServer::*process)(const LGRSyncMessage&));
    void deliverQueued();
    bool sendFrame(int32_t state, int32_t type, const QByteArray& body, bool sealed);
    // Sends an unsealed frame and, when it went out, waits for the answer in the next step.
    void sendFrameThenWait(int32_t state, int32_t type, const QByteArray& body, int32_t waitState, int32_t waitType,
                           void (LGRSyncServer::*process)(const LGRSyncMessage&));
    bool sendFile(int32_t state, int32_t type, const QString& path);
    std::optional<QVariantMap> decode(const LGRSyncMessage& message);

    void sendSyncPermissionRequest();
    void processSyncPermissionRequest(const LGRSyncMessage& message);
    void sendSyncPermission();
    void processSyncPermission(const LGRSyncMessage& message);
    void sendActualDataRequest();
    void processActualDataRequest(const LGRSyncMessage& message);
    void sendActualData();
    void processActualData(const LGRSyncMessage& message);
    void processFinalData(const LGRSyncMessage& message);
    void sendSyncSuccess();
    void processSyncSuccess(const LGRSyncMessage& message);
    bool startSealing(bool initiating);
    QByteArray passcodeContext() const;

    QKServer* m_server;
    std::unique_ptr<Delegate> m_serverDelegate;
    int32_t m_state = WaitingForConnectionState;
    LGRSyncServerDelegate* m_delegate = nullptr;
    LGRSyncDocumentController* m_documentController = nullptr;
    QVariantMap m_txtRecord;
    QString m_passcode;
    QList<LGRSyncMessage> m_receivedMessages;
    std::unique_ptr<LGRSyncFrameAssembler> m_assembler;
    std::unique_ptr<LGRSpake2> m_spake;
    std::unique_ptr<LGRSyncSealer> m_sealer;
    std::unique_ptr<LGRSyncOpener> m_opener;
    QHash<QTcpSocket*, QByteArray> m_openers; // opener bytes of connections not yet taken
    QTimer* m_timeoutTimer;
    int m_connectTimeout = 10000;
    int m_waitTimeout = 60000;
    QString m_sendFilePath;
    QPointer<QTcpSocket> m_syncSocket;
    QPointer<QTcpSocket> m_controlSocket;
    QPointer<QTcpServer> m_controlListenerSocket;
    QString m_syncAddress; // the other peer's address, which the control connection must come from too
    int32_t m_waitingType = 0;
    void (LGRSyncServer::*m_waitingProcess)(const LGRSyncMessage&) = nullptr;
    QString m_publishedName;
    QString m_peerName;
    bool m_listening = false; // this peer waits for the other computer
    bool m_peerProved = false; // the other computer proved the passcode of this exchange
    int m_refusalsPerMinute = 5;
    QList<qint64> m_refusals; // when connections were turned away (milliseconds of m_clock)
    QElapsedTimer m_clock;
    bool m_refusingUnheard = false;
    QSet<QTcpSocket*> m_closingUnheard; // turned away unheard, closed once their first bytes are in
    std::function<void(const QString& name, std::function<void()> step)> m_stepRunner;
};
