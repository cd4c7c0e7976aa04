#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (the session ending, a service manager stopping the program, Ctrl-C in a terminal) end the
// program as Quit does, but without its questions: the signal handler only writes a byte; the event loop then saves
// what can be saved and ends.
class LGRTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit LGRTerminationSignals(QObject* parent = nullptr);
    ~LGRTerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};
