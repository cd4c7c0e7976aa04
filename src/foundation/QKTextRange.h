#pragma once

#include <QtGlobal>

// A stretch of a text in UTF-16 code units: where it starts and how many units it covers. Used for row ranges of
// separated values and for the selections the amount formatter's keystroke filter reads and writes back; runs of
// indexes and of bytes use it too (QKIndexRange).
struct QKTextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const QKTextRange&) const = default;
};
