// The TCP/IP side: connections coming and going, the routing of data both ways, and the
// client's reconnection. Everything a connection sends and receives passes sendToPeer and
// takeNetworkInput, the one place where a per-connection filter belongs.
#include "redirector/session/frmDocument.h"

#include "redirector/session/PortControlPeer.h"
#include "redirector/session/SessionComPort.h"

#include "redirector/tools/NumericValue.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

bool frmDocument::isConnected(int index) {
    return index < Winsock1.count() && Winsock1[index].state() == SocketControl::StateConnected;
}

// The sockets serial data goes to: every connected one in ascending order, or only the first
// with "Send inbound serial data to first connected client only".
std::vector<int> frmDocument::dispatchTargets() {
    std::vector<int> targets;
    const bool firstOnly = ServerMode == 1 && ServerSerialOptions == 2;
    for (int i = 0; i <= HighestSocketIndex; ++i) {
        if (!isConnected(i)) continue;
        targets.push_back(i);
        if (firstOnly) break;
    }
    return targets;
}

// False while every receiver still has a buffer's worth of earlier output waiting: the serial
// side then waits too, instead of piling up bytes.
bool frmDocument::networkCanTake() {
    const int cap = std::max(MyBuffer.Capacity, 1);
    if (UdpMode) return Winsock1[0].pendingOutput() < cap;
    const std::vector<int> targets = dispatchTargets();
    return targets.empty() ||
           std::any_of(targets.begin(), targets.end(), [&](int i) { return peerBacklog(i) < cap; });
}

void frmDocument::dispatchToNetwork(const QByteArray& bytes) {
    const std::vector<int> targets = dispatchTargets();
    const int cap = std::max(MyBuffer.Capacity, 1);
    const auto keepsUp = [&](int i) { return peerBacklog(i) < cap; };
    const bool someoneKeepsUp = std::any_of(targets.begin(), targets.end(), keepsUp);
    // Counted once, however many connections get it.
    if (!targets.empty())
        m_monitor.serialToNetwork(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<int> tooSlow;
    for (const int i : targets) {
        if (keepsUp(i) || !someoneKeepsUp)
            sendToPeer(i, bytes);
        else
            tooSlow.push_back(i); // one slow client must not hold up the others
    }
    for (const int i : tooSlow) {
        Winsock1_Close(i);
        LogErrors(QStringLiteral("Client too slow"));
    }
}

void frmDocument::sendToPeer(int index, const QByteArray& bytes) {
    // A failure shows as the socket's Error event.
    m_monitor.sentToClient(index, static_cast<std::size_t>(bytes.size()));
    const auto found = m_portPeers.find(index);
    if (found == m_portPeers.end()) {
        Winsock1[index].sendData(bytes);
        return;
    }
    const QByteArray wire = found->second->encode(bytes);
    if (!wire.isEmpty()) Winsock1[index].sendData(wire);
}

void frmDocument::Winsock1_Connect(int /*Index*/) {
    Timer1->stop();
    m_portControlShown = false;
    showTcpStatus(LoadResString(5109) + portControlSuffix());
    if (ServerMode == 0) {
        monitorConnection(0);
        startPortControl(0);
    }
    resumeSerialInput();
}

void frmDocument::Winsock1_ConnectionRequest(int Index, int requestID) {
    if (Index != 0 || ServerMode != 1 || (AllowMultiConnect == 0 && ConnectedClients != 0))
        return; // not taken: the socket closes it again
    if (!admitClient(requestID)) return;
    int slot = 1;
    while (slot <= HighestSocketIndex && Winsock1[slot].state() != SocketControl::StateClosed)
        ++slot;
    if (slot > HighestSocketIndex) {
        if (HighestSocketIndex >= MaxClientSockets) return;
        Winsock1.load();
        HighestSocketIndex = slot;
    }
    SocketControl& client = Winsock1[slot];
    client.setLocalPort(Winsock1[0].localPort());
    // With TLS the handshake follows the accept; no data moves until the client passed it.
    client.setTlsPolicy(m_tlsPolicy);
    if (!client.accept(requestID)) return; // a connection not taken is no client
    ++ConnectedClients;
    monitorConnection(slot);
    startPortControl(slot);
    showClientCount();
}

void frmDocument::showClientCount() {
    m_portControlShown = portControlActive();
    StatusBar1[1]->setText(LoadResString(5091) + QStringLiteral(" (") +
                           QString::number(ConnectedClients) + u')' + LoadResString(5109) +
                           portControlSuffix());
}

int frmDocument::firstConnectedClient() {
    for (int i = 1; i <= HighestSocketIndex; ++i) {
        const int state = Winsock1[i].state();
        // A client whose peer has gone still delivers what it sent before.
        if (state == SocketControl::StateConnected ||
            (state == SocketControl::StatePeerClosing && m_closingSockets.count(i) != 0))
            return i;
    }
    return HighestSocketIndex + 1;
}

void frmDocument::Winsock1_DataArrival(int Index, int /*bytesTotal*/) {
    PingTicks = 0;
    setLamp(1, true);
    takeNetworkInput(Index);
    pumpNetworkToSerial();
}

// Takes what socket `index` received as far as SerialOutBuffer has room, by the routing
// options; the rest waits in the socket, whose peer is slowed down meanwhile. True when
// anything was taken.
bool frmDocument::takeNetworkInput(int index) {
    SocketControl& socket = Winsock1[index];
    if ((ServerMode == 1 && ServerTCPOptions == 1) || (ServerMode == 0 && ClientOptions == 1) ||
        (!UdpMode && ServerMode == 1 && ServerTCPOptions == 2 && index != firstConnectedClient())) {
        // Remote port control still answers: only the data is ignored.
        while (socket.bytesReceived() > 0)
            fromPeer(index, socket.getData());
        return false;
    }
    const int room = SerialOutBuffer.freeSpace();
    if (room == 0) {
        m_networkInputHeld = true;
        return false;
    }
    // A datagram is taken whole; what of it does not fit is lost.
    const QByteArray taken = fromPeer(index, socket.getData(room));
    const std::int32_t added = Add2SerialOutBuffer(taken);
    m_monitor.networkToSerial(index, taken.constData(), static_cast<std::size_t>(added));
    if (socket.bytesReceived() > 0) m_networkInputHeld = true;
    return true;
}

// Moves network data to the serial side until either side has nothing more to give or take.
void frmDocument::pumpNetworkToSerial() {
    bool moved = true;
    while (moved) {
        moved = false;
        if (SerialOutBuffer.Count > 0)
            moved = (chkVPort->isChecked() ? virtualPortOutput() : serialDrain()) > 0;
        if (m_networkInputHeld && SerialOutBuffer.freeSpace() > 0) {
            m_networkInputHeld = false;
            for (int i = 0; i <= HighestSocketIndex; ++i)
                if (Winsock1[i].bytesReceived() > 0) moved = takeNetworkInput(i) || moved;
        }
    }
    finishDeferredCloses();
}

void frmDocument::peerClosed(int index) {
    // Bytes the peer sent before it left are delivered before its socket closes.
    if (Winsock1[index].bytesReceived() > 0) {
        m_closingSockets.insert(index);
        m_networkInputHeld = true;
        pumpNetworkToSerial();
        return;
    }
    Winsock1_Close(index);
}

void frmDocument::finishDeferredCloses() {
    for (auto i = m_closingSockets.begin(); i != m_closingSockets.end();) {
        const int index = *i;
        if (Winsock1[index].bytesReceived() > 0) {
            ++i;
            continue;
        }
        i = m_closingSockets.erase(i);
        Winsock1_Close(index);
    }
}

void frmDocument::Winsock1_Close(int Index) {
    if (InCloseHandler) return;
    InCloseHandler = true;
    m_closingSockets.erase(Index);
    SocketControl& socket = Winsock1[Index];
    // Only a client connection that was still open counts down, so that the count always
    // equals the connected clients.
    const bool wasClient =
        ServerMode == 1 && Index > 0 && socket.state() != SocketControl::StateClosed;
    endPortControl(Index);
    m_monitor.clientLeft(Index, "Client disconnected");
    socket.close();
    if (wasClient) ConnectedClients = std::max(ConnectedClients - 1, 0);
    if (ServerMode == 1) {
        if (ConnectedClients > 0)
            showClientCount();
        else
            showTcpStatus(listeningStatus());
    } else {
        showTcpStatus(LoadResString(5100));
        Timer1->start();
    }
    InCloseHandler = false;
    // A receiver that held the serial side back may have been this one; resumed once the
    // caller is done, which may be the dispatch itself.
    QMetaObject::invokeMethod(this, &frmDocument::resumeSerialInput, Qt::QueuedConnection);
}

void frmDocument::Winsock1_Error(int Index, qint16 Number, const QString& Description) {
    showTcpStatus(LoadResString(5103));
    LogErrors(Description);
    // Numbers arrive as signed 16-bit values: only 10001 to 32767 close the connection.
    if (Number > 10000) Winsock1_Close(Index);
}

void frmDocument::Timer1_Timer() {
    if (UdpMode) return;
    SocketControl& socket = Winsock1[0];
    socket.setRemoteHost(IPAddress->text());
    socket.setRemotePort(integerValue(PortNumber->text()));
    // The port of the last connection may still be held by its ending; take a fresh one.
    socket.setLocalPort(0);
    showTcpStatus(LoadResString(5097));
    if (socket.connectToHost()) return;
    const QString description = socket.errorDescription();
    socket.close();
    socket.setRemoteHost(QString());
    socket.setRemotePort(0);
    showTcpStatus(LoadResString(5099) + u' ' + description);
    LogErrors(description);
}
