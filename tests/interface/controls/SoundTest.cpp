/*
 * Checks how alert sounds get their volume and their player. The volume tests feed stored settings
 * or mixer reports in and compare the resulting factor between 0 and 1; the player tests ask for
 * files that do not exist and look at the state of the QMediaPlayer instead of listening. The
 * settings store and the thread's player are shared between tests, so tests that write the volume
 * key remove it at the end.
 */
#include "interface/controls/QKSoundPlayback.h"
#include "platform/LWUserDefaults.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

LWUserDefaults& soundSettings()
{
    return LWUserDefaults::withSuiteName(QStringLiteral("com.apple.systemsound"));
}

const QString volumeKey = QStringLiteral("com.apple.sound.beep.volume");

TEST(SoundPlayback, AlertVolumeIsTheStoredSettingClampedIntoRange)
{
    // An invalid QVariant stands for a missing key and makes the loop remove it. Missing and
    // non-numeric values both give full volume, while 1.5 is cut to 1 and -0.2 is raised to 0.
    const struct {
        QVariant stored;
        float volume;
    } cases[] = {
        { QVariant(), 1.0f },
        { QVariant(0.4), 0.4f },
        { QVariant(1.5), 1.0f },
        { QVariant(-0.2), 0.0f },
        { QVariant(QStringLiteral("loud")), 1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            soundSettings().setObjectForKey(c.stored, volumeKey);
        else
            soundSettings().removeObjectForKey(volumeKey);
        EXPECT_FLOAT_EQ(QKSystemAlertVolume(), c.volume);
    }
    soundSettings().removeObjectForKey(volumeKey);
}

TEST(SoundPlayback, OnlyAPathPlaysAndTheLatestRequestReplacesTheOneBefore)
{
    QMediaPlayer* player = QKSoundPlayerForCurrentThread();
    // The player may still hold a source from earlier use on this thread; clearing it lets the
    // isEmpty() check below prove that the refused calls set none.
    player->setSource(QUrl());
    EXPECT_FALSE(QKPlaySound(QVariant(42)));
    EXPECT_FALSE(QKPlaySound(QVariant()));
    EXPECT_TRUE(player->source().isEmpty()) << "nothing was asked of the player";

    soundSettings().setObjectForKey(0.25, volumeKey);
    // A file that is not there is still asked for: nothing is heard, and the call says playback was requested.
    EXPECT_TRUE(QKPlaySound(QStringLiteral("/nonexistent/first.wav")));
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(QStringLiteral("/nonexistent/first.wav")));
    // The stored 0.25 has to arrive here, as QKPlaySound() is given no volume of its own.
    EXPECT_FLOAT_EQ(player->audioOutput()->volume(), 0.25f);
    EXPECT_TRUE(QKPlaySound(QStringLiteral("/nonexistent/second.wav")));
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(QStringLiteral("/nonexistent/second.wav")));
    EXPECT_EQ(player->position(), 0);
    EXPECT_EQ(QKSoundPlayerForCurrentThread(), player) << "one player per thread";
    EXPECT_FALSE(QKPlaySoundAtVolume(QString(), 1.0f));
    soundSettings().removeObjectForKey(volumeKey);
}

TEST(SoundPlayback, EachThreadHasItsOwnPlayerThatGoesWithIt)
{
    // A QPointer becomes null when its object is deleted, which a plain pointer could not show. It
    // is read after wait() has returned, when the worker no longer writes to it.
    QPointer<QMediaPlayer> workers;
    QThread* thread = QThread::create([&] {
        workers = QKSoundPlayerForCurrentThread();
        QKPlaySoundAtVolume(QStringLiteral("/nonexistent/worker.wav"), 0.5f);
    });
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    EXPECT_TRUE(workers.isNull()) << "the worker's player went with its thread";
    EXPECT_NE(QKSoundPlayerForCurrentThread(), nullptr);
    delete thread;
}

TEST(SoundPlayback, OutputVolumeIsTheLouderOfTheFirstTwoChannels)
{
    // With 64% and 69% the result is 0.69, 151% is capped at 1, and a report without any
    // percentage counts as full volume.
    const struct {
        const char* report;
        float volume;
    } cases[] = {
        { "Volume: front-left: 42000 /  64% / -11.60 dB,   front-right: 45000 /  69% / -9.80 dB\n"
          "        balance 0.07\n",
            0.69f },
        { "Volume: mono: 65536 / 100% / 0.00 dB\n", 1.0f },
        { "Volume: front-left: 99000 / 151% / 10.7 dB,   front-right: 99000 / 151% / 10.7 dB\n", 1.0f },
        { "Volume: front-left: 0 /   0% / -inf dB,   front-right: 0 /   0% / -inf dB\n", 0.0f },
        { "", 1.0f },
        { "Connection failure: Connection refused\n", 1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_FLOAT_EQ(QKOutputVolumeFromSinkReport(QString::fromUtf8(c.report)), c.volume);
    }
    // This asks the machine's real output, so the range is all that can be checked.
    const float volume = QKDefaultOutputDeviceVolume();
    EXPECT_GE(volume, 0.0f);
    EXPECT_LE(volume, 1.0f);
}

} // namespace
