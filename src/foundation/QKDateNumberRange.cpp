/*
 * Builds, compares and intersects spans of days, and converts them to and from text and an
 * eight-byte form. The functions work on the two numbers as given and do not check that start
 * comes before end. Malformed input is answered in two ways: text without exactly two parts gives
 * {0, 0}, while data that is too short gives no range.
 */
#include "foundation/QKDateNumberRange.h"

#include "foundation/QKDatesPrivate.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>

QKDateNumberRange QKEmptyDateNumberRange()
{
    return QKDateNumberRange { 0, 0 };
}

QKDateNumberRange QKMakeDateNumberRange(int32_t start, int32_t end)
{
    return QKDateNumberRange { start, end };
}

QKDateNumberRange QKDateNumberRangeFromString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return QKEmptyDateNumberRange();
    // Each part is read leniently, so "12,abc" gives {12, 0} rather than the empty range.
    return QKDateNumberRange { QKDatesPrivate::intValue(parts[0]), QKDatesPrivate::intValue(parts[1]) };
}

QString QKStringFromDateNumberRange(QKDateNumberRange range)
{
    return QString::number(range.start) + QLatin1Char(',') + QString::number(range.end);
}

bool QKDateNumberRangesOverlap(QKDateNumberRange a, QKDateNumberRange b)
{
    // Both ends are inclusive, so {1, 5} and {5, 9} overlap: 1 <= 9 and 5 >= 5.
    return a.start <= b.end && a.end >= b.start;
}

QKDateNumberRange QKIntersectionOfDateNumberRanges(QKDateNumberRange a, QKDateNumberRange b)
{
    // Ranges without a common day have no intersection, whichever of them comes first.
    if (!QKDateNumberRangesOverlap(a, b))
        return QKDateNumberRange { -1, 0 };
    // For {1, 5} and {3, 9} this gives {3, 5}.
    return QKDateNumberRange { std::max(a.start, b.start), std::min(a.end, b.end) };
}

bool QKDateNumberRangeContainsDateNumber(QKDateNumberRange range, int32_t dateNumber)
{
    return range.start <= dateNumber && dateNumber <= range.end;
}

bool QKEqualDateNumberRanges(QKDateNumberRange a, QKDateNumberRange b)
{
    return a.start == b.start && a.end == b.end;
}

int QKCompareDateNumberRanges(QKDateNumberRange a, QKDateNumberRange b)
{
    if (a.start != b.start)
        return a.start < b.start ? -1 : 1;
    if (a.end != b.end)
        return a.end < b.end ? -1 : 1;
    return 0;
}

namespace QKNSDataAdditions {

QByteArray dataWithDateNumberRange(QKDateNumberRange range)
{
    // The byte order and the offsets 0 and 4 must match those in asDateNumberRange, or stored
    // ranges stop reading back.
    QByteArray data(8, '\0');
    qToLittleEndian<qint32>(range.start, data.data());
    qToLittleEndian<qint32>(range.end, data.data() + 4);
    return data;
}

std::optional<QKDateNumberRange> asDateNumberRange(const QByteArray& data)
{
    // The data comes from a database or the pasteboard; a short blob is refused, never read past its end.
    if (data.size() < 8)
        return std::nullopt;
    return QKDateNumberRange { qFromLittleEndian<qint32>(data.constData()),
        qFromLittleEndian<qint32>(data.constData() + 4) };
}

} // namespace QKNSDataAdditions
