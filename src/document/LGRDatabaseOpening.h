#pragma once

#include <QString>
#include <optional>
#include <sqlite3.h>

// Opening a document database that came from outside the program (a package, a backup, a peer). Such a file may
// carry triggers, views or schema functions that would run our own statements' side effects; every connection to a
// document database is therefore made with triggers and views switched off and the schema untrusted.
namespace LGRDatabaseOpening {

// Switches triggers and views off and sets PRAGMA trusted_schema=OFF on an open connection. NO when the library
// refused (the error is collected).
bool hardenConnection(sqlite3* db);

// QKsqlite3_open_v2_andAddError and hardenConnection. On any failure the connection is closed, *db is nullptr and
// the errors are collected; answers the library's result (SQLITE_OK on success).
int openAndAddError(const QString& path, sqlite3** db, int flags);

// Reads general.dataVersion without changing the file. Empty when the file cannot be opened, has no `general`
// row, or holds anything but an integer there (errors are collected).
std::optional<int> dataVersionAtPath(const QString& path);

} // namespace LGRDatabaseOpening
