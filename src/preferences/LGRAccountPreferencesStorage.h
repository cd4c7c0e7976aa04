#pragma once

#include "preferences/LGRAccountPreferences.h"

#include <QByteArray>
#include <functional>
#include <optional>

// The stored form of a record: the keyed archive of its dictionary, as the document's table "accountpreferences"
// keeps it in its column "preferences". Which rows the document keeps, for which owner, and what it does with a
// blob that does not read is the document's business; the application hands it these through its services.
namespace LGRAccountPreferencesStorage {

// The blob of a record and the dictionary in a blob (none for an empty blob or one that is no keyed archive of a
// dictionary).
QByteArray archivedPreferences(const LGRAccountPreferences& preferences);
std::optional<QVariantMap> preferencesDictionaryFromArchive(const QByteArray& blob);

// The merge engine's rewrite of the identities a record keeps as its selection ("selectedIdees" of each table):
// each identity goes through the map, those it answers none for are dropped. None when the blob holds no
// selection to rewrite or does not read.
std::optional<QByteArray> rewriteSelectedIdees(
    const QByteArray& preferences, const std::function<std::optional<UIID>(const UIID&)>& map);

} // namespace LGRAccountPreferencesStorage
