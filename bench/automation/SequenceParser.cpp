/*
 * Turns a sequence file into steps or into its first fault. parse cuts the text into lines; the
 * first word of each line picks the step kind, and StepReader reads the rest with a
 * SequenceLineReader. A repeat waits on a stack of open repeats while its body collects, and "end"
 * moves it into its parent. Two flags record whether a serial or net step came earlier, so use,
 * send, expect and close can be refused before any opening step. A fault is thrown as a LineFault
 * and caught per line; the result then holds no steps, only the line and the reason.
 */
#include "bench/automation/SequenceParser.h"

#include "bench/automation/EscapedBytes.h"
#include "bench/automation/SequenceLineReader.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// One day in ms, 86,400,000, which fits in an int.
constexpr int LongestWaitMs = 24 * 60 * 60 * 1000;
constexpr int MostRepeats = 1000000;
// COM ports are accepted as COM1 to COM256.
constexpr int HighestPortNo = 256;
// Deeper nesting serves no test; a bound keeps a hostile file from exhausting the stack.
constexpr std::size_t DeepestRepeat = 64;

// A line's fault; thrown inside the parser only, to leave each step's reading straight.
struct LineFault {
    std::string reason;
};

[[noreturn]] void fault(std::string reason) {
    throw LineFault{std::move(reason)};
}

// Only ASCII letters change, so keywords match in any case and other bytes stay as they are.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

long long number(std::string_view word, long long lowest, long long highest,
                 std::string_view what) {
    long long value = 0;
    // The whole word must be a number in range: "10ms" stops early and gives "the time in ms must
    // be a whole number from 0 to 86400000, not 10ms". An empty word leaves out the "not" part.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        value < lowest || value > highest)
        fault(std::string(what) + " must be a whole number from " + std::to_string(lowest) +
              " to " + std::to_string(highest) +
              (word.empty() ? "" : ", not " + std::string(word)));
    return value;
}

int milliseconds(std::string_view word) {
    return static_cast<int>(number(word, 0, LongestWaitMs, "the time in ms"));
}

std::uint16_t portNumber(std::string_view word) {
    // The range 1 to 65535 makes the narrowing to 16 bits exact.
    return static_cast<std::uint16_t>(number(word, 1, 65535, "the port"));
}

// Comma-separated names of the catalogue's kinds, used only in the unknown-checksum message.
std::string knownChecksums() {
    std::string names;
    for (const ChecksumKind& kind : ChecksumCatalogue::kinds()) {
        if (!names.empty()) names += ", ";
        names += kind.name;
    }
    return names;
}

// Reads the step of one line; the first word has been read and chose the kind.
class StepReader {
public:
    StepReader(SequenceLineReader& line, const SequenceParser::PatternCheck& checkPattern)
        : m_line(line), m_checkPattern(checkPattern) {}

    // The keyword is lowercased, so SEND and Send also work.
    void read(SequenceStep& step, std::string_view keyword) {
        const std::string key = lowerCase(keyword);
        if (key == "serial") {
            step.kind = SequenceStepKind::OpenSerial;
            readSerial(step.serial);
        } else if (key == "tcp" || key == "udp") {
            step.kind = key == "tcp" ? SequenceStepKind::OpenTcp : SequenceStepKind::OpenUdp;
            readHostAndPort(step);
        } else if (key == "listen") {
            const std::string kind = lowerCase(m_line.word());
            if (kind != "tcp" && kind != "udp") fault("listen takes tcp or udp and a port");
            step.kind = kind == "tcp" ? SequenceStepKind::ListenTcp : SequenceStepKind::ListenUdp;
            step.port = portNumber(m_line.word());
        } else if (key == "use") {
            const std::string pane = lowerCase(m_line.word());
            if (pane != "serial" && pane != "net") fault("use takes serial or net");
            step.kind = SequenceStepKind::Use;
            step.pane = pane == "serial" ? SequencePane::Serial : SequencePane::Net;
        } else if (key == "send") {
            step.kind = SequenceStepKind::Send;
            readSend(step);
        } else if (key == "expect") {
            step.kind = SequenceStepKind::Expect;
            readExpect(step);
        } else if (key == "wait") {
            step.kind = SequenceStepKind::Wait;
            step.ms = milliseconds(m_line.word());
        } else if (key == "repeat") {
            step.kind = SequenceStepKind::Repeat;
            step.count = static_cast<int>(number(m_line.word(), 0, MostRepeats, "the count"));
        } else if (key == "close") {
            step.kind = SequenceStepKind::Close;
        } else {
            fault("unknown step \"" + std::string(keyword) + "\"");
        }
        // send and expect read every remaining word themselves, so this check catches extra words
        // after the other kinds.
        if (!m_line.atEnd())
            fault("unexpected \"" + std::string(m_line.word()) + "\" after the step");
    }

private:
    void readSerial(SequenceSerialLine& serial) {
        const std::string_view port = m_line.word();
        const std::string lower = lowerCase(port);
        // A path starting with "/" is taken as written. A COM name may be in any case, and its
        // number is written back plainly, so "com07" becomes "COM7".
        if (port.starts_with('/')) {
            serial.port = port;
        } else if (lower.starts_with("com")) {
            const auto n = number(port.substr(3), 1, HighestPortNo, "the COM port number");
            serial.port = "COM" + std::to_string(n);
        } else {
            fault("serial needs a port (COMn or a device path), a baud rate and a frame like 8N1");
        }
        serial.baud =
            static_cast<std::uint32_t>(number(m_line.word(), 50, 4000000, "the baud rate"));
        const std::string frame = lowerCase(m_line.word());
        // The frame is three characters: "8n1" gives 8 data bits, parity 'N' and 1 stop bit.
        if (frame.size() != 3 || frame[0] < '5' || frame[0] > '8' ||
            std::string_view("noems").find(frame[1]) == std::string_view::npos ||
            (frame[2] != '1' && frame[2] != '2'))
            fault("the frame is data bits 5-8, parity N O E M or S and stop bits 1 or 2, like 8N1");
        serial.dataBits = frame[0] - '0';
        // The parity letter was lowercased for the check and is stored uppercase.
        serial.parity = static_cast<char>(frame[1] - 'a' + 'A');
        serial.stopBits = frame[2] - '0';
    }

    void readHostAndPort(SequenceStep& step) {
        const std::string_view target = m_line.word();
        // The last colon splits the word, so a host containing colons keeps them: "::1:502" gives
        // host "::1" and port 502. A leading colon means an empty host and is refused.
        const std::size_t colon = target.rfind(':');
        if (colon == std::string_view::npos || colon == 0)
            fault("the peer is written HOST:PORT, like 127.0.0.1:502");
        step.host = target.substr(0, colon);
        step.port = portNumber(target.substr(colon + 1));
    }

    std::vector<std::string_view> remainingWords() {
        std::vector<std::string_view> words;
        while (!m_line.atEnd())
            words.push_back(m_line.word());
        return words;
    }

    // Every word gets a trailing space, which only separates the words for fromHex.
    static std::string joined(std::vector<std::string_view>::const_iterator first,
                              std::vector<std::string_view>::const_iterator last) {
        std::string text;
        for (; first != last; ++first)
            text.append(*first).append(" ");
        return text;
    }

    // Quoted text, or "hex" and the hex bytes up to "crc" (or up to the last word, the time of
    // an expect); the words after the bytes are left in `rest`.
    std::vector<std::uint8_t> readBytes(std::vector<std::string_view>& rest,
                                        bool lastWordEndsBytes) {
        ParsedBytes parsed;
        // A quote selects text, read by delimited; everything after the closing quote goes into
        // rest.
        if (m_line.peek() == '"') {
            const std::optional<std::string_view> text = m_line.delimited('"');
            if (!text) fault("the text has no closing quote");
            parsed = EscapedBytes::fromText(*text);
            rest = remainingWords();
        } else {
            if (lowerCase(m_line.word()) != "hex") fault("expected \"TEXT\" or hex and bytes");
            rest = remainingWords();
            // The hex bytes run up to the first "crc" word, in any case.
            auto bytesEnd = std::find_if(rest.cbegin(), rest.cend(),
                                         [](std::string_view w) { return lowerCase(w) == "crc"; });
            // For an expect without crc the last word is the time. "expect hex 4F 4B 500" gives
            // bytes from "4F 4B " and leaves rest as [500].
            if (lastWordEndsBytes && bytesEnd == rest.cend() && !rest.empty()) --bytesEnd;
            parsed = EscapedBytes::fromHex(joined(rest.cbegin(), bytesEnd));
            // rest keeps only what follows the bytes: "crc NAME", the time, or nothing.
            rest.erase(rest.cbegin(), bytesEnd);
        }
        if (!parsed.ok()) fault(parsed.error);
        return std::move(parsed.bytes);
    }

    void readSend(SequenceStep& step) {
        std::vector<std::string_view> rest;
        step.bytes = readBytes(rest, false);
        if (!rest.empty()) {
            // Only "crc" and exactly one checksum name may follow the bytes of a send.
            if (lowerCase(rest[0]) != "crc")
                fault("unexpected \"" + std::string(rest[0]) + "\" after the bytes");
            if (rest.size() != 2) fault("crc takes one checksum name");
            const ChecksumKind* kind = ChecksumCatalogue::find(rest[1]);
            if (!kind)
                fault("unknown checksum \"" + std::string(rest[1]) +
                      "\" (known: " + knownChecksums() + ")");
            const std::size_t length = step.bytes.size();
            // The vector grows by the checksum's width, and append gets the buffer and the data
            // length before that tail.
            step.bytes.resize(length + static_cast<std::size_t>(kind->width));
            ChecksumCatalogue::append(ChecksumCatalogue::choice(*kind), step.bytes.data(),
                                      static_cast<int>(length));
        }
        // Refused only when the step ends with no bytes at all.
        if (step.bytes.empty()) fault("nothing to send");
    }

    void readExpect(SequenceStep& step) {
        std::vector<std::string_view> rest;
        // A leading "/" makes the step a regular expression; anything else is read as bytes.
        if (m_line.peek() == '/') {
            const std::optional<std::string_view> pattern = m_line.delimited('/');
            if (!pattern) fault("the regular expression has no closing /");
            if (pattern->empty()) fault("the regular expression is empty");
            step.pattern = *pattern;
            step.isPattern = true;
            // Without a check, any non-empty expression is accepted here.
            if (m_checkPattern) {
                if (std::string why = m_checkPattern(step.pattern); !why.empty())
                    fault("bad regular expression: " + why);
            }
            rest = remainingWords();
        } else {
            step.bytes = readBytes(rest, true);
            // For hex bytes, readBytes stops at "crc", so here it would be the first remaining
            // word.
            if (!rest.empty() && lowerCase(rest[0]) == "crc")
                fault("expect takes no checksum: write its bytes");
            if (step.bytes.empty()) fault("nothing to expect");
        }
        // Exactly one word must follow the pattern or bytes, and it is the time.
        if (rest.empty()) fault("expect needs the time in ms at the end");
        if (rest.size() > 1) fault("unexpected \"" + std::string(rest[1]) + "\" after the time");
        step.ms = milliseconds(rest[0]);
    }

    SequenceLineReader& m_line;
    const SequenceParser::PatternCheck& m_checkPattern;
};

std::string_view withoutBom(std::string_view text) {
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    // A leading UTF-8 byte order mark is skipped, so the first keyword still matches.
    return text.starts_with(Bom) ? text.substr(Bom.size()) : text;
}

} // namespace

SequenceParser::SequenceParser(PatternCheck checkPattern)
    : m_checkPattern(std::move(checkPattern)) {}

SequenceParseResult SequenceParser::parse(std::string_view text) const {
    SequenceParseResult result;
    // A repeat step is held here while its body collects and is placed in its parent only at its
    // "end".
    std::vector<SequenceStep> openRepeats; // innermost last
    // These are set in text order, so a step inside a repeat body counts for the lines that follow
    // it.
    bool serialOpened = false;
    bool netOpened = false;
    text = withoutBom(text);
    int lineNo = 0;
    // The "<=" reads a last line that has no newline. A text ending in "\n" yields one more empty
    // line, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view lineText = text.substr(start, end - start);
        // CRLF line ends lose their CR, so a CR never reaches a word.
        if (lineText.ends_with('\r')) lineText.remove_suffix(1);
        start = end + 1;
        ++lineNo;
        SequenceLineReader line(lineText);
        const std::string_view keyword = line.word();
        // Blank and comment-only lines are skipped but still counted, so fault lines match the
        // editor.
        if (keyword.empty()) continue;
        try {
            // New steps go into the innermost open repeat's body, or into the top level when no
            // repeat is open.
            SequenceSteps& into = openRepeats.empty() ? result.steps : openRepeats.back().body;
            if (lowerCase(keyword) == "end") {
                if (!line.atEnd()) fault("end takes nothing after it");
                if (openRepeats.empty()) fault("end without a repeat");
                // The closed repeat joins the body of the repeat around it, or the top level.
                SequenceStep done = std::move(openRepeats.back());
                openRepeats.pop_back();
                (openRepeats.empty() ? result.steps : openRepeats.back().body)
                    .push_back(std::move(done));
                continue;
            }
            SequenceStep step;
            step.line = lineNo;
            StepReader(line, m_checkPattern).read(step, keyword);
            // The step as written, from the keyword to its last token, without a trailing comment.
            step.words = line.wordsRead();
            switch (step.kind) {
            case SequenceStepKind::OpenSerial:
                serialOpened = true;
                break;
            case SequenceStepKind::OpenTcp:
            case SequenceStepKind::OpenUdp:
            case SequenceStepKind::ListenTcp:
            case SequenceStepKind::ListenUdp:
                netOpened = true;
                break;
            case SequenceStepKind::Use:
                // Only opening steps on earlier lines count, whether or not they sit in a repeat.
                if (!(step.pane == SequencePane::Serial ? serialOpened : netOpened))
                    fault(step.pane == SequencePane::Serial
                              ? "use serial before any serial step"
                              : "use net before any tcp, udp or listen step");
                break;
            case SequenceStepKind::Send:
            case SequenceStepKind::Expect:
            case SequenceStepKind::Close:
                if (!serialOpened && !netOpened)
                    fault("no port or socket is opened before this step");
                break;
            default:
                break;
            }
            if (step.kind == SequenceStepKind::Repeat) {
                // At most 64 repeats may be open at once; the 65th nested one is a fault.
                if (openRepeats.size() == DeepestRepeat)
                    fault("repeats nest at most " + std::to_string(DeepestRepeat) + " deep");
                // The repeat goes on the stack instead of into `into`, and enters its parent at
                // its "end".
                openRepeats.push_back(std::move(step));
            } else {
                into.push_back(std::move(step));
            }
        } catch (const LineFault& lineFault) {
            // The steps read so far are dropped, so a failed result never holds a partial
            // sequence.
            result.steps.clear();
            result.errorLine = lineNo;
            result.error = lineFault.reason;
            return result;
        }
    }
    if (!openRepeats.empty()) {
        result.steps.clear();
        // The fault points at the innermost repeat left open.
        result.errorLine = openRepeats.back().line;
        result.error = "repeat without an end";
    }
    return result;
}

std::string SequenceParser::describe(const SequenceParseResult& result, std::string_view fileName) {
    // Written as "FILE:LINE: reason", e.g. "seq.txt:7: nothing to send".
    return std::string(fileName) + ":" + std::to_string(result.errorLine) + ": " + result.error;
}
