#pragma once

// A pane's automatic replies at work. Received bytes are grouped into frames of their own
// here (a frame ends after FrameGap without bytes, or when the sender changes), whatever the
// receive display does with them. The first switched-on row whose pattern the open frame
// holds answers it, once, after its delay, and the bytes up to the match's end are used up:
// each occurrence gets one reply (polls that reach one read together get one each), and a
// reply that comes back (an echo) cannot answer itself faster than it is received.
// One thread, the one with the event loop the pane runs on.

#include "bench/automation/AutoReplyRule.h"
#include "bench/datapath/FrameAssembler.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class AutoReplier : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds FrameGap{20};

    using Sender = std::function<void(std::span<const std::uint8_t>)>;

    explicit AutoReplier(Sender send, QObject* parent = nullptr);
    ~AutoReplier() override;

    // Replaces the rows, counters included; rows with a fault stay quiet.
    void setRules(const std::vector<AutoReplyRule>& rules);
    const std::vector<AutoReplyRule>& rules() const { return m_rules; }

    // Bytes the pane received from `source` (a peer's address, empty for the serial port).
    void take(std::span<const std::uint8_t> bytes, const std::string& source = {});

Q_SIGNALS:
    // Row `row` answered a frame (its counter is already up).
    void replied(int row);

private:
    struct Matcher;

    void armGapTimer();
    // Answers with the first row the bytes match; where the match ends, nothing when none does.
    std::optional<std::size_t> answer(std::span<const std::uint8_t> frame);

    Sender m_send;
    std::vector<AutoReplyRule> m_rules;
    std::vector<std::unique_ptr<Matcher>> m_matchers; // by row; empty for rows that stay quiet
    std::vector<std::uint8_t> m_open;                 // the open frame's bytes
    FrameAssembler m_frames;
    QTimer m_gapTimer;
};
