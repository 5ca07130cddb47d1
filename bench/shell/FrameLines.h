#pragma once

// How a frame reads in a receive box and in an "As shown" capture: on lines of its own, the
// first one led by its time stamp ("[hh:mm:ss.zzz] ", the time of its first byte) and its
// direction ("RX " or "TX ") when those are shown, then the bytes as text, as hexadecimal pairs
// or as hex dump rows (the later rows indented as far as the lead, so the columns line up). A
// frame whose checksum does not match carries a red "CRC" tag at the end of its first line.
// Sent frames are drawn in the sent colour. GUI thread.

#include "bench/datapath/Frame.h"
#include "bench/ui/ReceiveBox.h"

#include <QString>

#include <chrono>
#include <vector>

class FrameLines {
public:
    enum class View { Text, Hex, Dump };

    struct Style {
        View view = View::Text;
        bool stamp = false;     // lead each frame with its time stamp
        bool direction = false; // lead each frame with RX or TX
    };

    struct Piece {
        QString text;
        ReceiveBox::Ink ink;
    };

    // Appends the frame's lines to `out`, the last one ending with "\n" too.
    void render(const Frame& frame, FrameCheck check, const Style& style, std::vector<Piece>& out);

    // Received text as the box shows it: UTF-8, CR LF, a lone CR and a lone LF each one line
    // end, a zero byte as the replacement character.
    static QString displayText(std::span<const std::uint8_t> bytes);

private:
    void appendStamp(std::chrono::system_clock::time_point time, QString& out);

    // "hh:mm:ss" of the second stamped last: a flood of frames formats the time once a second.
    std::int64_t m_stampSecond = -1;
    QString m_stampText;
};
