// The Activate / De-Activate toggle: opening and closing the serial side (physical or
// virtual port) and preparing and closing the network side.
#include "redirector/session/frmDocument.h"

#include "platform/Prompts.h"
#include "redirector/tools/NumericValue.h"
#include "redirector/tools/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The driver input and output buffer size given to MSComm1 at every open.
constexpr int SerialBufferBytes = 8192;
// Flow control entries above this one ("Opto-RS") use the hardware handshake without the
// line-control flag.
constexpr int HighestPlainFlowControl = 2;

} // namespace

// The UDP choice is read at every click. The shared ping counter restarts and any pending
// reconnection stops before the toggle, so no reconnect fires during it.
void frmDocument::Command1_Click() {
    UdpMode = chkUDP->isChecked();
    PingTicks = 0;
    Timer1->stop();
    if (isActive())
        deactivate();
    else
        activate();
}

// Each check or step returns on failure with the session still inactive. Command1 takes the
// De-Activate text, which is what isActive reads, only after both the serial and the network sides
// are up.
void frmDocument::activate() {
    if (!IPAddress->isHidden() && IPAddress->text().isEmpty()) {
        showTcpStatus(LoadResString(5088));
        return;
    }
    // Example: "70000" reads as 70000, which is above 65535, so status 5089 shows and nothing
    // opens.
    const double port = numericValue(PortNumber->text());
    if (port < 0 || port > HighestPort) {
        showTcpStatus(LoadResString(5089));
        return;
    }
    // A TCP client would try port 0 again every five seconds, for ever.
    if (!TCPOption[1]->isChecked() && !chkUDP->isChecked() &&
        integerValue(PortNumber->text()) == 0) {
        refuseRemotePortZero();
        return;
    }
    // Combo2 lists "None" first and COM1 onward after it, so the index is the COM number: index 3
    // opens COM3.
    ComPortNumber = static_cast<std::int16_t>(Combo2->currentIndex());
    if (ComPortNumber <= 0) {
        // "None": nothing to open; the session stays inactive.
        showCaption(LoadResString(5119));
        StatusBar1[0]->setText(LoadResString(5090));
        StatusBar1[1]->setText(LoadResString(5091));
        return;
    }
    if (!prepareAdmission()) return;
    resetDataPath();
    startMonitor();
    if (!(chkVPort->isChecked() ? createVirtualPort() : openSerialPort())) return;
    // A network failure closes the serial side again through networkFailed.
    if (!prepareNetwork()) return;
    showCaption(Combo2->currentText());
    setSettingsEnabled(false);
    Command1->setText(LoadResString(5118));
    startAnnouncement();
}

void frmDocument::deactivate() {
    if (chkVPort->isChecked()) {
        // A virtual port that stays is still in use: so is the rest of the session.
        if (!deleteVirtualPort()) return;
    } else {
        closeSerialPort();
    }
    endAnnouncement();
    resetDataPath();
    // Sockets up to HighestSocketIndex are closed and their local ports cleared; socket 0 then
    // goes back to TCP.
    for (int i = 0; i <= HighestSocketIndex && i < Winsock1.count(); ++i) {
        Winsock1[i].close();
        Winsock1[i].setLocalPort(0);
    }
    ConnectedClients = 0;
    m_monitor.stop();
    Winsock1[0].setProtocol(SocketControl::Tcp);
    showTcpStatus(LoadResString(5100));
    setSettingsEnabled(true);
    Command1->setText(LoadResString(5087));
}

bool frmDocument::openSerialPort() {
    if (MSComm1.isPortOpen()) MSComm1.setPortOpen(false);
    // Example: baud "9600", parity "None", data "8" and stop "1" give "9600,N,8,1"; only the
    // parity's first letter is used.
    const QString settings = Combo1[0]->currentText() + u',' + Combo1[1]->currentText().left(1) +
                             u',' + Combo1[2]->currentText() + u',' + Combo1[3]->currentText();
    const int flowControl = Combo1[4]->currentIndex();
    bool ok = MSComm1.setPortNumber(ComPortNumber) && MSComm1.setSettings(settings);
    // Flow control entries 0 to 2 go straight to setHandshaking as its mode, with line control on.
    // Higher entries mean RTS/CTS with line control off.
    if (ok && flowControl > HighestPlainFlowControl)
        ok = MSComm1.setHandshaking(SerialPortControl::HandshakeRtsCts) &&
             MSComm1.setLineControl(false);
    else if (ok)
        ok = MSComm1.setLineControl(true) && MSComm1.setHandshaking(flowControl);
    // The && chain skips every later setting once one fails, and the port opens only if all of
    // them succeeded.
    ok = ok && MSComm1.setInputBufferSize(SerialBufferBytes) &&
         MSComm1.setOutputBufferSize(SerialBufferBytes);
    if (ok) {
        sizeBuffers();
        ok = MSComm1.setPortOpen(true);
    }
    if (!ok) {
        // A port left open by a failed step is closed so that the error leaves it free.
        if (MSComm1.isPortOpen()) MSComm1.setPortOpen(false);
        showComStatus(LoadResString(5099) + u' ' + MSComm1.errorDescription());
        return false;
    }
    // An open call that reports success but leaves the port closed gets its own status, 5095.
    if (!MSComm1.isPortOpen()) {
        showComStatus(LoadResString(5095));
        return false;
    }
    showComStatus(LoadResString(5096));
    return true;
}

void frmDocument::closeSerialPort() {
    if (MSComm1.isPortOpen()) MSComm1.setPortOpen(false);
    showComStatus(LoadResString(5100));
}

bool frmDocument::createVirtualPort() {
    // Any earlier virtual port is removed first; the new one is named COM plus the selected
    // number, e.g. COM3.
    VSPort1.deletePort();
    const QString number = QString::number(ComPortNumber);
    if (!VSPort1.create(QStringLiteral("COM") + number)) {
        StatusBar1[0]->setText(LoadResString(5092) + QStringLiteral(" COM") + number);
        return false;
    }
    VSPort1.setNotifications(true);
    StatusBar1[0]->setText(LoadResString(5093) + QStringLiteral(" COM") + number + u' ' +
                           LoadResString(5094));
    sizeBuffers();
    return true;
}

bool frmDocument::deleteVirtualPort() {
    const bool deleted = VSPort1.deletePort();
    StatusBar1[0]->setText(LoadResString(deleted ? 5085 : 5084));
    return deleted;
}

void frmDocument::sizeBuffers() {
    // Both directions take their capacity from the buffer-size list's text, so they always have
    // the same size.
    const int capacity = integerValue(Combo1[5]->currentText());
    MyBuffer.allocate(capacity);
    SerialOutBuffer.allocate(capacity);
}

bool frmDocument::prepareNetwork() {
    SocketControl& socket = Winsock1[0];
    // Only a TCP socket is closed before the protocol change; a UDP socket keeps its state.
    if (UdpMode) {
        socket.setProtocol(SocketControl::Udp);
    } else {
        socket.close();
        socket.setProtocol(SocketControl::Tcp);
    }
    const int port = integerValue(PortNumber->text());
    // TLS is prepared for both roles before any bind or connect, and its error text becomes the
    // network status.
    if (QString tlsError; !prepareTls(tlsError)) return networkFailed(tlsError);
    if (TCPOption[1]->isChecked()) {
        ServerMode = 1;
        socket.setLocalPort(port);
        // The server binds to the LocalIP text, which may be a wildcard, and listens only under
        // TCP.
        if (!socket.bind(port, LocalIP->currentText()) || (!UdpMode && !socket.listen()))
            return networkFailed(socket.errorDescription());
        showTcpStatus(listeningStatus());
        return true;
    }
    ServerMode = 0;
    socket.setRemoteHost(IPAddress->text());
    socket.setRemotePort(port);
    if (chkVPort->isChecked() && ConnectOnVirtualOpen != 0) {
        // The connection follows the virtual port's opening; a UDP socket only listens.
        if (UdpMode) socket.bind(port);
        return true;
    }
    showTcpStatus(LoadResString(5097));
    if (UdpMode) {
        socket.bind(port); // a UDP client sends just as well from a port of the system's
        return true;
    }
    // networkFailed always returns false, so a failed connect ends activation with the serial side
    // closed.
    return socket.connectToHost() || networkFailed(socket.errorDescription());
}

void frmDocument::refuseRemotePortZero() {
    const QString problem =
        LoadResString(5089) + QStringLiteral(": \"%1\" is port 0, which a TCP client cannot "
                                             "connect to.")
                                  .arg(PortNumber->text());
    showTcpStatus(LoadResString(5089));
    LogErrors(problem);
    m_prompts.messageBox(this, problem, LoadResString(5103), Prompts::MbOk | Prompts::MbIconError);
}

QString frmDocument::listeningStatus() {
    // Port 0 lets the system choose: the port it chose is the one clients need.
    if (integerValue(PortNumber->text()) != 0) return LoadResString(5098);
    // Example: if the system chose 50123, the status reads the 5098 text followed by " (port
    // 50123)".
    return LoadResString(5098) + QStringLiteral(" (port %1)").arg(Winsock1[0].localPort());
}

// Undoes a half-done activation: it clears the remote endpoint, shows the error and closes
// whichever serial side was opened. It always returns false, so callers can return its result.
bool frmDocument::networkFailed(const QString& description) {
    SocketControl& socket = Winsock1[0];
    socket.close();
    socket.setRemoteHost(QString());
    socket.setRemotePort(0);
    showTcpStatus(LoadResString(5099) + u' ' + description);
    if (chkVPort->isChecked())
        deleteVirtualPort();
    else
        closeSerialPort();
    return false;
}

void frmDocument::setSettingsEnabled(bool enabled) {
    // Every settings control follows `enabled`. The server button is handled on its own because it
    // also needs a local address.
    for (QWidget* control : std::initializer_list<QWidget*>{
             Combo2, Combo1[0], Combo1[1], Combo1[2], Combo1[3], Combo1[4], Combo1[5], Command2,
             TCPOption[0], IPAddress, PortNumber, LocalIP, chkVPort, chkUDP, chkRemoteControl,
             chkTls, btnTls, txtTraceFile})
        control->setEnabled(enabled);
    // Without a local address there is no server role, also after a de-activation.
    TCPOption[1]->setEnabled(enabled && !LocalAddress.isEmpty());
}
