// The rows of a report by month, entries listed by category, every subtotal, over a document of 100,000 entries in 20
// accounts (a tenth of them split, four currencies, a two-level category tree), against the summary's computation
// alone. Prints both times and their ratio.

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSummary.h"
#include "reports/core/LGRAccountSummaryRows.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir dir;
    LGRAccountsDocument document;
    std::shared_ptr<LGRAccountSummary> summary;

    Fixture()
    {
        document.setDatabasePath(dir.filePath(QStringLiteral("Accounts.db")));
        sqlite3* db = document.database();
        if (!db || !LGRDocumentSchema::createInSQLite3(db))
            qFatal("no benchmark database");
        benchdocument::fill(db, benchdocument::Shape {});
        if (!document.currencies_Load() || !document.categories_Load() || !document.accounts_Load())
            qFatal("the benchmark document could not be loaded");
        QList<LGRAccount*> accounts;
        LGRAccountEntryList entries;
        for (const auto& account : document.accounts()) {
            accounts.append(account.get());
            entries.append(account->entries());
        }
        summary = LGRAccountSummary::accountSummary();
        summary->setAccounts(accounts);
        summary->setEntries(entries);
        summary->setDateRangeStyle(0);
        summary->setSubtotalPeriodStyle(2);
        summary->setShowStyle(1);
        summary->setGroupEntriesStyle(5);
    }
};

Fixture* fixture = nullptr;

void BM_SummaryComputation(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = fixture->summary->summary();
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_SummaryComputation)->Unit(benchmark::kMillisecond);

// The rows change their result in place (order, bar lengths, placeholder names), so each is built from a fresh one.
void BM_ReportRows(benchmark::State& state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = fixture->summary->summary();
        state.ResumeTiming();
        const auto built = LGRAccountSummaryRows::rowsForSummaryData(*fixture->summary, data, &fixture->document);
        rows = built.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportRows)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QKLogSetSink([](const QString&) {}); // the per-account traces of loading would swamp the figures
    benchmark::Initialize(&argc, argv);
    Fixture data;
    fixture = &data;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double computation = reporter.times["BM_SummaryComputation"];
    const double rows = reporter.times["BM_ReportRows"];
    if (computation > 0 && rows > 0)
        std::printf("computation %.1f ms, rows %.1f ms, ratio %.2f\n", computation, rows, rows / computation);
    benchmark::Shutdown();
    return 0;
}
