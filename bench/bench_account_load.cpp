// Loading the accounts of a document of 100,000 entries in 20 accounts (a tenth of them split in three lines, folders,
// schedules with split lines, four currencies) and computing their running balances, against a bare step loop over
// the same rows.

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

// Entry i goes to account i % 20, which gives 5,000 entries each. Split entries have i % 10 == 3,
// so all 10,000 of them fall in accounts 3 and 13.
constexpr int kEntries = 100000;
constexpr int kAccounts = 20;

struct Fixture {
    QTemporaryDir dir;
    QString path;

    Fixture()
    {
        path = dir.path() + QStringLiteral("/Accounts.db");
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        sqlite3* db = document.database();
        if (!LGRDocumentSchema::createInSQLite3(db))
            qFatal("making the benchmark database failed");
        benchdocument::Shape shape;
        shape.entries = kEntries;
        shape.accounts = kAccounts;
        benchdocument::fill(db, shape);
    }
};

Fixture& fixture()
{
    // Built on the first call and kept until the program exits, so both benchmarks and the memory
    // measurement read the same database file.
    static Fixture instance;
    return instance;
}

int64_t loadedEntries(LGRAccountsDocument& document)
{
    int64_t count = 0;
    for (const auto& account : document.accounts())
        count += account->entryCount();
    return count;
}

// Bytes the allocator has handed out and not taken back.
long allocatedBytes()
{
    // Blocks that malloc maps separately are counted in hblkhd and not in uordblks, so large
    // buffers would be missed without the sum.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// Both hold milliseconds per iteration, the unit the benchmarks are registered with, and stay 0
// when a benchmark is filtered out.
double accountLoadSeconds = 0;
double bareLoopSeconds = 0;

void BM_AccountLoad(benchmark::State& state)
{
    const QString path = fixture().path;
    int64_t loaded = 0;
    for (auto _ : state) {
        // A new document each time makes every iteration load from the file; opening the database
        // and destroying the document are timed too.
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        document.accounts_Load();
        loaded = loadedEntries(document);
        if (document.accounts().size() != kAccounts || loaded != kEntries) {
            state.SkipWithError("the benchmark accounts could not be read");
            break;
        }
        benchmark::DoNotOptimize(document.accounts().first()->balance());
    }
    state.counters["entries"] = static_cast<double>(loaded);
}

void BM_BareStepLoop(benchmark::State& state)
{
    const QByteArray path = fixture().path.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        double sum = 0;
        int64_t rows = 0;
        // The filled shape gives 133,420 rows here: 20 accounts, 40 folders, 240 schedules, 240
        // schedule lines, 2,880 committed occurrences, 100,000 entries and 30,000 split lines.
        for (const char* sql : { "SELECT * FROM accounts", "SELECT * FROM folders", "SELECT * FROM schedules",
                 "SELECT * FROM schedulesplitlineitems", "SELECT * FROM schedulecommittedentries",
                 "SELECT * FROM entries", "SELECT * FROM splitlineitems" }) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // Every column is read, as a loader would have to; text adds its byte length,
                // since asking for a double would make SQLite parse it as a number.
                for (int i = 0; i < columns; ++i)
                    if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                        sum += sqlite3_column_bytes(statement, i);
                    else
                        sum += sqlite3_column_double(statement, i);
                ++rows;
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(rows);
    }
}

// The fixed count becomes part of the reported name, as "/iterations:5", which RatioReporter
// compares in full: change both together or the ratio prints as 0.
BENCHMARK(BM_AccountLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the usual table. When a benchmark is repeated, the last
        // repetition's time is the one kept.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.benchmark_name() == "BM_AccountLoad/iterations:5")
                accountLoadSeconds = run.GetAdjustedRealTime();
            else if (run.benchmark_name() == "BM_BareStepLoop/iterations:5")
                bareLoopSeconds = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QKLogSetSink([](const QString&) {}); // the per-account traces of loading would swamp the figures
    // Makes the database before any timing starts; otherwise the first benchmark to run would
    // build it.
    fixture();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Memory held per loaded entry: what one loaded document that is kept holds on the heap.
    const long before = allocatedBytes();
    // Must stay alive until the second reading, or its memory would already be returned. The
    // difference also covers accounts, folders, schedules and split lines, shared out over the
    // entries: 50,000,000 bytes would print as 500 per entry.
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(fixture().path);
    document->accounts_Load();
    const long after = allocatedBytes();
    const int64_t count = loadedEntries(*document);
    std::printf("account load: %.1f ms, bare step loop: %.1f ms, ratio %.2f\n", accountLoadSeconds, bareLoopSeconds,
        bareLoopSeconds > 0 ? accountLoadSeconds / bareLoopSeconds : 0.0);
    std::printf("memory per loaded entry: %.0f bytes (%lld entries)\n",
        count > 0 ? static_cast<double>(after - before) / static_cast<double>(count) : 0.0,
        static_cast<long long>(count));
    benchmark::Shutdown();
    return 0;
}
