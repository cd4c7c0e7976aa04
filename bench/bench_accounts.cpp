// The all-accounts register of a document of 100,000 entries in 20 accounts (split entries, schedules, folders,
// four currencies): the document's own opening of its accounts against showing the register (every account's
// entries gathered, filtered, sorted, the balance converted into the document's currency, the first page drawn), and
// Ctrl+End in the shown register (the last row's whole entry group selected, scrolled to and drawn) against the same
// opening.

#include "BenchDocument.h"
#include "BenchRatios.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAllAccountsRegister.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kEntries = 100000;

// The directory is temporary, so the database goes with it when the fixture is destroyed at exit.
// The document that creates it lives only inside the constructor; the benchmarks open their own
// documents on the finished file.
struct Fixture {
    QTemporaryDir dir;
    QString path;

    Fixture()
    {
        path = dir.path() + QStringLiteral("/Accounts.db");
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        // The schema has to exist before fill writes its rows, and qFatal ends the process if it
        // cannot be made, so no benchmark runs on a half-made file.
        if (!LGRDocumentSchema::createInSQLite3(document.database()))
            qFatal("making the benchmark database failed");
        benchdocument::Shape shape;
        shape.entries = kEntries;
        shape.accounts = 20;
        benchdocument::fill(document.database(), shape);
    }
};

// The database is made on the first call and shared from then on. The first call comes from main,
// before any benchmark runs, so the making is in nobody's time.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Gives a new document on the shared file each time. The path comes first because the loads read
// from it; the authenticated and open states are set by hand since the load steps are called
// directly here.
std::unique_ptr<LGRAccountsDocument> openDocument()
{
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(fixture().path);
    document->currencies_Load();
    document->accounts_Load();
    document->setAuthenticated(true);
    document->setOpeningState(LGROpeningState::Open);
    return document;
}

// The document is destroyed at the end of each pass, so the measured time covers taking it down as
// well as loading it.
void BM_DocumentOpening(benchmark::State& state)
{
    for (auto _ : state) {
        auto document = openDocument();
        benchmark::DoNotOptimize(document->accounts().size());
    }
}

void BM_AllAccountsShown(benchmark::State& state)
{
    // Opened once, outside the loop, so that the figure holds no loading. The sum over the
    // accounts must come to exactly 100,000; otherwise the error is set before the loop, which
    // then runs no pass.
    auto document = openDocument();
    qsizetype total = 0;
    for (const auto& account : document->accounts())
        total += account->entryCount();
    if (total != kEntries)
        state.SkipWithError("the benchmark accounts could not be read");
    for (auto _ : state) {
        // Each pass needs a controller that has not yet shown the register, so making the window
        // and handling its first events stay untimed.
        state.PauseTiming();
        auto controller = std::make_unique<LGRAccountsDocumentController>(document.get());
        controller->window()->resize(1000, 700);
        controller->window()->show();
        LGRAllAccountsRegister& all = LGRAccountCommands::of(*controller).allAccounts();
        QApplication::processEvents();
        state.ResumeTiming();
        controller->selectAllAccountsWithSubAccount(nullptr);
        // repaint draws before it returns, whereas update would only queue the drawing and leave
        // it out of the measured time.
        controller->window()->repaint();
        state.PauseTiming();
        if (controller->allAccountsOutlineViewController()->entries().isEmpty() || !all.isShown())
            state.SkipWithError("the register showed nothing");
        // The window is taken down while the clock is stopped, and before the next pass makes
        // another controller on the same document.
        controller->close();
        controller.reset();
        state.ResumeTiming();
    }
}

// Each iteration starts from the first row selected at the top of the list (untimed); the timed part is the key and
// the drawing of the page it leads to.
void BM_CtrlEndInAllAccounts(benchmark::State& state)
{
    auto document = openDocument();
    // 1: every split entry shown with its lines, as a person who opened them leaves them.
    if (state.range(0) == 1)
        for (const auto& account : document->accounts())
            for (const auto& entry : account->entries())
                if (!entry->splitLineItems().isEmpty())
                    entry->setIsExpandedInAllAccounts(true);
    LGRAccountsDocumentController controller(document.get());
    controller.window()->resize(1000, 700);
    controller.window()->show();
    LGRAllAccountsRegister& all = LGRAccountCommands::of(controller).allAccounts();
    QApplication::processEvents();
    controller.selectAllAccountsWithSubAccount(nullptr);
    LGRAccountEntryOutlineView* view = controller.controls()->allAccountsList_Outline();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(controller.window());
    view->setFocus();
    QApplication::processEvents();
    const int rows = view->shownRowCount();
    // With argument 0 the list must have exactly 100,000 rows, one an entry; with 1 it must have
    // more, because the split lines add rows. With argument 1, 100,000 rows would mean that no
    // split was open, and the run is refused.
    if (!all.isShown() || rows < kEntries || (state.range(0) == 1) != (rows > kEntries))
        state.SkipWithError("the register does not list every entry");
    for (auto _ : state) {
        state.PauseTiming();
        view->selectRowIndexes({ 0 }, false);
        view->scrollToTop();
        QApplication::processEvents();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        // sendEvent returns once the view has handled the key, so selecting and scrolling are
        // timed together with the repaint that follows.
        QApplication::sendEvent(view, &press);
        view->viewport()->repaint();
        state.PauseTiming();
        const QList<int> selected = view->selectedRowList();
        // The selection has to run from the first row of the last entry's group to the last row of
        // the list. If that group were rows 7 to 9 of 10, first must be 7 and last 9.
        if (selected.isEmpty() || selected.last() != rows - 1 || selected.first() != view->groupOfRow(rows - 1).first)
            state.SkipWithError("Ctrl+End did not select the last entry's rows");
        state.ResumeTiming();
    }
    controller.close();
}

// The fixed iteration count becomes part of the reported name, as in
// "BM_DocumentOpening/iterations:3". main looks the times up by these names, so a count or
// argument changed here must be changed there too.
BENCHMARK(BM_DocumentOpening)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllAccountsShown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CtrlEndInAllAccounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the QApplication is made, so the default is set before that; a
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    fixture();
    benchmark::Initialize(&argc, argv);
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double opening = reporter.times["BM_DocumentOpening/iterations:3"];
    const double shown = reporter.times["BM_AllAccountsShown/iterations:3"];
    // The opening is the divisor, so without a time for it no ratio is printed. A register shown
    // in 400 ms against an opening of 1000 ms gives 0.40, within the target.
    if (opening > 0)
        std::printf("all-accounts register shown: %.1f ms, the document's opening: %.1f ms, ratio %.2f (target 0.5 "
                    "or less)\n",
            shown, opening, shown / opening);
    for (const char* expanded : { "0", "1" }) {
        const double ctrlEnd = reporter.times[std::string("BM_CtrlEndInAllAccounts/") + expanded + "/iterations:5"];
        if (opening > 0 && ctrlEnd > 0)
            std::printf("Ctrl+End in the all-accounts register%s: %.1f ms = %.3fx the document's opening (target at "
                        "most 250 ms)\n",
                *expanded == '1' ? " with the split entries open" : "", ctrlEnd, ctrlEnd / opening);
    }
    benchmark::Shutdown();
    return 0;
}
