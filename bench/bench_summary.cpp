// A summary by month and category over a document of 100,000 entries in 20 accounts (a tenth of them split in three
// lines, folders, schedules, four currencies), against SQLite's GROUP BY of the same totals over the same rows of the
// same database. Prints both times and their ratio.

#include "BenchDocument.h"
#include "BenchRatios.h"
#include "BenchSummaryDocument.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKLog.h"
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

namespace {

constexpr int kEntries = 100000;
constexpr int kAccounts = 20;

// Each amount the summary counts, by month and category: an entry's own amount, or each line of a split entry, with
// its account's currency code. Voids are not counted.
constexpr const char* kCountedAmounts
    = "SELECT e.date/100 AS month,e.categoryCreator AS cc,e.categoryNumber AS cn,e.amount AS amount,"
      "e.accountCreator AS ac,e.accountNumber AS an FROM entries e WHERE (e.entryFlags & 640)=0 "
      "UNION ALL SELECT e.date/100,s.categoryCreator,s.categoryNumber,s.amount,e.accountCreator,e.accountNumber "
      "FROM splitlineitems s JOIN entries e ON e.creator=s.entryCreator AND e.number=s.entryNumber "
      "WHERE (e.entryFlags & 640)=512";

benchdocument::Shape shape()
{
    benchdocument::Shape shape;
    shape.entries = kEntries;
    shape.accounts = kAccounts;
    return shape;
}

struct Fixture : benchdocument::SummaryDocument {
    Fixture()
        : SummaryDocument(shape())
    {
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

    // The same totals from SQLite's rows, each amount converted to the summary's currency as an amount is converted.
    std::map<std::pair<int, QString>, double> sqliteTotals()
    {
        std::map<std::pair<int, QString>, double> totals;
        const std::shared_ptr<LGRCurrency> target = summary->currency();
        QKStatement query(document.database(),
            (QByteArray("SELECT month,cc,cn,amount,a.currency FROM (") + kCountedAmounts
                + ") JOIN accounts a ON a.creator=ac AND a.number=an")
                .constData());
        while (query.step() == SQLITE_ROW) {
            const auto category
                = document.categoryWithIdee(LGRMakeIdee(int32_t(query.columnInt(1)), int32_t(query.columnInt(2))));
            const auto from = document.currencyWithCode(query.columnText(4));
            totals[{ int(query.columnInt(0)), category ? category->fullName() : QString() }] += from && target
                ? from->convertAmountToCurrency(query.columnDouble(3), *target)
                : query.columnDouble(3);
        }
        for (auto& [key, total] : totals)
            total = std::round(total * 100.0) / 100.0;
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
    const QByteArray sql = QByteArray("SELECT month,cc,cn,SUM(ROUND(amount*c.rate/?,2)) FROM (") + kCountedAmounts
        + ") JOIN accounts a ON a.creator=ac AND a.number=an JOIN currencies c ON c.code=a.currency "
          "GROUP BY month,cc,cn";
    for (auto _ : state) {
        QKStatement query(fixture->document.database(), sql.constData());
        query.bindDouble(1, fixture->summary->currency()->rate());
        double sum = 0.0;
        while (query.step() == SQLITE_ROW)
            sum += query.columnDouble(3);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SQLiteGroupByMonthAndCategory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QKLogSetSink([](const QString&) {}); // the per-account traces of loading would swamp the figures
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

    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double summaryTime = reporter.times["BM_SummaryByMonthAndCategory"];
    const double sqliteTime = reporter.times["BM_SQLiteGroupByMonthAndCategory"];
    if (summaryTime > 0 && sqliteTime > 0)
        std::printf("summary %.1f ms, SQLite GROUP BY %.1f ms, ratio %.2f\n", summaryTime, sqliteTime,
            summaryTime / sqliteTime);
    benchmark::Shutdown();
    return differences == 0 ? 0 : 1;
}
