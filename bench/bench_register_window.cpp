// The register window coming up on a document of 100,000 entries in 20 accounts, one of them holding 50,000 (a tenth
// split in three lines, folders, schedules, several currencies), on a laptop's screen of 1366 x 768 (the offscreen
// platform's own 800 x 600 is narrower than the window's least width, so every view that changes that least would
// have the window grown past the screen and brought back), and the steps a person takes in it, each timed until
// the window stands as the person sees it (drawn, its drawer and its list's columns no longer changing), against the
// document's own opening in the same run:
//   - the window: from the document loaded to its post-load step done and its layout settled (target within 1x);
//   - All Accounts shown (target at most 0.3x);
//   - the largest account (50,000 entries) shown again after another (target at most 0.6x);
//   - a deposit typed into its sheet by keys: from its Return to the row listed;
//   - the window closed, as Quit closes it.

#include "BenchHome.h"
#include "BenchKeptPackage.h"
#include "app/LGRApplicationAssembly.h"
#include "app/LGRApplicationServices.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/QKDrawer.h"
#include "model/LGRAccount.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "registerwindow/LGRDocumentWindow.h"
#include "registerwindow/LGRRegisterWindow.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

const int entryCount
    = qEnvironmentVariableIsSet("LW_BENCH_ENTRIES") ? qEnvironmentVariableIntValue("LW_BENCH_ENTRIES") : 100000;
constexpr int accountCount = 20;

struct Fixture {
    QTemporaryDir dir;
    QString package;
    qsizetype largest = 0;

    Fixture()
    {
        package = dir.filePath("Large.lwaccounts");
        benchdocument::Shape shape;
        shape.entries = entryCount;
        shape.accounts = accountCount;
        // Half of the entries move into the first account (out of the folders of the accounts they leave), so one
        // account holds 50,000 as a heavy user's checking account does; it is the document's current account.
        benchdocument::makeKeptPackage(
            package, shape,
            [](sqlite3* db) {
                benchdocument::exec(db,
                    "UPDATE entries SET accountNumber=100, folderCreator=2147483647, folderNumber=0 "
                    "WHERE (number - 10000) % 20 BETWEEN 1 AND 9");
            },
            [this](LGRAccountsDocument& document) {
                for (const auto& account : document.accounts())
                    if (account->entries().size() > largest) {
                        largest = account->entries().size();
                        document.setCurrentAccountIdee(account->idee());
                    }
                document.writeSelectedAccountToSQLite3(document.database());
            });
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

double openingMilliseconds = 0;
double windowMilliseconds = 0;
double allAccountsMilliseconds = 0;
double switchMilliseconds = 0;
double returnMilliseconds = 0;
double closingMilliseconds = 0;
qsizetype shownEntries = 0;
int idlePasses = -1;
bool unsettled = false;

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the person sees of the window's layout: its width, the drawer's, and the columns of the lists shown.
QList<int> layoutOf(LGRAccountsDocumentController& controller)
{
    QList<int> layout { controller.window()->width() };
    LGRRegisterControls* controls = controller.controls();
    layout << (controls->accountsDrawer()->isVisible() ? controls->accountsDrawer()->width() : 0);
    for (LGRAccountEntryOutlineView* list : { controls->entryList_Outline(), controls->allAccountsList_Outline() }) {
        if (!list->isVisible())
            continue;
        for (int column = 0; column < list->header()->count(); ++column)
            layout << list->header()->sectionSize(column);
    }
    return layout;
}

// Turns the event loop until the step is done, then on until the layout has stood for a while; the step took until
// the layout's last change (or until it was done, when nothing changed after). A layout that never stands is told.
double settledAfter(const QElapsedTimer& timer, LGRAccountsDocumentController& controller,
    const std::function<bool()>& done, const char* what)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() > 120000)
            qFatal("%s did not happen", what);
    }
    double lastChange = timer.nsecsElapsed() / 1e6;
    QList<int> last = layoutOf(controller);
    QElapsedTimer still;
    still.start();
    QElapsedTimer overall;
    overall.start();
    while (still.elapsed() < 400) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QList<int> now = layoutOf(controller);
        if (now != last) {
            last = now;
            lastChange = timer.nsecsElapsed() / 1e6;
            still.restart();
        }
        if (overall.elapsed() > 20000) {
            unsettled = true;
            break;
        }
    }
    return lastChange;
}

void press(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        qFatal("no widget has the keyboard focus");
    QTest::keyClick(focus, key);
}

// Each iteration opens the document (timed alone), then brings its register window up until it stands, and walks the
// person's steps in it, each timed from its start until the window stands again.
void BM_RegisterWindowAgainstOpening(benchmark::State& state)
{
    fixture();
    LGRPreferences::sharedPreferences()->setShowAccountsDrawer(true);
    double opening = 0;
    double window = 0;
    double allAccounts = 0;
    double switching = 0;
    double typedReturn = 0;
    double closing = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto document = std::make_unique<LGRAccountsDocument>();
        if (document->readFromURL(fixture().package) != 1)
            qFatal("opening failed");
        opening += timer.nsecsElapsed() / 1e6;

        timer.restart();
        auto shown = std::make_unique<LGRDocumentWindow>(*document, std::make_unique<LGRRegisterWindow>());
        auto& content = dynamic_cast<LGRRegisterWindow&>(shown->content());
        shown->show();
        shown->postLoad(nullptr);
        LGRAccountsDocumentController& controller = *content.controller();
        const double elapsed = settledAfter(
            timer, controller, [&] { return controller.postLoadDone(); }, "the post-load step");
        window += elapsed;
        state.SetIterationTime(elapsed / 1000.0);
        if (!controller.accountsDrawerIsOpen())
            qFatal("the drawer did not open");
        shownEntries = controller.entryOutlineViewController()->entries().size();
        QApplication::setActiveWindow(shown.get());

        // Account > All Accounts.
        LGRAccountEntryOutlineView* all = controller.controls()->allAccountsList_Outline();
        timer.restart();
        controller.selectAllAccountsWithSubAccount(nullptr);
        allAccounts += settledAfter(
            timer, controller, [&] { return all->isVisible() && all->model()->rowCount() >= entryCount; },
            "All Accounts");

        // Another account, then the largest again.
        std::shared_ptr<LGRAccount> largest;
        std::shared_ptr<LGRAccount> other;
        for (const auto& account : document->accounts()) {
            if (!largest || account->entries().size() > largest->entries().size())
                largest = account;
        }
        for (const auto& account : document->accounts())
            if (account != largest && account->entries().size() > 0) {
                other = account;
                break;
            }
        LGRAccountEntryOutlineView* list = controller.controls()->entryList_Outline();
        timer.restart();
        controller.selectAccount(other);
        settledAfter(
            timer, controller, [&] { return list->isVisible(); }, "another account");
        timer.restart();
        controller.selectAccount(largest);
        switching += settledAfter(
            timer, controller,
            [&] { return list->isVisible() && list->model()->rowCount() == largest->entries().size(); },
            "the largest account");

        // A deposit by keys: the date as offered, the amount, the payee, then Return.
        const qsizetype before = largest->entries().size();
        controller.Entry_Deposit();
        timer.restart();
        settledAfter(
            timer, controller, [&] { return shown->hasAttachedSheet() && QApplication::focusWidget(); },
            "the deposit's sheet");
        press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2500.00"));
        press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nationwide Building Society"));
        press(Qt::Key_Tab);
        timer.restart();
        press(Qt::Key_Return);
        typedReturn += settledAfter(
            timer, controller,
            [&] {
                return largest->entries().size() == before + 1 && !shown->hasAttachedSheet()
                    && list->model()->rowCount() == before + 1;
            },
            "the deposit's row");

        const QString working = document->workingDatabasePath();
        if (state.iterations() == 1 || idlePasses < 0) {
            // Once the window is up nothing should keep the event loop busy: count its passes for a while.
            QElapsedTimer idle;
            idle.start();
            idlePasses = 0;
            while (idle.elapsed() < 2000) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                ++idlePasses;
            }
        }
        timer.restart();
        shown->closeWithoutAsking();
        shown.reset();
        settle();
        document->closeDatabase();
        document.reset();
        closing += timer.nsecsElapsed() / 1e6;
        QFile::remove(working);
    }
    const double n = double(state.iterations());
    state.counters["opening_ms"] = opening / n;
    state.counters["window_ms"] = window / n;
    state.counters["all_accounts_ms"] = allAccounts / n;
    state.counters["switch_ms"] = switching / n;
    state.counters["return_ms"] = typedReturn / n;
    state.counters["closing_ms"] = closing / n;
    openingMilliseconds = opening / n;
    windowMilliseconds = window / n;
    allAccountsMilliseconds = allAccounts / n;
    switchMilliseconds = switching / n;
    returnMilliseconds = typedReturn / n;
    closingMilliseconds = closing / n;
}

BENCHMARK(BM_RegisterWindowAgainstOpening)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // The process as the application's own starts: its heap's room taken before anything grows it.
    LGRApplicationAssembly::prepareProcess();
    // The window reads and writes the application's settings: those of a home of its own.
    QTemporaryDir home;
    // A laptop's screen, on which the window opens as it does for a person.
    benchhome::useHome(home, QSize(1366, 768));
    QApplication application(argc, argv);
    benchhome::makeApplicationFolders();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (openingMilliseconds > 0) {
        std::printf("\nRegister window on a document of %d entries in %d accounts (the current one of %lld):\n",
            entryCount, accountCount, static_cast<long long>(fixture().largest));
        std::printf("  document's own opening          %8.1f ms\n", openingMilliseconds);
        std::printf("  loaded to post-load done        %8.1f ms (%lld entries listed)\n", windowMilliseconds,
            static_cast<long long>(shownEntries));
        std::printf(
            "  window / opening                %8.3fx (target at most 1x)\n", windowMilliseconds / openingMilliseconds);
        std::printf("  All Accounts shown              %8.1f ms = %.3fx the opening (target at most 0.3x)\n",
            allAccountsMilliseconds, allAccountsMilliseconds / openingMilliseconds);
        std::printf("  the largest account again       %8.1f ms = %.3fx the opening (target at most 0.6x)\n",
            switchMilliseconds, switchMilliseconds / openingMilliseconds);
        std::printf("  a typed deposit's Return        %8.1f ms = %.3fx the opening\n", returnMilliseconds,
            returnMilliseconds / openingMilliseconds);
        std::printf("  the window closed               %8.1f ms\n", closingMilliseconds);
        if (unsettled)
            std::printf("  the layout did not stand still within 20 s after some step\n");
        std::printf("  event loop passes in 2 s idle   %8d\n", idlePasses);
    }
    benchmark::Shutdown();
    return 0;
}
