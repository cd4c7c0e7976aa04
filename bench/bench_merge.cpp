// Merging two copies of a document of 100,000 entries (a tenth of them split in three lines, folders, schedules with
// split lines, four currencies), each of which changed 1,000 entries and added 500 since they parted, against the time
// of reading both files' entries and split lines.

#include "BenchCopies.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Builds two diverged databases once, then on each iteration copies the first to a work file,
// reads that copy and the second file with plain SQLite, and merges them. The reading runs while
// the benchmark clock is paused and is summed apart from the merging, so the ratio compares two
// totals taken over the same files in the same run.
constexpr int kEntries = 100000;
constexpr int kAccounts = 20;
constexpr int kChanged = 1000;
constexpr int kAdded = 500;

using benchdocument::exec;

// The figure includes opening, preparing and closing as well as stepping through the rows.
double readEntriesSeconds(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    double sink = 0;
    for (const char* sql : { "SELECT * FROM entries", "SELECT * FROM splitlineitems" }) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
        const int columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Each column's value is fetched, not merely stepped over: a row holding the text
            // "abc" and the number 2.5 adds 3 + 2.5 = 5.5 to the sum, and a NULL adds 0.
            for (int c = 0; c < columns; ++c)
                sink += sqlite3_column_type(select, c) == SQLITE_TEXT ? sqlite3_column_bytes(select, c)
                                                                      : sqlite3_column_double(select, c);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    // Without a use of the sum the compiler could drop the work that produces it.
    benchmark::DoNotOptimize(sink);
    return timer.nsecsElapsed() / 1e9;
}

void BM_MergeTwoChangedCopies(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString templateA = dir.filePath("a.db"), b = dir.filePath("b.db");
    benchdocument::makeCopiesEditedApart(templateA, b, kEntries, kAccounts, kChanged, kAdded);
    double mergeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString a = dir.filePath("work.db");
        // QFile::copy refuses to overwrite, so the previous iteration's work file has to go first;
        // on the first iteration there is none and the removal simply fails.
        QFile::remove(a);
        QFile::copy(templateA, a);
        // Read before the merge, while the work file still equals the template.
        readSeconds += readEntriesSeconds(a) + readEntriesSeconds(b);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(a, b) != LGRMergeResult::Completed)
            state.SkipWithError("merge failed");
        mergeSeconds += timer.nsecsElapsed() / 1e9;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["merge_ms"] = mergeSeconds / n * 1000;
    state.counters["read_both_ms"] = readSeconds / n * 1000;
    // Both sums cover the same iterations, so the count cancels out; the two figures above are
    // means, e.g. 1.5 s over 3 iterations gives 500 ms.
    state.counters["ratio"] = mergeSeconds / readSeconds;
    std::printf("merge %.1f ms, reading both files' entries and split lines %.1f ms, ratio %.2f (target: at most 4)\n",
        mergeSeconds / n * 1000, readSeconds / n * 1000, mergeSeconds / readSeconds);
}
BENCHMARK(BM_MergeTwoChangedCopies)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchdocument::runMergeBenchmarks(argc, argv); }
