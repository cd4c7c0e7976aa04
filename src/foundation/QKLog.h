#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

// The one log function. Every line the program writes to the system log goes through here; traces are guarded at
// their call sites by LGRLoggingMode, so their text is only built when the mode asks for them. Lines are written at
// the system log's warning priority.
void QKLog(const QString& message);

// System-log priorities (syslog's numbers, 0 emergency to 7 debug).
enum : int32_t { QKLogPriorityWarning = 4 };

// Like QKLog, at the given priority in place of warning. A level outside 0 to 7 is no priority and is logged at
// warning.
void QKLogWithLevel(const QString& message, int32_t level);

// Where log lines go. The default writes each line to standard error, which the desktop session's journal keeps;
// when standard error is the journal's own stream, each line carries its priority ("<3>…"), which the journal reads
// as the line's level. Tests install their own sink to read what was logged; an empty function restores the default.
// A sink is called for one line at a time whatever thread logs it, and once the call that replaces it returns it is
// no longer running.
using QKLogSink = std::function<void(const QString& line)>;
void QKLogSetSink(QKLogSink sink);
// The same for a sink that also takes each line's priority.
using QKLogLevelledSink = std::function<void(const QString& line, int32_t level)>;
void QKLogSetLevelledSink(QKLogLevelledSink sink);
// The default output, for a sink that writes elsewhere as well.
void QKLogWriteToStandardError(const QString& line, int32_t level);

// 0 "None", 1 "Some", 2 "All". Written at start-up and by LGRLogging::setLoggingMode on the main thread.
extern std::atomic<int32_t> LGRLoggingMode;

namespace LGRLogging {

enum : int32_t { None = 0, Some = 1, All = 2 };

// The name shown for a mode ("None", "Some", "All"); a stored mode outside 0..2 is named by its number.
QString nameOfLoggingMode(int32_t mode);

// Sets the mode at once for every later trace and stores it under "loggingMode" in the standard user defaults.
void setLoggingMode(int32_t mode);

// Reads the stored mode (an absent key is "None") and, when it is not None, writes the three start-up lines.
void startUp();

} // namespace LGRLogging
