// A summary by month and category over 100,000 entries of one account, against SQLite's GROUP BY of the same
// totals over the same rows of the same database. Prints both times and their ratio.

#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSummary.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kEntries = 100000;

struct Fixture {
    QTemporaryDir dir;
    LGRAccountsDocument document;
    std::shared_ptr<LGRAccount> account;
    std::shared_ptr<LGRAccountSummary> summary;

    Fixture()
    {
        document.setDatabasePath(dir.filePath(QStringLiteral("Accounts.db")));
        sqlite3* db = document.database();
        if (!db || !LGRDocumentSchema::createInSQLite3(db))
            std::abort();
        account = std::make_shared<LGRAccount>();
        account->setName(QStringLiteral("Checking"));
        account->setIdee(document.nextID());
        account->setAccountsController(&document);
        account->setCurrency(document.currency());
        account->setEntries(LGRAccountEntryList());
        document.addAccount(account);

        QList<UIID> categories;
        for (const char* parent : { "Home", "Food", "Car", "Leisure", "Income" })
            for (const char* child : { "A", "B", "C", "D" })
                categories.append(document
                                      .addCategoryWithFullName(
                                          QStringLiteral("%1:%2").arg(QLatin1String(parent), QLatin1String(child)))
                                      ->idee());

        std::mt19937 random(20240101);
        QKsqlite3_exec(db, "BEGIN");
        QKStatement insert(db,
            "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
            "categoryCreator,categoryNumber,description,toFrom) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        LGRAccountEntryList& entries = account->entries();
        entries.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(document.nextID());
            entry->setAccount(account.get());
            const int year = 2015 + int(random() % 10);
            const int month = 1 + int(random() % 12);
            const int day = 1 + int(random() % 28);
            entry->setDate(year * 10000 + month * 100 + day);
            const double amount = (int(random() % 200000) - 150000) / 100.0;
            entry->setAmount(amount);
            if (amount < 0)
                entry->setIsDebit(true);
            else
                entry->setIsDeposit(true);
            entry->setVoid(random() % 50 == 0);
            entry->setCategory(categories.at(int(random() % categories.size())));
            entry->setDescription(QStringLiteral("Payee %1").arg(random() % 300));
            entries.append(entry);
            insert.bindInt(1, account->idee().creator);
            insert.bindInt(2, account->idee().number);
            insert.bindInt(3, entry->idee().creator);
            insert.bindInt(4, entry->idee().number);
            insert.bindInt(5, entry->date());
            insert.bindDouble(6, entry->amount());
            insert.bindInt(7, entry->entryFlags());
            insert.bindInt(8, entry->category().creator);
            insert.bindInt(9, entry->category().number);
            insert.bindText(10, entry->description());
            insert.bindText(11, entry->toFrom());
            if (!insert.stepDone())
                std::abort();
            insert.reset();
        }
        insert.finalize();
        QKsqlite3_exec(db, "COMMIT");

        summary = LGRAccountSummary::accountSummary();
        summary->setAccounts({ account.get() });
        summary->setEntries(entries);
        summary->setDateRangeStyle(0);
        summary->setSubtotalPeriodStyle(2);
        summary->setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    }

    // Month and category path to total, from the summary.
    std::map<std::pair<int, QString>, double> summaryTotals()
    {
        std::map<std::pair<int, QString>, double> totals;
        const auto data = summary->summary();
        for (const auto& period : data->subtotalPeriods())
            for (const auto& top : period->categoriesSubtotals())
                for (const auto& child : top->children())
                    totals[{ period->startDate() / 100, top->name() + ":" + child->name() }] = child->amount();
        return totals;
    }

    // The same totals from SQLite.
    std::map<std::pair<int, QString>, double> sqliteTotals()
    {
        std::map<std::pair<int, QString>, double> totals;
        QKStatement query(document.database(),
            "SELECT date/100,categoryCreator,categoryNumber,SUM(amount) FROM entries WHERE accountCreator=? AND "
            "accountNumber=? AND (entryFlags & 128)=0 GROUP BY date/100,categoryCreator,categoryNumber");
        query.bindInt(1, account->idee().creator);
        query.bindInt(2, account->idee().number);
        while (query.step() == SQLITE_ROW) {
            const auto category
                = document.categoryWithIdee(LGRMakeIdee(int32_t(query.columnInt(1)), int32_t(query.columnInt(2))));
            totals[{ int(query.columnInt(0)), category ? category->fullName() : QString() }]
                = std::round(query.columnDouble(3) * 100.0) / 100.0;
        }
        return totals;
    }
};

Fixture* fixture = nullptr;

void BM_SummaryByMonthAndCategory(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = fixture->summary->summary();
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_SummaryByMonthAndCategory)->Unit(benchmark::kMillisecond);

void BM_SQLiteGroupByMonthAndCategory(benchmark::State& state)
{
    for (auto _ : state) {
        QKStatement query(fixture->document.database(),
            "SELECT date/100,categoryCreator,categoryNumber,SUM(amount) FROM entries WHERE accountCreator=? AND "
            "accountNumber=? AND (entryFlags & 128)=0 GROUP BY date/100,categoryCreator,categoryNumber");
        query.bindInt(1, fixture->account->idee().creator);
        query.bindInt(2, fixture->account->idee().number);
        double sum = 0.0;
        while (query.step() == SQLITE_ROW)
            sum += query.columnDouble(3);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SQLiteGroupByMonthAndCategory)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of each benchmark, so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture data;
    fixture = &data;

    const auto mine = data.summaryTotals();
    const auto theirs = data.sqliteTotals();
    int differences = 0;
    for (const auto& [key, total] : theirs) {
        const auto found = mine.find(key);
        if (found == mine.end() || std::abs(found->second - total) > 0.005)
            ++differences;
    }
    std::printf("%zu month and category totals; %d differ from SQLite's\n", theirs.size(), differences);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double summaryTime = reporter.times["BM_SummaryByMonthAndCategory"];
    const double sqliteTime = reporter.times["BM_SQLiteGroupByMonthAndCategory"];
    if (summaryTime > 0 && sqliteTime > 0)
        std::printf("summary %.1f ms, SQLite GROUP BY %.1f ms, ratio %.2f\n", summaryTime, sqliteTime,
            summaryTime / sqliteTime);
    benchmark::Shutdown();
    return differences == 0 ? 0 : 1;
}
