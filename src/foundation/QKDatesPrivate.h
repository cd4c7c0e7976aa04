#pragma once

#include <QStringView>
#include <cstdint>

// Small helpers shared by the date functions.
namespace QKDatesPrivate {

// The integer at the start of a text, read the way the platform's intValue reads it: leading white space skipped,
// an optional sign, the digits up to the first other character; 0 when there are none; INT32_MAX or INT32_MIN when
// the number does not fit.
int32_t intValue(QStringView text);

} // namespace QKDatesPrivate
