/*
 * Makes random identifiers as text.
 */
#include "app/prefs/LGRPreferencesPrivate.h"

#include <QUuid>

namespace LGRPreferencesPrivate {

QString newUUIDString()
{
    // QUuid prints lower-case hex, hence toUpper.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace LGRPreferencesPrivate
