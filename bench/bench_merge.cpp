// Merging two copies of a document with many entries: the source changed a tenth of them and added as many again.

#include "document/LGRDocumentSchema.h"
#include "sync/LGRDatabaseMergeEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

void fill(const QString& path, int entries, bool isSource)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, "BEGIN");
    exec(db, "INSERT INTO creators VALUES (x'00000000000000000000000000000001',0)");
    exec(db, isSource ? "INSERT INTO creators VALUES (x'00000000000000000000000000000003',1)"
                      : "INSERT INTO creators VALUES (x'00000000000000000000000000000002',1)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,categoryCreator,categoryNumber,"
        "typeCreator,typeNumber,folderCreator,folderNumber,checkAddressCreator,checkAddressNumber,modifiedDate) "
        "VALUES (0,1,?,?,?,2147483647,0,2147483647,0,2147483647,0,2147483647,0,?)",
        -1, &insert, nullptr);
    for (int i = 0; i < entries; ++i) {
        sqlite3_bind_int(insert, 1, 0);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_bind_double(insert, 3, -i);
        sqlite3_bind_double(insert, 4, isSource && i % 10 == 0 ? 200 : 100);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        if (isSource) {
            sqlite3_bind_int(insert, 1, 1);
            sqlite3_bind_int(insert, 2, i);
            sqlite3_bind_double(insert, 3, -i);
            sqlite3_bind_double(insert, 4, 150);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    exec(db, "END");
    sqlite3_close(db);
}

void BM_MergeEntries(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString templateA = dir.filePath("a.db"), templateB = dir.filePath("b.db");
    LGRDocumentSchema::createDatabaseAtPath(templateA);
    LGRDocumentSchema::createDatabaseAtPath(templateB);
    fill(templateA, entries, false);
    fill(templateB, entries, true);
    for (auto _ : state) {
        state.PauseTiming();
        const QString a = dir.filePath("work.db");
        QFile::remove(a);
        QFile::copy(templateA, a);
        state.ResumeTiming();
        if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(a, templateB)
            != LGRMergeResult::Completed)
            state.SkipWithError("merge failed");
    }
    state.SetItemsProcessed(state.iterations() * entries * 2);
}
BENCHMARK(BM_MergeEntries)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
