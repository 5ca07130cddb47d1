// What the session shows of its own traffic: the counters line, the session's name in the
// caption, the client list with its Disconnect button, and the trace file it writes.
#include "redirector/session/frmDocument.h"

#include "platform/Prompts.h"
#include "redirector/monitor/ByteAmount.h"
#include "redirector/monitor/ClientListDialog.h"
#include "redirector/session/ErrorLog.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTimer>

namespace {

// The counters change with every block; people read them at most this often.
constexpr int CountersRefreshMs = 250;

} // namespace

QLayout* frmDocument::buildMonitorControls() {
    auto* row = new QGridLayout;
    txtSessionName = new QLineEdit(this);
    txtSessionName->setMaxLength(MaxSessionNameLength);
    txtSessionName->setPlaceholderText(QStringLiteral("the COM port's name"));
    txtTraceFile = new QLineEdit(this);
    txtTraceFile->setPlaceholderText(QStringLiteral("off; %n session number, %p COM port"));
    lblCounters = new QLabel(this);
    row->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    row->addWidget(txtSessionName, 0, 1);
    row->addWidget(new QLabel(QStringLiteral("Trace file:"), this), 1, 0);
    row->addWidget(txtTraceFile, 1, 1);
    row->addWidget(lblCounters, 2, 0, 1, 2);
    connect(txtSessionName, &QLineEdit::textChanged, this,
            [this] { showCaption(m_captionPortName); });
    m_countersRefresh = new QTimer(this);
    m_countersRefresh->setInterval(CountersRefreshMs);
    connect(m_countersRefresh, &QTimer::timeout, this, &frmDocument::showCounters);
    showCounters();
    return row;
}

void frmDocument::showCaption(const QString& portName) {
    // Without a name the caption goes back to the port it last showed ("New" at first).
    m_captionPortName = portName;
    const QString name = txtSessionName->text();
    setWindowTitle(captionFor(!name.isEmpty()       ? name
                              : !portName.isEmpty() ? portName
                                                    : LoadResString(5119)));
}

QString frmDocument::countersText() const {
    const SessionCounters& counters = m_monitor.counters();
    return QStringLiteral("\u2191%1 \u2193%2")
        .arg(QString::fromStdString(byteAmount(counters.bytesToNetwork)),
             QString::fromStdString(byteAmount(counters.bytesToSerial)));
}

// Refreshed while active, and once more after: idle sessions keep no timer running.
void frmDocument::showCounters() {
    if (!isActive()) m_countersRefresh->stop();
    const QString text =
        countersText() + QStringLiteral("  clients: %1").arg(m_monitor.counters().clients.size());
    if (lblCounters->text() != text) lblCounters->setText(text);
}

int frmDocument::sessionNumber() const {
    const auto* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
    if (!frame || !frame->mdiArea()) return 1;
    return static_cast<int>(frame->mdiArea()
                                ->subWindowList(QMdiArea::CreationOrder)
                                .indexOf(const_cast<QMdiSubWindow*>(frame))) +
           1;
}

QString frmDocument::tracePath() const {
    QString path = txtTraceFile->text().trimmed();
    path.replace(QStringLiteral("%n"), QString::number(sessionNumber()));
    path.replace(QStringLiteral("%p"), QStringLiteral("COM%1").arg(ComPortNumber));
    return path;
}

void frmDocument::startMonitor() {
    m_countersRefresh->start();
    m_monitor.start(tracePath().toStdString(), [this](const std::string& reason) {
        // Told once; the data goes on without the trace.
        LogErrors(QStringLiteral("Trace file not written: ") + QString::fromStdString(reason));
    });
}

void frmDocument::monitorConnection(int index) {
    const SocketControl& socket = Winsock1[index];
    m_monitor.clientConnected(index, socket.remoteHostIP().toStdString(), socket.remotePort(),
                              m_tlsPolicy != nullptr);
}

void frmDocument::Frame2_DblClick() {
    if (!TCPOption[1]->isChecked()) return;
    ClientListDialog dialog([this]() -> const SessionCounters& { return m_monitor.counters(); },
                            [this](int index) { disconnectClient(index); }, this);
    m_prompts.runModal(dialog);
}

void frmDocument::disconnectClient(int index) {
    const auto found = m_monitor.counters().clients.find(index);
    if (found == m_monitor.counters().clients.end() || !isConnected(index)) return;
    const QString endpoint = QString::fromStdString(found->second.endpoint());
    m_monitor.clientLeft(index, "Client disconnected by the user");
    // A user's action, not an error: recorded, but no error program is started for it.
    if (GlobalSettings::shared().LogErrors != 0)
        ErrorLog::shared().append(QStringLiteral("Client disconnected by the user: ") + endpoint,
                                  errorLogSessionText());
    Winsock1_Close(index);
}

SessionStatus frmDocument::statusReport(int number) {
    SessionStatus report;
    report.number = number;
    report.name = txtSessionName->text().toStdString();
    if (Combo2->currentIndex() > 0) report.port = Combo2->currentText().toStdString();
    const bool server = TCPOption[1]->isChecked();
    report.mode = chkUDP->isChecked() ? "udp" : server ? "tcp-server" : "tcp-client";
    report.active = isActive();
    // While listening, the port the system chose for a box that asks for port 0.
    const QString port =
        report.active && server ? QString::number(Winsock1[0].localPort()) : PortNumber->text();
    QString host = server ? LocalIP->currentText() : IPAddress->text();
    if (host.contains(u':')) host = u'[' + host + u']'; // "[::]:2000"
    report.address = (host + u':' + port).toStdString();
    report.status = StatusBar1[1]->text().toStdString();
    const SessionCounters& counters = m_monitor.counters();
    for (const auto& [index, client] : counters.clients)
        report.clients.push_back(client);
    report.bytesToNetwork = counters.bytesToNetwork;
    report.bytesToSerial = counters.bytesToSerial;
    return report;
}
