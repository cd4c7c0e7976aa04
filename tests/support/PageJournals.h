#pragma once

// The files an earlier version's save leaves when it is cut short. That version wrote the changed pages of the working
// copy into the package's database in place, behind a rollback journal of the old pages in the format SQLite plays
// back, with its mark in the journal's header sector ("LWpages1" after SQLite's 28 bytes, then the SHA-256 of the
// first page it wrote, or zeros). Documents copied from such a computer may still hold such a journal.

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <cstring>

namespace lwtest {

namespace pagejournals {

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void putBigEndian(char* place, uint32_t value)
{
    place[0] = char(value >> 24);
    place[1] = char(value >> 16);
    place[2] = char(value >> 8);
    place[3] = char(value);
}

inline int pageSizeOf(const QByteArray& database)
{
    if (database.size() < 100)
        return 0;
    const auto high = static_cast<unsigned char>(database[16]), low = static_cast<unsigned char>(database[17]);
    return high == 0 && low == 1 ? 65536 : (high << 8) | low;
}

} // namespace pagejournals

// The page numbers (from 1) in which newer differs from older, pages only one of them has included.
inline QList<int> pagesThatDiffer(const QString& newer, const QString& older)
{
    const QByteArray after = pagejournals::bytesOf(newer), before = pagejournals::bytesOf(older);
    const int pageSize = pagejournals::pageSizeOf(before);
    QList<int> pages;
    if (pageSize <= 0)
        return pages;
    const qsizetype count = std::max(before.size(), after.size()) / pageSize;
    for (qsizetype i = 0; i < count; ++i)
        if (before.mid(i * pageSize, pageSize) != after.mid(i * pageSize, pageSize))
            pages.append(int(i + 1));
    return pages;
}

// Leaves older as that save, writing newer into it, leaves it killed once `pagesWritten` of the new pages were in
// (0: with the journal written and flushed and no page yet; -1: every page in and the file cut to its new length,
// the journal not yet removed). true when the files could be written.
inline bool leaveCutShortPageWrite(const QString& newer, const QString& older, int pagesWritten)
{
    using namespace pagejournals;
    const QByteArray after = bytesOf(newer);
    QByteArray before = bytesOf(older);
    const int pageSize = pageSizeOf(before);
    if (pageSize <= 0 || pageSizeOf(after) != pageSize)
        return false;
    const QList<int> changed = pagesThatDiffer(newer, older);
    const uint32_t oldPages = uint32_t(before.size() / pageSize);
    const uint32_t nonce = 0x5eed1e55;

    QByteArray journal(512, '\0');
    const unsigned char magic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };
    std::memcpy(journal.data(), magic, sizeof magic);
    putBigEndian(journal.data() + 12, nonce);
    putBigEndian(journal.data() + 16, oldPages);
    putBigEndian(journal.data() + 20, 512);
    putBigEndian(journal.data() + 24, uint32_t(pageSize));
    std::memcpy(journal.data() + 28, "LWpages1", 8);
    if (!changed.isEmpty() && changed.first() == 1 && after.size() >= pageSize)
        std::memcpy(journal.data() + 36,
            QCryptographicHash::hash(after.left(pageSize), QCryptographicHash::Sha256).constData(), 32);
    uint32_t records = 0;
    for (const int page : changed) {
        if (uint32_t(page) > oldPages)
            continue;
        const QByteArray old = before.mid(qsizetype(page - 1) * pageSize, pageSize);
        uint32_t sum = nonce;
        for (qsizetype i = old.size() - 200; i > 0; i -= 200)
            sum += static_cast<unsigned char>(old[i]);
        char number[4], checksum[4];
        putBigEndian(number, uint32_t(page));
        putBigEndian(checksum, sum);
        journal.append(number, 4).append(old).append(checksum, 4);
        ++records;
    }
    putBigEndian(journal.data() + 8, records);
    QFile journalFile(older + QStringLiteral("-journal"));
    if (!journalFile.open(QIODevice::WriteOnly) || journalFile.write(journal) != journal.size())
        return false;
    journalFile.close();

    int written = 0;
    for (const int page : changed) {
        if (pagesWritten >= 0 && written == pagesWritten)
            break;
        const qsizetype at = qsizetype(page - 1) * pageSize;
        if (at >= after.size())
            continue;
        if (before.size() < at + pageSize)
            before.resize(at + pageSize);
        std::memcpy(before.data() + at, after.constData() + at, size_t(pageSize));
        ++written;
    }
    if (pagesWritten < 0)
        before.resize(after.size());
    QFile database(older);
    return database.open(QIODevice::WriteOnly | QIODevice::Truncate) && database.write(before) == before.size();
}

} // namespace lwtest
