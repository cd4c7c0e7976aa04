/*
 * Filters a list of variants in place, keeping the order of the elements that equal none of those
 * listed.
 */
#include "foundation/QKNSMutableArrayAdditions.h"

namespace QKNSMutableArrayAdditions {

void removeObjectsInArray_Optimized(QVariantList& array, const QVariantList& objects)
{
    if (objects.isEmpty())
        return;
    array.removeIf([&](const QVariant& element) { return objects.contains(element); });
}

} // namespace QKNSMutableArrayAdditions
