#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Small process facts and diagnostics of the kit.

// Sounds the alert beep through the handler the interface installs (the data libraries have no sound of their
// own); an exception thrown by it is logged and goes no further. Without a handler nothing sounds.
void QKBeepSafely();
void QKSetBeepHandler(std::function<void()> handler);

// The home folder the user database records for the process's real user; empty when there is no record.
QString QKRealHomeDirectory();

// Both paths given, both readable, and the same file number (the volume is not compared).
bool QKPathsReferToSameFileNumber(const QString& path, const QString& otherPath);

// The 16 bytes of a new UUID, in text order; equality of two such byte strings (false unless both hold 16 bytes).
QByteArray QKNewUUIDBytes();
bool QKUUIDBytesEqual(const QByteArray& bytes, const QByteArray& otherBytes);

// The remainder of a / b with the sign of a: (a/b - trunc(a/b)) * b.
double QKFloatRemainder(double a, double b);

// "YES" / "NO" for log lines; the same words translated for people.
QString QKYesNoString(bool value);
QString QKLocalizedYesNoString(bool value);

// Logs the current thread's call stack (this function's own frame left out) as one message, and answers it.
QString QKCallStackString();
