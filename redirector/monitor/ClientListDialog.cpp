/*
 * Shows a server session's clients in a table rebuilt every 250 ms from whatever counters the
 * Snapshot callback returns. Each row stores its client's socket index as user data. That lets the
 * selection survive each rebuild, and lets Disconnect hand the index to the Disconnect callback
 * before refreshing at once. The Disconnect button is enabled only while a row is current.
 */
#include "redirector/monitor/ClientListDialog.h"

#include "redirector/monitor/ByteAmount.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// As often as the session window's counters.
constexpr int RefreshMs = 250;

// Hours are not wrapped into days: 90061 seconds gives "25:01:01".
QString duration(std::chrono::steady_clock::duration elapsed) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ClientListDialog::ClientListDialog(Snapshot counters, Disconnect disconnect, QWidget* parent)
    : QDialog(parent), m_counters(std::move(counters)), m_disconnect(std::move(disconnect)) {
    auto* layout = new QVBoxLayout(this);
    clientList = new QTreeWidget(this);
    clientList->setRootIsDecorated(false);
    clientList->setHeaderLabels({QStringLiteral("Client"), QStringLiteral("To client"),
                                 QStringLiteral("From client"), QStringLiteral("Connected for")});
    clientList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(clientList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    disconnectButton =
        buttons->addButton(QStringLiteral("&Disconnect"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(disconnectButton, &QPushButton::clicked, this, &ClientListDialog::disconnectSelected);
    connect(clientList, &QTreeWidget::itemSelectionChanged, this,
            [this] { disconnectButton->setEnabled(clientList->currentItem() != nullptr); });
    m_refresh = new QTimer(this);
    m_refresh->setInterval(RefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &ClientListDialog::refresh);
    m_refresh->start();
    // The first refresh runs here so the table is filled before the timer's first tick.
    refresh();
}

void ClientListDialog::refresh() {
    // Held by reference, so the callback's counters must stay alive for the rest of this call.
    const SessionCounters& counters = m_counters();
    // The selection is remembered by socket index rather than by row, because clear() deletes
    // every row.
    const QVariant selected =
        clientList->currentItem() ? clientList->currentItem()->data(0, Qt::UserRole) : QVariant();
    clientList->clear();
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [index, client] : counters.clients) {
        auto* row = new QTreeWidgetItem(clientList,
                                        {QString::fromStdString(client.endpoint()) +
                                             (client.tls ? QStringLiteral(" (TLS)") : QString()),
                                         QString::fromStdString(byteAmount(client.bytesToClient)),
                                         QString::fromStdString(byteAmount(client.bytesFromClient)),
                                         duration(now - client.since)});
        row->setData(0, Qt::UserRole, index);
        // Re-selects the client that was selected before; a client that has left leaves no row
        // selected.
        if (selected.isValid() && selected.toInt() == index) clientList->setCurrentItem(row);
    }
    setWindowTitle(QStringLiteral("Connected Clients (%1)").arg(counters.clients.size()));
    // Keeps the button in step with the rebuilt table, so it is disabled once the selected client
    // has gone.
    disconnectButton->setEnabled(clientList->currentItem() != nullptr);
}

void ClientListDialog::disconnectSelected() {
    const QTreeWidgetItem* row = clientList->currentItem();
    if (!row) return;
    // The index was stored by refresh; the refresh that follows drops the row if the callback
    // removed the client from the counters.
    m_disconnect(row->data(0, Qt::UserRole).toInt());
    refresh();
}
