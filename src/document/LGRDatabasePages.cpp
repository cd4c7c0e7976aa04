#include "document/LGRDatabasePages.h"

#include "foundation/QKFileCopy.h"

#include "foundation/QKSQLite3.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace LGRDatabasePages {

namespace {

// SQLite's rollback journal: a header sector, then one record per page (its number, its old content and a checksum).
constexpr unsigned char journalMagic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };
constexpr int journalHeaderSize = 512;
// This writer's mark in the header sector after SQLite's 28 bytes, then the SHA-256 of the first page it writes.
constexpr char journalMark[8] = { 'L', 'W', 'p', 'a', 'g', 'e', 's', '1' };
constexpr int journalMarkOffset = 28;
constexpr int firstPageDigestOffset = journalMarkOffset + 8;
constexpr int firstPageDigestSize = 32;
// SQLite's lock bytes: the pending byte, the reserved byte and the shared range after them.
constexpr off_t lockBytesStart = 0x40000000;
constexpr off_t lockBytesLength = 512;

std::mutex observerMutex;
std::function<void(Moment)>& observer()
{
    static std::function<void(Moment)> instance;
    return instance;
}

void reach(Moment moment)
{
    std::function<void(Moment)> watching;
    {
        std::lock_guard lock(observerMutex);
        watching = observer();
    }
    if (watching)
        watching(moment);
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value)
        : fd(value)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// A whole file mapped for reading.
struct Mapping {
    const char* bytes = nullptr;
    size_t size = 0;
    Mapping(int fd, int64_t length)
        : size(size_t(length))
    {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED)
            bytes = static_cast<const char*>(mapped);
    }
    ~Mapping()
    {
        if (bytes)
            ::munmap(const_cast<char*>(bytes), size);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool isValid() const { return bytes != nullptr; }
};

// The whole of length bytes at offset through pread or pwrite, however many calls that takes; a call that moves
// nothing is an error (EIO) rather than an endless loop.
template <typename Bytes, typename Transfer>
bool transferAt(int fd, Bytes* data, int64_t length, int64_t offset, Transfer transfer)
{
    while (length > 0) {
        const ssize_t count = transfer(fd, data, size_t(length), off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            return false;
        }
        data += count;
        length -= count;
        offset += count;
    }
    return true;
}

bool readAt(int fd, char* data, int64_t length, int64_t offset)
{
    return transferAt(fd, data, length, offset, ::pread);
}

bool writeAt(int fd, const char* data, int64_t length, int64_t offset)
{
    return transferAt(fd, data, length, offset, ::pwrite);
}

void putBigEndian(char* place, uint32_t value)
{
    place[0] = char(value >> 24);
    place[1] = char(value >> 16);
    place[2] = char(value >> 8);
    place[3] = char(value);
}

// The page size a database file's header gives, when the file is one SQLite writes through a rollback journal;
// 0 for anything else (not a database, write-ahead logging, a damaged header).
int64_t rollbackJournalPageSize(int fd)
{
    unsigned char header[100];
    if (!readAt(fd, reinterpret_cast<char*>(header), sizeof header, 0)
        || std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1)
        return 0;
    const int64_t size = header[16] == 0 && header[17] == 1 ? 65536 : (int64_t(header[16]) << 8) | header[17];
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

void syncFolderOf(const QString& path)
{
    // Some file systems cannot flush a folder; the file's own flush is what the data needs.
    const Descriptor folder(
        ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0)
        ::fsync(folder.fd);
}

size_t pageDigest(const char* page, int64_t pageSize)
{
    return qHashBits(page, size_t(pageSize), size_t(0x9e3779b97f4a7c15ULL));
}

// What this process last wrote into a database file, or read of it whole: the file as it was then and the digest of
// each of its pages.
struct KnownPages {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    struct timespec changed;
    int64_t pageSize;
    std::vector<size_t> digests;
};
std::mutex knownMutex;
std::map<QString, KnownPages>& knownFiles()
{
    static std::map<QString, KnownPages> instance;
    return instance;
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void remember(const QString& path, const struct stat& status, int64_t pageSize, std::vector<size_t> digests)
{
    std::lock_guard lock(knownMutex);
    knownFiles()[path] = KnownPages { status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim,
        pageSize, std::move(digests) };
}

// The digests of the file's pages, taken out of what is known: only when the file is still the one they were taken
// of (the same file, size and times, which every write changes) and its first page, whose change counter every
// SQLite transaction moves, still has its digest.
std::optional<std::vector<size_t>> knownDigests(
    const QString& path, int fd, const struct stat& status, int64_t pageSize)
{
    std::optional<KnownPages> known;
    {
        std::lock_guard lock(knownMutex);
        const auto found = knownFiles().find(path);
        if (found == knownFiles().end())
            return std::nullopt;
        known = std::move(found->second);
        knownFiles().erase(found);
    }
    if (known->device != status.st_dev || known->inode != status.st_ino || known->size != status.st_size
        || !sameTime(known->modified, status.st_mtim) || !sameTime(known->changed, status.st_ctim)
        || known->pageSize != pageSize || int64_t(known->digests.size()) * pageSize != status.st_size)
        return std::nullopt;
    QByteArray first(pageSize, Qt::Uninitialized);
    if (!readAt(fd, first.data(), pageSize, 0) || pageDigest(first.constData(), pageSize) != known->digests.front())
        return std::nullopt;
    return std::move(known->digests);
}

struct ChangedPage {
    uint32_t number; // from 1, as SQLite counts
    QByteArray before; // empty for a page the destination did not have
    QByteArray after; // empty for a page the source no longer has
};

uint32_t recordChecksum(uint32_t nonce, const QByteArray& page)
{
    uint32_t sum = nonce;
    for (qsizetype i = page.size() - 200; i > 0; i -= 200)
        sum += static_cast<unsigned char>(page[i]);
    return sum;
}

QByteArray firstPageDigest(const QByteArray& page)
{
    return QCryptographicHash::hash(page, QCryptographicHash::Sha256);
}

Outcome failed(QKError* error, const QString& path)
{
    QKSetErrorParameter(error, QKError::withPOSIXCode(errno ? errno : EIO, path));
    return Outcome::Failed;
}

// Puts the destination back as it was from the pages kept in memory; true when it is whole again and flushed.
bool restore(int fd, const std::vector<ChangedPage>& changed, int64_t pageSize, int64_t pages)
{
    for (const ChangedPage& page : changed)
        if (!page.before.isEmpty()
            && !writeAt(fd, page.before.constData(), pageSize, int64_t(page.number - 1) * pageSize))
            return false;
    return ::ftruncate(fd, off_t(pages * pageSize)) == 0 && ::fsync(fd) == 0;
}

} // namespace

void rememberPagesOf(const QString& path)
{
    const Descriptor file(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status { };
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const int64_t pageSize = rollbackJournalPageSize(file.fd);
    if (pageSize == 0 || status.st_size % pageSize != 0 || status.st_size == 0)
        return;
    const Mapping map(file.fd, status.st_size);
    if (!map.isValid())
        return;
    std::vector<size_t> digests;
    digests.reserve(size_t(status.st_size / pageSize));
    for (int64_t offset = 0; offset < status.st_size; offset += pageSize)
        digests.push_back(pageDigest(map.bytes + offset, pageSize));
    // A file written while it was read is not known.
    struct stat after { };
    if (::fstat(file.fd, &after) == 0 && sameTime(after.st_mtim, status.st_mtim)
        && sameTime(after.st_ctim, status.st_ctim) && after.st_size == status.st_size)
        remember(path, status, pageSize, std::move(digests));
}

void setMomentObserverForTesting(std::function<void(Moment)> watching)
{
    std::lock_guard lock(observerMutex);
    observer() = std::move(watching);
}

Outcome writeChangedPages(const QString& source, const QString& destination, QKError* error)
{
    QKClearPointer(error);
    const QString journalPath = destination + QStringLiteral("-journal");
    struct stat status { };
    // A journal or a log beside the database belongs to a write this one must not mix with.
    for (const char* suffix : { "-journal", "-wal" })
        if (::lstat(native(destination + QLatin1String(suffix)).constData(), &status) == 0)
            return Outcome::NotApplicable;

    // FAT and network volumes keep their locks and flushes loosely: the whole copy is the safe road there.
    if (!QKNSFileManagerAdditions::copiesIntoItemAtPathDirectly(source, destination))
        return Outcome::NotApplicable;
    const Descriptor input(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    const Descriptor output(::open(native(destination).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat sourceStatus { };
    struct stat destinationStatus { };
    if (input.fd < 0 || output.fd < 0 || ::fstat(input.fd, &sourceStatus) != 0
        || ::fstat(output.fd, &destinationStatus) != 0 || !S_ISREG(sourceStatus.st_mode)
        || !S_ISREG(destinationStatus.st_mode) || destinationStatus.st_nlink != 1)
        return Outcome::NotApplicable;
    const int64_t pageSize = rollbackJournalPageSize(output.fd);
    if (pageSize == 0 || rollbackJournalPageSize(input.fd) != pageSize || sourceStatus.st_size % pageSize != 0
        || destinationStatus.st_size % pageSize != 0 || sourceStatus.st_size == 0)
        return Outcome::NotApplicable;

    // The lock SQLite takes to write: no connection of another process (or of this one) reads or writes the file
    // meanwhile, and none takes the journal for a hot one while it is being written.
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = lockBytesStart;
    lock.l_len = lockBytesLength;
    if (::fcntl(output.fd, F_OFD_SETLK, &lock) != 0)
        return Outcome::NotApplicable;
    // Still nobody's journal: another writer may have made one before the lock was taken.
    if (::lstat(native(journalPath).constData(), &status) == 0)
        return Outcome::NotApplicable;

    const int64_t oldPages = destinationStatus.st_size / pageSize;
    const int64_t newPages = sourceStatus.st_size / pageSize;
    // Beyond this many changed pages, a whole new copy costs less than a journal of the old ones and the pages.
    const int64_t mostChanged = std::max<int64_t>(64, oldPages / 8);
    std::vector<ChangedPage> changed;
    int64_t journaled = 0;
    // The pages are compared by their digests when this process knows the destination's (it wrote or read it last
    // and nothing changed it since): only the source is read then, and the old pages that changed. Otherwise both
    // files are compared where the system keeps them, without copying them out first.
    const Mapping newMap(input.fd, sourceStatus.st_size);
    if (!newMap.isValid())
        return Outcome::NotApplicable;
    std::vector<size_t> newDigests;
    newDigests.reserve(size_t(newPages));
    for (int64_t i = 0; i < newPages; ++i)
        newDigests.push_back(pageDigest(newMap.bytes + i * pageSize, pageSize));
    std::optional<std::vector<size_t>> oldDigests = knownDigests(destination, output.fd, destinationStatus, pageSize);
    std::optional<Mapping> oldMap;
    if (!oldDigests) {
        oldMap.emplace(output.fd, destinationStatus.st_size);
        if (!oldMap->isValid())
            return Outcome::NotApplicable;
    }
    for (int64_t i = 0; i < std::max(oldPages, newPages); ++i) {
        const char* now = newMap.bytes + i * pageSize;
        if (i < oldPages && i < newPages
            && (oldDigests ? (*oldDigests)[size_t(i)] == newDigests[size_t(i)]
                           : std::memcmp(oldMap->bytes + i * pageSize, now, size_t(pageSize)) == 0))
            continue;
        ChangedPage page { uint32_t(i + 1), {}, {} };
        if (i < oldPages) {
            if (++journaled > mostChanged)
                return Outcome::NotApplicable;
            if (oldMap) {
                page.before = QByteArray(oldMap->bytes + i * pageSize, pageSize);
            } else {
                page.before = QByteArray(pageSize, Qt::Uninitialized);
                if (!readAt(output.fd, page.before.data(), pageSize, i * pageSize))
                    return failed(error, destination);
            }
        }
        if (i < newPages)
            page.after = QByteArray(now, pageSize);
        changed.push_back(std::move(page));
    }
    const struct timespec times[2] = { sourceStatus.st_atim, sourceStatus.st_mtim };
    if (changed.empty()) {
        struct stat written { };
        if (::futimens(output.fd, times) == 0 && ::fstat(output.fd, &written) == 0)
            remember(destination, written, pageSize, std::move(newDigests));
        return Outcome::Written;
    }

    // The journal, whole with its count, flushed once, and its name in the folder flushed: only then is the database
    // touched. A journal cut short by a power failure on the way holds the old pages it got to, each checked by its
    // record's checksum, or the zeros of blocks never written, which end the playback.
    const uint32_t nonce = QRandomGenerator::system()->generate();
    QByteArray contents(journalHeaderSize, '\0');
    std::memcpy(contents.data(), journalMagic, sizeof journalMagic);
    putBigEndian(contents.data() + 12, nonce);
    putBigEndian(contents.data() + 16, uint32_t(oldPages));
    putBigEndian(contents.data() + 20, uint32_t(journalHeaderSize));
    putBigEndian(contents.data() + 24, uint32_t(pageSize));
    std::memcpy(contents.data() + journalMarkOffset, journalMark, sizeof journalMark);
    if (changed.front().number == 1 && !changed.front().after.isEmpty())
        std::memcpy(contents.data() + firstPageDigestOffset, firstPageDigest(changed.front().after).constData(),
            firstPageDigestSize);
    for (const ChangedPage& page : changed) {
        if (page.before.isEmpty())
            continue;
        char number[4];
        char checksum[4];
        putBigEndian(number, page.number);
        putBigEndian(checksum, recordChecksum(nonce, page.before));
        contents.append(number, 4).append(page.before).append(checksum, 4);
    }
    putBigEndian(contents.data() + 8, uint32_t(journaled));
    const Descriptor journal(::open(native(journalPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        destinationStatus.st_mode & 0777));
    if (journal.fd < 0)
        return failed(error, journalPath);
    const auto abandonJournal = [&] {
        const int saved = errno;
        ::unlink(native(journalPath).constData());
        errno = saved;
    };
    if (!writeAt(journal.fd, contents.constData(), contents.size(), 0) || ::fsync(journal.fd) != 0) {
        abandonJournal();
        return failed(error, journalPath);
    }
    syncFolderOf(journalPath);
    reach(Moment::JournalFlushed);

    // The new pages; on any failure the old ones go back, and if even that fails the journal stays for SQLite.
    const auto undo = [&] {
        const int saved = errno;
        if (restore(output.fd, changed, pageSize, oldPages)) {
            ::unlink(native(journalPath).constData());
            syncFolderOf(journalPath);
        }
        errno = saved;
        return failed(error, destination);
    };
    bool first = true;
    for (const ChangedPage& page : changed) {
        if (page.after.isEmpty())
            continue;
        if (!writeAt(output.fd, page.after.constData(), pageSize, int64_t(page.number - 1) * pageSize))
            return undo();
        if (first && (QKFileCopyFaults::failingSteps() & QKFileCopyFaults::PageWrite)) {
            errno = EIO;
            return undo();
        }
        first = false;
        reach(Moment::PageWritten);
    }
    if ((newPages != oldPages && ::ftruncate(output.fd, off_t(newPages * pageSize)) != 0)
        || ::futimens(output.fd, times) != 0 || ::fdatasync(output.fd) != 0)
        return undo();
    reach(Moment::PagesWritten);

    // The write is done once the journal is gone; a journal that cannot go is emptied, which SQLite never plays.
    if (::unlink(native(journalPath).constData()) != 0 && (::ftruncate(journal.fd, 0) != 0 || ::fsync(journal.fd) != 0))
        return undo();
    // Like the rename of a whole copy, the removal is left to the system's own schedule: a power failure before it
    // reaches the disk brings back the package as it was before this save, whole.
    struct stat written { };
    if (::fstat(output.fd, &written) == 0)
        remember(destination, written, pageSize, std::move(newDigests));
    return Outcome::Written;
}

namespace {

// What this writer's journal says of the first page: the mark, the page size and the digest of the page it writes,
// and the first page as it was before the write when the journal holds it.
struct JournalFirstPage {
    int64_t pageSize = 0;
    QByteArray written; // SHA-256; empty when the write left the first page as it was
    QByteArray before;
};

std::optional<JournalFirstPage> ownJournalFirstPage(const QString& journalPath)
{
    const Descriptor journal(::open(native(journalPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status { };
    char header[firstPageDigestOffset + firstPageDigestSize];
    if (journal.fd < 0 || ::fstat(journal.fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !readAt(journal.fd, header, sizeof header, 0) || std::memcmp(header, journalMagic, sizeof journalMagic) != 0
        || std::memcmp(header + journalMarkOffset, journalMark, sizeof journalMark) != 0)
        return std::nullopt;
    const auto bigEndian = [&](int offset) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(header + offset);
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    };
    JournalFirstPage first;
    first.pageSize = bigEndian(24);
    if (first.pageSize < 512 || first.pageSize > 65536 || (first.pageSize & (first.pageSize - 1)) != 0)
        return std::nullopt;
    const QByteArray digest(header + firstPageDigestOffset, firstPageDigestSize);
    if (digest != QByteArray(firstPageDigestSize, '\0'))
        first.written = digest;
    // The records go up from page 1: the first one is the first page's when the write changed it.
    char number[4];
    if (bigEndian(8) > 0 && readAt(journal.fd, number, 4, journalHeaderSize) && number[0] == 0 && number[1] == 0
        && number[2] == 0 && number[3] == 1) {
        first.before = QByteArray(first.pageSize, Qt::Uninitialized);
        if (!readAt(journal.fd, first.before.data(), first.pageSize, journalHeaderSize + 4))
            first.before.clear();
    }
    return first;
}

QByteArray firstPageOf(const QString& databasePath, int64_t pageSize)
{
    const Descriptor file(::open(native(databasePath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status { };
    QByteArray page(pageSize, Qt::Uninitialized);
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !readAt(file.fd, page.data(), pageSize, 0))
        return QByteArray();
    return page;
}

} // namespace

void playBackHotJournalOf(const QString& databasePath)
{
    sqlite3* db = nullptr;
    if (QKsqlite3_openUntrusted(databasePath, &db, SQLITE_OPEN_READWRITE) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool firstPageIsTheOneJournalWrote(const QString& journalPath, const QString& databasePath)
{
    const std::optional<JournalFirstPage> journal = ownJournalFirstPage(journalPath);
    if (!journal || journal->written.isEmpty())
        return false;
    const QByteArray page = firstPageOf(databasePath, journal->pageSize);
    return !page.isEmpty() && firstPageDigest(page) == journal->written;
}

bool playBackOwnJournalBeside(const QString& databasePath, QKError* error)
{
    QKClearPointer(error);
    const QString journalPath = databasePath + QStringLiteral("-journal");
    const std::optional<JournalFirstPage> journal = ownJournalFirstPage(journalPath);
    if (!journal)
        return true;
    // Played back only into the file it was written for: its first page is the one the write put there, or still
    // the one it found.
    const QByteArray page = firstPageOf(databasePath, journal->pageSize);
    const bool ownFile = !page.isEmpty()
        && ((!journal->written.isEmpty() && firstPageDigest(page) == journal->written)
            || (!journal->before.isEmpty() && page == journal->before)
            || (journal->written.isEmpty() && journal->before.isEmpty()));
    if (ownFile)
        playBackHotJournalOf(databasePath);
    struct stat status { };
    if (::lstat(native(journalPath).constData(), &status) != 0 || status.st_size == 0)
        return true;
    QKSetErrorParameter(error, QKError::withPOSIXCode(ownFile ? EIO : EEXIST, journalPath));
    return false;
}

} // namespace LGRDatabasePages
