// Loading an account of 100,000 entries (a tenth of them split, 20 categories) and computing its running balances,
// against a bare step loop over the same rows.

#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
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

constexpr int kEntries = 100000;
constexpr int kCategories = 20;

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
            std::fprintf(stderr, "making the benchmark database failed\n");
        // Each entry reads its split lines by its identity; without this index every such read scans the table.
        sqlite3_exec(db, "CREATE INDEX splitLinesByEntry ON splitlineitems (entryCreator,entryNumber)", nullptr,
            nullptr, nullptr);
        // Likewise every record write finds its row by identity; the fixture writes 100,000 of them.
        sqlite3_exec(db, "CREATE INDEX entriesByIdee ON entries (creator,number)", nullptr, nullptr, nullptr);
        auto account = std::make_shared<LGRAccount>();
        account->setIdee(LGRMakeIdee(0, 1));
        document.addAccount(account);
        account->setEntries(LGRAccountEntryList());
        LGRAccountEntryList entries;
        for (int i = 0; i < kEntries; ++i) {
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(LGRMakeIdee(0, 1000 + i));
            entry->setDate(20000101 + (i / 28) % 12 * 100 + (i % 28) + (i / 336) * 10000 % 250000);
            entry->setCategory(LGRMakeIdee(0, 100 + i % kCategories));
            entry->setDescription(QStringLiteral("Description %1").arg(i % 500));
            entry->setToFrom(QStringLiteral("Payee %1").arg(i % 300));
            if (i % 10 == 0) {
                entry->setIsDebit(true);
                entry->addSplitLineItemWithCategoryDescriptionToFromAmount(
                    LGRMakeIdee(0, 100 + (i + 1) % kCategories), QStringLiteral("Part one"), QString(), -12.34);
                entry->addSplitLineItemWithCategoryDescriptionToFromAmount(
                    LGRMakeIdee(0, 100 + (i + 2) % kCategories), QStringLiteral("Part two"), QString(), -5.66);
            } else if (i % 3 == 0) {
                entry->setIsDeposit(true);
                entry->setAmount(100.0 + i % 97);
            } else {
                entry->setIsDebit(true);
                entry->setAmount(-(1.0 + i % 89) - 0.01 * (i % 100));
            }
            account->addNewEntry(entry);
            entries.append(entry);
        }
        account->cacheRunningBalances();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (!account->writeToSQLite3(db) || !document.writeEntriesToSQLite3(entries, db))
            std::fprintf(stderr, "writing the benchmark entries failed\n");
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Bytes the allocator has handed out and not taken back.
long allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

double accountLoadSeconds = 0;
double bareLoopSeconds = 0;

void BM_AccountLoad(benchmark::State& state)
{
    const QString path = fixture().path;
    int64_t loaded = 0;
    for (auto _ : state) {
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        document.accounts_Load();
        if (document.accounts().isEmpty()) {
            state.SkipWithError("the benchmark account could not be read");
            break;
        }
        loaded = document.accounts().first()->entryCount();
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
        for (const char* sql :
            { "SELECT * FROM entries WHERE accountCreator=0 AND accountNumber=1", "SELECT * FROM splitlineitems" }) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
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

BENCHMARK(BM_AccountLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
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
    fixture();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Memory held per loaded entry: what one loaded document that is kept holds on the heap.
    const long before = allocatedBytes();
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(fixture().path);
    document->accounts_Load();
    const long after = allocatedBytes();
    const int64_t count = document->accounts().isEmpty() ? 0 : document->accounts().first()->entryCount();
    std::printf("account load: %.1f ms, bare step loop: %.1f ms, ratio %.2f\n", accountLoadSeconds, bareLoopSeconds,
        bareLoopSeconds > 0 ? accountLoadSeconds / bareLoopSeconds : 0.0);
    std::printf("memory per loaded entry: %.0f bytes (%lld entries)\n",
        count > 0 ? static_cast<double>(after - before) / static_cast<double>(count) : 0.0,
        static_cast<long long>(count));
    benchmark::Shutdown();
    return 0;
}
