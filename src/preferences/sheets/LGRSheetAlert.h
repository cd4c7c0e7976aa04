#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The alerts of the shell's sheets and windows ("alert_icon", the buttons from the right; a lone button answers Return,
// a Cancel button Escape, and a choice is never confirmed by Return):
// one place that runs them, so a test can answer them instead of a person.
namespace LGRSheetAlert {

struct Alert {
    QString statement;
    QString message;
    QStringList buttons;
};
using Runner = std::function<int(const Alert& alert)>;

// Runs the alert application-modally and answers the index of the pressed button.
int run(const QString& statement, const QString& message, const QStringList& buttons = {});
// Tests install their own runner; an empty one restores the real alert.
void setRunner(Runner runner);

} // namespace LGRSheetAlert
