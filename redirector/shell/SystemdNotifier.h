#pragma once

#include <QByteArray>

// Status messages to systemd from a service it started with Type=notify: "READY=1" once the
// start-up has finished, "STOPPING=1" when the program begins to end. Outside such a service
// every call does nothing.
class SystemdNotifier {
public:
    // Takes the manager's socket from NOTIFY_SOCKET and removes the variable, so that programs
    // started by the sessions do not speak for this one.
    void connectToManager();
    bool isConnected() const { return !m_socketPath.isEmpty(); }
    // One datagram of "KEY=value" lines; false when there is no manager or it did not arrive.
    bool notify(const QByteArray& state) const;

private:
    QByteArray m_socketPath; // '@' first for the abstract namespace
};
