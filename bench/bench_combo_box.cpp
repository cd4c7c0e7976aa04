// Typing into a completing combo box with its list open: the time of one key with 10,000 items against 100, and
// the time to open the list against measuring its items with font metrics.
#include "interface/controls/QKComboBoxCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Payee-like names, sorted as the register's completion lists are, with a header row.
QStringList payees(int count)
{
    // Names come in a fixed order, so runs at the same count get the same list.
    static const char* first[] = {"Acme", "Blue", "City", "Corner", "Delta", "Green", "Grocery", "Harbor", "North",
        "Pine", "River", "Star", "Summit", "Valley", "West"};
    static const char* second[] = {"Bakery", "Cafe", "Dental", "Electric", "Fuel", "Garage", "Hardware", "Insurance",
        "Market", "Pharmacy", "Books", "Water"};
    QStringList names;
    // The loop index picks the words and ends the name: 0 gives "Acme Bakery 0", 16 gives "Blue
    // Cafe 16". The word pairs repeat after 15 * 12 = 180 names, and the trailing number keeps
    // them distinct.
    for (int i = 0; names.size() < count; ++i)
        names << QString("%1 %2 %3").arg(first[i % 15], second[(i / 15) % 12]).arg(i);
    // This must stay the same comparison as in SortedSource::lowerBound, or the binary search
    // would miss names.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The header goes in after the sort so that it stays at index 0, which makes the list one
    // longer than count.
    names.prepend(QStringLiteral("Recent") + QKDisabledItemMarker);
    return names;
}

// Completion and index by binary search, as the register's data source answers them.
struct SortedSource : QKComboBoxCellDataSource {
    QStringList items;
    // Returns an index into the whole list, header included: 1 at the lowest, items.size() when
    // every name sorts before the text. The search skips the unsorted header at index 0, so items
    // must hold at least that row.
    qsizetype lowerBound(const QString& text) const
    {
        auto it = std::lower_bound(items.begin() + 1, items.end(), text,
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return it - items.begin();
    }
    std::optional<int> numberOfItemsInComboBoxCell(QKComboBoxCell*) override { return int(items.size()); }
    std::optional<QVariant> objectValueForItemAtIndex(QKComboBoxCell*, int i) override
    {
        return i >= 0 && i < items.size() ? QVariant(items[i]) : QVariant();
    }
    std::optional<QString> completedString(QKComboBoxCell*, const QString& typed) override
    {
        // Names sharing a prefix sort together and none sorts before the prefix itself, so testing
        // the one name at this position is enough. With 100 names, "gro" lands on "Grocery Bakery
        // 6".
        const qsizetype at = lowerBound(typed);
        if (at < items.size() && items[at].startsWith(typed, Qt::CaseInsensitive))
            return items[at];
        return QString();
    }
    std::optional<int> indexOfItemWithStringValue(QKComboBoxCell*, const QString& value) override
    {
        const qsizetype at = lowerBound(value);
        return at < items.size() && items[at].compare(value, Qt::CaseInsensitive) == 0 ? int(at) : -1;
    }
};

// The source is destroyed before the window, which deletes the combo box as its child. The
// destructor body runs ahead of both and detaches the source, so the box never holds a dangling
// pointer.
struct Box {
    QWidget window;
    SortedSource source;
    QKComboBoxCell* box = new QKComboBoxCell(&window);
    explicit Box(int count)
    {
        source.items = payees(count);
        box->setUsesDataSource(true);
        box->setDataSource(&source);
        box->setAutomaticallyPopsUp(true);
        box->setSubstringToHighlight(QStringLiteral("gro"));
        box->setGeometry(10, 10, 200, 24);
        window.resize(400, 300);
        window.show();
        box->setFocus();
        box->reloadData();
        // Handles the pending show and paint events now, so that they don't fall into the first
        // timed step.
        QApplication::processEvents();
    }
    ~Box() { box->setDataSource(nullptr); }
};

// Seconds per key by item count, kept outside the benchmark so that main can work out medians and
// worst cases after the runs.
std::map<int, std::vector<double>> keyTimes;
std::map<int, double> openTimes, measureTimes;

void press(QWidget* target, int key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    QApplication::processEvents(); // the list repaints as a user sees it
}

// Cycles through nine keys: four letters, then five backspaces. The 450 iterations make 50 full
// rounds, so both list sizes are timed on the same mix of keys.
void BM_TypeKey(benchmark::State& state)
{
    const int count = int(state.range(0));
    Box b(count);
    const std::pair<int, QString> keys[] = {{Qt::Key_G, "g"}, {Qt::Key_R, "r"}, {Qt::Key_O, "o"}, {Qt::Key_C, "c"},
        {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"},
        {Qt::Key_Backspace, "\b"}};
    press(b.box, Qt::Key_G, "g"); // the list opens once; opening is measured on its own below
    b.box->clear();
    QApplication::processEvents();
    size_t step = 0;
    for (auto _ : state) {
        const auto& [key, text] = keys[step++ % std::size(keys)];
        QElapsedTimer timer;
        timer.start();
        press(b.box, key, text);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        keyTimes[count].push_back(seconds);
        // Set LW_BENCH_TRACE to print keys slower than 5 ms. The sample is already taken, so
        // printing doesn't count towards it; step has moved on, hence the step - 1.
        if (qEnvironmentVariableIsSet("LW_BENCH_TRACE") && seconds > 0.005)
            std::printf("slow key %zu (%s): %.3f ms\n", (step - 1) % std::size(keys), qPrintable(text), seconds * 1e3);
    }
}
BENCHMARK(BM_TypeKey)->Arg(100)->Arg(10000)->UseManualTime()->Iterations(450)->Unit(benchmark::kMicrosecond);

void BM_OpenList(benchmark::State& state)
{
    const int count = int(state.range(0));
    Box b(count);
    b.box->setText(QStringLiteral("Gro"));
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        b.box->popUp();
        // Part of the timed span, so the events that opening queues are counted along with popUp
        // itself.
        QApplication::processEvents();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
        // Closed after the clock is read: closing isn't timed, and the next popUp starts from a
        // closed list.
        b.box->closeList();
    }
    openTimes[count] = best;
}
BENCHMARK(BM_OpenList)->Arg(10000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_MeasureItems(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QStringList items = payees(count);
    const QFontMetricsF metrics(QApplication::font());
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        double widest = 0;
        for (const QString& item : items)
            widest = std::max(widest, metrics.horizontalAdvance(item));
        // Keeps the compiler from dropping the measuring loop, whose result is otherwise unused.
        benchmark::DoNotOptimize(widest);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    measureTimes[count] = best;
}
BENCHMARK(BM_MeasureItems)->Arg(10000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// index 225 of 450.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter can leave out either size. Checking with count avoids operator[] adding
    // empty entries and the ratios dividing by zero.
    if (keyTimes.count(100) && keyTimes.count(10000)) {
        const double m100 = median(keyTimes[100]), m10k = median(keyTimes[10000]);
        const double w100 = worst(keyTimes[100]), w10k = worst(keyTimes[10000]);
        std::printf("key, 100 items:     median %.3f ms, worst %.3f ms\n", m100 * 1e3, w100 * 1e3);
        std::printf("key, 10,000 items:  median %.3f ms, worst %.3f ms\n", m10k * 1e3, w10k * 1e3);
        std::printf("ratio 10,000/100:   median %.2f, worst %.2f (target under 2; worst under 16 ms)\n",
            m10k / m100, w10k / w100);
    }
    // Compares the fastest opening with the fastest measuring pass, which damps noise from single
    // slow iterations.
    if (openTimes.count(10000) && measureTimes.count(10000)) {
        std::printf("open list, 10,000 items: %.3f ms; measuring the items: %.3f ms; ratio %.2f (target under 3)\n",
            openTimes[10000] * 1e3, measureTimes[10000] * 1e3, openTimes[10000] / measureTimes[10000]);
    }
    return 0;
}
