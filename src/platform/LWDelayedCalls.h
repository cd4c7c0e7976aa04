#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Keyed one-shot delayed calls on the Qt event loop of the context object's thread. They run in nested event loops
// too (a modal dialog's exec(), QEventLoop::exec()), as the platform's modal-panel run-loop mode requires.
//
// A call belongs to its context: it never runs after the context was destroyed. Keys are per context, so two
// windows may each have their own pending "autosave".
namespace LWDelayedCalls {

// Queues `function` to run once after `delayMs` milliseconds (0: as soon as the event loop is next idle). A pending
// call with the same key and context is cancelled first. A null context means the application object. Safe from any
// thread: the call is queued on the context's thread.
void perform(const QString& key, int delayMs, std::function<void()> function, QObject* context = nullptr);

// Cancels the pending call with the key of that context, or of every context when the context is null.
void cancel(const QString& key, QObject* context = nullptr);

// Cancels every pending call of a context.
void cancelAll(QObject* context);

// Whether a call with the key is pending for the context (the application object when null).
bool isPending(const QString& key, QObject* context = nullptr);

} // namespace LWDelayedCalls
