#pragma once

// Helpers of the peer-sync tests: random document bytes and waiting on the event loop for sockets to deliver.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace synctest {

inline QByteArray randomBytes(int64_t count, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (auto& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Runs the event loop until the condition holds or the time is up; the condition's final answer.
template <typename Condition> bool waitFor(Condition condition, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace synctest
