// The report view over a document of 100,000 entries in 20 accounts (a tenth of them split, several currencies, a
// two-level category tree), by month, every subtotal, entries listed by category: the report shown (its reload and
// its first painted screen) against the summary's computation alone, its rows alone, and the worst frame of 50
// scroll positions against the same on a 1,000-entry report. Prints the times and their ratios.

#include "BenchDocument.h"
#include "BenchRatios.h"
#include "BenchSummaryDocument.h"
#include "foundation/QKLog.h"
#include "model/recurring/LGRAccountSummary.h"
#include "reports/LGRAccountSummaryView.h"
#include "reports/core/LGRAccountSummaryRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int screenWidth = 700;
constexpr int screenHeight = 600;

struct Fixture : benchdocument::SummaryDocument {
    explicit Fixture(int entries)
        : SummaryDocument(benchdocument::Shape { entries, entries >= 100000 ? 20 : 4 })
    {
        summary->setShowStyle(1);
        summary->setGroupEntriesStyle(5);
        area.resize(screenWidth + 20, screenHeight);
        view = new LGRAccountSummaryView;
        area.setWidget(view);
        view->setDocument(&document);
        view->setSummary(summary);
        view->setFrameSize(QSize(screenWidth, screenHeight));
    }

    // One screen of the report at a scroll position, painted as the scroll area would paint it.
    void paintScreen(int top)
    {
        QImage image(screenWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(0, -top);
        view->drawReport(painter, QRectF(0, top, screenWidth, screenHeight));
    }

    // The slowest of 50 screens spread over the whole report, in milliseconds.
    double worstFrame()
    {
        double worst = 0;
        const int height = std::max(1, view->height() - screenHeight);
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer timer;
            timer.start();
            paintScreen(int(qint64(height) * i / 49));
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        }
        return worst;
    }

    QScrollArea area;
    LGRAccountSummaryView* view = nullptr;
};

Fixture* large = nullptr;

void BM_SummaryComputation(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = large->summary->summary();
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_SummaryComputation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportRows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto data = large->summary->summary();
        state.ResumeTiming();
        auto rows = LGRAccountSummaryRows::rowsForSummaryData(*large->summary, data, &large->document);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReportRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the user waits for: the reload on its worker, the view sized to the rows, the first screen painted.
void BM_ReportShown(benchmark::State& state)
{
    for (auto _ : state) {
        large->view->reloadData();
        large->paintScreen(0);
    }
    state.counters["rows"] = double(large->view->summaryData().size());
}
BENCHMARK(BM_ReportShown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    Fixture data(100000);
    large = &data;
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double computation = reporter.times["BM_SummaryComputation"];
    const double rows = reporter.times["BM_ReportRows"];
    const double shown = reporter.times["BM_ReportShown"];
    const double worstLarge = data.worstFrame();
    Fixture small(1000);
    small.view->reloadData();
    const double worstSmall = small.worstFrame();
    if (computation > 0)
        std::printf("computation %.1f ms, rows %.1f ms (%.2fx), report shown %.1f ms (%.2fx)\n", computation, rows,
            rows / computation, shown, shown / computation);
    std::printf("worst of 50 frames: 100,000 entries %.2f ms, 1,000 entries %.2f ms (%.2fx)\n", worstLarge, worstSmall,
        worstSmall > 0 ? worstLarge / worstSmall : 0.0);
    benchmark::Shutdown();
    return 0;
}
