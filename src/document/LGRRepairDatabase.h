#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Salvage of a damaged document database: a fresh database is made with the damaged one's definitions of our own
// tables and indexes, every table's rows are copied into it, and it takes the damaged file's place by a rename, so
// the file at the path is at every moment either the old one or the complete new one.
//
// Only tables of the document's schema (LGRDocumentSchema) are rebuilt; anything else in the file (other tables,
// triggers, views) is left out and logged. A table that is neither optional nor skipped and cannot be read in full
// makes the whole repair fail and leaves the file untouched.

struct LGRDatabaseRepairOptions {
    QStringList skipTables; // created empty, their rows are not copied
    QStringList optionalTables; // copied when possible; a failure is reported, not fatal
};

struct LGRDatabaseRepairResult {
    bool succeeded = false;
    QStringList skippedOptionalTables; // the optional tables whose rows could not be kept, in the options' order
};

// Keys of the dictionary forms.
inline const QString k_QKsqlite3_DatabaseRepair_SkipTables = QStringLiteral("k_QKsqlite3_DatabaseRepair_SkipTables");
inline const QString k_QKsqlite3_DatabaseRepair_OptionalTables
    = QStringLiteral("k_QKsqlite3_DatabaseRepair_OptionalTables");
inline const QString k_QKsqlite3_DatabaseRepair_Succeeded = QStringLiteral("k_QKsqlite3_DatabaseRepair_Succeeded");
inline const QString k_QKsqlite3_DatabaseRepair_SkippedOptionalTables
    = QStringLiteral("k_QKsqlite3_DatabaseRepair_SkippedOptionalTables");

// Runs inside the error scope "repairingDatabase"; the errors it adds stay in the caller's collector.
LGRDatabaseRepairResult LGRRepairDatabase(const QString& path, const LGRDatabaseRepairOptions& options = {});
QVariantMap LGRRepairDatabase(const QString& path, const QVariantMap& options);
