/*
 * Covers how posts reach blocks by name and sender, and what happens when registrations change
 * between, during or alongside posts. Each test but the last builds its own center, so observer
 * counts start from zero and the shared center stays untouched. The threaded tests join their
 * threads before the locals captured by the blocks go out of scope.
 */
#include "platform/LWNotificationCenter.h"

#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Just the addresses matter: they serve as two distinct sender identities.
int senderA;
int senderB;
} // namespace

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
    LWNotificationCenter center;
    QStringList calls;
    int observer = 0;
    center.addObserver(&observer, "Changed", &senderA,
        [&](const LWNotification& n) { calls << "fromA:" + n.userInfo.value("what").toString(); });
    center.addObserver(&observer, "Changed", nullptr,
        [&](const LWNotification& n) { calls << QString("anySender:%1").arg(n.sender == &senderB ? "B" : "A"); });
    // An empty name with a null sender matches every post, so this block sees "Other" as well.
    center.addObserver(&observer, QString(), nullptr, [&](const LWNotification& n) { calls << "every:" + n.name; });

    center.postNotificationName("Changed", &senderA, { { "what", "x" } });
    center.postNotificationName("Changed", &senderB);
    center.postNotificationName("Other", &senderA);
    // The first post reaches all three blocks, the second skips the one bound to senderA, and
    // "Other" reaches the last alone: 3 + 2 + 1 = 6 entries.
    EXPECT_EQ(calls,
        QStringList({ "fromA:x", "anySender:A", "every:Changed", "anySender:B", "every:Changed", "every:Other" }));
}

TEST(NotificationCenter, RemovesByTokenByObserverAndByName)
{
    LWNotificationCenter center;
    int first = 0;
    int second = 0;
    QStringList calls;
    const LWNotificationToken token
        = center.addObserver(&first, "N", nullptr, [&](const LWNotification&) { calls << "first-N"; });
    center.addObserver(&first, "M", nullptr, [&](const LWNotification&) { calls << "first-M"; });
    center.addObserver(&second, "N", &senderA, [&](const LWNotification&) { calls << "second-N-A"; });
    center.addObserver(&second, "M", nullptr, [&](const LWNotification&) { calls << "second-M"; });
    EXPECT_EQ(center.observerCount(), 4u);

    center.removeObserver(token);
    center.removeObserver(token); // a second removal is harmless
    center.removeObserver(&second, "N", &senderB); // other sender: nothing removed
    center.postNotificationName("N", &senderA);
    EXPECT_EQ(calls, QStringList { "second-N-A" });

    calls.clear();
    // Without a sender, removal by name also takes the block that was registered for senderA.
    center.removeObserver(&second, "N");
    center.removeObserver(&first);
    center.postNotificationName("N", &senderA);
    center.postNotificationName("M", &senderA);
    EXPECT_EQ(calls, QStringList { "second-M" });
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, AQObjectObserverIsForgottenWhenDestroyed)
{
    LWNotificationCenter center;
    int calls = 0;
    auto* object = new QObject;
    center.addObserver(object, "N", nullptr, [&](const LWNotification&) { ++calls; });
    center.postNotificationName("N", nullptr);
    // No removeObserver() call is made: destruction by itself must drop the registration.
    delete object;
    center.postNotificationName("N", nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, ChangesDuringDeliveryTakeEffectAtOnce)
{
    LWNotificationCenter center;
    QStringList calls;
    int a = 0, b = 0, c = 0;
    // Keeps the first block from registering c again on the second post, which would make "c"
    // appear more often later on.
    LWNotificationToken late;
    center.addObserver(&a, "N", nullptr, [&](const LWNotification&) {
        calls << "a";
        // b is registered after a and has not had its turn in this post, so the removal must still
        // stop it.
        center.removeObserver(&b);
        // Added during delivery: not part of this post.
        if (!late)
            late = center.addObserver(&c, "N", nullptr, [&](const LWNotification&) { calls << "c"; });
    });
    center.addObserver(&b, "N", nullptr, [&](const LWNotification&) { calls << "b"; });
    center.addObserver(&a, "Outer", nullptr, [&](const LWNotification&) {
        calls << "outer";
        center.postNotificationName("N", nullptr); // nested post on the same thread
    });
    center.postNotificationName("Outer", nullptr);
    EXPECT_EQ(calls, QStringList({ "outer", "a" }));
    calls.clear();
    center.postNotificationName("N", nullptr);
    EXPECT_EQ(calls, QStringList({ "a", "c" }));
}

TEST(NotificationCenter, DeliversOnThePostersThreadWhileOthersRegister)
{
    LWNotificationCenter center;
    std::atomic<int> wrongThread { 0 };
    std::atomic<int> delivered { 0 };
    std::atomic<bool> stop { false };
    const int observer = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const QThread* poster = QThread::currentThread();
                // The three posters share one observer and one name. The sender, each thread's own
                // QThread pointer, is what limits a post to the block its own thread added.
                const LWNotificationToken own
                    = center.addObserver(&observer, "Ping", poster, [&, poster](const LWNotification&) {
                          if (QThread::currentThread() != poster)
                              ++wrongThread;
                          ++delivered;
                      });
                center.postNotificationName("Ping", poster);
                // Removal has to go by token: by observer it would also take the blocks of the
                // other posters.
                center.removeObserver(own);
            }
        });
    }
    // Keeps changing the registrations for "Ping" while the posters deliver. Its blocks accept any
    // sender but count nothing.
    std::thread churn([&] {
        int other = 0;
        while (!stop) {
            const LWNotificationToken token = center.addObserver(&other, "Ping", nullptr, [](const LWNotification&) {});
            center.removeObserver(token);
        }
    });
    for (auto& thread : posters)
        thread.join();
    // Set after the posters are joined, so the churn lasts through all their posts, and before
    // churn.join(), which would otherwise never return.
    stop = true;
    churn.join();
    EXPECT_EQ(wrongThread.load(), 0);
    EXPECT_EQ(delivered.load(), 3 * 2000);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, AnObserverRemovedFromAnotherThreadDuringAPostIsNotCalled)
{
    LWNotificationCenter center;
    int first = 0, second = 0;
    std::promise<void> firstRunning;
    std::promise<void> secondRemoved;
    std::atomic<bool> secondCalled { false };
    center.addObserver(&first, "N", nullptr, [&](const LWNotification&) {
        // A promise can be set once, so this block can serve a single post.
        firstRunning.set_value();
        // Holds the post between the two blocks until the second observer has been removed.
        secondRemoved.get_future().wait();
    });
    center.addObserver(&second, "N", nullptr, [&](const LWNotification&) { secondCalled = true; });
    std::thread poster([&] { center.postNotificationName("N", nullptr); });
    // Without this wait the removal could come before the post began, and the test would prove
    // nothing about a delivery in progress.
    firstRunning.get_future().wait();
    // This must return while the post is still running: the first block waits for secondRemoved,
    // so a removal that waited for the delivery to end would deadlock.
    center.removeObserver(&second);
    secondRemoved.set_value();
    // The delivery is over once the poster is joined; reading the flag earlier could miss a late
    // call.
    poster.join();
    EXPECT_FALSE(secondCalled);
}

TEST(NotificationCenter, DefaultCenterIsOneObject)
{
    EXPECT_EQ(&LWNotificationCenter::defaultCenter(), &LWNotificationCenter::defaultCenter());
}
