#pragma once

#include <QString>

class LGRAccountsDocument;

// Writing the whole in-memory document into another database file or into a new package at another place (the
// conversion of a legacy accounts file uses both). Both run on the caller's thread and leave the document's own
// database closed; it opens again on next use.
namespace LGRWholeDocumentWrites {

// Every list of the document, every account's entries and the creators table, written into the database at path
// (made from the template when missing) inside one savepoint: on any failure, the creators table's included, the
// target keeps what it had. true only when everything was written and the file closed cleanly.
bool saveDatabaseToPath(LGRAccountsDocument& document, const QString& path);

// The same into a new package built in the temporary folder and then moved to path; whatever was at path is moved
// aside first and deleted only after the new package is in place (put back when the move fails). The document's own
// package is left alone (true).
bool saveToPath(LGRAccountsDocument& document, const QString& path);

} // namespace LGRWholeDocumentWrites
