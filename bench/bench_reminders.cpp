// Reminders over 1,000 schedules in 20 accounts (a tenth split in three lines, a fifth transfers to the next account,
// monthly and weekly, starting over the last three months). First the reminder scan, each account's pending check and
// then the list of occurrences over three months ahead, against the recurring model's own next-date and occurrence
// computation for the same schedules. Then committing one due occurrence of every schedule (with the linked halves of
// the transfers) in one savepoint, against the document's bulk writers storing the same rows. Prints the times and
// their ratios.

#include "BenchRatios.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "register/schedules/LGRReminderCommit.h"
#include "register/schedules/LGRScheduledOccurrences.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Times two kinds of reminder work on one in-memory document and its database, each against a
// plainer way to the same result. The scan and the model's computation only recache dates, so they
// can repeat freely. The two write benchmarks change both the database and the objects in memory,
// so they run inside an outer transaction and call rollBack after each iteration, which gives
// every iteration the same starting state. main builds the fixture, points the global at it, and
// prints the ratios from the reported times.
constexpr int kAccounts = 20;
constexpr int kSchedules = 1000;
// Dates are plain integers of the form year, month, day, so 20240620 is 20 June 2024.
constexpr int32_t kLookAhead = 20240620; // three months after today

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document;
    QList<std::shared_ptr<LGRAccount>> accounts;
    QList<std::shared_ptr<LGRAccountSchedule>> schedules;

    Fixture()
    {
        // The clock is fixed before the document exists, so due dates come out the same whatever
        // day the benchmark runs. kLookAhead and the date in dueOccurrences are written to match
        // this day and must move with it.
        LWClock::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(12, 0), QTimeZone::systemTimeZone()));
        const QString package = dir.filePath(QStringLiteral("Reminders.lwaccounts"));
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            qFatal("no package");
        document = std::make_unique<LGRAccountsDocument>();
        if (document->readFromURL(package) != 1)
            qFatal("the package did not open");
        sqlite3* db = document->database();
        QKWithSavepoint(db, "fixture", [&] {
            // All accounts are made before any schedule, because a transfer refers to another
            // account's idee.
            for (int a = 0; a < kAccounts; ++a) {
                auto account = std::make_shared<LGRAccount>();
                account->setName(QStringLiteral("Account %1").arg(a));
                account->setIdee(document->nextIdee());
                account->setCurrency(document->currency());
                document->addAccount(account);
                account->writeToSQLite3(db);
                accounts.append(account);
            }
            // Each account gets 50 schedules. Schedule 0 starts on 1 March 2024 and is weekly;
            // schedule 1 starts on 21 December 2023, is monthly and transfers from account 1 to
            // account 2. The added days stop at 18 and 10, so the integer sums stay valid dates
            // (20240319 and 20231230 at most).
            for (int s = 0; s < kSchedules; ++s) {
                LGRAccount& account = *accounts.at(s % kAccounts);
                auto schedule = LGRAccountSchedule::schedule();
                schedule->setIdee(document->nextIdee());
                // Starts from 20 December 2023 through 20 March 2024, so each has one to fourteen due dates.
                schedule->setDate(s % 3 == 0 ? 20240301 + (s % 19) : 20231220 + (s % 11));
                schedule->setRepeatIntervalType(s % 4 == 0 ? LGRRepeatInterval::Weekly : LGRRepeatInterval::Monthly);
                schedule->setIsDebit(true);
                schedule->setAmount(-(10.0 + s % 97));
                schedule->setDescription(QStringLiteral("Schedule %1").arg(s));
                // The two cases never overlap, since a number ending in 3 leaves 3 when divided by
                // 5. That gives 100 split schedules, 200 transfers and 700 plain ones.
                if (s % 10 == 3) {
                    for (int line = 0; line < 3; ++line)
                        schedule->addSplitLineItemWithCategoryDescriptionToFromAmount(
                            LGRMakeIdee(0, 0), QStringLiteral("Line %1").arg(line), QString(), -(5.0 + line));
                    schedule->setSplit(true);
                } else if (s % 5 == 1) {
                    schedule->setIsLinked(true);
                    schedule->setLinkedAccount(accounts.at((s + 1) % kAccounts)->idee());
                }
                account.addSchedule(schedule);
                schedule->writeToSQLite3(db);
                schedules.append(schedule);
            }
            return true;
        });
        // Asks for every account's entries once here, so that a first load does not fall into a
        // measurement.
        for (const auto& account : accounts)
            account->entries();
    }
};

// Points to the fixture that is local to main. It is set before the benchmarks run and stays valid
// until they have finished.
Fixture* fixture = nullptr;

void BM_ReminderScan(benchmark::State& state)
{
    for (auto _ : state) {
        int64_t pending = 0;
        for (const auto& account : fixture->accounts) {
            // Recomputing the next dates in every iteration keeps the pending check from resting
            // on dates cached by the previous one. The model's benchmark does the same, so this
            // cost is on both sides of the ratio.
            for (const auto& schedule : account->schedules())
                schedule->recacheNextEntryDate();
            pending += account->hasPendingScheduledEntries() ? 1 : 0;
        }
        const auto occurrences = LGRScheduledOccurrences(*fixture->document, nullptr, kLookAhead);
        benchmark::DoNotOptimize(pending);
        benchmark::DoNotOptimize(occurrences.size());
    }
}
BENCHMARK(BM_ReminderScan)->Unit(benchmark::kMillisecond);

void BM_ModelNextDatesAndOccurrences(benchmark::State& state)
{
    for (auto _ : state) {
        int64_t count = 0;
        for (const auto& schedule : fixture->schedules) {
            schedule->recacheNextEntryDate();
            // Adding dates to counts gives a number without meaning; it only keeps the results in
            // use so the compiler cannot drop the work.
            count += schedule->nextEntryDate();
            count += schedule->evaluateForDateNumber(kLookAhead).size();
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ModelNextDatesAndOccurrences)->Unit(benchmark::kMillisecond);

// One due occurrence of every schedule, as the reminder list holds them.
LGRAccountEntryList dueOccurrences()
{
    LGRAccountEntryList occurrences;
    // first() needs a non-empty list, so every schedule must have a due date by 20 March 2024. The
    // fixture's latest start is 19 March.
    for (const auto& schedule : fixture->schedules)
        occurrences.append(schedule->entryForDate(schedule->evaluateForDateNumber(20240320).first()->date()));
    return occurrences;
}

// Puts memory and the database back after a measured write (the write ran inside an outer transaction).
void rollBack(const QList<std::pair<std::shared_ptr<LGRAccountSchedule>, QVariantMap>>& before)
{
    // Ends the transaction the benchmark opened with BEGIN, which undoes the rows. The steps after
    // it bring the objects in memory back in line with the database.
    QKsqlite3_exec(fixture->document->database(), "ROLLBACK");
    fixture->document->resetAllAccountsEntries();
    for (const auto& account : fixture->accounts) {
        // The reference matters: clearing a copy would leave the account's own list filled. Empty
        // is the right state to return to, as the fixture adds no entries, and the running
        // balances are then recomputed over the empty list.
        auto& entries = account->entries();
        entries.clear();
        account->cacheRunningBalances();
    }
    // A commit also changes schedules, so each one is restored from its dictionary. Otherwise the
    // next iteration would begin from schedules already moved on.
    for (const auto& [schedule, dictionary] : before)
        LGRReminderCommit::restoreSchedule(*schedule, dictionary);
}

// Taken once before the loop and used after each iteration, since rollBack returns to this same
// state.
QList<std::pair<std::shared_ptr<LGRAccountSchedule>, QVariantMap>> snapshot()
{
    QList<std::pair<std::shared_ptr<LGRAccountSchedule>, QVariantMap>> before;
    for (const auto& schedule : fixture->schedules)
        before.append({ schedule, schedule->asDictionary() });
    return before;
}

void BM_CommitOccurrences(benchmark::State& state)
{
    const auto before = snapshot();
    for (auto _ : state) {
        // Making the occurrences and opening the outer transaction stay out of the measured time.
        // Because of that transaction the commit's own savepoint does not make anything permanent,
        // and rollBack can undo it.
        state.PauseTiming();
        const LGRAccountEntryList occurrences = dueOccurrences();
        QKsqlite3_exec(fixture->document->database(), "BEGIN");
        state.ResumeTiming();
        const auto result = LGRReminderCommit::commit(*fixture->document, occurrences, occurrences);
        // Fewer entries than schedules means some occurrence was not committed. The test is a
        // lower bound because the linked halves of transfers may add to the count.
        if (!result.ok || result.entries.size() < kSchedules)
            state.SkipWithError("the commit failed");
        state.PauseTiming();
        rollBack(before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitOccurrences)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same rows by the document's bulk writers: the entries with their linked halves, the schedules and the accounts'
// post-edit data, with the entries and schedules already made in memory.
void BM_BulkWritersSameRows(benchmark::State& state)
{
    const auto before = snapshot();
    for (auto _ : state) {
        state.PauseTiming();
        const LGRAccountEntryList occurrences = dueOccurrences();
        QKsqlite3_exec(fixture->document->database(), "BEGIN");
        // This untimed commit only serves to make the entries and to update the schedules in
        // memory. The ROLLBACK removes its rows but leaves those objects, and the new BEGIN lets
        // the bulk writers store them in a database that does not hold them yet.
        const auto made = LGRReminderCommit::commit(*fixture->document, occurrences, occurrences);
        QKsqlite3_exec(fixture->document->database(), "ROLLBACK");
        QKsqlite3_exec(fixture->document->database(), "BEGIN");
        sqlite3* db = fixture->document->database();
        state.ResumeTiming();
        // The first writer that fails ends the block with false, which is reported as an error
        // below instead of giving a time for a partial write.
        const bool ok = QKWithSavepoint(db, "bulk", [&] {
            if (!fixture->document->writeEntriesToSQLite3(made.entries, db))
                return false;
            for (const auto& schedule : made.schedules)
                if (!schedule->writeToSQLite3(db))
                    return false;
            for (const auto& account : made.accounts)
                if (!account->writePostEntryEditDataToSQLite3(db))
                    return false;
            return true;
        });
        if (!ok)
            state.SkipWithError("the bulk write failed");
        state.PauseTiming();
        rollBack(before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkWritersSameRows)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QKLogSetSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    // Built after the application object and before the run, so its cost is in no benchmark.
    Fixture data;
    fixture = &data;
    std::printf("%d schedules in %d accounts, %lld occurrences through three months ahead\n", kSchedules, kAccounts,
        static_cast<long long>(LGRScheduledOccurrences(*data.document, nullptr, kLookAhead).size()));

    benchdocument::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The first two names have no suffix because those benchmarks leave the iteration count to the
    // library; the two writers carry the 8 they are registered with.
    const double scan = reporter.times["BM_ReminderScan"];
    const double model = reporter.times["BM_ModelNextDatesAndOccurrences"];
    const double commit = reporter.times["BM_CommitOccurrences/iterations:8"];
    const double bulk = reporter.times["BM_BulkWritersSameRows/iterations:8"];
    // Each pair is printed only when both of its times exist, so a filtered run shows the ratios
    // it can and never divides by zero.
    if (scan > 0 && model > 0)
        std::printf("reminder scan %.2f ms, model's own computation %.2f ms, ratio %.2f (target 1.5)\n", scan, model,
            scan / model);
    if (commit > 0 && bulk > 0)
        std::printf("commit of %d occurrences %.2f ms, bulk writers %.2f ms, ratio %.2f (target 2)\n", kSchedules,
            commit, bulk, commit / bulk);
    benchmark::Shutdown();
    // Lifts the fixed time set by the fixture, once nothing more is measured.
    LWClock::setFixedNow(std::nullopt);
    return 0;
}
