/*
 * Passes each change of one defaults key to a callback: directly when reported on this object's
 * thread, otherwise queued to that thread's event loop.
 */
#include "interface/controls/QKKVOClassShim.h"

#include "platform/LWUserDefaults.h"

#include <QPointer>
#include <QThread>

QKKVOClassShim::QKKVOClassShim(
    LWUserDefaults& defaults, const QString& key, std::function<void()> changed, QObject* parent)
    : QObject(parent), defaults(defaults), changed(std::move(changed))
{
    QPointer<QKKVOClassShim> self(this);
    token = defaults.addObserver(key, [this, self](const QString&) {
        if (QThread::currentThread() == thread()) {
            this->changed();
            return;
        }
        QMetaObject::invokeMethod(
            this, [self] { if (self) self->changed(); }, Qt::QueuedConnection);
    });
}

QKKVOClassShim::~QKKVOClassShim()
{
    // The registered callback holds a plain this, so it must not outlive the object.
    defaults.removeObserver(token);
}
