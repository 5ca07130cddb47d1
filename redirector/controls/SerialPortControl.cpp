/*
 * Implements the serial port control. Setters check their input and store it. On an open port they
 * apply it at once through applyLine, and restore the previous value if the device refuses.
 * openPort opens the mapped device, applies every setting and creates a read and a write notifier.
 * onReadable fills m_input up to the input buffer size and disables reading while it is full;
 * readInput and discardInput enable it again. writeOutput queues into m_output within the output
 * buffer size, and drainOutput writes until the device would block, enabling the write notifier
 * only while bytes wait. Failures record their text through fail().
 */
#include "redirector/controls/SerialPortControl.h"

#include "platform/ModemLines.h"
#include "platform/SerialTermios.h"

#include <QSocketNotifier>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

// Port numbers run from COM1 to COM256.
constexpr int HighestPortNumber = 256;

// Maps the error number from opening the device to a message. For example, EBUSY on port 3 gives
// "COM3 is in use by another program", and an unlisted code falls back to the system's own text.
QString openFailure(int portNumber, int err) {
    const QString port = QStringLiteral("COM%1").arg(portNumber);
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return port + QStringLiteral(" does not exist");
    case EBUSY:
        return port + QStringLiteral(" is in use by another program");
    case EACCES:
    case EPERM:
        return QStringLiteral("No permission to use ") + port;
    case ENOTTY:
        return port + QStringLiteral(" is not a serial port");
    default:
        return port + QStringLiteral(" cannot be opened: ") + QString::fromLocal8Bit(strerror(err));
    }
}

std::optional<SerialParity> parityOf(const QString& letter) {
    // Exactly one character, in either case: "e" gives Even, while "EV" or an empty field gives
    // nullopt.
    if (letter.size() != 1) return std::nullopt;
    switch (letter.at(0).toUpper().unicode()) {
    case u'N':
        return SerialParity::None;
    case u'E':
        return SerialParity::Even;
    case u'O':
        return SerialParity::Odd;
    case u'M':
        return SerialParity::Mark;
    case u'S':
        return SerialParity::Space;
    default:
        return std::nullopt;
    }
}

std::optional<SerialStopBits> stopBitsOf(const QString& text) {
    // Exact text only, with trimming left to the caller: "1.50" or "3" is refused.
    if (text == QLatin1String("1")) return SerialStopBits::One;
    if (text == QLatin1String("1.5")) return SerialStopBits::OneAndHalf;
    if (text == QLatin1String("2")) return SerialStopBits::Two;
    return std::nullopt;
}

// "9600,N,8,1" on top of `line`, whose handshake fields stay as they are.
std::optional<SerialLineSettings> parseSettings(const QString& text, SerialLineSettings line) {
    // Example: "9600, e ,7,1" splits into four fields and yields baud 9600, Even, 7 data bits and
    // one stop bit. Three or five fields give nullopt.
    const QStringList fields = text.split(u',');
    if (fields.size() != 4) return std::nullopt;
    bool baudOk = false;
    bool dataOk = false;
    // These writes go to the copy `line`, so a failure leaves the caller's settings untouched.
    line.baudRate = fields[0].trimmed().toInt(&baudOk);
    line.dataBits = fields[2].trimmed().toInt(&dataOk);
    const std::optional<SerialParity> parity = parityOf(fields[1].trimmed());
    const std::optional<SerialStopBits> stopBits = stopBitsOf(fields[3].trimmed());
    // Any positive baud rate passes here. Whether the device takes it is decided later by
    // applyLine.
    if (!baudOk || line.baudRate <= 0 || !dataOk || line.dataBits < 5 || line.dataBits > 8 ||
        !parity || !stopBits)
        return std::nullopt;
    line.parity = *parity;
    line.stopBits = *stopBits;
    return line;
}

} // namespace

SerialPortControl::SerialPortControl(QObject* parent)
    : SerialPortControl(PortMap(), ModemLines::system(), parent) {}

SerialPortControl::SerialPortControl(PortMap map, ModemLines& lines, QObject* parent)
    : QObject(parent), m_map(std::move(map)), m_lines(&lines) {}

SerialPortControl::~SerialPortControl() {
    // Signals are blocked before the port is closed, so no receiver is reached while this object
    // is being torn down.
    blockSignals(true);
    closePort();
}

// Returns false so callers can write `return fail(...)`. The text stays until the next failure,
// because success does not clear it.
bool SerialPortControl::fail(const QString& description) {
    m_errorDescription = description;
    return false;
}

bool SerialPortControl::setPortNumber(int portNumber) {
    // The device is opened under the number it had when opened, so the number cannot change while
    // open.
    if (isPortOpen()) return fail(QStringLiteral("Port already open"));
    if (portNumber < 1 || portNumber > HighestPortNumber)
        return fail(QStringLiteral("Invalid port number"));
    m_portNumber = portNumber;
    return true;
}

bool SerialPortControl::setSettings(const QString& text) {
    const std::optional<SerialLineSettings> line = parseSettings(text, m_line);
    if (!line) return fail(QStringLiteral("Invalid port settings: ") + text);
    // m_line must hold the new values before applyLine runs, because applyLine reads it. Restoring
    // on refusal keeps m_line equal to what the device has, and m_settingsText changes only on
    // success.
    const SerialLineSettings before = std::exchange(m_line, *line);
    if (isPortOpen() && !applyLine()) {
        m_line = before;
        return fail(QStringLiteral("COM%1 refused the settings %2").arg(m_portNumber).arg(text));
    }
    m_settingsText = text;
    return true;
}

bool SerialPortControl::setHandshaking(int mode) {
    if (mode < HandshakeNone || mode > HandshakeRtsCts)
        return fail(QStringLiteral("Invalid handshaking mode"));
    const SerialLineSettings before = m_line;
    // XON/XOFF covers both directions. For example, mode 2 clears both XON flags and sets rtsCts.
    m_line.xonInput = m_line.xonOutput = mode == HandshakeXonXoff;
    m_line.rtsCts = mode == HandshakeRtsCts;
    if (isPortOpen() && !applyLine()) {
        m_line = before;
        return fail(QStringLiteral("COM%1 refused the handshake").arg(m_portNumber));
    }
    m_handshaking = mode;
    return true;
}

bool SerialPortControl::setLineControl(bool on) {
    // While closed only the flag is stored; openPort applies it through applyLine.
    if (isPortOpen() && !m_lines->set(m_port.fd(), TIOCM_DTR, on))
        return fail(QStringLiteral("COM%1 refused to set DTR").arg(m_portNumber));
    m_lineControl = on;
    return true;
}

bool SerialPortControl::setInputBufferSize(int bytes) {
    if (isPortOpen()) return fail(QStringLiteral("Port already open"));
    if (bytes < 1) return fail(QStringLiteral("Invalid buffer size"));
    m_inputBufferSize = bytes;
    return true;
}

bool SerialPortControl::setOutputBufferSize(int bytes) {
    if (isPortOpen()) return fail(QStringLiteral("Port already open"));
    if (bytes < 1) return fail(QStringLiteral("Invalid buffer size"));
    m_outputBufferSize = bytes;
    return true;
}

bool SerialPortControl::setReceiveMode(int mode) {
    if (mode != ReceiveQuiet && mode != ReceiveEvents)
        return fail(QStringLiteral("Invalid receive mode"));
    m_receiveMode = mode;
    return true;
}

bool SerialPortControl::setPortOpen(bool open) {
    if (!open) {
        closePort();
        return true;
    }
    if (isPortOpen()) return fail(QStringLiteral("Port already open"));
    return openPort();
}

bool SerialPortControl::applyLine() {
    // Applies both the termios settings and DTR. DTR follows m_lineControl, so a port with line
    // control off is opened with DTR low.
    return applyLineSettings(m_port.fd(), m_line) &&
           m_lines->set(m_port.fd(), TIOCM_DTR, m_lineControl);
}

bool SerialPortControl::openPort() {
    // A nonzero result is the error number from opening, turned into text by openFailure.
    if (const int err = m_port.open(m_map.devicePath(m_portNumber)); err != 0)
        return fail(openFailure(m_portNumber, err));
    if (!applyLine()) {
        // errno is saved before close, which may overwrite it.
        const int err = errno;
        m_port.close();
        return fail(QStringLiteral("COM%1 refused the settings %2: %3")
                        .arg(m_portNumber)
                        .arg(m_settingsText, QString::fromLocal8Bit(strerror(err))));
    }
    // Both notifiers are children of this object. The write notifier starts disabled because
    // nothing waits to go out yet; an enabled writable notifier would report over and over.
    m_readNotifier = new QSocketNotifier(m_port.fd(), QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(m_port.fd(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SerialPortControl::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SerialPortControl::onWritable);
    return true;
}

void SerialPortControl::closePort() {
    if (!isPortOpen()) return;
    // Notifiers are stopped before the descriptor closes, so its number, if reused, is never
    // reported here. With m_writeNotifier now null, drainOutput below leaves the notifier alone.
    stopWatching(m_readNotifier);
    stopWatching(m_writeNotifier);
    drainOutput(); // what the device takes now still goes out
    m_port.close();
    m_input.clear();
    m_output.clear();
}

// Takes the member by reference so that it is nulled, and later `if (m_readNotifier)` checks see
// the port as unwatched.
void SerialPortControl::stopWatching(QSocketNotifier*& notifier) {
    if (!notifier) return;
    notifier->setEnabled(false);
    // Also called from the notifier's own report: it goes once that report is over.
    notifier->deleteLater();
    notifier = nullptr;
}

void SerialPortControl::discardInput() {
    m_input.clear();
    // Reading may have been disabled while the buffer was full; emptying it makes room again.
    if (m_readNotifier) m_readNotifier->setEnabled(true);
}

QByteArray SerialPortControl::readInput() {
    QByteArray bytes = std::exchange(m_input, {});
    if (m_readNotifier) m_readNotifier->setEnabled(true);
    return bytes;
}

QByteArray SerialPortControl::readInput(int maxBytes) {
    // Example: with 10 bytes waiting, maxBytes 4 returns the 4 oldest and leaves 6, and a negative
    // value returns an empty array and leaves all 10. A value of 10 or more takes the whole
    // buffer.
    if (maxBytes >= m_input.size()) return readInput();
    const qsizetype taken = std::max(maxBytes, 0);
    QByteArray bytes = m_input.left(taken);
    m_input.remove(0, taken);
    if (m_readNotifier) m_readNotifier->setEnabled(true);
    return bytes;
}

int SerialPortControl::writeOutput(const QByteArray& bytes) {
    if (!isPortOpen()) {
        fail(QStringLiteral("The port is not open"));
        return -1;
    }
    // Room is the output size minus what already waits. For example, a size of 512 with 500
    // waiting takes 12 of a 20-byte write and returns 12. A full buffer returns 0, which is not a
    // failure.
    const qsizetype taken = std::min<qsizetype>(bytes.size(), m_outputBufferSize - m_output.size());
    if (taken <= 0) return 0;
    m_output.append(bytes.constData(), taken);
    // Tries the device at once; whatever it will not take now waits for the write notifier.
    drainOutput();
    return static_cast<int>(taken);
}

void SerialPortControl::onReadable() {
    // Straight into the input buffer, as much as it has room for.
    const qsizetype before = m_input.size();
    qsizetype filled = before;
    // Grows m_input to its full capacity so read() writes straight into it. The size is cut back
    // to `filled` after the loop.
    m_input.resize(m_inputBufferSize);
    bool hungUp = false;
    while (filled < m_inputBufferSize) {
        const ssize_t n = ::read(m_port.fd(), m_input.data() + filled,
                                 static_cast<std::size_t>(m_inputBufferSize - filled));
        if (n > 0) {
            filled += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // 0 or EIO: the device hung up (an unplugged adapter, a closed far end).
            hungUp = n == 0 || errno != EAGAIN;
            break;
        }
    }
    const bool got = filled > before;
    m_input.resize(filled);
    if (hungUp) {
        // Only the notifiers go; the descriptor stays open until the port is closed.
        stopWatching(m_readNotifier);
        stopWatching(m_writeNotifier);
        m_errorDescription = QStringLiteral("COM%1 has gone away").arg(m_portNumber);
    }
    // The receive event comes before portLost, so the last bytes are still reported. m_eventCode
    // is set first so the handler can read it.
    if (got && m_receiveMode == ReceiveEvents) {
        m_eventCode = EventReceive;
        Q_EMIT commEvent();
    }
    if (hungUp) {
        Q_EMIT portLost();
        return;
    }
    // Still full after the event: the device holds the rest until there is room.
    if (m_readNotifier && m_input.size() >= m_inputBufferSize) m_readNotifier->setEnabled(false);
}

void SerialPortControl::onWritable() {
    const qsizetype before = m_output.size();
    drainOutput();
    // outputTaken is raised only when the device took some bytes.
    if (m_output.size() < before) Q_EMIT outputTaken();
}

void SerialPortControl::drainOutput() {
    // Partial writes remove just the prefix that went out, and the loop tries again with the rest.
    while (!m_output.isEmpty()) {
        const ssize_t n =
            ::write(m_port.fd(), m_output.constData(), static_cast<std::size_t>(m_output.size()));
        if (n > 0) {
            m_output.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EAGAIN) {
            break;
        } else {
            // Emptying the buffer also ends the loop.
            m_output.clear(); // the device is gone: nothing will take these bytes any more
        }
    }
    // A writable descriptor is ready almost always, so the notifier is enabled only while bytes
    // wait.
    if (m_writeNotifier) m_writeNotifier->setEnabled(!m_output.isEmpty());
}
