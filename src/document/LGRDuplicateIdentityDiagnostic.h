#pragma once

#include <QString>
#include <sqlite3.h>

// A diagnostic for support: identities (creator and number) that occur in more than one record table of a document
// database, which no merge or edit should ever produce. Its only output is the log.
namespace LGRDuplicateIdentityDiagnostic {

// Reads the record tables in a fixed order, logs "No duplicates found" or the report, and answers the report text
// (empty when there were none). A table that cannot be read stops the reading there ("Error in ..." is logged); the
// tables read before it are still compared.
QString duplicateIdeesDiagnostic(sqlite3* db);

} // namespace LGRDuplicateIdentityDiagnostic
