// Writes that name one entry at a time, in a document of 100,000 entries in 20 accounts (a tenth split in three
// lines, folders, schedules, several currencies), each against the same number of bare UPDATEs by rowid on the same
// working copy in the same run:
//   - marking 1,000 entries of an account resolved (as the reconcile list does) and reconciling them: 2,000 rows;
//   - editing one entry's amount (the entry written whole, as its sheet does): 1 row.
// Each is also taken on a working copy without the identity indexes, as every document was before them: that is the
// figure before the indexes, measured beside the figure after.

#include "BenchKeptPackage.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKLog.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int entryCount = 100000;
constexpr int accountCount = 20;
constexpr int marked = 1000;

benchdocument::KeptPackageFixture& fixture()
{
    static benchdocument::KeptPackageFixture instance(entryCount, accountCount);
    return instance;
}

void exec(sqlite3* db, const QByteArray& sql)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
}

// The document opened as a person opens it; with indexes false, its working copy then loses the identity indexes.
LGRAccountsDocument& document(bool indexes)
{
    static std::map<bool, std::unique_ptr<LGRAccountsDocument>> documents;
    std::unique_ptr<LGRAccountsDocument>& document = documents[indexes];
    if (!document) {
        document = std::make_unique<LGRAccountsDocument>();
        if (document->readFromURL(fixture().package) != 1)
            qFatal("opening failed");
        document->setOpeningState(LGROpeningState::Open);
        document->setAuthenticated(true);
        if (!indexes)
            for (const LGRDocumentSchemaIndex& index : LGRDocumentSchema::indexes())
                if (index.table == "entries" || index.table == "splitlineitems")
                    exec(document->database(), "DROP INDEX " + index.name.toUtf8());
    }
    return *document;
}

int64_t rowidOf(sqlite3* db, const LGRAccountEntry& entry)
{
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM entries WHERE creator=? AND number=?", -1, &select, nullptr);
    sqlite3_bind_int64(select, 1, entry.idee().creator);
    sqlite3_bind_int64(select, 2, entry.idee().number);
    const int64_t rowid = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int64(select, 0) : -1;
    sqlite3_finalize(select);
    if (rowid < 0)
        qFatal("an entry without a row");
    return rowid;
}

// Each run takes the next account: its entries are made neither resolved nor reconciled (untimed), then 1,000 of
// them are marked resolved and the account is reconciled.
void BM_MarkResolvedAndReconcile(benchmark::State& state)
{
    LGRAccountsDocument& doc = document(state.range(0) == 1);
    sqlite3* db = doc.database();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<LGRAccount> account = doc.accounts().at(run++ % doc.accounts().size());
        const LGRAccountEntryList all = account->allEntries();
        for (const auto& entry : all) {
            entry->setCleared(false);
            entry->setReconciled(false);
        }
        exec(db,
            QStringLiteral(
                "UPDATE entries SET entryFlags=entryFlags & ~%1 WHERE accountCreator=%2 AND accountNumber=%3")
                .arg(LGREntryFlags::Cleared | LGREntryFlags::Reconciled)
                .arg(account->idee().creator)
                .arg(account->idee().number)
                .toUtf8());
        const LGRAccountEntryList chosen = all.mid(0, marked);
        state.ResumeTiming();

        const double now = LWClock::timeIntervalSinceReferenceDate();
        for (const auto& entry : chosen) {
            entry->setCleared(true);
            entry->setModifiedDates(now);
        }
        if (!doc.updateEntriesSQLite3(chosen, db) || !account->setReconciled(true))
            state.SkipWithError("writing failed");
    }
    state.SetItemsProcessed(state.iterations() * 2 * marked);
}

// The floor: as many bare UPDATEs by rowid, in two transactions like the two writes above.
void BM_BareUpdatesByRowid(benchmark::State& state)
{
    LGRAccountsDocument& doc = document(true);
    sqlite3* db = doc.database();
    const LGRAccountEntryList entries = doc.accounts().first()->allEntries().mid(0, marked);
    std::vector<int64_t> rowids;
    for (const auto& entry : entries)
        rowids.push_back(rowidOf(db, *entry));
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE entries SET entryFlags=?,modifiedDate=? WHERE rowid=?", -1, &update, nullptr);
    for (auto _ : state) {
        const double now = LWClock::timeIntervalSinceReferenceDate();
        for (int pass = 0; pass < 2; ++pass) {
            exec(db, "BEGIN");
            for (size_t i = 0; i < rowids.size(); ++i) {
                sqlite3_bind_int64(update, 1, entries.at(qsizetype(i))->entryFlags());
                sqlite3_bind_double(update, 2, now);
                sqlite3_bind_int64(update, 3, rowids[i]);
                if (sqlite3_step(update) != SQLITE_DONE)
                    state.SkipWithError("updating failed");
                sqlite3_reset(update);
            }
            exec(db, "COMMIT");
        }
    }
    sqlite3_finalize(update);
    state.SetItemsProcessed(state.iterations() * 2 * marked);
}

// The unsplit entries of the document, in a fixed order.
LGRAccountEntryList unsplitEntries(LGRAccountsDocument& doc)
{
    LGRAccountEntryList unsplit;
    for (const auto& account : doc.accounts())
        for (const auto& entry : account->allEntries())
            if (!entry->isSplit())
                unsplit.append(entry);
    return unsplit;
}

// One entry's amount changed and the entry written, as its sheet writes it; each run takes another unsplit entry.
void BM_EditOneAmount(benchmark::State& state)
{
    LGRAccountsDocument& doc = document(state.range(0) == 1);
    sqlite3* db = doc.database();
    const LGRAccountEntryList entries = unsplitEntries(doc);
    qsizetype next = 0;
    for (auto _ : state) {
        const std::shared_ptr<LGRAccountEntry> entry = entries.at(next++ % entries.size());
        entry->setAmount(entry->amount() - 0.01);
        entry->setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
        if (!entry->writeToSQLite3(db))
            state.SkipWithError("writing failed");
    }
}

void BM_BareUpdateByRowid(benchmark::State& state)
{
    LGRAccountsDocument& doc = document(true);
    sqlite3* db = doc.database();
    const LGRAccountEntryList entries = unsplitEntries(doc);
    std::vector<int64_t> rowids;
    for (const auto& entry : entries)
        rowids.push_back(rowidOf(db, *entry));
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE entries SET amount=amount-0.01 WHERE rowid=?", -1, &update, nullptr);
    size_t next = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(update, 1, rowids[next++ % rowids.size()]);
        if (sqlite3_step(update) != SQLITE_DONE)
            state.SkipWithError("updating failed");
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
}

BENCHMARK(BM_BareUpdatesByRowid)->Iterations(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarkResolvedAndReconcile)->Arg(1)->Iterations(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarkResolvedAndReconcile)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareUpdateByRowid)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EditOneAmount)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EditOneAmount)->Arg(0)->Iterations(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto figure = [this](const std::string& name) {
            const auto found = times.find(name);
            return found == times.end() ? 0.0 : found->second;
        };
        std::printf("\nOne-entry writes in %d entries (%d accounts), against bare UPDATEs by rowid (target at most "
                    "2x):\n",
            entryCount, accountCount);
        const double bareMany = figure("BM_BareUpdatesByRowid");
        const double bareOne = figure("BM_BareUpdateByRowid");
        const struct {
            const char* label;
            const char* name;
            double floor;
            const char* unit;
        } rows[] = {
            { "mark 1,000 resolved + reconcile", "BM_MarkResolvedAndReconcile/1", bareMany, "ms" },
            { "  the same without the indexes", "BM_MarkResolvedAndReconcile/0", bareMany, "ms" },
            { "edit one entry's amount", "BM_EditOneAmount/1", bareOne, "us" },
            { "  the same without the indexes", "BM_EditOneAmount/0", bareOne, "us" },
        };
        for (const auto& row : rows) {
            const double time = figure(row.name);
            if (time > 0 && row.floor > 0)
                std::printf("  %-34s %10.2f %s   floor %8.2f %s   %7.2fx\n", row.label, time, row.unit, row.floor,
                    row.unit, time / row.floor);
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QKLogSetSink([](const QString&) {});
    document(true);
    document(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
