// The register of one account of 100,000 entries (a tenth of them split in three lines, folders, schedules): the
// model's own load of the account, against showing its register (the list sorted by date, running balances, the
// stored selection restored, the first page drawn), and paging through the whole list drawing each page.

#include "BenchOneAccount.h"
#include "BenchRatios.h"
#include "preferences/LGRAccountPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times three things on one large account: loading the model, selecting the account in a fresh
// window until its first page is painted, and scrolling through the list with a separate time for
// each page. The two register benchmarks first store a sort order and a selection in the document,
// which the window is then expected to bring back. The reporter keeps wall and processor times by
// benchmark name, page times go into a global vector, and main turns both into ratios once the run
// is over.
constexpr int kEntries = 100000;

benchdocument::OneAccount& fixture()
{
    return benchdocument::oneAccount<kEntries>();
}

// The view state a user leaves behind: sorted by date, one entry selected near the end.
void storeViewState(LGRAccountsDocument& document)
{
    // The entry is taken at index 99,990, so the account must hold at least that many entries plus
    // one. The preferences are stored under the account's own idee, and BM_RegisterShown checks
    // that the selection returns.
    const auto account = document.accounts().first();
    LGRAccountPreferences preferences;
    preferences.setSelectedColumnIdentifierForTableIdentifier(QStringLiteral("date"), QStringLiteral("entry"));
    preferences.setSortDescendingForTableIdentifier(false, QStringLiteral("entry"));
    preferences.setSelectedIdeesForTableIdentifier(
        QList<UIID> { account->entries().at(kEntries - 10)->idee() }, QStringLiteral("entry"));
    document.setAccountPreferencesForAccountWithIdee(account->idee(), preferences.asDictionary());
}

void BM_ModelLoad(benchmark::State& state)
{
    for (auto _ : state) {
        LGRAccountsDocument document;
        document.setDatabasePath(fixture().path);
        document.accounts_Load();
        benchmark::DoNotOptimize(document.accounts().first()->balance());
    }
}

void BM_RegisterShown(benchmark::State& state)
{
    // Opened once and shared by the iterations; only the window is new each time.
    auto document = fixture().open();
    storeViewState(*document);
    const auto account = document->accounts().first();
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = std::make_unique<LGRAccountsDocumentController>(document.get());
        controller->window()->resize(1000, 700);
        controller->window()->show();
        // Finishes the empty window's own showing while the clock is stopped, leaving just the
        // account's selection and first painting to be timed.
        QApplication::processEvents();
        state.ResumeTiming();
        controller->selectAccount(account);
        // Forces the drawing to happen inside the timed stretch; left to the event loop, it would
        // come after the clock had stopped.
        controller->controls()->entryList_Outline()->viewport()->repaint();
        state.PauseTiming();
        // Exactly one entry was stored as selected, so another count means the restoring being
        // timed did not take place as intended.
        if (controller->entryOutlineViewController()->selectedEntries().size() != 1)
            state.SkipWithError("the stored selection did not come back");
        controller->close();
        controller.reset();
        // The clock must be running again when the next iteration pauses it.
        state.ResumeTiming();
    }
}

// Milliseconds per page, cleared at the start of a pass, so main sees the last pass only.
std::vector<double> pageTimes;

void BM_PagingThroughTheRegister(benchmark::State& state)
{
    auto document = fixture().open();
    storeViewState(*document);
    const auto account = document->accounts().first();
    LGRAccountsDocumentController controller(document.get());
    controller.window()->resize(1000, 700);
    controller.window()->show();
    controller.selectAccount(account);
    LGRAccountEntryOutlineView* view = controller.controls()->entryList_Outline();
    QApplication::processEvents();
    for (auto _ : state) {
        pageTimes.clear();
        QScrollBar* bar = view->verticalScrollBar();
        const int step = std::max(1, bar->pageStep());
        // Every page from the top, in steps spread so that two hundred pages cover the whole list.
        const int stride = std::max(step, (bar->maximum() - bar->minimum()) / 200);
        for (int value = bar->minimum(); value <= bar->maximum(); value += stride) {
            // A timer of its own for each page, covering both the scrolling and the immediate
            // repaint, because the benchmark's clock would give only the total.
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            view->viewport()->repaint();
            pageTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    controller.close();
}

// The counts are part of the names that main looks up, such as "BM_RegisterShown/iterations:3", so
// the two must change together.
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegisterShown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagingThroughTheRegister)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application is constructed, so it is set first, and only if the
    // environment has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {}); // the traces of loading would swamp the figures
    fixture();
    benchmark::Initialize(&argc, argv);
    // Wall time and processor time both: on a machine shared with other work the wall figures wander.
    struct Reporter : benchdocument::RatioReporter {
        void ReportRuns(const std::vector<Run>& runs) override
        {
            // The base class still has to see the runs: it fills the wall times that main reads.
            RatioReporter::ReportRuns(runs);
            for (const Run& run : runs)
                if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                    cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        std::map<std::string, double> cpu;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.times["BM_ModelLoad/iterations:3"];
    const double shown = reporter.times["BM_RegisterShown/iterations:3"];
    const double loadCPU = reporter.cpu["BM_ModelLoad/iterations:3"];
    const double shownCPU = reporter.cpu["BM_RegisterShown/iterations:3"];
    // A benchmark left out by a filter has no entry and reads as 0, in which case the line is
    // skipped instead of dividing by it.
    if (load > 0 && loadCPU > 0)
        std::printf("register shown: %.1f ms, the model's load: %.1f ms, ratio %.2f; processor time %.1f / %.1f ms, "
                    "ratio %.2f (target 0.5 or less)\n",
            shown, load, shown / load, shownCPU, loadCPU, shownCPU / loadCPU);
    // Empty if paging did not run, and then there would be no median or last element to take.
    if (!pageTimes.empty()) {
        std::vector<double> sorted = pageTimes;
        std::sort(sorted.begin(), sorted.end());
        // For 201 pages this is index 100, the exact middle; for an even count, such as 4, it is
        // index 2, the upper of the two middle values.
        const double median = sorted[sorted.size() / 2];
        const double slowest = sorted.back();
        std::printf("paging: %zu pages, median %.2f ms, slowest %.2f ms, ratio %.2f (target 5 or less)\n",
            sorted.size(), median, slowest, median > 0 ? slowest / median : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
