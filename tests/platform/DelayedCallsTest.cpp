/*
 * Exercises calls queued under a key and a context object, with the test's own thread pumping the
 * event loop so that due calls can run. The queued lambdas write to the test's locals by
 * reference, so a test has to see its calls run, cancelled or dropped before it returns. Where a
 * call must not run, the test keeps pumping well past its delay, since looking too early would
 * pass without proving anything.
 */
#include "platform/LWDelayedCalls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // timeout.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Pumps events for the full time with no early exit, which is what showing that a call does not
// run requires.
void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST(DelayedCalls, ASecondCallOfTheSameKeyAndContextReplacesTheFirst)
{
    QObject window1, window2;
    QStringList ran;
    LWDelayedCalls::perform(
        "save", 10, [&] { ran << "first"; }, &window1);
    LWDelayedCalls::perform(
        "save", 10, [&] { ran << "second"; }, &window1);
    LWDelayedCalls::perform(
        "save", 10, [&] { ran << "other window"; }, &window2);
    LWDelayedCalls::perform(
        "sync", 10, [&] { ran << "other key"; }, &window1);
    EXPECT_TRUE(LWDelayedCalls::isPending("save", &window1));
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 3; }));
    // A first call that had not been replaced would be due by now; the extra 30 ms lets it add a
    // fourth entry before the comparison.
    spinFor(30);
    // The calls share one delay, so their order is not under test.
    ran.sort();
    EXPECT_EQ(ran, QStringList({ "other key", "other window", "second" }));
    EXPECT_FALSE(LWDelayedCalls::isPending("save", &window1));
}

TEST(DelayedCalls, CancelledCallsNeverRun)
{
    QObject window1, window2;
    QStringList ran;
    LWDelayedCalls::perform(
        "a", 5, [&] { ran << "a1"; }, &window1);
    LWDelayedCalls::perform(
        "a", 5, [&] { ran << "a2"; }, &window2);
    LWDelayedCalls::perform(
        "b", 5, [&] { ran << "b1"; }, &window1);
    LWDelayedCalls::perform(
        "c", 5, [&] { ran << "c2"; }, &window2);
    // Takes a2 alone; cancelAll() then takes a1 and b1, which leaves c2 of these four.
    LWDelayedCalls::cancel("a", &window2);
    LWDelayedCalls::cancelAll(&window1);
    LWDelayedCalls::perform("z", 5, [&] { ran << "z"; });
    LWDelayedCalls::cancel("z"); // any context
    EXPECT_FALSE(LWDelayedCalls::isPending("a", &window1));
    EXPECT_TRUE(LWDelayedCalls::isPending("c", &window2));
    // The cancelled calls were due as early as the one left.
    ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
    spinFor(30);
    EXPECT_EQ(ran, QStringList { "c2" });
}

TEST(DelayedCalls, ACallDiesWithItsContext)
{
    bool ran = false;
    auto* context = new QObject;
    LWDelayedCalls::perform(
        "k", 5, [&] { ran = true; }, context);
    // The loop has not been pumped since the call was queued, so the context is gone before the
    // call can come due.
    delete context;
    spinFor(40);
    EXPECT_FALSE(ran);
    // A new object may reuse the address; it starts with nothing pending.
    QObject fresh;
    EXPECT_FALSE(LWDelayedCalls::isPending("k", &fresh));
}

TEST(DelayedCalls, RunInsideANestedEventLoopAsInAModalDialog)
{
    QObject owner;
    QEventLoop modal;
    int ticks = 0;
    // A call that re-queues itself under its own key, as the alert count-down does.
    std::function<void()> tick = [&] {
        // Ticks 1 and 2 queue the next call from inside the running one; tick 3 quits the loop, so
        // exec() returns 0.
        if (++ticks == 3)
            modal.quit();
        else
            LWDelayedCalls::perform("countdown", 5, tick, &owner);
    };
    LWDelayedCalls::perform("countdown", 5, tick, &owner);
    // If the chain of ticks breaks, this ends the loop with 1 after five seconds instead of
    // letting the test hang.
    QTimer::singleShot(5000, &modal, [&] { modal.exit(1); });
    EXPECT_EQ(modal.exec(), 0);
    EXPECT_EQ(ticks, 3);
}

TEST(DelayedCalls, ACallQueuedFromAWorkerRunsOnTheContextsThread)
{
    QObject owner;
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        LWDelayedCalls::perform(
            "handBack", 0, [&] { ranOn = QThread::currentThread(); }, &owner);
    });
    // The worker is finished before any events are pumped here, so the call outlives the thread
    // that queued it.
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, owner.thread());

    // Cancelled from the worker before the main thread got to it: never runs.
    bool ran = false;
    std::thread canceller([&] {
        LWDelayedCalls::perform(
            "late", 20, [&] { ran = true; }, &owner);
        LWDelayedCalls::cancel("late", &owner);
    });
    canceller.join();
    spinFor(60);
    EXPECT_FALSE(ran);
}
