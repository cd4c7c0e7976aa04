// The program as a person runs it, on a remembered document of 100,000 entries in 20 accounts (a tenth split in three
// lines, folders, schedules, several currencies): each run is a process of its own, assembled as main assembles it,
// which opens the document and walks a few everyday steps in its register window: another account shown and the
// largest again, a search typed and cancelled, a deposit typed into its sheet by keys, the all-accounts register, and
// Ctrl+End there (the last entry's whole group selected, scrolled to and painted). Each run tells
//   - the opening, from the application assembled to the window's post-load step done,
//   - Ctrl+End in the all-accounts register, from the key to its first paint: the first press on the register as it
//     was shown, and the median of five more after Ctrl+Home (target within 250 ms), with its ratio to the opening,
//     and the processor time the window still takes after the paint (work put off past it),
//   - the process's peak resident memory (VmHWM) once the document is open and after each step.
// The runs are separate processes so that what this program holds (the fixture's making) is no part of the peak.
// Each shape of the document (its split entries closed or open in the all-accounts register) is run LW_BENCH_RUNS
// times (3); LW_BENCH_WALK_WRAPPER names a program each run goes through (a profiler).

#include "BenchHome.h"
#include "BenchKeptPackage.h"
#include "BenchPeakMemory.h"
#include "app/LGRApplicationAssembly.h"
#include "app/VELMApplication.h"
#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "platform/LWPropertyList.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterSearch.h"
#include "registerwindow/LGRDocumentWindow.h"
#include "registerwindow/LGRRegisterWindow.h"
#include "reports/LGRQuickFilterField.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int entryCount = 100000;
constexpr int accountCount = 20;
constexpr int presses = 5;

// Where a run tells its figures, or why it could not walk.
int resultDescriptor = -1;

[[noreturn]] void fail(const char* what)
{
    const QByteArray line = QByteArray("failed: ") + what + '\n';
    if (::write(resultDescriptor, line.constData(), size_t(line.size())) < 0)
        std::perror("walk");
    ::_exit(2);
}

// The processor time of the calling thread so far.
double threadProcessorMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Turns the event loop until the condition holds; a run that waits longer than a minute fails.
void waitUntil(const std::function<bool()>& condition, const char* what)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() > 60000)
            fail(what);
    }
}

// The event loop run for a moment, as a person pauses between steps; it sleeps once nothing is left to do.
void settle()
{
    QEventLoop pause;
    QTimer::singleShot(150, &pause, &QEventLoop::quit);
    pause.exec();
}

LGRDocumentWindow* registerWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<LGRDocumentWindow*>(widget); window && window->isVisible())
            if (dynamic_cast<LGRRegisterWindow*>(&window->content()))
                return window;
    return nullptr;
}

// The window in front, as a person's click on it puts it.
void activate(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    waitUntil([window] { return QApplication::activeWindow() == window; }, "the window did not come to the front");
}

QString plain(QString title)
{
    title.remove(QLatin1Char('&'));
    if (title.endsWith(QStringLiteral("...")))
        title.chop(3);
    if (title.endsWith(QChar(0x2026)))
        title.chop(1);
    return title;
}

// The item of the window's menu with this title, after the menu was told it is about to show (which sets its items'
// state).
QAction* menuItem(QWidget* window, const QString& menu, const QString& item)
{
    activate(window);
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* found = qobject_cast<QMenu*>(widget);
        if (!found || plain(found->title()) != menu)
            continue;
        Q_EMIT found->aboutToShow();
        for (QAction* action : found->actions())
            if (plain(action->text()) == item && action->isEnabled())
                return action;
    }
    return nullptr;
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        fail("no widget has the keyboard focus");
    QTest::keyClick(focus, key, modifiers);
}

void type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        fail("no widget has the keyboard focus");
    QTest::keyClicks(focus, text);
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// One run of the program: writes its figures on the result descriptor and ends as a Quit does.
int walk(int argc, char** argv, const QString& package)
{
    LGRApplicationAssembly::prepareProcess();
    VELMApplication application(argc, argv);
    // Nobody is there to answer a question: a run that meets one fails, naming it, instead of waiting for ever.
    QTimer questions;
    QObject::connect(&questions, &QTimer::timeout, [] {
        // Alerts and panels take the whole application; the deposit's sheet holds only its window.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowModality() == Qt::ApplicationModal) {
            QStringList texts { modal->windowTitle() };
            for (const QLabel* label : modal->findChildren<QLabel*>())
                texts << label->text();
            fail(("a question came up: " + texts.join(QLatin1Char(' ')).simplified().toUtf8()).constData());
        }
    });
    questions.start(500);
    LGRApplicationAssembly assembly(application);
    QElapsedTimer opening;
    opening.start();
    if (assembly.assemble({ package }))
        fail("the program ended at its start");
    LGRDocumentWindow* window = nullptr;
    waitUntil(
        [&] {
            window = registerWindow();
            auto* content = window ? dynamic_cast<LGRRegisterWindow*>(&window->content()) : nullptr;
            return content && content->controller() && content->controller()->postLoadDone();
        },
        "the register window did not come up");
    const double openingMilliseconds = opening.nsecsElapsed() / 1e6;
    settle();
    // The peak after each step, to tell which one raises it.
    std::vector<double> peaks { benchdocument::peakMebibytes() };
    activate(window);
    LGRAccountsDocumentController* controller = dynamic_cast<LGRRegisterWindow&>(window->content()).controller();
    LGRAccountsDocument& document = window->document();

    // Another account, then the largest again.
    std::shared_ptr<LGRAccount> largest;
    for (const auto& account : document.accounts())
        if (!largest || account->entries().size() > largest->entries().size())
            largest = account;
    for (const auto& account : document.accounts())
        if (account != largest) {
            controller->selectAccount(account);
            break;
        }
    settle();
    controller->selectAccount(largest);
    settle();
    peaks.push_back(benchdocument::peakMebibytes());

    // A search typed into the register's field, one key at a time, then cancelled.
    controller->registerSearch()->searchField()->setFocus();
    settle();
    type(QStringLiteral("Payee 12"));
    settle();
    controller->registerSearch()->Search_Cancel();
    settle();
    peaks.push_back(benchdocument::peakMebibytes());

    // A deposit by keys: the date as offered, the amount, the payee, then Return.
    const qsizetype entriesBefore = largest->entries().size();
    QAction* deposit = menuItem(window, QStringLiteral("Entry"), QStringLiteral("New Deposit"));
    if (!deposit)
        fail("no Entry > New Deposit... item");
    deposit->trigger();
    waitUntil(
        [&] {
            return window->hasAttachedSheet()
                || (QApplication::focusWidget() && QApplication::focusWidget()->window() != window);
        },
        "the deposit's sheet did not open");
    settle();
    press(Qt::Key_Tab);
    type(QStringLiteral("2500.00"));
    press(Qt::Key_Tab);
    type(QStringLiteral("Nationwide Building Society"));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    waitUntil([&] { return largest->entries().size() == entriesBefore + 1 && !window->hasAttachedSheet(); },
        "the deposit was not entered");
    settle();
    peaks.push_back(benchdocument::peakMebibytes());

    // The all-accounts register, its list taking the keys.
    QAction* all = menuItem(window, QStringLiteral("Account"), QStringLiteral("All Accounts"));
    if (!all)
        fail("no Account > All Accounts item");
    all->trigger();
    LGRAccountEntryOutlineView* list = controller->controls()->allAccountsList_Outline();
    waitUntil([&] { return list->isVisible() && list->shownRowCount() > entryCount; },
        "the all-accounts register did not list every entry");
    activate(window);
    list->setFocus();
    settle();
    peaks.push_back(benchdocument::peakMebibytes());

    // The first press meets the register as it was just shown; each later one follows Ctrl+Home. After each paint
    // the processor time the window still takes in a pause is kept too: work put off past the paint.
    PaintCounter counter;
    list->viewport()->installEventFilter(&counter);
    std::vector<double> times;
    double afterPaint = 0;
    for (int i = 0; i <= presses; ++i) {
        if (i > 0) {
            press(Qt::Key_Home, Qt::ControlModifier);
            settle();
        }
        const int paintsBefore = counter.paints;
        QElapsedTimer timer;
        timer.start();
        press(Qt::Key_End, Qt::ControlModifier);
        waitUntil([&] { return counter.paints > paintsBefore; }, "Ctrl+End painted nothing");
        times.push_back(timer.nsecsElapsed() / 1e6);
        const double busyBefore = threadProcessorMilliseconds();
        settle();
        afterPaint = std::max(afterPaint, threadProcessorMilliseconds() - busyBefore);
        const QList<int> selected = list->selectedRowList();
        const int rows = list->shownRowCount();
        if (selected.isEmpty() || selected.last() != rows - 1 || selected.first() != list->groupOfRow(rows - 1).first)
            fail("Ctrl+End did not select the last entry's rows");
    }
    list->viewport()->removeEventFilter(&counter);
    const double first = times.front();
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    peaks.push_back(benchdocument::peakMebibytes());

    QByteArray line;
    for (double figure :
        { openingMilliseconds, first, times[times.size() / 2], afterPaint, double(list->shownRowCount()) })
        line += QByteArray::number(figure, 'f', 2) + ' ';
    for (double peak : peaks)
        line += QByteArray::number(peak, 'f', 2) + ' ';
    line += '\n';
    if (::write(resultDescriptor, line.constData(), size_t(line.size())) != line.size())
        fail("the figures could not be written");
    // The run ends as the desktop's Quit ends the program: the document saved, nobody asked, the working copies
    // gone, so the next start has no unsaved work to offer (each run starts from a fresh copy of the package anyway).
    application.terminateWithoutAsking();
    return 0;
}

// The peaks are read once the document is open and after each step: the accounts switched, the search, the entry, the
// all-accounts register shown, Ctrl+End.
constexpr int peakCount = 6;
const char* const peakNames[peakCount] = { "opened", "accounts", "search", "entry", "all", "Ctrl+End" };

struct Figures {
    double opening = 0;
    double firstCtrlEnd = 0;
    double ctrlEnd = 0;
    double afterPaint = 0;
    double rows = 0;
    double peaks[peakCount] = {};
    double quit = 0; // from the figures told to the process ended, as a Quit ends it
};

Figures runOnce(const QString& pristine, const QString& package)
{
    QDir(package).removeRecursively();
    QDir().mkpath(package);
    for (const QFileInfo& file : QDir(pristine).entryInfoList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(file.filePath(), package + QLatin1Char('/') + file.fileName()))
            qFatal("the package could not be copied");
    int result[2];
    if (::pipe(result) != 0)
        qFatal("no pipe");
    const QByteArray self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    const QByteArray path = QFile::encodeName(package);
    const QByteArray descriptor = QByteArray::number(result[1]);
    // A run may go through a wrapper that profiles it (LW_BENCH_WALK_WRAPPER="heaptrack -o /tmp/walk").
    QList<QByteArray> words = qgetenv("LW_BENCH_WALK_WRAPPER").simplified().split(' ');
    words.removeAll(QByteArray());
    words << self << "--walk" << path << descriptor;
    std::vector<char*> arguments;
    for (QByteArray& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // The program's log is no part of the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments[0], &quiet, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        qFatal("the run does not start");
    ::close(result[1]);
    QByteArray output;
    char buffer[256];
    QElapsedTimer quitting;
    for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, n);
        if (output.endsWith('\n') && !quitting.isValid())
            quitting.start();
    }
    ::close(result[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the run did not end well: %s", output.trimmed().constData());
    const double quit = quitting.isValid() ? quitting.nsecsElapsed() / 1e6 : -1;
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 5 + peakCount)
        qFatal("the run gave no figures");
    Figures figures { fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(),
        fields[4].toDouble() };
    for (int i = 0; i < peakCount; ++i)
        figures.peaks[i] = fields[5 + i].toDouble();
    figures.quit = quit;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--walk") == 0) {
        resultDescriptor = atoi(argv[3]);
        return walk(argc, argv, QFile::decodeName(argv[2]));
    }

    QTemporaryDir home;
    benchhome::useHome(home);
    qputenv("LEDGERWICK_RESOURCES", LW_SOURCE_DIR "/resources");
    qputenv("LEDGERWICK_BUILD_RESOURCES", LW_BINARY_DIR "/resources");
    const int runs = qEnvironmentVariableIsSet("LW_BENCH_RUNS") ? qEnvironmentVariableIntValue("LW_BENCH_RUNS") : 3;
    // Two packages: the split entries closed in the all-accounts register, and open there (with their lines), as a
    // person who opened them leaves them.
    QString pristine[2];
    QString package;
    {
        QApplication application(argc, argv);
        benchhome::makeApplicationFolders();
        package = QDir(home.filePath("Documents")).filePath("Large.lwaccounts");
        QDir().mkpath(home.filePath("Documents"));
        benchdocument::Shape shape;
        shape.entries = entryCount;
        shape.accounts = accountCount;
        for (int open = 0; open < 2; ++open) {
            pristine[open] = home.filePath(open ? "Open.lwaccounts" : "Closed.lwaccounts");
            benchdocument::makeKeptPackage(pristine[open], shape, [open](sqlite3* db) {
                if (open)
                    benchdocument::exec(db, "UPDATE entries SET entryFlags = entryFlags | 4096 WHERE entryFlags & 512");
            });
        }
        // The preferences of an earlier run of this build that had the document open.
        QVariantMap preferences = LGRPreferences::sharedPreferences()->asDictionary();
        preferences.insert(QStringLiteral("highestBundleVersion"), 1200);
        preferences.insert(QStringLiteral("accountsFileLocation"), package);
        if (!LWPropertyList::writeXMLFile(QVariant(preferences), LGRPreferencesFilePath()))
            qFatal("no preferences file");
    }

    for (int open = 0; open < 2; ++open) {
        std::printf("The program on a document of %d entries in %d accounts, the split entries %s in the all-accounts "
                    "register, one process a run:\n",
            entryCount, accountCount, open ? "open" : "closed");
        std::printf("  run  opening ms  Ctrl+End ms: first  median  /opening  busy after paint    rows  peak MiB:");
        for (const char* name : peakNames)
            std::printf(" %8s", name);
        std::printf("  quit ms\n");
        std::vector<Figures> all;
        for (int run = 0; run < runs; ++run) {
            const Figures figures = runOnce(pristine[open], package);
            all.push_back(figures);
            std::printf("  %3d %11.1f %19.1f %7.1f %9.3f %17.1f %7.0f %9s", run + 1, figures.opening,
                figures.firstCtrlEnd, figures.ctrlEnd, figures.ctrlEnd / figures.opening, figures.afterPaint,
                figures.rows, "");
            for (double peak : figures.peaks)
                std::printf(" %8.1f", peak);
            std::printf(" %8.1f\n", figures.quit);
            std::fflush(stdout);
        }
        const auto median = [&all](const std::function<double(const Figures&)>& figure) {
            std::vector<double> values;
            for (const Figures& figures : all)
                values.push_back(figure(figures));
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double opening = median([](const Figures& f) { return f.opening; });
        const double ctrlEnd = median([](const Figures& f) { return f.ctrlEnd; });
        std::printf("  median: opening %.1f ms; Ctrl+End first %.1f ms, then %.1f ms (%.3fx the opening; target at "
                    "most 250 ms), %.1f ms busy after its paint; peak %.1f MiB opened, %.1f MiB walked\n",
            opening, median([](const Figures& f) { return f.firstCtrlEnd; }), ctrlEnd, ctrlEnd / opening,
            median([](const Figures& f) { return f.afterPaint; }), median([](const Figures& f) { return f.peaks[0]; }),
            median([](const Figures& f) { return f.peaks[peakCount - 1]; }));
    }
    return 0;
}
