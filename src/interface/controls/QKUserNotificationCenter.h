#pragma once

#include <QDBusConnection>
#include <QString>

// The desktop's notifications (the freedesktop notification service on the session bus): a message that reaches the
// person while the program is in the background, as the error window's text does. While the program is in front
// the window itself says it, so nothing is delivered then.
class QKUserNotificationCenter {
public:
    static QKUserNotificationCenter& defaultUserNotificationCenter();

    // Sends the notification (title and informative text, the program's name and picture) unless the program is the
    // active one. Answers whether it was sent; it does not wait for the desktop's answer.
    bool deliverNotification(const QString& title, const QString& informativeText);

    // The bus the notifications go to (the session bus unless a test gives its own).
    void setBus(const QDBusConnection& bus) { m_bus = bus; }

private:
    QKUserNotificationCenter();
    QDBusConnection m_bus;
};
