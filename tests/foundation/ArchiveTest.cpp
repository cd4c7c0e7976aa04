/*
 * Builds zip archives and compress-format files on disk and runs them through QKArchives and
 * QKNSFileManagerAdditions, checking what comes out, what is refused and what remains in the
 * folders. Archives with well-formed content come from the code under test or from the system's
 * zip tool, while writeZip goes straight to libzip for entries that a careful archiver would not
 * write. The fixture gives each test a fresh folder, loads the temporary folder manager before
 * unpacking can need it, and resets the process-wide size limit afterwards. Failures are judged by
 * the returned value, the QKError and the folder trees together, because a refused archive must
 * also leave no files.
 */
#include "FileTestSupport.h"

#include "foundation/QKFileArchives.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "support/CompressFormat.h"

#include <QProcess>
#include <sys/stat.h>
#include <zip.h>

using filetest::readFile;
using filetest::treeOf;
using filetest::writeFile;
using lwtest::compressFormat;

namespace {

// Filled by position in the tests' brace lists, so the order of the fields matters: {
// "Doc.lwaccounts/link", "/etc/passwd", S_IFLNK | 0777 } is a link whose data is its target.
struct ZipEntry {
    QByteArray name;
    QByteArray data;
    mode_t unixMode = 0; // 0: no Unix attributes
    bool folder = false;
};

// Writes an archive with exactly these entries, however unsafe, the way a hostile or broken tool would.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    int code = 0;
    // ZIP_TRUNCATE starts an existing archive over instead of adding to its entries.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // The ASSERT macros need a function that returns void, and a failure leaves this helper but
    // not the test that called it.
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_int64_t index;
        if (entry.folder) {
            index = zip_dir_add(zip, entry.name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // The final 0 leaves the buffer with the caller. libzip reads it as late as zip_close,
            // so the entries must stay alive and unchanged until this function ends.
            zip_source_t* source = zip_source_buffer(zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
            // Once added, the source belongs to the archive and must not be freed here.
            index = zip_file_add(zip, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        }
        ASSERT_GE(index, 0) << zip_strerror(zip);
        // Zip keeps a Unix mode in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
        // 0xA1FF and is stored as 0xA1FF0000. The file type bits travel with the permissions,
        // which is what turns an entry into a link or a fifo.
        if (entry.unixMode)
            zip_file_set_external_attributes(
                zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(entry.unixMode) << 16);
    }
    // The archive is written to disk here, so a failure while compressing or writing shows up in
    // this result and not in the calls above.
    ASSERT_EQ(zip_close(zip), 0);
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QKTemporaryDirectoryManager::load()); }
    // The limit is static and outlives a test. Without the reset, a test that stops early could
    // leave a small limit behind for the tests that follow.
    void TearDown() override { QKArchives::setMaximumUnpackedSize(0); }
    filetest::Folder folder;
};

TEST_F(ArchiveTest, ZipRoundTripKeepsThePackageFolderAsTopEntry)
{
    const QString package = folder.path("Backups/Doc_1_2_2026_2.0.0.lwaccounts");
    const QByteArray database(200000, 'd');
    writeFile(package + QStringLiteral("/Accounts.db"), database);
    writeFile(package + QStringLiteral("/Attachments/.hidden"), "h");
    // An empty folder holds no file whose path would imply it, so it comes back only if the
    // archive has an entry for the folder itself.
    QDir().mkpath(package + QStringLiteral("/Empty"));
    ::chmod(QFile::encodeName(package + QStringLiteral("/Accounts.db")).constData(), 0640);
    const QString archive = package + QStringLiteral(".zip");

    QKError error;
    ASSERT_TRUE(QKArchives::zipItemAtPathToArchiveAtPath(package, archive, &error))
        << error.description().toStdString();
    EXPECT_TRUE(QKArchives::testArchiveAtPath(archive, &error));
    const auto names = QKArchives::entryNamesOfArchiveAtPath(archive, &error);
    ASSERT_TRUE(names);
    // Each name starts with the package folder, so unpacking yields one item and does not scatter
    // the package's contents over the target.
    for (const QString& name : *names)
        EXPECT_TRUE(name.startsWith(QStringLiteral("Doc_1_2_2026_2.0.0.lwaccounts/"))) << name.toStdString();
    EXPECT_TRUE(names->contains(QStringLiteral("Doc_1_2_2026_2.0.0.lwaccounts/Accounts.db")));

    // Other zip tools read it, and it reads theirs.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/unzip")) && QFileInfo::exists(QStringLiteral("/usr/bin/zip"))) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-tqq"), archive }), 0);
        QProcess zip;
        // zip stores names relative to its working directory. Started in Backups with the bare
        // folder name, it writes the same top entry as the code under test.
        zip.setWorkingDirectory(folder.path("Backups"));
        zip.start(QStringLiteral("/usr/bin/zip"),
            { QStringLiteral("-qr"), folder.path("other.zip"), QFileInfo(package).fileName() });
        ASSERT_TRUE(zip.waitForFinished());
        QDir().mkpath(folder.path("fromOther"));
        ASSERT_TRUE(
            QKArchives::unzipArchiveAtPathIntoFolder(folder.path("other.zip"), folder.path("fromOther"), &error))
            << error.description().toStdString();
        // The two trees have different roots, so this comparison relies on treeOf giving paths
        // relative to the folder it is asked about.
        EXPECT_EQ(treeOf(folder.path("fromOther/Doc_1_2_2026_2.0.0.lwaccounts")), treeOf(package));
    }

    // Listing through the file manager, then unpacking into the temporary folder.
    auto listing = QKNSFileManagerAdditions::contentsOfFileArchiveAtPathUnarchive(archive, false, &error);
    // With false nothing is unpacked, and the file paths are the names inside the archive, in the
    // same order as entryNamesOfArchiveAtPath gives them.
    EXPECT_EQ(listing->filePaths(), *names);
    // Declared outside the block so that the path is still known after the list has been
    // destroyed.
    QString unpackedFolder;
    {
        auto unpacked = QKNSFileManagerAdditions::contentsOfFileArchiveAtPathUnarchive(archive, true, &error);
        // An unpacked list holds the top items only: the whole package counts as one, whatever the
        // number of entries in it.
        ASSERT_EQ(unpacked->count(), 1) << error.description().toStdString();
        unpackedFolder = unpacked->parentFolder();
        EXPECT_TRUE(unpackedFolder.startsWith(QKTemporaryDirectory()));
        const QString restored = unpacked->filePathAtIndex(0);
        EXPECT_EQ(QFileInfo(restored).fileName(), QStringLiteral("Doc_1_2_2026_2.0.0.lwaccounts"));
        EXPECT_EQ(treeOf(restored), treeOf(package));
        EXPECT_TRUE(readFile(restored + QStringLiteral("/Accounts.db")) == database);
        // The mode was set to 0640 before zipping because new files usually get 0644. Equal
        // permissions therefore show that the mode went through the archive.
        EXPECT_EQ(QFileInfo(restored + QStringLiteral("/Accounts.db")).permissions(),
            QFileInfo(package + QStringLiteral("/Accounts.db")).permissions());
    }
    EXPECT_FALSE(QFileInfo::exists(unpackedFolder)); // the list took its folder with it

    // The restore's way: into a folder of its own, which then holds the package.
    QDir().mkpath(folder.path("T"));
    ASSERT_TRUE(QKArchives::unzipArchiveAtPathIntoFolder(archive, folder.path("T"), &error));
    EXPECT_EQ(treeOf(folder.path("T/Doc_1_2_2026_2.0.0.lwaccounts")), treeOf(package));
    // Hidden entries are listed too, so a leftover working file whose name starts with a dot would
    // fail the test.
    EXPECT_EQ(QDir(folder.path("T")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "Doc_1_2_2026_2.0.0.lwaccounts" }));
}

// Each case goes through both ways of unpacking, into the temporary folder and into a given one,
// since both must refuse the archive as a whole.
TEST_F(ArchiveTest, UnsafeArchivesAreRefusedWholeAndLeaveNothingBehind)
{
    // A harmless entry that goes along with the bad ones. If only the bad entry were skipped, this
    // one would appear in the tree and fail the case.
    const ZipEntry fine { "Doc.lwaccounts/Accounts.db", "data" };
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        // 0 for the cases that must be refused for their entries and not for their size.
        qint64 limit = 0;
    };
    // The bad entry stands sometimes before and sometimes after the harmless one, so the result
    // may not depend on the order. In the link case, d points to /tmp, and following it would put
    // d/evil.txt at /tmp/evil.txt. The oversized case holds 4 + 5000 bytes against a limit of
    // 4096.
    const std::vector<Case> cases = {
        { "absolute name", { fine, { "/tmp/evil.txt", "x" } } },
        { "parent component", { fine, { "Doc.lwaccounts/../../evil.txt", "x" } } },
        { "parent component alone", { { "..", "x" }, fine } },
        { "link entry", { fine, { "Doc.lwaccounts/link", "/etc/passwd", S_IFLNK | 0777 } } },
        { "link then write through it", { { "d", "/tmp", S_IFLNK | 0777 }, { "d/evil.txt", "x" } } },
        { "special file", { fine, { "Doc.lwaccounts/fifo", "", S_IFIFO | 0644 } } },
        { "oversized", { fine, { "Doc.lwaccounts/big", QByteArray(5000, 'b') } }, 4096 },
        { "file where a folder must go", { { "Doc.lwaccounts", "file" }, fine } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filetest::Folder root;
        const QString archive = root.path("backup.lwaccounts.zip");
        writeZip(archive, c.entries);
        QKArchives::setMaximumUnpackedSize(c.limit);
        // Taken anew for each case, so the later comparison concerns this archive alone.
        const QStringList temporaryBefore = treeOf(QKTemporaryDirectory());

        QKError error;
        auto unpacked = QKNSFileManagerAdditions::contentsOfFileArchiveAtPathUnarchive(archive, true, &error);
        EXPECT_TRUE(unpacked->isEmpty());
        EXPECT_TRUE(unpacked->parentFolder().isEmpty());
        EXPECT_TRUE(error.localizedDescription.startsWith(QStringLiteral("Unable to unarchive %1.").arg(archive)))
            << error.localizedDescription.toStdString();
        EXPECT_EQ(treeOf(QKTemporaryDirectory()), temporaryBefore);

        QDir().mkpath(root.path("T"));
        EXPECT_FALSE(QKArchives::unzipArchiveAtPathIntoFolder(archive, root.path("T"), &error));
        EXPECT_EQ(treeOf(root.path("T")), QStringList());
        // Both the absolute name and the link case aim at this path, which therefore must not
        // exist before the test runs.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));
    }
}

TEST_F(ArchiveTest, DamagedOrMissingArchivesFailWithTheToolsName)
{
    writeZip(folder.path("good.zip"), { { "Accounts.db", QByteArray(10000, 'a') } });
    QByteArray bytes = readFile(folder.path("good.zip"));
    const int data = 30 + 11; // the compressed data follows the local header and the name "Accounts.db"
    // XOR with a nonzero value is sure to change the byte, whereas a fixed value might equal the
    // one already there. The byte hit is 41 + 5 = 46, inside the compressed data, so the headers
    // and the directory stay readable and the damage shows only when the data is tested.
    bytes[data + 5] = char(bytes[data + 5] ^ 0x55);
    writeFile(folder.path("damaged.zip"), bytes);
    writeFile(folder.path("text.zip"), "this is no archive");

    QKError error;
    EXPECT_FALSE(QKArchives::testArchiveAtPath(folder.path("damaged.zip"), &error));
    EXPECT_TRUE(error.localizedDescription.contains(QStringLiteral("zipinfo -t returned status code")));
    EXPECT_TRUE(QKNSFileManagerAdditions::contentsOfFileArchiveAtPathUnarchive(folder.path("text.zip"), false, &error)
                    ->isEmpty());
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(QKNSFileManagerAdditions::contentsOfFileArchiveAtPathUnarchive(folder.path("missing.zip"), true, &error)
                    ->isEmpty());
    // A missing archive also gives an empty list, but with no domain or code to recognise it by.
    EXPECT_EQ(error.domain, QString());
    EXPECT_EQ(error.code, 0);
}

TEST_F(ArchiveTest, UncompressUnpacksCompressFormatFiles)
{
    const QString path = folder.path("Accounts.db.Z");
    writeFile(path, compressFormat("SQLite format 3"));
    QKError error;
    // The result is the path of the unpacked file, beside the source and without its ".Z", or an
    // empty string on failure.
    const QString unpacked = QKArchives::uncompressFileAtPath(path, &error);
    ASSERT_EQ(unpacked, folder.path("Accounts.db")) << error.description().toStdString();
    EXPECT_EQ(readFile(unpacked), "SQLite format 3");

    writeFile(folder.path("broken.Z"), "not compressed at all");
    EXPECT_TRUE(QKArchives::uncompressFileAtPath(folder.path("broken.Z"), &error).isEmpty());
    EXPECT_TRUE(error.localizedDescription.startsWith(QStringLiteral("Unable to unarchive")));
    // Failed unpacking may not leave an empty or partial file under the shortened name.
    EXPECT_FALSE(QFileInfo::exists(folder.path("broken")));
    // A name starting with a dash stays a file name, never an option.
    writeFile(folder.path("-c.Z"), compressFormat("dash"));
    EXPECT_EQ(readFile(QKArchives::uncompressFileAtPath(folder.path("-c.Z"), &error)), "dash");
}

// A small file that would unpack to far more than allowed is stopped at the limit while it streams: nothing beyond
// the limit is written and nothing is left behind. The progress is told as the data arrives and can stop it.
TEST_F(ArchiveTest, UnpackingStopsAtItsLimitWhileStreaming)
{
    const QString bomb = folder.path("bomb.Z");
    writeFile(bomb, lwtest::compressFormatZeros(400)); // 90 KB that would unpack to more than 7 MB
    // These limits are passed with the call, unlike setMaximumUnpackedSize, which applies to the
    // whole process.
    QKArchives::UnpackLimits limits;
    limits.maximumSize = 1024 * 1024;
    qint64 mostWritten = 0;
    int calls = 0;
    limits.progress = [&](qint64 written, qint64 expected) {
        // The compress format does not record the unpacked size, so there is no total to announce
        // and -1 stands for unknown.
        EXPECT_EQ(expected, -1);
        EXPECT_GE(written, mostWritten);
        mostWritten = written;
        ++calls;
        return true;
    };
    QKError error;
    EXPECT_TRUE(QKArchives::uncompressFileAtPath(bomb, &error, limits).isEmpty());
    EXPECT_TRUE(error.localizedFailureReason.contains(QStringLiteral("more than")))
        << error.description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.path("bomb")));
    EXPECT_GT(calls, 0);
    EXPECT_LE(mostWritten, limits.maximumSize);

    // Within the limit it unpacks whole; a progress that answers false stops it.
    limits.maximumSize = 8 * 1024 * 1024;
    // The callback holds this variable by reference and expects growing values. Left at the first
    // run's figure, it would fail the small counts that start the second run.
    mostWritten = 0;
    const QString unpacked = QKArchives::uncompressFileAtPath(bomb, &error, limits);
    ASSERT_EQ(unpacked, folder.path("bomb")) << error.description().toStdString();
    // The last report must come after the last bytes, otherwise it would fall short of the file's
    // size.
    EXPECT_EQ(QFileInfo(unpacked).size(), mostWritten);
    EXPECT_GT(mostWritten, 7 * 1000 * 1000);
    // Removed so that the check after the next run can only find a file which that run left.
    QFile::remove(unpacked);
    limits.progress = [](qint64, qint64) { return false; };
    EXPECT_TRUE(QKArchives::uncompressFileAtPath(bomb, &error, limits).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.path("bomb")));

    // A zip archive: the expected total is its entries' sizes, and the limit counts them all.
    const QString archive = folder.path("two.zip");
    writeZip(archive, { { "Doc.lwaccounts/Accounts.db", QByteArray(300000, 'a') }, { "Doc.lwaccounts/b", "bb" } });
    QList<std::pair<qint64, qint64>> seen;
    limits.progress = [&](qint64 written, qint64 expected) {
        seen.append({ written, expected });
        return true;
    };
    QDir().mkpath(folder.path("T"));
    ASSERT_TRUE(QKArchives::unzipArchiveAtPathIntoFolder(archive, folder.path("T"), &error, limits));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), std::make_pair(qint64(300002), qint64(300002)));
    // One byte less than the total of 300000 + 2. The larger entry alone would still fit, so the
    // refusal proves that the sizes are added up across entries.
    limits.maximumSize = 300001;
    QDir().mkpath(folder.path("U"));
    EXPECT_FALSE(QKArchives::unzipArchiveAtPathIntoFolder(archive, folder.path("U"), &error, limits));
    EXPECT_EQ(treeOf(folder.path("U")), QStringList());
}

} // namespace
