// A search typed into the register one character at a time: 100,000 entries in 20 accounts, one of them holding
// 50,000 (a tenth split in three lines, folders, schedules, four currencies). Each keystroke refills the list from the
// account's filter (filter, sort, selection, balance field); the figure to beat is the model's own load of that
// account's entries.

#include "BenchDocument.h"
#include "BenchRatios.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterSearch.h"
#include "reports/LGRQuickFilterField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Measures how long the register takes to refill its list after each typed character, against the
// time the model needs to load the same account. The fixture writes one database to a temporary
// folder, and each benchmark opens its own document on that path. The benchmarks leave per-step
// samples in namespace-level vectors, which main sorts into medians and worst cases after the run.
// The load and the typing must both have run before main can print a ratio.
constexpr int kEntries = 100000;
constexpr int kAccounts = 20;
constexpr int kLargest = 50000;
const QString kTyped = QStringLiteral("Payee 12");

// The database lives as long as this object, because QTemporaryDir removes its folder when
// destroyed. The document used to fill it is local to the constructor, so the benchmarks share
// only the path.
struct Fixture {
    QTemporaryDir dir;
    QString path;

    Fixture()
    {
        path = dir.path() + QStringLiteral("/Accounts.db");
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        if (!LGRDocumentSchema::createInSQLite3(document.database()))
            qFatal("making the benchmark database failed");
        benchdocument::Shape shape;
        shape.entries = kEntries;
        shape.accounts = kAccounts;
        benchdocument::fill(document.database(), shape);
        // The first account takes over entries of the others until it holds 50,000 (entry i is in account i % 20,
        // so the first 47,369 entries hold 45,000 of the other accounts'); those filed in another account's folder
        // are unfiled.
        const QByteArray move
            = "UPDATE entries SET accountNumber=" + QByteArray::number(benchdocument::accountNumber(0))
            + ", folderCreator=2147483647, folderNumber=0 WHERE number-10000 < 47369 AND (number-10000) % 20 != 0";
        benchdocument::exec(document.database(), move.constData());
    }
};

// The static is built on the first call. Since main makes that call before the benchmarks run,
// filling the database falls into no measurement.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

std::unique_ptr<LGRAccountsDocument> openDocument()
{
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(fixture().path);
    document->accounts_Load();
    document->setAuthenticated(true);
    document->setOpeningState(LGROpeningState::Open);
    return document;
}

// The strict comparison keeps the first of equally large accounts. The exact check against
// kLargest stops the run if the fixture's UPDATE no longer gives 50,000, as the ratios would then
// describe another workload.
std::shared_ptr<LGRAccount> largest(LGRAccountsDocument& document)
{
    std::shared_ptr<LGRAccount> found;
    for (const auto& account : document.accounts())
        if (!found || account->entryCount() > found->entryCount())
            found = account;
    if (!found || found->entryCount() != kLargest)
        qFatal("the largest account holds %lld entries", found ? static_cast<long long>(found->entryCount()) : 0LL);
    return found;
}

// The main thread's own processor time: on a machine shared with other work the wall clock counts the waits for the
// processor too, so both figures are printed.
double threadMilliseconds()
{
    // Only differences between two readings mean anything: 2 s and 500,000,000 ns give 2500 ms.
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<double> loadThreadTimes;
std::vector<double> refillThreadTimes;

void BM_AccountLoad(benchmark::State& state)
{
    auto document = openDocument();
    const auto account = largest(*document);
    for (auto _ : state) {
        const double start = threadMilliseconds();
        // Dropping the cached entries makes the following entries() call load them again, so each
        // iteration measures a load and not a cached list.
        account->uncacheEntries();
        benchmark::DoNotOptimize(account->entries().size());
        loadThreadTimes.push_back(threadMilliseconds() - start);
    }
}

// The whole document's load (every account with its entries), for scale.
void BM_DocumentLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // The document is local to the loop body, so its destruction is part of the measured time
        // as well.
        LGRAccountsDocument document;
        document.setDatabasePath(fixture().path);
        document.accounts_Load();
        benchmark::DoNotOptimize(document.accounts().size());
    }
}

std::vector<double> refillTimes;

void BM_SearchTypedPerCharacter(benchmark::State& state)
{
    // The controller takes a plain pointer to the document, so the document is declared first and
    // destroyed last.
    auto document = openDocument();
    const auto account = largest(*document);
    LGRAccountsDocumentController controller(document.get());
    QMenu viewMenu;
    controller.attachViewParts(&viewMenu);
    controller.window()->resize(1000, 700);
    controller.window()->show();
    controller.selectAccount(account);
    LGRRegisterSearch* search = controller.registerSearch();
    LGRQuickFilterField* field = search->searchField();
    // Handles the events pending from showing the window and selecting the account before the
    // first measurement.
    QApplication::processEvents();
    for (auto _ : state) {
        // Each round starts from an unfiltered register with an empty, focused field. Events left
        // by that reset are handled while the clock is paused, or the first keystroke would be
        // charged for them.
        state.PauseTiming();
        search->Search_Cancel();
        field->clear();
        field->setFocus();
        QApplication::processEvents();
        state.ResumeTiming();
        // The text has eight characters, so three iterations give 24 samples. Each covers the work
        // done before keyClick returns. toLatin1 yields 0 for a character outside Latin-1, so
        // kTyped has to stay within that set.
        for (const QChar character : kTyped) {
            QElapsedTimer timer;
            timer.start();
            const double start = threadMilliseconds();
            QTest::keyClick(field, character.toLatin1());
            refillThreadTimes.push_back(threadMilliseconds() - start);
            refillTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    // Entries listed after the last keystroke, a check that the filter did narrow the list.
    state.counters["shown"] = static_cast<double>(controller.entryOutlineViewController()->entries().size());
    controller.close();
}

// A fixed count adds a suffix such as /iterations:2 to the reported name. main looks the times up
// by that full name, so a changed count needs a changed key there.
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AccountLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchTypedPerCharacter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so the default must
    // be set before that. A non-empty value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    fixture();
    benchmark::Initialize(&argc, argv);
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.times["BM_AccountLoad/iterations:5"];
    const double documentLoad = reporter.times["BM_DocumentLoad/iterations:2"];
    // A benchmark left out by a command-line filter has no time or samples; this guard then avoids
    // a division by zero and an index into an empty vector.
    if (load > 0 && !refillTimes.empty()) {
        std::vector<double> sorted = refillTimes;
        std::sort(sorted.begin(), sorted.end());
        // With an even count this takes the upper of the two middle values: index 12 of 24
        // samples.
        const double median = sorted[sorted.size() / 2];
        const double slowest = sorted.back();
        std::printf("account of %d entries: load %.1f ms; a keystroke's refill: median %.1f ms (ratio %.2f), slowest "
                    "%.1f ms (ratio %.2f); target 0.3 or less\n",
            kLargest, load, median, median / load, slowest, slowest / load);
        if (!loadThreadTimes.empty() && !refillThreadTimes.empty()) {
            std::vector<double> loads = loadThreadTimes;
            std::vector<double> refills = refillThreadTimes;
            std::sort(loads.begin(), loads.end());
            std::sort(refills.begin(), refills.end());
            const double threadLoad = loads[loads.size() / 2];
            std::printf("processor time of the main thread: load %.1f ms; refill median %.1f ms (ratio %.2f), slowest "
                        "%.1f ms (ratio %.2f)\n",
                threadLoad, refills[refills.size() / 2], refills[refills.size() / 2] / threadLoad, refills.back(),
                refills.back() / threadLoad);
        }
        if (documentLoad > 0)
            std::printf("the whole document's load: %.1f ms; median refill against it %.2f\n", documentLoad,
                median / documentLoad);
    }
    benchmark::Shutdown();
    return 0;
}
