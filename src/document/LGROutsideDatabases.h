#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sqlite3.h>

// Databases that come from outside and are about to become the document's (a peer's merged data, a restored backup,
// the package's database taken into a new working copy, and with it every conflict copy merged in): whatever they
// carry besides our schema is dropped before they are installed. Our own connections never run a file's triggers or
// views, but any other SQLite client would, and the document and every later backup would keep them.
namespace LGROutsideDatabases {

// What a cleaning dropped and made again, for the log.
struct Cleaning {
    QStringList dropped; // "trigger wipe", "view modifications", "index mine"
    QStringList remade; // schema tables that a view stood in for, made again empty
    bool isEmpty() const { return dropped.isEmpty() && remade.isEmpty(); }
    QString description() const;
};

// On an open connection to the main schema: drops every trigger, every view and every index that the schema's list
// of indexes (LGRDocumentSchema::indexes(), which the schema's creation reads too) does not define, or defines
// otherwise, and makes again, empty, each of our tables that a view stood in for. An index of ours dropped for its
// other definition comes back with the opening's indexes (manageDatabaseIndexes). None (errors collected) when a
// statement failed; the caller's transaction, if any, decides what stays.
std::optional<Cleaning> removeForeignSchemaObjects(sqlite3* db);

// The cleaning above on a file, in one transaction; what was dropped is logged with the path. False (errors
// collected) when it could not be cleaned. `changed`, when given, tells whether anything was dropped or made.
bool cleanDatabaseAtPath(const QString& path, bool* changed = nullptr);
// The full integrity check of the file, then its cleaning: for a file whose check has not been made yet.
bool checkAndCleanDatabaseAtPath(const QString& path, bool* changed = nullptr);

} // namespace LGROutsideDatabases
