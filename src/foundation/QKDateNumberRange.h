#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// A span of days given by two date numbers; both the first and the last day belong to it.
struct QKDateNumberRange {
    int32_t start = 0;
    int32_t end = 0;
};

// {0, 0}.
QKDateNumberRange QKEmptyDateNumberRange();

QKDateNumberRange QKMakeDateNumberRange(int32_t start, int32_t end);

// The text "start,end" (decimal, a minus sign when negative) read back: exactly two parts separated by a comma give
// their integer values (read as the platform's intValue reads them); any other number of parts gives {0, 0}.
QKDateNumberRange QKDateNumberRangeFromString(const QString& text);

// "start,end".
QString QKStringFromDateNumberRange(QKDateNumberRange range);

// Whether the ranges share at least one day.
bool QKDateNumberRangesOverlap(QKDateNumberRange a, QKDateNumberRange b);

// The days both ranges hold: {the later start, the earlier end}; {-1, 0} when they share no day.
QKDateNumberRange QKIntersectionOfDateNumberRanges(QKDateNumberRange a, QKDateNumberRange b);

bool QKDateNumberRangeContainsDateNumber(QKDateNumberRange range, int32_t dateNumber);

bool QKEqualDateNumberRanges(QKDateNumberRange a, QKDateNumberRange b);

// -1, 0 or 1: by the starts, then by the ends (ascending order).
int QKCompareDateNumberRanges(QKDateNumberRange a, QKDateNumberRange b);

// The data form of a range: 8 bytes, start in bytes 0 to 3 and end in bytes 4 to 7, each little-endian.
namespace QKNSDataAdditions {

QByteArray dataWithDateNumberRange(QKDateNumberRange range);

// The range in the first 8 bytes of the data; nothing when the data is shorter than 8 bytes.
std::optional<QKDateNumberRange> asDateNumberRange(const QByteArray& data);

} // namespace QKNSDataAdditions
