#pragma once

#include "interface/views/QKAlert.h"

#include <QApplication>
#include <QTimer>

namespace reportstest {

// One look for an alert on screen; clicks its one button, or looks again 10 ms later, for at most `left` more tries.
inline void answerAlertWithin(int left)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            if (auto* button = window->findChild<QKAlertButton*>()) {
                button->click();
                return;
            }
    if (left > 0)
        QTimer::singleShot(10, [left] { answerAlertWithin(left - 1); });
}

// Answers the next alert with its one button as soon as it is on screen (alerts run their own event loop), trying
// for up to ten seconds.
inline void answerNextAlert()
{
    QTimer::singleShot(10, [] { answerAlertWithin(1000); });
}

} // namespace reportstest
