/*
 * Drives the serial engine for the sequence's serial pane. choosePort turns the port name into an
 * engine port number, open applies the line settings and opens, and send appends to m_unsent and
 * pushes as much as the engine's Write takes. Engine notifications arrive on its threads and are
 * re-posted to onNotify on this object's thread. There, receive events are read in chunks for the
 * handler, and transmit-empty events retry the bytes still pending. close drops the pending bytes
 * and closes the engine.
 */
#include "bench/automation/SerialSequenceLink.h"

#include "bench/serial/CommConstants.h"
#include "platform/PortMap.h"

#include <QFile>
#include <QFileInfo>

using ZaldoComm32::EComm32Error;
using ZaldoComm32::EV_RXCHAR;
using ZaldoComm32::EV_TXEMPTY;

namespace {

// The port number the single link gets inside a device path's own port folder.
constexpr int PathPortNo = 1;

// Letters not listed here, 'N' among them, give 0.
std::uint8_t parityCode(char parity) {
    switch (parity) {
    case 'O':
        return 1;
    case 'E':
        return 2;
    case 'M':
        return 3;
    case 'S':
        return 4;
    default:
        return 0;
    }
}

} // namespace

SerialSequenceLink::SerialSequenceLink(ReceivedHandler received, QObject* parent)
    : QObject(parent), m_received(std::move(received)) {
    // Called on the engine's threads: only hand the news over to ours.
    m_comm.SetOnCommNotify([this](ZaldoComm32::TComm32&, int events) {
        // Other events are dropped here. The queued call runs onNotify later on this object's
        // thread.
        if (events & (EV_RXCHAR | EV_TXEMPTY))
            QMetaObject::invokeMethod(
                this, [this, events] { onNotify(events); }, Qt::QueuedConnection);
    });
}

SerialSequenceLink::~SerialSequenceLink() {
    // Closes the port and discards bytes not yet handed to the engine.
    close();
}

std::string SerialSequenceLink::choosePort(const std::string& port) {
    // A name without a leading '/' goes through the default port map; any folder kept for an
    // earlier device path is released.
    if (!port.starts_with('/')) {
        m_pathFolder.reset();
        m_comm.SetPortMap(PortMap());
        m_comm.SetPortNo(PortMap::portNumber(QString::fromStdString(port)));
        return {};
    }
    const QString device = QString::fromStdString(port);
    // A missing device fails before any folder is made.
    if (!QFileInfo::exists(device)) return port + ": no such device";
    // Each device path gets a fresh folder; assigning it releases the previous one.
    m_pathFolder = std::make_unique<QTemporaryDir>();
    PortMap folder(m_pathFolder->path(), m_pathFolder->filePath(QStringLiteral("sys")),
                   m_pathFolder->filePath(QStringLiteral("by-id")));
    if (!m_pathFolder->isValid() || !QFile::link(device, folder.linkPath(PathPortNo)))
        return port + ": cannot reach the device through a port folder";
    m_comm.SetPortMap(std::move(folder));
    m_comm.SetPortNo(PathPortNo);
    return {};
}

std::string SerialSequenceLink::open(const SequenceSerialLine& line) {
    // Closing first means choosePort never replaces a folder while a port opened through it is
    // still open.
    close();
    if (std::string failure = choosePort(line.port); !failure.empty()) return failure;
    ZaldoComm32::DCB& dcb = m_comm.Dcb();
    dcb.BaudRate = line.baud;
    dcb.ByteSize = static_cast<std::uint8_t>(line.dataBits);
    dcb.Parity = parityCode(line.parity);
    // Only 2 selects the second code; every other value gives 0.
    dcb.StopBits = line.stopBits == 2 ? 2 : 0;
    try {
        m_comm.Open();
    } catch (const EComm32Error& error) {
        // The engine's message becomes the step's failure reason.
        return error.Message().toStdString();
    }
    return {};
}

std::string SerialSequenceLink::send(std::span<const std::uint8_t> bytes) {
    if (!m_comm.Opened()) return "the serial port is not open";
    // Appended before pushing, so bytes still waiting from earlier sends go out first.
    m_unsent.insert(m_unsent.end(), bytes.begin(), bytes.end());
    pushOutput();
    return {};
}

bool SerialSequenceLink::close() {
    m_unsent.clear();
    // Pending bytes are dropped even when nothing is open; false then tells the caller there was
    // nothing to close.
    if (!m_comm.Opened()) return false;
    try {
        m_comm.Close();
    } catch (const EComm32Error&) {
        // The workers were still waited for; the port is closed either way.
    }
    return true;
}

std::size_t SerialSequenceLink::unsentBytes() const {
    // Counts both what is waiting here and what the engine's queue still holds.
    return m_unsent.size() + static_cast<std::size_t>(m_comm.OutQueue().count());
}

void SerialSequenceLink::onNotify(int events) {
    // Input is handled before output when one notification carries both.
    if (events & EV_RXCHAR) takeInput();
    if (events & EV_TXEMPTY) pushOutput();
}

void SerialSequenceLink::takeInput() {
    std::uint8_t buffer[4096];
    // The open state is rechecked on every pass, so reading stops once the port is closed.
    while (m_comm.Opened()) {
        const int taken = m_comm.Read(buffer, sizeof buffer);
        if (taken <= 0) break;
        if (m_received) m_received({buffer, static_cast<std::size_t>(taken)});
    }
}

void SerialSequenceLink::pushOutput() {
    if (m_unsent.empty() || !m_comm.Opened()) return;
    // Write returns how many bytes it queued: if it takes 3000 of 5000, the other 2000 wait for
    // the next transmit-empty.
    const int queued = m_comm.Write(m_unsent.data(), static_cast<std::int32_t>(m_unsent.size()));
    if (queued > 0) m_unsent.erase(m_unsent.begin(), m_unsent.begin() + queued);
}
