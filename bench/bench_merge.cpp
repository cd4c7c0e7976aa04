// Merging two copies of a document of 100,000 entries, each of which changed 1,000 entries and added 500 since they
// parted, against the time of reading both files' entries tables.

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

constexpr int kEntries = 100000;
constexpr int kChanged = 1000;
constexpr int kAdded = 500;

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// The shared history: kEntries entries made by creator 0. Each copy then registered its own creator (1 in both
// files, different UUIDs), changed kChanged entries (its own stretch of them) and added kAdded new ones.
void fill(const QString& path, bool isB)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, "BEGIN");
    exec(db, "INSERT INTO creators VALUES (x'00000000000000000000000000000001',0)");
    exec(db, isB ? "INSERT INTO creators VALUES (x'00000000000000000000000000000003',1)"
                 : "INSERT INTO creators VALUES (x'00000000000000000000000000000002',1)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,description,categoryCreator,"
        "categoryNumber,typeCreator,typeNumber,folderCreator,folderNumber,checkAddressCreator,checkAddressNumber,"
        "modifiedDate) VALUES (0,1,?,?,?,?,?,2147483647,0,2147483647,0,2147483647,0,2147483647,0,?)",
        -1, &insert, nullptr);
    auto add = [&](int creator, int number, double amount, double modified) {
        sqlite3_bind_int(insert, 1, creator);
        sqlite3_bind_int(insert, 2, number);
        sqlite3_bind_int(insert, 3, 20200101 + (number % 28));
        sqlite3_bind_double(insert, 4, amount);
        sqlite3_bind_text(insert, 5, "Groceries", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, modified);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    const int changedFrom = isB ? kChanged : 0;
    for (int i = 0; i < kEntries; ++i) {
        const bool changed = i >= changedFrom && i < changedFrom + kChanged;
        add(0, 10000 + i, changed ? -(i + 0.5) : -i, changed ? 700000000.0 : 600000000.0);
    }
    for (int i = 0; i < kAdded; ++i)
        add(1, 10000 + i, 25.0, 700000000.0);
    sqlite3_finalize(insert);
    exec(db, "END");
    sqlite3_close(db);
}

double readEntriesSeconds(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM entries", -1, &select, nullptr);
    const int columns = sqlite3_column_count(select);
    double sink = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            sink += sqlite3_column_type(select, c) == SQLITE_TEXT ? sqlite3_column_bytes(select, c)
                                                                  : sqlite3_column_double(select, c);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sink);
    return timer.nsecsElapsed() / 1e9;
}

void BM_MergeTwoChangedCopies(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString templateA = dir.filePath("a.db"), b = dir.filePath("b.db");
    LGRDocumentSchema::createDatabaseAtPath(templateA);
    LGRDocumentSchema::createDatabaseAtPath(b);
    fill(templateA, false);
    fill(b, true);
    double mergeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString a = dir.filePath("work.db");
        QFile::remove(a);
        QFile::copy(templateA, a);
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
    state.counters["ratio"] = mergeSeconds / readSeconds;
    std::printf("merge %.1f ms, reading both entries tables %.1f ms, ratio %.2f (target: at most 4)\n",
        mergeSeconds / n * 1000, readSeconds / n * 1000, mergeSeconds / readSeconds);
}
BENCHMARK(BM_MergeTwoChangedCopies)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The engine traces every phase; the figures are what matters here.
    QKLogSetSink([](const QString&) { });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
