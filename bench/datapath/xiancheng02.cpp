/*
 * Runs the cyclic send loop on its own thread, sharing all state with the calling thread under
 * m_mutex and waking either side through m_changed. threadMain sleeps until start() sets
 * m_startRequested. runLoop then reads one group at a time, waits out the interval, appends the
 * checksum and announces the group, and blocks until groupHandedOver() clears m_ackPending. pause
 * and resume only flip m_state, which the waits check, while stop and terminate set flags that
 * ending() reports, making each wait return.
 */
#include "bench/datapath/xiancheng02.h"

#include "bench/datapath/ChecksumCatalogue.h"

xiancheng02::xiancheng02(QObject* parent) : QObject(parent) {
    // m_thread is declared last, so the mutex, condition variable and state already exist when the
    // thread starts running.
    m_thread = std::thread([this] { threadMain(); });
}

xiancheng02::~xiancheng02() {
    terminate();
    // terminate() ends the loop at its next check and threadMain then returns, which lets the join
    // complete.
    m_thread.join();
}

void xiancheng02::start(const CyclicSendSettings& settings) {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Idle || m_terminating)
        return;
    m_settings = settings;
    m_state = State::Running;
    m_startRequested = true;
    m_changed.notify_all();
}

void xiancheng02::resume(const CyclicSendSettings& settings) {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Paused)
        return;
    m_settings = settings;
    m_state = State::Running;
    m_changed.notify_all();
}

bool xiancheng02::pause() {
    std::lock_guard lock(m_mutex);
    if (m_state == State::Running)
        m_state = State::Paused;
    // Notifies even when not running; the worker re-checks m_state inside awaitRunning or
    // waitUntil.
    m_changed.notify_all();
    return m_ackPending;
}

QByteArray xiancheng02::takeGroup() {
    std::lock_guard lock(m_mutex);
    if (!m_ackPending)
        return {};
    // The worker only overwrites m_group after m_ackPending is cleared, so while it is set these
    // bytes are the announced group.
    return QByteArray(reinterpret_cast<const char*>(m_group.data()), m_groupSize);
}

void xiancheng02::groupHandedOver(const CyclicSendSettings& settings) {
    std::lock_guard lock(m_mutex);
    if (!m_ackPending)
        return;
    m_settings = settings;
    m_ackPending = false;
    m_changed.notify_all();
}

void xiancheng02::stop() {
    std::lock_guard lock(m_mutex);
    if (m_state == State::Idle) return;
    m_state = State::Idle;
    // m_stopping stays set until runLoop has returned and threadMain clears it; a start() in
    // between only sets m_startRequested, which threadMain takes up next.
    m_stopping = true;
    m_ackPending = false;
    m_changed.notify_all();
}

void xiancheng02::terminate() {
    std::lock_guard lock(m_mutex);
    m_terminating = true;
    m_changed.notify_all();
}

void xiancheng02::threadMain() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_terminating || m_startRequested; });
        if (m_terminating)
            return;
        m_startRequested = false;
        runLoop(lock);
        m_stopping = false;
    }
}

bool xiancheng02::awaitRunning(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return ending() || m_state == State::Running; });
    return !ending();
}

bool xiancheng02::waitUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
    for (;;) {
        // Paused: nothing counts until the loop is continued, then only what is left.
        if (!awaitRunning(lock)) return false;
        // Woken early by a pause, the predicate is true and the loop goes back to awaitRunning.
        // The deadline does not move, so after a resume only the rest of the time is waited, or
        // none when it has passed.
        if (!m_changed.wait_until(lock, deadline,
                                  [this] { return ending() || m_state != State::Running; }))
            return true; // the time is up
        if (ending()) return false;
    }
}

void xiancheng02::runLoop(std::unique_lock<std::mutex>& lock) {
    // cursor and lastHandedOver survive pauses, so a resumed loop goes on with the next group of
    // the text.
    int cursor = 0;
    int groups = 0;
    Clock::time_point lastHandedOver;
    for (;;) {
        if (!awaitRunning(lock))
            return;
        // A copy taken under the lock: text views into this copy and stays valid while the lock is
        // released to read the group.
        const CyclicSendSettings settings = m_settings;
        const std::string_view text = settings.text;
        lock.unlock();
        Q_EMIT groupStarted();
        int n = ReadSendGroup(text, cursor, m_group, settings.hex);
        // At the end of the text, recycling starts again at 0; an empty text reads nothing twice
        // and the loop ends.
        if (n < 1 && settings.recycle) {
            cursor = 0;
            n = ReadSendGroup(text, cursor, m_group, settings.hex);
        }
        if (n > 0 && !settings.hex) n = ReplaceLineEnd(m_group, n, settings.lineEnd);
        lock.lock();
        if (ending()) return;
        if (n < 1) break;
        // The interval counts from when the last group was handed over, so a pause anywhere
        // after that uses up the same time.
        if (groups > 0 &&
            !waitUntil(lock, lastHandedOver + std::chrono::milliseconds(settings.intervalMs)))
            return;
        // The settings may have changed during the wait: the checksum follows the latest.
        if (m_settings.checksum) {
            // An explicit checksumOrder overrides the order that comes with the catalogue entry,
            // and n becomes the length that append returns.
            ChecksumChoice checksum = ChecksumCatalogue::choice(
                ChecksumCatalogue::atPosition(m_settings.checksumMode), m_settings.fixedByte);
            if (m_settings.checksumOrder) checksum.order = *m_settings.checksumOrder;
            n = ChecksumCatalogue::append(checksum, m_group.data(), n);
        }
        m_groupSize = n;
        m_ackPending = true;
        // Emitted without the lock so that takeGroup and groupHandedOver, which lock m_mutex, can
        // run meanwhile.
        lock.unlock();
        Q_EMIT groupReady();
        lock.lock();
        m_changed.wait(lock, [this] { return ending() || !m_ackPending; });
        if (ending()) return;
        // The interval before the next group counts from here.
        lastHandedOver = Clock::now();
        ++groups;
    }
    // Only a loop that ran out of groups gets here; stop() sets Idle itself.
    m_state = State::Idle;
    lock.unlock();
    Q_EMIT loopEnded();
    lock.lock();
}
