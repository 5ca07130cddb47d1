/*
 * Turns one frame into the coloured pieces that a receive box shows or an "As shown" capture
 * writes. render builds a lead from an optional time stamp and RX or TX tag. It then adds the body
 * as decoded text, hex pairs or hex dump rows, and puts the Alert " CRC" piece at the end of the
 * first line of a mismatched frame. appendStamp keeps the last formatted second in the object, so
 * frames stamped in the same second share one formatted "hh:mm:ss".
 */
#include "bench/shell/FrameLines.h"

#include "bench/datapath/Codec.h"
#include "bench/datapath/HexDump.h"

#include <QDateTime>

#include <algorithm>

#include <string>

namespace {

// U+FFFD, the replacement character; displayText puts it in place of a zero byte so the box text
// never holds a NUL.
constexpr char16_t Replacement = 0xFFFD;

// Each byte needs two digits and a space, plus one slot for a terminator: 2 bytes get a 7-char
// buffer. Only the n characters BytesToHexText reports become the string.
QString hexPairs(std::span<const std::uint8_t> bytes) {
    std::string pairs(3 * bytes.size() + 1, '\0');
    const int n = BytesToHexText(bytes.data(), static_cast<int>(bytes.size()), pairs.data(),
                                 static_cast<int>(pairs.size()), ' ');
    return QString::fromLatin1(pairs.data(), n);
}

} // namespace

// Decodes UTF-8 first, then maps line ends character by character. "a\r\nb\rc\n" becomes
// "a\nb\nc\n". afterCR is local, so a CR ending one call and an LF starting the next give two line
// ends.
QString FrameLines::displayText(std::span<const std::uint8_t> bytes) {
    const QString raw = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()));
    QString text;
    text.reserve(raw.size());
    bool afterCR = false;
    for (const QChar ch : raw) {
        const bool lf = ch == QLatin1Char('\n');
        if (lf && afterCR) { // the LF of a CR LF
            afterCR = false;
            continue;
        }
        afterCR = ch == QLatin1Char('\r');
        if (afterCR || lf)
            text.append(QLatin1Char('\n'));
        else
            text.append(ch.unicode() == 0 ? QChar(Replacement) : ch);
    }
    return text;
}

void FrameLines::render(const Frame& frame, FrameCheck check, const Style& style,
                        std::vector<Piece>& out) {
    const bool sent = frame.source.direction == FrameDirection::Sent;
    const ReceiveBox::Ink ink = sent ? ReceiveBox::Ink::Sent : ReceiveBox::Ink::Plain;
    QString lead;
    // With both shown the lead reads like "[12:00:01.005] RX ".
    if (style.stamp) appendStamp(frame.firstByte.wall, lead);
    if (style.direction) lead.append(sent ? QLatin1String("TX ") : QLatin1String("RX "));
    const bool bad = check == FrameCheck::Mismatch;

    if (style.view == View::Dump) {
        // The lead stands before the first row and the later rows are indented as far, so the
        // columns stay in line and a frame takes no line more than its rows.
        const QString indent(lead.size(), QLatin1Char(' '));
        QString rows;
        rows.reserve(static_cast<qsizetype>(frame.bytes.size() / HexDump::BytesPerRow + 1) *
                     (indent.size() + HexDump::MaxRowChars + 1));
        char row[HexDump::MaxRowChars];
        // Each row takes BytesPerRow bytes, and the last may be shorter. An empty frame makes no
        // rows and pushes a single empty piece with no line end.
        for (std::size_t offset = 0; offset < frame.bytes.size(); offset += HexDump::BytesPerRow) {
            const std::size_t count =
                std::min<std::size_t>(HexDump::BytesPerRow, frame.bytes.size() - offset);
            rows.append(offset == 0 ? lead : indent);
            rows.append(QLatin1StringView(
                row, HexDump::formatRow(offset, frame.bytes.subspan(offset, count), row)));
            // The tag must follow the first row's text but precede its newline, so that row goes
            // out as its own piece, then the Alert piece, and the newline starts the next piece.
            if (offset == 0 && bad) {
                out.push_back({rows, ink});
                out.push_back({QStringLiteral(" CRC"), ReceiveBox::Ink::Alert});
                rows.clear();
            }
            rows.append(QLatin1Char('\n'));
        }
        out.push_back({rows, ink});
        return;
    }
    // Text and hex bodies stay on the lead's line, however long.
    QString body = style.view == View::Hex ? hexPairs(frame.bytes) : displayText(frame.bytes);
    // The frame's own line end is the end of its line here.
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    lead.append(body);
    out.push_back({lead, ink});
    // The tag sits before the closing newline so it stays on the frame's line.
    if (bad) out.push_back({QStringLiteral(" CRC"), ReceiveBox::Ink::Alert});
    out.push_back({QStringLiteral("\n"), ink});
}

void FrameLines::appendStamp(std::chrono::system_clock::time_point time, QString& out) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Floor division, so times before the epoch still leave 0 to 999 milliseconds: ms = -1 gives
    // second -1 and milli 999.
    const std::int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stampText =
            QDateTime::fromSecsSinceEpoch(second).time().toString(QStringLiteral("hh:mm:ss"));
    }
    // The milliseconds by hand: a flood stamps hundreds of thousands of frames a second.
    const auto milli = static_cast<int>(ms - second * 1000);
    // milli 45 gives the tail ".045] ".
    const char tail[] = {'.',
                         static_cast<char>('0' + milli / 100),
                         static_cast<char>('0' + milli / 10 % 10),
                         static_cast<char>('0' + milli % 10),
                         ']',
                         ' '};
    out.append(QLatin1Char('['));
    out.append(m_stampText);
    out.append(QLatin1StringView(tail, sizeof tail));
}
