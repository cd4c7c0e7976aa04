#pragma once

#include "sync/LGRSyncDiscovery.h"
#include "sync/LGRSyncReload.h"
#include "sync/LGRSyncServer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class LGRAccountsDocument;

// What the device browser answers: connect to a chosen computer, or another computer connected to this one.
struct LGRSyncBrowseResult {
    enum Kind { ConnectToDevice = 1, DeviceConnected = 2 };
    Kind result = DeviceConnected;
    QString host; // a dotted IPv4 address
    int32_t port = 0;
    QString name; // the other computer's published name
    QString passcode; // what the user typed, read from the other computer's screen
};

// One local-network sync of the open document, without any window: the register window's side of the exchange.
// It saves the document and closes its connection, holds the save/sync gate from the start until the reload, draws
// this sync's passcode, runs the sync peer, and on the peer's messages merges (initiating side) or installs the
// merged data (listening side) through LGRSyncDataSteps; whatever happens, the sync ends with the document reloaded
// in place from its working copy.
//
// The windows (device browser, passcode sheet, progress window) plug in through the hooks; a helper program drives
// it with none.
class LGRSyncSession : public QObject, public LGRSyncServerDelegate, public LGRSyncDocumentController {
    Q_OBJECT
public:
    struct Hooks {
        // The document's synchronous save; none treats the working copy as what is to sync (tools, tests).
        std::function<bool()> saveDocument;
        // The application ignores requests to open files while set.
        std::function<void(bool)> setPeerToPeerSyncing;
        // The device window, modal: none when the user cancelled.
        std::function<std::optional<LGRSyncBrowseResult>(const QString& shownPasscode)> browse;
        // The collected errors are to be shown (the error window by default).
        std::function<void()> showErrors;
        // Every state the peer enters, with the part of a transfer done (0..1, or -1).
        std::function<void(int32_t state, float progress)> progress;
        // Another computer connected while the device window is up: the window closes, this computer listens.
        std::function<void()> connectionReceived;
        // Too many attempts to connect failed within a minute: for this many milliseconds more every computer that
        // connects is turned away, the right one too.
        std::function<void(int64_t milliseconds)> turningAwayConnections;
        // The other computer cancelled (true) or failed (false); the sync then ends as failed.
        std::function<void(bool canceled)> otherComputerStopped;
        // The sync is over and the document reloaded; true when both documents hold the merged data.
        std::function<void(bool succeeded)> finished;
        LGRSyncReload::Hooks reload;
    };

    LGRSyncSession(LGRAccountsDocument& document, LGRSyncServer* peer, QObject* parent = nullptr);
    ~LGRSyncSession() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    Hooks& hooks() { return m_hooks; }
    LGRSyncServer* peer() const { return m_peer; }
    LGRAccountsDocument& document() const { return m_document; }

    // The register window's Sync command: start(), the device window, then connecting to the chosen computer or
    // waiting for the one that connected. false when saving or connecting failed (the errors were shown).
    bool sync();

    // Saves, closes the document's connection, raises the gate, draws the passcode and starts the peer listening.
    // false (nothing changed, errors shown) when the save failed or the peer cannot listen.
    bool start();
    // The passcode this computer shows for this sync (empty before start()).
    QString passcode() const { return m_passcode; }
    // Initiating side: connects to the chosen computer with the passcode its screen shows.
    bool connectToPeer(const QString& host, int32_t port, const QString& peerName, const QString& typedPasscode);
    // The user cancels: the other computer hears it, and this one reloads.
    void cancel();

    // The sync service of this computer, published from start() until a computer is chosen or connected, so that
    // other computers find it. Publishing needs the discovery daemon; without one the sync still works by address.
    void setComputerName(const QString& name) { m_computerName = name; }
    const LGRServicePublication& publication() const { return m_publication; }
    void stopListeningForConnections() { m_publication.stop(); }
    void listenForConnections();

    bool isRunning() const { return m_running; }
    bool syncError() const { return m_syncError; }
    QString peerName() const { return m_peerName; }

    // The peer's questions and messages.
    QString processActualDataRequestDictionary(const QVariantMap& request) override;
    bool syncServerDidReceiveActualDataDatabase(LGRSyncServer*, const QString& path) override;
    bool syncServerDidReceiveFinalDataDatabase(LGRSyncServer*, const QString& path) override;
    bool syncServerShouldContinueInState(LGRSyncServer*, int32_t state, float progress) override;
    void syncServerEnteredState(LGRSyncServer*, int32_t state) override;
    void syncServerDidStartSyncing(LGRSyncServer*) override;
    void syncServerDidReceiveConnection(LGRSyncServer*) override;
    void syncServerDidFinishSyncing(LGRSyncServer*) override;
    void syncServerDidFailToConnect(LGRSyncServer*) override { end(false); }
    void syncServerDidFailToSendMessage(LGRSyncServer*, int32_t) override { end(false); }
    void syncServerDidReceiveUnexpectedMessage(LGRSyncServer*, int32_t) override { end(false); }
    void syncServerPasscodeDidNotMatch(LGRSyncServer*) override { end(false); }
    void syncServerDidRefusePeer(LGRSyncServer*) override { end(false); }
    void syncServerDidTimeOut(LGRSyncServer*, int32_t) override { end(false); }
    void syncServerIsTurningAwayConnections(LGRSyncServer*, int64_t milliseconds) override;
    void syncServerPeerDidCancel(LGRSyncServer*) override { otherComputerStopped(true); }
    void syncServerPeerDidErr(LGRSyncServer*) override { otherComputerStopped(false); }

private:
    void processActualData(const QString& path);
    void end(bool succeeded);
    void otherComputerStopped(bool canceled);
    void showErrors();

    LGRAccountsDocument& m_document;
    QPointer<LGRSyncServer> m_peer;
    Hooks m_hooks;
    QString m_passcode;
    QString m_workingCopyPath;
    QString m_peerName;
    QString m_computerName;
    LGRServicePublication m_publication;
    QByteArray m_ownCreator;
    bool m_running = false;
    bool m_holdsGate = false;
    bool m_syncError = false;
    bool m_workingCopyReplaced = false; // the model no longer matches the file
    bool m_exchangeShown = false; // this computer connected, or the one that connected proved the passcode
};
