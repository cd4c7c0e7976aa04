// The rows of a report by month, entries listed by category, every subtotal, over a document of 100,000 entries in 20
// accounts (a tenth of them split, four currencies, a two-level category tree), against the summary's computation
// alone. Prints both times and their ratio.

#include "BenchDocument.h"
#include "BenchRatios.h"
#include "BenchSummaryDocument.h"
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

struct Fixture : benchdocument::SummaryDocument {
    Fixture()
        : SummaryDocument(benchdocument::Shape {})
    {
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QKLogSetSink([](const QString&) {}); // the per-account traces of loading would swamp the figures
    benchmark::Initialize(&argc, argv);
    Fixture data;
    fixture = &data;
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double computation = reporter.times["BM_SummaryComputation"];
    const double rows = reporter.times["BM_ReportRows"];
    if (computation > 0 && rows > 0)
        std::printf("computation %.1f ms, rows %.1f ms, ratio %.2f\n", computation, rows, rows / computation);
    benchmark::Shutdown();
    return 0;
}
