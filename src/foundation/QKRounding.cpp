/*
 * Rounds amounts held as doubles, cuts their decimals, rounds integers to multiples and reads
 * hexadecimal text. The rounding and cutting of doubles test the scaled value with fitsInt64
 * first, since casting an out-of-range double is undefined. The multiple functions work in 128
 * bits with a positive step, and inRange narrows their answer to 64 bits.
 */
#include "foundation/QKRounding.h"

#include <cmath>
#include <limits>

namespace {

// 2^63: the first double beyond the signed 64-bit range.
constexpr double TwoToThe63 = 9223372036854775808.0;

bool fitsInt64(double value)
{
    return value > -TwoToThe63 && value < TwoToThe63;
}

using Wide = __int128;

Wide magnitude(int64_t m)
{
    // Widening comes before the negation, as -2^63 has no positive counterpart in 64 bits.
    return m < 0 ? -static_cast<Wide>(m) : static_cast<Wide>(m);
}

Wide floorToMultiple(Wide v, Wide m)
{
    Wide q = v / m;
    // Division cuts toward zero, so an inexact negative quotient goes one lower: -7 with step 5
    // gives -1, then -2, hence -10. m must be positive.
    if (v % m != 0 && v < 0)
        --q;
    return q * m;
}

// Brings an answer that lies beyond the 64-bit range back to the nearest multiple inside it.
int64_t inRange(Wide value, Wide m)
{
    constexpr Wide max = std::numeric_limits<int64_t>::max();
    constexpr Wide min = std::numeric_limits<int64_t>::min();
    if (value > max)
        value = floorToMultiple(max, m);
    else if (value < min)
        value = -floorToMultiple(-min, m);
    return static_cast<int64_t>(value);
}

bool stepIsTrivial(int64_t m)
{
    // Steps of -1, 0 and 1 leave v as it is; 0 would otherwise become a divisor.
    return m >= -1 && m < 2;
}

} // namespace

bool QKAmountIsWithinLimits(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) <= QKMaximumAmount;
}

double QKRoundToCents(double x)
{
    const double c = x < 0 ? -0.005 : 0.005;
    const double hundredfold = (x + c) * 100.0;
    if (!fitsInt64(hundredfold)) // also NaN
        return x;
    // The cast cuts toward zero: 1.236 gives about 124.1, then 124, then 1.24.
    const int64_t t = static_cast<int64_t>(hundredfold);
    return static_cast<double>(t) * 0.01;
}

double QKTruncateToDecimals(int32_t places, double x)
{
    if (places < 0)
        places = 0;
    // 10^18 is the largest power of ten that fits 64 bits.
    if (places > 18)
        return x;
    int64_t p = 1;
    for (int32_t i = 0; i < places; ++i)
        p *= 10;
    const double scaled = x * static_cast<double>(p);
    if (!fitsInt64(scaled))
        return x;
    return static_cast<double>(static_cast<int64_t>(scaled)) / static_cast<double>(p);
}

int64_t QKRoundToNearestMultiple(int64_t v, int64_t m)
{
    if (stepIsTrivial(m))
        return v;
    const Wide step = magnitude(m);
    const Wide half = step / 2;
    // With step 4, 6 becomes 8 and stays 8, while 5 becomes 7 and is cut to 4.
    const Wide shifted = v < 0 ? static_cast<Wide>(v) - half : static_cast<Wide>(v) + half;
    return inRange(shifted / step * step, step); // division cuts toward zero
}

int64_t QKRoundUpToMultiple(int64_t v, int64_t m)
{
    if (stepIsTrivial(m))
        return v;
    const Wide step = magnitude(m);
    // Rounding up is rounding down mirrored: 7 with step 5 goes to -7, -10, then 10.
    return inRange(-floorToMultiple(-static_cast<Wide>(v), step), step);
}

int64_t QKRoundDownToMultiple(int64_t v, int64_t m)
{
    if (stepIsTrivial(m))
        return v;
    const Wide step = magnitude(m);
    return inRange(floorToMultiple(v, step), step);
}

uint64_t QKScanHexNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length && text.at(i).isSpace())
        ++i;
    auto digitValue = [&](qsizetype at) -> int {
        if (at >= length)
            return -1;
        const char16_t c = text.at(at).unicode();
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    // The prefix counts only with a hexadecimal digit after it, so 0xg reads as the 0 alone.
    if (digitValue(i) == 0 && i + 1 < length && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')
        && digitValue(i + 2) >= 0)
        i += 2;
    uint64_t value = 0;
    bool overflow = false;
    for (int digit; (digit = digitValue(i)) >= 0; ++i) {
        // A bit set in the top four would be lost by the shift.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return overflow ? std::numeric_limits<uint64_t>::max() : value;
}

int64_t QKSaturatedInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // This literal becomes 2^63 as a double, so the cast below sees only smaller values.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}
