#pragma once

#include <QString>
#include <cstdint>

// Every stored amount passes through here after a sum, product or conversion: whole cents, half away from zero,
// computed exactly as (int64)((x ± 0.005) × 100) × 0.01 so that stored values match bit for bit.
double QKRoundToCents(double x);
