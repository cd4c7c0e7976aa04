// Opening and saving a large document (100,000 entries in 20 accounts), each timed alone in one run, against the
// floor of what either must do: a plain copy of the database file plus a bare read of every row the opening loads.

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "foundation/QKLog.h"
#include "sync/LGRDocumentSaving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int accountCount = 20;
constexpr int entryCount = 100000;

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// The package every run starts from, made once.
struct Fixture {
    QTemporaryDir dir;
    QString package;

    Fixture()
    {
        package = dir.filePath("Large.lwaccounts");
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            qFatal("no package");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(LGRAccountsDocument::packageDatabasePath(package)).constData(), &db);
        exec(db, "BEGIN");
        sqlite3_stmt* account = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO accounts (name,creator,number,currency,modifiedDate,defaultDepositTypeCreator,"
            "defaultDepositTypeNumber,defaultDebitTypeCreator,defaultDebitTypeNumber) VALUES "
            "(?,0,?,'USD',1000,2147483647,0,2147483647,0)",
            -1, &account, nullptr);
        for (int a = 0; a < accountCount; ++a) {
            const QByteArray name = QByteArray("Account ") + QByteArray::number(a);
            sqlite3_bind_text(account, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(account, 2, 100 + a);
            sqlite3_step(account);
            sqlite3_reset(account);
        }
        sqlite3_finalize(account);
        sqlite3_stmt* entry = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
            "categoryNumber,typeCreator,typeNumber,description,scheduleCreator,scheduleNumber,linkedEntryCreator,"
            "linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,folderCreator,folderNumber,modifiedDate,"
            "userModifiedDate,checkAddressCreator,checkAddressNumber) VALUES (0,?,0,?,?,?,1,2147483647,0,2147483647,0,"
            "?,2147483647,0,2147483647,0,2147483647,0,2147483647,0,1000,1000,2147483647,0)",
            -1, &entry, nullptr);
        for (int i = 0; i < entryCount; ++i) {
            const QByteArray description = QByteArray("Entry ") + QByteArray::number(i);
            sqlite3_bind_int(entry, 1, 100 + i % accountCount);
            sqlite3_bind_int(entry, 2, 10000 + i);
            sqlite3_bind_int(entry, 3, 20200101 + (i % 28));
            sqlite3_bind_double(entry, 4, (i % 1000) - 500.25);
            sqlite3_bind_text(entry, 5, description.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(entry);
            sqlite3_reset(entry);
        }
        sqlite3_finalize(entry);
        exec(db, "END");
        sqlite3_close(db);
        openAndSaveOnce();
    }

    // A document people keep has been opened and saved by this version before: it has its identity, its automatic
    // backup of the day and this version's stamp, so the timed openings measure the everyday case and not the
    // one-off backup and first-opening work.
    void openAndSaveOnce()
    {
        LGRAccountsDocument document;
        if (document.readFromURL(package) != 1)
            qFatal("first opening failed");
        document.setOpeningState(1);
        LGRDocumentSaving saving(document);
        saving.updateLastModifiedDate();
        if (!saving.save())
            qFatal("first save failed");
        document.closeDatabase();
        QFile::remove(document.workingDatabasePath());
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Opens the fixture's document as a person would: read, loaded and marked open.
bool openDocument(LGRAccountsDocument& document)
{
    if (document.readFromURL(fixture().package) != 1)
        return false;
    document.setOpeningState(1);
    return true;
}

// What closing leaves behind is no part of the figures: the working copy goes.
void closeDocument(LGRAccountsDocument& document)
{
    document.closeDatabase();
    QFile::remove(document.workingDatabasePath());
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        LGRAccountsDocument document;
        if (!openDocument(document))
            state.SkipWithError("opening failed");
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

// Each run opens the document untimed and times the save alone. 0: saved unchanged (the working copy is copied into
// the package); 1: saved after one edit (the stamps differ, so the package and the working copy are merged).
//
// Six runs each: every opening registers a creator, and the explicit save compacts the file when the count of
// creators comes round to it (one save in six), so each figure holds exactly one such save.
void BM_Save(benchmark::State& state)
{
    const bool edit = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        LGRAccountsDocument document;
        if (!openDocument(document))
            state.SkipWithError("opening failed");
        LGRDocumentSaving saving(document);
        if (edit)
            saving.updateLastModifiedDate();
        state.ResumeTiming();
        if (!saving.save())
            state.SkipWithError("saving failed");
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

void BM_CopyAndBareRead(benchmark::State& state)
{
    const QString source = LGRAccountsDocument::packageDatabasePath(fixture().package);
    const QString copy = fixture().dir.filePath("copy.db");
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            state.SkipWithError("copy failed");
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        int64_t values = 0;
        for (const char* sql : { "SELECT * FROM categories", "SELECT * FROM currencies", "SELECT * FROM filters",
                 "SELECT * FROM summaries", "SELECT * FROM checkaddresses", "SELECT * FROM checktos",
                 "SELECT * FROM accounts", "SELECT * FROM entries", "SELECT * FROM splitlineitems",
                 "SELECT * FROM general", "SELECT * FROM accountpreferences" }) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
                continue;
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    values += sqlite3_column_bytes(statement, c);
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(values);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_CopyAndBareRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the runs as usual and then opening and each save against the floor, in the order the issue asks them.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            milliseconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto floor = milliseconds.find("BM_CopyAndBareRead");
        if (floor == milliseconds.end())
            return;
        std::printf("\nOpening and saving %d entries in %d accounts, against a copy of the database file plus a bare "
                    "read of the tables opening loads (%.1f ms):\n",
            entryCount, accountCount, floor->second);
        const std::pair<const char*, const char*> figures[] = {
            { "BM_Open", "open" },
            { "BM_Save/0", "save unchanged (copy)" },
            { "BM_Save/1", "save after one edit (merge)" },
        };
        for (const auto& [name, label] : figures) {
            const auto figure = milliseconds.find(name);
            if (figure != milliseconds.end())
                std::printf("  %-30s %10.1f ms   %5.2fx\n", label, figure->second, figure->second / floor->second);
        }
    }

private:
    std::map<std::string, double> milliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QKLogSetSink([](const QString&) {}); // the per-step traces would swamp the figures
    LGRAccountsDocumentServices::shared().installationUniqueID = [] { return QStringLiteral("benchmark"); };
    fixture(); // made before any run is timed
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
