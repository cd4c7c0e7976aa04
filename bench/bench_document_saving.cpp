// Opening and saving a large document (100,000 entries in 20 accounts, a tenth of them split, with folders,
// schedules and several currencies), each timed alone in one run, against the floor of what either must do: a plain
// copy of the database file plus a bare read of every table the opening loads. Opening is also timed at 25,000 and
// 50,000 entries, so that its growth shows: each doubling should take about twice the time. The saves are also put
// against one bare copy of the database file (the save after one edit within 1.5x of it), and the save's steps are
// timed one by one, to show where its time goes. A save never writes the package's database in place: it renames a
// whole, flushed database over it. Its own floor is a flushed copy of the file, which the save after one edit keeps
// within 1.5x.

#include "BenchKeptPackage.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDatabaseCopies.h"
#include "foundation/QKFileArchives.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"
#include "sync/LGRBackgroundMerge.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRDocumentSaving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int accountCount = 20;
constexpr int sizes[] = { 25000, 50000, 100000 };
constexpr int largest = 100000;

// The package of one size every run starts from, made once.
struct Fixture {
    QTemporaryDir dir;
    QString package;

    explicit Fixture(int entryCount)
    {
        package = dir.filePath("Large.lwaccounts");
        benchdocument::Shape shape;
        shape.entries = entryCount;
        shape.accounts = accountCount;
        benchdocument::makeKeptPackage(package, shape);
    }
};

Fixture& fixture(int entryCount = largest)
{
    static std::map<int, std::unique_ptr<Fixture>> instances;
    std::unique_ptr<Fixture>& instance = instances[entryCount];
    if (!instance)
        instance = std::make_unique<Fixture>(entryCount);
    return *instance;
}

// Opens the fixture's document as a person would: read, loaded and marked open.
bool openDocument(LGRAccountsDocument& document, int entryCount = largest)
{
    if (document.readFromURL(fixture(entryCount).package) != 1)
        return false;
    document.setOpeningState(LGROpeningState::Open);
    return true;
}

// What closing leaves behind is no part of the figures: the working copy goes.
void closeDocument(LGRAccountsDocument& document)
{
    document.closeDatabase();
    QFile::remove(document.workingDatabasePath());
}

void BM_Open(benchmark::State& state)
{
    const int entryCount = int(state.range(0));
    for (auto _ : state) {
        LGRAccountsDocument document;
        if (!openDocument(document, entryCount))
            state.SkipWithError("opening failed");
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

// The backups of every fixture, in a folder of the benchmark's own.
QString backupsFolder()
{
    static QTemporaryDir folder;
    return folder.filePath("Backups");
}

// Opening the document with its backup due (1: the document's backups taken away before each run, untimed) against
// the everyday opening (0: the week's backup is there). The backup's zip goes on after the opening is done; closing
// the document waits for it, untimed.
void BM_OpenWithBackup(benchmark::State& state)
{
    const bool due = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (due)
            QDir(backupsFolder()).removeRecursively();
        auto document = std::make_unique<LGRAccountsDocument>();
        state.ResumeTiming();
        if (!openDocument(*document))
            state.SkipWithError("opening failed");
        state.PauseTiming();
        closeDocument(*document);
        document.reset();
        state.ResumeTiming();
    }
}

// What an opening with a backup due waited for before the zip left it: the package copied and zipped in one go, at
// the level it was zipped at then (9) and at the level it is zipped at now.
std::map<int, qint64> archiveBytes;
void BM_CopyAndZipPackage(benchmark::State& state)
{
    const int level = int(state.range(0));
    const QString scratch = fixture().dir.filePath("zipped");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(scratch).removeRecursively();
        QDir().mkpath(scratch);
        state.ResumeTiming();
        const QString copy = scratch + "/Large.lwaccounts";
        QKError error;
        if (!QKNSFileManagerAdditions::copyItemAtPathToPath(fixture().package, copy, &error)
            || !QKArchives::zipItemAtPathToArchiveAtPath(copy, copy + ".zip", &error, level))
            state.SkipWithError("zipping failed");
        state.PauseTiming();
        archiveBytes[level] = QFileInfo(copy + ".zip").size();
        state.ResumeTiming();
    }
    QDir(scratch).removeRecursively();
}

// Another program's write into the package database in place: one setting rewritten as it was.
void touchPackageDatabaseInPlace()
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(LGRAccountsDocument::packageDatabasePath(fixture().package)).constData(), &db);
    // A write that changes nothing is no write at all: the placeholder nothing reads gets one more character.
    sqlite3_exec(db, "UPDATE general SET databaseChecksum=databaseChecksum||'.'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// One entry's amount changed and written, and the document marked edited, as the entry's sheet does it.
bool editOneEntry(LGRAccountsDocument& document, LGRDocumentSaving& saving)
{
    for (const auto& entry : document.accounts().first()->allEntries()) {
        if (entry->isSplit())
            continue;
        entry->setAmount(entry->amount() - 0.01);
        entry->setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
        if (!entry->writeToSQLite3(document.database()))
            return false;
        saving.updateLastModifiedDate();
        return true;
    }
    return false;
}

void flushFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ::fsync(file.handle());
}

// Every opening registers a creator, and the explicit save compacts the file when the count of creators comes round
// to it (one save in six) and the file has free pages. Untimed, the count is moved to where the run wants it: past
// that turn, or onto it with some free pages to give back.
void setCompactionDue(sqlite3* db, bool due)
{
    const auto count = [db] {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT count() FROM creators", -1, &select, nullptr);
        const int64_t n = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int64(select, 0) : -1;
        sqlite3_finalize(select);
        return n;
    };
    while ((count() % 6 == 5) != due)
        sqlite3_exec(db,
            "INSERT INTO creators (creator,number) SELECT randomblob(16),max(number)+1 FROM creators", nullptr, nullptr,
            nullptr);
    if (due)
        sqlite3_exec(db, "CREATE TABLE benchScratch AS SELECT randomblob(200000) AS b; DROP TABLE benchScratch",
            nullptr, nullptr, nullptr);
}

// Each run opens the document untimed and times the save alone. 0: saved unchanged (the working copy is written
// into the package); 1: saved after one edit (the stamps differ; the package is still what the opening copied, so
// the working copy is written into it as well: only its changed pages); 2: saved after one edit when the package was
// written meanwhile by another program in place, without a stamp of its own (the two are merged: what every save
// after an edit paid before); 3: saved after one edit on the save in six that compacts the file (the whole file is
// rewritten, so it is copied whole). Runs 0 to 2 are kept off that turn.
void BM_Save(benchmark::State& state)
{
    const int64_t kind = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<LGRAccountsDocument>();
        if (!openDocument(*document))
            state.SkipWithError("opening failed");
        setCompactionDue(document->database(), kind == 3);
        auto saving = std::make_unique<LGRDocumentSaving>(*document);
        if (kind >= 1 && !editOneEntry(*document, *saving))
            state.SkipWithError("editing failed");
        if (kind == 2)
            touchPackageDatabaseInPlace();
        // The working copy the opening just made is a scratch copy the system writes to the disk on its own schedule,
        // within seconds; a save this soon after the opening would otherwise pay for that in its first flush.
        flushFile(document->workingDatabasePath());
        state.ResumeTiming();
        if (!saving->save())
            state.SkipWithError("saving failed");
        // Closing and freeing the document is no part of the save.
        state.PauseTiming();
        saving.reset();
        closeDocument(*document);
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * largest);
}

// The floors of a save: one plain copy of the package database (0: left to the system's cache; 1: flushed to the
// disk, the floor of a save that never writes the package's database in place).
void BM_CopyOfDatabase(benchmark::State& state)
{
    const bool flushed = state.range(0) == 1;
    const QString source = LGRAccountsDocument::packageDatabasePath(fixture().package);
    const QString copy = fixture().dir.filePath("copy-of-database.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
        if (!QFile::copy(source, copy))
            state.SkipWithError("copy failed");
        if (flushed)
            flushFile(copy);
    }
    QFile::remove(copy);
}

// One entry's amount changed in a closed working copy, as an edit changes it.
void changeOneRow(const QString& working)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(working).constData(), &db);
    sqlite3_exec(db, "UPDATE entries SET amount=amount-0.01 WHERE rowid=1000", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Where a save's time goes, each step timed alone on the opened document's files: 0 the stamps compared (both
// files' modification records), 1 the working copy put into the package after one row of it changed (flushed and
// renamed over the package's database, a scratch copy of it taking its place, the folder flushed), 2 the merge of the package into a scratch copy of the working copy (integrity checks
// included), 3 the compaction's check of the creators count, 4 the same at a sixth opening of a file without free
// pages (nothing to give back, so no compaction), 5 the document's reload of its lists (which a merge that brought
// changes in is followed by).
void BM_SaveStep(benchmark::State& state)
{
    const int64_t step = state.range(0);
    LGRAccountsDocument document;
    if (!openDocument(document))
        state.SkipWithError("opening failed");
    document.closeDatabase();
    const QString working = document.workingDatabasePath();
    const QString actual = LGRAccountsDocument::packageDatabasePath(fixture().package);
    const QString scratch = fixture().dir.filePath("scratch.db");
    for (auto _ : state) {
        switch (step) {
        case 0:
            benchmark::DoNotOptimize(
                LGRBackgroundMerge::syncIsNecessaryBetweenDatabaseAtPathAndDatabaseAtPath(working, actual));
            break;
        case 1: {
            state.PauseTiming();
            changeOneRow(working);
            state.ResumeTiming();
            if (!LGRDatabaseCopies::replaceDatabaseAtPathWithCopyOfDatabaseAtPath(actual, working))
                state.SkipWithError("copy failed");
            break;
        }
        case 2: {
            state.PauseTiming();
            QFile::remove(scratch);
            QFile::copy(working, scratch);
            state.ResumeTiming();
            LGRMergeOptions options;
            options.filesAreScratchCopies = true;
            if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(scratch, actual, options)
                != LGRMergeResult::Completed)
                state.SkipWithError("merge failed");
            break;
        }
        case 3:
        case 4: {
            state.PauseTiming();
            QFile::remove(scratch);
            QFile::copy(working, scratch);
            if (step == 4) { // five creators, as after the fifth opening: the copy is compacted
                sqlite3* db = nullptr;
                sqlite3_open(QFile::encodeName(scratch).constData(), &db);
                sqlite3_exec(db,
                    "DELETE FROM creators WHERE number>4; INSERT INTO creators (creator,number) WITH RECURSIVE "
                    "n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<4) SELECT randomblob(16),x FROM n WHERE "
                    "x NOT IN (SELECT number FROM creators)",
                    nullptr, nullptr, nullptr);
                sqlite3_close(db);
            }
            state.ResumeTiming();
            if (!LGRAccountsDocument::vacuumDatabaseAtFilePath(scratch))
                state.SkipWithError("compaction failed");
            break;
        }
        case 5:
            if (!document.loadAccountsData())
                state.SkipWithError("reload failed");
            document.closeDatabase();
            break;
        }
    }
    QFile::remove(scratch);
    closeDocument(document);
}

void BM_CopyAndBareRead(benchmark::State& state)
{
    const int entryCount = int(state.range(0));
    const QString source = LGRAccountsDocument::packageDatabasePath(fixture(entryCount).package);
    const QString copy = fixture(entryCount).dir.filePath("copy.db");
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            state.SkipWithError("copy failed");
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        int64_t values = 0;
        for (const char* sql : { "SELECT * FROM categories", "SELECT * FROM currencies", "SELECT * FROM filters",
                 "SELECT * FROM filterconditiongroups", "SELECT * FROM filterconditions", "SELECT * FROM summaries",
                 "SELECT * FROM checkaddresses", "SELECT * FROM checktos", "SELECT * FROM accounts",
                 "SELECT * FROM types", "SELECT * FROM folders", "SELECT * FROM schedules",
                 "SELECT * FROM schedulesplitlineitems", "SELECT * FROM schedulecommittedentries",
                 "SELECT * FROM preferreddebitdescriptions", "SELECT * FROM preferreddepositdescriptions",
                 "SELECT * FROM preferredtos", "SELECT * FROM preferredfroms", "SELECT * FROM entries",
                 "SELECT * FROM splitlineitems", "SELECT * FROM general", "SELECT * FROM accountpreferences" }) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
                continue;
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    values += sqlite3_column_bytes(statement, c);
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(values);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_CopyAndBareRead)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open)->Arg(25000)->Arg(50000)->Arg(100000)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenWithBackup)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndZipPackage)->Arg(9)->Arg(6)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyOfDatabase)->Arg(0)->Arg(1)->Iterations(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->DenseRange(0, 3)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveStep)->DenseRange(0, 5)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the runs as usual and then opening and each save against the floor, in the order the issue asks them.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            milliseconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto figure = [this](const std::string& name) {
            const auto found = milliseconds.find(name);
            return found == milliseconds.end() ? 0.0 : found->second;
        };
        std::printf("\nOpening documents of %d accounts (a tenth of the entries split in three lines, folders, "
                    "schedules, four currencies), against a copy of the database file plus a bare read of every "
                    "table opening loads:\n",
            accountCount);
        double previous = 0;
        for (const int size : sizes) {
            const double floor = figure("BM_CopyAndBareRead/" + std::to_string(size));
            const double open = figure("BM_Open/" + std::to_string(size));
            if (floor <= 0 || open <= 0)
                continue;
            std::printf(
                "  %6d entries: open %8.1f ms, floor %7.1f ms, %5.2fx the floor", size, open, floor, open / floor);
            if (previous > 0)
                std::printf(", %4.2fx the opening of half as many", open / previous);
            std::printf("\n");
            previous = open;
        }
        const double floor = figure("BM_CopyAndBareRead/" + std::to_string(largest));
        if (floor <= 0)
            return;
        std::printf(
            "\nSaving %d entries in %d accounts, against that floor (%.1f ms):\n", largest, accountCount, floor);
        const std::pair<const char*, const char*> saves[] = {
            { "BM_Save/0", "save unchanged (copy)" },
            { "BM_Save/1", "save after one edit (copy)" },
            { "BM_Save/2", "save after one edit (merge)" },
            { "BM_Save/3", "save after one edit, compacting" },
        };
        for (const auto& [name, label] : saves)
            if (const double time = figure(name); time > 0)
                std::printf("  %-30s %10.1f ms   %5.2fx\n", label, time, time / floor);

        const double everyday = figure("BM_OpenWithBackup/0");
        const double due = figure("BM_OpenWithBackup/1");
        if (everyday > 0 && due > 0) {
            std::printf("\nOpening with a backup due against the everyday opening (target at most 1.5x):\n");
            std::printf("  everyday opening              %8.1f ms\n", everyday);
            std::printf("  with a backup due             %8.1f ms   %5.2fx\n", due, due / everyday);
            for (const int level : { 9, 6 })
                if (const double zip = figure("BM_CopyAndZipPackage/" + std::to_string(level)); zip > 0)
                    std::printf("  copy and zip at level %d       %8.1f ms (%.1f MB); waited for at opening before: "
                                "%5.2fx\n",
                        level, zip, archiveBytes[level] / 1e6, (everyday + zip) / everyday);
        }

        const double copy = figure("BM_CopyOfDatabase/0");
        const double flushed = figure("BM_CopyOfDatabase/1");
        if (copy <= 0 || flushed <= 0)
            return;
        std::printf("\nThe same saves against one copy of the database file, flushed (%.1f ms; target for the save "
                    "after one edit at most 1.5x; the compacting save comes once in six), and against one copy left "
                    "to the system's cache (%.1f ms):\n",
            flushed, copy);
        for (const auto& [name, label] : saves)
            if (const double time = figure(name); time > 0)
                std::printf("  %-30s %10.1f ms   %5.2fx flushed   %5.2fx cached\n", label, time, time / flushed,
                    time / copy);
        std::printf("\nWhere a save's time goes, each step alone:\n");
        const std::pair<const char*, const char*> steps[] = {
            { "BM_SaveStep/0", "stamps compared" },
            { "BM_SaveStep/1", "the working copy into the package" },
            { "BM_SaveStep/2", "merge (with its checks)" },
            { "BM_SaveStep/3", "compaction check" },
            { "BM_SaveStep/4", "compaction, sixth opening, no free pages" },
            { "BM_SaveStep/5", "reload of the lists" },
        };
        for (const auto& [name, label] : steps)
            if (const double time = figure(name); time > 0)
                std::printf("  %-34s %8.1f ms   %5.2fx the flushed copy\n", label, time, time / flushed);
    }

private:
    std::map<std::string, double> milliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QKLogSetSink([](const QString&) {}); // the per-step traces would swamp the figures
    LGRAccountsDocumentServices::shared().installationUniqueID = [] { return QStringLiteral("benchmark"); };
    LGRAccountsDocumentServices::shared().backupsFolderPath = [] { return backupsFolder(); };
    for (const int size : sizes)
        fixture(size); // made before any run is timed
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
