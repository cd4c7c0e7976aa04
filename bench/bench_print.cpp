// Printing the register of one account of 50,000 entries (a tenth split in three lines, folders, schedules) to PDF,
// with split lines and both grid lines on: against the register list painting the same rows page by page offscreen,
// and against the model's own load of the account. The measuring and pagination alone are timed as well.

#include "BenchOneAccount.h"
#include "BenchRatios.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "output/LGRAccountEntryPrintView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"

#include <QApplication>
#include <QHeaderView>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// One register window, built before the benchmarks start, serves both as the thing painted on
// screen and as the source of rows, columns and font for the print view. The benchmarks leave page
// counts in two globals and their times in the reporter, and main combines these into ratios after
// the run. The window has to be created after the application object and destroyed before it,
// which is why main both builds it and resets it explicitly.
constexpr int kEntries = 50000;

benchdocument::OneAccount& fixture()
{
    return benchdocument::oneAccount<kEntries>();
}

// The register window showing the account, as the print command finds it.
struct Register {
    // Declared before the controller, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the document outlives the controller.
    std::unique_ptr<LGRAccountsDocument> document = fixture().open();
    std::unique_ptr<LGRAccountsDocumentController> controller;
    Register()
    {
        controller = std::make_unique<LGRAccountsDocumentController>(document.get());
        controller->window()->resize(1000, 700);
        controller->window()->show();
        controller->selectAccount(document->accounts().first());
        // Every entry shows its split lines, as the print does.
        controller->controls()->entryList_Outline()->expandAll();
        // Lets the pending show and layout events run now, so that they don't fall into the first
        // benchmark that uses the window.
        QApplication::processEvents();
    }
    ~Register() { controller->close(); }

    LGRAccountEntryOutlineViewController& list() { return *controller->entryOutlineViewController(); }

    // The print view as the print command fills it: every entry followed by its split lines, the columns in their
    // on-screen order, split and grid lines on.
    std::unique_ptr<LGRAccountEntryPrintView> printView()
    {
        auto view = std::make_unique<LGRAccountEntryPrintView>();
        view->setLayoutMode(LGRAccountEntryPrintView::FitToPageWidth);
        view->setPrintSplitLineItems(true);
        view->setPrintHorizontalGridLines(true);
        view->setPrintVerticalGridLines(true);
        view->setTableFont(list().font());
        view->setRowData(LGRPrintRowsFromEntries(list().entries(), {}));
        QList<LGRPrintTableColumn> columns;
        QHeaderView* header = controller->controls()->entryList_Outline()->header();
        // Walks the header by position on screen and maps each position to its logical column,
        // since the identifiers are indexed logically. If logical column 2 has been moved to the
        // front, position 0 yields 2 and the identifier at index 2 becomes the first printed
        // column. Hidden columns are left out.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            LGRPrintTableColumn column;
            column.identifier = list().columnIdentifiers().value(logical);
            column.title = LGRAccountEntryOutlineViewController::titleForColumnIdentifier(column.identifier);
            column.headerFont = header->font();
            columns.append(column);
        }
        view->setColumnsFromTableColumns(columns);
        return view;
    }
};

// Made once, and taken down before the application goes (its window needs the application).
std::unique_ptr<Register>& registerInstance()
{
    // The static holds only a pointer, so main can destroy the window early; a static object
    // itself would live until after main returns, when the application is already gone.
    static std::unique_ptr<Register> instance;
    return instance;
}

// Builds the window on first use. A call after main's reset would build a new one.
Register& theRegister()
{
    if (!registerInstance())
        registerInstance() = std::make_unique<Register>();
    return *registerInstance();
}

// Results handed from the benchmarks to main's summary; each iteration overwrites them, so the
// last one counts.
qint64 printedPages = 0;
int paintedPages = 0;

// The document is local to the loop body, so its destruction is timed along with its loading.
void BM_ModelLoad(benchmark::State& state)
{
    for (auto _ : state) {
        LGRAccountsDocument document;
        document.setDatabasePath(fixture().path);
        document.accounts_Load();
        benchmark::DoNotOptimize(document.accounts().first()->balance());
    }
}

void BM_RegisterPaintedPageByPage(benchmark::State& state)
{
    LGRAccountEntryOutlineView* view = theRegister().controller->controls()->entryList_Outline();
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        paintedPages = 0;
        // At least 1, because a page step of 0 would keep the loop below from ever ending. With a
        // range of 0 to 1000 and a step of 300 it paints at 0, 300, 600 and 900, four pages.
        const int step = std::max(1, bar->pageStep());
        for (int value = bar->minimum(); value <= bar->maximum(); value += step) {
            bar->setValue(value);
            // repaint() draws before it returns, whereas update() would only queue a paint and let
            // several scroll positions merge into one.
            view->viewport()->repaint();
            ++paintedPages;
        }
    }
}

void BM_MeasuringAndPagination(benchmark::State& state)
{
    for (auto _ : state) {
        // Building the print view is part of the time here and in BM_PrintToPDF, so the two
        // figures can be compared.
        auto view = theRegister().printView();
        view->calculatePagination({ QSizeF(612, 792), QMarginsF(54, 54, 54, 54), 1.0 });
        benchmark::DoNotOptimize(view->numberOfPages());
    }
}

void BM_PrintToPDF(benchmark::State& state)
{
    // The PDF is written to a temporary directory that is deleted when the benchmark function
    // returns; each iteration writes to the same file name.
    QTemporaryDir out;
    for (auto _ : state) {
        auto view = theRegister().printView();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("register.pdf")));
        printer.setPageMargins(QMarginsF(54, 54, 54, 54), QPageLayout::Point);
        printedPages = view->print(printer);
    }
}

// The iteration count becomes part of a benchmark's reported name, as in
// "BM_ModelLoad/iterations:3". main looks the times up by that name, so a count changed here must
// be changed there too.
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegisterPaintedPageByPage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MeasuringAndPagination)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintToPDF)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before the application is constructed, since Qt picks its platform plugin
    // then. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    // The fixture and the window are made here so that their cost stays out of the measurements.
    fixture();
    theRegister();
    benchmark::Initialize(&argc, argv);
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.times["BM_ModelLoad/iterations:3"];
    const double painted = reporter.times["BM_RegisterPaintedPageByPage/iterations:1"];
    const double measuring = reporter.times["BM_MeasuringAndPagination/iterations:3"];
    const double printed = reporter.times["BM_PrintToPDF/iterations:1"];
    // A ratio is printed as 0 when its divisor is missing, for instance when a filter left that
    // benchmark out. Otherwise 3000 ms printed against 2500 ms painted gives 1.20.
    std::printf("printed %lld pages in %.1f ms; the register painted page by page (%d pages): %.1f ms, ratio %.2f "
                "(target 1.5 or less)\n",
        static_cast<long long>(printedPages), printed, paintedPages, painted, painted > 0 ? printed / painted : 0.0);
    std::printf("measuring and pagination alone: %.1f ms; the model's load of the account: %.1f ms; print / load "
                "%.2f\n",
        measuring, load, load > 0 ? printed / load : 0.0);
    std::fflush(stdout);
    // Must come before the application goes out of scope at the end of main.
    registerInstance().reset();
    benchmark::Shutdown();
    return 0;
}
