/*
 * Runs a sequence as a stack of levels, each holding a step list, a cursor and the rounds left.
 * runNext walks that stack, unfolds repeats and begins the first real step. A step ends through
 * end in one of four ways: at once (use, send, close), on the transport's opening report, on
 * received bytes matching the expectation, or when the timer runs out. end emits stepFinished and
 * queues the next runNext through the event loop. m_generation stamps each queued call, so a stop
 * or a new start voids calls still waiting.
 */
#include "bench/automation/SequenceRunner.h"

#include "bench/automation/EscapedBytes.h"

#include <algorithm>

SequenceRunner::SequenceRunner(SequenceTransport& transport, QObject* parent)
    : QObject(parent), m_transport(transport) {
    m_timer.setSingleShot(true);
    // Time-outs are what a sequence checks: they end on time, not within a coarse slack.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SequenceRunner::onTimer);
    // The transport keeps these lambdas, which capture this, so its opening and receive reports
    // reach onOpened and onReceived here.
    m_transport.setHandlers(
        [this](SequencePane pane, const std::string& failure) { onOpened(pane, failure); },
        [this](SequencePane pane, std::span<const std::uint8_t> bytes) {
            onReceived(pane, bytes);
        });
}

void SequenceRunner::start(const SequenceSteps& steps) {
    m_levels = {Level{&steps}};
    // Empties both panes' kept bytes and drop counts left over from an earlier run.
    m_input = {};
    m_passed = m_failed = 0;
    m_running = true;
    // Voids any runNext still queued from an earlier run before this run queues its own.
    ++m_generation;
    scheduleNext();
}

void SequenceRunner::stop() {
    if (!m_running) return;
    // Bumped before finished is emitted, so a runNext queued by the last end never runs.
    ++m_generation;
    m_timer.stop();
    // With no expectation and no opening, late reports are ignored: onReceived only stores bytes,
    // and onOpened returns early. A null m_step makes onTimer return.
    m_expectation.reset();
    m_opening.reset();
    m_step = nullptr;
    m_levels.clear();
    m_running = false;
    Q_EMIT finished(m_passed, m_failed);
}

void SequenceRunner::scheduleNext() {
    // Through the event loop, so that what arrived meanwhile is taken in before the next step.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            // A stop or restart since queuing changed m_generation, so this call does nothing.
            if (generation == m_generation) runNext();
        },
        Qt::QueuedConnection);
}

void SequenceRunner::runNext() {
    while (!m_levels.empty()) {
        Level& level = m_levels.back();
        // List done: a repeat 3 level starts with rounds 3 and restarts at 0 twice, then is popped
        // when rounds reaches 0. The root level has rounds 1, so it pops after one pass, and an
        // empty stack ends the run below.
        if (level.next == level.steps->size()) {
            if (--level.rounds > 0)
                level.next = 0;
            else
                m_levels.pop_back();
            continue;
        }
        // The cursor moves before the step runs, so the next runNext resumes after it. step points
        // into the step lists, not into m_levels, so pushing a level leaves it valid.
        const SequenceStep& step = (*level.steps)[level.next++];
        if (step.kind == SequenceStepKind::Repeat) {
            // A repeat with count 0 or an empty body is skipped and produces no stepFinished.
            if (step.count > 0 && !step.body.empty())
                m_levels.push_back(Level{&step.body, 0, step.count});
            continue;
        }
        begin(step);
        return;
    }
    // Reached when the stack is empty. Unlike stop, this leaves m_generation as it is.
    m_running = false;
    Q_EMIT finished(m_passed, m_failed);
}

void SequenceRunner::begin(const SequenceStep& step) {
    m_step = &step;
    // Restarted for every step; it gives the result's ms and onTimer's check against m_timeoutMs.
    m_clock.start();
    switch (step.kind) {
    case SequenceStepKind::OpenSerial:
        beginOpen(step, SequencePane::Serial);
        break;
    case SequenceStepKind::OpenTcp:
    case SequenceStepKind::OpenUdp:
    case SequenceStepKind::ListenTcp:
    case SequenceStepKind::ListenUdp:
        beginOpen(step, SequencePane::Net);
        break;
    case SequenceStepKind::Use:
        // Later send, expect and close steps act on this pane; use passes at once.
        m_pane = step.pane;
        end(true);
        break;
    case SequenceStepKind::Send:
        // Passes as soon as the transport accepts the bytes, without waiting for them to go out.
        endWith(m_transport.send(m_pane, step.bytes));
        break;
    case SequenceStepKind::Expect:
        m_expectation.emplace(step);
        m_timeoutMs = step.ms;
        // The timer starts before the check: a match from bytes already kept ends the step, and
        // end stops the timer. Starting it afterwards would leave it armed past the step's end.
        m_timer.start(step.ms);
        checkExpectation();
        break;
    case SequenceStepKind::Wait:
        m_timeoutMs = step.ms;
        m_timer.start(step.ms);
        break;
    case SequenceStepKind::Close:
        endWith(m_transport.close(m_pane));
        break;
    // Never reached, since runNext unfolds repeats itself.
    case SequenceStepKind::Repeat:
        break;
    }
}

void SequenceRunner::beginOpen(const SequenceStep& step, SequencePane pane) {
    m_pane = pane;
    input(pane) = {}; // a new connection starts with nothing received
    // Set before the transport is called, because the opening may be reported during the open call
    // itself.
    m_opening = pane;
    m_timeoutMs = OpenTimeoutMs;
    m_timer.start(OpenTimeoutMs);
    switch (step.kind) {
    case SequenceStepKind::OpenSerial:
        m_transport.openSerial(step.serial);
        break;
    case SequenceStepKind::OpenTcp:
        m_transport.openTcp(step.host, step.port);
        break;
    case SequenceStepKind::OpenUdp:
        m_transport.openUdp(step.host, step.port);
        break;
    case SequenceStepKind::ListenTcp:
        m_transport.listenTcp(step.port);
        break;
    // Only ListenUdp gets here, since begin sends just the five opening kinds.
    default:
        m_transport.listenUdp(step.port);
        break;
    }
}

void SequenceRunner::onOpened(SequencePane pane, const std::string& failure) {
    // Reports for another pane, or after end reset m_opening (for example after a time-out), are
    // dropped.
    if (!m_opening || *m_opening != pane) return;
    endWith(failure);
}

void SequenceRunner::onReceived(SequencePane pane, std::span<const std::uint8_t> bytes) {
    PaneInput& in = input(pane);
    in.bytes.insert(in.bytes.end(), bytes.begin(), bytes.end());
    // With 1 048 500 bytes kept and 200 arriving, the pane holds 1 048 700, so excess is 124. The
    // 124 oldest go, and dropped grows by 124.
    if (in.bytes.size() > MaxKeptBytes) {
        const std::size_t excess = in.bytes.size() - MaxKeptBytes;
        in.bytes.erase(in.bytes.begin(), in.bytes.begin() + static_cast<std::ptrdiff_t>(excess));
        in.dropped += excess;
    }
    // Bytes for the other pane are kept for later, but they never end the current expect.
    if (m_expectation && pane == m_pane) checkExpectation();
}

void SequenceRunner::checkExpectation() {
    PaneInput& in = input(m_pane);
    const std::optional<std::size_t> end = m_expectation->matchEnd(in.bytes);
    if (!end) return;
    // Everything up to the match's end is used up; whatever follows stays for the next expect.
    in.bytes.erase(in.bytes.begin(), in.bytes.begin() + static_cast<std::ptrdiff_t>(*end));
    in.dropped = 0;
    // this-> is needed because the local end hides the member function.
    this->end(true);
}

void SequenceRunner::onTimer() {
    if (!m_step) return;
    // A timer may come a hair early; the step never ends before its time.
    if (const qint64 left = m_timeoutMs - m_clock.elapsed(); left > 0) {
        m_timer.start(static_cast<int>(left));
        return;
    }
    switch (m_step->kind) {
    case SequenceStepKind::Expect:
        end(false, unmatchedInput(input(m_pane)));
        break;
    case SequenceStepKind::Wait:
        end(true);
        break;
    default: // an opening that did not complete
        // Close's reason is ignored. With OpenTimeoutMs 10000 the text reads "... within 10 s".
        m_transport.close(m_pane);
        end(false, m_step->kind == SequenceStepKind::ListenTcp
                       ? "no client within " + std::to_string(OpenTimeoutMs / 1000) + " s"
                       : "not open within " + std::to_string(OpenTimeoutMs / 1000) + " s");
        break;
    }
}

// Also empties the pane's input, so a failed expect uses up everything it saw.
std::string SequenceRunner::unmatchedInput(PaneInput& in) const {
    std::string text = "got ";
    if (in.dropped > 0) text += "(" + std::to_string(in.dropped) + " bytes before these) ";
    if (in.bytes.empty()) {
        text += "nothing";
    } else {
        // With 300 bytes kept, 256 are shown in hex, followed by "(44 more bytes)".
        const std::size_t shown = std::min(in.bytes.size(), MaxShownBytes);
        text += EscapedBytes::toHex({in.bytes.data(), shown});
        if (shown < in.bytes.size())
            text += " ... (" + std::to_string(in.bytes.size() - shown) + " more bytes)";
    }
    in = {};
    return text;
}

void SequenceRunner::endWith(std::string failure) {
    const bool passed = failure.empty();
    end(passed, std::move(failure));
}

void SequenceRunner::end(bool passed, std::string detail) {
    m_timer.stop();
    m_expectation.reset();
    m_opening.reset();
    // Built before m_step is cleared; the result points to the step in the caller's list.
    SequenceStepResult result{m_step, passed, m_clock.elapsed(), std::move(detail)};
    m_step = nullptr;
    // The conditional yields a reference, so exactly one counter grows.
    ++(passed ? m_passed : m_failed);
    Q_EMIT stepFinished(result);
    // Queued rather than called, so stepFinished handlers run first and a long chain of immediate
    // steps does not recurse.
    scheduleNext();
}
