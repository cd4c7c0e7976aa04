#pragma once

#include "foundation/UIID.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Small conversions the preferences share with the view preferences.
namespace LGRPreferencesPrivate {

// An identity as 8 bytes: creator then number, each little-endian (the form stored documents use).
QByteArray dataWithUIID(const UIID& idee);
// None for data shorter than 8 bytes.
std::optional<UIID> asUIID(const QByteArray& data);

// A new UUID in upper-case 8-4-4-4-12 form.
QString newUUIDString();

} // namespace LGRPreferencesPrivate
