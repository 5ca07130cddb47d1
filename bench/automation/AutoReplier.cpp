#include "bench/automation/AutoReplier.h"

#include "bench/automation/SequenceExpectation.h"

// A row's pattern in the form the sequences' expect steps use, so that both match alike.
struct AutoReplier::Matcher {
    explicit Matcher(const AutoReplyRule& rule) {
        step.isPattern = rule.kind == ReplyPatternKind::Regex;
        if (step.isPattern)
            step.pattern = rule.pattern;
        else
            step.bytes = (rule.kind == ReplyPatternKind::Hex ? EscapedBytes::fromHex(rule.pattern)
                                                             : EscapedBytes::fromText(rule.pattern))
                             .bytes;
        expectation = std::make_unique<SequenceExpectation>(step);
    }

    SequenceStep step;
    std::unique_ptr<SequenceExpectation> expectation; // refers to `step`
    std::vector<std::uint8_t> reply;
};

AutoReplier::AutoReplier(Sender send, QObject* parent)
    : QObject(parent), m_send(std::move(send)),
      m_frames([this](const Frame&) { m_open.clear(); }, FrameRules{FrameGap}) {
    m_gapTimer.setSingleShot(true);
    connect(&m_gapTimer, &QTimer::timeout, this, [this] {
        m_frames.expire(std::chrono::steady_clock::now());
        armGapTimer();
    });
}

AutoReplier::~AutoReplier() = default;

void AutoReplier::setRules(const std::vector<AutoReplyRule>& rules) {
    m_rules = rules;
    m_matchers.clear();
    for (const AutoReplyRule& rule : m_rules) {
        if (!rule.on || !rule.fault().empty()) {
            m_matchers.push_back(nullptr);
            continue;
        }
        auto matcher = std::make_unique<Matcher>(rule);
        matcher->reply = rule.reply.bytes().bytes;
        m_matchers.push_back(std::move(matcher));
    }
}

void AutoReplier::take(std::span<const std::uint8_t> bytes, const std::string& source) {
    if (bytes.empty()) return;
    m_frames.push(FrameSource{FrameDirection::Received, source}, bytes, ArrivalTime::now());
    if (m_frames.hasOpenFrame()) {
        m_open.insert(m_open.end(), bytes.begin(), bytes.end());
        if (m_open.size() > m_frames.rules().maxBytes) m_open.clear(); // split by length
        // Each occurrence of a pattern is answered at once and used up, so that polls which
        // reach one read together still get a reply each; what follows waits for more bytes.
        while (const std::optional<std::size_t> end = answer(m_open))
            m_open.erase(m_open.begin(), m_open.begin() + static_cast<std::ptrdiff_t>(*end));
        if (m_open.empty()) m_frames.flush();
    }
    armGapTimer();
}

void AutoReplier::armGapTimer() {
    const auto deadline = m_frames.deadline();
    if (!deadline) {
        m_gapTimer.stop();
        return;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    m_gapTimer.start(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
}

std::optional<std::size_t> AutoReplier::answer(std::span<const std::uint8_t> frame) {
    for (std::size_t row = 0; row < m_matchers.size(); ++row) {
        const Matcher* matcher = m_matchers[row].get();
        if (!matcher) continue;
        const std::optional<std::size_t> end = matcher->expectation->matchEnd(frame);
        if (!end) continue;
        ++m_rules[row].count;
        Q_EMIT replied(static_cast<int>(row));
        const int delay = m_rules[row].delayMs;
        if (delay <= 0) {
            m_send(matcher->reply);
        } else {
            // The bytes travel with the timer: a change of rows meanwhile does not alter them.
            QTimer::singleShot(delay, this, [this, reply = matcher->reply] { m_send(reply); });
        }
        // An empty match would answer the same bytes forever: it uses up the whole frame.
        return *end > 0 ? *end : frame.size();
    }
    return std::nullopt;
}
