#pragma once

// One pane's way from the bytes it receives and sends to its receive box and its receive file
// while a frame feature is on (FrameOptions::framed() or the hex dump view): the bytes become
// frames (FrameAssembler), each checked, then shown (FrameLines) or written in the capture
// format, in the order they happened. Both panes use one each; with every frame feature off
// the pane keeps its own chunk display and this stays idle.
//
// A frame goes where the pane sent data when its bytes arrived: to the file while the pane
// redirects, else to the box while the pane may show data. The pane calls paneChanged() when
// that changes, so the open frame finishes where it began. Sent frames appear only when asked for,
// and a raw capture holds received bytes alone. GUI thread.

#include "bench/datapath/FrameAssembler.h"
#include "bench/shell/FrameLines.h"

#include <QByteArrayView>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

struct FrameOptions;
struct ReceivePane;

class ReceiveLog : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The pane may show data now (not paused, the port open...).
        std::function<bool()> mayShow;
        // Appends to the receive file; `header` goes first when the file is empty. False when
        // the file refused the bytes (the pane has said so).
        std::function<bool(QByteArrayView header, QByteArrayView record)> capture;
        // Whether received frames are led by a "Receive from" line when their peer changes.
        bool sourceLines = false;
    };

    ReceiveLog(ReceivePane& pane, const FrameOptions& options, const bool& showTimeStamps,
               Hooks hooks, QObject* parent = nullptr);

    // Frames rather than the pane's own chunk display.
    bool framed() const;

    // Bytes from `address` ("ip:port", empty for the serial port), arrived now.
    void received(const std::string& address, std::span<const std::uint8_t> bytes);
    // Bytes the pane handed to its transport; kept only while sent data is shown.
    void sent(std::span<const std::uint8_t> bytes);

    // Finishes the open frame now.
    void flush();
    // The pane's view, pause or file changed: the open frame finishes as the pane was.
    void paneChanged();
    // Takes up changed frame options; the open frame finishes under the old ones.
    void optionsChanged();

private:
    void push(const FrameSource& source, std::span<const std::uint8_t> bytes);
    void armGapTimer();
    void gapTimedOut();
    enum class Route { Box, File, Nowhere };
    Route currentRoute() const;
    void take(const Frame& frame);
    void show(const Frame& frame, FrameCheck check);
    void write(const Frame& frame, FrameCheck check);
    FrameLines::Style style() const;
    // The "Receive from" line when the frame's peer is not the last one's.
    void addSourceLine(const Frame& frame, std::vector<FrameLines::Piece>& pieces);

    ReceivePane& m_pane;
    const FrameOptions& m_options;
    const bool& m_showTimeStamps;
    Hooks m_hooks;
    FrameAssembler m_assembler;
    FrameSource m_received{FrameDirection::Received, {}};
    const FrameSource m_sent{FrameDirection::Sent, {}};
    FrameLines m_lines;
    std::vector<FrameLines::Piece> m_pieces;
    std::string m_record;
    std::string m_lastAddress; // of the last received frame shown or written
    QTimer m_gapTimer;
    Route m_route = Route::Box; // of the bytes pushed last
    FrameLines::Style m_style;  // of the bytes pushed last
};
