#pragma once

// Making the application active or inactive as the window system reports it, for the tests of what is drawn
// differently while the program is in the background. Tests that include this link Qt6::GuiPrivate.

#include <QGuiApplication>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

namespace lwtest {

// Reports the application active or inactive and waits (bounded) until it is; false when it still is not.
inline bool setApplicationActive(bool active)
{
    QWindowSystemInterface::handleApplicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    return QTest::qWaitFor(
        [&] { return (QGuiApplication::applicationState() == Qt::ApplicationActive) == active; }, 2000);
}

} // namespace lwtest
