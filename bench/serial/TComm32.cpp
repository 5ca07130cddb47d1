/*
 * Drives a serial device through a file descriptor. Open() configures the line from the settings
 * in m_dcb and starts reader, writer and timer worker threads; Close() stops and joins them.
 * Read() and Write() exchange bytes with the workers through an input queue and an output queue,
 * each under its own lock, and wake a worker only when it is waiting. DTR and RTS go through a
 * ModemLines object. The notify, after-open and before-close hooks are called with their
 * exceptions swallowed.
 */
#include "bench/serial/Tcomm32.h"

#include "bench/serial/CommWorkers.h"
#include "platform/ModemLines.h"
#include "platform/SerialTermios.h"

#include <cstring>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <utility>

namespace ZaldoComm32 {

TComm32::TComm32() : m_modemLines(&ModemLines::system()) {}

TComm32::~TComm32() {
    try {
        // A destructor must not throw, so a close error from a worker that did not stop is dropped
        // here.
        Close();
    } catch (const EComm32Error&) {
    }
}

int TComm32::Read(std::uint8_t* buf, std::int32_t len) {
    int taken;
    bool wake;
    {
        std::lock_guard lock(m_inLock);
        taken = m_inQueue.Out(buf, len);
        // The wake takes m_aliveMutex, so it runs after m_inLock is released and the two locks are
        // never nested here.
        wake = roomMadeLocked();
    }
    if (wake) wakeReader();
    return taken;
}

bool TComm32::roomMadeLocked() {
    // Only a reader that stopped for lack of room needs waking, and only once the queue has room.
    // Clearing the flag means repeated reads wake it just once.
    if (!m_readWaitsForRoom || m_inQueue.room() == 0) return false;
    m_readWaitsForRoom = false;
    return true;
}

void TComm32::wakeReader() {
    std::lock_guard lock(m_aliveMutex);
    // m_workers is null while closed. Holding m_aliveMutex keeps Close() from resetting it during
    // the call.
    if (m_workers) m_workers->readWake.set();
}

int TComm32::Write(const std::uint8_t* buf, std::int32_t len) {
    // While writing is disabled nothing is queued and 0 is returned. Command() calls queueOutput
    // directly and is not held back by this flag.
    return m_writeDisabled ? 0 : queueOutput(buf, len);
}

int TComm32::Command(const char* text) {
    if (!text) return 0;
    return queueOutput(reinterpret_cast<const std::uint8_t*>(text),
                       static_cast<std::int32_t>(std::strlen(text)));
}

int TComm32::queueOutput(const std::uint8_t* data, std::int32_t len) {
    int queued;
    bool wake;
    {
        std::lock_guard lock(m_outLock);
        queued = m_outQueue.In(data, len);
        // Only the first queueing after the writer went idle signals it. Clearing the flag under
        // the lock means concurrent writers signal once.
        wake = queued > 0 && m_writerIdle;
        if (wake) m_writerIdle = false;
    }
    if (wake && m_workers) m_workers->writeWake.set();
    return queued;
}

void TComm32::PurgeRead(bool /*abort: nothing is ever pending on a descriptor*/) {
    if (!m_opened) return;
    // The kernel's pending input is flushed before the local queue, then a reader waiting for room
    // is woken.
    tcflush(m_port.fd(), TCIFLUSH);
    bool wake;
    {
        std::lock_guard lock(m_inLock);
        m_inQueue.Discard();
        wake = roomMadeLocked();
    }
    if (wake) wakeReader();
}

void TComm32::PurgeWrite(bool /*abort*/) {
    if (!m_opened) return;
    tcflush(m_port.fd(), TCOFLUSH);
    std::lock_guard lock(m_writeLock);
    m_outQueue.Discard();
}

int TComm32::ResetModem() {
    return Command("ATZ\r");
}

int TComm32::InitModem() {
    // For example, flow code 3 and auto answer 2 give "ATE0&K3S0=2\r".
    const QByteArray text =
        QStringLiteral("ATE0&K%1S0=%2\r").arg(fGetFCtrl()).arg(m_autoAnswer).toLatin1();
    return Command(text.constData());
}

bool TComm32::EscapeCommFunction(std::uint32_t func) {
    if (!m_opened) return false;
    // Only the four DTR/RTS set and clear codes are accepted. For example, CLRRTS gives rts true
    // and on false, which drops RTS. The cached flag changes only after the line call succeeds.
    const bool rts = func == SETRTS || func == CLRRTS;
    const bool on = func == SETRTS || func == SETDTR;
    if (!rts && func != SETDTR && func != CLRDTR) return false;
    if (!m_modemLines->set(m_port.fd(), rts ? TIOCM_RTS : TIOCM_DTR, on)) return false;
    (rts ? m_rts : m_dtr) = on;
    return true;
}

void TComm32::fSetDTR(bool on) {
    // While closed, only the cached level changes; openSteps() carries it into the DCB's DTR
    // control.
    if (m_opened)
        EscapeCommFunction(on ? SETDTR : CLRDTR);
    else
        m_dtr = on;
}

void TComm32::fSetRTS(bool on) {
    if (m_opened)
        EscapeCommFunction(on ? SETRTS : CLRRTS);
    else
        m_rts = on;
}

TComm32::TFlowControl TComm32::fGetFCtrl() const {
    // Reads the DCB back as a code: hardware plus software flow gives 6, hardware alone 3,
    // software alone 4, anything else 0. fSetFCtrl(5) sets the same bits as 4 and so reads back as
    // 4.
    if (m_dcb.fOutxCtsFlow && m_dcb.fOutX) return 6;
    if (m_dcb.fOutxCtsFlow) return 3;
    if (m_dcb.fOutX) return 4;
    return 0;
}

void TComm32::fSetFCtrl(TFlowControl code) {
    // The port is closed first, so the new flow settings take effect at the next Open(). Close()
    // throws if a worker does not stop.
    Close();
    const bool rtsCts = code == 3 || code == 6;
    const bool xonXoff = code == 4 || code == 5 || code == 6;
    m_dcb.fRtsControl = rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    m_dcb.fOutxCtsFlow = rtsCts;
    m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
    m_dcb.fOutxDsrFlow = 0;
    m_dcb.fInX = xonXoff;
    m_dcb.fOutX = xonXoff;
}

void TComm32::SetPortNo(int portNo) {
    m_portNo = portNo;
    m_deviceName = QStringLiteral("COM%1").arg(portNo);
}

void TComm32::SetHwSizes(long inSize, long outSize) {
    m_hwInSize = inSize;
    m_hwOutSize = outSize;
}

void TComm32::SetInBufSize(std::int32_t size) {
    bool wake;
    {
        // scoped_lock takes both locks without lock-order deadlock. A larger queue may give a
        // waiting reader room, hence the wake check.
        std::scoped_lock lock(m_readLock, m_inLock);
        m_inQueue.fSetBufSize(size);
        wake = roomMadeLocked();
    }
    if (wake) wakeReader();
}

void TComm32::SetOutBufSize(std::int32_t size) {
    std::scoped_lock lock(m_writeLock, m_outLock);
    m_outQueue.fSetBufSize(size);
}

void TComm32::CommNotify(int events) {
    if (!m_onNotify) return;
    try {
        // Swallowing hook exceptions keeps them from unwinding through Open(), Close() or whoever
        // raised the event.
        m_onNotify(*this, events);
    } catch (...) {
    }
}

void TComm32::CommAfterOpen() {
    if (!m_afterOpen) return;
    try {
        m_afterOpen(*this);
    } catch (...) {
    }
}

void TComm32::CommBeforeClose() {
    if (!m_beforeClose) return;
    try {
        m_beforeClose(*this);
    } catch (...) {
    }
}

void TComm32::Open() {
    if (m_opened) return;
    // The ring counter starts again at 0 on each open.
    m_ringCounter = 0;
    const std::uint8_t code = openSteps();
    if (code != 0) {
        // Close() undoes whichever steps succeeded (threads, descriptor) before the error is
        // thrown. std::exchange hands over the message openSteps left and clears it for the next
        // attempt.
        Close();
        throw EComm32Error(code, std::exchange(m_openFailure, QString()));
    }
    m_opened = true;
    m_writeDisabled = false;
    // If the modem status cannot be read, all lines count as low (0).
    m_modemStatus = readModemStatus().value_or(0);
    m_dtr = m_dcb.fDtrControl != DTR_CONTROL_DISABLE;
    m_rts = m_dcb.fRtsControl != RTS_CONTROL_DISABLE;
    // Listeners hear of the line change before the after-open hook runs.
    CommNotify(EV_MODEM_LINES);
    CommAfterOpen();
}

std::uint8_t TComm32::openSteps() {
    // Each step returns its own error code, so the caller learns which one failed; 0 means all
    // passed.
    if (!m_inQueue.hasStorage()) return EComm32Error::ReadBufferInit;
    if (!m_outQueue.hasStorage()) return EComm32Error::WriteBufferInit;
    const QString device = m_portMap.devicePath(m_portNo);
    if (const int err = m_port.open(device); err != 0) {
        // The user needs the device and the system's reason to put it right.
        m_openFailure = QStringLiteral("%1: %2: %3")
                            .arg(TCommSerialPortInfo::PortName(m_portNo), device,
                                 QString::fromStdString(std::generic_category().message(err)));
        return EComm32Error::OpenPort;
    }
    m_hungUp = false;
    // Unless the driver owns the line (handshake, or toggle for RTS), the DCB takes the level the
    // user set while the port was closed.
    if (m_dcb.fDtrControl != DTR_CONTROL_HANDSHAKE)
        m_dcb.fDtrControl = m_dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    if (m_dcb.fRtsControl != RTS_CONTROL_HANDSHAKE && m_dcb.fRtsControl != RTS_CONTROL_TOGGLE)
        m_dcb.fRtsControl = m_rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    if (!applyLine()) return EComm32Error::SetCommState;
    m_eventChar = static_cast<std::uint8_t>(m_dcb.EvtChar);
    {
        std::lock_guard lock(m_aliveMutex);
        // Created under m_aliveMutex so that wakeReader() never sees the pointer while it is being
        // replaced.
        m_workers = std::make_unique<Workers>();
    }
    if (!m_workers->readWake.isValid() || !m_workers->timerWake.isValid())
        return EComm32Error::ReadEvent;
    if (!m_workers->writeWake.isValid()) return EComm32Error::WriteEvent;
    // A failure of either the reader or the timer reports ReadThread, and Close() then stops
    // whichever thread did start.
    if (!m_workers->start(m_workers->reader, m_readRun, m_readAlive, [this] { readLoop(); }) ||
        !m_workers->start(m_workers->timer, m_timerRun, m_timerAlive, [this] { timerLoop(); }))
        return EComm32Error::ReadThread;
    if (!m_workers->start(m_workers->writer, m_writeRun, m_writeAlive, [this] { writeLoop(); }))
        return EComm32Error::WriteThread;
    return 0;
}

bool TComm32::applyLine() {
    const std::optional<SerialLineSettings> line = lineSettingsOf(m_dcb);
    if (!line || !applyLineSettings(m_port.fd(), *line)) return false;
    // RTS under handshake belongs to the driver; raising it first does no harm.
    const int fd = m_port.fd();
    // DTR and RTS are raised unless their DCB control is set to disable.
    return m_modemLines->set(fd, TIOCM_DTR, m_dcb.fDtrControl != DTR_CONTROL_DISABLE) &&
           m_modemLines->set(fd, TIOCM_RTS, m_dcb.fRtsControl != RTS_CONTROL_DISABLE);
}

void TComm32::Close() {
    const bool wasOpen = m_opened;
    if (wasOpen) CommBeforeClose();
    // Run flags are cleared before the wakes, so each worker sees the stop request when it wakes.
    m_readRun = m_writeRun = m_timerRun = false;
    std::uint8_t code = 0;
    if (m_workers) {
        m_workers->readWake.set();
        m_workers->writeWake.set();
        m_workers->timerWake.set();
        if (!waitForWorkers())
            code = m_writeAlive ? EComm32Error::CloseWriteThread : EComm32Error::CloseReadThread;
        // A worker held up in a hook is still waited for: it uses this object to the end.
        m_workers->join();
        std::lock_guard lock(m_aliveMutex);
        m_workers.reset();
    }
    m_port.close();
    // The cached levels go back to what the DCB says, which are the values the next Open() starts
    // from.
    m_dtr = m_dcb.fDtrControl != DTR_CONTROL_DISABLE;
    m_rts = m_dcb.fRtsControl != RTS_CONTROL_DISABLE;
    if (wasOpen) {
        m_opened = false;
        m_modemStatus = 0;
        CommNotify(EV_MODEM_LINES);
    }
    // The error is thrown only after the descriptor is closed and state is reset, so even a failed
    // close leaves the object closed.
    if (code != 0) throw EComm32Error(code);
}

bool TComm32::waitForWorkers() {
    std::unique_lock lock(m_aliveMutex);
    // The predicate covers spurious wakeups. threadDone() changes the flags under the same mutex,
    // so no notification is missed.
    return m_aliveChanged.wait_for(lock, std::chrono::milliseconds(500), [this] {
        return !m_readAlive && !m_writeAlive && !m_timerAlive;
    });
}

void TComm32::threadDone(std::atomic<bool>& alive) {
    std::lock_guard lock(m_aliveMutex);
    // Setting the flag under m_aliveMutex before notifying means waitForWorkers() cannot miss it.
    alive = false;
    m_aliveChanged.notify_all();
}

} // namespace ZaldoComm32
