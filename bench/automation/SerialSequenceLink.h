#pragma once

// The serial pane's port for a test sequence: the bench's serial engine on a port named as
// everywhere, COMn through the port folder or a device path such as /dev/ttyUSB0. Received
// bytes and the engine's notifications reach this object's thread through queued calls;
// bytes the output queue cannot take at once wait here and follow as it drains.
// Lives on one thread with an event loop; call it from there.

#include "bench/automation/SequenceStep.h"
#include "bench/serial/Tcomm32.h"

#include <QObject>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class SerialSequenceLink : public QObject {
    Q_OBJECT
public:
    using ReceivedHandler = std::function<void(std::span<const std::uint8_t>)>;

    explicit SerialSequenceLink(ReceivedHandler received, QObject* parent = nullptr);
    ~SerialSequenceLink() override;

    // Opens the port with the line's settings (closing it first); the reason when it failed.
    std::string open(const SequenceSerialLine& line);
    std::string send(std::span<const std::uint8_t> bytes);
    bool close();
    bool isOpen() const { return m_comm.Opened(); }
    // Bytes handed to send that have not reached the port yet.
    std::size_t unsentBytes() const;

private:
    std::string choosePort(const std::string& port);
    void onNotify(int events);
    void takeInput();
    void pushOutput();

    ZaldoComm32::TComm32 m_comm;
    ReceivedHandler m_received;
    // A device path is reached through a port folder of its own holding one link.
    std::unique_ptr<QTemporaryDir> m_pathFolder;
    std::vector<std::uint8_t> m_unsent;
};
