#pragma once

#include "foundation/QKLog.h"

#include <QString>
#include <cstdint>

// Log outputs beyond the one log function.

// Adds an existing file (it is not made) as a further output of every later log line; lines still go to standard
// error. Answers 0, or the system error number when the file cannot be opened for reading and writing. Installing
// it replaces any sink set with QKLogSetSink.
int32_t QKAddLogFile(const QString& path);

// Keeps only the last `limit` characters of a log file once its size in bytes has reached the limit and its text is
// at least that long; the shortened file is written in UTF-8 and put in place by a rename.
void QKTrimLogFile(const QString& path, int32_t limit);
