#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (the service manager stopping the service) and SIGINT (Ctrl+C) as an event on the GUI
// thread: the handler only writes a byte into a pipe, and a notifier on the pipe's other end
// emits received() from the event loop, where closing the main window is safe. The handlers
// are in place while the one object lives; a signal that comes after that ends the process as
// usual. Make at most one; GUI thread only.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

Q_SIGNALS:
    // Once per signal; a second stop request while the first is handled comes again.
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
