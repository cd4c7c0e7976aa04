// The accounts drawer of a document of 500 accounts of 200 entries each in several currencies: redrawing the list
// against the model's balances and the font measurements of the same texts; and a category used by 10,000 entries
// replaced through the document options' save against the bare UPDATEs that re-point the rows.

#include "BenchDocument.h"
#include "BenchRatios.h"
#include "preferences/sheets/LGRDocumentEdits.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKLog.h"
#include "interface/views/VELMOutlineView.h"
#include "model/LGRAccount.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kAccounts = 500;
// 500 accounts of 200 entries make 100,000.
constexpr int kEntries = kAccounts * 200;
// Used only in the printed summary. The number of rows really re-pointed is the LIMIT in the
// fixture's UPDATE, so the two must change together.
constexpr int kReplacedEntries = 10000;
constexpr int kOldCategory = 101; // "Home" child; the fixture gives it the first 10,000 entries
// The SQL strings below spell out 101 and 106 as digits, so a change to either constant has to be
// made there as well.
constexpr int kNewCategory = 106;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.path() + QStringLiteral("/Accounts.db");
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        if (!LGRDocumentSchema::createInSQLite3(document.database()))
            qFatal("making the benchmark database failed");
        benchdocument::Shape shape;
        shape.entries = kEntries;
        shape.accounts = kAccounts;
        benchdocument::fill(document.database(), shape);
        // Ordering by rowid makes the choice of rows the same in every run. The limit sits in a
        // subquery because SQLite accepts LIMIT directly on an UPDATE only when built with that
        // option.
        benchdocument::exec(document.database(),
            "UPDATE entries SET categoryCreator=0,categoryNumber=101 WHERE rowid IN "
            "(SELECT rowid FROM entries ORDER BY rowid LIMIT 10000)");
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Works on a copy so that the fixture's file keeps its category rows for later passes. QFile::copy
// does not overwrite, hence the removal first; callers use a path of their own and let go of the
// earlier document before reusing it.
std::unique_ptr<LGRAccountsDocument> openCopy(const QString& path)
{
    QFile::remove(path);
    if (!QFile::copy(fixture().path, path))
        qFatal("copying the benchmark database failed");
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(path);
    document->manageDatabaseIndexes(); // as every opening does
    if (!document->loadAccountsData() || document->accounts().size() != kAccounts)
        qFatal("the benchmark document could not be read");
    document->setAuthenticated(true);
    document->setOpeningState(LGROpeningState::Open);
    return document;
}

// Shared by the two drawer benchmarks. main fills it before the benchmarks run and empties it
// before returning.
std::unique_ptr<LGRAccountsDocument> drawerDocument;

// The yardstick for the drawer: the same balances recomputed and the name and balance texts
// measured, with no widget involved. An account without a currency has its balance written with
// two decimals.
void BM_ModelBalancesAndTextWidths(benchmark::State& state)
{
    LGRAccountsDocument& document = *drawerDocument;
    const QFontMetricsF metrics(LGRAccountsDocumentController::accountsListFont());
    for (auto _ : state) {
        double widths = 0;
        for (const auto& account : document.accounts()) {
            account->cacheRunningBalances();
            const double balance = account->balance();
            widths += metrics.horizontalAdvance(account->name());
            widths += metrics.horizontalAdvance(account->currency() ? account->currency()->formatter()->stringForObjectValue(balance)
                                                                    : QString::number(balance, 'f', 2));
        }
        widths += metrics.horizontalAdvance(QString::number(document.allAccountsBalance(), 'f', 2));
        // Marks the sum as used, so the compiler cannot drop the measuring that produced it.
        benchmark::DoNotOptimize(widths);
    }
}

void BM_DrawerRedrawn(benchmark::State& state)
{
    LGRAccountsDocument& document = *drawerDocument;
    LGRAccountsDocumentController controller(&document);
    controller.window()->resize(1000, 700);
    controller.window()->show();
    // The drawer is opened and its pending events handled before the loop, so the passes time
    // redrawing alone and not the opening.
    controller.toggleAccountsDrawer();
    QApplication::processEvents();
    VELMOutlineView* list = controller.controls()->accountsDrawer_Accounts_Outline();
    for (auto _ : state) {
        // The balances are recomputed inside the timed loop because the yardstick does so too;
        // without this the ratio would compare different work.
        for (const auto& account : document.accounts())
            account->cacheRunningBalances();
        controller.AccountsList_Redraw();
        list->viewport()->repaint();
    }
    controller.close();
}

// Saving uses the category up, so each pass starts from a new copy. Copying, loading and preparing
// the edits are untimed; only the save is measured.
void BM_CategoryReplacedThroughTheOptions(benchmark::State& state)
{
    const QString path = fixture().dir.path() + QStringLiteral("/Replaced.db");
    for (auto _ : state) {
        state.PauseTiming();
        auto document = openCopy(path);
        LGRDocumentEdits edits;
        edits.fill(*document);
        const auto old = edits.categoryWithIdee(LGRMakeIdee(0, kOldCategory));
        auto request = edits.replacementRequest({ old });
        if (!old || !request)
            qFatal("the replaced category is not in use");
        // One category is removed, so the request's first slot is the one to fill: category 101 is
        // replaced by 106.
        request->newCategories[0] = LGRMakeIdee(0, kNewCategory);
        edits.removeCategories({ old }, request);
        state.ResumeTiming();
        if (!LGRSaveDocumentEdits(*document, edits))
            state.SkipWithError("the save failed");
        state.PauseTiming();
        // Closed with the clock stopped, and before the next pass deletes and copies the file
        // again.
        document.reset();
        state.ResumeTiming();
    }
}

// Does the row changes in plain SQL on a raw connection, as the lower bound for the save. Each
// pass gets a new copy, since after the first UPDATE no row would match 101 any more.
void BM_BareUpdates(benchmark::State& state)
{
    const QString path = fixture().dir.path() + QStringLiteral("/Bare.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(fixture().path, path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        {
            // The same indexes the document's opening makes, so both sides find the rows alike.
            LGRAccountsDocument indexes;
            // This document exists only to make the indexes and is gone at the end of the block,
            // before the clock starts.
            indexes.setDatabasePath(path);
            indexes.manageDatabaseIndexes();
        }
        state.ResumeTiming();
        // One transaction holds all the statements, so SQLite commits once instead of after each
        // statement. That commit falls within the measured time.
        benchdocument::exec(db, "BEGIN");
        // Four tables refer to a category by its creator and number, and each gets the same UPDATE
        // with only the table name changed.
        for (const char* table : { "entries", "splitlineitems", "schedules", "schedulesplitlineitems" }) {
            const QByteArray sql = QByteArrayLiteral("UPDATE ") + table
                + " SET categoryCreator=0,categoryNumber=106 WHERE categoryCreator=0 AND categoryNumber=101";
            benchdocument::exec(db, sql.constData());
        }
        // Re-pointing the rows is not the whole job: the removal is recorded and the category's
        // own row deleted, in the same transaction.
        benchdocument::exec(db, "INSERT INTO removedcategories (creator,number,removedDate) VALUES (0,101,0)");
        benchdocument::exec(db, "DELETE FROM categories WHERE creator=0 AND number=101");
        benchdocument::exec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// The iteration counts are part of the names that main looks up, so 10 and 3 must agree with the
// suffixes there.
BENCHMARK(BM_ModelBalancesAndTextWidths)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DrawerRedrawn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CategoryReplacedThroughTheOptions)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    // The argument makes the first call to fixture, so both the fixture and the drawer's copy are
    // ready before any timing.
    drawerDocument = openCopy(fixture().dir.path() + QStringLiteral("/Drawer.db"));
    benchmark::Initialize(&argc, argv);
    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double model = reporter.times["BM_ModelBalancesAndTextWidths/iterations:10"];
    const double drawer = reporter.times["BM_DrawerRedrawn/iterations:10"];
    const double bare = reporter.times["BM_BareUpdates/iterations:3"];
    const double options = reporter.times["BM_CategoryReplacedThroughTheOptions/iterations:3"];
    if (model > 0)
        std::printf("drawer redrawn: %.2f ms, balances and text widths: %.2f ms, ratio %.2f (target 2 or less)\n",
            drawer, model, drawer / model);
    // Bare UPDATEs of 20 ms and a save of 60 ms would print a ratio of 3.00. If the bare run gave
    // no time, the line is left out rather than divided by zero.
    if (bare > 0)
        std::printf("category replaced in %d entries: %.1f ms, bare UPDATEs: %.1f ms, ratio %.2f (target 5 or less)\n",
            kReplacedEntries, options, bare, options / bare);
    // Left to static destruction, the document would outlive both the application object and the
    // fixture's temporary directory that holds its file.
    drawerDocument.reset();
    benchmark::Shutdown();
    return 0;
}
