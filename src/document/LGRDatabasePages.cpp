#include "document/LGRDatabasePages.h"

#include "foundation/QKSQLite3.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace LGRDatabasePages {

namespace {

// SQLite's rollback journal: a header sector, then one record per page (its number, its old content and a checksum).
constexpr unsigned char journalMagic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };
constexpr int journalHeaderSize = 512;
// The page writer's mark in the header sector after SQLite's 28 bytes, then the SHA-256 of the first page it wrote.
constexpr char journalMark[8] = { 'L', 'W', 'p', 'a', 'g', 'e', 's', '1' };
constexpr int journalMarkOffset = 28;
constexpr int firstPageDigestOffset = journalMarkOffset + 8;
constexpr int firstPageDigestSize = 32;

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

// The whole of length bytes at offset, however many reads that takes; a read that moves nothing is an error.
bool readAt(int fd, char* data, int64_t length, int64_t offset)
{
    while (length > 0) {
        const ssize_t count = ::pread(fd, data, size_t(length), off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        length -= count;
        offset += count;
    }
    return true;
}

QByteArray firstPageDigest(const QByteArray& page)
{
    return QCryptographicHash::hash(page, QCryptographicHash::Sha256);
}

// What a page writer's journal says of the first page: the mark, the page size and the digest of the page it writes,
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
