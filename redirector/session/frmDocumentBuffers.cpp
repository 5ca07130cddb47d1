// The session's two buffers and its 50 ms tick: indicators, output towards the serial side,
// the idle flush of serial data and the ping schedule.
#include "redirector/session/frmDocument.h"

#include "redirector/session/PortControlPeer.h"
#include "redirector/session/SessionComPort.h"

#include "redirector/tools/NumericValue.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int TickMs = 50;
// The indicators turn green again on every third tick.
constexpr int LampTicks = 3;

} // namespace

std::int32_t frmDocument::Add2MyBuffer(const QByteArray& Bytes) {
    return MyBuffer.add(Bytes.constData(), static_cast<std::int32_t>(Bytes.size()));
}

QByteArray frmDocument::ReadFromMyBuffer(std::int32_t& NumBytes) {
    return MyBuffer.read(NumBytes);
}

std::int32_t frmDocument::Add2SerialOutBuffer(const QByteArray& Bytes) {
    return SerialOutBuffer.add(Bytes.constData(), static_cast<std::int32_t>(Bytes.size()));
}

QByteArray frmDocument::ReadFromSerialOutBuffer(std::int32_t& NumBytes) {
    return SerialOutBuffer.read(NumBytes);
}

void frmDocument::resetDataPath() {
    m_reopenTimer->stop();
    m_networkInputHeld = false;
    m_closingSockets.clear();
    m_portPeers.clear();
    m_comPort.reset();
    m_virtualPortSettings.reset();
    IdleTicks = 0;
}

void frmDocument::Timer2_Timer() {
    if (++LedTicks >= LampTicks) {
        setLamp(0, false);
        setLamp(1, false);
        LedTicks = 0;
    }
    // Most output leaves as soon as it arrives; this catches what the serial side could not
    // take then.
    pumpNetworkToSerial();
    if (MyBuffer.Count > 0)
        idleFlush();
    else
        pingCheck();
    portControlTick();
    // Input the serial side held back while the network could take no more.
    resumeSerialInput();
}

void frmDocument::idleFlush() {
    ++IdleTicks;
    const double timeout = numericValue(txtTimeoutValue->text());
    if (!(timeout < static_cast<double>(IdleTicks) * TickMs)) return;
    // Every client still busy with earlier output: the data waits for the next tick.
    if (!networkCanTake()) return;
    bool sent = false;
    std::int32_t all = -1;
    if (UdpMode || !dispatchTargets().empty()) {
        forwardToNetwork(ReadFromMyBuffer(all));
        sent = true;
    }
    if (sent || !BufferSerData->isChecked()) MyBuffer.clear();
    IdleTicks = 0;
}
