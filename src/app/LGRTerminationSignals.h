#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (the session ending, a service manager stopping the program, Ctrl-C in a terminal) take the
// same road as the Quit command: the signal handler only writes a byte; the event loop then asks for the quit.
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
