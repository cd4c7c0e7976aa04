#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

// Runs a write inside the error scope "savingDatabase"; when it fails, the errors it collected are shown over the
// window. Answers the write's answer.
bool LGRRunShowingErrors(QWidget* window, const std::function<bool()>& write);

// The colour of an amount by its sign, from the preferences' debits and deposits colours (with the given alpha).
QColor LGRAmountColour(bool debit, float alpha = 1.0f);

// The save/sync gate's agent name for an operation of the register window (empty unless the logging mode is All).
QString LGRRegisterAgent(const char* selector);
