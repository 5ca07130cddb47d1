// Remote port control (RFC 2217) on the session's TCP connections: a server session lets
// each client set the port's line and lines, and puts its own settings back when the last
// of them leaves; a client session sets the remote port to its own settings, or to those
// the application sets on the virtual port. Off, the connections carry raw bytes.
#include "redirector/session/frmDocument.h"

#include "platform/SerialTermios.h"
#include "redirector/session/PortControlPeer.h"
#include "redirector/session/SessionComPort.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <utility>

namespace {

constexpr int BaudList = 0;
constexpr int ParityList = 1;
constexpr int DataBitsList = 2;
constexpr int StopBitsList = 3;
constexpr int FlowList = 4;
constexpr int XonXoffEntry = 1;
constexpr int HardwareEntry = 2;
constexpr int OptoEntry = 3;

QChar parityLetter(SerialParity parity) {
    switch (parity) {
    case SerialParity::Odd:
        return u'O';
    case SerialParity::Even:
        return u'E';
    case SerialParity::Mark:
        return u'M';
    case SerialParity::Space:
        return u'S';
    case SerialParity::None:
        break;
    }
    return u'N';
}

QString stopBitsText(SerialStopBits stopBits) {
    switch (stopBits) {
    case SerialStopBits::OneAndHalf:
        return QStringLiteral("1.5");
    case SerialStopBits::Two:
        return QStringLiteral("2");
    case SerialStopBits::One:
        break;
    }
    return QStringLiteral("1");
}

void selectText(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    if (index >= 0) list->setCurrentIndex(index);
}

} // namespace

frmDocument::~frmDocument() = default;

int frmDocument::serialDescriptor() const {
    return VSPort1.exists() ? VSPort1.masterDescriptor() : MSComm1.descriptor();
}

// What the port holds now: for the virtual port, what its application set.
SerialLineSettings frmDocument::serialSideSettings() const {
    if (!VSPort1.exists()) return MSComm1.lineSettings();
    return lineSettingsOf(VSPort1.masterDescriptor()).value_or(SerialLineSettings{});
}

void frmDocument::startPortControl(int index) {
    if (!chkRemoteControl->isChecked() || UdpMode) return;
    std::unique_ptr<PortControlPeer> peer;
    if (ServerMode == 1) {
        if (!m_comPort && !openComPortControl()) return;
        peer = std::make_unique<PortControlPeer>(*m_comPort);
    } else {
        const SerialLineSettings line = serialSideSettings();
        if (VSPort1.exists()) m_virtualPortSettings = line;
        peer = std::make_unique<PortControlPeer>(line);
    }
    peer->setRefusalHandler(
        [this](const std::string& text) { LogErrors(QString::fromStdString(text)); });
    const QByteArray offer = peer->takeReleased();
    m_portPeers[index] = std::move(peer);
    Winsock1[index].sendData(offer);
}

bool frmDocument::openComPortControl() {
    if (serialDescriptor() < 0) return false;
    m_ownSettings = serialSideSettings();
    for (std::size_t i = 0; i < m_ownListIndexes.size(); ++i)
        m_ownListIndexes[i] = Combo1[i]->currentIndex();
    m_ownBaudEntries = Combo1[BaudList]->count();
    SessionComPort::Hooks hooks;
    hooks.descriptor = [this] { return serialDescriptor(); };
    hooks.purged = [this](bool received, bool transmitted) {
        if (received) {
            MyBuffer.clear();
            discardSerialSide();
        }
        if (transmitted) SerialOutBuffer.clear();
    };
    hooks.changed = [this](const SerialLineSettings& line) { showLineSettings(line); };
    m_comPort = std::make_unique<SessionComPort>(m_ownSettings, std::move(hooks));
    return true;
}

void frmDocument::endPortControl(int index) {
    if (m_portPeers.erase(index) == 0 || !m_comPort) return;
    for (const auto& [i, peer] : m_portPeers)
        if (peer->server()) return; // another client still controls the port
    restoreOwnSettings();
}

void frmDocument::restoreOwnSettings() {
    using Line = ComPortControl::OutputLine;
    // Only what a client changed is put back: the virtual port's terminal stays as its
    // application left it otherwise.
    if (m_comPort->lineSettings() != m_ownSettings) m_comPort->setLineSettings(m_ownSettings);
    // Opto-RS holds DTR low; every other handshake raises it.
    const bool dtr = VSPort1.exists() || MSComm1.lineControl();
    for (const auto& [line, on] :
         {std::pair{Line::Dtr, dtr}, {Line::Rts, true}, {Line::Break, false}})
        if (m_comPort->outputLine(line) != on) m_comPort->setOutputLine(line, on);
    m_comPort.reset();
    QComboBox* rates = Combo1[BaudList];
    for (int i = rates->count() - 1; i >= m_ownBaudEntries; --i)
        rates->removeItem(i);
    for (std::size_t i = 0; i < m_ownListIndexes.size(); ++i)
        Combo1[i]->setCurrentIndex(m_ownListIndexes[i]);
}

// The session window's lists follow what a client set; a rate the list lacks joins it
// until the session's own settings come back.
void frmDocument::showLineSettings(const SerialLineSettings& line) {
    const QString rate = QString::number(line.baudRate);
    if (Combo1[BaudList]->findText(rate) < 0) Combo1[BaudList]->addItem(rate);
    selectText(Combo1[BaudList], rate);
    QComboBox* parities = Combo1[ParityList];
    for (int i = 0; i < parities->count(); ++i)
        if (parities->itemText(i).startsWith(parityLetter(line.parity)))
            parities->setCurrentIndex(i);
    selectText(Combo1[DataBitsList], QString::number(line.dataBits));
    selectText(Combo1[StopBitsList], stopBitsText(line.stopBits));
    QComboBox* flow = Combo1[FlowList];
    if (line.rtsCts) {
        if (flow->currentIndex() != OptoEntry) flow->setCurrentIndex(HardwareEntry);
    } else {
        flow->setCurrentIndex(line.xonInput || line.xonOutput ? XonXoffEntry : 0);
    }
}

// The data bytes of what socket `index` read; answers to the peer go out at once.
QByteArray frmDocument::fromPeer(int index, const QByteArray& wire) {
    const auto found = m_portPeers.find(index);
    if (found == m_portPeers.end()) return wire;
    const QByteArray data = found->second->decode(wire);
    const QByteArray answers = found->second->takeReleased();
    refreshPortControlStatus();
    if (!answers.isEmpty()) Winsock1[index].sendData(answers);
    return data;
}

qsizetype frmDocument::peerBacklog(int index) {
    const auto found = m_portPeers.find(index);
    const qsizetype held = found == m_portPeers.end() ? 0 : found->second->held();
    return Winsock1[index].pendingOutput() + held;
}

void frmDocument::portControlTick() {
    if (m_portPeers.empty()) return;
    followVirtualPortSettings();
    // Gathered first: a failing send closes its socket, and with it the peer.
    std::vector<std::pair<int, QByteArray>> outgoing;
    for (const auto& [index, peer] : m_portPeers) {
        if (ComPortServer* server = peer->server()) server->checkModemState();
        QByteArray wire = peer->takeReleased();
        if (!wire.isEmpty()) outgoing.emplace_back(index, std::move(wire));
    }
    for (const auto& [index, wire] : outgoing)
        if (isConnected(index)) Winsock1[index].sendData(wire);
}

// A client session with a virtual port sends on what the application sets on it.
void frmDocument::followVirtualPortSettings() {
    if (ServerMode != 0 || !VSPort1.exists()) return;
    const auto found = m_portPeers.find(0);
    if (found == m_portPeers.end()) return;
    const std::optional<SerialLineSettings> line = lineSettingsOf(VSPort1.masterDescriptor());
    if (!line || line == m_virtualPortSettings) return;
    m_virtualPortSettings = line;
    found->second->client()->setLineSettings(*line);
}

bool frmDocument::portControlActive() const {
    for (const auto& [index, peer] : m_portPeers)
        if (peer->active()) return true;
    return false;
}

void frmDocument::refreshPortControlStatus() {
    const bool active = portControlActive();
    if (active == m_portControlShown) return;
    m_portControlShown = active;
    if (ServerMode == 1)
        showClientCount();
    else if (isConnected(0))
        showTcpStatus(LoadResString(5109) + portControlSuffix());
}
