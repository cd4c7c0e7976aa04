/*
 * Sends desktop notifications as one-way D-Bus calls through a single shared object, which starts
 * on the session bus.
 */
#include "interface/controls/QKUserNotificationCenter.h"

#include "platform/LWBundle.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

QKUserNotificationCenter::QKUserNotificationCenter()
    : m_bus(QDBusConnection::sessionBus())
{
}

QKUserNotificationCenter& QKUserNotificationCenter::defaultUserNotificationCenter()
{
    static QKUserNotificationCenter center;
    return center;
}

bool QKUserNotificationCenter::deliverNotification(const QString& title, const QString& informativeText)
{
    // Both refusals come before a message is built, so false covers an active program as well as a
    // missing bus.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive || !m_bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    // The desktop shows the program's icon by the name it is installed under.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), LWBundle::bundleIdentifier());
    // The order and D-Bus types are fixed by the service: uint 0 replaces no earlier notification,
    // the empty list offers no actions and -1 leaves the timeout to the desktop.
    notify << LWBundle::bundleName() << uint(0) << LWBundle::bundleIdentifier() << title << informativeText
           << QStringList() << hints << int(-1);
    return m_bus.send(notify);
}
