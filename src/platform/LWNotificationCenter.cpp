/*
 * Keeps a list of registrations in the order they were added and calls the matching handlers
 * directly from the posting call. The mutex guards the list but is not held while handlers run: a
 * post first copies the matching entries, then calls them one by one. Removal takes entries off
 * the list and clears their active flag, which is how a post already under way learns of it.
 * Shared ownership keeps an entry alive while such a post still holds it.
 */
#include "platform/LWNotificationCenter.h"

#include <atomic>

struct LWNotificationCenter::Registration {
    quint64 id = 0;
    const void* observer = nullptr;
    QString name;
    const void* sender = nullptr;
    Handler handler;
    // Cleared on removal; a post under way checks it before each call.
    std::atomic<bool> active { true };
    // Set only for QObject observers. For others it stays empty, and disconnecting it has no
    // effect.
    QMetaObject::Connection destroyedConnection;
};

// Also cuts the connections to observers that are still alive; their lambdas hold this centre's
// address and would otherwise run after it is gone.
LWNotificationCenter::~LWNotificationCenter()
{
    removeWhere([](const Registration&) { return true; });
}

LWNotificationCenter& LWNotificationCenter::defaultCenter()
{
    static LWNotificationCenter center;
    return center;
}

// The handler must not be empty, because a post calls it unchecked.
LWNotificationToken LWNotificationCenter::addObserver(
    const void* observer, const QString& name, const void* sender, Handler handler)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    registration->sender = sender;
    registration->handler = std::move(handler);
    std::lock_guard lock(mutex);
    // Counting starts at 1, so 0 remains the token that names nothing.
    registration->id = ++lastId;
    registrations.push_back(registration);
    return LWNotificationToken(registration->id);
}

LWNotificationToken LWNotificationCenter::addObserver(
    QObject* observer, const QString& name, const void* sender, Handler handler)
{
    // The cast selects the other overload; without it this function would call itself.
    const LWNotificationToken token = addObserver(static_cast<const void*>(observer), name, sender, std::move(handler));
    if (observer) {
        // Direct connection: the registration must be gone before the object is, whichever thread destroys it.
        const QMetaObject::Connection connection = QObject::connect(
            observer, &QObject::destroyed, observer, [this, token] { removeObserver(token); }, Qt::DirectConnection);
        std::lock_guard lock(mutex);
        for (const auto& registration : registrations) {
            if (registration->id == token.id)
                registration->destroyedConnection = connection;
        }
    }
    return token;
}

// Closes the gaps in place and keeps the order, on which delivery depends: removing B from A, B, C
// moves C to the second place and erases the third.
template <typename Predicate> void LWNotificationCenter::removeWhere(Predicate predicate)
{
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(mutex);
        auto keep = registrations.begin();
        for (auto it = registrations.begin(); it != registrations.end(); ++it) {
            if (predicate(**it)) {
                (*it)->active = false;
                removed.push_back(std::move(*it));
            } else {
                if (keep != it)
                    *keep = std::move(*it);
                ++keep;
            }
        }
        registrations.erase(keep, registrations.end());
    }
    // Handlers (and what they captured) are released outside the lock, so their destructors may use the centre.
    for (const auto& registration : removed)
        QObject::disconnect(registration->destroyedConnection);
    // A handler that a running post still holds is released only when that post ends.
    removed.clear();
}

void LWNotificationCenter::removeObserver(LWNotificationToken token)
{
    if (!token)
        return;
    removeWhere([&](const Registration& r) { return r.id == token.id; });
}

void LWNotificationCenter::removeObserver(const void* observer)
{
    if (!observer)
        return;
    removeWhere([&](const Registration& r) { return r.observer == observer; });
}

void LWNotificationCenter::removeObserver(const void* observer, const QString& name, const void* sender)
{
    if (!observer)
        return;
    // A given name or sender must match exactly: a registration for every name or any sender is
    // not removed by naming a particular one.
    removeWhere([&](const Registration& r) {
        return r.observer == observer && (name.isEmpty() || r.name == name) && (!sender || r.sender == sender);
    });
}

void LWNotificationCenter::postNotification(const LWNotification& notification)
{
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard lock(mutex);
        for (const auto& registration : registrations) {
            // A notification posted with a null sender reaches only registrations made for any
            // sender.
            if ((registration->name.isEmpty() || registration->name == notification.name)
                && (!registration->sender || registration->sender == notification.sender))
                targets.push_back(registration);
        }
    }
    for (const auto& registration : targets) {
        // Checked just before each call, since an earlier handler may have removed this one. An
        // exception from a handler leaves the remaining ones uncalled.
        if (registration->active)
            registration->handler(notification);
    }
}

void LWNotificationCenter::postNotificationName(const QString& name, const void* sender, const QVariantMap& userInfo)
{
    postNotification(LWNotification { name, sender, userInfo });
}

size_t LWNotificationCenter::observerCount() const
{
    std::lock_guard lock(mutex);
    return registrations.size();
}
