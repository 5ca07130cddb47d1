#pragma once

// The clients of a server session: one row a connection ("ADDRESS:PORT", bytes each way, time
// connected), refreshed while open, and "Disconnect" for the selected one.

#include "redirector/monitor/SessionCounters.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTimer;
class QTreeWidget;

class ClientListDialog : public QDialog {
    Q_OBJECT
public:
    using Snapshot = std::function<const SessionCounters&()>;
    using Disconnect = std::function<void(int index)>;
    ClientListDialog(Snapshot counters, Disconnect disconnect, QWidget* parent = nullptr);

    QTreeWidget* clientList = nullptr;
    QPushButton* disconnectButton = nullptr;

    // Closes the selected client.
    void disconnectSelected();
    // Reads the counters again.
    void refresh();

private:
    Snapshot m_counters;
    Disconnect m_disconnect;
    QTimer* m_refresh = nullptr;
};
