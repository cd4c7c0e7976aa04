#pragma once

#include <QString>
#include <functional>

class LGRAccountsDocument;

// Folding a whole other database into the open document's working copy on demand. Each merge runs on scratch copies
// in the temporary folder; the working copy is replaced only by the complete merged file, in one rename, and only
// when the merge completed. None of these reloads the document: callers that need the merged data in memory reload.
namespace LGRMergeCommands {

// Merges the database at path into the document's working copy (`syncWithDatabaseAtPath:`). YES on success; NO
// with the errors collected, the working copy then untouched (closed; it reopens on its next use).
bool syncWithDatabaseAtPath(LGRAccountsDocument& document, const QString& path);

// The same, then, on success and when asked, the reload (`syncWithDatabaseAtPath:reopenDocument:`).
bool syncWithDatabaseAtPathReopenDocument(
    LGRAccountsDocument& document, const QString& path, bool reopen, const std::function<void()>& reopenDocument);

// Merges the working copy with a copy of itself (`syncWithSelf`): a repair aid that renumbers nothing and must
// leave every record as it was. Reloads through reopenDocument on success.
bool syncWithSelf(LGRAccountsDocument& document, const std::function<void()>& reopenDocument);

// Merges the database of another package into this document (`syncWithDocument`); a package without
// "Accounts.db" is refused without a message (NO).
bool syncWithDocument(
    LGRAccountsDocument& document, const QString& otherPackagePath, const std::function<void()>& reopenDocument);

} // namespace LGRMergeCommands
