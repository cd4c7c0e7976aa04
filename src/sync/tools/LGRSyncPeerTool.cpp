// Plays one computer of a local-network sync without any window, on a document database named on the command line:
//   lw_sync_peer --document <file> --listen
//       listens on 127.0.0.1, prints "port <n>" and "passcode <digits>" (what the real window shows), and waits;
//   lw_sync_peer --document <file> --connect <host>:<port> --passcode <digits>
//       connects and syncs.
// Options: --timeout <ms> (each wait; default 60000), --name <published name>, --wait (the connecting side prints
// "ready" once the document is set aside for the sync, and connects only after a line on its standard input).
// It prints "synced" the moment the exchange is over (before the document is reloaded), "peak-kb <n>" (the process's
// peak resident memory) when it is ready and again when it ends. When the sync is over it prints "finished ok" or
// "finished failed", and exits with 0 only after a sync that
// succeeded and a reload that loaded.

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "sync/LGRSyncServer.h"
#include "sync/LGRSyncServices.h"
#include "sync/LGRSyncSession.h"
#include "sync/QKServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The process's peak resident memory so far, in KiB (0 when the system does not say).
qint64 peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerwick"));
    QCommandLineParser parser;
    const QCommandLineOption document(QStringLiteral("document"), QStringLiteral("database"), QStringLiteral("file"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("wait for the other computer"));
    const QCommandLineOption connect(QStringLiteral("connect"), QStringLiteral("computer"), QStringLiteral("host:port"));
    const QCommandLineOption passcode(QStringLiteral("passcode"), QStringLiteral("passcode"), QStringLiteral("digits"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("wait"), QStringLiteral("ms"),
        QStringLiteral("60000"));
    const QCommandLineOption name(
        QStringLiteral("name"), QStringLiteral("published name"), QStringLiteral("name"), QStringLiteral("peer"));
    const QCommandLineOption waitForGo(QStringLiteral("wait"), QStringLiteral("connect after a line on stdin"));
    parser.addOptions({ document, listen, connect, passcode, timeout, name, waitForGo });
    parser.process(application);
    if (!parser.isSet(document) || parser.isSet(listen) == parser.isSet(connect)) {
        std::fprintf(stderr, "usage: lw_sync_peer --document <file> (--listen | --connect host:port --passcode n)\n");
        return 2;
    }

    LGRSyncServices::installDocumentServices();
    LGRAccountsDocument accounts;
    accounts.setDatabasePath(parser.value(document));
    if (!accounts.documentID_Load() || !accounts.initIdeeGenerator() || !accounts.loadAccountsData()) {
        say(QStringLiteral("unreadable document"));
        return 3;
    }
    accounts.setOpeningState(LGROpeningState::Open);

    QKServer socketServer;
    socketServer.setListenAddress(QHostAddress(QStringLiteral("127.0.0.1")));
    LGRSyncServer peer(&socketServer);
    peer.setPublishedName(parser.value(name));
    const int wait = parser.value(timeout).toInt();
    peer.setTimeouts(qMin(wait, 10000), wait);
    LGRSyncSession session(accounts, &peer);

    int exitCode = 1;
    LGRSyncSession::Hooks hooks;
    hooks.showErrors = [] {
        for (const auto& error : QKErrors::actualErrors())
            say(QStringLiteral("error %1 %2 %3").arg(error->name(), error->title(), error->message()).trimmed());
    };
    bool synced = false;
    const auto sayOnce = [&] {
        if (!synced)
            say(QStringLiteral("synced"));
        synced = true;
    };
    hooks.reload.willReload = sayOnce;
    hooks.finished = [&](bool succeeded) {
        sayOnce();
        say(QStringLiteral("peak-kb %1").arg(peakKilobytes()));
        say(succeeded ? QStringLiteral("finished ok") : QStringLiteral("finished failed"));
        exitCode = succeeded ? 0 : 1;
        accounts.closeDatabase();
        QCoreApplication::quit();
    };
    session.setHooks(hooks);
    if (!session.start())
        return 4;

    if (parser.isSet(listen)) {
        say(QStringLiteral("port %1").arg(socketServer.portNumber()));
        say(QStringLiteral("passcode %1").arg(session.passcode()));
        say(QStringLiteral("peak-kb %1").arg(peakKilobytes()));
    } else {
        const QString target = parser.value(connect);
        const int colon = target.lastIndexOf(QLatin1Char(':'));
        say(QStringLiteral("peak-kb %1").arg(peakKilobytes()));
        say(QStringLiteral("ready"));
        if (parser.isSet(waitForGo)) {
            QTextStream input(stdin);
            input.readLine();
        }
        QTimer::singleShot(0, &session, [&, target, colon] {
            session.connectToPeer(target.left(colon), target.mid(colon + 1).toInt(), QStringLiteral("listener"),
                parser.value(passcode));
        });
    }
    application.exec();
    return exitCode;
}
