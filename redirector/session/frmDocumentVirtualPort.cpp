// The virtual port: what an application writes to it goes the way of serial data; network
// data goes to the application as far as it takes it; with "Open TCP/IP port only when Virtual
// COM Port is open" the client's connection follows the application's opening and closing.
#include "redirector/session/frmDocument.h"

#include "redirector/tools/StringTable.h"

#include <QCheckBox>

#include <algorithm>

void frmDocument::VSPort1_DataReceived() {
    setLamp(0, true);
    takeSerialInput(false);
}

void frmDocument::VSPort1_OpenClose(bool opened) {
    if (UdpMode || !chkVPort->isChecked() || ServerMode != 0 || ConnectOnVirtualOpen == 0) {
        if (opened) pumpNetworkToSerial(); // data kept for the application goes now
        return;
    }
    SocketControl& socket = Winsock1[0];
    if (opened) {
        showTcpStatus(LoadResString(5097));
        // A connection that ended by itself is finished before the next one starts.
        if (socket.state() == SocketControl::StatePeerClosing ||
            socket.state() == SocketControl::StateError)
            socket.close();
        if (!isConnected(0)) {
            socket.setLocalPort(0); // a fresh port, not the one the last connection ended on
            socket.connectToHost();
        }
        pumpNetworkToSerial();
    } else {
        showTcpStatus(LoadResString(5100));
        if (isConnected(0)) socket.close();
    }
}

int frmDocument::virtualPortOutput() {
    if (VSPort1.isOpened()) {
        std::int32_t count = std::min(VSPort1.outputRoom(), SerialOutBuffer.Count);
        if (count > 0) VSPort1.write(ReadFromSerialOutBuffer(count));
        return count;
    }
    if (!BufferSerData->isChecked())
        SerialOutBuffer.clear(); // no application to take it, and nothing is to be kept
    return 0;
}
