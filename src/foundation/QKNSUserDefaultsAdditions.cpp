/*
 * Writes a dictionary into a defaults store entry by entry.
 */
#include "foundation/QKNSUserDefaultsAdditions.h"

#include "platform/LWUserDefaults.h"

namespace QKNSUserDefaultsAdditions {

bool syncEntriesFromDictionary(LWUserDefaults& defaults, const QVariantMap& entries)
{
    bool all = true;
    // The store call stands left of &&, so an earlier failure does not stop later entries being
    // stored.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        all = defaults.setObjectForKey(it.value(), it.key()) && all;
    return all;
}

} // namespace QKNSUserDefaultsAdditions
