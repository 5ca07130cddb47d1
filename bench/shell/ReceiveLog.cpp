/*
 * Sends one pane's received bytes, and its sent bytes when they are shown, through a
 * FrameAssembler to the receive box or the capture hook. received and sent note the route and
 * style of that moment and push bytes in. The assembler calls take for each finished frame. take
 * checks the checksum, then calls show or write. A single-shot timer fires at the assembler's
 * deadline, so a frame ends after its silence gap even when no more bytes come. Route and style
 * are cached, so the window must call paneChanged or optionsChanged when the pane's boxes or
 * FrameOptions change.
 */
#include "bench/shell/ReceiveLog.h"

#include "bench/datapath/CaptureFormat.h"
#include "bench/datapath/ChecksumCatalogue.h"
#include "bench/shell/FrameOptions.h"
#include "bench/shell/PaneParts.h"

#include <QCheckBox>

#include <algorithm>

ReceiveLog::ReceiveLog(ReceivePane& pane, const FrameOptions& options, const bool& showTimeStamps,
                       Hooks hooks, QObject* parent)
    : QObject(parent), m_pane(pane), m_options(options), m_showTimeStamps(showTimeStamps),
      m_hooks(std::move(hooks)),
      m_assembler([this](const Frame& frame) { take(frame); }, options.rules()) {
    m_gapTimer.setSingleShot(true);
    // Gaps can be a few milliseconds, so a coarse timer would end frames noticeably late.
    m_gapTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_gapTimer, &QTimer::timeout, this, &ReceiveLog::gapTimedOut);
}

bool ReceiveLog::framed() const {
    // A checked hex dump view needs frames even with every frame option off.
    return m_options.framed() || (m_pane.showDump && m_pane.showDump->isChecked());
}

void ReceiveLog::received(const std::string& address, std::span<const std::uint8_t> bytes) {
    // Assigning only on change keeps a steady peer's chunks from copying its address each time.
    if (m_received.address != address) m_received.address = address;
    push(m_received, bytes);
}

void ReceiveLog::sent(std::span<const std::uint8_t> bytes) {
    if (m_options.showSent && framed()) push(m_sent, bytes);
}

void ReceiveLog::push(const FrameSource& source, std::span<const std::uint8_t> bytes) {
    // Frames finished by this push, and by later timeouts, use the pane state of this latest push.
    m_route = currentRoute();
    m_style = style();
    m_assembler.push(source, bytes, ArrivalTime::now());
    // Each push may move the deadline, so the timer is set again.
    armGapTimer();
}

void ReceiveLog::flush() {
    m_gapTimer.stop();
    m_assembler.flush();
}

void ReceiveLog::paneChanged() {
    // The partial frame goes out the old way before the new route and style are read.
    flush();
    m_route = currentRoute();
    m_style = style();
}

void ReceiveLog::optionsChanged() {
    // The pending deadline came from the old rules. A partial frame now ends at the next push or
    // flush.
    m_gapTimer.stop();
    m_assembler.setRules(m_options.rules());
}

void ReceiveLog::armGapTimer() {
    const auto due = m_assembler.deadline();
    if (!due) {
        m_gapTimer.stop();
        return;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    m_gapTimer.start(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
}

void ReceiveLog::gapTimedOut() {
    m_assembler.expire(std::chrono::steady_clock::now());
    armGapTimer();
}

void ReceiveLog::take(const Frame& frame) {
    FrameCheck check = FrameCheck::NotChecked;
    // Only received frames are checked; sent frames stay NotChecked.
    if (m_options.check.kind && frame.source.direction == FrameDirection::Received)
        check = ChecksumCatalogue::frameMatches(m_options.check, frame.bytes)
                    ? FrameCheck::Matches
                    : FrameCheck::Mismatch;
    // Route::Nowhere drops the frame.
    if (m_route == Route::File)
        write(frame, check);
    else if (m_route == Route::Box)
        show(frame, check);
}

ReceiveLog::Route ReceiveLog::currentRoute() const {
    // The receive file wins over the box; the mayShow hook decides between the box and nowhere.
    if (m_pane.fileOutput->isChecked()) return Route::File;
    return m_hooks.mayShow() ? Route::Box : Route::Nowhere;
}

FrameLines::Style ReceiveLog::style() const {
    FrameLines::Style style;
    // The dump view wins over the hex view when both boxes are checked.
    if (m_pane.showDump && m_pane.showDump->isChecked())
        style.view = FrameLines::View::Dump;
    else if (m_pane.showHex->isChecked())
        style.view = FrameLines::View::Hex;
    style.stamp = m_showTimeStamps;
    // The RX/TX tag shows exactly when sent data shows, so the two directions can be told apart.
    style.direction = m_options.showSent;
    return style;
}

void ReceiveLog::addSourceLine(const Frame& frame, std::vector<FrameLines::Piece>& pieces) {
    // A header line goes out only when the hook allows it, and only for received frames whose peer
    // differs from the last one shown. A run of frames from one peer gets a single header.
    if (!m_hooks.sourceLines || frame.source.direction != FrameDirection::Received ||
        frame.source.address == m_lastAddress)
        return;
    m_lastAddress = frame.source.address;
    const auto colon = m_lastAddress.rfind(':');
    const QString address = QString::fromStdString(m_lastAddress);
    pieces.push_back({QStringLiteral("【Receive from %1 : %2】：\n")
                          .arg(address.left(static_cast<qsizetype>(colon)),
                               address.mid(static_cast<qsizetype>(colon) + 1)),
                      ReceiveBox::Ink::Plain});
}

void ReceiveLog::show(const Frame& frame, FrameCheck check) {
    // The member vector is reused so its capacity survives from frame to frame.
    m_pieces.clear();
    addSourceLine(frame, m_pieces);
    m_lines.render(frame, check, m_style, m_pieces);
    ReceiveBox& view = *m_pane.view;
    view.startLine();
    // A dump's rows are short and many: they share the box's blocks.
    const auto lines = m_style.view == FrameLines::View::Dump ? ReceiveBox::Lines::SharedBlocks
                                                              : ReceiveBox::Lines::OwnBlocks;
    for (const FrameLines::Piece& piece : m_pieces)
        view.append(piece.text, piece.ink, lines);
}

void ReceiveLog::write(const Frame& frame, FrameCheck check) {
    const CaptureFormat format = m_options.capture;
    const bool sent = frame.source.direction == FrameDirection::Sent;
    // A raw capture is what the peers sent, nothing else.
    if (format == CaptureFormat::RawBytes && sent) return;
    QByteArray shown;
    QByteArrayView record;
    if (format == CaptureFormat::AsShown) {
        m_pieces.clear();
        addSourceLine(frame, m_pieces);
        m_lines.render(frame, check, m_style, m_pieces);
        QString text;
        for (const FrameLines::Piece& piece : m_pieces)
            text.append(piece.text);
        // The file gets CR LF line ends, while the box keeps LF.
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        shown = text.toUtf8();
        record = shown;
    } else {
        m_record.clear();
        // The other formats build their record in the reused m_record buffer.
        appendCaptureRecord(format, frame, check, m_record);
        record = QByteArrayView(m_record.data(), static_cast<qsizetype>(m_record.size()));
    }
    // The format's file header is passed with every record.
    const std::string_view header = captureFileHeader(format);
    m_hooks.capture(QByteArrayView(header.data(), static_cast<qsizetype>(header.size())), record);
}
