#pragma once

#include <QString>
#include <functional>

class LGRAccountsDocument;
class LGRDocumentSaving;
class LGRDocumentUserInterface;

// Folding a whole other database into the open document's working copy on demand. Each merge runs on scratch copies
// in the temporary folder; the working copy is replaced only by the complete merged file, in one rename, and only
// when the merge completed. None of these reloads the document: callers that need the merged data in memory reload.
namespace LGRMergeCommands {

// Merges the database at path into the document's working copy (`syncWithDatabaseAtPath:`). true on success; false
// with the errors collected, the working copy then untouched (closed; it reopens on its next use).
bool syncWithDatabaseAtPath(LGRAccountsDocument& document, const QString& path);

// The same, then, on success and when asked, the reload (`syncWithDatabaseAtPath:reopenDocument:`).
bool syncWithDatabaseAtPathReopenDocument(
    LGRAccountsDocument& document, const QString& path, bool reopen, const std::function<void()>& reopenDocument);

// Merges the working copy with a copy of itself (`syncWithSelf`): a repair aid that renumbers nothing and must
// leave every record as it was. Reloads through reopenDocument on success.
bool syncWithSelf(LGRAccountsDocument& document, const std::function<void()>& reopenDocument);

// Merges another accounts document the user chooses in an open panel into this one (`syncWithDocument`), then
// reloads through reopenDocument (the register window's reload, which also closes and reopens its window). false when
// the user cancels, when the chosen package holds no "Accounts.db" (no message), or when the merge failed (errors
// collected). Before the merge the document's location is remembered as the last document, so that the reload, and
// the next start, find it.
bool syncWithDocument(LGRAccountsDocument& document, LGRDocumentUserInterface& userInterface,
    const std::function<void()>& reopenDocument);

// The same with the package already chosen.
bool syncWithDocumentAtPath(
    LGRAccountsDocument& document, const QString& otherPackagePath, const std::function<void()>& reopenDocument);

// Brings the working copy into the document's own package without holding up the caller (`workingDatabaseSync:`):
// the steps on the document run now, the copy or merge on a worker thread, the installation back on this thread
// (see LGRDocumentSaving::writeToPathInBackground). Answers at once; finished, when given, is called on this thread
// with true only when the package holds the working copy's data. Failures are shown as every background save shows
// them; a run made stale by an edit or a newer save is not shown (that save brings everything in) but answers false.
void workingDatabaseSync(LGRDocumentSaving& saving, std::function<void(bool saved)> finished = {});

} // namespace LGRMergeCommands
