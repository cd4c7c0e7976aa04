// Launching on a remembered document of 100,000 entries in 20 accounts (a tenth split in three lines, folders,
// schedules, several currencies): the whole launch through the application controller (preferences, the checks of
// the document's place, the opening, its window, the bookmark and the recent list) against the document's own
// opening in the same run. What the shell adds is the difference; it should stay within a fifth of the opening.
// And the launch with a backup due against the everyday launch in the same run (within 1.5x): the package is copied
// at once and zipped on a worker while the window is up (bench_document_saving times the copy and zip it used to
// wait for).
// And the same launch as a whole process, from its start to its first painted window (libraries loaded, the
// application object made, fonts, the opening, the window laid out and painted) and its end, against a process that
// shows one empty Qt Widgets window (within 2x): each ends once its first window is painted.

#include "BenchHome.h"
#include "BenchKeptPackage.h"
#include "BenchPeakMemory.h"
#include "BenchRatios.h"
#include "app/LGRApplicationServices.h"
#include "app/LGRApplicationUserInterface.h"
#include "app/VELMController.h"
#include "document/LGRAccountsDocument.h"
#include "platform/LWPropertyList.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int entryCount = 100000;
constexpr int accountCount = 20;

// Alerts are answered with their first button: none is expected on this road.
class QuietUserInterface : public LGRApplicationUserInterface {
public:
    int runModalAlert(const LGRDocumentAlert&) override { return 0; }
};

struct Fixture {
    QTemporaryDir dir;
    QString package;

    Fixture()
    {
        package = dir.filePath("Large.lwaccounts");
        benchdocument::Shape shape;
        shape.entries = entryCount;
        shape.accounts = accountCount;
        benchdocument::makeKeptPackage(package, shape);
        // The preferences of an earlier run of this build that had it open.
        QVariantMap preferences = LGRPreferences::sharedPreferences()->asDictionary();
        preferences.insert(QStringLiteral("highestBundleVersion"), 1200);
        preferences.insert(QStringLiteral("accountsFileLocation"), package);
        if (!LWPropertyList::writeXMLFile(QVariant(preferences), LGRPreferencesFilePath()))
            qFatal("no preferences file");
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

double openingMilliseconds = 0;
double processorMilliseconds[2] = { 0, 0 };
double wholeMilliseconds[2] = { 0, 0 };
double peakMebibytes[2] = { 0, 0 };
double launchMilliseconds = 0;

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The document's own opening, timed alone; the working copy it leaves is no part of the figure.
double timeDocumentOpening()
{
    QElapsedTimer timer;
    timer.start();
    LGRAccountsDocument document;
    if (document.readFromURL(fixture().package) != 1)
        qFatal("opening failed");
    document.setOpeningState(LGROpeningState::Open);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    document.closeDatabase();
    QFile::remove(document.workingDatabasePath());
    return elapsed;
}

// The whole launch through the application controller, up to the document shown; closing it is not timed.
double timeLaunch(LGRDocumentUserInterface& userInterface)
{
    QElapsedTimer timer;
    timer.start();
    auto controller = std::make_unique<VELMController>(&userInterface);
    controller->applicationDidFinishLaunching();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (!controller->document())
        qFatal("the launch opened nothing");
    const QString working = controller->document()->workingDatabasePath();
    controller.reset();
    settle();
    QFile::remove(working);
    return elapsed;
}

// Each iteration opens the document alone and launches on it, one right after the other, so that both meet the
// same machine; the iteration's time is the launch, and the counters keep both sums.
void BM_LaunchAgainstOpening(benchmark::State& state)
{
    fixture();
    QuietUserInterface userInterface;
    double opening = 0;
    double launch = 0;
    for (auto _ : state) {
        opening += timeDocumentOpening();
        const double launched = timeLaunch(userInterface);
        launch += launched;
        state.SetIterationTime(launched / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["opening_ms"] = opening / n;
    state.counters["launch_ms"] = launch / n;
    openingMilliseconds = opening / n;
    launchMilliseconds = launch / n;
}

BENCHMARK(BM_LaunchAgainstOpening)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same launch alone: 0 on an everyday day (the week's backup is there), 1 with a backup due (the document's
// backups taken away before each launch, untimed). The backup's zip goes on after the window is up; closing the
// document waits for it, untimed.
void BM_Launch(benchmark::State& state)
{
    fixture();
    const bool due = state.range(0) == 1;
    QuietUserInterface userInterface;
    for (auto _ : state) {
        if (due)
            QDir(LGRBackupsFolderPath()).removeRecursively();
        state.SetIterationTime(timeLaunch(userInterface) / 1000.0);
    }
}
BENCHMARK(BM_Launch)->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();

// One whole process, started and waited for: wall milliseconds to its first painted window (it writes a byte to a
// pipe then) and to its end, processor milliseconds (user and system, its children's too) and its peak resident
// memory up to the paint (read from the process itself: the figure wait4 gives starts from this program's own size).
struct ProcessTimes {
    double paintedMilliseconds = 0;
    double wallMilliseconds = 0;
    double processorMilliseconds = 0;
    double peakMebibytes = 0;
};

ProcessTimes runProcess(const char* executable)
{
    int painted[2];
    if (::pipe(painted) != 0)
        qFatal("no pipe");
    qputenv("LEDGERWICK_PAINTED_FD", QByteArray::number(painted[1]));
    char* arguments[] = { const_cast<char*>(executable), nullptr };
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, executable, nullptr, nullptr, arguments, environ) != 0)
        qFatal("%s does not start", executable);
    ::close(painted[1]);
    char byte = 0;
    const bool reported = ::read(painted[0], &byte, 1) == 1;
    const auto paintedAt = std::chrono::steady_clock::now();
    // The process is still there: it quits once the byte is written, and saves on the way.
    const double paintPeak = reported ? benchdocument::peakMebibytes(QString::number(child)) : 0;
    ::close(painted[0]);
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s did not end well", executable);
    if (!reported)
        qFatal("%s did not report its first paint", executable);
    ProcessTimes times;
    const auto since
        = [started](auto moment) { return std::chrono::duration<double, std::milli>(moment - started).count(); };
    times.paintedMilliseconds = since(paintedAt);
    times.wallMilliseconds = since(std::chrono::steady_clock::now());
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    times.processorMilliseconds = ms(usage.ru_utime) + ms(usage.ru_stime);
    times.peakMebibytes = paintPeak;
    return times;
}

// 0: the empty window; 1: the program on the remembered document, ending once its window is painted (its quit
// saves the unchanged document once). Timed to the first painted window; the whole run is kept beside it.
void BM_WholeProcess(benchmark::State& state)
{
    fixture();
    const bool program = state.range(0) == 1;
    qputenv("LEDGERWICK_QUIT_AFTER_MS", "0");
    qputenv("LEDGERWICK_RESOURCES", LW_SOURCE_DIR "/resources");
    qputenv("LEDGERWICK_BUILD_RESOURCES", LW_BINARY_DIR "/resources");
    double processor = 0;
    double whole = 0;
    double peak = 0;
    for (auto _ : state) {
        const ProcessTimes times = runProcess(program ? LW_APPLICATION_EXECUTABLE : LW_EMPTY_WINDOW_EXECUTABLE);
        state.SetIterationTime(times.paintedMilliseconds / 1000.0);
        processor += times.processorMilliseconds;
        whole += times.wallMilliseconds;
        peak += times.peakMebibytes;
    }
    state.counters["cpu_ms"] = processor / double(state.iterations());
    state.counters["whole_ms"] = whole / double(state.iterations());
    state.counters["peak_MiB"] = peak / double(state.iterations());
    peakMebibytes[program] = peak / double(state.iterations());
    processorMilliseconds[program] = processor / double(state.iterations());
    wholeMilliseconds[program] = whole / double(state.iterations());
}
BENCHMARK(BM_WholeProcess)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // The launch reads and writes the application's folders and settings: those of a home of its own.
    QTemporaryDir home;
    benchhome::useHome(home);
    QApplication application(argc, argv);
    benchhome::makeApplicationFolders();

    benchmark::Initialize(&argc, argv);
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double opening = openingMilliseconds;
    const double launch = launchMilliseconds;
    if (opening > 0) {
        std::printf("\nLaunch on a remembered document of %d entries in %d accounts:\n", entryCount, accountCount);
        std::printf("  document's own opening  %8.1f ms\n", opening);
        std::printf("  whole launch            %8.1f ms\n", launch);
        std::printf("  added by the shell      %8.1f ms = %.3fx the opening (target at most 0.2x)\n", launch - opening,
            (launch - opening) / opening);
    }
    const auto figure = [&reporter](const char* name) {
        const auto found = reporter.times.find(name);
        return found == reporter.times.end() ? 0.0 : found->second;
    };
    const double everyday = figure("BM_Launch/0/iterations:8/manual_time");
    const double due = figure("BM_Launch/1/iterations:8/manual_time");
    if (everyday > 0 && due > 0) {
        std::printf("\nLaunch with a backup due against the everyday launch (target at most 1.5x):\n");
        std::printf("  everyday launch         %8.1f ms\n", everyday);
        std::printf("  with a backup due       %8.1f ms = %.2fx\n", due, due / everyday);
    }
    const double emptyWindow = figure("BM_WholeProcess/0/iterations:6/manual_time");
    const double program = figure("BM_WholeProcess/1/iterations:6/manual_time");
    if (emptyWindow > 0 && program > 0) {
        std::printf("\nThe launch as a whole process, from its start to its first painted window, against an empty "
                    "Qt Widgets window (target at most 2x); then the whole run to the end, the quit included:\n");
        std::printf("  empty window            %8.1f ms to the paint, %8.1f ms whole, %8.1f ms processor, %6.1f MiB "
                    "peak to the paint\n",
            emptyWindow, wholeMilliseconds[0], processorMilliseconds[0], peakMebibytes[0]);
        std::printf("  the program             %8.1f ms to the paint, %8.1f ms whole, %8.1f ms processor = %.2fx to "
                    "the paint, %.2fx whole, %.2fx processor; %.1f MiB peak to the paint\n",
            program, wholeMilliseconds[1], processorMilliseconds[1], program / emptyWindow,
            wholeMilliseconds[0] > 0 ? wholeMilliseconds[1] / wholeMilliseconds[0] : 0.0,
            processorMilliseconds[0] > 0 ? processorMilliseconds[1] / processorMilliseconds[0] : 0.0, peakMebibytes[1]);
    }
    benchmark::Shutdown();
    return 0;
}
