// An entry added through the deposit sheet's OK (the values stored, the partner-free entry written with the account's
// post-edit data in one savepoint, the running balances recomputed) against the model's own load of the same
// account: one account of 100,000 entries, a tenth of them split in three lines, in a document of four currencies.

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "register/sheets/LGREntrySheetStandaloneHost.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "interface/controls/VELMSpeechSynthesizer.h"

namespace {

constexpr int kEntries = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString package;
    Fixture()
    {
        package = dir.filePath("Register.lwaccounts");
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            qFatal("no package");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(LGRAccountsDocument::packageDatabasePath(package)).constData(), &db);
        benchdocument::Shape shape;
        shape.entries = kEntries;
        shape.accounts = 1;
        benchdocument::fill(db, shape);
        sqlite3_close(db);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}


double loadMilliseconds = 0;
double okMilliseconds = 0;

// The model's load of the account's register as the document's opening does it: the account with its entries
// and their split lines read at once, and the running balances.
void BM_AccountLoad(benchmark::State& state)
{
    const QString path = fixture().dir.filePath("Load.db");
    QFile::remove(path);
    if (!QFile::copy(LGRAccountsDocument::packageDatabasePath(fixture().package), path)) {
        state.SkipWithError("no copy of the database");
        return;
    }
    int64_t loaded = 0;
    for (auto _ : state) {
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        document.accounts_Load();
        if (document.accounts().isEmpty()) {
            state.SkipWithError("the account could not be read");
            break;
        }
        loaded = document.accounts().first()->entryCount();
        benchmark::DoNotOptimize(document.accounts().first()->balance());
    }
    state.counters["entries"] = static_cast<double>(loaded);
}

// One deposit typed into the sheet and stored by OK (the sheet opened and filled outside the timing).
void BM_EntrySheetOK(benchmark::State& state)
{
    LGRAccountsDocument document;
    if (document.readFromURL(fixture().package) != 1) {
        state.SkipWithError("opening failed");
        return;
    }
    LGREntrySheetStandaloneHost host;
    host.doc = &document;
    host.current = document.accounts().first();
    host.current->entries();
    host.current->cacheRunningBalances();
    host.window.show();
    LGREntrySheetsController sheets(&host);
    for (auto _ : state) {
        state.PauseTiming();
        auto entry = LGRAccountEntry::entry();
        entry->setAccount(host.current.get());
        entry->setIdee(document.nextID());
        entry->setIsDeposit(true);
        entry->setDate(LGRAccountDates::todayDateNumber());
        entry->setType(LGRNewRandomIdee());
        entry->setLinkedAccount(LGRNewRandomIdee());
        entry->setLinkedEntry(LGRNewRandomIdee());
        sheets.beginEditingEntry(entry, true);
        sheets.depositSheet->Amount_Field->setText(QStringLiteral("12.34"));
        sheets.depositSheet->Description_Box->setText(QStringLiteral("Refund"));
        state.ResumeTiming();
        if (!sheets.DepositSheet_OK())
            state.SkipWithError("OK refused the entry");
    }
    state.counters["entries"] = static_cast<double>(host.current->entryCount());
    document.closeDatabase();
    QFile::remove(document.workingDatabasePath());
}

BENCHMARK(BM_AccountLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EntrySheetOK)->Unit(benchmark::kMillisecond)->Iterations(20);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.benchmark_name().rfind("BM_AccountLoad", 0) == 0)
                loadMilliseconds = run.GetAdjustedRealTime();
            else if (run.benchmark_name().rfind("BM_EntrySheetOK", 0) == 0)
                okMilliseconds = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    fixture();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("entry sheet OK: %.2f ms, account load: %.1f ms, ratio %.3f (target at most 0.25)\n", okMilliseconds,
        loadMilliseconds, loadMilliseconds > 0 ? okMilliseconds / loadMilliseconds : 0.0);
    benchmark::Shutdown();
    return 0;
}
