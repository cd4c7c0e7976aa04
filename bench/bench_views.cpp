// The kit's lists with a register's worth of rows: a table and an outline of 100,000 rows × 8 columns (entries with
// split lines in several currencies), style 81, 1,000 rows selected, in a 1280 × 800 window. The viewport is drawn at
// 50 scroll positions; a frame's cost must not grow with the list, so the median and worst frame are compared with
// the same lists of 1,000 rows, and the worst against one display refresh (16 ms). Then the data width of a column of
// 100,000 rows against measuring its texts with QFontMetricsF. Prints the frame times and the ratios.

#include "interface/views/VELMNSTableHeaderView.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"
#include "interface/views/VELMTableViewDataSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Must match the number of names below and of cells entryCells returns: the loops index both by
// column up to this count.
constexpr int kColumns = 8;
const QStringList kColumnNames { "Date", "Number", "Payee", "Category", "Memo", "Currency", "Amount", "Balance" };

// One entry's cells: what a register shows.
QStringList entryCells(int i, std::mt19937& random)
{
    // Payees and categories are parallel lists: one random index picks from both, so they must
    // keep the same length and order, as "Rent" goes with "Housing".
    static const QStringList payees { "Grocery Outlet", "City Power & Light", "Salary", "Rent", "Gas station",
        "Book shop", "Transfer to Savings", "Pharmacy", "Dinner with friends", "Phone bill" };
    static const QStringList categories { "Food:Groceries", "Utilities:Electric", "Income:Salary", "Housing",
        "Auto:Fuel", "Leisure", "[Savings]", "Health", "Food:Restaurants", "Utilities:Phone" };
    static const QStringList currencies { "USD", "EUR", "GBP", "CHF" };
    const int which = static_cast<int>(random() % payees.size());
    // Whole cents from -1000.00 to 999.99. Each call draws twice from the generator, payee then
    // amount, so another draw here would change every later row.
    const double amount = (static_cast<int>(random() % 200000) - 100000) / 100.0;
    // Row 100 is dated 17/04/2010: 1 + 100 % 28 = 17, 1 + 3 % 12 = 4, 10 + 0 = 10. The year stays
    // two digits below row 360,000. The balance is i * 3.25, a steadily growing text and not a sum
    // of the amounts.
    return { QStringLiteral("%1/%2/20%3")
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
                 .arg(10 + i / 4000),
        QString::number(1000 + i), payees[which], categories[which], i % 7 == 0 ? QStringLiteral("split") : QString(),
        currencies[i % currencies.size()], QString::number(amount, 'f', 2), QString::number(i * 3.25, 'f', 2) };
}

struct TableFixture {
    VELMTableViewDataSource model;
    VELMTableView view;

    explicit TableFixture(int rows)
    {
        // A fixed seed gives the same rows in every run, so times can be compared between runs.
        std::mt19937 random(7);
        model.setNumberOfRows(rows);
        model.setTableColumns(kColumnNames);
        // The model takes one list of values per column, keyed by the column's name, so the
        // generated rows are turned into columns first.
        std::vector<QVariantList> columns(kColumns);
        for (auto& column : columns)
            column.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            const QStringList cells = entryCells(i, random);
            for (int c = 0; c < kColumns; ++c)
                columns[c].append(cells[c]);
        }
        for (int c = 0; c < kColumns; ++c)
            model.setObjectForKey(columns[c], kColumnNames[c]);
        view.setModel(&model);
        view.setHighlightStyle(0x51);
        view.setUsesAlternatingRowBackgroundColors(true);
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.resize(1280, 800);
        // The selection's size counts ranges, and each select call adds one range across a full
        // row, so the loop stops at 1,000 rows. With 100,000 rows the step is 100 (rows 0, 100, to
        // 99,900); with 1,000 it is 1 and every row is selected.
        QItemSelection selection;
        for (int r = 0; r < rows && selection.size() < 1000; r += std::max(1, rows / 1000))
            selection.select(model.index(r, 0), model.index(r, kColumns - 1));
        // The selection model belongs to the model set above, so this has to follow setModel.
        // Handing over all ranges at once avoids 1,000 separate selection changes.
        view.selectionModel()->select(selection, QItemSelectionModel::Select);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        // Qt distinguishes active and focused widgets when painting, so both fixtures ask for the
        // same state before frames are drawn.
        view.activateWindow();
        view.setFocus();
    }
};

struct OutlineFixture {
    QStandardItemModel model;
    VELMOutlineView view;

    // Entries of one parent row and four split lines each: rows / 5 parents, all expanded.
    explicit OutlineFixture(int rows)
    {
        std::mt19937 random(11);
        model.setHorizontalHeaderLabels(kColumnNames);
        // 100,000 rows become 20,000 parents and 80,000 split lines; 1,000 become 200 and 800.
        for (int p = 0; p < rows / 5; ++p) {
            QList<QStandardItem*> parentCells;
            for (const QString& cell : entryCells(p, random))
                parentCells.append(new QStandardItem(cell));
            for (int s = 0; s < 4; ++s) {
                QList<QStandardItem*> split;
                // Gives each split line its own index, such as 3 * 4 + 2 = 14 for the third line
                // of parent 3.
                for (const QString& cell : entryCells(p * 4 + s, random))
                    split.append(new QStandardItem(cell));
                // Children hang from the first column's item, where Qt's tree views look for them.
                // appendRow passes ownership of the items on, so nothing here deletes them.
                parentCells.first()->appendRow(split);
            }
            model.appendRow(parentCells);
        }
        view.setModel(&model);
        view.setHighlightStyle(0x51);
        view.setUsesAlternatingRowBackgroundColors(true);
        // Has to come after setModel, since it expands the rows the view already has.
        view.expandAll();
        view.resize(1280, 800);
        QItemSelection selection;
        // Only parent rows are selected. 20,000 parents give a step of 20 and 1,000 selected rows;
        // 200 parents would give 0, which max raises to 1, so all 200 are selected.
        const int stride = std::max(1, (rows / 5) / 1000);
        for (int p = 0; p < rows / 5 && selection.size() < 1000; p += stride)
            selection.select(model.index(p, 0), model.index(p, kColumns - 1));
        view.selectionModel()->select(selection, QItemSelectionModel::Select);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        view.activateWindow();
        view.setFocus();
    }
};

struct FrameTimes {
    double median = 0, worst = 0;
};

// Draws the viewport at 50 scroll positions spread over the list; the time of each frame in milliseconds.
FrameTimes drawFrames(QAbstractItemView& view)
{
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        // Runs from the top (i = 0) to the very end (i = 49). Scrolling happens before the clock
        // starts, so only the painting is timed.
        bar->setValue(bar->maximum() * i / 49);
        QElapsedTimer clock;
        clock.start();
        // Paints synchronously into the image, so the whole cost falls between starting and
        // reading the clock.
        view.viewport()->render(&frame);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 50 sorted times the median is the mean of the two middle ones, at 24 and 25. These
    // indices depend on the loop's count.
    return { (times[24] + times[25]) / 2, times.back() };
}

// Filled by the benchmarks and read by main after they have run. The keys must match the names
// main puts together, such as "table 100000".
std::map<std::string, FrameTimes> frames;
std::map<std::string, double> measures;

template <typename Fixture> void BM_Frames(benchmark::State& state, const char* name, int rows)
{
    // Built outside the timed loop, so filling and showing the list does not count.
    Fixture fixture(rows);
    FrameTimes result;
    for (auto _ : state) {
        result = drawFrames(fixture.view);
        // The library expects seconds, while the frame times are milliseconds.
        state.SetIterationTime(result.median / 1000.0);
    }
    // Keeps the last iteration's result; the earlier passes are overwritten.
    frames[name] = result;
    state.counters["median_ms"] = result.median;
    state.counters["worst_ms"] = result.worst;
}

void BM_TableFrames100k(benchmark::State& state)
{
    BM_Frames<TableFixture>(state, "table 100000", 100000);
}
void BM_TableFrames1k(benchmark::State& state)
{
    BM_Frames<TableFixture>(state, "table 1000", 1000);
}
void BM_OutlineFrames100k(benchmark::State& state)
{
    BM_Frames<OutlineFixture>(state, "outline 100000", 100000);
}
void BM_OutlineFrames1k(benchmark::State& state)
{
    BM_Frames<OutlineFixture>(state, "outline 1000", 1000);
}
// Manual time makes the library report the median frame set above instead of the whole pass of 50
// frames.
BENCHMARK(BM_TableFrames100k)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFrames1k)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineFrames100k)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineFrames1k)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The payee column of 100,000 rows: the kit's data width against measuring the same texts with the font's metrics.
void BM_DataWidth(benchmark::State& state)
{
    TableFixture fixture(100000);
    double kit = 0, metrics = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const float width = VELMNSTableColumnAdditions::dataWidth(&fixture.view, 2);
        kit = clock.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(width);
        // Restarted so that the second measurement excludes the first. It does include building
        // the metrics and fetching each text from the model.
        clock.restart();
        const QFontMetricsF font(fixture.view.font());
        double widest = 0;
        for (int r = 0; r < fixture.model.rowCount(); ++r)
            widest = std::max(widest, font.horizontalAdvance(fixture.model.data(fixture.model.index(r, 2)).toString()));
        metrics = clock.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(widest);
        // Only the kit's time is the benchmark's own figure; the font metrics' time appears as a
        // counter and in main's ratio.
        state.SetIterationTime(kit / 1000.0);
    }
    measures["dataWidth"] = kit;
    measures["QFontMetricsF"] = metrics;
    state.counters["kit_ms"] = kit;
    state.counters["metrics_ms"] = metrics;
}
BENCHMARK(BM_DataWidth)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is created, which reads it. A platform chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Set before any fixture exists, so that text widths and row heights do not follow the
    // desktop's default font.
    QApplication::setFont(QFont("Liberation Sans", 11));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* kind : { "table", "outline" }) {
        const FrameTimes large = frames[std::string(kind) + " 100000"];
        const FrameTimes small = frames[std::string(kind) + " 1000"];
        // A benchmark left out by a command line filter has no entry, and the lookup then gives
        // zeros; skipping them also keeps the ratios from dividing by zero.
        if (small.median <= 0 || small.worst <= 0)
            continue;
        std::printf("%s frames: 100,000 rows median %.2f ms, worst %.2f ms; 1,000 rows median %.2f ms, worst %.2f ms; "
                    "ratios median %.2f, worst %.2f (target at most 1.5); worst under 16 ms: %s\n",
            kind, large.median, large.worst, small.median, small.worst, large.median / small.median,
            large.worst / small.worst, large.worst < 16.0 ? "yes" : "no");
    }
    if (measures["QFontMetricsF"] > 0)
        std::printf("dataWidth of 100,000 rows %.1f ms, QFontMetricsF over the same texts %.1f ms, ratio %.2f (target "
                    "at most 3)\n",
            measures["dataWidth"], measures["QFontMetricsF"], measures["dataWidth"] / measures["QFontMetricsF"]);
    // The targets are only printed: missing one does not change the exit code.
    return 0;
}
