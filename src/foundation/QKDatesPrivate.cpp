/*
 * Reads a leading integer by passing a string copy to QKNSStringAdditions.
 */
#include "foundation/QKDatesPrivate.h"

#include "foundation/QKNSStringAdditions.h"

namespace QKDatesPrivate {

int32_t intValue(QStringView text)
{
    return QKNSStringAdditions::intValue(text.toString());
}

} // namespace QKDatesPrivate
