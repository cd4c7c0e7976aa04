#pragma once

#include "foundation/UIID.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <sqlite3.h>

// How a merge run ended. A cancelled run is not a success: its caller keeps nothing of it.
enum class LGRMergeResult {
    Completed,
    Cancelled,
    Failed,
};

// Rewrites the identities kept in an account view-state record (its "selectedIdees") through the map, which answers
// none for an identity to drop. Answers none to leave the record as it is. The record's format belongs to the view
// preferences, which install their rewrite once (LGRDatabaseMergeEngine::setSelectedIdeesRewrite).
using LGRSelectedIdeesRewrite = std::function<std::optional<QByteArray>(
    const QByteArray& preferences, const std::function<std::optional<UIID>(const UIID&)>& map)>;

// What a caller hands the merge engine besides the two paths.
struct LGRMergeOptions {
    // The run's save-or-sync id; 1 or more makes the run cancellable through saveOrSyncShouldContinue.
    int32_t saveOrSyncID = -1;
    // Asked with the id at the run's checkpoints; false cancels the run.
    std::function<bool(int32_t saveOrSyncID)> saveOrSyncShouldContinue;
    // Both paths are scratch copies that the caller made for this run and throws away unless it completed: the run
    // then merges into the target and rewrites the source where they are, without private copies of its own. A
    // failed or cancelled run leaves them in no defined state.
    bool filesAreScratchCopies = false;
};

// Folds one document database (the source, B) into another (the target, A), record by record: the later
// modification wins, a tie keeps A's row, removals on either side are honoured as the tombstones say, and records
// that both copies made independently (committed schedule occurrences, types, categories, check addresses) are
// folded into one.
//
// Unless the caller hands its own scratch copies (LGRMergeOptions::filesAreScratchCopies), the engine never writes
// either file in place: it merges private copies (made beside A) and, only when the run completed and the merged
// copy passed a full integrity check, renames the merged copy over A. A failed or cancelled run leaves both files
// exactly as they were. A file at an older data version is upgraded first (on the copy the run works on); a newer one
// is refused. Failures are collected in the calling thread's error collector under
// the scope "syncingDatabase"; the caller decides whether and where to show them (a worker hands them on).
namespace LGRDatabaseMergeEngine {

// The schema name under which the source is attached.
inline constexpr const char* attachedDatabaseName = "syncDatabase";

// The rewrite every run applies to the source's view-state records after renumbering its creators, whichever path
// started the run (opening, background merge, save, merge commands, a peer), so that a selection keeps naming the
// same records. Installed once at start-up; until then the records are copied unchanged. Any thread.
void setSelectedIdeesRewrite(LGRSelectedIdeesRewrite rewrite);
LGRSelectedIdeesRewrite selectedIdeesRewrite();

LGRMergeResult syncDatabaseAtPathWithDatabaseAtPathOptions(
    const QString& targetPath, const QString& sourcePath, const LGRMergeOptions& options = LGRMergeOptions());

// Opens the first file read-write (never creating it) and attaches the second under the schema name (one of our
// own names). The second path is bound, never put into the SQL text. nullptr on failure (errors collected).
sqlite3* openDatabaseAtPathAndAttachDatabaseAtPathWithAttachedDatabaseName(
    const QString& path, const QString& attachedPath, const char* schemaName);

// Detaches the schema and closes the connection; true only when both succeeded. The connection is closed in either
// case (statements still open on it are finalized first).
bool detachDatabaseNamedAndCloseDatabase(const char* schemaName, sqlite3* db);

} // namespace LGRDatabaseMergeEngine
