#pragma once

#include "foundation/QKError.h"
#include "foundation/QKTemporaryFilePath.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Zip archives (the zipped backups and their restore) and files in the "compress" format (.Z backups of old).
//
// Unpacking takes only what lands inside the folder it was given: an entry with an absolute name, a ".."
// component, a link or a special file, more than the entry limit or more bytes in all than the size limit makes
// the whole archive fail with "Unable to unarchive ..." and nothing of it is left behind.
namespace QKArchives {

// What one unpacking may write, and how far it has come.
struct UnpackLimits {
    // The most bytes it may write in all; 0 takes maximumUnpackedSize().
    qint64 maximumSize = 0;
    // Called from the unpacking thread as data is written, with the bytes written so far and the bytes expected
    // (-1 when the format cannot tell beforehand). Answering false stops the unpacking, which then fails.
    std::function<bool(qint64 written, qint64 expected)> progress;
};

// zipinfo -t: reads every entry and checks it.
bool testArchiveAtPath(const QString& archive, QKError* error = nullptr);
// zipinfo -1: the entry names in archive order; nothing on failure.
std::optional<QStringList> entryNamesOfArchiveAtPath(const QString& archive, QKError* error = nullptr);
// unzip into a folder: the archive's top-level entries appear in the folder only once all of it was unpacked.
// The unpacked files are private scratch copies: they are streamed out and never flushed to the disk one by one.
bool unzipArchiveAtPathIntoFolder(
    const QString& archive, const QString& folder, QKError* error = nullptr, const UnpackLimits& limits = {});
// ditto -c -k --keepParent: the item (a package folder or a file) becomes the archive's top entry. Files are deflated
// at the given level (1 fastest .. 9 smallest). `stop` is asked as the archive is written: once it answers true the
// archive is given up (nothing of it is left) and the answer is false.
bool zipItemAtPathToArchiveAtPath(const QString& item, const QString& archive, QKError* error = nullptr,
    int compressionLevel = 9, const std::function<bool()>& stop = {});
// uncompress (through "gzip -d", run without a shell, its output streamed into the file and stopped at the size
// limit): answers the unpacked file's path (the name without ".Z"); nothing is left behind on failure.
QString uncompressFileAtPath(const QString& path, QKError* error = nullptr, const UnpackLimits& limits = {});

// Limits on what one archive may unpack to.
qint64 maximumUnpackedSize();
void setMaximumUnpackedSize(qint64 bytes); // tests lower it; <= 0 restores the default
constexpr qint64 defaultMaximumUnpackedSize = qint64(16) * 1024 * 1024 * 1024;
constexpr qint64 maximumEntryCount = 1000000;

} // namespace QKArchives

namespace QKNSFileManagerAdditions {

// Without the flag: the entry names (an array without parent folder). With it: the archive unpacked into a new
// folder of the process's temporary folder; the array holds the full paths of its top-level entries and removes
// the folder when it goes. Empty on every failure.
std::shared_ptr<QKFileManagerTemporaryFilePathArray> contentsOfFileArchiveAtPathUnarchive(
    const QString& archive, bool unarchive, QKError* error = nullptr);

} // namespace QKNSFileManagerAdditions
