// The document steps of a peer sync on real files: what the merged data must be before it may replace the listening
// computer's working copy, the other computer's copy of the merge, the reload of the open document afterwards, and
// the save/sync gate a sync holds meanwhile.

#include "MergeTestSupport.h"
#include "SyncNetworkTestSupport.h"

#include "platform/LWKeyedArchiver.h"

#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "sync/LGRSpake2.h"
#include "sync/LGRSyncDataSteps.h"
#include "sync/LGRSyncReload.h"
#include "sync/LGRSyncServer.h"
#include "sync/LGRSyncSession.h"
#include "sync/QKServer.h"

#include <QTcpSocket>

using mergetest::Doc;
using mergetest::MergeFixture;
using mergetest::fileBytes;

namespace {

// The documentID in the general row of the base file, which the copies made from it carry unless a
// test changes it. The steps are handed it as the identity the local data must have.
const QString kOwnID = QStringLiteral("0F5A1E2C-1111-2222-3333-444455556666");

// Each case changes a fresh copy of the base and offers it to the same working file. An accepted
// case leaves its data in that file, so a refused case is compared with the bytes read just before
// its own call, not with the base.
TEST_F(MergeFixture, FinalDataReplacesTheWorkingCopyOnlyWhenItIsStillThisDocument)
{
    const QString working = copyOfBase("working.db");
    struct Case {
        const char* name;
        // Runs after the marker account is added, so it spoils a file that would otherwise be
        // accepted.
        std::function<void(const QString& received)> spoil;
        bool accepted;
    };
    // The inner lambda keeps a copy of the pointer, which stays valid because the statements are
    // string literals. The temporary Doc is destroyed at the end of its statement, before the
    // install looks at the file.
    const auto sql = [](const char* statement) {
        return [statement](const QString& received) { Doc(received).exec(statement); };
    };
    const QList<Case> cases {
        { "the merged document", [](const QString&) { }, true },
        { "another document", sql("UPDATE general SET documentID='7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF'"), false },
        { "an older data version", sql("UPDATE general SET dataVersion=27"), false },
        { "a second general row", sql("INSERT INTO general SELECT * FROM general"), false },
        { "no general row", sql("DELETE FROM general"), false },
        { "this opening's creator lost", sql("DELETE FROM creators WHERE number=1"), false },
        { "not a database",
            [](const QString& received) {
                // ASSERT_TRUE leaves only this lambda, not the test, and needs it to return void.
                // The QFile goes out of scope at the end of the lambda, which flushes the bytes
                // before the install reads them.
                QFile file(received);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(QByteArray(8192, 'x'));
            },
            false },
        { "cut short",
            [](const QString& received) {
                // The front half survives, so the file still starts the way a database does
                // although its later pages are gone. A look at the beginning alone would not
                // refuse it.
                QFile file(received);
                ASSERT_TRUE(file.resize(file.size() / 2));
            },
            false },
        // Taken, without what the schema does not define; the table a view stood in for comes back empty.
        { "carrying a trigger, an endless view for a table and an index of its own",
            sql("CREATE TRIGGER wipe AFTER UPDATE ON general BEGIN DELETE FROM entries; END;"
                "DROP TABLE modifications; CREATE VIEW modifications AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL "
                "SELECT x + 1 FROM r) SELECT 'loop' AS clientID, x AS modifiedDate FROM r;"
                "CREATE INDEX mine ON entries(amount)"),
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors collect across cases. Without this, an error left by an earlier refusal would
        // satisfy the check for a reported error in a later one.
        QKErrors::removeAllErrors();
        const QString received = copyOfBase("received.db");
        // Account 900 is the marker: reading its name from the working copy later shows that the
        // content came from the received file.
        Doc(received).account(1, 900, "Merged", 30);
        c.spoil(received);
        const QByteArray before = fileBytes(working);
        // The last argument is the creator of this opening. It has number 1 in the base, which is
        // why deleting that creators row must lead to a refusal even though the documentID still
        // matches.
        EXPECT_EQ(LGRSyncDataSteps::installFinalData(received, working, kOwnID, mergetest::uuid(1)), c.accepted);
        if (c.accepted) {
            const Doc installed(working);
            EXPECT_EQ(installed.value("SELECT name FROM accounts WHERE number=900"), "Merged");
            // Only the index named mine is looked for, since the schema may have indexes of its
            // own. Triggers and views must be gone altogether, so the expected list is empty.
            EXPECT_EQ(installed.rows("SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('trigger','view') "
                                     "OR (type='index' AND name='mine')"),
                QStringList());
            EXPECT_EQ(installed.value("SELECT type FROM sqlite_master WHERE name='modifications'"), "table");
            // An accepted file is used up by the install, so callers must not rely on its path
            // afterwards.
            EXPECT_FALSE(QFile::exists(received));
        } else {
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole databases.
            EXPECT_TRUE(fileBytes(working) == before);
            EXPECT_TRUE(QKErrors::hasActualErrors());
        }
    }
}

// The merged file is rewritten in place into what the peer is to receive: the general row and the
// list of synced documents come from the peer's file, and this document is entered in that list.
TEST_F(MergeFixture, ThePeersCopyKeepsItsOwnGeneralRowAndListsThisDocumentOnce)
{
    const QString merged = copyOfBase("merged.db");
    const QString peer = copyOfBase("peer.db");
    {
        Doc p(peer);
        // Two columns are made to differ from the base, so a general row left over from the merged
        // file would show up in the comparison.
        p.exec("UPDATE general SET documentID='7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF',currency='EUR'");
        // The peer already synced with this document once, and with a third one.
        p.exec(QStringLiteral("INSERT INTO synceddocuments VALUES ('%1',20240101)").arg(kOwnID));
        p.exec("INSERT INTO synceddocuments VALUES ('11111111-THIRD',20230101)");
        // This entry names the peer itself. It must be gone afterwards, as the peer's list would
        // otherwise contain its own document.
        Doc(merged).exec("INSERT INTO synceddocuments VALUES ('7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF',20240101)");
    }
    const QStringList peerGeneral = Doc(peer).rows("SELECT * FROM general");
    ASSERT_TRUE(LGRSyncDataSteps::makePeerDatabase(merged, peer, kOwnID));
    const Doc m(merged);
    EXPECT_EQ(m.rows("SELECT * FROM general"), peerGeneral);
    // Three rows went in for two documents besides the peer, and two must come out. The typeof
    // column makes sure that the rewritten ID is stored as text and not as a blob, which would not
    // compare equal to a text ID in SQLite.
    EXPECT_EQ(m.rows("SELECT documentID,typeof(documentID) FROM synceddocuments ORDER BY 1"),
        QStringList({ kOwnID + "|text", "11111111-THIRD|text" }));
    // The row for this document existed with the date 20240101, so a changed date shows that it
    // was renewed and not merely kept.
    EXPECT_NE(m.value(QStringLiteral("SELECT syncedDate FROM synceddocuments WHERE documentID='%1'").arg(kOwnID)),
        "20240101");
}

// The step works with three files: it merges the peer's records into the working copy, leaves the
// peer's file as it is, and returns the path of a separate file for the peer. An empty path means
// failure.
TEST_F(MergeFixture, ThePeersDatabaseIsMergedIntoTheWorkingCopyAndNeverWrittenInPlace)
{
    const QString working = copyOfBase("working.db");
    const QString peer = copyOfBase("peer.db");
    Doc(peer).exec("UPDATE general SET documentID='7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF'");
    Doc(peer).account(1, 901, "From the peer", 30);
    // Read after both edits, so that a difference can come only from the merge.
    const QByteArray peerBytes = fileBytes(peer);
    const QString finalData = LGRSyncDataSteps::processActualData(working, peer, dir.path());
    ASSERT_FALSE(finalData.isEmpty());
    EXPECT_TRUE(fileBytes(peer) == peerBytes);
    EXPECT_EQ(Doc(working).value("SELECT name FROM accounts WHERE number=901"), "From the peer");
    EXPECT_EQ(Doc(finalData).value("SELECT documentID FROM general"), "7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF");
    // The peer had synced with no document before, so its list holds just the new entry for this
    // one.
    EXPECT_EQ(Doc(finalData).rows("SELECT documentID FROM synceddocuments"), QStringList({ kOwnID }));

    // A peer file that is no document: the working copy stays exactly as it was.
    const QByteArray before = fileBytes(working);
    QFile garbage(dir.filePath("garbage.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x7f'));
    // The write is buffered and the QFile stays in scope, so without closing it the step could
    // find an empty or partial file.
    garbage.close();
    QKErrors::removeAllErrors();
    EXPECT_TRUE(LGRSyncDataSteps::processActualData(working, garbage.fileName(), dir.path()).isEmpty());
    EXPECT_TRUE(fileBytes(working) == before);
    EXPECT_TRUE(QKErrors::hasActualErrors());
}

// The peer's file numbers its creators its own way (its second creator is not this document's second): the final
// data must hold exactly the merged records, yet keep the peer's own general row, with its selection and account
// order still naming the peer's records under the merged numbering, and pass the peer's own checks.
TEST_F(MergeFixture, ThePeersFinalDataKeepsItsIdentityAndSelectionWhileHoldingTheMergedRecords)
{
    // Creator numbers are local to a file, so an account is the same record in two files only when
    // its number is read through that file's creators table. The peer's account 1-200 becomes
    // 2-200 in the merged numbering, while 0-100 stays as it is because both files share creator
    // 0.
    const QString peerID = QStringLiteral("7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF");
    const QString working = copyOfBase("working.db");
    const QString peer = copyOfBase("peer.db");
    Doc(working).account(1, 300, "Made here", 30);
    {
        Doc p(peer);
        // Number 1 in the peer's file now stands for a different creator than number 1 in the
        // working copy. Copying numbers over unchanged would credit the peer's account to the
        // wrong creator.
        setCreators(p, { 0, 2 });
        p.account(1, 200, "Made there", 30);
        // The selection and the account order are written in the peer's own numbering, while the
        // creator column holds a UUID blob that renumbering must not touch.
        p.exec(QStringLiteral("UPDATE general SET documentID='%1',currency='EUR',creator=x'%2',"
                              "selectedAccountCreator=1,selectedAccountNumber=200,accountsOrder='%3,%4'")
                   .arg(peerID, QString::fromLatin1(mergetest::uuid(2).toHex()),
                       QKNSStringAdditions::stringFromUIID(LGRMakeIdee(1, 200)),
                       QKNSStringAdditions::stringFromUIID(LGRMakeIdee(0, 100))));
    }
    // Just the columns that must survive unchanged. The selection and the account order are left
    // out because their creator numbers are translated, and they are checked separately below.
    const QString generalColumns = QStringLiteral("documentID,currency,hex(creator),dataVersion");
    const QStringList peerGeneral = Doc(peer).rows("SELECT " + generalColumns + " FROM general");

    const QString finalData = LGRSyncDataSteps::processActualData(working, peer, dir.path());
    ASSERT_FALSE(finalData.isEmpty());
    const Doc merged(working), received(finalData);
    EXPECT_EQ(received.rows("SELECT name FROM accounts ORDER BY name"),
        QStringList({ "Checking", "Made here", "Made there" }));
    // Names alone could match with wrong numbers or amounts, so the data rows of both files are
    // compared as well, and then the creators tables that give their numbers a meaning.
    EXPECT_EQ(mergetest::dataRows(received), mergetest::dataRows(merged));
    EXPECT_EQ(received.rows("SELECT hex(creator),number FROM creators ORDER BY number"),
        merged.rows("SELECT hex(creator),number FROM creators ORDER BY number"));

    EXPECT_EQ(received.rows("SELECT " + generalColumns + " FROM general"), peerGeneral);
    EXPECT_EQ(received.rows("SELECT documentID FROM synceddocuments"), QStringList({ kOwnID }));
    // The peer's creator of "Made there" is the merged file's third.
    const QString madeThere = received.value("SELECT creator||'-'||number FROM accounts WHERE name='Made there'");
    // Compared with the number read from the accounts table, so the selection has to point at the
    // actual record. The literal 2-200 further down then pins the numbering itself.
    EXPECT_EQ(received.value("SELECT selectedAccountCreator||'-'||selectedAccountNumber FROM general"), madeThere);
    EXPECT_EQ(received.value("SELECT accountsOrder FROM general"),
        QKNSStringAdditions::stringFromUIID(LGRMakeIdee(2, 200)) + ","
            + QKNSStringAdditions::stringFromUIID(LGRMakeIdee(0, 100)));
    EXPECT_EQ(madeThere, "2-200");
    // This document's own general row stays this document's.
    EXPECT_EQ(merged.value("SELECT documentID FROM general"), kOwnID);

    // The peer takes it: its own identity, this program's data version, and its own creator still known.
    const QString peerWorking = copyOfBase("peer-working.db");
    // The file being replaced is a copy of the base and still carries this document's ID, yet the
    // install succeeds: the identity is judged by the ID passed in, not by the file it replaces.
    ASSERT_TRUE(LGRSyncDataSteps::installFinalData(finalData, peerWorking, peerID, mergetest::uuid(2)));
    EXPECT_EQ(mergetest::dataRows(Doc(peerWorking)), mergetest::dataRows(merged));
}

// The reload has to find the same accounts again although the merge has changed their numbers.
// Creators are therefore followed by UUID: savings is 1-200 before the reload and 2-200 after it.
TEST_F(MergeFixture, TheReloadKeepsThisOpeningsCreatorUnlockedAccountsAndTheCurrentAccount)
{
    const QString working = copyOfBase("working.db");
    {
        Doc d(working);
        d.account(1, 200, "Savings", 20);
        d.account(1, 300, "Cash", 20);
        for (const int n : { 200, 300 })
            d.exec(QStringLiteral("UPDATE accounts SET password=x'%1' WHERE number=%2")
                       .arg(QString::fromLatin1(LGRAccount::passwordDigestOfText("secret").toHex()))
                       .arg(n));
    }
    LGRAccountsDocument document;
    document.setDatabasePath(working);
    // The chain stops at the first step that fails, and the accounts are loaded last, once the
    // document's ID and its idee generator are set up.
    ASSERT_TRUE(document.documentID_Load() && document.initIdeeGenerator() && document.loadAccountsData());
    // The UUID is remembered instead of the number, because the number is about to shift while the
    // creator must remain the same.
    const std::optional<QKUUIDBytes> ownCreator
        = document.creatorsController().creatorAtIndex(document.ideeGenerator().creator());
    ASSERT_TRUE(ownCreator);
    const UIID savings = LGRMakeIdee(1, 200), cash = LGRMakeIdee(1, 300);
    for (const UIID& idee : { savings, cash })
        ASSERT_TRUE(document.accountWithIdee(idee)->authenticate(QStringLiteral("secret")));
    // The current account, both filters and the unlocked accounts are set before the database
    // closes, so what is found after the reload has been carried across it.
    document.setCurrentAccountIdee(savings);
    document.accountWithIdee(savings)->setEntryFilterType(3);
    document.accountWithIdee(savings)->setEntryFilterData(QStringLiteral("rent"));
    document.allAccountsFilterData = QStringLiteral("all of it");
    // The test edits the file through a connection of its own, so the document has to let go of it
    // first.
    ASSERT_TRUE(document.closeDatabase());

    // What a merge may do underneath: put another computer's creator first (renumbering every creator by one) and
    // change one account's password there.
    {
        Doc d(working);
        d.exec("UPDATE creators SET number=number+1");
        d.exec("INSERT INTO creators (creator,number) VALUES (x'00112233445566778899AABBCCDDEEFF',0)");
        // The records follow their creators, so 1-200 becomes 2-200. Rows whose creator is
        // 2147483647 keep it, since one more would leave the signed 32-bit range.
        for (const char* table : { "accounts", "entries" })
            d.exec(QStringLiteral("UPDATE %1 SET creator=creator+1 WHERE creator<2147483647").arg(table));
        d.exec(QStringLiteral("UPDATE accounts SET password=x'%1' WHERE number=300")
                   .arg(QString::fromLatin1(LGRAccount::passwordDigestOfText("changed").toHex())));
    }

    // Each false must be matched by a true, because the gate is a count and not a flag. While it
    // is above zero the reload refuses to start.
    document.setCanSaveOrSync(false);
    EXPECT_FALSE(LGRSyncReload::reopenDocumentInline(document)) << "the gate is closed";
    document.setCanSaveOrSync(true);
    std::shared_ptr<LGRAccount> selected;
    // The callback receives the account to be shown after the reload. It is an object of the
    // reloaded document, which is why its filter is checked through this pointer.
    ASSERT_TRUE(LGRSyncReload::reopenDocumentInline(
        document, { {}, [&](const std::shared_ptr<LGRAccount>& account) { selected = account; } }));
    EXPECT_EQ(document.canSaveOrSyncCount(), 0);
    EXPECT_EQ(document.openingState(), LGROpeningState::Open);
    // The generator must now use the shifted number of the same creator. With the old number, new
    // records would be credited to the creator that has taken its place.
    EXPECT_EQ(document.creatorsController().creatorAtIndex(document.ideeGenerator().creator()), ownCreator);
    const UIID savingsNow = LGRMakeIdee(2, 200), cashNow = LGRMakeIdee(2, 300);
    ASSERT_TRUE(selected);
    EXPECT_TRUE(LGREqualIdees(selected->idee(), savingsNow));
    EXPECT_TRUE(LGREqualIdees(document.currentAccountIdee(), savingsNow));
    // The stored digest of savings did not change, so it stays unlocked. Cash was unlocked with a
    // password that no longer fits and has to ask again.
    EXPECT_TRUE(document.accountWithIdee(savingsNow)->authenticated());
    EXPECT_FALSE(document.accountWithIdee(cashNow)->authenticated()) << "its password changed on the other computer";
    EXPECT_EQ(selected->entryFilterType(), 3);
    EXPECT_EQ(selected->entryFilterData(), "rent");
    EXPECT_EQ(document.allAccountsFilterData, "all of it");
    document.closeDatabase();
}

} // namespace

namespace {

// A document loaded from a working copy, with a sync peer on loopback and the session of one sync.
struct SyncingDocument {
    // The order of the members matters: the peer is built on the sockets, and the session on the
    // document and the peer. They are destroyed in reverse, so the session goes before what it
    // refers to.
    LGRAccountsDocument document;
    QKServer sockets;
    LGRSyncServer peer { &sockets };
    LGRSyncSession session { document, &peer };

    explicit SyncingDocument(const QString& working)
    {
        document.setDatabasePath(working);
        sockets.setListenAddress(QHostAddress(QStringLiteral("127.0.0.1")));
    }
    bool load() { return document.documentID_Load() && document.initIdeeGenerator() && document.loadAccountsData(); }
};

// The gate count is followed through three stages: 0 after a start whose save failed, 1 while the
// sync waits for a computer, and 0 again once it is cancelled.
TEST_F(MergeFixture, ASyncHoldsTheGateFromItsStartUntilTheDocumentIsReloaded)
{
    const QString working = copyOfBase("working.db");
    SyncingDocument syncing(working);
    ASSERT_TRUE(syncing.load());
    LGRAccountsDocument& document = syncing.document;
    LGRSyncServer& peer = syncing.peer;
    LGRSyncSession& session = syncing.session;
    bool saved = false, refusesSave = true;
    // Left empty until the finished hook is called, which tells a sync that has not ended from one
    // that ended in failure.
    std::optional<bool> finished;
    QList<bool> peerToPeer;
    LGRSyncSession::Hooks hooks;
    hooks.saveDocument = [&] {
        saved = true;
        return !refusesSave;
    };
    hooks.showErrors = [] { };
    hooks.setPeerToPeerSyncing = [&](bool on) { peerToPeer << on; };
    hooks.finished = [&](bool succeeded) { finished = succeeded; };
    session.setHooks(hooks);

    // A save that fails starts nothing.
    EXPECT_FALSE(session.start());
    EXPECT_TRUE(saved);
    // A refused start must not leave the gate closed, as nothing would come later to open it
    // again.
    EXPECT_EQ(document.canSaveOrSyncCount(), 0);
    EXPECT_TRUE(peerToPeer.isEmpty());

    refusesSave = false;
    ASSERT_TRUE(session.start());
    EXPECT_EQ(document.canSaveOrSyncCount(), 1);
    EXPECT_EQ(peer.state(), LGRSyncServer::WaitingForConnectionState);
    EXPECT_TRUE(LGRSyncPasscode::isWellFormed(session.passcode()));
    EXPECT_EQ(peerToPeer, QList<bool>({ true }));

    // Cancelled before any computer connected: the working copy never changed, so it is not even reloaded.
    const QByteArray before = fileBytes(working);
    // No events are processed between this call and the checks, so the session has to report its
    // end and release the gate before cancel returns.
    session.cancel();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
    EXPECT_EQ(document.canSaveOrSyncCount(), 0);
    EXPECT_EQ(peer.state(), LGRSyncServer::IdleState);
    // Exactly one on and one off: neither the failed start nor the cancel adds a further call.
    EXPECT_EQ(peerToPeer, QList<bool>({ true, false }));
    EXPECT_TRUE(session.passcode().isEmpty());
    EXPECT_TRUE(fileBytes(working) == before);
    document.closeDatabase();
}

// A stranger that connects to the listening computer and speaks the exchange up to a wrong proof changes nothing this
// computer shows: no progress, no connection, the sync still running and waiting.
TEST_F(MergeFixture, AStrangerTurnedAwayChangesNothingTheListeningComputerShows)
{
    // The stranger is played with bare sockets and hand-built frames, so each step up to the wrong
    // proof is under the test's control.
    SyncingDocument syncing(copyOfBase("working.db"));
    ASSERT_TRUE(syncing.load());
    QList<int32_t> shownStates;
    int connections = 0;
    std::optional<bool> finished;
    LGRSyncSession::Hooks hooks;
    hooks.showErrors = [] {};
    hooks.progress = [&](int32_t state, float) { shownStates << state; };
    hooks.connectionReceived = [&] { ++connections; };
    hooks.finished = [&](bool succeeded) { finished = succeeded; };
    syncing.session.setHooks(hooks);
    ASSERT_TRUE(syncing.session.start());
    // Starting may report progress of its own. Only what is shown after the stranger connects
    // counts.
    shownStates.clear();

    QTcpSocket sync, control;
    QByteArray fromSync, fromControl;
    QObject::connect(&sync, &QTcpSocket::readyRead, [&] { fromSync += sync.readAll(); });
    QObject::connect(&control, &QTcpSocket::readyRead, [&] { fromControl += control.readAll(); });
    // The length in the header includes its 8 bytes, so a body of 40 bytes is complete at 48. The
    // sizes must be equal, so the buffer may hold one frame only and is cleared before the next is
    // awaited.
    const auto frameIn = [&] {
        return fromSync.size() >= 8
            && fromSync.size() == int(LGRSyncMessageHeader::decode(fromSync.constData()).length);
    };
    sync.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(syncing.sockets.portNumber()));
    ASSERT_TRUE(sync.waitForConnected(3000));
    sync.write(LGRSyncServer::syncOpener);
    ASSERT_TRUE(synctest::waitFor(frameIn));
    // The first frame names the port for the second connection. The body starts after the 8-byte
    // header.
    const auto port = LWKeyedArchiver::unarchiveObjectWithData(fromSync.mid(8));
    ASSERT_TRUE(port);
    fromSync.clear();
    control.connectToHost(
        QHostAddress(QStringLiteral("127.0.0.1")), quint16(port->toMap().value(QStringLiteral("portNumber")).toInt()));
    ASSERT_TRUE(control.waitForConnected(3000));
    control.write(LGRSyncServer::controlOpener);
    ASSERT_TRUE(
        synctest::waitFor([&] { return syncing.peer.state() == LGRSyncServer::WaitingForSyncPermissionRequestState; }));
    LGRSpake2 guess(LGRSpake2::Role::A, "initiating", "listening", QByteArrayLiteral("Ledgerwick sync 2\n"));
    // The guess must be wrong whatever passcode the session drew: 00001 is used if the real one is
    // 00000, and 00000 otherwise.
    ASSERT_TRUE(guess.startWithPasscode(
        syncing.session.passcode() == QStringLiteral("00000") ? QStringLiteral("00001") : QStringLiteral("00000")));
    const QVariantMap request { { "name", "stranger" }, { "share", guess.share() } };
    sync.write(LGRSyncFrame(500, LWKeyedArchiver::archivedDataWithRootObject(request)));
    ASSERT_TRUE(synctest::waitFor(frameIn));
    const auto permission = LWKeyedArchiver::unarchiveObjectWithData(fromSync.mid(8));
    ASSERT_TRUE(permission);
    // Finishing succeeds even with the wrong passcode. The two sides merely arrive at different
    // keys, which shows only when the confirmation sent next is checked.
    ASSERT_TRUE(guess.finish(permission->toMap().value("share").toByteArray()));
    sync.write(LGRSyncFrame(
        600, LWKeyedArchiver::archivedDataWithRootObject(QVariantMap { { "confirmation", guess.confirmation() } })));
    // The listening computer hangs up on a wrong confirmation. Waiting for this makes sure that
    // the proof was judged before the state is examined.
    ASSERT_TRUE(synctest::waitFor([&] { return sync.state() == QAbstractSocket::UnconnectedState; }));

    EXPECT_EQ(syncing.peer.state(), LGRSyncServer::WaitingForConnectionState);
    EXPECT_EQ(shownStates, QList<int32_t>());
    EXPECT_EQ(connections, 0);
    EXPECT_TRUE(syncing.session.isRunning());
    EXPECT_FALSE(finished);
    EXPECT_TRUE(syncing.session.peerName().isEmpty());
    EXPECT_EQ(syncing.document.canSaveOrSyncCount(), 1) << "the document stays set aside for the sync";
    syncing.session.cancel();
    syncing.document.closeDatabase();
}


// The other computer's merged data is refused here (it is not this document any more). The listening computer's sync
// ends at once: the person reads why, the document is reloaded as it was and may be saved again, and the other
// computer hears that it failed instead of waiting for an answer.
TEST_F(MergeFixture, MergedDataThisComputerRefusesEndsItsSyncWithAWord)
{
    // Both computers run in this process and share one event loop. The exchange itself succeeds,
    // so the refusal can come only from the final data.
    const QString working = copyOfBase("working.db");
    SyncingDocument syncing(working);
    ASSERT_TRUE(syncing.load());
    std::optional<bool> finished;
    QStringList shown;
    LGRSyncSession::Hooks hooks;
    hooks.showErrors = [&] {
        // The titles are copied while the errors are being shown, so the check at the end does not
        // depend on their still being listed then.
        for (const auto& error : QKErrors::actualErrors())
            shown << error->title();
    };
    hooks.finished = [&](bool succeeded) { finished = succeeded; };
    syncing.session.setHooks(hooks);
    // No save hook is set in this test, and the sync starts without one.
    ASSERT_TRUE(syncing.session.start());
    const QByteArray before = fileBytes(working);

    // The other computer sends back what it received with another document's identity.
    struct Other : LGRSyncServerDelegate {
        QKServer sockets;
        LGRSyncServer peer { &sockets };
        QString merged;
        bool erred = false;
        // Called when the listening computer's data has arrived. The change is made to a copy
        // beside it, and sending that copy answers in place of a real merge.
        bool syncServerDidReceiveActualDataDatabase(LGRSyncServer* server, const QString& path) override
        {
            merged = path + QStringLiteral(".merged");
            QFile::copy(path, merged);
            Doc(merged).exec("UPDATE general SET documentID='7C2D9B10-AAAA-BBBB-CCCC-DDDDEEEEFFFF'");
            return server->sendFinalData(merged);
        }
        void syncServerPeerDidErr(LGRSyncServer*) override { erred = true; }
    } other;
    other.sockets.setListenAddress(QHostAddress(QStringLiteral("127.0.0.1")));
    other.peer.setDelegate(&other);
    // The same passcode on both sides lets the proof pass, so the sync gets as far as the data.
    other.peer.setPasscode(syncing.session.passcode());
    ASSERT_TRUE(other.peer.connectToAddress(QStringLiteral("127.0.0.1"), syncing.sockets.portNumber()));

    // Both ends are awaited because they learn of the failure at different moments. Stopping at
    // the first would make the check of the other depend on timing.
    ASSERT_TRUE(synctest::waitFor([&] { return finished.has_value() && other.erred; }))
        << "the listening computer's sync never ended";
    EXPECT_FALSE(*finished);
    EXPECT_FALSE(syncing.session.isRunning());
    EXPECT_EQ(syncing.document.canSaveOrSyncCount(), 0) << "saving is no longer held up";
    EXPECT_TRUE(shown.contains(QStringLiteral("The synced data cannot be used."))) << shown.join('|').toStdString();
    EXPECT_TRUE(fileBytes(working) == before) << "the working copy kept what it had";
    EXPECT_EQ(syncing.peer.state(), LGRSyncServer::IdleState);
    syncing.document.closeDatabase();
}

} // namespace
