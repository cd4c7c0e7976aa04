// Syncing two copies of a document of 100,000 entries (a tenth split in three lines, folders, schedules, four
// currencies), each of which changed 1,000 entries and added 500 since they parted, between two processes on
// loopback: against the merge engine on the same files plus one copy of each file. And the memory the sending
// computer needs to send a 200 MB document.

#include "BenchCopies.h"
#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "sync/LGRDatabaseMergeEngine.h"
#include "sync/LGRSyncDataSteps.h"
#include "sync/tools/LGRSyncPeerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kEntries = 100000;
constexpr int kAccounts = 20;
constexpr int kChanged = 1000;
constexpr int kAdded = 500;

bool waitFor(const std::function<bool()>& condition, int milliseconds = 600000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

void copy(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

struct SyncRun {
    LGRSyncPeerProcess listener { QStringLiteral(LW_SYNC_PEER_PATH) };
    LGRSyncPeerProcess initiator { QStringLiteral(LW_SYNC_PEER_PATH) };
    double seconds = 0;
    bool ok = false;

    // Both helpers open their documents first (not measured); the time runs from the initiator's connecting until
    // both computers are done with the exchange, before each reloads its document.
    SyncRun(const QString& here, const QString& there)
    {
        listener.start({ "--document", there, "--listen", "--timeout", "600000" });
        if (!waitFor([&] { return !listener.value("passcode").isEmpty() || listener.finished(); }))
            return;
        initiator.start({ "--document", here, "--connect", "127.0.0.1:" + listener.value("port"), "--passcode",
            listener.value("passcode"), "--timeout", "600000", "--wait" });
        if (!waitFor([&] { return initiator.lines.contains("ready") || initiator.finished(); }))
            return;
        QElapsedTimer timer;
        timer.start();
        initiator.process.write("go\n");
        waitFor([&] {
            return (listener.lines.contains("synced") || listener.finished())
                && (initiator.lines.contains("synced") || initiator.finished());
        });
        seconds = timer.nsecsElapsed() / 1e9;
        waitFor([&] { return listener.finished() && initiator.finished(); });
        ok = listener.lines.contains("finished ok") && initiator.lines.contains("finished ok");
    }
};

// The floor: one copy of each file and the engine's merge of them, in seconds; negative when the merge failed.
double floorSeconds(const QTemporaryDir& dir, const QString& templateA, const QString& templateB)
{
    QElapsedTimer floor;
    floor.start();
    copy(templateA, dir.filePath("floor-a.db"));
    copy(templateB, dir.filePath("floor-b.db"));
    QKErrors::removeAllErrors();
    if (LGRDatabaseMergeEngine::syncDatabaseAtPathWithDatabaseAtPathOptions(
            dir.filePath("floor-a.db"), dir.filePath("floor-b.db"))
        != LGRMergeResult::Completed) {
        for (const auto& error : QKErrors::actualErrors())
            std::printf("%s: %s\n", qPrintable(error->name()), qPrintable(error->details()));
        return -1;
    }
    return floor.nsecsElapsed() / 1e9;
}

// Two copies of the document edited apart; each round times the floor and puts fresh copies at here and there.
struct EditedApartCopies {
    QTemporaryDir dir;
    const QString templateA = dir.filePath("a.db"), templateB = dir.filePath("b.db");
    const QString here = dir.filePath("here.db"), there = dir.filePath("there.db");
    double floorTotal = 0;

    EditedApartCopies()
    {
        benchdocument::makeCopiesEditedApart(templateA, templateB, kEntries, kAccounts, kChanged, kAdded);
    }
    // False when the floor's merge failed.
    bool nextRound()
    {
        const double floor = floorSeconds(dir, templateA, templateB);
        if (floor < 0)
            return false;
        floorTotal += floor;
        copy(templateA, here);
        copy(templateB, there);
        return true;
    }
};

void BM_SyncTwoChangedCopiesOverLoopback(benchmark::State& state)
{
    EditedApartCopies copies;
    double syncSeconds = 0;
    for (auto _ : state) {
        if (!copies.nextRound()) {
            state.SkipWithError("merge failed");
            break;
        }
        const SyncRun run(copies.here, copies.there);
        if (!run.ok) {
            std::printf("%s\n--\n%s\n", qPrintable(run.listener.lines.join('\n')),
                qPrintable(run.initiator.lines.join('\n')));
            state.SkipWithError("sync failed");
            break;
        }
        syncSeconds += run.seconds;
        state.SetIterationTime(run.seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sync_ms"] = syncSeconds / n * 1000;
    state.counters["floor_ms"] = copies.floorTotal / n * 1000;
    state.counters["ratio"] = syncSeconds / copies.floorTotal;
    std::printf("sync over loopback %.1f ms, merge engine plus one copy of each file %.1f ms, ratio %.2f (target: at "
                "most 2)\n",
        syncSeconds / n * 1000, copies.floorTotal / n * 1000, syncSeconds / copies.floorTotal);
}
BENCHMARK(BM_SyncTwoChangedCopiesOverLoopback)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();

// The initiating computer's data step alone (merge, the peer's copy, the working copy replaced), in this process,
// against the same floor: what the sync adds on top of moving the files.
void BM_InitiatorDataStep(benchmark::State& state)
{
    EditedApartCopies copies;
    double stepSeconds = 0;
    for (auto _ : state) {
        if (!copies.nextRound()) {
            state.SkipWithError("merge failed");
            break;
        }
        QKErrors::removeAllErrors();
        QElapsedTimer step;
        step.start();
        const QString peer = LGRSyncDataSteps::processActualData(copies.here, copies.there, copies.dir.path());
        const double seconds = step.nsecsElapsed() / 1e9;
        if (peer.isEmpty()) {
            state.SkipWithError("data step failed");
            break;
        }
        QFile::remove(peer);
        stepSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    std::printf("the initiator's data step %.1f ms, merge engine plus one copy of each file %.1f ms, ratio %.2f\n",
        stepSeconds / n * 1000, copies.floorTotal / n * 1000, stepSeconds / copies.floorTotal);
}
BENCHMARK(BM_InitiatorDataStep)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SenderMemorySending200MB(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.db"), large = dir.filePath("large.db");
    LGRDocumentSchema::createDatabaseAtPath(small);
    benchdocument::fillCopyEditedApart(small, false, 2000, 4, 100, 50);
    copy(small, large);
    {
        // 200 MB of other data in the sending computer's file: the document is sent whole.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(large).constData(), &db);
        benchdocument::exec(db, "CREATE TABLE ballast (b BLOB)");
        benchdocument::exec(db, "BEGIN");
        for (int i = 0; i < 200; ++i)
            benchdocument::exec(db, "INSERT INTO ballast VALUES (randomblob(1048576))");
        benchdocument::exec(db, "END");
        sqlite3_close(db);
    }
    const double fileMB = double(QFile(large).size()) / 1e6;
    double before = 0, after = 0;
    for (auto _ : state) {
        const QString here = dir.filePath("here.db"), there = dir.filePath("there.db");
        copy(small, here);
        copy(large, there);
        SyncRun run(here, there);
        if (!run.ok)
            state.SkipWithError("sync failed");
        for (const QString& line : run.listener.lines) {
            if (line.startsWith("peak-kb ")) {
                before = line.mid(8).toDouble() / 1024; // the first: ready, before the exchange
                break;
            }
        }
        after = run.listener.value("peak-kb").toDouble() / 1024;
    }
    state.counters["file_MB"] = fileMB;
    state.counters["peak_before_MiB"] = before;
    state.counters["peak_after_MiB"] = after;
    std::printf("sending a %.0f MB document: the sender's peak memory %.1f MiB before, %.1f MiB after (%.1f MiB for "
                "the exchange)\n",
        fileMB, before, after, after - before);
}
BENCHMARK(BM_SenderMemorySending200MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchdocument::runMergeBenchmarks(argc, argv); }
