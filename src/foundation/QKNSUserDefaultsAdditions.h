#pragma once

#include <QVariantMap>

class LWUserDefaults;

namespace QKNSUserDefaultsAdditions {

// Stores every entry of the dictionary under its key, replacing what was there; other keys are left alone. False
// when a value is no property-list value (that entry is skipped, the others are stored).
bool syncEntriesFromDictionary(LWUserDefaults& defaults, const QVariantMap& entries);

} // namespace QKNSUserDefaultsAdditions
