#pragma once

#include <QString>
#include <QVariant>

class QMediaPlayer;

// Playing a sound file, for alerts that bring one. Sounds play at the user's alert volume, not the full output
// volume. Each thread has one player: a new sound on a thread replaces the one still playing there, and two threads
// can play at once without a lock.

// Plays the file at the alert volume. The argument must be a text holding a file path (a bare sound name is not
// looked up); false for anything else. True once playback was asked for, whether or not the file can be played.
bool QKPlaySound(const QVariant& path);

// The alert volume, 0.0 to 1.0: "com.apple.sound.beep.volume" in the settings suite "com.apple.systemsound", 1.0
// when unset, clamped into the range otherwise.
float QKSystemAlertVolume();

// Replaces whatever this thread's player plays with the file, from its start, at the volume. False when the path
// names no file (nothing is played then).
bool QKPlaySoundAtVolume(const QString& path, float volume);

// The volume of the default audio output, 0.0 to 1.0, as the sound server reports it (the louder of its channels);
// 1.0 when it cannot be asked.
float QKDefaultOutputDeviceVolume();

// The volume in a sound server's report of a sink ("front-left: 42000 /  64% / -11.60 dB,   front-right: ..."):
// the louder of its first two channels, clamped into 0.0 to 1.0; 1.0 when the report holds no channel.
float QKOutputVolumeFromSinkReport(const QString& report);

// This thread's player, made on first use; for tests that look at what it was asked to play.
QMediaPlayer* QKSoundPlayerForCurrentThread();
