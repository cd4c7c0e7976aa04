// Opening and saving a large document (100,000 entries in 20 accounts, a tenth of them split, with folders,
// schedules and several currencies), each timed alone in one run, against the floor of what either must do: a plain
// copy of the database file plus a bare read of every table the opening loads. Opening is also timed at 25,000 and
// 50,000 entries, so that its growth shows: each doubling should take about twice the time.

#include "BenchKeptPackage.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "foundation/QKLog.h"
#include "sync/LGRDocumentSaving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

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
    document.setOpeningState(1);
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

// Each run opens the document untimed and times the save alone. 0: saved unchanged (the working copy is copied into
// the package); 1: saved after one edit (the stamps differ, so the package and the working copy are merged).
//
// Six runs each: every opening registers a creator, and the explicit save compacts the file when the count of
// creators comes round to it (one save in six), so each figure holds exactly one such save.
void BM_Save(benchmark::State& state)
{
    const bool edit = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        LGRAccountsDocument document;
        if (!openDocument(document))
            state.SkipWithError("opening failed");
        LGRDocumentSaving saving(document);
        if (edit)
            saving.updateLastModifiedDate();
        state.ResumeTiming();
        if (!saving.save())
            state.SkipWithError("saving failed");
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * largest);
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
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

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
            { "BM_Save/1", "save after one edit (merge)" },
        };
        for (const auto& [name, label] : saves)
            if (const double time = figure(name); time > 0)
                std::printf("  %-30s %10.1f ms   %5.2fx\n", label, time, time / floor);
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
    for (const int size : sizes)
        fixture(size); // made before any run is timed
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
