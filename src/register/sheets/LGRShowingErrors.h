#pragma once

#include <functional>

class QWidget;

// Runs a write inside the error scope "savingDatabase"; when it fails, the errors it collected are shown over the
// window. Answers the write's answer.
bool LGRRunShowingErrors(QWidget* window, const std::function<bool()>& write);
