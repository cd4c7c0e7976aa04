/*
 * Checks the rounding helpers against tables of inputs and results, with ties, signs and the edges
 * of the integer range among them. Cents are compared by bit pattern, the other helpers by plain
 * equality. A failing table row prints its input or note and the loop goes on to the next.
 */
#include "foundation/QKRounding.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Tells 0.0 from -0.0, which == calls equal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

} // namespace

// Stored amounts must agree bit for bit with what every other copy of a document computed, so the expected values
// are the exact doubles (hexadecimal), not the nearest decimals.
TEST(Rounding, CentsAreComputedExactlyAsAddMultiplyTruncateMultiply)
{
    struct Case {
        double x;
        double expected;
        const char* note;
    };
    const Case cases[] = {
        { 1.005, 0x1p+0, "the double of 1.005 lies just below it: 1.0" },
        { 0.285, 0x1.1eb851eb851ecp-2, "0.285 lies below: 0.28" },
        { -10.005, -0x1.4051eb851eb85p+3, "the sum rounds up in magnitude: -10.01" },
        { 0.125, 0x1.0a3d70a3d70a4p-3, "half away from zero: 0.13" },
        { -0.125, -0x1.0a3d70a3d70a4p-3, "-0.13" },
        { 0.57, 0x1.23d70a3d70a3ep-1, "57 x 0.01 = 0.5700000000000001, one bit above 0.57" },
        { 0.1 + 0.2 + 0.3, 0x1.3333333333333p-1, "0.6000000000000001 comes back to 0.6" },
        { 0.1 + 0.2, 0x1.3333333333333p-2, "0.30000000000000004 comes back to 0.3" },
        { 4.35, 0x1.1666666666667p+2, "435 x 0.01 = 4.3500000000000005" },
        { 2.345, 0x1.2cccccccccccdp+1, "2.35" },
        { -2.345, -0x1.2cccccccccccdp+1, "-2.35" },
        { 0.004999, 0.0, "below half a cent" },
        { 10.0, 0x1.4p+3, "whole amounts stay" },
        { 1e15 + 0.3, 0x1.c6bf526340003p+49, "large amounts keep the same formula" },
    };
    for (const Case& c : cases) {
        const double rounded = QKRoundToCents(c.x);
        EXPECT_TRUE(sameBits(rounded, c.expected))
            << c.note << ": got " << std::hexfloat << rounded << " expected " << c.expected;
    }
    // Dividing 57 by 100 would give the double of 0.57 itself; multiplying by 0.01 lands one bit
    // higher, so rounding can change a value already typed as whole cents.
    EXPECT_NE(QKRoundToCents(0.57), 0.57);

    // Small negatives and -0 give +0, never -0.
    for (const double x : { -0.0, -0.004, 0.0 })
        EXPECT_TRUE(sameBits(QKRoundToCents(x), 0.0)) << x;
}

TEST(Rounding, CentsOfValuesBeyondTheIntegerRangeComeBackUnchanged)
{
    EXPECT_EQ(QKRoundToCents(1e300), 1e300);
    // In cents this is -1e19, below the int64_t minimum of about -9.22e18; 1e15 + 0.3 in the table
    // above still fits.
    EXPECT_EQ(QKRoundToCents(-1e17), -1e17);
    EXPECT_EQ(QKRoundToCents(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(QKRoundToCents(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Rounding, TruncateCutsTowardZero)
{
    EXPECT_EQ(QKTruncateToDecimals(2, 3.14159), 3.14);
    // Flooring would give -3.15 here.
    EXPECT_EQ(QKTruncateToDecimals(2, -3.149), -3.14);
    EXPECT_EQ(QKTruncateToDecimals(0, -7.9), -7.0);
    // Negative places would make the divisor 0; they count as whole numbers.
    EXPECT_EQ(QKTruncateToDecimals(-1, 7.9), 7.0);
    EXPECT_EQ(QKTruncateToDecimals(4, 1e300), 1e300);
    EXPECT_EQ(QKTruncateToDecimals(40, 0.123), 0.123);
}

TEST(Rounding, MultiplesOfAStep)
{
    struct Case {
        int64_t v, m, nearest, up, down;
    };
    // A tie goes away from zero: 6 lies midway between 4 and 8 and gives 8, -6 gives -8. Up and
    // down follow the number line, so -5 goes up to -4. A step of 0 leaves the value alone, and -4
    // acts as 4.
    const Case cases[] = {
        { 7, 4, 8, 8, 4 },
        { 6, 4, 8, 8, 4 },
        { 5, 4, 4, 8, 4 },
        { -5, 4, -4, -4, -8 },
        { -6, 4, -8, -4, -8 },
        { 8, 4, 8, 8, 8 },
        { 0, 4, 0, 0, 0 },
        { 7, 1, 7, 7, 7 },
        { 7, 0, 7, 7, 7 },
        { 7, -4, 8, 8, 4 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QKRoundToNearestMultiple(c.v, c.m), c.nearest) << c.v << " step " << c.m;
        EXPECT_EQ(QKRoundUpToMultiple(c.v, c.m), c.up) << c.v << " step " << c.m;
        EXPECT_EQ(QKRoundDownToMultiple(c.v, c.m), c.down) << c.v << " step " << c.m;
    }
    // Near the limits the answer stays a multiple inside the range instead of overflowing.
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // The maximum ends in 7, so the next multiple of 10 lies 3 above it, out of range.
    EXPECT_EQ(QKRoundUpToMultiple(max, 10), max - 7);
    EXPECT_EQ(QKRoundToNearestMultiple(max, 10), max - 7);
    EXPECT_EQ(QKRoundDownToMultiple(min, 10), min + 8);
    // The minimum has no positive counterpart in int64_t, so its sign cannot simply be dropped.
    EXPECT_EQ(QKRoundDownToMultiple(min, min), min);
}

TEST(Rounding, ScanHexNumberReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        uint64_t expected;
    };
    // Reading stops at the first character that is no hex digit, and seventeen digits give the
    // maximum instead of wrapping. Text without a number gives 0, so callers cannot tell it from a
    // real zero.
    const Case cases[] = {
        { "1f", 31 },
        { "  0X1F rest", 31 },
        { "0xffffffffffffffff", UINT64_MAX },
        { "1ffffffffffffffff", UINT64_MAX },
        { "DEADbeefZ", 0xdeadbeef },
        { "0x", 0 },
        { "zz", 0 },
        { "", 0 },
        { "-1", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKScanHexNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
}
