#include "journeys/JourneyHarness.h"
#include "journeys/RealKeys.h"

#include "app/LGRApplicationAssembly.h"
#include "app/VELMApplication.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMWindow.h"
#include "support/LabelText.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <limits>
#include <thread>

namespace journey {

namespace {

const char* const homeVariable = "LW_JOURNEY_HOME";
const char* const sessionVariable = "LW_JOURNEY_SESSION";
// Which of the test's journeys (counted from 1 in the order they were made) the session belongs to, and every
// journey's home in that order, so the others' homes are the same in each process.
const char* const journeyVariable = "LW_JOURNEY_ORDINAL";
const char* const homesVariable = "LW_JOURNEY_HOMES";
// Whether the test's own process runs under a window manager, for a session started elsewhere (a wide offscreen one).
const char* const managedVariable = "LW_JOURNEY_MANAGED";

// The journeys made so far in the running test: their count and homes.
struct JourneysOfTest {
    const ::testing::TestInfo* test = nullptr;
    QStringList homes;
};

JourneysOfTest& journeysOfTest()
{
    static JourneysOfTest journeys;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (journeys.test != test) {
        journeys.test = test;
        journeys.homes.clear();
    }
    return journeys;
}

// A step that cannot go on (a missing window, item or button) ends the session's steps; the failure is recorded
// before it is thrown.
struct StepFailed { };

[[noreturn]] void failStep(const QString& message)
{
    ADD_FAILURE() << message.toStdString();
    throw StepFailed {};
}

void pointUserFoldersAt(const QString& home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toUtf8());
}

void makeUserFolders(const QString& home)
{
    for (const char* folder : { ".config", ".local/share", ".cache", "runtime", "Documents" })
        QDir(home).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Titles as a person reads them: without the mnemonic marks and a trailing ellipsis.
QString readable(QString title)
{
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    title = title.trimmed();
    if (title.endsWith(QStringLiteral("...")))
        title.chop(3);
    else if (title.endsWith(QChar(0x2026)))
        title.chop(1);
    return title.trimmed();
}

bool sameTitle(const QString& a, const QString& b) { return readable(a) == readable(b); }

using lwtest::plain;
using lwtest::shownText;

bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

QList<QWidget*> visibleWidgets(QWidget* window);

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip
            && widget->windowType() != Qt::Desktop)
            windows.append(widget);
    return windows;
}

// The window a person speaks to: an alert or panel with its own loop, else the newest sheet, else the active window,
// else the newest visible window.
QWidget* frontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget(); shown(modal))
        return modal;
    // The window under a kit sheet whose menu bar a person walks by keys has the keys meanwhile.
    if (QWidget* active = QApplication::activeWindow(); shown(active) && qobject_cast<QMenuBar*>(QApplication::focusWidget())
        && QApplication::focusWidget()->window() == active)
        return active;
    const QList<QWidget*> sheets = VELMSheetService::sheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
        if (shown(*it))
            return *it;
    if (QWidget* active = QApplication::activeWindow(); shown(active))
        return active;
    const QList<QWidget*> windows = visibleWindows();
    return windows.isEmpty() ? nullptr : windows.last();
}

// The windows a click can reach, the front one first: only an alert or panel with its own loop while one is up,
// else every visible window (a click on another window brings it forward).
QList<QWidget*> reachableWindows()
{
    QWidget* front = frontWindow();
    if (!front)
        return {};
    if (front == QApplication::activeModalWidget())
        return { front };
    QList<QWidget*> windows { front };
    for (QWidget* window : visibleWindows())
        if (window != front)
            windows.append(window);
    return windows;
}

// What a person's double-click delivers: a click, then the second press as a double-click and its release (the test
// library's double-click alone has no press before it, which lists take as no double-click on the row).
void doubleClickAt(QPointer<QWidget> target, Qt::KeyboardModifiers modifiers, QPoint point)
{
    QTest::mouseClick(target, Qt::LeftButton, modifiers, point);
    if (target)
        QTest::mouseDClick(target, Qt::LeftButton, modifiers, point);
    if (target)
        QTest::mouseRelease(target, Qt::LeftButton, modifiers, point);
}

// The field a person finds beside a label: the nearest enabled field to its right on the same line.
QWidget* fieldBeside(QWidget* label)
{
    QWidget* window = label->window();
    const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
    QWidget* nearest = nullptr;
    int distance = std::numeric_limits<int>::max();
    for (QWidget* widget : visibleWidgets(window)) {
        if (widget == label || qobject_cast<QLabel*>(widget) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::ClickFocus)
            || qobject_cast<QAbstractButton*>(widget))
            continue;
        const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (rect.top() > at.center().y() || rect.bottom() < at.center().y() || rect.left() < at.right() - 2)
            continue;
        if (rect.left() - at.right() < distance) {
            distance = rect.left() - at.right();
            nearest = widget;
        }
    }
    return nearest;
}

// Where a key goes: an open popup (a menu, a completion list), else the focused widget, else the front window. A
// window an alert or panel blocks takes no keys: they go to the alert, as the window system gives them.
QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* modal = QApplication::activeModalWidget(); shown(modal) && shown(focus) && focus->window()->windowHandle()
        && QGuiApplicationPrivate::instance()->isWindowBlocked(focus->window()->windowHandle())) {
        QWidget* inside = modal->focusWidget();
        return shown(inside) ? inside : modal;
    }
    if (shown(focus))
        return focus;
    return frontWindow();
}

QStringList textsOf(QWidget* widget)
{
    QStringList texts;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        texts << button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        texts << shownText(label);
    else if (auto* field = qobject_cast<QLineEdit*>(widget))
        texts << field->text() << field->placeholderText();
    else if (auto* text = qobject_cast<QTextEdit*>(widget))
        texts << text->toPlainText();
    else if (auto* plainText = qobject_cast<QPlainTextEdit*>(widget))
        texts << plainText->toPlainText();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        texts << group->title();
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        texts << combo->currentText();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        texts << spin->text();
    texts.removeAll(QString());
    return texts;
}

QStringList shownTexts(QWidget* window);

QList<QWidget*> visibleWidgets(QWidget* window)
{
    QList<QWidget*> widgets;
    if (!window)
        return widgets;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->window() == window)
            widgets.append(widget);
    return widgets;
}

// The first cell under parent (depth first) whose shown text reads as the text.
QModelIndex cellShowing(const QAbstractItemModel* model, const QModelIndex& parent, const QString& text, int depth = 0)
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (sameTitle(index.data(Qt::DisplayRole).toString(), text))
                return index;
            if (column == 0 && depth < 4 && model->hasChildren(index))
                if (const QModelIndex inner = cellShowing(model, index, text, depth + 1); inner.isValid())
                    return inner;
        }
    return {};
}

// A row of a list or table showing the text: its view and the point to click in the view's viewport.
bool findRow(QWidget* window, const QString& text, QAbstractItemView** view, QPoint* point)
{
    for (QWidget* widget : visibleWidgets(window)) {
        auto* items = qobject_cast<QAbstractItemView*>(widget);
        if (!items || !items->model())
            continue;
        const QModelIndex index = cellShowing(items->model(), items->rootIndex(), text);
        if (!index.isValid())
            continue;
        items->scrollTo(index);
        const QRect rect = items->visualRect(index);
        if (rect.isEmpty())
            continue;
        *view = items;
        *point = rect.center();
        return true;
    }
    return false;
}

QString windowName(QWidget* window)
{
    if (!window)
        return QStringLiteral("(no window)");
    if (!window->windowTitle().isEmpty())
        return window->windowTitle();
    for (QWidget* widget : visibleWidgets(window))
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            return shownText(label);
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
}

bool windowShows(QWidget* window, const QString& titleOrText)
{
    if (sameTitle(window->windowTitle(), titleOrText) || window->objectName() == titleOrText)
        return true;
    for (QWidget* widget : visibleWidgets(window))
        for (const QString& text : textsOf(widget))
            if (sameTitle(text, titleOrText))
                return true;
    return false;
}

QMenuBar* ownMenuBar(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar->window() == window)
            return bar;
    return nullptr;
}

// The menu bar a person reaches from the window: its own, or for a sheet, the one of the window it is attached to.
QMenuBar* menuBarOf(QWidget* window)
{
    if (QMenuBar* bar = ownMenuBar(window))
        return bar;
    if (!window)
        return nullptr;
    // The window's sheet, modal to it.
    if (const auto* dialog = qobject_cast<QDialog*>(window);
        dialog && dialog->windowModality() == Qt::WindowModal && dialog->parentWidget())
        return ownMenuBar(dialog->parentWidget()->window());
    if (!VELMSheetService::sheets().contains(window))
        return nullptr;
    for (QWidget* candidate : visibleWindows())
        if (const VELMWindow* kit = VELMWindow::forWindow(candidate); kit && kit->attachedSheet() == window)
            return ownMenuBar(candidate);
    return nullptr;
}

// The item a person sees with this title: a shown one before a hidden one of the same title.
QAction* itemTitled(const QList<QAction*>& actions, const QString& title)
{
    QAction* hidden = nullptr;
    for (QAction* action : actions)
        if (!action->isSeparator() && sameTitle(action->text(), title)) {
            if (action->isVisible())
                return action;
            if (!hidden)
                hidden = action;
        }
    return hidden;
}

QStringList titlesOf(const QList<QAction*>& actions)
{
    QStringList titles;
    for (QAction* action : actions)
        if (!action->isSeparator() && action->isVisible())
            titles << readable(action->text()) + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    return titles;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Processes and folders

void prepareProcess()
{
    const QString home = qEnvironmentVariable(homeVariable);
    if (!home.isEmpty()) {
        pointUserFoldersAt(home);
        return;
    }
    lwtest::isolateUserFolders();
}

namespace {
std::unique_ptr<VELMApplication> application;

// Counts the mouse presses the program is given, whoever sends them.
class MousePressCounter : public QObject {
public:
    std::atomic<int> presses { 0 };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A press may reach its window and its widgets in turn, each counted: none counted means none given.
        (void)watched;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

MousePressCounter* mousePressCounter = nullptr;

// Notes that a window became the active one: the program may at once hand activation on (to a sheet it covers).
class ActivationSeen : public QObject {
public:
    explicit ActivationSeen(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};
}

VELMApplication* makeApplication(int& argc, char** argv)
{
    application = std::make_unique<VELMApplication>(argc, argv);
    return application.get();
}

void endApplication() { application.reset(); }

struct Journey::Program {
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
};

Journey::Journey()
    : m_program(std::make_shared<Program>())
{
    JourneysOfTest& journeys = journeysOfTest();
    m_ordinal = static_cast<int>(journeys.homes.size()) + 1;
    bool ok = false;
    const int session = qEnvironmentVariableIntValue(sessionVariable, &ok);
    if (ok) {
        // A session's process runs one session of one journey; another journey of the test runs none here.
        const int running
            = qEnvironmentVariableIsSet(journeyVariable) ? qEnvironmentVariableIntValue(journeyVariable) : 1;
        const QStringList homes = qEnvironmentVariable(homesVariable).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        m_sessionToRun = m_ordinal == running ? session : elsewhere;
        m_home = m_ordinal == running ? qEnvironmentVariable(homeVariable) : homes.value(m_ordinal - 1);
        journeys.homes << m_home;
        return;
    }
    // A home of the journey's own, so journeys run one after another in one process do not see each other's files.
    static int made = 0;
    m_home = QDir(lwtest::isolatedHome()).filePath(QStringLiteral("journey-%1").arg(++made));
    makeUserFolders(m_home);
    journeys.homes << m_home;
}

Journey::~Journey()
{
    if (m_alongside)
        waitForSessionAlongside();
}

QString Journey::home() const { return m_home; }

QString Journey::documents() const { return QDir(m_home).filePath(QStringLiteral("Documents")); }

int Journey::waitMilliseconds()
{
#if defined(__SANITIZE_ADDRESS__)
    return 30000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 30000;
#else
    return 10000;
#endif
#else
    return 10000;
#endif
}

void Journey::session(const std::function<void()>& steps, const Launch& launch)
{
    const int index = m_sessionCount++;
    if (m_sessionToRun == inTestProcess) {
        finishChild(startChild(index, launch), index);
        return;
    }
    if (index != m_sessionToRun)
        return;
    runSessionAndExit(steps, launch);
}

void Journey::sessionAlongside(const std::function<void()>& steps, const Launch& launch)
{
    const int index = m_sessionCount++;
    if (m_sessionToRun == inTestProcess) {
        if (m_alongside)
            waitForSessionAlongside();
        m_alongside = startChild(index, launch);
        m_alongsideIndex = index;
        return;
    }
    if (index != m_sessionToRun)
        return;
    runSessionAndExit(steps, launch);
}

void Journey::waitForSessionAlongside()
{
    if (!m_alongside)
        return;
    finishChild(std::move(m_alongside), m_alongsideIndex);
}

void Journey::runSessionAndExit(const std::function<void()>& steps, const Launch& launch)
{
    runSessionHere(steps, launch);
    // This process started the program once; what the journey does after this start is the next process's.
    std::fflush(stdout);
    std::fflush(stderr);
    const int status = ::testing::Test::HasFailure() ? 1 : 0;
    endApplication();
    std::exit(status);
}

std::unique_ptr<QProcess> Journey::startChild(int index, const Launch& launch)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The start runs this one test: a runner's sharding, passed on, would leave it to another shard, and the start
    // would pass having run nothing.
    for (const char* sharding : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
        environment.remove(QString::fromLatin1(sharding));
    environment.insert(QString::fromLatin1(homeVariable), m_home);
    environment.insert(QString::fromLatin1(sessionVariable), QString::number(index));
    environment.insert(QString::fromLatin1(journeyVariable), QString::number(m_ordinal));
    environment.insert(QString::fromLatin1(homesVariable), journeysOfTest().homes.join(QLatin1Char(';')));
    environment.insert(QString::fromLatin1(managedVariable), journeyUnderWindowManager() ? "1" : "0");
    for (auto it = launch.environment.begin(); it != launch.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    // Under a window manager (scripts/with-window-manager) the screen is the one the virtual server has.
    const bool windowManaged = environment.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("xcb"));
    if (launch.screen.isValid() && !windowManaged) {
        // The offscreen platform reads its screens from a file named in its options.
        const QString path = QDir(m_home).filePath(
            QStringLiteral(".screen-%1x%2.json").arg(launch.screen.width()).arg(launch.screen.height()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "the screen of start " << index + 1 << " could not be described in " << path.toStdString();
            return nullptr;
        }
        file.write(QStringLiteral("{ \"screens\": [ { \"name\": \"Journey\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                  "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
                       .arg(launch.screen.width())
                       .arg(launch.screen.height())
                       .toUtf8());
        file.close();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + path);
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=") + name, QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_brief=1") });
    return process;
}

void Journey::finishChild(std::unique_ptr<QProcess> process, int index)
{
    if (!process)
        return; // its start could not be prepared (said already)
    if (!process->waitForStarted(waitMilliseconds())) {
        ADD_FAILURE() << "start " << index + 1 << " of the program could not be made: "
                      << process->errorString().toStdString();
        return;
    }
    // A session's own waits are bounded; this bounds a program that stopped answering altogether.
    if (!process->waitForFinished(waitMilliseconds() * 20)) {
        process->kill();
        process->waitForFinished();
        ADD_FAILURE() << "start " << index + 1 << " of the program did not end";
        return;
    }
    if (process->exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << "start " << index + 1 << " of the program crashed (see its output above)";
    else if (process->exitCode() != 0)
        ADD_FAILURE() << "start " << index + 1 << " of the program failed with status " << process->exitCode()
                      << " (see its output above)";
}

void Journey::runSessionHere(const std::function<void()>& steps, const Launch& launch)
{
    auto* application = VELMApplication::sharedApplication();
    if (!application) {
        ADD_FAILURE() << "the journeys' main makes no VELMApplication";
        return;
    }
    MousePressCounter counter;
    application->installEventFilter(&counter);
    mousePressCounter = &counter;
    const auto stopCounting = qScopeGuard([&] {
        application->removeEventFilter(&counter);
        mousePressCounter = nullptr;
    });
    LGRApplicationAssembly assembly(*application);
    // The steps start with the program: an alert its start shows (the document it reopens offering work kept from an
    // ended process) runs a loop of its own before the main loop, and is answered from there.
    {
        std::lock_guard lock(m_program->mutex);
        m_program->running = true;
    }
    const auto ended = [this] {
        {
            std::lock_guard lock(m_program->mutex);
            m_program->running = false;
        }
        m_program->changed.notify_all();
    };
    std::thread driver([&] {
        bool stepsFailed = false;
        try {
            steps();
        } catch (const StepFailed&) {
            stepsFailed = true;
        }
        // Each start ends as a person ends it, through Quit, unless a step could not go on.
        if (!stepsFailed && running()) {
            try {
                quit();
            } catch (const StepFailed&) {
            }
        }
        if (running()) {
            // Steps that failed leave the program wherever it was (an alert's loop, a sheet half done): the session
            // has failed already, and ending the program from there would only add faults of the harness's making.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    if (const std::optional<int> status = assembly.assemble(launch.paths)) {
        ADD_FAILURE() << "the program ended while starting, with status " << *status;
        ended();
        driver.join();
        return;
    }
    application->exec();
    ended();
    driver.join();
}

int Journey::mousePresses() const { return mousePressCounter ? mousePressCounter->presses.load() : 0; }

bool Journey::running() const
{
    std::lock_guard lock(m_program->mutex);
    return m_program->running;
}

// ---------------------------------------------------------------------------------------------------------------------
// The program's thread

void Journey::runOnProgramThread(const std::function<void()>& f)
{
    if (!tryOnProgramThread(f))
        failStep(QStringLiteral("the program has already ended"));
}

bool Journey::tryOnProgramThread(const std::function<void()>& f)
{
    if (m_sessionToRun < 0)
        failStep(QStringLiteral("a step outside a session: the program runs only inside j.session(...)"));
    // A look asked from the program's own thread (a waitUntil condition that reads what is shown) runs at once:
    // queued, it would wait for the very turn of the loop that waits for it.
    if (QThread::currentThread() == qApp->thread()) {
        f();
        return true;
    }
    struct Call {
        bool started = false;
        bool finished = false;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    std::shared_ptr<Program> program = m_program;
    {
        std::lock_guard lock(program->mutex);
        if (!program->running)
            return false;
    }
    QMetaObject::invokeMethod(qApp, [call, program, &f] {
        {
            std::lock_guard lock(program->mutex);
            if (call->abandoned)
                return;
            call->started = true;
        }
        f();
        {
            std::lock_guard lock(program->mutex);
            call->finished = true;
        }
        program->changed.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock lock(program->mutex);
    const bool answered = program->changed.wait_for(lock, std::chrono::milliseconds(waitMilliseconds()),
        [&] { return call->finished || (!program->running && !call->started); });
    if (call->finished)
        return true;
    if (!answered && call->started) {
        // f is running on the program's thread and uses this thread's stack: nothing safe is left to do.
        std::fprintf(stderr, "journey: the program stopped answering\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    call->abandoned = true;
    lock.unlock();
    if (!answered)
        failStep(QStringLiteral("the program stopped answering"));
    return false;
}

void Journey::input(const QString& what, std::function<void()> f, QPointer<QWidget> target)
{
    std::shared_ptr<Program> program = m_program;
    {
        std::lock_guard lock(program->mutex);
        if (!program->running)
            failStep(QStringLiteral("%1: the program has already ended").arg(what));
    }
    // The window the input goes to is made active first, as the window system does: a click on another window brings
    // it forward, and when the active window goes away the one beneath becomes active (the offscreen platform leaves
    // no window active then).
    QPointer<QWidget> window;
    QPointer<ActivationSeen> activation;
    runOnProgramThread([&] {
        if (QApplication::activePopupWidget())
            return;
        QWidget* wanted = target ? target->window() : nullptr;
        // A window that never takes the keys (a field's list, or an offer floating under it) is clicked where it
        // is: the window system leaves the active window as it was.
        if (wanted && (wanted->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            return;
        // A panel or sheet that came up is in front before the window manager has made it active: keys go to it.
        if (!wanted && (!shown(QApplication::activeWindow()) || frontWindow() != QApplication::activeWindow()))
            wanted = frontWindow();
        // An alert or panel with its own loop is no exception: until the window manager has made it active, the
        // keyboard's keys still go to the window behind it.
        if (wanted && !wanted->isActiveWindow()) {
            window = wanted;
            activation = new ActivationSeen(wanted);
            wanted->raise();
            wanted->activateWindow();
        }
    });
    if (window) {
        // A busy window manager may pass over a request (one older than its last change of focus): it is asked
        // again each second until the window is active.
        QElapsedTimer asked;
        asked.start();
        int times = 0;
        waitUntil(
            [window, activation, &asked, &times] {
                if (!window || !activation || activation->seen || window == QApplication::activeWindow())
                    return true;
                if (asked.elapsed() > 1000) {
                    asked.restart();
                    window->raise();
                    window->activateWindow();
                    // A request the manager keeps passing over (no recent input of its own to date it by) is
                    // answered as the person's click on the window would be: the window takes the keys.
                    if (++times >= 3)
                        QApplication::setActiveWindow(window);
                }
                return false;
            },
            QStringLiteral("the window \"%1\" to become active").arg(gui([window] { return windowName(window); })));
        gui([activation] { delete activation.data(); });
    }
    QMetaObject::invokeMethod(qApp, [f = std::move(f)] { f(); }, Qt::QueuedConnection);
    // This runs once the input was handled, or once the input opened a window with a loop of its own.
    settle();
}

void Journey::settle()
{
    // An input may end the program (Quit, the last window closed): then there is nothing left to settle.
    if (!tryOnProgramThread([] { }))
        return;
    // Work the input put off to the next turn of the loop (zero timers, queued calls) is done before the next step.
    for (int turn = 0; turn < 2 && running(); ++turn) {
        auto fired = std::make_shared<std::atomic<bool>>(false);
        if (!tryOnProgramThread([fired] { QTimer::singleShot(0, qApp, [fired] { *fired = true; }); }))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!*fired && running() && clock.elapsed() < waitMilliseconds())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QElapsedTimer clock;
    clock.start();
    // A sheet sliding in or out, or a window growing or shrinking around a tab it is switching to, is still taking
    // its place: what it shows is only there once it stands.
    const auto moving = [] {
        if (VELMSheetService::isAnimating())
            return true;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* tabs = qobject_cast<VELMTabView*>(widget); tabs && tabs->isResizing())
                return true;
        return false;
    };
    bool animating = true;
    while (tryOnProgramThread([&] { animating = moving(); }) && animating) {
        if (clock.elapsed() > waitMilliseconds())
            failStep(QStringLiteral("a sheet kept sliding or resizing"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

// Notes when the program has had a key of one kind (pressed or let go).
class KeySeen : public QObject {
public:
    KeySeen(Qt::Key key, QEvent::Type type, std::shared_ptr<std::atomic<bool>> seen)
        : key(key)
        , type(type)
        , seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type && static_cast<QKeyEvent*>(event)->key() == key)
            *seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    Qt::Key key;
    QEvent::Type type;
    std::shared_ptr<std::atomic<bool>> seen;
};

} // namespace

void Journey::realKey(Qt::Key key, bool down)
{
    if (!underWindowManager())
        return;
    if (!realkeys::available())
        failStep(QStringLiteral("the X server takes no keys from the test (no XTest extension)"));
    auto seen = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> watcher;
    runOnProgramThread([&] { watcher = new KeySeen(key, down ? QEvent::KeyPress : QEvent::KeyRelease, seen); });
    realkeys::send(key, down);
    // The key goes to the window that has the keyboard; one blocked by a panel never has it, so the wait is short.
    QElapsedTimer clock;
    clock.start();
    while (!*seen && running() && clock.elapsed() < 1500)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    tryOnProgramThread([watcher] { delete watcher.data(); });
    settle();
}

namespace {

// Notes when the program has had a key that types a character.
class TextSeen : public QObject {
public:
    TextSeen(QChar character, std::shared_ptr<std::atomic<bool>> seen)
        : character(character)
        , seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QString(character))
            *seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QChar character;
    std::shared_ptr<std::atomic<bool>> seen;
};

} // namespace

void Journey::typeOnKeyboard(const QString& text, const QMap<QChar, QChar>& altGr)
{
    if (!underWindowManager()) {
        type(text);
        return;
    }
    if (!realkeys::available())
        failStep(QStringLiteral("the X server takes no keys from the test (no XTest extension)"));
    // The keys go where the window manager gave the keyboard: the window in front has it before the first one.
    waitUntil([] { return frontWindow() && QApplication::activeWindow() == frontWindow(); },
        QStringLiteral("the window in front to have the keyboard"));
    for (const QChar character : text) {
        if (character == QLatin1Char('\t')) {
            realKey(Qt::Key_Tab, true);
            realKey(Qt::Key_Tab, false);
            continue;
        }
        auto seen = std::make_shared<std::atomic<bool>>(false);
        QPointer<QObject> watcher;
        runOnProgramThread([&] { watcher = new TextSeen(character, seen); });
        const bool sent = altGr.contains(character) ? realkeys::typeWithAltGr(altGr.value(character))
                                                    : realkeys::typeCharacter(character);
        if (!sent) {
            tryOnProgramThread([watcher] { delete watcher.data(); });
            failStep(QStringLiteral("no key of the keyboard's layout gives \"%1\"").arg(character));
        }
        QElapsedTimer clock;
        clock.start();
        while (!*seen && running() && clock.elapsed() < waitMilliseconds())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        tryOnProgramThread([watcher] { delete watcher.data(); });
        if (!*seen)
            failStep(QStringLiteral("the program never had the key that types \"%1\"").arg(character));
        settle();
    }
}

// Modifier keys held on the X server for as long as the holder lives (under a window manager; elsewhere the modifiers
// travel with the synthetic events).
class Journey::HeldModifiers {
public:
    HeldModifiers(Journey& j, Qt::KeyboardModifiers modifiers)
    {
        if (!underWindowManager())
            return;
        for (const auto& [modifier, key] : { std::pair { Qt::AltModifier, Qt::Key_Alt }, std::pair { Qt::ShiftModifier, Qt::Key_Shift },
                 std::pair { Qt::ControlModifier, Qt::Key_Control } })
            if (modifiers.testFlag(modifier)) {
                j.realKey(key, true);
                held.append(key);
            }
    }
    ~HeldModifiers()
    {
        // Let go without waiting: this may run while a failed step unwinds.
        for (auto key = held.rbegin(); key != held.rend(); ++key)
            realkeys::send(*key, false);
    }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    QList<Qt::Key> held;
};

void Journey::waitUntil(const std::function<bool()>& condition, const QString& what)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool holds = false;
        runOnProgramThread([&] { holds = condition(); });
        if (holds)
            return;
        if (clock.elapsed() > waitMilliseconds()) {
            QString front;
            QStringList windows;
            runOnProgramThread([&] {
                front = windowName(frontWindow());
                for (QWidget* window : visibleWindows())
                    windows << windowName(window);
            });
            failStep(QStringLiteral("waited %1 ms for %2; the front window is \"%3\"; windows shown: %4")
                         .arg(waitMilliseconds())
                         .arg(what, front, windows.join(QStringLiteral(", "))));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Journey::quit()
{
    menu({ QStringLiteral("Ledgerwick"), QStringLiteral("Quit Ledgerwick") });
    waitForQuit();
}

void Journey::endAbruptly()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

void Journey::waitForQuit()
{
    std::unique_lock lock(m_program->mutex);
    if (!m_program->changed.wait_for(
            lock, std::chrono::milliseconds(waitMilliseconds()), [this] { return !m_program->running; })) {
        lock.unlock();
        QString front;
        runOnProgramThread([&] { front = windowName(frontWindow()); });
        failStep(QStringLiteral("the program did not quit; the front window is \"%1\"").arg(front));
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Menus

namespace {

// Opens the menus along the path up to (not including) its last item; gives the last menu opened and the item.
struct MenuWalk {
    QPointer<QMenu> menu;
    QPointer<QAction> item;
    QString problem;
};

} // namespace

void Journey::waitForMenuBar(const QString& named)
{
    // A panel shown while work runs (the summary being built) stands in front of its window for a moment; a person
    // waits for it to go before reaching for the menus.
    waitUntil([] { return menuBarOf(frontWindow()) != nullptr; }, named + QStringLiteral(": a front window with menus"));
}

void Journey::menu(const QStringList& path, Qt::KeyboardModifiers modifiers)
{
    walkMenu(path, modifiers, false);
}

void Journey::menuPressingAltOnceOpen(const QStringList& path)
{
    walkMenu(path, Qt::NoModifier, true);
}

void Journey::walkMenu(const QStringList& path, Qt::KeyboardModifiers modifiers, bool altOnceOpen)
{
    if (path.size() < 2)
        failStep(QStringLiteral("a menu path needs a menu and an item"));
    const QString named = path.join(QStringLiteral(" > "));
    waitForMenuBar(named);
    // The menu bar's title opens its menu as a click on it does.
    QString problem;
    QPointer<QMenuBar> bar;
    QPointer<QAction> top;
    runOnProgramThread([&] {
        QWidget* window = frontWindow();
        bar = menuBarOf(window);
        if (!bar) {
            problem = QStringLiteral("the window \"%1\" has no menu bar").arg(windowName(window));
            return;
        }
        top = itemTitled(bar->actions(), path[0]);
        if (!top || !top->isVisible())
            problem = QStringLiteral("the menu bar has no menu \"%1\" (it has: %2)")
                          .arg(path[0], titlesOf(bar->actions()).join(QStringLiteral(", ")));
        else if (!top->isEnabled() || !bar->isEnabled())
            problem = QStringLiteral("the menu \"%1\" is disabled").arg(path[0]);
    });
    if (!problem.isEmpty())
        failStep(named + QStringLiteral(": ") + problem);
    // The modifiers are held down on the keyboard from the click on the bar until the item is chosen.
    HeldModifiers held(*this, modifiers);
    std::optional<HeldModifiers> heldOnceOpen;
    input(named, [bar, top, modifiers] {
        if (bar && top)
            QTest::mouseClick(bar, Qt::LeftButton, modifiers, bar->actionGeometry(top).center());
    }, bar.data());
    QPointer<QMenu> menu;
    runOnProgramThread([&] { menu = top ? top->menu() : nullptr; });
    for (qsizetype i = 1; i < path.size(); ++i) {
        waitUntil([menu] { return menu && menu->isVisible(); }, QStringLiteral("the menu \"%1\" to open").arg(path[i - 1]));
        if (i == 1 && altOnceOpen) {
            if (underWindowManager()) {
                heldOnceOpen.emplace(*this, Qt::AltModifier);
            } else {
                input(named, [menu] {
                    if (menu)
                        QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
                });
            }
            // What Alt shows is there once the menu has looked at the keyboard again.
            waitUntil([menu, wanted = path[1]] { return menu && itemTitled(menu->actions(), wanted); },
                QStringLiteral("the menu \"%1\" to show \"%2\" with Alt held").arg(path[0], path[1]));
        }
        QPointer<QAction> item;
        runOnProgramThread([&] {
            item = itemTitled(menu->actions(), path[i]);
            if (!item || !item->isVisible())
                problem = QStringLiteral("the menu \"%1\" has no item \"%2\" (it has: %3)")
                              .arg(path[i - 1], path[i], titlesOf(menu->actions()).join(QStringLiteral(", ")));
            else if (!item->isEnabled())
                problem = QStringLiteral("the item \"%1\" is disabled").arg(path[i]);
        });
        if (!problem.isEmpty()) {
            // The menus are closed again so the program is left as the person would leave it.
            runOnProgramThread([] {
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            });
            failStep(named + QStringLiteral(": ") + problem);
        }
        input(named, [menu, item] {
            if (!menu || !item)
                return;
            const QPoint point = menu->actionGeometry(item).center();
            QTest::mouseMove(menu, point);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, point);
        });
        if (i + 1 < path.size())
            runOnProgramThread([&] { menu = item ? item->menu() : nullptr; });
    }
}

void Journey::menuByKeys(const QStringList& path, Qt::KeyboardModifiers openWith)
{
    if (path.size() < 2)
        failStep(QStringLiteral("a menu path needs a menu and an item"));
    const QString named = path.join(QStringLiteral(" > "));
    // What is highlighted now: the open menu deepest down and its active item, else the menu bar's active title.
    struct Highlight {
        QPointer<QMenu> menu;
        QString title;
        bool enabled = false;
        bool inBar = false;
        QStringList there;
    };
    const auto highlighted = [this] {
        Highlight now;
        runOnProgramThread([&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                now.menu = menu;
                if (QAction* item = menu->activeAction()) {
                    now.title = readable(item->text());
                    now.enabled = item->isEnabled();
                }
                now.there = titlesOf(menu->actions());
                return;
            }
            if (QMenuBar* bar = menuBarOf(frontWindow())) {
                now.inBar = true;
                if (QAction* item = bar->activeAction())
                    now.title = readable(item->text());
                now.there = titlesOf(bar->actions());
            }
        });
        return now;
    };
    const auto leave = [this] {
        runOnProgramThread([] {
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        press(Qt::Key_Escape);
    };
    press(Qt::Key_Alt);
    // The modifiers the menu opens with stay held down on the keyboard until the item is chosen.
    std::optional<HeldModifiers> held;
    for (qsizetype level = 0; level < path.size(); ++level) {
        const QString& wanted = path[level];
        // Along the bar with Right, down a menu with Down, a bounded number of steps.
        Highlight now = highlighted();
        for (int step = 0; !sameTitle(now.title, wanted); ++step) {
            if (step > 60 || (level == 0 && !now.inBar) || (level > 0 && !now.menu)) {
                leave();
                failStep(QStringLiteral("%1: no \"%2\" reached by the arrow keys (%3 has: %4)")
                             .arg(named, wanted, level == 0 ? QStringLiteral("the menu bar") : path[level - 1],
                                 now.there.join(QStringLiteral(", "))));
            }
            press(level == 0 ? Qt::Key_Right : Qt::Key_Down);
            now = highlighted();
        }
        if (level + 1 == path.size()) {
            if (!now.enabled) {
                leave();
                failStep(QStringLiteral("%1: the item \"%2\" is disabled").arg(named, wanted));
            }
            press(Qt::Key_Return);
            return;
        }
        // Down opens a menu of the bar, Right a submenu; the menu opens with nothing or its first item highlighted.
        QPointer<QMenu> parent = now.menu;
        if (level == 0) {
            held.emplace(*this, openWith);
            press(Qt::Key_Down, openWith);
        }
        else
            press(Qt::Key_Right);
        waitUntil([parent] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return open && open != parent;
        }, QStringLiteral("the menu \"%1\" to open").arg(wanted));
    }
}

QList<QPair<QString, bool>> Journey::menuItems(const QStringList& path, Qt::KeyboardModifiers modifiers)
{
    QList<QPair<QString, bool>> items;
    for (const MenuEntry& entry : menuEntries(path, modifiers))
        items.append({ entry.title, entry.enabled });
    return items;
}

QList<Journey::MenuEntry> Journey::menuEntries(const QStringList& path, Qt::KeyboardModifiers modifiers)
{
    QList<MenuEntry> items;
    // A submenu on the way that is disabled now (or a menu of the bar that is empty) has no items to show.
    bool closedSubmenu = false;
    const QString named = path.join(QStringLiteral(" > "));
    waitForMenuBar(named);
    QString problem;
    QPointer<QMenuBar> bar;
    QPointer<QAction> top;
    runOnProgramThread([&] {
        QWidget* window = frontWindow();
        bar = menuBarOf(window);
        top = bar ? itemTitled(bar->actions(), path.value(0)) : nullptr;
        if (!bar)
            problem = QStringLiteral("the window \"%1\" has no menu bar").arg(windowName(window));
        else if (!top || !top->isVisible() || !top->isEnabled() || !bar->isEnabled())
            problem = QStringLiteral("no enabled menu \"%1\" in the menu bar").arg(path.value(0));
    });
    if (!problem.isEmpty())
        failStep(named + QStringLiteral(": ") + problem);
    std::optional<HeldModifiers> held;
    held.emplace(*this, modifiers);
    input(named, [bar, top, modifiers] {
        if (bar && top)
            QTest::mouseClick(bar, Qt::LeftButton, modifiers, bar->actionGeometry(top).center());
    }, bar.data());
    QPointer<QMenu> menu;
    runOnProgramThread([&] { menu = top ? top->menu() : nullptr; });
    for (qsizetype i = 1; i <= path.size(); ++i) {
        // A menu of the bar with no item to show does not open: it has nothing to list.
        if (i == 1) {
            QElapsedTimer clock;
            clock.start();
            bool open = false;
            while (!open && !closedSubmenu && clock.elapsed() < 500) {
                runOnProgramThread([&] {
                    open = menu && menu->isVisible();
                    closedSubmenu = !open && clock.elapsed() >= 250 && menu
                        && std::none_of(menu->actions().begin(), menu->actions().end(),
                            [](QAction* action) { return !action->isSeparator() && action->isVisible(); });
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (closedSubmenu)
                break;
        }
        waitUntil([menu] { return menu && menu->isVisible(); }, QStringLiteral("the menu \"%1\" to open").arg(path[i - 1]));
        if (i == path.size())
            break;
        QPointer<QAction> item;
        runOnProgramThread([&] {
            item = itemTitled(menu->actions(), path[i]);
            if (!item || !item->menu() || !item->isVisible())
                problem = QStringLiteral("no submenu \"%1\"").arg(path[i]);
            else if (!item->isEnabled())
                closedSubmenu = true;
        });
        if (!problem.isEmpty() || closedSubmenu)
            break;
        input(named, [menu, item] {
            if (menu && item) {
                const QPoint point = menu->actionGeometry(item).center();
                QTest::mouseMove(menu, point);
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, point);
            }
        });
        runOnProgramThread([&] { menu = item ? item->menu() : nullptr; });
    }
    runOnProgramThread([&] {
        if (menu && problem.isEmpty() && !closedSubmenu)
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    items.append({ readable(action->text()), action->isEnabled(), action->menu() != nullptr,
                        action->isCheckable() && action->isChecked() });
    });
    // Escape closes each open menu, as a person leaves a menu without choosing (the modifiers let go of first).
    held.reset();
    for (int open = 0; open < 8; ++open) {
        bool popup = false;
        runOnProgramThread([&] { popup = QApplication::activePopupWidget() != nullptr; });
        if (!popup)
            break;
        press(Qt::Key_Escape);
    }
    bool popup = false;
    runOnProgramThread([&] { popup = QApplication::activePopupWidget() != nullptr; });
    if (popup)
        runOnProgramThread([] {
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
    if (!problem.isEmpty())
        failStep(named + QStringLiteral(": ") + problem);
    return items;
}

QList<Journey::MenuEntry> Journey::menuBarEntries()
{
    return gui([] {
        QList<MenuEntry> menus;
        if (QMenuBar* bar = menuBarOf(frontWindow()))
            for (QAction* action : bar->actions())
                if (!action->isSeparator() && action->isVisible())
                    menus.append({ readable(action->text()), bar->isEnabled() && action->isEnabled(), true, false });
        return menus;
    });
}

QStringList Journey::menuBarTitles()
{
    return gui([] {
        QStringList titles;
        if (QMenuBar* bar = menuBarOf(frontWindow()))
            for (QAction* action : bar->actions())
                if (!action->isSeparator() && action->isVisible())
                    titles << readable(action->text());
        return titles;
    });
}

bool Journey::menuItemEnabled(const QStringList& path, Qt::KeyboardModifiers modifiers)
{
    const QList<QPair<QString, bool>> items = menuItems(path.mid(0, path.size() - 1), modifiers);
    for (const auto& [title, enabled] : items)
        if (sameTitle(title, path.last()))
            return enabled;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------------
// Keys and mouse

void Journey::type(const QString& text)
{
    input(QStringLiteral("typing \"%1\"").arg(text), [text] {
        for (const QChar character : text) {
            QWidget* target = keyTarget();
            if (!target)
                return;
            // Characters of no key of their own (letters beyond Latin-1, symbols) arrive as text with no key code,
            // as an input method gives them.
            const char latin = character.toLatin1();
            if (latin != 0 && character.unicode() < 0x80)
                QTest::keyClick(target, latin);
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    });
}

void Journey::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Under a window manager Alt alone is pressed on the keyboard itself: the program reads a held Alt from there.
    if (key == Qt::Key_Alt && modifiers == Qt::NoModifier && underWindowManager()) {
        input(QStringLiteral("pressing Alt"), [] { });
        realKey(key, true);
        realKey(key, false);
        return;
    }
    input(QStringLiteral("pressing %1").arg(QKeySequence(key | modifiers).toString()), [key, modifiers] {
        if (QWidget* target = keyTarget())
            QTest::keyClick(target, key, modifiers);
    });
}

void Journey::pressOnKeyboard(Qt::Key key)
{
    if (!underWindowManager()) {
        press(key);
        return;
    }
    realKey(key, true);
    realKey(key, false);
}

void Journey::shortcut(const QKeySequence& keys)
{
    if (keys.isEmpty())
        failStep(QStringLiteral("an empty shortcut"));
    input(QStringLiteral("pressing %1").arg(keys.toString()), [keys] {
        if (QWidget* target = keyTarget())
            QTest::keySequence(target, keys);
    });
}

void Journey::button(const QString& title)
{
    QPointer<QAbstractButton> found;
    QStringList there;
    QString window;
    runOnProgramThread([&] {
        window = windowName(frontWindow());
        for (QWidget* reachable : reachableWindows())
        for (QWidget* widget : visibleWidgets(reachable)) {
            auto* candidate = qobject_cast<QAbstractButton*>(widget);
            if (!candidate)
                continue;
            // A button showing a picture is known by the name it gives to a screen reader.
            const QString shownTitle = candidate->text().isEmpty() ? candidate->accessibleName() : candidate->text();
            if (!shownTitle.isEmpty())
                there << readable(shownTitle) + (candidate->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
            if (!found && sameTitle(shownTitle, title) && candidate->isEnabled())
                found = candidate;
        }
    });
    if (!found)
        failStep(QStringLiteral("no enabled button \"%1\" in \"%2\" (it has: %3)").arg(title, window, there.join(QStringLiteral(", "))));
    input(QStringLiteral("clicking \"%1\"").arg(title), [found] {
        if (found)
            QTest::mouseClick(found, Qt::LeftButton, Qt::NoModifier, found->rect().center());
    }, found.data());
}

void Journey::buttonOnScreen(const QString& title)
{
    if (!underWindowManager()) {
        button(title);
        return;
    }
    if (!realkeys::available())
        failStep(QStringLiteral("the X server takes no clicks from the test (no XTest extension)"));
    const QPointer<QWidget> target = enabledButtonOnScreen(title);
    auto clicked = std::make_shared<std::atomic<bool>>(false);
    QPoint centre;
    runOnProgramThread([&] {
        if (auto* candidate = qobject_cast<QAbstractButton*>(target.data())) {
            centre = candidate->mapToGlobal(candidate->rect().center());
            QObject::connect(candidate, &QAbstractButton::clicked, candidate, [clicked] { *clicked = true; });
        }
    });
    realkeys::click(centre.x(), centre.y());
    QElapsedTimer clock;
    clock.start();
    while (!*clicked && running() && clock.elapsed() < waitMilliseconds())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!*clicked && running())
        failStep(QStringLiteral("the click on \"%1\" did not reach it").arg(title));
    settle();
}

namespace {

void clickText(Journey& j, const QString& text, bool twice, Qt::KeyboardModifiers modifiers,
    const std::function<void(std::function<void()>, QPointer<QWidget>)>& input)
{
    QPointer<QWidget> target;
    QPoint point;
    QString window;
    QStringList there;
    j.gui([&] {
        window = windowName(frontWindow());
        const QList<QWidget*> windows = reachableWindows();
        for (QWidget* reachable : windows) {
            QAbstractItemView* view = nullptr;
            for (QWidget* widget : visibleWidgets(reachable)) {
                if (qobject_cast<QAbstractItemView*>(widget))
                    continue;
                for (const QString& shown : textsOf(widget))
                    if (sameTitle(shown, text) && widget->isEnabled()) {
                        target = widget;
                        point = widget->rect().center();
                        return;
                    }
            }
            if (findRow(reachable, text, &view, &point)) {
                target = view->viewport();
                return;
            }
        }
        there = shownTexts(frontWindow());
    });
    if (!target)
        failStep(QStringLiteral("nothing shows \"%1\" in \"%2\" (it shows: %3)").arg(text, window, there.join(QStringLiteral(", "))));
    input([target, point, twice, modifiers] {
        if (!target)
            return;
        if (twice)
            doubleClickAt(target, modifiers, point);
        else
            QTest::mouseClick(target, Qt::LeftButton, modifiers, point);
    }, target);
}

} // namespace

void Journey::click(const QString& text, Qt::KeyboardModifiers modifiers)
{
    clickText(*this, text, false, modifiers, [this, text](std::function<void()> f, QPointer<QWidget> target) {
        input(QStringLiteral("clicking \"%1\"").arg(text), std::move(f), target);
    });
}

QPointer<QWidget> Journey::enabledButtonOnScreen(const QString& title)
{
    QPointer<QWidget> button;
    QStringList there;
    runOnProgramThread([&] {
        for (QWidget* reachable : reachableWindows())
            for (QWidget* widget : visibleWidgets(reachable)) {
                auto* candidate = qobject_cast<QAbstractButton*>(widget);
                if (!candidate || button)
                    continue;
                const QString shownTitle = candidate->text().isEmpty() ? candidate->accessibleName() : candidate->text();
                there << readable(shownTitle);
                if (sameTitle(shownTitle, title) && candidate->isEnabled())
                    button = candidate;
            }
    });
    if (!button)
        failStep(QStringLiteral("no enabled button \"%1\" on the screen (there are: %2)")
                     .arg(title, there.join(QStringLiteral(", "))));
    return button;
}

void Journey::clickOnScreen(const QString& title, Qt::KeyboardModifiers modifiers)
{
    if (!underWindowManager()) {
        click(title, modifiers);
        return;
    }
    if (!realkeys::available())
        failStep(QStringLiteral("the X server takes no clicks from the test (no XTest extension)"));
    const QPointer<QWidget> button = enabledButtonOnScreen(title);
    QPoint centre;
    runOnProgramThread([&] {
        if (button)
            centre = button->mapToGlobal(button->rect().center());
    });
    clickOnScreenAt(centre, title, modifiers);
}

void Journey::clickControl(const QPointer<QWidget>& control, const QString& what, const QPoint& point)
{
    if (!control)
        failStep(QStringLiteral("clicking \"%1\": it has gone").arg(what));
    input(QStringLiteral("clicking \"%1\"").arg(what), [control, point] {
        if (control)
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, point.x() < 0 ? control->rect().center() : point);
    }, control);
}

namespace {

// Notes that the program had a press of the mouse's button, wherever it went.
class PressSeen : public QObject {
public:
    explicit PressSeen(std::shared_ptr<std::atomic<bool>> seen)
        : seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            *seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<std::atomic<bool>> seen;
};

} // namespace

void Journey::clickOnScreen(const QPointer<QWidget>& control, const QString& what, const QPoint& point)
{
    if (!underWindowManager()) {
        clickControl(control, what, point);
        return;
    }
    QPoint global;
    bool shown = false;
    runOnProgramThread([&] {
        if (!control || !control->isVisible())
            return;
        shown = true;
        global = control->mapToGlobal(point.x() < 0 ? control->rect().center() : point);
    });
    if (!shown)
        failStep(QStringLiteral("clicking \"%1\" on the screen: it is not shown").arg(what));
    clickOnScreenAt(global, what);
}

void Journey::clickOnScreenAt(const QPoint& point, const QString& what, Qt::KeyboardModifiers modifiers)
{
    if (!underWindowManager() || !realkeys::available())
        failStep(QStringLiteral("clicking \"%1\" on the screen: there is no screen's own pointer to click with").arg(what));
    HeldModifiers held(*this, modifiers);
    auto seen = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> watcher;
    runOnProgramThread([&] { watcher = new PressSeen(seen); });
    realkeys::click(point.x(), point.y());
    // A click the window manager keeps never reaches the program: the wait for it is short.
    QElapsedTimer clock;
    clock.start();
    while (!*seen && running() && clock.elapsed() < 1500)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    tryOnProgramThread([watcher] { delete watcher.data(); });
    settle();
}

void Journey::doubleClickControl(const QPointer<QWidget>& control, const QString& what, const QPoint& point)
{
    if (!control)
        failStep(QStringLiteral("double-clicking \"%1\": it has gone").arg(what));
    input(
        QStringLiteral("double-clicking \"%1\"").arg(what),
        [control, point] {
            if (control)
                doubleClickAt(control, Qt::NoModifier, point);
        },
        control);
}

void Journey::dragControl(const QPointer<QWidget>& control, const QString& what, const QPoint& from, const QPoint& to,
    const std::function<void()>& held)
{
    if (!control)
        failStep(QStringLiteral("dragging \"%1\": it has gone").arg(what));
    input(
        QStringLiteral("dragging \"%1\"").arg(what),
        [control, from, to, held] {
            if (!control)
                return;
            QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, from);
            constexpr int steps = 8;
            // The hand moves across the screen: a control that follows it (a divider's handle) is met where the
            // pointer is now, not where the control first was.
            const QPoint start = control->mapToGlobal(from);
            const auto at = [&](const QPoint& local) { return control->mapFromGlobal(start + local - from); };
            // The event loop turns between moves, as under a hand: a window's divider follows the pointer on a timer.
            for (int step = 1; step <= steps && control; ++step) {
                QTest::mouseMove(control, at(from + (to - from) * step / steps));
                QApplication::processEvents();
            }
            if (held)
                held();
            if (control)
                QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, at(to));
        },
        control);
}

void Journey::doubleClick(const QString& text)
{
    clickText(*this, text, true, Qt::NoModifier, [this, text](std::function<void()> f, QPointer<QWidget> target) {
        input(QStringLiteral("double-clicking \"%1\"").arg(text), std::move(f), target);
    });
}

QPointer<QWidget> Journey::fieldLabelled(const QString& label)
{
    const auto bare = [](QString text) {
        text = readable(plain(text));
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    };
    QPointer<QWidget> target;
    QString window;
    QStringList labels;
    runOnProgramThread([&] {
        window = windowName(frontWindow());
        for (QWidget* reachable : reachableWindows()) {
            for (QWidget* widget : visibleWidgets(reachable)) {
                auto* candidate = qobject_cast<QLabel*>(widget);
                auto* check = qobject_cast<QAbstractButton*>(widget);
                // A pop-up that chooses what the field beside it holds ("To:" or "To Account:") labels it too.
                auto* popUp = qobject_cast<QComboBox*>(widget);
                const QString text = candidate ? candidate->text()
                    : check                    ? check->text()
                    : popUp && !popUp->isEditable() ? popUp->currentText()
                                                    : QString();
                if (text.isEmpty())
                    continue;
                labels << bare(text);
                if (target || bare(text) != bare(label))
                    continue;
                if (candidate && shown(candidate->buddy()) && candidate->buddy()->isEnabled()) {
                    target = candidate->buddy();
                    continue;
                }
                target = fieldBeside(widget);
            }
            if (target)
                break;
        }
    });
    if (!target)
        failStep(QStringLiteral("no field labelled \"%1\" in \"%2\" (labels: %3)").arg(label, window, labels.join(QStringLiteral(", "))));
    return target;
}

void Journey::field(const QString& label)
{
    QPointer<QWidget> target = fieldLabelled(label);
    input(QStringLiteral("clicking into \"%1\"").arg(label), [target] {
        if (!target)
            return;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        // A click leaves the caret where it fell; a person then selects what is there to type over it.
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    }, target.data());
}

void Journey::clickInto(const QString& label)
{
    QPointer<QWidget> target = fieldLabelled(label);
    input(
        QStringLiteral("clicking into the middle of \"%1\"").arg(label),
        [target] {
            if (target)
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        },
        target.data());
}

void Journey::choose(const QString& label, const QString& item)
{
    QPointer<QWidget> target = fieldLabelled(label);
    QPointer<QComboBox> popUp = qobject_cast<QComboBox*>(target.data());
    if (!popUp)
        failStep(QStringLiteral("the field labelled \"%1\" is no pop-up").arg(label));
    // Under a window manager the screen's own pointer clicks, as a hand does: the pointer goes from the pop-up to the
    // item before the press, so the list sees it move there (a list takes no release that follows the opening click
    // at once, where the pointer has not moved).
    const bool onScreen = underWindowManager();
    clickOnScreen(QPointer<QWidget>(popUp.data()), QStringLiteral("the pop-up \"%1\"").arg(label));
    waitUntil([popUp] { return popUp && popUp->view()->isVisible(); },
        QStringLiteral("the list of \"%1\" to open").arg(label));
    QPointer<QWidget> viewport;
    QPoint point;
    QPoint onTheScreen;
    QString chosen;
    QStringList there;
    runOnProgramThread([&] {
        QAbstractItemView* view = popUp->view();
        const QModelIndex index = cellShowing(view->model(), view->rootIndex(), item);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            there << view->model()->index(row, popUp->modelColumn(), view->rootIndex()).data().toString();
        if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
            return;
        view->scrollTo(index);
        viewport = view->viewport();
        point = view->visualRect(index).center();
        onTheScreen = viewport->mapToGlobal(point);
        chosen = index.data().toString();
    });
    if (!viewport) {
        press(Qt::Key_Escape);
        failStep(QStringLiteral("the pop-up \"%1\" has no item \"%2\" (it has: %3)")
                     .arg(label, item, there.join(QStringLiteral(", "))));
    }
    if (onScreen)
        clickOnScreenAt(onTheScreen, item);
    else
        input(QStringLiteral("choosing \"%1\"").arg(item), [viewport, point] {
            if (!viewport)
                return;
            QTest::mouseMove(viewport, point);
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
        });
    waitUntil([popUp] { return !popUp || !popUp->view()->isVisible(); },
        QStringLiteral("the list of \"%1\" to close").arg(label));
    // The pop-up then shows what was clicked (unless its window went with the choice).
    const std::optional<QString> shown
        = gui([popUp] { return popUp ? std::optional<QString>(popUp->currentText()) : std::nullopt; });
    if (shown && *shown != chosen)
        failStep(QStringLiteral("choosing \"%1\" in \"%2\" left it showing \"%3\"").arg(chosen, label, *shown));
}

// ---------------------------------------------------------------------------------------------------------------------
// Looking

bool underWindowManager()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("xcb"));
}

bool journeyUnderWindowManager()
{
    return qEnvironmentVariableIsSet(managedVariable) ? qEnvironmentVariable(managedVariable) == QLatin1String("1")
                                                      : underWindowManager();
}

void Journey::waitForWindow(const QString& titleOrText)
{
    QPointer<QWidget> found;
    waitUntil([titleOrText, &found] {
        for (QWidget* window : visibleWindows())
            if (windowShows(window, titleOrText)) {
                found = window;
                return true;
            }
        return false;
    }, QStringLiteral("a window \"%1\"").arg(titleOrText));
    if (!underWindowManager())
        return;
    // A window manager gives a new window the keys a moment after it shows, as a person sees it take them: the steps
    // after this one type into it. A window behind another (a sheet's or a panel's parent) is not waited for.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        const bool keys = gui([found] {
            if (!found || (found->windowFlags() & Qt::WindowDoesNotAcceptFocus))
                return true;
            QWidget* active = QApplication::activeWindow();
            if (active == found)
                return true;
            for (QWidget* parent = active ? active->parentWidget() : nullptr; parent; parent = parent->parentWidget())
                if (parent->window() == found)
                    return true;
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal != found;
        });
        if (keys)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Journey::close(const QString& title)
{
    waitForWindow(title);
    QPointer<QWidget> window;
    runOnProgramThread([&] {
        for (QWidget* candidate : visibleWindows())
            if (!window && sameTitle(candidate->windowTitle(), title))
                window = candidate;
    });
    if (!window)
        failStep(QStringLiteral("no window titled \"%1\" to close").arg(title));
    // The window's close box: the window system asks the window to close, which it may refuse.
    input(QStringLiteral("closing \"%1\"").arg(title), [window] {
        if (window)
            window->close();
    });
}

void Journey::waitForWindowToClose(const QString& titleOrText)
{
    waitUntil([titleOrText] {
        for (QWidget* window : visibleWindows())
            if (windowShows(window, titleOrText))
                return false;
        return true;
    }, QStringLiteral("the window \"%1\" to close").arg(titleOrText));
}

QString Journey::frontWindowTitle()
{
    return gui([] { return windowName(frontWindow()); });
}

QPointer<QWidget> Journey::frontWindowWidget()
{
    return gui([] { return QPointer<QWidget>(frontWindow()); });
}

QString Journey::frontWindowKey()
{
    return gui([] {
        QWidget* front = frontWindow();
        return windowName(front) + QLatin1Char('#') + QString::number(quintptr(front));
    });
}

namespace {

QStringList shownTexts(QWidget* window)
{
        QStringList texts;
        for (QWidget* widget : visibleWidgets(window)) {
            texts << textsOf(widget);
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
                for (int row = 0; row < std::min(view->model()->rowCount(), 200); ++row)
                    for (int column = 0; column < view->model()->columnCount(); ++column)
                        texts << view->model()->index(row, column).data(Qt::DisplayRole).toString();
        }
        texts.removeAll(QString());
        return texts;
}

} // namespace

QStringList Journey::visibleTexts()
{
    return gui([] { return shownTexts(frontWindow()); });
}

bool Journey::showsText(const QString& text)
{
    for (const QString& shown : visibleTexts())
        if (sameTitle(shown, text))
            return true;
    return false;
}

QString Journey::focusedText()
{
    return gui([] {
        const QStringList texts = textsOf(QApplication::focusWidget());
        return texts.value(0);
    });
}

// ---------------------------------------------------------------------------------------------------------------------
// The stored file

QStringList Journey::packages() const
{
    QStringList found;
    QDirIterator it(m_home, { QStringLiteral("*.lwaccounts") }, QDir::Dirs | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The program's own copies (backups, working copies) live in its hidden and temporary folders.
        if (!QDir(m_home).relativeFilePath(path).startsWith(QLatin1Char('.')))
            found << path;
    }
    found.sort();
    return found;
}

Database Journey::db(const QString& package) const
{
    QString path = package;
    if (path.isEmpty()) {
        const QStringList all = packages();
        if (all.size() != 1) {
            ADD_FAILURE() << "expected one document under the home folder, found " << all.size() << ": "
                          << all.join(QStringLiteral(", ")).toStdString();
            return Database(QString());
        }
        path = all.first();
    } else if (!QDir::isAbsolutePath(path)) {
        for (const QString& candidate : packages())
            if (QFileInfo(candidate).fileName() == path || QFileInfo(candidate).completeBaseName() == path)
                path = candidate;
    }
    return Database(QDir(path).filePath(QStringLiteral("Accounts.db")));
}

Database::Database(const QString& databasePath)
    : m_path(databasePath)
{
    if (databasePath.isEmpty())
        return;
    if (!QFileInfo::exists(databasePath)) {
        ADD_FAILURE() << "no stored database at " << databasePath.toStdString();
        return;
    }
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "the stored database cannot be opened: " << sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

Database::Database(Database&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_db(std::exchange(other.m_db, nullptr))
{
}

Database::~Database()
{
    if (m_db)
        sqlite3_close(m_db);
}

QList<QVariantList> Database::query(const QString& sql, const QVariantList& bindings) const
{
    QList<QVariantList> rows;
    if (!m_db)
        return rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "the query \"" << sql.toStdString() << "\" failed: " << sqlite3_errmsg(m_db);
        return rows;
    }
    for (int i = 0; i < bindings.size(); ++i) {
        const QVariant& value = bindings[i];
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        default:
            if (value.isNull())
                sqlite3_bind_null(statement, i + 1);
            else
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(statement, column));
                break;
            case SQLITE_TEXT:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))));
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                    sqlite3_column_bytes(statement, column)));
                break;
            default:
                row << QVariant();
            }
        }
        rows << row;
    }
    if (step != SQLITE_DONE)
        ADD_FAILURE() << "the query \"" << sql.toStdString() << "\" failed: " << sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    return rows;
}

QVariant Database::value(const QString& sql, const QVariantList& bindings) const
{
    const QList<QVariantList> rows = query(sql, bindings);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QVariantList Database::column(const QString& sql, const QVariantList& bindings) const
{
    QVariantList values;
    for (const QVariantList& row : query(sql, bindings))
        values << row.value(0);
    return values;
}

} // namespace journey
