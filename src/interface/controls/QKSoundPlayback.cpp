#include "interface/controls/QKSoundPlayback.h"

#include "platform/LWUserDefaults.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <algorithm>

namespace {

// The thread's player lives as long as the thread: on the main thread it is the application's child, on any other
// thread it goes when the thread finishes. The pointer clears itself when the player goes.
thread_local QPointer<QMediaPlayer> thePlayer;

QMediaPlayer* makePlayer()
{
    auto* player = new QMediaPlayer;
    player->setObjectName(QStringLiteral("QKSoundPlay_thePlayer"));
    player->setAudioOutput(new QAudioOutput(player));
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        player->setParent(application);
    } else if (QThread* thread = QThread::currentThread()) {
        QObject::connect(thread, &QThread::finished, player, [player] { delete player; }, Qt::DirectConnection);
    }
    return player;
}

} // namespace

QMediaPlayer* QKSoundPlayerForCurrentThread()
{
    if (!thePlayer)
        thePlayer = makePlayer();
    return thePlayer;
}

bool QKPlaySound(const QVariant& path)
{
    if (path.typeId() != QMetaType::QString)
        return false;
    QKPlaySoundAtVolume(path.toString(), QKSystemAlertVolume());
    return true;
}

float QKSystemAlertVolume()
{
    const QVariant stored = LWUserDefaults::withSuiteName(QStringLiteral("com.apple.systemsound"))
                                .objectForKey(QStringLiteral("com.apple.sound.beep.volume"));
    bool ok = false;
    const double volume = stored.toDouble(&ok);
    if (!stored.isValid() || !ok)
        return 1.0f;
    return static_cast<float>(std::clamp(volume, 0.0, 1.0));
}

bool QKPlaySoundAtVolume(const QString& path, float volume)
{
    QMediaPlayer* player = QKSoundPlayerForCurrentThread();
    if (path.isEmpty())
        return false;
    // Setting a new source stops what the player was playing and starts the new sound from its beginning.
    player->stop();
    player->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    player->setPosition(0);
    player->audioOutput()->setVolume(std::clamp(volume, 0.0f, 1.0f));
    player->play();
    return true;
}

float QKOutputVolumeFromSinkReport(const QString& report)
{
    static const QRegularExpression channel(QStringLiteral("(\\d+)%"));
    float loudest = -1.0f;
    int channels = 0;
    for (auto it = channel.globalMatch(report); it.hasNext() && channels < 2; ++channels)
        loudest = std::max(loudest, it.next().captured(1).toFloat() / 100.0f);
    if (channels == 0)
        return 1.0f;
    return std::clamp(loudest, 0.0f, 1.0f);
}

float QKDefaultOutputDeviceVolume()
{
    // The sound server (PulseAudio, or PipeWire speaking its protocol) reports each channel of the default sink as
    // "front-left: 42000 /  64% / ...". The command and its arguments are fixed; nothing from outside goes into them.
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@") });
    if (!pactl.waitForFinished(2000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return 1.0f;
    return QKOutputVolumeFromSinkReport(QString::fromUtf8(pactl.readAllStandardOutput()));
}
