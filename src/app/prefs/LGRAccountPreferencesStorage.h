#pragma once

#include "app/prefs/LGRAccountPreferences.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

// The rows of the document's table "accountpreferences": one row per record and per owner, the owner being an
// installation (its uniqueID) or the copy every installation reads, "Shared OS X Mac". The column "preferences"
// holds the keyed archive of the record's dictionary. Which rows the document keeps, and what it does when the table
// is damaged, is the document's business; these functions only read and write rows.
namespace LGRAccountPreferencesStorage {

inline constexpr const char* sharedOwner = "Shared OS X Mac";

// The blob of a record and the dictionary in a blob (none for an empty blob or one that is no keyed archive of a
// dictionary).
QByteArray archivedPreferences(const LGRAccountPreferences& preferences);
std::optional<QVariantMap> preferencesDictionaryFromArchive(const QByteArray& blob);

// The dictionary in column 0 of the statement's current row.
std::optional<QVariantMap> SQLite3ToAccountPreferencesDictionary(sqlite3_stmt* statement);

// The records of one owner, in row order; rows whose blob does not read are passed over. None after a database
// error (reported to the calling thread's error collector).
std::optional<QList<std::shared_ptr<LGRAccountPreferences>>> readAccountPreferencesFromSQLite3(
    sqlite3* db, const QString& owner);

// Replaces the rows of this installation and of the shared owner with the records, each written once for each owner,
// inside the savepoint "accountPreferences_Save": on any failure nothing of the old rows is lost. NO after a
// database error (reported).
bool writeAccountPreferencesToSQLite3(
    sqlite3* db, const QList<std::shared_ptr<LGRAccountPreferences>>& records, const QString& uniqueID);

// The merge engine's rewrite of the identities a record keeps as its selection ("selectedIdees" of each table):
// each identity goes through the map, those it answers none for are dropped. None when the blob holds no
// selection to rewrite or does not read.
std::optional<QByteArray> rewriteSelectedIdees(
    const QByteArray& preferences, const std::function<std::optional<UIID>(const UIID&)>& map);

} // namespace LGRAccountPreferencesStorage
