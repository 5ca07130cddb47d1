// The serial side: what the port (or the virtual port) received goes through MyBuffer to the
// network; what SerialOutBuffer holds goes to the port. The session takes from the port only
// what MyBuffer and the network can take, so that the rest waits in the port, where the
// line's flow control holds it.
#include "redirector/session/frmDocument.h"

#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

// A packet size below 1 (possible in a session file) would never end the packet loops.
constexpr int DefaultPacketSize = 2000;
// The largest UDP payload: a bigger block could not leave as one datagram.
constexpr int MaxDatagramBytes = 65507;

} // namespace

int frmDocument::packetSize() const {
    const int size = GlobalSettings::shared().PacketSize;
    return size < 1 ? DefaultPacketSize : size;
}

int frmDocument::serialSideWaiting() {
    return VSPort1.exists() ? VSPort1.waitingCount() : MSComm1.inputCount();
}

QByteArray frmDocument::readSerialSide(int maxBytes) {
    return VSPort1.exists() ? VSPort1.read(maxBytes) : MSComm1.readInput(maxBytes);
}

void frmDocument::discardSerialSide() {
    if (VSPort1.exists())
        VSPort1.discard();
    else
        MSComm1.discardInput();
}

void frmDocument::MSComm1_OnComm() {
    setLamp(0, true);
    if (MSComm1.eventCode() != SerialPortControl::EventReceive) return;
    takeSerialInput(true);
}

// The receive handler of both ports. The physical port drops its input at once while the
// network is down and nothing is to be kept (`discardWhileDisconnected`); the virtual port
// passes it through MyBuffer, where the dispatch drops it.
void frmDocument::takeSerialInput(bool discardWhileDisconnected) {
    if ((ServerMode == 1 && ServerSerialOptions == 1) || (ServerMode == 0 && ClientOptions == 2)) {
        discardSerialSide();
        return;
    }
    const bool connected = !UdpMode && !dispatchTargets().empty();
    const bool buffering = BufferSerData->isChecked();
    if (discardWhileDisconnected && !UdpMode && !buffering && !connected) {
        discardSerialSide();
        return;
    }
    const bool sending = UdpMode || !buffering || connected;
    const bool timed = WaitForCr->isChecked();
    const int packet = packetSize();
    bool arrived = false;
    while (serialSideWaiting() > 0) {
        if (sending && !networkCanTake()) break; // the port holds the rest meanwhile
        int room = MyBuffer.freeSpace();
        if (UdpMode && !timed) room = std::min(room, MaxDatagramBytes);
        if (room == 0) break;
        Add2MyBuffer(readSerialSide(room));
        arrived = true;
        if (!sending) continue;
        if (timed) {
            while (MyBuffer.Count >= packet) {
                std::int32_t count = packet;
                forwardToNetwork(ReadFromMyBuffer(count));
            }
        } else if (MyBuffer.Count > 0) {
            std::int32_t all = -1;
            forwardToNetwork(ReadFromMyBuffer(all));
        }
    }
    // Only an arrival restarts the idle time, so that held-back input cannot hold off the
    // flush that makes room for it.
    if (timed && arrived) IdleTicks = 0;
}

// A block of serial data leaves for the network: the one datagram peer, or the connections.
void frmDocument::forwardToNetwork(const QByteArray& block) {
    if (!UdpMode) {
        dispatchToNetwork(block);
        return;
    }
    m_monitor.serialToNetwork(block.constData(), static_cast<std::size_t>(block.size()));
    Winsock1[0].sendData(block);
}

void frmDocument::resumeSerialInput() {
    if (serialSideWaiting() > 0) takeSerialInput(!VSPort1.exists());
}

int frmDocument::serialDrain() {
    if (!MSComm1.isPortOpen()) return 0;
    const int room = MSComm1.outputBufferSize() - MSComm1.outputCount();
    if (room <= 0) return 0;
    std::int32_t count = std::min(room, SerialOutBuffer.Count);
    MSComm1.writeOutput(ReadFromSerialOutBuffer(count));
    return count;
}

void frmDocument::serialPortLost() {
    // The network side stays up; what arrives for the port waits in SerialOutBuffer.
    const QString description = MSComm1.errorDescription();
    MSComm1.setPortOpen(false);
    showComStatus(LoadResString(5099) + u' ' + description);
    m_reopenTimer->start();
}

void frmDocument::reopenSerialPort() {
    if (!isActive() || VSPort1.exists()) {
        m_reopenTimer->stop();
        return;
    }
    if (!MSComm1.setPortOpen(true)) return; // still gone: the next try follows
    m_reopenTimer->stop();
    showComStatus(LoadResString(5096));
    pumpNetworkToSerial();
}
