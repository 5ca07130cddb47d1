#pragma once

// Runs the steps of a test sequence through a transport, one after the other, on the event
// loop of the thread it lives on. Each pane keeps what it received; an expect looks at that,
// a match uses up everything to the match's end and keeps what follows, a time-out uses up
// everything. A failed step does not stop the run. Every step ends with stepFinished, each
// time it runs (repeats included); the run ends with finished.
//
// The steps must stay alive and unchanged while the run lasts.

#include "bench/automation/SequenceExpectation.h"
#include "bench/automation/SequenceStepResult.h"
#include "bench/automation/SequenceTransport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class SequenceRunner : public QObject {
    Q_OBJECT
public:
    // How long a TCP connection or a TCP server's first client may take.
    static constexpr int OpenTimeoutMs = 10000;
    // What a pane keeps unread at most; older bytes give way to newer ones.
    static constexpr std::size_t MaxKeptBytes = 1 << 20;
    // How many received bytes a failed expect shows.
    static constexpr std::size_t MaxShownBytes = 256;

    explicit SequenceRunner(SequenceTransport& transport, QObject* parent = nullptr);

    void start(const SequenceSteps& steps);
    // Ends the run where it stands: the step under way ends without a result, nothing more
    // runs, and finished reports the steps done so far. What the panes opened stays open.
    void stop();
    bool isRunning() const { return m_running; }
    int passedCount() const { return m_passed; }
    int failedCount() const { return m_failed; }

Q_SIGNALS:
    void stepFinished(const SequenceStepResult& result);
    void finished(int passed, int failed);

private:
    struct Level {
        const SequenceSteps* steps;
        std::size_t next = 0;
        int rounds = 1; // runs of the list still to start, this one included
    };
    struct PaneInput {
        std::vector<std::uint8_t> bytes;
        std::uint64_t dropped = 0; // bytes given way since the last expect
    };

    void scheduleNext();
    void runNext();
    void begin(const SequenceStep& step);
    void beginOpen(const SequenceStep& step, SequencePane pane);
    void checkExpectation();
    void onTimer();
    void onOpened(SequencePane pane, const std::string& failure);
    void onReceived(SequencePane pane, std::span<const std::uint8_t> bytes);
    void end(bool passed, std::string detail = {});
    // Passed when there is no failure, else failed with it.
    void endWith(std::string failure);
    std::string unmatchedInput(PaneInput& input) const;
    PaneInput& input(SequencePane pane) { return m_input[static_cast<std::size_t>(pane)]; }

    SequenceTransport& m_transport;
    std::vector<Level> m_levels;
    std::array<PaneInput, 2> m_input;
    SequencePane m_pane = SequencePane::Serial;
    const SequenceStep* m_step = nullptr;  // the step under way
    std::optional<SequencePane> m_opening; // the pane whose opening the step waits for
    std::optional<SequenceExpectation> m_expectation;
    QElapsedTimer m_clock;
    QTimer m_timer;
    int m_timeoutMs = 0;
    bool m_running = false;
    int m_passed = 0;
    int m_failed = 0;
    // Counts starts and stops, so that a step queued before a stop never runs after it.
    std::uint64_t m_generation = 0;
};
