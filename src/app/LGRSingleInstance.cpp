/*
 * Lets a later start pass its paths to the running application over a local socket. handOver has
 * to be tried before listen, because listen removes whatever socket file is in its way. The
 * listening side collects each connection's bytes in a buffer of its own until the end mark
 * arrives, answers "ok", and emits pathReceived for each path that pathsInMessage lets through.
 */
#include "app/LGRSingleInstance.h"

#include "foundation/QKLog.h"
#include "platform/LWBundle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>

namespace {

// Paths travel as UTF-8 lines; the last line is the end mark, so a cut-off message is not acted on.
const QByteArray endMark = QByteArrayLiteral("--end--");

// Needs the whole message: "/a/b", a line feed, the mark and a line feed split into "/a/b", the
// mark and an empty piece, which is dropped so that the mark comes last. Without the mark the
// result is empty.
QStringList pathsInMessage(const QByteArray& message)
{
    QStringList paths;
    QList<QByteArray> lines = message.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.last() != endMark)
        return paths;
    lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        const QString path = QString::fromUtf8(line);
        if (path.isEmpty() || path.contains(QChar::Null) || !QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
            continue;
        paths << QDir::cleanPath(path);
    }
    return paths;
}

} // namespace

LGRSingleInstance::LGRSingleInstance(QObject* parent)
    : QObject(parent)
{
}

LGRSingleInstance::~LGRSingleInstance()
{
    if (m_server)
        m_server->close();
}

QString LGRSingleInstance::socketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(LWBundle::bundleIdentifier() + QStringLiteral(".socket"));
}

// Returns false when a step fails or times out. Each of the three waits has the full timeout, so
// together they can take 6 seconds at the default of 2000. An empty list still sends the end mark
// and can return true.
bool LGRSingleInstance::handOver(const QStringList& paths, int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    QByteArray message;
    // Made absolute here, because the receiver has its own working directory and drops relative
    // paths.
    for (const QString& path : paths)
        message += QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUtf8() + '\n';
    message += endMark + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return false;
    // The running application answers once it has taken the paths.
    if (!socket.waitForReadyRead(timeoutMilliseconds))
        return false;
    const bool taken = socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return taken;
}

bool LGRSingleInstance::isListening() const { return m_server && m_server->isListening(); }

bool LGRSingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->read(maximumMessageSize + 1 - buffer->size());
                    // The read asks for at most one byte past the limit: 65536 bytes still pass,
                    // 65537 end the connection.
                    if (buffer->size() > maximumMessageSize) {
                        socket->abort();
                        return;
                    }
                    if (!buffer->endsWith(endMark + '\n'))
                        return;
                    const QStringList paths = pathsInMessage(*buffer);
                    buffer->clear();
                    // Answered before the paths are emitted, as the receivers may run longer than
                    // the sender waits.
                    socket->write("ok\n");
                    socket->flush();
                    for (const QString& path : paths)
                        Q_EMIT pathReceived(path);
                });
            }
        });
    }
    const QString path = socketPath();
    if (m_server->listen(path))
        return true;
    // Nobody answered there (handOver was tried first): the socket is what an ended run left behind.
    QLocalServer::removeServer(path);
    if (m_server->listen(path))
        return true;
    QKLog(QStringLiteral("Unable to listen at %1:  %2").arg(path, m_server->errorString()));
    return false;
}
