// Saving an open document: the autosave, the background save and merge, conflict copies, edits made while a merge
// runs, and the explicit save before closing. Real packages, real working copies, real threads.

#include "DocumentSavingFixture.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRDocumentUserInterface.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKTemporaryDirectoryManager.h"
#include "model/LGRAccount.h"
#include "platform/LWDelayedCalls.h"
#include "support/ConnectionFaults.h"
#include "support/PageJournals.h"
#include "sync/LGRBackgroundMerge.h"
#include "sync/LGRDocumentSaving.h"
#include "sync/LGRMergeCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

using mergetest::Doc;
using mergetest::DocumentSaving;
using mergetest::fileBytes;
using mergetest::shownErrors;

TEST_F(DocumentSaving, AutosaveSavesOnlyAChangedWorkingCopyAndWaitsForTheGateAndModalWindows)
{
    const QByteArray before = fileBytes(actual());
    saving->saveTimer();
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    EXPECT_EQ(fileBytes(actual()), before) << "an unchanged working copy is not saved";
    EXPECT_EQ(saving->pendingAutosaveDelayMilliseconds(), 60000);

    editHere(5001, "Savings");
    document->setCanSaveOrSync(false);
    saving->saveTimer();
    EXPECT_EQ(saving->pendingAutosaveDelayMilliseconds(), 100) << "a held gate makes the tick retry shortly";
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    document->setCanSaveOrSync(true);

    bool modal = true;
    saving->interfaceBlocksSaving = [&] { return modal; };
    saving->saveTimer();
    EXPECT_EQ(saving->pendingAutosaveDelayMilliseconds(), 100) << "a modal window makes the tick retry shortly";
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    EXPECT_FALSE(accountNames(actual()).contains("Savings"));

    // The retry fires by itself once nothing blocks saving.
    modal = false;
    QElapsedTimer timer;
    timer.start();
    while (!accountNames(actual()).contains("Savings") && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    waitForBackground();
    EXPECT_TRUE(accountNames(actual()).contains("Savings"));
    EXPECT_EQ(saving->pendingAutosaveDelayMilliseconds(), 60000);

    // Saved: the next tick finds nothing to do.
    const QByteArray saved = fileBytes(actual());
    saving->saveTimer();
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    EXPECT_EQ(fileBytes(actual()), saved);
}

TEST_F(DocumentSaving, AFailedCopyIntoThePackageIsReportedAndRetriedByTheNextTick)
{
    // A change of the working copy that moves no stamp takes the plain copy into the package (its changed pages).
    // The working copy differs from the package, so the save cannot find them alike and skip the copy.
    const double recorded = document->workingDatabaseModifiedDateBeforeUserInteraction();
    document->closeDatabase();
    Doc(working()).exec("UPDATE general SET databaseChecksum=databaseChecksum||'.'");
    ASSERT_TRUE(LGRDatabaseCopies::setFileModificationDateAtPath(
        working(), LGRDatabaseCopies::fileModificationDateAtPath(working()).value() + 5));
    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::PlainCopy | QKFileCopyFaults::DataCopy
        | QKFileCopyFaults::Rename | QKFileCopyFaults::SystemCopy | QKFileCopyFaults::ObjectCopy);
    saving->saveTimer();
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    EXPECT_TRUE(shownErrors.contains("unableToCopyFile")) << shownErrors.join(",").toStdString();
    EXPECT_EQ(document->workingDatabaseModifiedDateBeforeUserInteraction(), recorded)
        << "a failed copy must not look like a saved working copy";

    // An early tick (the program left for another) does not try again at once, which would only say the same
    // again (once a click on the error window's OK brought the same errors a second time); after an edit it does.
    const auto earlyTick = [&] {
        shownErrors.clear();
        saving->applicationWillResignActive();
        QElapsedTimer timer;
        timer.start();
        while (saving->pendingAutosaveDelayMilliseconds() != 60000 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(saving->pendingAutosaveDelayMilliseconds(), 60000) << "the regular tick armed again";
        return !shownErrors.isEmpty();
    };
    EXPECT_FALSE(earlyTick());
    ASSERT_TRUE(LGRDatabaseCopies::setFileModificationDateAtPath(
        working(), LGRDatabaseCopies::fileModificationDateAtPath(working()).value() + 5));
    EXPECT_TRUE(earlyTick()) << "an edit since the failure is tried at once";

    QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
    shownErrors.clear();
    saving->saveTimer();
    EXPECT_TRUE(shownErrors.isEmpty());
    EXPECT_NE(document->workingDatabaseModifiedDateBeforeUserInteraction(), recorded);
    document->closeDatabase();
    EXPECT_EQ(fileBytes(actual()), fileBytes(working()));
}

TEST_F(DocumentSaving, BackgroundSaveMergesAnEditHereWithAnEditMadeElsewhere)
{
    editHere(5001, "Here");
    editElsewhere(6001, "Elsewhere");
    saving->saveInBackground();
    ASSERT_TRUE(saving->savingOrSyncingInBackground()) << "the stamps differ: a merge runs";
    waitForBackground();

    for (const QString& path : { actual(), working() }) {
        const QStringList names = accountNames(path);
        EXPECT_TRUE(names.contains("Here") && names.contains("Elsewhere")) << path.toStdString();
        EXPECT_EQ(Doc(path).value("SELECT count(*) FROM entries WHERE number IN (5002,6002)"), "2");
    }
    EXPECT_TRUE(loadedAccountNames().contains("Elsewhere")) << "the document reloads what the merge brought in";
    saving->saveTimer();
    EXPECT_FALSE(saving->savingOrSyncingInBackground()) << "the merged working copy counts as saved";
}

// An edit here alone is saved by a copy while the package database is still the file the last save (or the opening)
// left and the working copy still the file it was then: merging that past state in could bring nothing. Anything
// else that wrote one of them since, without a stamp that says so, must still be merged, so that nothing it holds is
// lost.
TEST_F(DocumentSaving, AnEditHereIsMergedWheneverThePackageOrWorkingCopyIsNotWhatTheLastSaveLeft)
{
    // A copy renames the working copy's own file into the package (a copy of it takes its name again); a merge puts
    // its result in the working copy's place first, so the package ends as another file.
    const auto savedByCopy = [&] {
        const std::optional<LGRFileIdentity> before = LGRDatabaseCopies::fileIdentityAtPath(working());
        const bool saved = saving->save();
        const std::optional<LGRFileIdentity> package = LGRDatabaseCopies::fileIdentityAtPath(actual());
        return saved && before && package && package->isSameFileAs(*before);
    };
    editHere(5001, "Here");
    EXPECT_TRUE(savedByCopy());
    EXPECT_EQ(accountNames(actual()), QStringList({ "Here" }));

    const auto replaceKeepingTime = [](const QString& path, const QString& sql) {
        const QString copy = path + QStringLiteral(".new");
        ASSERT_TRUE(QFile::copy(path, copy));
        Doc(copy).exec(sql);
        const std::optional<double> time = LGRDatabaseCopies::fileModificationDateAtPath(path);
        ASSERT_TRUE(time && LGRDatabaseCopies::setFileModificationDateAtPath(copy, *time));
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        QString kept;
    } cases[] = {
        { "the package database written in place", [&] { Doc(actual()).account(0, 7001, "In place", 107001); },
            "In place" },
        { "the package database replaced by a file of the same time",
            [&] {
                replaceKeepingTime(actual(),
                    "INSERT INTO accounts (name,creator,number,modifiedDate) VALUES ('Replaced',0,7002,107002)");
            },
            "Replaced" },
        // As a repair that lost a row would leave it: the package still holds the row.
        { "the working copy replaced by one that lacks a row",
            [&] {
                ASSERT_TRUE(document->closeDatabase());
                replaceKeepingTime(working(), "DELETE FROM accounts WHERE name='Here'");
            },
            "Here" },
    };
    int number = 5100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        number += 10;
        editHere(number, QStringLiteral("Edit %1").arg(number));
        EXPECT_FALSE(savedByCopy());
        const QStringList names = accountNames(actual());
        EXPECT_TRUE(names.contains(c.kept)) << names.join(",").toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("Edit %1").arg(number))) << names.join(",").toStdString();
        EXPECT_EQ(accountNames(working()), names);
    }
    // After a merge, the next edit alone is copied again.
    editHere(number + 10, "Last");
    EXPECT_TRUE(savedByCopy());
    EXPECT_TRUE(accountNames(actual()).contains("Last"));
}

// The merge works on the save's own scratch copies: one that fails halfway (here the working side refuses the entry
// made elsewhere, after its account came in) is reported, neither the working copy nor the package takes any of it,
// and no scratch copy is left behind.
TEST_F(DocumentSaving, AMergeThatFailsHalfwayChangesNeitherTheWorkingCopyNorThePackage)
{
    editHere(5001, "Here");
    editElsewhere(6001, "Elsewhere");
    // The merge's connection refuses entries; the document's own connection to its working copy does not.
    const QString own = working();
    const lwtest::RefuseStatementsOnOpenedConnections refuse(
        SQLITE_INSERT, "entries", [own](const QString& path) { return path != own; });
    const QByteArray packageBefore = fileBytes(actual());
    const QStringList workingBefore = accountNames(working());
    const QDir scratch(QKTemporaryDirectory());
    const QStringList scratchBefore = scratch.entryList(QDir::Files | QDir::Hidden);

    EXPECT_FALSE(saving->save());
    EXPECT_FALSE(shownErrors.isEmpty());
    document->closeDatabase();
    EXPECT_EQ(fileBytes(actual()), packageBefore);
    EXPECT_EQ(accountNames(working()), workingBefore);
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(working()));
    EXPECT_EQ(scratch.entryList(QDir::Files | QDir::Hidden), scratchBefore);
}

TEST_F(DocumentSaving, AConflictCopyIsMergedAndRemovedWhileSQLiteSideFilesAndOtherFilesStay)
{
    editElsewhere(7001, "Phone", "Accounts (conflicted copy).db");
    const QString journal = QDir(package).filePath("Accounts (conflicted copy).db-journal");
    const QString notes = QDir(package).filePath("Accounts notes.txt");
    for (const QString& path : { journal, notes }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    saving->startPresenting();
    document->setCanSaveOrSync(false);
    saving->syncInBackground();
    EXPECT_FALSE(saving->savingOrSyncingInBackground()) << "no merge starts while an agent holds the gate";
    EXPECT_TRUE(LWDelayedCalls::isPending("syncInBackground", saving.get()));
    document->setCanSaveOrSync(true);
    QElapsedTimer timer;
    timer.start();
    while (!saving->savingOrSyncingInBackground() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(saving->savingOrSyncingInBackground());
    waitForBackground();

    EXPECT_TRUE(accountNames(actual()).contains("Phone"));
    EXPECT_TRUE(accountNames(working()).contains("Phone"));
    EXPECT_FALSE(QFileInfo::exists(QDir(package).filePath("Accounts (conflicted copy).db")));
    EXPECT_FALSE(QFileInfo::exists(journal)) << "the merged copy's journal goes with it";
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_TRUE(loadedAccountNames().contains("Phone"));
}

TEST_F(DocumentSaving, AnEditMadeWhileTheMergeRunsSurvives)
{
    editHere(5001, "Before");
    editElsewhere(6001, "Elsewhere");
    std::atomic<bool> workerWaiting { false };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting([&, released] {
        workerWaiting = true;
        released.wait();
    });
    saving->saveInBackground();
    QElapsedTimer timer;
    timer.start();
    while (!workerWaiting && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(workerWaiting);

    // The edit cancels the run, as every editing command does.
    saving->cancelSaveOrSync();
    editHere(5101, "During");
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting(nullptr);
    release.set_value();
    waitForBackground();
    EXPECT_TRUE(accountNames(working()).contains("During")) << "the stale result must not replace the edit";
    EXPECT_FALSE(accountNames(actual()).contains("During"));
    EXPECT_TRUE(shownErrors.isEmpty()) << "a merge that an edit replaced is no failure to show: "
                                       << shownErrors.join(",").toStdString();

    // The working copy changed since it was last saved: the next tick merges again, with everything.
    saving->saveTimer();
    waitForBackground();
    for (const QString& path : { actual(), working() }) {
        const QStringList names = accountNames(path);
        EXPECT_TRUE(names.contains("Before") && names.contains("During") && names.contains("Elsewhere"))
            << names.join(",").toStdString();
    }
}

TEST_F(DocumentSaving, SaveCloseAndReopenBringsEveryRowBackWithNoSideFilesInThePackage)
{
    for (int i = 0; i < 5; ++i)
        editHere(5001 + 10 * i, QStringLiteral("Account %1").arg(i));
    editElsewhere(6001, "Elsewhere");
    const QStringList expected = accountNames(working()) + QStringList { "Elsewhere" };
    ASSERT_TRUE(document->canCloseDocument()) << "the close check saves";
    close();

    EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList { "Accounts.db" });
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual()));
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(accountNames(actual()), sorted);

    open();
    EXPECT_EQ(loadedAccountNames(), sorted);
    int64_t entries = 0;
    for (const auto& account : document->accounts())
        entries += account->allEntries().size();
    EXPECT_EQ(entries, Doc(actual()).value("SELECT count(*) FROM entries").toLongLong());
    EXPECT_EQ(entries, 6);
}

TEST_F(DocumentSaving, SavingToANewLocationBringsTheWorkingCopyThereAndRefusesANewerDatabase)
{
    editHere(5001, "Here");
    const QString elsewhere = dir.filePath("Moved.lwaccounts");
    ASSERT_TRUE(saving->writeToPath(elsewhere)) << shownErrors.join(",").toStdString();
    EXPECT_EQ(document->fileURLPath(), elsewhere);
    EXPECT_TRUE(accountNames(LGRAccountsDocument::packageDatabasePath(elsewhere)).contains("Here"));

    const QString newer = dir.filePath("Newer.lwaccounts");
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(newer));
    Doc(LGRAccountsDocument::packageDatabasePath(newer)).exec("UPDATE general SET dataVersion=29");
    EXPECT_FALSE(saving->writeToPath(newer));
    EXPECT_FALSE(accountNames(LGRAccountsDocument::packageDatabasePath(newer)).contains("Here"));
    EXPECT_TRUE(saving->isClosingAbnormally());
}

TEST_F(DocumentSaving, TheDocumentFollowsItsPackageAndASaveRemakesADeletedOne)
{
    saving->startPresenting();
    const QString renamed = dir.filePath("Renamed.lwaccounts");
    ASSERT_EQ(::rename(QFile::encodeName(package).constData(), QFile::encodeName(renamed).constData()), 0);
    QElapsedTimer timer;
    timer.start();
    while (document->fileURLPath() != renamed && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(document->fileURLPath(), renamed);
    package = renamed;

    ASSERT_TRUE(QDir(package).removeRecursively());
    timer.restart();
    while (!saving->isDeleting() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(saving->isDeleting()) << "a deleted package starts no merge";

    editHere(5001, "Here");
    saving->saveInBackground();
    waitForBackground();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
    EXPECT_TRUE(accountNames(actual()).contains("Here")) << "the save makes the package again";
}

// The merge command's save: the caller is never held up, the worker touches only files, and only a run that put the
// working copy's data into the package answers true.
TEST_F(DocumentSaving, WorkingDatabaseSyncMergesOnAWorkerAndAnswersOnTheMainThread)
{
    editHere(5001, "Here");
    editElsewhere(6001, "Elsewhere");
    std::atomic<bool> workerWaiting { false };
    std::thread::id workerThread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting([&, released] {
        workerThread = std::this_thread::get_id();
        workerWaiting = true;
        released.wait();
    });
    std::optional<bool> saved;
    std::thread::id answeredOn;
    LGRMergeCommands::workingDatabaseSync(*saving, [&](bool result) {
        saved = result;
        answeredOn = std::this_thread::get_id();
    });
    QElapsedTimer timer;
    timer.start();
    while (!workerWaiting && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(workerWaiting) << "the merge is under way while this thread goes on";
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_FALSE(saved.has_value());
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting(nullptr);
    release.set_value();
    timer.restart();
    while (!saved && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(*saved);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    QCoreApplication::processEvents(); // the queued reload
    for (const QString& path : { actual(), working() }) {
        const QStringList names = accountNames(path);
        EXPECT_TRUE(names.contains("Here") && names.contains("Elsewhere")) << path.toStdString();
    }
    EXPECT_TRUE(loadedAccountNames().contains("Elsewhere"));
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
}

TEST_F(DocumentSaving, WorkingDatabaseSyncThatAnEditMakesStaleIsNoSuccessAndLosesNothing)
{
    editHere(5001, "Before");
    editElsewhere(6001, "Elsewhere");
    std::atomic<bool> workerWaiting { false };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting([&, released] {
        workerWaiting = true;
        released.wait();
    });
    std::optional<bool> saved;
    LGRMergeCommands::workingDatabaseSync(*saving, [&](bool result) { saved = result; });
    QElapsedTimer timer;
    timer.start();
    while (!workerWaiting && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(workerWaiting);
    saving->cancelSaveOrSync();
    editHere(5101, "During");
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting(nullptr);
    release.set_value();
    timer.restart();
    while (!saved && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(*saved) << "a cancelled run is not a save";
    EXPECT_TRUE(shownErrors.isEmpty()) << "a run that an edit replaced is no failure to show: "
                                       << shownErrors.join(",").toStdString();
    EXPECT_TRUE(accountNames(working()).contains("During"));
    EXPECT_FALSE(accountNames(actual()).contains("During"));

    // Held by the gate, the next one waits, then brings everything in.
    saved.reset();
    document->setCanSaveOrSync(false);
    LGRMergeCommands::workingDatabaseSync(*saving, [&](bool result) { saved = result; });
    timer.restart();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(saved.has_value());
    EXPECT_FALSE(saving->savingOrSyncingInBackground()) << "nothing starts while an edit holds the gate";
    document->setCanSaveOrSync(true);
    timer.restart();
    while (!saved && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(*saved);
    for (const QString& path : { actual(), working() }) {
        const QStringList names = accountNames(path);
        EXPECT_TRUE(names.contains("Before") && names.contains("During") && names.contains("Elsewhere"))
            << names.join(",").toStdString();
    }

    // A document that was never saved has no package to write into: a clear error, and false.
    saved.reset();
    document->setFileURLPath(QString());
    LGRMergeCommands::workingDatabaseSync(*saving, [&](bool result) { saved = result; });
    QCoreApplication::processEvents();
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(*saved);
    EXPECT_TRUE(shownErrors.contains("fileDoesNotExist")) << shownErrors.join(",").toStdString();
}

// An explicit save whose merge result goes stale (the working copy changed while the worker merged) is dropped, and
// must leave the working copy counted as unsaved: the next autosave tick brings the late edit into the package.
TEST_F(DocumentSaving, AStaleExplicitSaveLeavesItsEditsToTheNextAutosave)
{
    editHere(5001, "Before");
    editElsewhere(6001, "Elsewhere");
    const QString workingPath = working();
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting([workingPath] {
        // An edit that reaches the working copy behind the merge's back.
        Doc d(workingPath);
        d.account(0, 5101, "During", 5201);
    });
    EXPECT_FALSE(saving->save()) << "a discarded merge is no success";
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting(nullptr);
    EXPECT_FALSE(accountNames(actual()).contains("During"));
    EXPECT_NE(document->workingDatabaseModifiedDateBeforeUserInteraction(),
        LGRDatabaseCopies::fileModificationDateAtPath(working()).value())
        << "the dropped save must not record the working copy as saved";

    QKErrors::removeAllErrors();
    saving->saveTimer();
    waitForBackground();
    const QStringList names = accountNames(actual());
    EXPECT_TRUE(names.contains("Before") && names.contains("During") && names.contains("Elsewhere"))
        << names.join(",").toStdString();
}

// While the explicit save's worker copies or merges, nothing queued on the main thread may run: a queued call and a
// timer posted before the save (standing for a reload, a reminder, an editing command) run only after it.
TEST_F(DocumentSaving, TheExplicitSaveRunsNoQueuedCallOrTimerWhileItWaits)
{
    editHere(5001, "Here");
    editElsewhere(6001, "Elsewhere");
    std::atomic<bool> queuedRan { false }, timerRan { false }, delayedRan { false };
    std::atomic<bool> ranDuringSave { false };
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { queuedRan = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { timerRan = true; });
    LWDelayedCalls::perform(QStringLiteral("reload"), 0, [&] { delayedRan = true; });
    LGRBackgroundMerge::setWorkerWillMergeHookForTesting([&] {
        // Long enough for a wait that served the event loop to have run all three.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ranDuringSave = queuedRan || timerRan || delayedRan;
    });
    EXPECT_TRUE(saving->save());
    EXPECT_FALSE(ranDuringSave);
    EXPECT_FALSE(queuedRan || timerRan || delayedRan);
    QElapsedTimer timer;
    timer.start();
    while (!(queuedRan && timerRan && delayedRan) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(queuedRan && timerRan && delayedRan) << "they still run once the save is over";
    EXPECT_TRUE(accountNames(actual()).contains("Here"));
}

namespace {
// Answers the document's alerts with a chosen button and keeps what was shown.
struct AnsweringInterface : LGRDocumentUserInterface {
    int runModalAlert(const LGRDocumentAlert& alert) override
    {
        alerts.append(alert);
        // What happens while the alert is up (its loop runs queued work and the person's commands).
        if (auto shown = std::exchange(whileShown, nullptr))
            shown();
        return answer;
    }
    QList<LGRDocumentAlert> alerts;
    int answer = 0;
    std::function<void()> whileShown;
};
} // namespace

// A package whose volume went away (a disk unplugged, a share unmounted): a save says so in the volume alert, not in
// the error window, and the close check tells the user and lets them close without saving.
TEST_F(DocumentSaving, AGoneVolumeIsReportedOnceAndTheDocumentCanStillBeClosed)
{
    close();
    const QString volume = dir.filePath("USB DISK");
    package = volume + "/Books/Home.lwaccounts";
    ASSERT_TRUE(QDir().mkpath(volume + "/Books"));
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    open();
    AnsweringInterface ui;
    document->setUserInterface(&ui);
    editHere(5001, "Unsaved");
    ASSERT_TRUE(QDir(volume).removeRecursively());

    saving->saveInBackground();
    EXPECT_FALSE(saving->savingOrSyncingInBackground());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_TRUE(ui.alerts[0].statement.contains("\"USB DISK\" is no longer available"))
        << ui.alerts[0].statement.toStdString();
    EXPECT_EQ(ui.alerts[0].buttons.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(volume)) << "nothing is made in place of the missing volume";

    // Closing: the user is asked; Cancel keeps the document open, Close closes it. The alert the close check's save
    // queued is not shown a second time.
    ui.alerts.clear();
    ui.answer = 0;
    EXPECT_FALSE(document->canCloseDocument());
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(ui.alerts[0].buttons, (QStringList { "Cancel", "Close" }));
    ui.answer = 1;
    EXPECT_TRUE(document->canCloseDocument());
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.alerts.size(), 2);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
    document->setUserInterface(nullptr);
}

// An earlier version's page write into the package, cut short before its last page, left the package torn with the
// journal hot beside it (the document was copied from that computer meanwhile). The next save reads the package only
// once the journal has put it back, merges it and writes every edit; no journal is left to roll a later opening back.
TEST_F(DocumentSaving, TheNextSaveReadsAPackageLeftTornOnlyOnceItsJournalHasPutItBack)
{
    editHere(5001, "Savings");
    ASSERT_TRUE(saving->save()) << shownErrors.join(',').toStdString();
    editHere(5002, "Cash");
    editHere(5003, "Visa");
    document->closeDatabase();
    // All but the last page: the new pages that point to it are in, the page itself is not.
    ASSERT_TRUE(lwtest::leaveCutShortPageWrite(
        working(), actual(), int(lwtest::pagesThatDiffer(working(), actual()).size()) - 1));
    ASSERT_GT(QFileInfo(actual() + "-journal").size(), 0);
    editHere(5004, "Brokerage");

    ASSERT_TRUE(saving->save()) << shownErrors.join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(actual() + "-journal"));
    EXPECT_TRUE(QKsqlite3_integrityCheckFile(actual()));
    const QStringList all { "Brokerage", "Cash", "Savings", "Visa" };
    EXPECT_EQ(accountNames(actual()), all);
    close();
    open();
    EXPECT_EQ(loadedAccountNames(), all);
}

// A conflict copy that a file-synchronising service left in the package with its registers' pages overwritten: it
// still reads as a document, but its merge fails. The alert names that copy and SQLite's cause (not the scratch copies
// the merge made) and offers to move it out; Cancel leaves it where it is; Move Out puts it beside the package under a
// name no file holds, bytes unchanged, and the save goes on.
TEST_F(DocumentSaving, ADamagedConflictCopyIsNamedAndMovedOutOfThePackageThenTheSaveGoesOn)
{
    AnsweringInterface ui;
    document->setUserInterface(&ui);
    editHere(5001, "Typed Before The Copy Broke");
    const QString copyName = QStringLiteral("Accounts (Laptop's conflicted copy 2026-12-16).db");
    editElsewhere(6001, "From The Laptop", copyName);
    editElsewhere(6002, "From The Phone"); // the package changed too: the save merges, conflict copies first
    const QString copy = QDir(package).filePath(copyName);
    {
        const Doc d(copy);
        const int pageSize = d.rows("PRAGMA page_size").value(0).toInt();
        const QStringList roots = d.rows("SELECT rootpage FROM sqlite_master WHERE name IN ('accounts','entries')");
        ASSERT_EQ(roots.size(), 2);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const QString& root : roots) {
            ASSERT_TRUE(file.seek(qint64(root.toInt() - 1) * pageSize));
            file.write(QByteArray(pageSize, char(0xA5)));
        }
    }
    ASSERT_TRUE(LGRAccountsDocument::fileIsDocumentDatabase(copy));
    const QString cause = LGRBackgroundMerge::damageOfDatabaseAtPath(copy);
    ASSERT_FALSE(cause.isEmpty());
    const QByteArray damagedBytes = fileBytes(copy);
    // The person's own file beside the package holds the first name the copy could take.
    const QString taken = dir.filePath(QStringLiteral("Home - ") + copyName);
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept by the person");
    }

    // Found by a background merge: said once, and Cancel leaves the copy; later runs do not ask again, the close
    // check's save does.
    ui.answer = 1;
    saving->syncInBackground();
    waitForBackground();
    saving->syncInBackground();
    waitForBackground();
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_FALSE(document->canCloseDocument());
    ASSERT_EQ(ui.alerts.size(), 2);
    const LGRDocumentAlert& alert = ui.alerts[1];
    EXPECT_TRUE(alert.statement.contains("\"Home\" can't be saved")) << alert.statement.toStdString();
    EXPECT_TRUE(alert.message.contains(copy)) << alert.message.toStdString();
    EXPECT_TRUE(alert.message.contains(cause)) << alert.message.toStdString();
    EXPECT_FALSE(alert.message.contains(QKTemporaryDirectory())) << alert.message.toStdString();
    EXPECT_EQ(alert.buttons.value(0), QStringLiteral("Move Out"));
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
    EXPECT_EQ(fileBytes(copy), damagedBytes);

    ui.answer = 0;
    EXPECT_TRUE(document->canCloseDocument());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(fileBytes(taken), QByteArray("kept by the person"));
    const QStringList beside
        = QDir(dir.path()).entryList({ QStringLiteral("Home - Accounts*") }, QDir::Files, QDir::Name);
    ASSERT_EQ(beside.size(), 2) << beside.join(", ").toStdString();
    const QString moved = dir.filePath(beside.at(0) == QFileInfo(taken).fileName() ? beside.at(1) : beside.at(0));
    EXPECT_EQ(fileBytes(moved), damagedBytes);
    EXPECT_TRUE(ui.alerts.last().message.contains(moved)) << ui.alerts.last().message.toStdString();
    EXPECT_EQ(accountNames(actual()), QStringList({ "From The Phone", "Typed Before The Copy Broke" }));
    document->setUserInterface(nullptr);
}

// Another program writes over the open package's database. The close check's save names that database and SQLite's
// cause (not the scratch copies the merge made); Cancel keeps the document open with nothing else shown; Save As...
// writes the working copy whole to the chosen place, which the document then lives in, and the close goes on.
TEST_F(DocumentSaving, ADamagedPackageIsNamedAndSaveAsMovesTheDocumentElsewhereWhole)
{
    AnsweringInterface ui;
    document->setUserInterface(&ui);
    editHere(5001, "Typed Before The Damage");
    {
        QFile file(actual());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("not the accounts any more\n").repeated(100));
    }
    const QString elsewhere = dir.filePath("Rescued.lwaccounts");
    QStringList offered;
    saving->chooseSaveAsPath = [&](const QString& suggested) {
        offered << suggested;
        return elsewhere;
    };

    // A background merge and another close meeting the damage while the question is up ask nothing more and show
    // no error list over it.
    ui.answer = 1;
    ui.whileShown = [&] {
        saving->syncInBackground();
        waitForBackground();
        EXPECT_FALSE(document->canCloseDocument());
    };
    EXPECT_FALSE(document->canCloseDocument());
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_TRUE(ui.alerts[0].statement.contains("\"Home\" can't be saved because its database is damaged"))
        << ui.alerts[0].statement.toStdString();
    EXPECT_TRUE(ui.alerts[0].message.contains(actual())) << ui.alerts[0].message.toStdString();
    EXPECT_TRUE(ui.alerts[0].message.contains("file is not a database")) << ui.alerts[0].message.toStdString();
    EXPECT_FALSE(ui.alerts[0].message.contains(QKTemporaryDirectory())) << ui.alerts[0].message.toStdString();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(",").toStdString();
    EXPECT_TRUE(offered.isEmpty());

    ui.answer = 0;
    EXPECT_TRUE(document->canCloseDocument());
    // The panel proposes a free name beside the package, never the package it may not replace.
    EXPECT_EQ(offered, QStringList { QDir::cleanPath(dir.filePath("Home 1.lwaccounts")) });
    EXPECT_EQ(document->fileURLPath(), elsewhere);
    EXPECT_TRUE(accountNames(LGRAccountsDocument::packageDatabasePath(elsewhere)).contains("Typed Before The Damage"));
    // The damaged package is left for the person to look at.
    EXPECT_TRUE(LGRBackgroundMerge::damageOfDatabaseAtPath(actual()).contains("not a database"));
    // Saves go to the new place from now on.
    editHere(5002, "Typed Afterwards");
    EXPECT_TRUE(saving->save());
    EXPECT_TRUE(accountNames(LGRAccountsDocument::packageDatabasePath(elsewhere)).contains("Typed Afterwards"));
    document->setUserInterface(nullptr);
}
