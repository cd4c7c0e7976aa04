#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QBoxLayout;
class QKSegmentedControl;
class QWidget;

// Runs a write inside the error scope "savingDatabase"; when it fails, the errors it collected are shown over the
// window. Answers the write's answer.
bool LGRRunShowingErrors(QWidget* window, const std::function<bool()>& write);

// The colour of an amount by its sign, from the preferences' debits and deposits colours (with the given alpha).
QColor LGRAmountColour(bool debit, float alpha = 1.0f);

// The save/sync gate's agent name for an operation of the register window (empty unless the logging mode is All).
QString LGRRegisterAgent(const char* selector);

// A sheet's tab selector in a centred row of its own at the end of the layout: one segment per title and tag, the
// first selected.
QKSegmentedControl* LGRAddSheetModeControl(
    QWidget* sheet, QBoxLayout* into, const QList<std::pair<QString, int>>& segments);

// From a sheet's showEvent: the window system gives a new window's focus to its first control; the sheet starts where
// the user types, now and once more after the window is up.
void LGRFocusWhenShown(QWidget* sheet, const QPointer<QWidget>& control);
