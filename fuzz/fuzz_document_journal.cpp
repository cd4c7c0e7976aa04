// A package's database and the journal beside it, as a broken copy or another computer may leave them. The first two
// bytes give the database's length (the rest after it is the journal; a flag in the third byte plants this program's
// journal mark and a digest of the file's first page in the journal, so the page writer's journals are reached). The
// opening plays back only the page writer's journal written for this very file, then looks for the tables every
// document keeps. Checked: the play-back's answer matches what is left beside the database (no journal of ours still
// hot after a yes, one still there after a no), and nothing else appears in the package.

#include "FuzzSupport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabasePages.h"
#include "document/LGRDocumentSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    LW_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    LW_FUZZ_CHECK(file.write(bytes) == bytes.size());
}

bool holdsOurMark(const QString& journalPath)
{
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(36);
    return header.size() == 36 && header.mid(28, 8) == QByteArrayLiteral("LWpages1")
        && header.left(8) == QByteArray::fromHex("d9d505f920a163d7");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lwfuzz::Input input { data, size };
    const int length = input.takeByte() << 8 | input.takeByte();
    const uint8_t flags = input.takeByte();
    const QByteArray rest = input.rest();
    const QByteArray database = rest.left(length);
    QByteArray journal = rest.mid(length);
    if ((flags & 1) && journal.size() >= 68) {
        journal.replace(0, 8, QByteArray::fromHex("d9d505f920a163d7"));
        journal.replace(28, 8, QByteArrayLiteral("LWpages1"));
        const int pageSize = 512 << (flags >> 1 & 7);
        journal[24] = char(pageSize >> 24);
        journal[25] = char(pageSize >> 16);
        journal[26] = char(pageSize >> 8);
        journal[27] = char(pageSize);
        if (flags & 0x10)
            journal.replace(36, 32, QCryptographicHash::hash(database.left(pageSize), QCryptographicHash::Sha256));
    }

    const QString path = QDir(lwfuzz::scratchDirectory()).filePath(QStringLiteral("Accounts.db"));
    const QString journalPath = path + QStringLiteral("-journal");
    write(path, database);
    if (!journal.isEmpty())
        write(journalPath, journal);

    const bool played = LGRDatabasePages::playBackOwnJournalBeside(path);
    const QFileInfo left(journalPath);
    const bool hot = left.exists() && left.size() > 0;
    if (played)
        LW_FUZZ_CHECK(!hot || !holdsOurMark(journalPath));
    else
        LW_FUZZ_CHECK(hot);
    (void)LGRDatabasePages::firstPageIsTheOneJournalWrote(journalPath, path);

    if (played && !hot) {
        if (sqlite3* db = LGRAccountsDocument::openDocumentDatabaseAtPath(path, true)) {
            (void)LGRDocumentSchema::missingTables(db, LGRDocumentSchema::dataVersion);
            (void)LGRDocumentSchema::missingTables(db, 1);
            sqlite3_close(db);
        }
    }

    for (const QString& name :
        QDir(lwfuzz::scratchDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        LW_FUZZ_CHECK(name == QLatin1String("Accounts.db") || name == QLatin1String("Accounts.db-journal"));
    QFile::remove(journalPath);
    QFile::remove(path);
    return 0;
}
