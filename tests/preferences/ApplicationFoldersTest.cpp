/*
 * Checks on a temporary home that the program's folders and its item replacement behave as the
 * callers rely on. The first group resolves the paths, has the folder structure made, and then
 * puts a file, an uncreatable parent or a read-only folder in the way to see what the filled-in
 * problem record tells the user. The second group swaps one package for another by move or by
 * copy, and proves that a failed or refused swap leaves the old item whole. The folder tests share
 * real paths on disk, so their fixture clears the maker's folder around each test, while the
 * replacement tests each get a temporary folder of their own.
 */
#include "PrefsTestSupport.h"

#include "platform/LWUserDefaults.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRItemReplacement.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mask keeps the set-id and sticky bits as well as rwx, so an exact 0700 also means none of
// those is set. A failed stat gives 0, which makes a missing path fail the comparison instead of
// passing unnoticed.
mode_t permissionsOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class ApplicationFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(LGRCompanyFolderPath()).removeRecursively(); }
    // A test may leave either a file or a folder tree at this path. QFile::remove deals with the
    // file and does nothing to a folder, and removeRecursively deals with the tree.
    void TearDown() override
    {
        QFile::remove(LGRCompanyFolderPath());
        QDir(LGRCompanyFolderPath()).removeRecursively();
    }
};

TEST_F(ApplicationFoldersTest, PathsLieInTheMakersFolderUnderTheDataFolder)
{
    const QString data = lwtest::isolatedHome() + "/.local/share";
    EXPECT_EQ(LGRCompanyFolderPath(), data + "/Orlix Software, Inc.");
    EXPECT_EQ(LGRApplicationSupportPath(), data + "/Orlix Software, Inc./Ledgerwick 2");
    EXPECT_EQ(LGRBackupsFolderPath(), data + "/Orlix Software, Inc./Ledgerwick 2/Backups");
    EXPECT_EQ(LGRPreferencesFilePath(), data + "/Orlix Software, Inc./Ledgerwick 2/Ledgerwick 2 Preferences");
    // The order is part of the contract: the "Ledgerwick 2" name comes before the older one, and
    // the preferences tests pick the second by its index.
    EXPECT_EQ(LGRLegacyPreferencesFilePaths(),
        (QStringList { lwtest::isolatedHome() + "/.config/Orlix/Ledgerwick 2 Preferences",
            lwtest::isolatedHome() + "/.config/Orlix/Ledgerwick Preferences" }));
    EXPECT_EQ(LGRApplicationVersionString(), "2.0.0 (1200)");
    EXPECT_EQ(LGRGroupUserDefaults().suiteName(), "R7TQM2XW4J.com.orlix.ledgerwick");
    // Comparing addresses shows that each call hands out the same object, not an equal copy.
    EXPECT_EQ(&LGRGroupUserDefaults(), &LGRGroupUserDefaults());
}

TEST_F(ApplicationFoldersTest, FolderStructureIsMadeOwnerOnly)
{
    LGRFileStructureProblem problem;
    ASSERT_TRUE(LGRConstructNecessaryFileStructure(&problem));
    EXPECT_EQ(problem.kind, LGRFileStructureProblem::None);
    for (const QString& folder : { LGRCompanyFolderPath(), LGRApplicationSupportPath(), LGRBackupsFolderPath() }) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_EQ(permissionsOf(folder), 0700u) << folder.toStdString();
    }
    // Present folders are left as they are.
    ::chmod(QFile::encodeName(LGRBackupsFolderPath()).constData(), 0750);
    // The problem argument may be left out. The 0750 set just above must survive the call, so a
    // mode is applied only when a folder is made.
    EXPECT_TRUE(LGRConstructNecessaryFileStructure());
    EXPECT_EQ(permissionsOf(LGRBackupsFolderPath()), 0750u);
}

TEST_F(ApplicationFoldersTest, FileWhereAFolderBelongsIsReportedAndLeftAlone)
{
    // SetUp removed the parent folders, so writeAll has to make them before it can put the file
    // where Backups belongs.
    ASSERT_TRUE(writeAll(LGRBackupsFolderPath(), "user's file"));
    LogCapture log;
    LGRFileStructureProblem problem;
    EXPECT_FALSE(LGRConstructNecessaryFileStructure(&problem));
    EXPECT_EQ(problem.kind, LGRFileStructureProblem::FileInTheWay);
    EXPECT_EQ(problem.statement, "The \"Backups\" folder can't be created.");
    EXPECT_EQ(problem.goToButtonTitle, "Go to Backups");
    // The button names Backups but the path is its parent, so the folder that opens shows the file
    // in question.
    EXPECT_EQ(problem.goToPath, LGRApplicationSupportPath());
    EXPECT_TRUE(problem.message.contains(LGRBackupsFolderPath()));
    EXPECT_EQ(readAll(LGRBackupsFolderPath()), "user's file");
}

TEST_F(ApplicationFoldersTest, FolderThatCannotBeMadeIsReported)
{
    // The variable is shared by the whole process and is read again at each path lookup, so it is
    // put back before the first expectation and before TearDown works out what to delete.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/proc/ledgerwick-test/share");
    LogCapture log;
    LGRFileStructureProblem problem;
    const bool made = LGRConstructNecessaryFileStructure(&problem);
    qputenv("XDG_DATA_HOME", savedData);
    EXPECT_FALSE(made);
    EXPECT_EQ(problem.kind, LGRFileStructureProblem::CannotCreateFolder);
    EXPECT_EQ(problem.statement, "The \"Orlix Software, Inc.\" folder can't be created.");
    // The alert names the folder and why, and its steps are this desktop's; "Go to" opens the nearest folder that
    // is there, and says which.
    EXPECT_TRUE(problem.message.contains("/proc/ledgerwick-test/share/Orlix Software, Inc."))
        << problem.message.toStdString();
    EXPECT_TRUE(problem.message.contains(problem.errorDescription)) << problem.message.toStdString();
    // The advice is for the nearest existing ancestor: neither "share" nor "ledgerwick-test"
    // exists under /proc, so the walk up from the missing folder ends at /proc itself.
    EXPECT_TRUE(problem.message.contains("chmod u+rwx \"/proc\"")) << problem.message.toStdString();
    for (const char* otherDesktop : { "Get Info", "Sharing & Permissions" })
        EXPECT_FALSE(problem.message.contains(otherDesktop)) << problem.message.toStdString();
    EXPECT_EQ(problem.goToButtonTitle, "Go to proc");
    EXPECT_EQ(problem.goToPath, "/proc");
    EXPECT_FALSE(problem.errorDescription.isEmpty());
    EXPECT_FALSE(log.lines.isEmpty());
}

// Before a backup the folder it goes into is checked on its own: a file standing where a folder on the way belongs is
// named as that file (not as a want of permission), a folder this user may no longer write in is named, and the alert
// lets the program go on.
TEST_F(ApplicationFoldersTest, BeforeABackupAFileOnTheWayOrAFolderWithoutPermissionIsNamed)
{
    // The file stands one level above the folder that is asked for. Only Backups is requested, yet
    // the report must name "Ledgerwick 2", where the way is blocked.
    ASSERT_TRUE(writeAll(LGRApplicationSupportPath(), "user's file"));
    LogCapture log;
    LGRFileStructureProblem problem;
    EXPECT_FALSE(LGRConstructFolders({ LGRBackupsFolderPath() }, &problem, LGRFolderCheck::BeforeBackup));
    EXPECT_EQ(problem.kind, LGRFileStructureProblem::FileInTheWay);
    EXPECT_EQ(problem.statement, "The \"Ledgerwick 2\" folder can't be created.");
    EXPECT_EQ(problem.dismissButtonTitle, "OK");
    EXPECT_EQ(problem.goToButtonTitle, "Go to Ledgerwick 2");
    EXPECT_EQ(problem.goToPath, LGRCompanyFolderPath());
    EXPECT_EQ(readAll(LGRApplicationSupportPath()), "user's file");
    ASSERT_TRUE(QFile::remove(LGRApplicationSupportPath()));

    // With the file gone the same request succeeds, and the parents made on the way get 0700 too,
    // although the list does not name them.
    ASSERT_TRUE(LGRConstructFolders({ LGRBackupsFolderPath() }, &problem, LGRFolderCheck::BeforeBackup));
    EXPECT_EQ(permissionsOf(LGRApplicationSupportPath()), 0700u);
    if (::geteuid() == 0)
        return; // no permission stops root
    ::chmod(QFile::encodeName(LGRBackupsFolderPath()).constData(), 0500);
    // Mode 0500 lets the folder be listed and entered but not written to, so checking that it
    // exists would not be enough. The mode is restored before the expectations, whatever their
    // outcome.
    EXPECT_FALSE(LGRConstructFolders({ LGRBackupsFolderPath() }, &problem, LGRFolderCheck::BeforeBackup));
    ::chmod(QFile::encodeName(LGRBackupsFolderPath()).constData(), 0700);
    EXPECT_EQ(problem.kind, LGRFileStructureProblem::CannotWriteFolder);
    EXPECT_EQ(problem.statement, "The \"Backups\" folder can't be written to.");
    EXPECT_TRUE(problem.message.contains("chmod u+rwx \"" + LGRBackupsFolderPath() + "\""))
        << problem.message.toStdString();
    EXPECT_FALSE(problem.message.contains("again")) << problem.message.toStdString();
    EXPECT_EQ(problem.goToPath, LGRApplicationSupportPath());
}

class ItemReplacementTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so no test works with
    // an empty folder path.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.filePath(name); }
    // A package: a folder with a database inside.
    QString makePackage(const QString& name, const QByteArray& content) const
    {
        EXPECT_TRUE(writeAll(path(name) + "/Accounts.db", content));
        return path(name);
    }
    // Hidden entries are listed too, so a temporary or set-aside copy that a replacement forgot
    // shows up. The list comes sorted by name, which the expected lists have to match.
    QStringList leftovers() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    ErrorCapture errors;
};

TEST_F(ItemReplacementTest, ReplacesAnExistingItem)
{
    const QString source = makePackage("New.lwaccounts", "new");
    const QString destination = makePackage("Accounts.lwaccounts", "old");
    // Without a method argument the source is moved: afterwards the destination is the only entry
    // left. With Copy, below, the backup must still hold its content.
    ASSERT_TRUE(LGRReplaceItemAtPathWithItemAtPath(destination, source));
    EXPECT_EQ(readAll(destination + "/Accounts.db"), "new");
    EXPECT_EQ(leftovers(), QStringList { "Accounts.lwaccounts" });

    const QString backup = makePackage("Backup.lwaccounts", "restored");
    ASSERT_TRUE(LGRReplaceItemAtPathWithItemAtPath(destination, backup, LGRItemReplacementMethod::Copy));
    EXPECT_EQ(readAll(destination + "/Accounts.db"), "restored");
    EXPECT_EQ(readAll(backup + "/Accounts.db"), "restored");
    EXPECT_FALSE(errors.contains("unableToMoveFile"));
}

// The copy into place fails part way (a named pipe cannot be copied): the old item comes back whole.
TEST_F(ItemReplacementTest, FailurePutsTheOldItemBack)
{
    const QString source = makePackage("Backup.lwaccounts", "backup");
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/zz pipe").constData(), 0600), 0);
    const QString destination = makePackage("Accounts.lwaccounts", "the user's data");
    // The journal beside the database shows that the whole package is restored, not just its main
    // file.
    ASSERT_TRUE(writeAll(destination + "/Accounts.db-journal", "journal"));
    LogCapture log;
    EXPECT_FALSE(LGRReplaceItemAtPathWithItemAtPath(destination, source, LGRItemReplacementMethod::Copy));
    EXPECT_TRUE(errors.contains("unableToCopyFile"));
    EXPECT_EQ(readAll(destination + "/Accounts.db"), "the user's data");
    EXPECT_EQ(readAll(destination + "/Accounts.db-journal"), "journal");
    // Neither a half-made copy nor the set-aside original may stay behind under another name.
    EXPECT_EQ(leftovers(), (QStringList { "Accounts.lwaccounts", "Backup.lwaccounts" }));

    // A source that is gone changes nothing either.
    EXPECT_FALSE(LGRReplaceItemAtPathWithItemAtPath(destination, path("Missing.lwaccounts")));
    EXPECT_TRUE(errors.contains("unableToMoveFile"));
    EXPECT_EQ(readAll(destination + "/Accounts.db"), "the user's data");
}

TEST_F(ItemReplacementTest, SameItemIsRefused)
{
    const QString item = makePackage("Accounts.lwaccounts", "data");
    LogCapture log;
    EXPECT_FALSE(LGRReplaceItemAtPathWithItemAtPath(item, item));
    // A trailing slash and a "./" spell the same folder differently, so comparing the path strings
    // as given would miss it.
    EXPECT_FALSE(LGRReplaceItemAtPathWithItemAtPath(item + "/", path("./Accounts.lwaccounts")));
    // A hard link gives one file two unrelated names. No tidying of paths reveals that, so
    // sameness has to be judged by the file itself.
    ASSERT_EQ(
        ::link(QFile::encodeName(item + "/Accounts.db").constData(), QFile::encodeName(path("Link.db")).constData()),
        0);
    EXPECT_FALSE(LGRReplaceItemAtPathWithItemAtPath(path("Link.db"), item + "/Accounts.db"));
    EXPECT_TRUE(errors.contains("unableToMoveFile"));
    EXPECT_EQ(readAll(item + "/Accounts.db"), "data");
    EXPECT_EQ(readAll(path("Link.db")), "data");
}

} // namespace
