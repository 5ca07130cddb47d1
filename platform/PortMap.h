#pragma once

#include <QString>

// Where a port name leads: COMn is the link "comN" in the port folder when that link exists
// (the redirector publishes its virtual ports there, a user may point one at any device),
// otherwise /dev/ttyS<n-1>. Both programs resolve names through this class so that they agree.
// The folder is $COMPORTS_DIR, else $XDG_CONFIG_HOME/comports, else ~/.config/comports.
//
// USB and ACM serial adapters have no fixed number: each one that no link leads to gets the
// lowest number that has neither a link nor a real UART, recorded as the link comN to its
// /dev/serial/by-id name, so the number stays with the adapter across plugs and starts.
// Resolving a number that has no link first gives new adapters their numbers.
// Any thread may use its own or a shared instance; two programs giving numbers at once
// never share one (a link is made only where none exists).
class PortMap {
public:
    static constexpr int MaxPortNo = 256;

    // The port folder named by the environment at the time of the call, the running system's
    // sysfs and /dev/serial/by-id.
    PortMap();
    explicit PortMap(QString folder);
    PortMap(QString folder, QString sysfsRoot, QString byIdFolder);

    const QString& folder() const { return m_folder; }
    const QString& sysfsRoot() const { return m_sysfsRoot; }
    const QString& byIdFolder() const { return m_byIdFolder; }

    // The link that stands for COMn in the port folder, whether it exists or not.
    QString linkPath(int portNo) const;

    // The device to open for COMn.
    QString devicePath(int portNo) const;

    // The same for a name "COMn" (any case, n from 1 on); empty text for any other name.
    QString devicePath(const QString& portName) const;

    // What COMn is, for a person: the link's target and the device it reaches, or the UART.
    QString describe(int portNo) const;

    // The kernel lists a UART for COMn (/sys/class/tty/ttyS<n-1> with a device behind it and
    // a UART type other than 0, "unknown").
    bool hasUart(int portNo) const;

    // Gives every USB or ACM adapter of the by-id folder that no link leads to its number.
    void assignUsbPorts() const;

    // n for a name "COMn" (any case, decimal digits only), else 0.
    static int portNumber(const QString& portName);

private:
    bool linkExists(int portNo) const;

    QString m_folder;
    QString m_sysfsRoot;
    QString m_byIdFolder;
};
