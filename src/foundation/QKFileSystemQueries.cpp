/*
 * Answers questions about files, folders and the volumes they lie on, from the mount table, the
 * stat family of calls and Qt's file classes. Volume questions go through mountOfPath, which reads
 * /proc/self/mountinfo afresh and picks the deepest mount holding the path; typeWithFallback takes
 * the file system's type from it, and the native, network and local tests judge that string. Two
 * hooks, one for the type and one for the read-only answer, are kept between calls and asked
 * before the system. The identity tests compare device and inode numbers, not names. Two functions
 * change the disk: one makes private folders, the other removes orphaned "._" files.
 */
#include "foundation/QKFileSystemQueries.h"

#include "foundation/QKLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace QKNSFileManagerAdditions {

namespace {

// One line of the mount table. The mount point and the source arrive here already unescaped, so
// they can be compared with ordinary paths.
struct MountEntry {
    QString mountPoint;
    QString type;
    // A device such as "/dev/sda1", or for a mount without one whatever name it was given, such as
    // "tmpfs".
    QString source;
};

// Mount points in mountinfo escape space, tab, newline and backslash as octal.
QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape is a backslash and three octal digits: "My\040Disk" becomes "My Disk", since
        // 040 is 32, the space. The bounds test lets an escape end exactly at the field's last
        // byte.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                // The loop's own step passes the backslash, and these three pass the digits.
                i += 3;
                continue;
            }
        }
        // A backslash without three octal digits after it is kept as it stands.
        out.append(field[i]);
    }
    // Decoded only once the bytes are whole, since a multi-byte character may be spread over
    // several of them.
    return QFile::decodeName(out);
}

// Gives the mounts in the table's order, which mountOfPath relies on; the list is empty when the
// table can't be opened.
QList<MountEntry> readMounts()
{
    QList<MountEntry> mounts;
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return mounts;
    // Read to the end: the file is generated and reports no size.
    const QByteArray contents = file.readAll();
    for (const QByteArray& line : contents.split('\n')) {
        // In "36 35 98:0 / /mnt rw shared:1 - ext4 /dev/sdb1 rw" field 4 is the mount point. The
        // number of optional fields before the lone dash varies, so the type and the source are
        // counted from the dash (here field 7), not from the start.
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        // Also drops the empty piece that follows the last newline.
        if (fields.size() < 5 || separator < 0 || separator + 2 >= fields.size())
            continue;
        mounts.append({ unescapeMountField(fields[4]), QString::fromUtf8(fields[separator + 1]),
            unescapeMountField(fields[separator + 2]) });
    }
    return mounts;
}

// The item's real path, or that of its nearest existing folder when it does not exist yet.
QString existingCanonicalPath(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    while (!current.isEmpty()) {
        // canonicalFilePath is empty for an item that doesn't exist. For "/data/new/a.txt" with
        // only "/data" present, the loop tries the file, then "/data/new", and answers with the
        // real path of "/data".
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        const QString parent = QFileInfo(current).absolutePath();
        // The root is its own parent, so without this test the loop would not end.
        if (parent == current)
            break;
        current = parent;
    }
    return QStringLiteral("/");
}

// Finds the mount whose mount point is the longest one holding the path. Links are resolved first,
// so an item reached through a link is placed on the volume of its target.
std::optional<MountEntry> mountOfPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString canonical = existingCanonicalPath(path);
    std::optional<MountEntry> best;
    for (const MountEntry& mount : readMounts()) {
        const QString& point = mount.mountPoint;
        // The added slash keeps "/home" from claiming "/homework/a"; the root is tested apart,
        // because adding a slash to it would give "//".
        const bool inside
            = point == QLatin1String("/") || canonical == point || canonical.startsWith(point + QLatin1Char('/'));
        // For "/home/a" both "/" and "/home" match, and "/home" wins with 5 characters against 1.
        // On equal lengths the later line wins, because a mount made over another at the same
        // point hides the earlier one.
        if (inside && (!best || point.size() >= best->mountPoint.size()))
            best = mount;
    }
    return best;
}

// The type of the path's file system, falling back to that of its volume (an item not made yet); empty after logging
// when both fail.
FileSystemTypeHook& typeHook()
{
    // A static inside the function exists from its first use, whatever order the program's other
    // statics are set up in.
    static FileSystemTypeHook hook;
    return hook;
}

QString typeWithFallback(const QString& path)
{
    // An empty string from the hook is an answer too and is returned as it is; only std::nullopt
    // goes on to the system.
    if (typeHook())
        if (std::optional<QString> type = typeHook()(path))
            return *type;
    struct statfs facts { };
    const QByteArray native = QFile::encodeName(path);
    // The call only tells whether the item can be reached; the type is taken from the mount table,
    // which has it as a name.
    if (!path.isEmpty() && ::statfs(native.constData(), &facts) == 0) {
        if (auto mount = mountOfPath(path))
            return mount->type;
    }
    const QString volume = volumeOfItemAtPath(path);
    const QByteArray nativeVolume = QFile::encodeName(volume);
    if (volume.isEmpty() || ::statfs(nativeVolume.constData(), &facts) != 0) {
        // Saved at once, since building the message may change errno.
        const int failure = errno;
        QKLog(QStringLiteral("Couldn't stat %1 (%2) (%3)")
                  .arg(volume, QString::fromLocal8Bit(std::strerror(failure)), QString::number(failure)));
        return QString(QLatin1String(""));
    }
    auto mount = mountOfPath(volume);
    return mount ? mount->type : QString(QLatin1String(""));
}

} // namespace

bool isAccessibleFileAtPath(const QString& path)
{
    // Asks for both rights, so a file that can be read but not written doesn't count as
    // accessible.
    return isAccessibleFileAtPathMode(path, R_OK | W_OK);
}

bool isAccessibleFileAtPathMode(const QString& path, int mode)
{
    if (path.isEmpty())
        return false;
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

ReadOnlyVolumeHook& readOnlyVolumeHook()
{
    static ReadOnlyVolumeHook hook;
    return hook;
}

// An empty hook brings the system's own answer back. The hook is read without a lock, so it must
// be set while no other thread is asking.
void setReadOnlyVolumeHook(ReadOnlyVolumeHook hook)
{
    readOnlyVolumeHook() = std::move(hook);
}

bool volumeOfItemAtPathIsReadOnly(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (const auto& hook = readOnlyVolumeHook())
        if (const std::optional<bool> answer = hook(path))
            return *answer;
    // An item not made yet lies on the volume of the nearest folder that is there.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // For "/mnt/usb/new/a.txt" with "/mnt/usb" present, this climbs two steps. The root ends the
    // climb in any case.
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/"))
        existing = QFileInfo(existing).absolutePath();
    struct statvfs volume { };
    // A volume that can't be queried is reported as writable.
    return ::statvfs(QFile::encodeName(existing).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

bool isDirectoryAtPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Makes each missing folder along the path in turn, open to its owner alone. Folders already there
// keep their permissions, and those made before a failure stay.
bool createPrivateDirectoryAtPath(const QString& path, QString* reason)
{
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An absolute path grows as "/a", "/a/b"; a relative one as "./a", "./a/b".
    QString current = clean.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(".");
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat info { };
        int failure = 0;
        // stat follows links, so a link to a folder serves as a folder on the way.
        if (::stat(native.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            // EEXIST is let through because another process may have made the folder between the
            // stat and the mkdir.
            failure = ENOTDIR;
        } else if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            failure = errno;
        }
        if (failure) {
            if (reason)
                *reason = QString::fromLocal8Bit(std::strerror(failure)) + QStringLiteral(": ") + current;
            return false;
        }
    }
    return true;
}

// Three places, such as "r-a" for an item that can be read but not written: the first two letters
// are Qt's view, while the last asks access() about reading.
QString permissionsDescriptionOfItemAtPath(const QString& path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1%2%3").arg(info.isReadable() ? QStringLiteral("r") : QStringLiteral("-"),
        info.isWritable() ? QStringLiteral("w") : QStringLiteral("-"),
        isAccessibleFileAtPathMode(path, R_OK) ? QStringLiteral("a") : QStringLiteral("-"));
}

// Never empty: an empty path and a path whose mount isn't found both answer with the root. An item
// not made yet gets the volume of its nearest existing folder.
QString volumeOfItemAtPath(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    auto mount = mountOfPath(path);
    return mount ? mount->mountPoint : QStringLiteral("/");
}

QString volumeOfItemAtURL(const QUrl& url)
{
    return volumeOfItemAtPath(url.toLocalFile());
}

void setFileSystemTypeHook(FileSystemTypeHook hook) { typeHook() = std::move(hook); }

QString fileSystemTypeOfItemAtPath(const QString& path)
{
    return typeWithFallback(path);
}

// Wider than its name: the usual Linux file systems, tmpfs and overlay count as well. The
// comparison is exact and case-sensitive.
bool fileSystemTypeIsAppleNative(const QString& type, uint32_t subtype)
{
    static const QStringList native = { QStringLiteral("apfs"), QStringLiteral("hfs"), QStringLiteral("afpfs"),
        QStringLiteral("ext2"), QStringLiteral("ext3"), QStringLiteral("ext4"), QStringLiteral("btrfs"),
        QStringLiteral("xfs"), QStringLiteral("zfs"), QStringLiteral("f2fs"), QStringLiteral("jfs"),
        QStringLiteral("reiserfs"), QStringLiteral("nilfs2"), QStringLiteral("bcachefs"), QStringLiteral("tmpfs"),
        QStringLiteral("overlay") };
    if (native.contains(type))
        return true;
    // Clearing the bit of value 2 lets subtypes 4 and 6 both pass, while 5 stays 5 and fails.
    return type == QLatin1String("smbfs") && (subtype & ~uint32_t(2)) == 4;
}

// "exfat" is not among these, so such a volume doesn't get the answer for FAT.
bool fileSystemTypeIsMSDOS(const QString& type)
{
    return type == QLatin1String("msdos") || type == QLatin1String("vfat");
}

// A type missing from this list is taken as local by volumeOfItemAtPathIsLocal, so a new network
// file system has to be added here.
bool fileSystemTypeIsNetwork(const QString& type)
{
    static const QStringList network = { QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("afpfs"), QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("9p"), QStringLiteral("afs"), QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.glusterfs") };
    return network.contains(type);
}

bool fileSystemTypeOfItemAtPathIsAppleNative(const QString& path)
{
    const QString type = typeWithFallback(path);
    // An unknown type answers false here and in volumeOfItemAtPathIsLocal, so a volume that
    // couldn't be identified is neither native nor local.
    return !type.isEmpty() && fileSystemTypeIsAppleNative(type);
}

bool volumeOfItemAtPathIsLocal(const QString& path)
{
    const QString type = typeWithFallback(path);
    return !type.isEmpty() && !fileSystemTypeIsNetwork(type);
}

// True when the device mounted for the path has a link in /dev/disk/by-uuid. The item itself must
// exist, and mounts whose source isn't under /dev/ are ruled out early.
bool volumeOfItemAtPathHasUniqueID(const QString& path)
{
    struct statfs facts { };
    if (path.isEmpty() || ::statfs(QFile::encodeName(path).constData(), &facts) != 0)
        return false;
    auto mount = mountOfPath(path);
    if (!mount || !mount->source.startsWith(QLatin1String("/dev/")))
        return false;
    // Both sides are resolved to the real device node, since the mount table may name a link such
    // as one under /dev/mapper.
    const QString device = QFileInfo(mount->source).canonicalFilePath();
    // The entries are links to block devices, which Qt lists only with QDir::System.
    QDirIterator it(QStringLiteral("/dev/disk/by-uuid"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (QFileInfo(it.filePath()).canonicalFilePath() == device)
            return true;
    }
    return false;
}

// Gives the mount's source, which for a network share is the name of the share and not a device.
// Unlike the type lookup, it doesn't fall back to the volume of an item that is missing.
QString fileSystemBSDDeviceOfItemAtPath(const QString& path)
{
    struct statfs facts { };
    if (path.isEmpty() || ::statfs(QFile::encodeName(path).constData(), &facts) != 0) {
        const int failure = errno;
        QKLog(QStringLiteral("Couldn't stat %1 (%2)").arg(path, QString::number(failure)));
        return QString(QLatin1String(""));
    }
    auto mount = mountOfPath(path);
    return mount ? mount->source : QString(QLatin1String(""));
}

// Reads the mount table directly, so a type set through the hook has no effect on the description.
QString fileSystemFormatDescriptionOfItemAtPath(const QString& path)
{
    static const QList<std::pair<const char*, const char*>> names = { { "ext2", "Linux ext2" },
        { "ext3", "Linux ext3" }, { "ext4", "Linux ext4" }, { "btrfs", "Btrfs" }, { "xfs", "XFS" }, { "zfs", "ZFS" },
        { "f2fs", "F2FS" }, { "tmpfs", "Memory (tmpfs)" }, { "overlay", "Overlay" }, { "vfat", "MS-DOS (FAT)" },
        { "msdos", "MS-DOS (FAT)" }, { "exfat", "ExFAT" }, { "ntfs", "Windows NT File System (NTFS)" },
        { "ntfs3", "Windows NT File System (NTFS)" }, { "fuseblk", "FUSE" }, { "cifs", "SMB (Windows sharing)" },
        { "smb3", "SMB (Windows sharing)" }, { "nfs", "NFS" }, { "nfs4", "NFS" }, { "iso9660", "ISO 9660" },
        { "udf", "UDF" }, { "hfsplus", "Mac OS Extended" }, { "apfs", "APFS" } };
    struct statfs facts { };
    // A missing item is still described through its volume.
    const bool readable = !path.isEmpty()
        && (::statfs(QFile::encodeName(path).constData(), &facts) == 0
            || ::statfs(QFile::encodeName(volumeOfItemAtPath(path)).constData(), &facts) == 0);
    auto mount = readable ? mountOfPath(path) : std::nullopt;
    if (!mount)
        return QCoreApplication::translate("OrlixKit", "Unknown");
    for (const auto& [type, name] : names) {
        if (mount->type == QLatin1String(type))
            return QString::fromLatin1(name);
    }
    // A type without an entry in the table is shown under the system's own name for it.
    return mount->type;
}

QString fileSystemFormatDescriptionOfItemAtURL(const QUrl& url)
{
    return fileSystemFormatDescriptionOfItemAtPath(url.toLocalFile());
}

// stat follows links, so a link and its target are the same file, and so are two hard links. When
// either item is missing the answer is false.
bool fileReferencedAtPathIsTheSameFileReferencedAtPath(const QString& path, const QString& otherPath)
{
    if (path.isEmpty() || otherPath.isEmpty())
        return false;
    struct stat first {
    }, second {};
    if (::stat(QFile::encodeName(path).constData(), &first) != 0
        || ::stat(QFile::encodeName(otherPath).constData(), &second) != 0)
        return false;
    // Inode numbers are unique only within one file system, so the device has to match too.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool fileReferencedByURLIsTheSameFileReferencedByURL(const QUrl& url, const QUrl& otherURL)
{
    if (url.isEmpty() || otherURL.isEmpty())
        return false;
    return fileReferencedAtPathIsTheSameFileReferencedAtPath(url.toLocalFile(), otherURL.toLocalFile());
}

// An empty folder gives an empty list and a failure gives std::nullopt, so callers can tell them
// apart. The "absolute" paths start with the folder as it was passed: a relative folder gives
// relative paths.
std::optional<QStringList> subpathsOfDirectoryAtPathReturnAbsolutePaths(
    const QString& folder, bool absolute, QKError* error)
{
    QKClearPointer(error);
    const QFileInfo info(folder);
    if (!info.isDir()) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(info.exists() ? ENOTDIR : ENOENT, folder));
        return std::nullopt;
    }
    QStringList paths;
    const QDir root(folder);
    // Links to folders are listed but not entered, which also keeps a link to a parent folder from
    // making the walk endless. QDir::System brings in dangling links, sockets and device nodes.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        paths.append(absolute ? path : root.relativeFilePath(path));
    }
    // The walk has no fixed order. Whole paths are compared, so "a-b" comes before "a/c", because
    // "-" sorts before "/".
    paths.sort();
    return paths;
}

// A failure gives an empty list just as an empty folder does; only the error tells the two apart.
QStringList contentsOfDirectoryAtPathReturnAbsolutePaths(const QString& folder, bool absolute, QKError* error)
{
    QKClearPointer(error);
    const QFileInfo info(folder);
    if (!info.isDir()) {
        QKSetErrorParameter(error, QKError::withPOSIXCode(info.exists() ? ENOTDIR : ENOENT, folder));
        return {};
    }
    const QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (!absolute)
        return names;
    QStringList paths;
    for (const QString& name : names)
        paths.append(folder + QLatin1Char('/') + name);
    return paths;
}

QStringList visibleContentsOfDirectoryAtPathReturnAbsolutePaths(const QString& folder, bool absolute)
{
    QStringList result;
    for (const QString& name : contentsOfDirectoryAtPathReturnAbsolutePaths(folder, false)) {
        // Hidden means a leading dot, the Unix convention.
        if (!name.startsWith(QLatin1Char('.')))
            result.append(absolute ? folder + QLatin1Char('/') + name : name);
    }
    return result;
}

// Finds a renamed item by its device and inode among the given names. With several hard links to
// it, the first name in the list wins.
QString entryWithIdentity(const QDir& folder, const QStringList& names, dev_t device, ino_t fileNumber)
{
    // Zero stands for an identity that was never learnt, so nothing may match it.
    if (fileNumber == 0)
        return {};
    for (const QString& name : names) {
        const QString candidate = folder.filePath(name);
        struct stat status { };
        // lstat looks at the entry itself, so a link pointing to the item isn't mistaken for it.
        if (::lstat(QFile::encodeName(candidate).constData(), &status) == 0 && status.st_dev == device
            && status.st_ino == fileNumber)
            return candidate;
    }
    return {};
}

// Lists a folder in the system's order without a stat for each entry. Nothing is filtered, so "."
// and ".." are among the entries and callers must expect them.
std::optional<QList<QKDirectoryEntry>> readdirContentsOfDirectoryAtPath(const QString& folder)
{
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return std::nullopt;
    QList<QKDirectoryEntry> entries;
    while (struct dirent* entry = ::readdir(directory)) {
        const QString name = QString::fromUtf8(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems don't report a type while listing, and only then is the entry looked
        // up. A link to a folder is not a folder in either case.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status { };
            isDirectory = ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(status.st_mode);
        }
        entries.append({ folder + QLatin1Char('/') + name, isDirectory });
    }
    ::closedir(directory);
    return entries;
}

// Removes each "._name" file whose "name" is gone from the same folder.
void removeOrphanedAppleDoubleFilesInDirectoryAtPath(const QString& folder)
{
    auto entries = readdirContentsOfDirectoryAtPath(folder);
    if (!entries)
        return;
    QStringList orphans;
    for (const QKDirectoryEntry& entry : *entries) {
        const QString name = QFileInfo(entry.path).fileName();
        // A file called just "._" has no companion name and is left alone.
        if (!name.startsWith(QLatin1String("._")) || name.size() <= 2)
            continue;
        struct stat status { };
        const QByteArray companion = QFile::encodeName(folder + QLatin1Char('/') + name.mid(2));
        // Only a companion known to be missing makes an orphan; after another failure, such as a
        // refused access, the file is kept. A dangling link counts as present, since lstat doesn't
        // follow it.
        if (::lstat(companion.constData(), &status) != 0 && errno == ENOENT)
            orphans.append(entry.path);
    }
    // Removed only after every test: were "._a" deleted during the loop, "._._a" would turn into
    // an orphan depending on the listing order. unlink refuses folders, so a folder with such a
    // name stays.
    for (const QString& orphan : orphans)
        ::unlink(QFile::encodeName(orphan).constData());
}

// Asks Qt and then stat() about the same path, so the log shows where the two disagree.
void logDebugInfoForFileAtPath(const QString& path)
{
    QKLog(QStringLiteral("DEBUG:  Does %1 exist?").arg(path));
    const QFileInfo info(path);
    if (info.exists()) {
        QKLog(QStringLiteral("DEBUG:  Default file manager says yes, %1 exists.").arg(path));
        QKLog(QStringLiteral("DEBUG:  %1 attributes:\n").arg(path));
        QKLog(QStringLiteral("size:  %1, permissions:  %2, owner:  %3, modified:  %4")
                  .arg(QString::number(info.size()), QString::number(int(info.permissions()), 16), info.owner(),
                      info.lastModified().toUTC().toString(Qt::ISODate)));
        // One arg call fills in every place at once, so a path that itself contains "%2" is logged
        // unchanged.
        QKLog(QStringLiteral("DEBUG:  Is %1 writable?  %2.  Accessible?  %3\n\n")
                  .arg(path, info.isWritable() ? QStringLiteral("Yes") : QStringLiteral("No"),
                      isAccessibleFileAtPath(path) ? QStringLiteral("Yes") : QStringLiteral("No")));
    } else {
        QKLog(QStringLiteral("DEBUG:  Default file manager can't access %1\n\n").arg(path));
    }
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        QKLog(QStringLiteral("DEBUG:  stat() says yes, %1 exists.").arg(path));
        QKLog(QStringLiteral("DEBUG:  %1 attributes:\n").arg(path));
        QKLog(QStringLiteral("inode:  %1").arg(quint64(status.st_ino)));
        QKLog(QStringLiteral("ctime:  %1").arg(qint64(status.st_ctim.tv_sec)));
        // Printed in hexadecimal with the file type bits included: a regular file with permissions
        // 0644 shows as 81a4.
        QKLog(QStringLiteral("mode:  %1").arg(QString::number(status.st_mode, 16)));
        QKLog(QStringLiteral("DEBUG:  Is %1 accessible?  %2")
                  .arg(path, isAccessibleFileAtPath(path) ? QStringLiteral("Yes") : QStringLiteral("No")));
    } else {
        QKLog(QStringLiteral("DEBUG:  Can't stat() %1").arg(path));
    }
}

} // namespace QKNSFileManagerAdditions
