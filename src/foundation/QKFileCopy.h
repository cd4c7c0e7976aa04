#pragma once

#include "foundation/QKError.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

// The file manager's copy and move operations with their fallback chains. The document storage, backups, sync and
// the moving of documents copy packages and databases between the user's folders, the private temporary folder and
// whatever volume the user chose (FAT disks and network shares included).
//
// Every operation that replaces an item writes the new one beside it under a hidden name first and renames it into
// place; the old item is never deleted before its replacement is complete, and on every failure the destination is
// left as it was. Each operation clears the error place it is given and fills it on failure.
namespace QKNSFileManagerAdditions {

// Compatibility tests: a copy onto a file system without this system's own metadata takes the data path; a move
// there from another volume copies and removes.
bool shouldMoreCompatibleCopyItemAtPathToPath(const QString& source, const QString& destination);
bool shouldMoreCompatibleCopyItemAtURLToURL(const QUrl& source, const QUrl& destination);
bool shouldMoreCompatibleMoveItemAtPathToPath(const QString& source, const QString& destination);
bool shouldMoreCompatibleMoveItemAtURLToURL(const QUrl& source, const QUrl& destination);

// The plain copy and move (the stand-ins of the platform's own): both fail when the destination exists. A move to
// another volume copies and then removes the source.
bool copyItemAtPathToPath(const QString& source, const QString& destination, QKError* error = nullptr);
bool moveItemAtPathToPath(const QString& source, const QString& destination, QKError* error = nullptr);
// The plain copy of one file (a link is followed) into the private temporary folder, such as a document's working
// copy or a merge's copies: it is not flushed to the disk, since nothing there is kept after a crash.
bool copyFileAtPathToScratchPath(const QString& source, const QString& destination, QKError* error = nullptr);

bool moreCompatibleCopyItemAtPathToPath(const QString& source, const QString& destination, QKError* error = nullptr);
bool moreCompatibleCopyItemAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error = nullptr);

// Copies by reading and writing the data: a file, or a folder item by item into the destination folder (made when
// missing). Files that exist at the destination are replaced; a destination folder this call made is removed again
// when the copy fails.
bool dataCopyItemAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error = nullptr);
bool _dataCopyFileAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error = nullptr);

// Without the flag, the plain copy. With it, the copy is made beside the destination and then takes the
// destination's place (a folder is swapped in; on FAT volumes the old item is moved aside first and put back when
// anything fails).
bool copyItemAtPathToPathAtomically(
    const QString& source, const QString& destination, bool atomically, QKError* error = nullptr);
bool copyItemAtURLToURLAtomically(
    const QUrl& source, const QUrl& destination, bool atomically, QKError* error = nullptr);

// Replaces an existing file's content, keeping its permissions and extended attributes; a missing destination gets
// an atomic copy. The parent package (a ".lwaccounts" folder) gets a new modification date.
bool copyItemAtPathIntoItemAtPath(const QString& source, const QString& destination, QKError* error = nullptr);
// The same by copying the destination to a working item, writing the source over it in 1 MiB blocks, truncating it
// to the source's length and renaming it over the destination.
bool moreCompatibleCopyItemAtPathIntoItemAtPath(
    const QString& source, const QString& destination, QKError* error = nullptr);
// Puts the file at source in the place of the existing file at destination by one rename, flushed first, after a copy
// of it left to the system's cache has been made beside it to take its name again: the source keeps its content at
// its path, and the destination its permissions and extended attributes. Nothing is written to the disk but what the
// source had not written yet. Only where both are regular files on one volume that takes a rename over a file;
// elsewhere it fails with EXDEV and changes nothing. On any failure the destination stays as it was and the source
// holds what it held.
bool renameFileIntoItemAtPathKeepingCopy(const QString& source, const QString& destination, QKError* error = nullptr);
// Gives the ".lwaccounts" folder holding an item that was just written a new modification date.
void touchParentPackageOfItemAtPath(const QString& item);
// Whether copyItemAtPathIntoItemAtPath writes into the destination directly: its volume is neither FAT nor one that
// takes the compatible data path. Writes in place that rely on file locks and flushes keep to such volumes.
bool copiesIntoItemAtPathDirectly(const QString& source, const QString& destination);

// Writes a file's content into an existing file: the content goes to a temporary beside the destination (with the
// destination's permissions and extended attributes) that is then renamed over it.
bool writeFileAtPathIntoFileAtPath(const QString& source, const QString& destination, QKError* error = nullptr);
bool writeFileAtURLIntoFileAtURL(const QUrl& source, const QUrl& destination, QKError* error = nullptr);

bool moreCompatibleMoveItemAtPathToPath(const QString& source, const QString& destination, QKError* error = nullptr);
bool moreCompatibleMoveItemAtURLToURL(const QUrl& source, const QUrl& destination, QKError* error = nullptr);

// The last resort: the plain copy; then (files only) a whole-file read and write; then a file-by-file copy through
// QFile; then a chunked copy with metadata and extended attributes (copyfileCopyItemAtPathToPath alone).
bool extremeCopyItemAtPathToPath(const QString& source, const QString& destination, QKError* error = nullptr);
bool copyfileCopyItemAtPathToPath(const QString& source, const QString& destination, QKError* error = nullptr);

// Copies through a temporary copy whose extended attributes are stripped (every one but "com.apple.FinderInfo",
// which is given its hidden-extension form when missing).
bool copyItemAtPathToPathRemoveExtendedAttributes(
    const QString& source, const QString& destination, bool removeExtendedAttributes, QKError* error = nullptr);
bool copyItemAtURLToURLRemoveExtendedAttributes(
    const QUrl& source, const QUrl& destination, bool removeExtendedAttributes, QKError* error = nullptr);

// The handler an asynchronous copy asks, each status interval, whether to go on. Not answering (the default) goes on.
class QKAsyncCopyHandler {
public:
    virtual ~QKAsyncCopyHandler() = default;
    // stage: 1 running, 3 complete; status: "bytesCompleted", "totalBytes", "objectsRemaining".
    virtual std::optional<bool> fileManagerShouldContinueCopyingItemAtPathToPathStageErrorStatus(
        const QString& source, const QString& destination, int32_t stage, int32_t error, const QVariantMap& status)
    {
        (void)source, (void)destination, (void)stage, (void)error, (void)status;
        return std::nullopt;
    }
};

// Status numbers of the asynchronous copy.
enum : int32_t {
    QKCopyStatusNoError = 0,
    QKCopyStatusFileNotFound = -43,
    QKCopyStatusIOError = -36,
    QKCopyStatusDiskFull = -34,
    QKCopyStatusUserCanceled = -128,
    QKCopyStatusObjectsRemaining = 42,
};

// Copies a file on a worker thread while this thread's event loop keeps running; the handler is asked every status
// interval (5 s). The copy is written beside the destination and renamed over it when complete, so a cancelled or
// failed copy leaves the destination as it was. Answers 0, -43 for a missing source or destination folder,
// -128 when the handler cancelled, or another negative status for a failure.
int32_t asyncCopyPathToPathHandler(const QString& source, const QString& destination, QKAsyncCopyHandler* handler);
void setAsyncCopyStatusIntervalMilliseconds(int milliseconds); // tests shorten the interval

// The hidden items beside path that a replacement of it leaves when it is cut short (the process killed, the disk
// pulled): its new copy, whole or not, and the old item moved aside. Newest first.
QStringList hiddenCopiesOfItemAtPath(const QString& path);

// A path in the process's temporary folder ("<unique>-<name>") whose item goes with the current release scope.
QString temporaryFilePathWithName(const QString& name);

} // namespace QKNSFileManagerAdditions

// Test hooks: make chosen steps of the copy machinery fail as the system would (EIO), after any partial output has
// been written, so tests can show that each fallback and each failure leaves the destination unchanged.
namespace QKFileCopyFaults {
enum Step : uint32_t {
    None = 0,
    PlainCopy = 1u << 0, // the plain copy
    DataCopy = 1u << 1, // whole-file read and write
    ObjectCopy = 1u << 2, // the QFile copy of the last-resort chain
    SystemCopy = 1u << 3, // the chunked copy with metadata
    Rename = 1u << 4, // putting a finished item in place
    BlockWrite = 1u << 5, // the block writes of the compatible copy into an item
    AsyncCopy = 1u << 6, // the asynchronous copy's worker
    ReplacingRename = 1u << 7, // a rename over an existing file, refused as some FAT and network volumes do
};
// The moments of putting a finished copy in an item's place. Tests observe them to cut a replacement short there,
// as a killed process would: an observer that throws abandons the operation on the spot.
enum class Placement {
    CopyComplete, // the new copy is whole beside the destination; nothing moved yet
    DestinationMovedAside, // the old item moved aside; the destination's name is empty
    CopyMovedIn, // the new copy in place; the old item still aside
};
void setPlacementObserver(std::function<void(Placement)> observer);
void setFailingSteps(uint32_t steps);
uint32_t failingSteps();
// Treats every destination as a file system without this system's metadata (or, with false, as one with it), so
// tests reach the compatible branches on any disk; std::nullopt restores the real test.
void setForcedCompatibility(std::optional<bool> compatible);
// Treats every destination as a FAT volume (the move-aside branch).
void setForcedMSDOS(bool msdos);
} // namespace QKFileCopyFaults
