/*
 * Packs and unpacks zip archives through libzip, and unpacks ".Z" files by running gzip as a child
 * process. Unpacking first checks the list of entries and then writes them into a fresh folder,
 * whose contents are either moved to the destination or handed over as a list of temporary paths.
 * Packing writes beside the destination and renames at the end, so a failed run leaves no
 * half-made archive under the final name. Failures are reported through QKError, and partial
 * output is removed on the way out. The size limit is shared by the whole process unless a call
 * brings its own.
 */
#include "foundation/QKFileArchives.h"

#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "foundation/QKNames.h"
#include "foundation/QKTemporaryDirectoryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace QKArchives {

namespace {

// Atomic because any thread may set it while another unpacks. A running operation reads it once
// through limitOf, so a change counts from the next one.
std::atomic<qint64> sizeLimit { defaultMaximumUnpackedSize };

// The archive errors: an empty domain, the text naming the archive and the tool it stands in for.
QKError archiveError(const QString& archive, const QString& tool, int status, const QString& reason)
{
    QKError error = QKError::withDomainCodeDescription(QString(QLatin1String("")), 0,
        QCoreApplication::translate("OrlixKit", "Unable to unarchive %1.  %2 returned status code %3.")
            .arg(archive, tool, QString::number(status)),
        archive);
    error.localizedFailureReason = reason;
    return error;
}

// Returns false so that a bool function can report and leave in one statement; functions with
// another return type ignore the result.
bool archiveFailure(QKError* error, const QString& archive, const QString& tool, int status, const QString& reason)
{
    QKSetErrorParameter(error, archiveError(archive, tool, status, reason));
    return false;
}

// Discarding frees the handle without writing anything back, which suits archives opened for
// reading. The packing code keeps a bare zip_t instead, because there zip_close has to commit the
// work.
struct ZipCloser {
    void operator()(zip_t* archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle openForReading(const QString& archive, int& status, QString& reason)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare its directory with the entries' own headers and refuse an
    // archive where they disagree. Status and reason are set only when opening fails.
    zip_t* handle = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) {
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        status = code;
        // The text belongs to the error object, so it is copied before zip_error_fini releases it.
        reason = QString::fromUtf8(zip_error_strerror(&failure));
        zip_error_fini(&failure);
    }
    return ZipHandle(handle);
}

QString zipReason(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

enum class EntryKind { File, Folder };

// What an entry would make, or a reason to refuse the whole archive.
std::optional<EntryKind> checkEntry(zip_t* archive, zip_uint64_t index, const QString& name, QString& reason)
{
    // A leading slash would make the name absolute, so "/a/b" is refused here and fails the whole
    // archive.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))) {
        reason
            = QCoreApplication::translate("OrlixKit", "The entry \"%1\" names a place outside the archive.").arg(name);
        return std::nullopt;
    }
    // Whole parts are compared: "a/../b" is refused even though it would stay inside, while "a..b"
    // is an ordinary name.
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..")) {
            reason = QCoreApplication::translate("OrlixKit", "The entry \"%1\" names a place outside the archive.")
                         .arg(name);
            return std::nullopt;
        }
    }
    bool folder = name.endsWith(QLatin1Char('/'));
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Entries made on Unix keep the file's mode in the upper 16 bits. For a symbolic link
    // 0xA1FF0000 shifts down to octal 0120777, whose type bits are S_IFLNK, so it is refused. With
    // no type bits the trailing slash alone decides.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFDIR)
            folder = true;
        else if (type != 0 && type != S_IFREG) {
            reason = QCoreApplication::translate("OrlixKit", "The entry \"%1\" is a link or a special file.").arg(name);
            return std::nullopt;
        }
    }
    return folder ? EntryKind::Folder : EntryKind::File;
}

mode_t entryMode(zip_t* archive, zip_uint64_t index, EntryKind kind)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    mode_t mode = kind == EntryKind::Folder ? 0755 : 0644;
    // Only the nine permission bits are taken over, so set-user-ID and similar bits are dropped.
    // Without usable bits the default above stands.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
        && ((attributes >> 16) & 0777) != 0)
        mode = (attributes >> 16) & 0777;
    // The owner can read and write whatever the archive says: a stored 0444 becomes 0644. The
    // process umask still applies when the file is opened.
    return mode | S_IRUSR | S_IWUSR | (kind == EntryKind::Folder ? S_IXUSR : 0);
}

bool makeFolders(const QString& root, const QString& relative)
{
    // Walks down one part at a time, so "a/b" makes "a" and then "a/b". Folders that exist are
    // accepted, since many entries share parents and a folder's own entry may come after its
    // files.
    QString path = root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        path += QLatin1Char('/') + part;
        struct stat status { };
        // lstat does not follow links, so a link or a file standing where a folder is needed makes
        // the call fail instead of leading the path elsewhere.
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return false;
            continue;
        }
        // Folders get 0700 whatever mode the archive stores for them; only files take theirs from
        // entryMode.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
            return false;
    }
    return true;
}

qint64 limitOf(const UnpackLimits& limits)
{
    // Zero or a negative size means the caller set no limit of its own, so the shared one applies.
    return limits.maximumSize > 0 ? limits.maximumSize : maximumUnpackedSize();
}

QString tooLarge(qint64 limit)
{
    return QCoreApplication::translate("OrlixKit", "The archive would unpack to more than %1 bytes.").arg(limit);
}

QString stopped()
{
    return QCoreApplication::translate("OrlixKit", "The unpacking was stopped.");
}

// Writes all of the bytes, through interruptions.
bool writeWhole(int output, const char* data, qint64 left)
{
    // A write may take only part of the bytes, so the pointer and the count move on by what was
    // done. A result of zero counts as failure, since the loop would otherwise never end.
    while (left > 0) {
        const ssize_t done = ::write(output, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        left -= done;
    }
    return true;
}

// Unpacks every entry under `root` (an existing, empty folder of ours). The caller removes `root` on failure.
bool unpackInto(
    const QString& archive, const QString& root, const QString& tool, QKError* error, const UnpackLimits& limits = {})
{
    int status = 0;
    QString reason;
    ZipHandle handle = openForReading(archive, status, reason);
    if (!handle)
        return archiveFailure(error, archive, tool, status, reason);
    zip_t* zip = handle.get();
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // A negative count is libzip's answer for a missing archive. The upper bound also keeps the
    // list of entries built below from growing without end.
    if (count < 0 || count > maximumEntryCount)
        return archiveFailure(
            error, archive, tool, 1, QCoreApplication::translate("OrlixKit", "The archive holds too many entries."));

    // Every entry is checked before anything is written.
    struct Entry {
        zip_uint64_t index;
        QString name;
        EntryKind kind;
        // The size the archive declares, or 0 when it declares none. The write loop uses it as a
        // ceiling, so an entry without a size may not deliver a single byte.
        zip_uint64_t size;
        time_t modified;
    };
    std::vector<Entry> entries;
    const qint64 limit = limitOf(limits);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t facts;
        zip_stat_init(&facts);
        // The name is needed for the checks and the path, so an entry without one fails the
        // archive.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &facts) != 0 || !(facts.valid & ZIP_STAT_NAME))
            return archiveFailure(error, archive, tool, zip_error_code_zip(zip_get_error(zip)), zipReason(zip));
        const QString name = QString::fromUtf8(facts.name);
        auto kind = checkEntry(zip, zip_uint64_t(i), name, reason);
        if (!kind)
            return archiveFailure(error, archive, tool, 1, reason);
        const zip_uint64_t size = (facts.valid & ZIP_STAT_SIZE) ? facts.size : 0;
        // Each size is cut to one more than the limit before it is added, so a huge declared size
        // cannot overflow the sum. With a limit of 100, sizes 60 and 50 give 110 and are refused,
        // and a single size of 2^64 - 1 counts as 101 and is refused too.
        total += qint64(std::min<zip_uint64_t>(size, zip_uint64_t(limit) + 1));
        if (total > limit)
            return archiveFailure(error, archive, tool, 1, tooLarge(limit));
        entries.push_back({ zip_uint64_t(i), name, *kind, size, (facts.valid & ZIP_STAT_MTIME) ? facts.mtime : 0 });
    }

    qint64 written = 0;
    // One buffer of 1 MiB serves all entries. Its size also sets how often progress is asked, at
    // most once per filled buffer.
    QByteArray buffer(1048576, Qt::Uninitialized);
    for (const Entry& entry : entries) {
        const QString relative = entry.name;
        if (entry.kind == EntryKind::Folder) {
            if (!makeFolders(root, relative))
                return archiveFailure(error, archive, tool, 1,
                    QCoreApplication::translate("OrlixKit", "Couldn't create the folder \"%1\".").arg(relative));
            continue;
        }
        // A file's folders may have no entries of their own, so they are made here: "a/b.txt" has
        // its slash at 1 and needs "a", while "b.txt" gives -1 and goes straight into the root.
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !makeFolders(root, relative.left(slash)))
            return archiveFailure(error, archive, tool, 1,
                QCoreApplication::translate("OrlixKit", "Couldn't create the folder \"%1\".")
                    .arg(relative.left(slash)));
        const QString path = root + QLatin1Char('/') + relative;
        // O_EXCL makes a second entry with the same path fail instead of overwriting the first.
        // O_CLOEXEC keeps the descriptor from programs started meanwhile, such as gzip below.
        const int output = ::open(QFile::encodeName(path).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entryMode(zip, entry.index, entry.kind));
        if (output < 0)
            return archiveFailure(error, archive, tool, 1,
                QCoreApplication::translate("OrlixKit", "Couldn't create the file \"%1\".").arg(relative));
        zip_file_t* file = zip_fopen_index(zip, entry.index, 0);
        // When the entry can't be opened the loop is skipped, and the reason is taken from the
        // archive handle because there is no file handle to ask.
        bool ok = file != nullptr;
        qint64 entryBytes = 0;
        while (ok) {
            // A negative count is a read error and zero is the end of the entry. This count hides
            // the number of entries outside the loop.
            const zip_int64_t count = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
            if (count < 0) {
                ok = false;
                break;
            }
            if (count == 0)
                break;
            entryBytes += count;
            written += count;
            // The sizes in the directory were checked; the data itself must not be longer than they said.
            if (zip_uint64_t(entryBytes) > entry.size || written > limit) {
                ::close(output);
                zip_fclose(file);
                return archiveFailure(error, archive, tool, 1,
                    QCoreApplication::translate("OrlixKit", "The entry \"%1\" holds more data than the archive says.")
                        .arg(relative));
            }
            ok = writeWhole(output, buffer.constData(), count);
            // Progress gets the bytes written over all entries and the sum of the declared sizes.
            // A false answer stops the unpacking; empty files and folders don't ask.
            if (ok && limits.progress && !limits.progress(written, total)) {
                ::close(output);
                zip_fclose(file);
                return archiveFailure(error, archive, tool, 1, stopped());
            }
        }
        // Scratch copies: whatever is kept of them is copied on with its own flush, so none is flushed here.
        const QString failure = file ? QString::fromUtf8(zip_file_strerror(file)) : zipReason(zip);
        if (file)
            zip_fclose(file);
        // Closing can report a write error that the writes themselves did not, so its result
        // counts.
        if (::close(output) != 0)
            ok = false;
        if (!ok)
            return archiveFailure(error, archive, tool, 1, failure);
        // The time is set after the last write, which would otherwise renew it. A failure is
        // ignored, as the contents are complete without it.
        if (entry.modified > 0) {
            const struct timespec times[2] = { { entry.modified, 0 }, { entry.modified, 0 } };
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        }
    }
    return true;
}

void removeIgnoringFailure(const QString& path)
{
    // The error code overload does not throw on a file system error, so cleaning up can't hide the
    // failure that led to it. Links are removed themselves, not followed.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}

// Adds one item and, for a folder, everything below it by recursion. `path` is where the item lies
// on disk and `name` its place in the archive; `archive` serves only messages. On failure the
// handle is left half filled for the caller to discard.
bool addItem(
    zip_t* zip, const QString& path, const QString& name, QKError* error, const QString& archive, int compressionLevel)
{
    const QFileInfo info(path);
    struct stat status { };
    // lstat shows a link as a link, so the walk never descends through one into another folder.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(errno, path));
        return false;
    }
    zip_int64_t index = -1;
    if (S_ISLNK(status.st_mode)) {
        // Unpacking refuses links, so none is written.
        QKLog(QStringLiteral("Leaving the link %1 out of %2.").arg(path, archive));
        return true;
    }
    if (S_ISDIR(status.st_mode)) {
        // Folders get entries of their own, so that empty ones survive. The trailing slash is what
        // checkEntry recognises when unpacking.
        index = zip_dir_add(zip, (name + QLatin1Char('/')).toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    } else if (S_ISREG(status.st_mode)) {
        // This only notes the file, from offset 0 to its end. The data is read in zip_close, so
        // the file must stay in place until then.
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        if (source) {
            index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
            // The archive owns the source once it was added, so it is freed here only when adding
            // failed. After a failed compression setting it must not be freed again.
            if (index < 0)
                zip_source_free(source);
            else if (zip_set_file_compression(
                         zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(std::clamp(compressionLevel, 1, 9)))
                != 0)
                index = -1;
        }
    } else {
        QKLog(QStringLiteral("Leaving the special file %1 out of %2.").arg(path, archive));
        return true;
    }
    // Also reached when no source could be made, since the index then still has its starting value
    // of -1.
    if (index < 0)
        return archiveFailure(
            error, archive, QStringLiteral("ditto -c -k"), zip_error_code_zip(zip_get_error(zip)), zipReason(zip));
    // Stores type and permissions in the upper 16 bits, the same layout checkEntry and entryMode
    // read back.
    zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(status.st_mode) << 16);
    zip_file_set_mtime(zip, zip_uint64_t(index), status.st_mtim.tv_sec, 0);
    if (!S_ISDIR(status.st_mode))
        return true;
    // Hidden and System are needed for dot files and for items Qt otherwise leaves out, such as
    // broken links, which then get their log line. Sorting by name keeps the order of entries
    // independent of the disk.
    const QStringList names
        = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : names) {
        if (!addItem(zip, path + QLatin1Char('/') + child, name + QLatin1Char('/') + child, error, archive,
                compressionLevel))
            return false;
    }
    return true;
}

} // namespace

qint64 maximumUnpackedSize()
{
    return sizeLimit.load();
}

void setMaximumUnpackedSize(qint64 bytes)
{
    // Zero or a negative number restores the default, so the shared limit is always positive.
    sizeLimit = bytes > 0 ? bytes : defaultMaximumUnpackedSize;
}

bool testArchiveAtPath(const QString& archive, QKError* error)
{
    QKClearPointer(error);
    const QString tool = QStringLiteral("zipinfo -t");
    int status = 0;
    QString reason;
    ZipHandle handle = openForReading(archive, status, reason);
    if (!handle)
        return archiveFailure(error, archive, tool, status, reason);
    const zip_int64_t count = zip_get_num_entries(handle.get(), 0);
    // Reads each entry to its end and drops the bytes, because libzip decompresses and compares
    // the checksum only while reading. Nothing is written to disk.
    QByteArray buffer(65536, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* file = zip_fopen_index(handle.get(), zip_uint64_t(i), 0);
        if (!file)
            return archiveFailure(
                error, archive, tool, zip_error_code_zip(zip_get_error(handle.get())), zipReason(handle.get()));
        zip_int64_t read = 0;
        while ((read = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()))) > 0) { }
        // Text and code are fetched while the file is still open; zip_fclose frees what they come
        // from.
        const QString failure = QString::fromUtf8(zip_file_strerror(file));
        const int code = zip_error_code_zip(zip_file_get_error(file));
        zip_fclose(file);
        if (read < 0)
            return archiveFailure(error, archive, tool, code, failure);
    }
    return true;
}

std::optional<QStringList> entryNamesOfArchiveAtPath(const QString& archive, QKError* error)
{
    QKClearPointer(error);
    int status = 0;
    QString reason;
    ZipHandle handle = openForReading(archive, status, reason);
    if (!handle) {
        archiveFailure(error, archive, QStringLiteral("zipinfo -1"), status, reason);
        // No value means the archive could not be opened; an archive without entries gives an
        // empty list instead.
        return std::nullopt;
    }
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(handle.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(handle.get(), zip_uint64_t(i), 0);
        // Names are listed as stored, so folders keep their trailing slash. Entries without a name
        // are passed over.
        if (name && *name)
            names.append(QString::fromUtf8(name));
    }
    return names;
}

bool unzipArchiveAtPathIntoFolder(
    const QString& archive, const QString& folder, QKError* error, const UnpackLimits& limits)
{
    QKClearPointer(error);
    const QString tool = QStringLiteral("unzip");
    // The staging folder lies inside the destination, so it is normally on the same file system
    // and finished items need not be copied across. The unique name keeps parallel runs apart.
    const QString staging = folder + QStringLiteral("/.unzip-") + QKUUIDString();
    if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(errno, staging));
        return false;
    }
    if (!unpackInto(archive, staging, tool, error, limits)) {
        removeIgnoringFailure(staging);
        return false;
    }
    // Only the top level is listed, as a moved folder brings its contents along. Hidden items must
    // be included or they would be deleted with the staging folder.
    const QStringList names
        = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList moved;
    for (const QString& name : names) {
        QKError failure;
        if (!QKNSFileManagerAdditions::moveItemAtPathToPath(
                staging + QLatin1Char('/') + name, folder + QLatin1Char('/') + name, &failure)) {
            // Undoes the moves made so far, so the items already placed go away with the staging
            // folder. Failures on the way back are ignored, and the error of the first failed move
            // is the one reported.
            for (const QString& back : moved)
                QKNSFileManagerAdditions::moveItemAtPathToPath(
                    folder + QLatin1Char('/') + back, staging + QLatin1Char('/') + back, nullptr);
            removeIgnoringFailure(staging);
            return archiveFailure(error, archive, tool, 1, failure.localizedDescription);
        }
        moved.append(name);
    }
    removeIgnoringFailure(staging);
    return true;
}

bool zipItemAtPathToArchiveAtPath(
    const QString& item, const QString& archive, QKError* error, int compressionLevel, const std::function<bool()>& stop)
{
    QKClearPointer(error);
    const QFileInfo archiveInfo(archive);
    // The temporary file shares the archive's folder, since rename works only within one file
    // system. "/d/a.zip" is built as "/d/.a.zip." followed by a unique text.
    const QString temporary
        = archiveInfo.absolutePath() + QStringLiteral("/.%1.%2").arg(archiveInfo.fileName(), QKUUIDString());
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip) {
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        archiveFailure(
            error, archive, QStringLiteral("ditto -c -k"), code, QString::fromUtf8(zip_error_strerror(&failure)));
        zip_error_fini(&failure);
        return false;
    }
    // libzip asks this callback during zip_close, and a nonzero answer makes the close fail. It
    // keeps only the address of `stop`, which is valid because the caller's function outlives this
    // call. The const_cast merely fits the void pointer; the callback uses it as const.
    if (stop)
        zip_register_cancel_callback_with_state(
            zip, [](zip_t*, void* asked) { return (*static_cast<const std::function<bool()>*>(asked))() ? 1 : 0; },
            nullptr, const_cast<std::function<bool()>*>(&stop));
    // Entries start with the item's own name, so packing "/d/Report" gives "Report/" and
    // "Report/x" with no trace of "/d".
    if (!addItem(zip, item, QFileInfo(item).fileName(), error, archive, compressionLevel)) {
        zip_discard(zip);
        removeIgnoringFailure(temporary);
        return false;
    }
    // The files are read, compressed and written here, so most of the time is spent in this call.
    // A failed close leaves the handle alive: its error is read first and then it is discarded.
    if (zip_close(zip) != 0) {
        archiveFailure(
            error, archive, QStringLiteral("ditto -c -k"), zip_error_code_zip(zip_get_error(zip)), zipReason(zip));
        zip_discard(zip);
        removeIgnoringFailure(temporary);
        return false;
    }
    // An archive of an empty folder still holds its entry, so the file exists; put it in place in one rename.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(archive).constData()) != 0) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(errno, archive));
        removeIgnoringFailure(temporary);
        return false;
    }
    return true;
}

QString uncompressFileAtPath(const QString& path, QKError* error, const UnpackLimits& limits)
{
    QKClearPointer(error);
    const QString tool = QStringLiteral("uncompress");
    if (!path.endsWith(QLatin1String(".Z"))) {
        archiveFailure(
            error, path, tool, 1, QCoreApplication::translate("OrlixKit", "The file's name doesn't end in \".Z\"."));
        return QString();
    }
    // Only these two folders are searched, not PATH. gzip also reads the format of compress, so it
    // stands in for that tool.
    const QString gzip = QStandardPaths::findExecutable(
        QStringLiteral("gzip"), { QStringLiteral("/usr/bin"), QStringLiteral("/bin") });
    if (gzip.isEmpty()) {
        QKLog(QStringLiteral("Couldn't decompress %1 because /usr/bin/uncompress isn't available.").arg(path));
        QKSetErrorParameter(error,
            QKError::withDomainCodeDescription(QString(QLatin1String("")), 0,
                QCoreApplication::translate("OrlixKit", "Unable to unarchive %1.  %2 isn't available.").arg(path, tool),
                path));
        return QString();
    }
    // Drops the two characters of ".Z": "a.txt.Z" unpacks to "a.txt" in the same folder.
    const QString outputPath = path.left(path.size() - 2);
    const int output
        = ::open(QFile::encodeName(outputPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (output < 0) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(errno, outputPath));
        return QString();
    }
    // The output comes through a pipe and is counted as it arrives: a small file that would unpack to far more
    // than a document can hold is stopped at the limit, not written out whole first.
    QProcess process;
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.setProgram(gzip);
    // "-c" sends the data to the pipe and leaves the ".Z" file in place. "--" ends the options, so
    // a path that starts with a dash is still read as a file.
    process.setArguments(
        { QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("-q"), QStringLiteral("--"), path });
    // With no input to read, gzip can't sit waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardOutput);
    process.start();
    const qint64 limit = limitOf(limits);
    qint64 written = 0;
    QString reason;
    bool ok = process.waitForStarted(-1);
    // Moves what has arrived from the pipe to the file until the pipe is empty or a step fails.
    // The limit is checked before the write, so the output never grows past it. Progress gets -1
    // as the total, because the unpacked size isn't known beforehand.
    const auto drain = [&] {
        while (ok && process.bytesAvailable() > 0) {
            const QByteArray chunk = process.read(1048576);
            written += chunk.size();
            if (written > limit) {
                reason = tooLarge(limit);
                ok = false;
            } else if (!writeWhole(output, chunk.constData(), chunk.size())) {
                reason = QString::fromLocal8Bit(std::strerror(errno));
                ok = false;
            } else if (limits.progress && !limits.progress(written, -1)) {
                reason = stopped();
                ok = false;
            }
        }
    };
    while (ok && process.state() != QProcess::NotRunning) {
        // The wait is short so that the end of the process is noticed soon. Reading as it goes
        // also keeps gzip from blocking on a full pipe.
        process.waitForReadyRead(100);
        drain();
    }
    // The process may have ended before the loop was entered, with its output still in the buffer.
    drain();
    // After a failure on this side gzip may still be writing, so it is killed and waited for
    // before its state is read.
    if (!ok && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
    // The exit code means something only after a normal end; -1 stands for a run that was stopped,
    // crashed or never started.
    const int status = ok && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The descriptor is closed in any case, as close stands first in the condition. Its error is
    // recorded only when nothing failed earlier.
    if (::close(output) != 0 && ok) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        ok = false;
    }
    if (!ok || status != 0) {
        QFile::remove(outputPath);
        QKLog(QStringLiteral("Couldn't decompress %1.").arg(path));
        // A reason found here, such as the limit, goes before gzip's own words, which are used
        // when there is none.
        if (reason.isEmpty())
            reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        archiveFailure(error, path, tool, status, reason);
        return QString();
    }
    return outputPath;
}

} // namespace QKArchives

namespace QKNSFileManagerAdditions {

std::shared_ptr<QKFileManagerTemporaryFilePathArray> contentsOfFileArchiveAtPathUnarchive(
    const QString& archive, bool unarchive, QKError* error)
{
    QKClearPointer(error);
    auto result = QKFileManagerTemporaryFilePathArray::temporaryFilePathArray();
    // On each failure the still empty list is returned, so callers must look at the error to tell
    // it from an archive without entries.
    if (!QKArchives::testArchiveAtPath(archive, error))
        return result;
    // Without unpacking, the list holds the names inside the archive, which are not paths of files
    // on disk.
    if (!unarchive) {
        if (auto names = QKArchives::entryNamesOfArchiveAtPath(archive, error)) {
            for (const QString& name : *names)
                result->addFilePath(name);
        }
        return result;
    }
    const QString base = QKTemporaryDirectory();
    const QString folder = base + QLatin1Char('/') + QKUUIDString();
    if (base.isEmpty() || !QDir().mkpath(folder)) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(base.isEmpty() ? ENOENT : EACCES, folder));
        return result;
    }
    // No limits are passed, so the shared size limit applies and progress is not reported.
    if (!QKArchives::unpackInto(archive, folder, QStringLiteral("ditto -x -k"), error)) {
        QKLog(QStringLiteral("Couldn't unarchive %1.").arg(archive));
        QKArchives::removeIgnoringFailure(folder);
        return result;
    }
    // The result learns of the folder only after a complete unpacking; until then a failure
    // removes it here.
    result->setParentFolder(folder);
    for (const QString& path : contentsOfDirectoryAtPathReturnAbsolutePaths(folder, true))
        result->addFilePath(path);
    return result;
}

} // namespace QKNSFileManagerAdditions
