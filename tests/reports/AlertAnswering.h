#pragma once

#include "interface/views/QKAlert.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace reportstest {

// Answers the next alert with its one button as soon as it is on screen (alerts run their own event loop).
inline void answerNextAlert()
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [attempt] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                if (auto* button = window->findChild<QKAlertButton*>()) {
                    button->click();
                    return;
                }
        QTimer::singleShot(10, *attempt);
    };
    QTimer::singleShot(10, *attempt);
}

} // namespace reportstest
