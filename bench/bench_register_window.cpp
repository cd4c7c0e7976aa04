// The register window coming up on a document of 100,000 entries in 20 accounts, one of them holding 50,000 (a tenth
// split in three lines, folders, schedules, several currencies): from the document loaded to its post-load step done
// (window built and wired, the largest account selected with its list filled, the drawer shown) against the
// document's own opening in the same run. Target: the window within 1x the opening.

#include "BenchHome.h"
#include "BenchKeptPackage.h"
#include "app/LGRApplicationServices.h"
#include "registerwindow/LGRDocumentWindow.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "registerwindow/LGRRegisterWindow.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

const int entryCount = qEnvironmentVariableIsSet("LW_BENCH_ENTRIES") ? qEnvironmentVariableIntValue("LW_BENCH_ENTRIES")
                                                                      : 100000;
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
        benchdocument::makeKeptPackage(package, shape,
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
qsizetype shownEntries = 0;
int idlePasses = -1;

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each iteration opens the document (timed alone), then brings its register window up to the end of its post-load
// step (timed from the document loaded); closing is not timed.
void BM_RegisterWindowAgainstOpening(benchmark::State& state)
{
    fixture();
    LGRPreferences::sharedPreferences()->setShowAccountsDrawer(true);
    double opening = 0;
    double window = 0;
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
        while (!content.controller()->postLoadDone()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 120000)
                qFatal("the post-load step did not run");
        }
        const double elapsed = timer.nsecsElapsed() / 1e6;
        window += elapsed;
        state.SetIterationTime(elapsed / 1000.0);
        if (!content.controller()->accountsDrawerIsOpen())
            qFatal("the drawer did not open");
        shownEntries = content.controller()->entryOutlineViewController()->entries().size();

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
        shown->closeWithoutAsking();
        shown.reset();
        settle();
        document->closeDatabase();
        document.reset();
        QFile::remove(working);
    }
    const double n = double(state.iterations());
    state.counters["opening_ms"] = opening / n;
    state.counters["window_ms"] = window / n;
    openingMilliseconds = opening / n;
    windowMilliseconds = window / n;
}

BENCHMARK(BM_RegisterWindowAgainstOpening)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // The window reads and writes the application's settings: those of a home of its own.
    QTemporaryDir home;
    benchhome::useHome(home);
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
        std::printf("  window / opening                %8.3fx (target at most 1x)\n",
            windowMilliseconds / openingMilliseconds);
        std::printf("  event loop passes in 2 s idle   %8d\n", idlePasses);
    }
    benchmark::Shutdown();
    return 0;
}
