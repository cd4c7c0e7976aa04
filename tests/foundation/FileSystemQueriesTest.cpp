/*
 * Runs the file manager queries and the extended attribute helpers against real files on a Linux
 * system and compares their answers with what was just put on disk. Each test fills the fixture's
 * folder through writeFile, adds links, modes or attributes with system calls where needed, and
 * then asks the functions by path. Results that depend on the machine, such as the type of the
 * volume, are compared with each other or only checked for being non-empty. The log test alone
 * also installs a sink, which the fixture takes out again afterwards.
 */
#include "FileTestSupport.h"

#include "foundation/QKExtendedAttributes.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace QKNSFileManagerAdditions;
using filetest::writeFile;

namespace {

class FileSystemQueriesTest : public ::testing::Test {
protected:
    // The sink set in the debug info test holds a reference to a local list, so it must not
    // outlive that test. TearDown also runs after a failed ASSERT has left the test body early.
    void TearDown() override { QKLogSetSink({}); }
    // Google Test builds a new fixture object for each test, so no test sees another's files. The
    // exact listings below depend on the folder starting out empty.
    filetest::Folder folder;
};

TEST_F(FileSystemQueriesTest, AccessKindAndPermissions)
{
    writeFile(folder.path("file"), "x");
    writeFile(folder.path("readonly"), "x");
    ::chmod(QFile::encodeName(folder.path("readonly")).constData(), 0444);
    EXPECT_TRUE(isAccessibleFileAtPath(folder.path("file")));
    EXPECT_FALSE(isAccessibleFileAtPath(QString()));
    EXPECT_FALSE(isAccessibleFileAtPath(folder.path("missing")));
    // 4 is R_OK, the read bit of access(). The same file fails the check without a mode further
    // down, so that default asks for more than reading.
    EXPECT_TRUE(isAccessibleFileAtPathMode(folder.path("readonly"), 4));
    // Root may write despite mode 0444, so the refusals can only be expected of an ordinary user.
    if (::geteuid() != 0) {
        EXPECT_FALSE(isAccessibleFileAtPath(folder.path("readonly")));
        EXPECT_EQ(permissionsDescriptionOfItemAtPath(folder.path("readonly")), QStringLiteral("r-a"));
    }
    EXPECT_EQ(permissionsDescriptionOfItemAtPath(folder.path("file")), QStringLiteral("rwa"));
    EXPECT_EQ(permissionsDescriptionOfItemAtPath(folder.path("missing")), QStringLiteral("---"));
    EXPECT_TRUE(isDirectoryAtPath(folder.path()));
    EXPECT_FALSE(isDirectoryAtPath(folder.path("file")));
    EXPECT_FALSE(isDirectoryAtPath(folder.path("missing")));
}

TEST_F(FileSystemQueriesTest, VolumesAndFileSystemTypes)
{
    writeFile(folder.path("file"), "x");
    // A file that does not exist yet answers for the volume that would hold it.
    const QString type = fileSystemTypeOfItemAtPath(folder.path("file"));
    EXPECT_FALSE(type.isEmpty());
    // Neither "not" nor "not/yet" exists, so the answer has to come from the nearest ancestor that
    // does, here the test's own folder.
    EXPECT_EQ(fileSystemTypeOfItemAtPath(folder.path("not/yet/there.db")), type);
    EXPECT_EQ(volumeOfItemAtPath(folder.path("not/yet/there.db")), volumeOfItemAtPath(folder.path("file")));
    EXPECT_EQ(volumeOfItemAtPath(QStringLiteral("/")), QStringLiteral("/"));
    // /proc is a mount of its own below the root, which shows that the innermost mount point is
    // returned and not simply "/".
    EXPECT_EQ(volumeOfItemAtPath(QStringLiteral("/proc/self")), QStringLiteral("/proc"));
    EXPECT_EQ(fileSystemTypeOfItemAtPath(QStringLiteral("/proc/self")), QStringLiteral("proc"));
    EXPECT_FALSE(fileSystemTypeOfItemAtPathIsAppleNative(QStringLiteral("/proc")));
    EXPECT_TRUE(volumeOfItemAtPathIsLocal(folder.path()));
    // The device and the format text differ from machine to machine, so only their presence can be
    // checked.
    EXPECT_FALSE(fileSystemBSDDeviceOfItemAtPath(folder.path()).isEmpty());
    EXPECT_FALSE(fileSystemFormatDescriptionOfItemAtPath(folder.path()).isEmpty());

    struct Case {
        const char* type;
        uint32_t subtype;
        bool native;
    };
    // The subtype decides only for smbfs in this table: 4 and 6 count as native, 5 does not. The
    // other types are tried with subtype 0.
    for (const Case& c :
        { Case { "ext4", 0, true }, Case { "btrfs", 0, true }, Case { "apfs", 0, true }, Case { "vfat", 0, false },
            Case { "exfat", 0, false }, Case { "cifs", 0, false }, Case { "smbfs", 4, true }, Case { "smbfs", 6, true },
            Case { "smbfs", 5, false }, Case { "nfs", 0, false } }) {
        EXPECT_EQ(fileSystemTypeIsAppleNative(QString::fromLatin1(c.type), c.subtype), c.native) << c.type << c.subtype;
    }
    EXPECT_TRUE(fileSystemTypeIsMSDOS(QStringLiteral("vfat")));
    EXPECT_TRUE(fileSystemTypeIsMSDOS(QStringLiteral("msdos")));
}

TEST_F(FileSystemQueriesTest, SameFileTests)
{
    writeFile(folder.path("a"), "x");
    writeFile(folder.path("b"), "x");
    // A hard link gives one inode a second name, so "a" and "hard" are the same file under
    // different paths.
    ASSERT_EQ(
        ::link(QFile::encodeName(folder.path("a")).constData(), QFile::encodeName(folder.path("hard")).constData()), 0);
    EXPECT_TRUE(fileReferencedAtPathIsTheSameFileReferencedAtPath(folder.path("a"), folder.path("hard")));
    // The spelling differs but the file is the same, so comparing the path strings would not be
    // enough.
    EXPECT_TRUE(fileReferencedAtPathIsTheSameFileReferencedAtPath(folder.path("a"), folder.path("./a")));
    // Both files contain "x"; equal contents do not make them the same file.
    EXPECT_FALSE(fileReferencedAtPathIsTheSameFileReferencedAtPath(folder.path("a"), folder.path("b")));
    EXPECT_FALSE(fileReferencedAtPathIsTheSameFileReferencedAtPath(folder.path("a"), QString()));
    EXPECT_FALSE(fileReferencedAtPathIsTheSameFileReferencedAtPath(folder.path("a"), folder.path("missing")));
    EXPECT_TRUE(fileReferencedByURLIsTheSameFileReferencedByURL(
        QUrl::fromLocalFile(folder.path("hard")), QUrl::fromLocalFile(folder.path("a"))));
    EXPECT_FALSE(fileReferencedByURLIsTheSameFileReferencedByURL(QUrl(), QUrl::fromLocalFile(folder.path("a"))));
}

TEST_F(FileSystemQueriesTest, Listings)
{
    writeFile(folder.path("b"), "x");
    writeFile(folder.path(".hidden"), "x");
    writeFile(folder.path("sub/c"), "x");

    EXPECT_EQ(
        contentsOfDirectoryAtPathReturnAbsolutePaths(folder.path(), false), QStringList({ ".hidden", "b", "sub" }));
    EXPECT_EQ(contentsOfDirectoryAtPathReturnAbsolutePaths(folder.path(), true),
        QStringList({ folder.path(".hidden"), folder.path("b"), folder.path("sub") }));
    EXPECT_EQ(visibleContentsOfDirectoryAtPathReturnAbsolutePaths(folder.path(), false), QStringList({ "b", "sub" }));
    EXPECT_EQ(visibleContentsOfDirectoryAtPathReturnAbsolutePaths(folder.path(), true),
        QStringList({ folder.path("b"), folder.path("sub") }));
    // The listing goes down into folders, and a nested item keeps its path relative to the start:
    // "sub/c", not "c".
    EXPECT_EQ(subpathsOfDirectoryAtPathReturnAbsolutePaths(folder.path(), false),
        QStringList({ ".hidden", "b", "sub", "sub/c" }));

    // A missing folder: an empty list from one, nothing from the other.
    QKError error;
    EXPECT_EQ(contentsOfDirectoryAtPathReturnAbsolutePaths(folder.path("missing"), false, &error), QStringList());
    EXPECT_EQ(error.code, ENOENT);
    // The result is an optional here, so a failure can be told from an empty folder without
    // looking at the error.
    EXPECT_FALSE(subpathsOfDirectoryAtPathReturnAbsolutePaths(folder.path("missing"), false, &error).has_value());

    const auto entries = readdirContentsOfDirectoryAtPath(folder.path());
    ASSERT_TRUE(entries);
    QStringList names;
    for (const QKDirectoryEntry& entry : *entries) {
        names.append(QFileInfo(entry.path).fileName());
        // names.last() is the entry just appended. Only "b" and "sub" have their kind checked, one
        // a file and the other a folder.
        if (names.last() == QLatin1String("sub") || names.last() == QLatin1String("b")) {
            EXPECT_EQ(entry.isDirectory, names.last() == QLatin1String("sub"));
        }
    }
    // readdir() promises no order, so the names are sorted before comparing. Unlike the listings
    // above, this one keeps "." and "..".
    names.sort();
    EXPECT_EQ(names, QStringList({ ".", "..", ".hidden", "b", "sub" }));
    EXPECT_FALSE(readdirContentsOfDirectoryAtPath(folder.path("missing")).has_value());
}

// "._a" goes because there is no "a", "._b" stays because "b" exists, and a bare "._" stays
// although it has no name after the prefix.
TEST_F(FileSystemQueriesTest, OnlyOrphanedAppleDoubleFilesAreRemoved)
{
    writeFile(folder.path("._a"), "x");
    writeFile(folder.path("._b"), "x");
    writeFile(folder.path("b"), "x");
    writeFile(folder.path("._"), "x");
    removeOrphanedAppleDoubleFilesInDirectoryAtPath(folder.path());
    EXPECT_EQ(filetest::treeOf(folder.path()), QStringList({ "._", "._b", "b" }));
}

TEST_F(FileSystemQueriesTest, ExtendedAttributes)
{
    writeFile(folder.path("a"), "x");
    writeFile(folder.path("b"), "x");
    const QString a = folder.path("a");
    const QString b = folder.path("b");
    EXPECT_EQ(extendedAttributeNamesOfItemAtPath(a), QStringList());
    ASSERT_TRUE(setExtendedAttributeNameOfItemAtPath("one", QStringLiteral("com.orlix.first"), a));
    ASSERT_TRUE(setExtendedAttributeNameOfItemAtPath(QByteArray(), QStringLiteral("com.orlix.empty"), a));
    // Create-only: an existing attribute keeps its value.
    EXPECT_FALSE(setExtendedAttributeNameOfItemAtPath("two", QStringLiteral("com.orlix.first"), a));
    EXPECT_EQ(extendedAttributeOfItemAtPath(QStringLiteral("com.orlix.first"), a), QByteArray("one"));
    // An attribute with an empty value reads the same as a missing one. Only the list of names,
    // checked below, shows that it exists.
    EXPECT_FALSE(extendedAttributeOfItemAtPath(QStringLiteral("com.orlix.empty"), a).has_value());
    EXPECT_FALSE(extendedAttributeOfItemAtPath(QStringLiteral("com.orlix.missing"), a).has_value());
    QStringList names = extendedAttributeNamesOfItemAtPath(a);
    names.sort();
    EXPECT_EQ(names, QStringList({ "com.orlix.empty", "com.orlix.first" }));

    // This attribute exists only on b, so its absence after the replacement proves that b's own
    // attributes are removed first and not merged with those of a.
    ASSERT_TRUE(setExtendedAttributeNameOfItemAtPath("old", QStringLiteral("com.orlix.old"), b));
    ASSERT_TRUE(replaceExtendedAttributesOfItemAtPathWithExtendedAttributesOfItemAtPath(b, a));
    names = extendedAttributeNamesOfItemAtPath(b);
    names.sort();
    EXPECT_EQ(names, QStringList({ "com.orlix.empty", "com.orlix.first" }));
    EXPECT_FALSE(copyExtendedAttributesFromItemAtPathToItemAtPath(a, b)); // they exist there now

    EXPECT_TRUE(removeExtendedAttributeFromItemAtPath(QStringLiteral("com.orlix.first"), a));
    // Removing an attribute that is already gone reports failure.
    EXPECT_FALSE(removeExtendedAttributeFromItemAtPath(QStringLiteral("com.orlix.first"), a));
    EXPECT_TRUE(removeExtendedAttributesFromItemAtPath(b));
    EXPECT_EQ(extendedAttributeNamesOfItemAtPath(b), QStringList());
}

TEST_F(FileSystemQueriesTest, DebugInfoNamesWhatTheSystemKnows)
{
    QStringList logged;
    QKLogSetSink([&](const QString& line) { logged.append(line); });
    writeFile(folder.path("a"), "x");
    logDebugInfoForFileAtPath(folder.path("a"));
    // The question must be the very first line logged; the answer is only looked for somewhere
    // among the lines, so others may stand between them.
    EXPECT_EQ(logged.first(), QStringLiteral("DEBUG:  Does %1 exist?").arg(folder.path("a")));
    EXPECT_TRUE(logged.contains(QStringLiteral("DEBUG:  stat() says yes, %1 exists.").arg(folder.path("a"))));
    // Without this the lines about "a" would still be in the list when the missing file is
    // checked.
    logged.clear();
    logDebugInfoForFileAtPath(folder.path("missing"));
    EXPECT_TRUE(logged.contains(QStringLiteral("DEBUG:  Can't stat() %1").arg(folder.path("missing"))));
}

} // namespace
