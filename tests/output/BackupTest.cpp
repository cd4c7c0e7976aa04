/*
 * Runs the backup and save-as commands on real packages in temporary folders, with scripted
 * answers in place of the file panel. answerPanel() queues the paths to be chosen, the command
 * runs, and the test then compares the return value, the number of panels shown, the alerts, the
 * errors and the files on disk. Alerts, errors and the panel count pile up across runs, so they
 * are cleared before each case. Copy faults and the lock timeout are static settings that must be
 * put back after use.
 */
#include "FileMenuFixture.h"

#include "document/LGRFileCoordination.h"
#include "foundation/QKFileCopy.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace filemenutest;

namespace {

// Every file of a package, by its path inside, with its bytes.
QMap<QString, QByteArray> packageContents(const QString& package)
{
    // A map sorted by relative path lets two packages in different folders be compared directly,
    // whatever order the file system lists them in. Hidden files are included; empty folders leave
    // no trace.
    QMap<QString, QByteArray> contents;
    QDirIterator it(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(QDir(package).relativeFilePath(path), readAll(path));
    }
    return contents;
}

class BackupTest : public FileMenuTest {
protected:
    // Answers the backup panel with each of the paths in turn; none (or the list used up) cancels.
    void answerPanel(const QList<std::optional<QString>>& answers)
    {
        panelAnswers = answers;
        panelsShown = 0;
        // Each call uses up one answer. When the queue runs dry the panel cancels, so a command
        // that asks once more than expected ends with a wrong count instead of asking for ever.
        commands->panels().runBackupPanel = [this](const LGRFilePanels::SavePanel& panel) -> std::optional<QString> {
            ++panelsShown;
            EXPECT_EQ(panel.name, QStringLiteral("Household Backup.lwaccounts"));
            return panelAnswers.isEmpty() ? std::nullopt : panelAnswers.takeFirst();
        };
    }
    // An older backup with a file only it holds.
    QString olderBackup(const QString& path)
    {
        EXPECT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(path));
        // The marker tells replacing from merging: it must vanish when the backup succeeds and
        // survive when it fails. The file is closed when this function returns, before the backup
        // starts.
        QFile marker(path + QStringLiteral("/older.txt"));
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("older");
        return path;
    }

    QList<std::optional<QString>> panelAnswers;
    int panelsShown = 0;
};

TEST_F(BackupTest, CopiesTheSavedPackageOrLeavesEverythingAsItWas)
{
    QTemporaryDir elsewhere;
    const QString fresh = elsewhere.filePath(QStringLiteral("Backup.lwaccounts"));
    const QString older = elsewhere.filePath(QStringLiteral("Older.lwaccounts"));
    const QString failing = elsewhere.filePath(QStringLiteral("Failing.lwaccounts"));
    // The same folder and name as the open document, differing only in the case of one letter.
    const QString caseOnly = QFileInfo(package).absolutePath() + QStringLiteral("/household.lwaccounts");
    const QString inside = package + QStringLiteral("/Inner.lwaccounts");

    struct Case {
        const char* name;
        std::function<void()> prepare;
        QList<std::optional<QString>> answers;
        // Cancelling counts as success, so false is expected just for the copy that fails.
        bool result;
        // A refused choice shows an alert and opens the panel again, so those cases expect two
        // panels: the refused path and the cancel.
        int panels;
        QStringList alerts;
        QStringList errors;
        std::function<void()> check;
    };
    const QString sameFileAlert = QStringLiteral("You can't replace an open document with a backup.");
    const QString insideAlert = QStringLiteral("You can't put a backup inside the document it backs up.");
    const QList<Case> cases {
        { "a new place", {}, { fresh }, true, 1, {}, {},
            [&] {
                // The package as saved, byte for byte: the entries made before the backup are in it.
                EXPECT_EQ(packageContents(fresh), packageContents(package));
                EXPECT_EQ(packageTexts(fresh, "SELECT description FROM entries ORDER BY date").size(), 3);
            } },
        { "an older backup replaced", [&] { olderBackup(older); }, { older }, true, 1, {}, {},
            [&] {
                EXPECT_FALSE(QFile::exists(older + QStringLiteral("/older.txt")));
                EXPECT_EQ(packageContents(older), packageContents(package));
                // Replacing works with hidden copies beside the target, and none may remain once
                // it is done.
                EXPECT_TRUE(QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(older).isEmpty());
            } },
        { "a copy failing midway",
            [&] {
                olderBackup(failing);
                // All four kinds of copy step are made to fail together, so that none of them can
                // stand in for another.
                QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::PlainCopy | QKFileCopyFaults::DataCopy
                    | QKFileCopyFaults::ObjectCopy | QKFileCopyFaults::SystemCopy);
            },
            { failing }, false, 1, {}, { "unableToCopyFile" },
            [&] {
                // The faults are static and would spoil the cases that follow, so they are
                // switched off before anything else is checked.
                QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
                // The older backup is untouched and nothing half-made is left beside it.
                EXPECT_EQ(readAll(failing + QStringLiteral("/older.txt")), QByteArray("older"));
                EXPECT_TRUE(QKNSFileManagerAdditions::hiddenCopiesOfItemAtPath(failing).isEmpty());
            } },
        { "the document's name in other letters", {}, { caseOnly }, true, 1, {}, {},
            [&] { EXPECT_FALSE(QFileInfo::exists(caseOnly)); } },
        { "the open package, then cancel", {}, { package, std::nullopt }, true, 2, { sameFileAlert }, {},
            [&] { EXPECT_TRUE(QFileInfo(package).isDir()); } },
        { "inside the package, then cancel", {}, { inside, std::nullopt }, true, 2, { insideAlert }, {},
            [&] { EXPECT_FALSE(QFileInfo::exists(inside)); } },
        { "cancel", {}, { std::nullopt }, true, 1, {}, {}, {} },
    };
    // The cases run in order on one open document. The checks in the loop are EXPECT and not
    // ASSERT, so a mismatch does not stop the loop before c.check() has undone what c.prepare()
    // set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        shelltest::shownErrors.clear();
        // Cases without preparation or a check leave these empty, and calling an empty
        // std::function throws.
        if (c.prepare)
            c.prepare();
        answerPanel(c.answers);
        EXPECT_EQ(commands->backup(), c.result);
        EXPECT_EQ(panelsShown, c.panels);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(shelltest::shownErrors, c.errors);
        EXPECT_EQ(gate(), 0);
        if (c.check)
            c.check();
    }
}

TEST_F(BackupTest, LockHeldElsewhereIsReportedAndWritesNothing)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("Backup.lwaccounts"));
    // Another program holds the package's coordination lock for the whole attempt.
    const QString lock = LGRFileCoordination::lockFilePathForItemAtPath(package);
    QProcess holder;
    // flock keeps the lock for as long as its sleep command runs. Twenty seconds is far longer
    // than the 300 milliseconds the backup is allowed to wait below.
    holder.start(QStringLiteral("flock"), { lock, QStringLiteral("sleep"), QStringLiteral("20") });
    ASSERT_TRUE(holder.waitForStarted());
    // The other program holds the lock once a try of our own finds it taken.
    ASSERT_TRUE(QTest::qWaitFor([&lock] {
        // A started process does not yet mean a held lock, so this keeps trying. With -n, flock
        // returns 1 at once when the lock is taken; if it gets the lock itself, it runs true and
        // returns 0.
        return QProcess::execute(QStringLiteral("flock"), { QStringLiteral("-n"), lock, QStringLiteral("true") }) == 1;
    }, 5000));
    LGRFileCoordination::setLockTimeoutMilliseconds(300);
    answerPanel({ target });
    EXPECT_FALSE(commands->backup());
    // The timeout is static, so later tests would otherwise give up after 300 milliseconds as
    // well.
    LGRFileCoordination::setLockTimeoutMilliseconds(10000);
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(shelltest::shownErrors, QStringList { "unableToPerformCoordinatedFileOperation" });
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(gate(), 0);
}

TEST_F(BackupTest, FileMenuTagsReachTheirCommands)
{
    QStringList revealed;
    int syncs = 0;
    // Both hooks capture local variables by reference, so they must not be called once this test
    // has returned.
    commands->panels().reveal = [&](const QString& path) { revealed << path; };
    commands->hooks().sync = [&] { ++syncs; };
    answerPanel({ std::nullopt });
    // Six tags are sent, and together they must cause exactly one panel, one sync and one reveal.
    // The queued answer cancels the panel, so no backup is made.
    for (int tag : { 3, 22, 23, 50, 60, 99 })
        commands->fileMenu(tag);
    EXPECT_EQ(panelsShown, 1);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(revealed, QStringList { package });
}

TEST_F(BackupTest, SaveAsCopyRefusesTheOpenPackage)
{
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("Copy.lwaccounts"));
    answerPanel({ package, package + QStringLiteral("/Inner.lwaccounts"), copy });
    // Takes the place of the panel that answerPanel() has just installed, because that one insists
    // on the name proposed for a backup. The order matters: calling answerPanel() afterwards would
    // bring its own panel back.
    commands->panels().runBackupPanel = [this](const LGRFilePanels::SavePanel&) -> std::optional<QString> {
        ++panelsShown;
        return panelAnswers.isEmpty() ? std::nullopt : panelAnswers.takeFirst();
    };
    // The open package and a path inside it are each refused with an alert, and the third answer
    // is accepted, which makes three panels and two alerts.
    EXPECT_EQ(commands->chooseSaveAsPath(package), copy);
    EXPECT_EQ(panelsShown, 3);
    EXPECT_EQ(alerts.size(), 2);
}

} // namespace
