#include "platform/LWDelayedCalls.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <map>
#include <mutex>

namespace LWDelayedCalls {

namespace {

// Each queued call has a serial number; a timer only runs its function while the registry still holds that serial
// for its key, so a cancelled or replaced call cannot run even when its timer fires before it is deleted.
struct Pending {
    quint64 serial = 0;
    QThread* thread = nullptr;
    QPointer<QTimer> timer;
};

using Key = std::pair<const QObject*, QString>;

std::mutex registryMutex;
std::map<Key, Pending> registry;
quint64 lastSerial = 0;

QObject* resolved(QObject* context)
{
    return context ? context : QCoreApplication::instance();
}

// Drops a timer whose call was cancelled. Only the timer's own thread may touch it; other threads leave it to find
// out by itself when it fires.
void discard(const Pending& pending)
{
    if (pending.thread == QThread::currentThread() && pending.timer) {
        pending.timer->stop();
        pending.timer->deleteLater();
    }
}

void fire(const Key& key, quint64 serial, QTimer* timer, const std::function<void()>& function)
{
    bool current = false;
    {
        std::lock_guard lock(registryMutex);
        auto it = registry.find(key);
        if (it != registry.end() && it->second.serial == serial) {
            registry.erase(it);
            current = true;
        }
    }
    timer->deleteLater();
    if (current)
        function();
}

void arm(QObject* context, const QString& key, int delayMs, quint64 serial, const std::function<void()>& function)
{
    const Key registryKey(context, key);
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(delayMs < 50 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, timer,
        [registryKey, serial, timer, function] { fire(registryKey, serial, timer, function); });
    // A context that goes away takes its timers with it; its calls are then no longer pending.
    QObject::connect(timer, &QObject::destroyed, [registryKey, serial] {
        std::lock_guard lock(registryMutex);
        auto it = registry.find(registryKey);
        if (it != registry.end() && it->second.serial == serial)
            registry.erase(it);
    });
    bool stillWanted = false;
    {
        std::lock_guard lock(registryMutex);
        auto it = registry.find(registryKey);
        if (it != registry.end() && it->second.serial == serial) {
            it->second.timer = timer;
            stillWanted = true;
        }
    }
    if (!stillWanted) {
        // Cancelled between perform() and arming on this thread.
        delete timer;
        return;
    }
    timer->start(delayMs);
}

} // namespace

void perform(const QString& key, int delayMs, std::function<void()> function, QObject* context)
{
    context = resolved(context);
    if (!context || !function)
        return;
    delayMs = qMax(0, delayMs);
    quint64 serial = 0;
    Pending replaced;
    {
        std::lock_guard lock(registryMutex);
        serial = ++lastSerial;
        Pending& pending = registry[Key(context, key)];
        replaced = pending;
        pending = Pending { serial, context->thread(), nullptr };
    }
    discard(replaced);
    if (context->thread() == QThread::currentThread()) {
        arm(context, key, delayMs, serial, function);
    } else {
        QMetaObject::invokeMethod(
            context, [context, key, delayMs, serial, function] { arm(context, key, delayMs, serial, function); },
            Qt::QueuedConnection);
    }
}

void cancel(const QString& key, QObject* context)
{
    std::vector<Pending> cancelled;
    {
        std::lock_guard lock(registryMutex);
        for (auto it = registry.begin(); it != registry.end();) {
            if (it->first.second == key && (!context || it->first.first == context)) {
                cancelled.push_back(it->second);
                it = registry.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Pending& pending : cancelled)
        discard(pending);
}

void cancelAll(QObject* context)
{
    if (!context)
        return;
    std::vector<Pending> cancelled;
    {
        std::lock_guard lock(registryMutex);
        for (auto it = registry.begin(); it != registry.end();) {
            if (it->first.first == context) {
                cancelled.push_back(it->second);
                it = registry.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Pending& pending : cancelled)
        discard(pending);
}

bool isPending(const QString& key, QObject* context)
{
    context = resolved(context);
    std::lock_guard lock(registryMutex);
    return registry.find(Key(context, key)) != registry.end();
}

} // namespace LWDelayedCalls
