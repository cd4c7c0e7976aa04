// The records that find a file again, as they come back from the user's settings: the alias record the recent
// documents keep (read, then resolved in a small folder tree of its own so the search for a moved file runs without
// walking the machine) and the bookmark of the last document.

#include "FuzzSupport.h"

#include "foundation/QKNSURLAdditions.h"
#include "interface/views/VELMAliasData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

namespace {

struct Identity {
    quint64 device = 0;
    quint64 fileNumber = 0;
};

// The tree the records are resolved in; every recorded path is taken as relative to `base`, which lies two folders
// below the tree's top so the search, which climbs at most two folders, stays inside.
struct Sandbox {
    QTemporaryDir top;
    QString base;
    QList<QString> entries;
};

// Removed at exit, with the tree.
std::unique_ptr<Sandbox> sandbox;

std::optional<Identity> identityOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity { static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino) };
}

QByteArray recordData(const QString& path, Identity identity)
{
    return "lwbookmark1\n" + QByteArray::number(identity.device) + '\n' + QByteArray::number(identity.fileNumber)
        + '\n' + path.toUtf8().toBase64();
}

void makeSandbox()
{
    sandbox = std::make_unique<Sandbox>();
    LW_FUZZ_CHECK(sandbox->top.isValid());
    const QDir top(sandbox->top.path());
    sandbox->base = top.filePath(QStringLiteral("home/user"));
    const QDir base(sandbox->base);
    LW_FUZZ_CHECK(top.mkpath(QStringLiteral("home/user/Finances/2026/Home.lwaccounts"))
        && top.mkpath(QStringLiteral("home/user/Finances/Archive"))
        && top.mkpath(QStringLiteral("home/user/Finances/2026/a/b/c/d/Far.lwaccounts"))
        && top.mkpath(QStringLiteral("home/other/Moved.lwaccounts")));
    for (const char* file : { "home/user/Finances/2026/Home.lwaccounts/data.sqlite",
             "home/user/Finances/Archive/Old.lwaccounts", "home/user/.hidden" }) {
        QFile made(top.filePath(QString::fromLatin1(file)));
        LW_FUZZ_CHECK(made.open(QIODevice::WriteOnly));
    }
    // Links the search must not follow: one that loops and one that leaves the tree.
    LW_FUZZ_CHECK(QFile::link(QStringLiteral(".."), base.filePath(QStringLiteral("Finances/loop"))));
    LW_FUZZ_CHECK(QFile::link(QStringLiteral("/"), base.filePath(QStringLiteral("Finances/outside"))));
    QDirIterator it(top.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        sandbox->entries.append(it.next());
    sandbox->entries.sort();
}

bool insideSandbox(const QString& path)
{
    return path.startsWith(sandbox->top.path() + QLatin1Char('/'));
}

// Where a record's file is looked for in the tree: the recorded path below `base`, while it stays there.
std::optional<QString> sandboxed(const QString& recordedPath)
{
    const QString path = sandbox->base + recordedPath;
    if (!QDir::cleanPath(path).startsWith(sandbox->base + QLatin1Char('/')))
        return std::nullopt;
    return path;
}

// A resolved path is the recorded one while something is there, or a path where the recorded file itself is.
void checkResolved(const QByteArray& data, const QString& recordedPath, Identity identity)
{
    const std::optional<QString> found = VELMPathFromAliasData(data);
    if (!found)
        return;
    LW_FUZZ_CHECK(found->startsWith(QLatin1Char('/')));
    const std::optional<Identity> there = identityOf(*found);
    LW_FUZZ_CHECK(*found == recordedPath || (there && there->device == identity.device
                      && there->fileNumber == identity.fileNumber));
    LW_FUZZ_CHECK(insideSandbox(QDir::cleanPath(*found)));
    LW_FUZZ_CHECK(VELMURLFromAliasData(data) == QUrl::fromLocalFile(*found));
}

void aliasRecord(const QByteArray& bytes)
{
    const std::optional<VELMAliasRecord> record = VELMAliasRecordFromData(bytes);
    if (!record)
        return;
    // Only absolute paths of the file system, and a record reads back the same once written again.
    LW_FUZZ_CHECK(record->path.startsWith(QLatin1Char('/')) && !record->path.contains(QChar::Null));
    const std::optional<VELMAliasRecord> again
        = VELMAliasRecordFromData(recordData(record->path, { record->device, record->fileNumber }));
    LW_FUZZ_CHECK(again && again->path == record->path && again->device == record->device
        && again->fileNumber == record->fileNumber);

    const std::optional<QString> path = sandboxed(record->path);
    if (!path)
        return;
    // As recorded (an identity nothing in the tree is likely to have), then as a record of one of the tree's entries,
    // so the search for a moved file has something to find.
    const Identity recorded { record->device, record->fileNumber };
    checkResolved(recordData(*path, recorded), *path, recorded);
    const QString& entry = sandbox->entries[qsizetype(record->fileNumber % quint64(sandbox->entries.size()))];
    if (const std::optional<Identity> identity = identityOf(entry)) {
        const QByteArray data = recordData(*path, *identity);
        checkResolved(data, *path, *identity);
        // The recent documents' use: the recorded path, which resolves only while the same file is there.
        const std::optional<VELMAliasRecord> read = VELMAliasRecordFromData(data);
        LW_FUZZ_CHECK(read && read->path == *path);
        if (VELMAliasRecordIsAtItsPath(*read))
            LW_FUZZ_CHECK(VELMPathFromAliasData(data) == *path);
    }
    // What the writer makes of the path reads back as the cleaned path.
    if (const std::optional<QByteArray> written = VELMAliasDataFromPath(*path)) {
        const std::optional<VELMAliasRecord> read = VELMAliasRecordFromData(*written);
        LW_FUZZ_CHECK(read && read->path == QDir::cleanPath(*path));
    }
}

void documentBookmark(const QByteArray& bytes)
{
    const std::optional<QUrl> url = QKNSURLAdditions::URLByResolvingBookmarkData(bytes);
    if (!url)
        return;
    LW_FUZZ_CHECK(url->isLocalFile() && url->toLocalFile().startsWith(QLatin1Char('/')));
    // Kept again when the document is opened from it: that bookmark must find the same place.
    const std::optional<QByteArray> kept = QKNSURLAdditions::bookmarkDataWithURL(*url);
    LW_FUZZ_CHECK(kept.has_value());
    const std::optional<QUrl> again = QKNSURLAdditions::URLByResolvingBookmarkData(*kept);
    LW_FUZZ_CHECK(again && QDir::cleanPath(again->toLocalFile()) == QDir::cleanPath(url->toLocalFile()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = lwfuzz::bytes(data, size);
    aliasRecord(bytes);
    documentBookmark(bytes);
    return 0;
}
