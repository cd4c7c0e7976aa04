#pragma once

#include <QString>

namespace LGRPreferencesPrivate {

// A new UUID in upper-case 8-4-4-4-12 form.
QString newUUIDString();

} // namespace LGRPreferencesPrivate
