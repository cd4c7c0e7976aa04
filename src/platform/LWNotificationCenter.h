#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One posted notification: its name, the object that posted it (any pointer, compared only by identity, never
// dereferenced here) and its user info.
struct LWNotification {
    QString name;
    const void* sender = nullptr;
    QVariantMap userInfo;
};

// Names a registration so that exactly it can be removed again. A default-made token names nothing.
class LWNotificationToken {
public:
    LWNotificationToken() = default;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const LWNotificationToken&, const LWNotificationToken&) = default;

private:
    friend class LWNotificationCenter;
    explicit LWNotificationToken(quint64 id)
        : id(id)
    {
    }
    quint64 id = 0;
};

// Named notifications delivered synchronously, on the poster's thread, to every observer registered for the name
// (or for every name) and for the sender (or for any sender), in the order the observers were added.
//
// Registration and removal are safe from any thread. A post delivers to the observers registered when it begins;
// an observer removed while a post is under way is not called by it afterwards (a call already running on another
// thread finishes). Handlers may post, add and remove observers themselves.
class LWNotificationCenter {
public:
    using Handler = std::function<void(const LWNotification&)>;

    LWNotificationCenter() = default;
    ~LWNotificationCenter();
    LWNotificationCenter(const LWNotificationCenter&) = delete;
    LWNotificationCenter& operator=(const LWNotificationCenter&) = delete;

    // The centre the whole program shares.
    static LWNotificationCenter& defaultCenter();

    // Registers `handler` for notifications named `name` (every name when empty) from `sender` (any sender when
    // null). `observer` identifies the registration's owner for removeObserver(observer); it may be null.
    LWNotificationToken addObserver(const void* observer, const QString& name, const void* sender, Handler handler);

    // The same for a QObject observer, whose registrations end by themselves when it is destroyed.
    LWNotificationToken addObserver(QObject* observer, const QString& name, const void* sender, Handler handler);

    // Removes one registration.
    void removeObserver(LWNotificationToken token);
    // Removes every registration of `observer`; or only those for `name` (and, when given, `sender`).
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name, const void* sender = nullptr);

    void postNotification(const LWNotification& notification);
    void postNotificationName(const QString& name, const void* sender, const QVariantMap& userInfo = QVariantMap());

    // How many registrations there are (for tests and diagnostics).
    size_t observerCount() const;

private:
    struct Registration;
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;
    quint64 lastId = 0;

    template <typename Predicate> void removeWhere(Predicate predicate);
};
