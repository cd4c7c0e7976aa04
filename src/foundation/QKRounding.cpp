#include "foundation/QKRounding.h"

#include <cmath>
#include <limits>

double QKRoundToCents(double x)
{
    const double c = x < 0 ? -0.005 : 0.005;
    const double hundredfold = (x + c) * 100.0;
    // Outside the 64-bit range (and for NaN) the conversion would be undefined; such values are no amounts.
    if (!std::isfinite(hundredfold) || std::fabs(hundredfold) >= 9.2e18)
        return x;
    const int64_t t = static_cast<int64_t>(hundredfold);
    return static_cast<double>(t) * 0.01;
}
