/*
 * Layers packages over a TComm32 engine by hooking its notify callback. Received bytes become
 * queued records whose data starts 4 bytes in, after a length read by recordLength(). Queued
 * outgoing records are framed and written. Head/tail framing with ctrl escapes is decoded on each
 * receive event. In frame-timeout mode, a timer thread closes a package once an interval passes
 * with no new bytes. m_rxMutex guards the receive side and m_txMutex the send side; the setters
 * take both and clear all package state.
 */
#include "bench/serial/Tcommpkg.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ZaldoComm32 {

namespace {

std::int32_t foldPackageSize(std::int32_t size) {
    // For example, -5 becomes 0, and anything above MaxPackageSize becomes MaxPackageSize.
    return std::clamp(size, 0, TCommPackage::MaxPackageSize);
}

} // namespace

TCommPackage::TCommPackage(TComm32& comm)
    : m_comm(comm), m_inQueue(m_queueSize, m_packageSize + 4),
      m_outQueue(m_queueSize, m_packageSize + 4) {
    allocateRecords();
    // The previous handler is kept, chained from fNewCommNotify, and restored by the destructor.
    m_previous = comm.OnCommNotify();
    comm.SetOnCommNotify([this](TComm32& sender, int events) { fNewCommNotify(sender, events); });
    m_timer = std::thread([this] { _TimerThread(); });
}

TCommPackage::~TCommPackage() {
    // Unhooking first stops engine events from reaching this object before the timer thread is
    // stopped and joined.
    m_comm.SetOnCommNotify(m_previous);
    m_run = false;
    wake();
    m_timer.join();
}

void TCommPackage::allocateRecords() {
    const std::size_t size = static_cast<std::size_t>(m_packageSize);
    m_decoder.setCapacity(size);
    // Worst case, every data byte is escaped (2 bytes each) and head and tail are doubled (4
    // bytes); for example, size 10 needs 24.
    m_frame.assign(2 * size + 4, 0);
}

void TCommPackage::wake() {
    std::lock_guard lock(m_wakeMutex);
    // The flag lets a wake sent before the timer starts waiting still be seen.
    m_wakeSignalled = true;
    m_wakeChanged.notify_all();
}

// Both locks held.
void TCommPackage::resetLocked() {
    m_decoder.reset();
    m_sent = m_frameLength = 0;
    m_inQueue.Clear();
    m_outQueue.Clear();
}

void TCommPackage::fSetActive(bool active) {
    {
        std::scoped_lock lock(m_rxMutex, m_txMutex);
        m_active = active;
        resetLocked();
    }
    wake();
}

void TCommPackage::fSetQSize(std::int32_t count) {
    {
        std::scoped_lock lock(m_rxMutex, m_txMutex);
        m_queueSize = count;
        m_inQueue.SetQueue(count, static_cast<std::int32_t>(m_inQueue.ElementSize()));
        m_outQueue.SetQueue(count, static_cast<std::int32_t>(m_outQueue.ElementSize()));
        resetLocked();
    }
    wake();
}

void TCommPackage::fSetPkgSz(std::int32_t size) {
    size = foldPackageSize(size);
    {
        std::scoped_lock lock(m_rxMutex, m_txMutex);
        m_packageSize = size;
        // The queues keep their element count but take the new element size. The frame buffer and
        // decoder capacity follow.
        m_inQueue.SetQueue(static_cast<std::int32_t>(m_inQueue.Count()), size + 4);
        m_outQueue.SetQueue(static_cast<std::int32_t>(m_outQueue.Count()), size + 4);
        allocateRecords();
        resetLocked();
    }
    wake();
}

void TCommPackage::fSetPkgType(TCommPackageType type) {
    {
        std::scoped_lock lock(m_rxMutex, m_txMutex);
        m_packageType = type;
        resetLocked();
    }
    wake();
}

void TCommPackage::fSetPkgInterval(std::int32_t ms) {
    // The interval is stored without the locks; wake() makes the timer start a new wait with it at
    // once.
    m_packageInterval = ms;
    wake();
}

std::uint32_t TCommPackage::ReadPackage(std::uint8_t* buf, std::uint32_t len) {
    if (!m_active) return 0;
    const std::uint8_t* record = m_inQueue.Front();
    if (!record) return 0;
    const std::uint32_t length = recordLength(record);
    // A compatible read copies the whole record, header included. len 0 means the buffer holds a
    // full queue element; otherwise it must fit 4 + length, or nothing is taken. The return value
    // 1 counts one package.
    if (m_packageType == cptCompatiblePkg) {
        if (!buf) return 0;
        const std::size_t recordSize =
            len == 0 ? static_cast<std::size_t>(m_inQueue.ElementSize()) : 4u + length;
        if (len != 0 && len < recordSize) return 0;
        std::memcpy(buf, record, recordSize);
        m_inQueue.Pop();
        return 1;
    }
    // With no buffer or len 0, the call only reports the waiting package's length. A short buffer
    // takes the first len bytes and drops the rest, e.g. length 10 with len 4 copies 4.
    if (!buf || len == 0) return length;
    const std::uint32_t taken = std::min(len, length);
    std::memcpy(buf, record + 4, taken);
    m_inQueue.Pop();
    return taken;
}

std::uint32_t TCommPackage::WritePackage(const std::uint8_t* buf, std::uint32_t len) {
    if (!m_active || !buf) return 0;
    std::uint32_t length;
    const std::uint8_t* data;
    if (m_packageType == cptCompatiblePkg) {
        // Compatible input is a record: a 4-byte length, then data. The length is capped at the
        // package size, and a nonzero len must hold both header and data; e.g. len 8 with length 6
        // gives 4 < 6 and fails.
        if (len != 0 && len < 4) return 0;
        length = std::min<std::uint32_t>(recordLength(buf), m_packageSize);
        if (len != 0 && len - 4 < length) return 0;
        data = buf + 4;
    } else {
        if (len == 0) return 0;
        length = std::min<std::uint32_t>(len, m_packageSize);
        data = buf;
    }
    // The writer is driven here because an idle engine sends no TXEMPTY event to start it.
    if (!m_outQueue.In(data, length)) return 0;
    {
        std::lock_guard lock(m_txMutex);
        _WritePackage();
    }
    // Compatible mode counts packages (1); the other modes count bytes taken.
    return m_packageType == cptCompatiblePkg ? 1 : length;
}

void TCommPackage::PurgeRead() {
    if (!m_active) return;
    // Holding the decoders off makes this thread the engine input queue's only consumer.
    std::lock_guard lock(m_rxMutex);
    m_comm.PurgeRead(false);
    m_inQueue.Clear();
}

void TCommPackage::PurgeWrite() {
    if (!m_active) return;
    {
        std::lock_guard lock(m_txMutex);
        m_outQueue.Clear();
        m_sent = m_frameLength = 0;
    }
    m_comm.PurgeWrite(false);
}

void TCommPackage::CallNotify(int events) {
    if (m_onPackage) m_onPackage(*this, events);
}

void TCommPackage::fNewCommNotify(TComm32& sender, int events) {
    if (m_active) {
        // RXCHAR and TXEMPTY are passed on only when a whole package is waiting or the package
        // queue is empty; all other events pass through unchanged.
        int packageEvents = events & ~(EV_RXCHAR | EV_TXEMPTY);
        // In frame-timeout mode, received bytes are collected by the timer thread instead.
        if ((events & EV_RXCHAR) && m_packageType != cptFrameTimeout) {
            std::lock_guard lock(m_rxMutex);
            _ReadHeadTailPackage();
            if (m_inQueue.held() > 0) packageEvents |= EV_RXCHAR;
        }
        if (events & EV_TXEMPTY) {
            std::lock_guard lock(m_txMutex);
            _WritePackage();
            if (m_outQueue.held() == 0) packageEvents |= EV_TXEMPTY;
        }
        if (packageEvents != 0) CallNotify(packageEvents);
    }
    // The previous handler always sees the raw engine events, whether or not packages are active.
    if (m_previous) m_previous(sender, events);
}

// m_rxMutex held. Decodes everything the engine holds.
void TCommPackage::_ReadHeadTailPackage() {
    if (!m_active || m_packageType == cptFrameTimeout) return;
    const FrameDecoder::Marks marks{m_frameHead, m_frameTail, m_frameCtrl};
    std::uint8_t buf[DecodeChunk];
    int n;
    // Reads DecodeChunk bytes at a time until the engine is empty, so one event drains every
    // pending byte.
    while ((n = m_comm.Read(buf, sizeof buf)) > 0)
        m_decoder.decode(buf, static_cast<std::size_t>(n), marks, m_queueReceived);
}

void TCommPackage::queueReceived(const std::uint8_t* data, std::uint32_t length, bool cut) {
    // A cut package is still queued but counted. A package that finds the queue full is counted as
    // dropped.
    if (cut) ++m_truncated;
    if (!m_inQueue.In(data, length)) ++m_dropped;
}

// m_txMutex held.
void TCommPackage::_WritePackage() {
    // A frame left half written is continued first. Write returns how many bytes the engine took,
    // and m_sent advances until the frame is done.
    if (m_sent < m_frameLength) {
        m_sent += m_comm.Write(m_frame.data() + m_sent,
                               static_cast<std::int32_t>(m_frameLength - m_sent));
        return;
    }
    const std::uint8_t* record = m_outQueue.Front();
    if (!record) return;
    const std::uint32_t length = std::min<std::uint32_t>(recordLength(record), m_packageSize);
    // Frame-timeout packages go out unframed; the gap after them marks their end.
    if (m_packageType == cptFrameTimeout) {
        std::memcpy(m_frame.data(), record + 4, length);
        m_frameLength = length;
    } else {
        m_frameLength = encodeFrame(record + 4, length, m_frameHead, m_frameTail, m_frameCtrl,
                                    m_doubleFrameMark, m_frame.data());
    }
    // The record leaves the queue once it is framed; m_frame holds it until it is fully sent.
    m_outQueue.Pop();
    m_sent = m_comm.Write(m_frame.data(), static_cast<std::int32_t>(m_frameLength));
}

std::uint32_t TCommPackage::encodeFrame(const std::uint8_t* data, std::uint32_t length,
                                        std::uint8_t head, std::uint8_t tail, std::uint8_t ctrl,
                                        bool doubleMark, std::uint8_t* out) {
    std::uint32_t n = 0;
    // For example, data {head} with doubled marks gives head, head, ctrl, head, tail, tail: 6
    // bytes.
    if (doubleMark) out[n++] = head;
    out[n++] = head;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        if (b == head || b == tail || b == ctrl) out[n++] = ctrl;
        out[n++] = b;
    }
    out[n++] = tail;
    if (doubleMark) out[n++] = tail;
    return n;
}

// m_rxMutex held. Appends everything the engine holds to the package being assembled;
// true when anything came.
bool TCommPackage::_ReadTimeoutPackage() {
    std::uint8_t buf[DecodeChunk];
    bool any = false;
    int n;
    while ((n = m_comm.Read(buf, sizeof buf)) > 0) {
        any = true;
        m_decoder.append(buf, static_cast<std::size_t>(n));
    }
    return any;
}

void TCommPackage::_TimerThread() {
    while (m_run) {
        {
            std::unique_lock lock(m_wakeMutex);
            const auto signalled = [this] { return m_wakeSignalled; };
            // In frame-timeout mode the thread polls every interval (at least 1 ms). Otherwise it
            // sleeps until a setter or shutdown wakes it.
            if (m_packageType == cptFrameTimeout && m_active)
                m_wakeChanged.wait_for(
                    lock, std::chrono::milliseconds(std::max(1L, m_packageInterval.load())),
                    signalled);
            else
                m_wakeChanged.wait(lock, signalled);
            m_wakeSignalled = false;
        }
        if (!m_run) break;
        bool completed = false;
        {
            std::lock_guard lock(m_rxMutex);
            if (!m_active || m_packageType != cptFrameTimeout) continue;
            // A package closes when one whole poll brings no bytes while some are held. For
            // example, at 20 ms, bytes arriving in one poll and none in the next close it at the
            // second poll.
            if (!_ReadTimeoutPackage() && !m_decoder.empty()) {
                m_decoder.complete(m_queueReceived);
                completed = true;
            }
        }
        // The notify runs after m_rxMutex is released, so a handler that calls PurgeRead(), which
        // takes it, does not block on it.
        if (completed) CallNotify(EV_RXCHAR);
    }
}

} // namespace ZaldoComm32
