#pragma once

#include <QString>
#include <cstdint>

// Every stored amount passes through here after a sum, product or conversion: whole cents, half away from zero,
// computed exactly as (int64)((x ± 0.005) × 100) × 0.01 so that stored values match bit for bit. A value whose
// hundredfold lies beyond the 64-bit range (or NaN, or an infinity) comes back unchanged.
double QKRoundToCents(double x);

// The largest amount, either way, that the program takes: a double holds every cent up to about 9 × 10^13, and sums of
// amounts of this size keep theirs too. A larger amount would be kept with other cents than typed, so it is refused.
inline constexpr double QKMaximumAmount = 9999999999999.99;
// Whether an amount is finite and within the largest the program takes.
bool QKAmountIsWithinLimits(double amount);

// x cut toward zero to n decimals: (int64)(x × 10^n) / 10^n. Negative places count as 0; a value too large for its
// scaled form to fit 64 bits has no digits left to cut and comes back unchanged.
double QKTruncateToDecimals(int32_t places, double x);

// The multiple of the step nearest to v, half-way values away from zero. A step of 0 or 1 answers v; a negative step
// counts by its size. Where the answer would lie beyond the 64-bit range, the nearest multiple inside it is answered.
int64_t QKRoundToNearestMultiple(int64_t v, int64_t m);
// The smallest multiple of the step not below v (same rules for steps and range).
int64_t QKRoundUpToMultiple(int64_t v, int64_t m);
// The largest multiple of the step not above v (same rules for steps and range).
int64_t QKRoundDownToMultiple(int64_t v, int64_t m);

// The hexadecimal number at the start of the text (leading white space skipped, an optional 0x or 0X accepted);
// 0 when there is none; a number beyond 64 bits gives the largest 64-bit value.
uint64_t QKScanHexNumber(const QString& text);

// The integer part of a value, held at the ends of the 64-bit range instead of overflowing (NaN gives 0): a long run
// of typed digits must not wrap around into another amount.
int64_t QKSaturatedInt64(double value);
