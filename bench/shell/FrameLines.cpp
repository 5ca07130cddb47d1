#include "bench/shell/FrameLines.h"

#include "bench/datapath/Codec.h"
#include "bench/datapath/HexDump.h"

#include <QDateTime>

#include <string>

namespace {

constexpr char16_t Replacement = 0xFFFD;

QString hexPairs(std::span<const std::uint8_t> bytes) {
    std::string pairs(3 * bytes.size() + 1, '\0');
    const int n = BytesToHexText(bytes.data(), static_cast<int>(bytes.size()), pairs.data(),
                                 static_cast<int>(pairs.size()), ' ');
    return QString::fromLatin1(pairs.data(), n);
}

QString dumpRows(std::span<const std::uint8_t> bytes) {
    std::string rows;
    rows.reserve((bytes.size() / HexDump::BytesPerRow + 1) * (HexDump::MaxRowChars + 1));
    HexDump::appendFrame(bytes, rows);
    return QString::fromLatin1(rows.data(), static_cast<qsizetype>(rows.size()));
}

} // namespace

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
    if (style.stamp) appendStamp(frame.firstByte.wall, lead);
    if (style.direction) lead.append(sent ? QLatin1String("TX ") : QLatin1String("RX "));
    const bool bad = check == FrameCheck::Mismatch;

    if (style.view == View::Dump) {
        // The rows keep their columns: what leads the frame stands on a line of its own.
        if (!lead.isEmpty() || bad) {
            if (!lead.isEmpty()) out.push_back({lead.chopped(1), ink});
            if (bad)
                out.push_back({lead.isEmpty() ? QStringLiteral("CRC") : QStringLiteral(" CRC"),
                               ReceiveBox::Ink::Alert});
            out.push_back({QStringLiteral("\n"), ink});
        }
        out.push_back({dumpRows(frame.bytes), ink});
        return;
    }
    QString body = style.view == View::Hex ? hexPairs(frame.bytes) : displayText(frame.bytes);
    // The frame's own line end is the end of its line here.
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    lead.append(body);
    out.push_back({lead, ink});
    if (bad) out.push_back({QStringLiteral(" CRC"), ReceiveBox::Ink::Alert});
    out.push_back({QStringLiteral("\n"), ink});
}

void FrameLines::appendStamp(std::chrono::system_clock::time_point time, QString& out) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stampText =
            QDateTime::fromSecsSinceEpoch(second).time().toString(QStringLiteral("hh:mm:ss"));
    }
    out.append(QLatin1Char('['));
    out.append(m_stampText);
    out.append(QStringLiteral(".%1] ").arg(ms - second * 1000, 3, 10, QLatin1Char('0')));
}
