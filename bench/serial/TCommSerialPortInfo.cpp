/*
 * Builds the list of COM names from the system's tty class folder and the port folder. It sorts
 * the list by port number and falls back to COM1–COM4 when the scan finds nothing. PortNo() and
 * PortName() convert between names and numbers.
 */
#include "bench/serial/TCommSerialPortInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace ZaldoComm32 {

TCommSerialPortInfo::TCommSerialPortInfo(SerialSystemFolders folders)
    : m_folders(std::move(folders)) {
    Refresh();
}

void TCommSerialPortInfo::Refresh() {
    m_ports.clear();
    m_listedFromSystem = false;
    ListFromSystem();
    if (m_ports.isEmpty()) {
        // The fallback list is not from the system, so the flag ListFromSystem() set is cleared
        // again.
        m_ports = {PortName(1), PortName(2), PortName(3), PortName(4)};
        m_listedFromSystem = false;
    }
}

void TCommSerialPortInfo::ListFromSystem() {
    // USB adapters get their links first, so addLinks() lists them.
    m_folders.portMap().assignUsbPorts();
    addUarts();
    addLinks();
    std::vector<int> order(static_cast<std::size_t>(m_ports.size()));
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted with stable_sort, so names with equal numbers keep the order in which
    // they were found.
    std::stable_sort(order.begin(), order.end(),
                     [this](int i, int j) { return PortListSortCompare(m_ports, i, j) < 0; });
    QStringList sorted;
    sorted.reserve(m_ports.size());
    for (int i : order)
        sorted.append(m_ports[i]);
    m_ports = std::move(sorted);
    m_listedFromSystem = true;
}

void TCommSerialPortInfo::addUarts() {
    static const QRegularExpression uartName(QStringLiteral("^ttyS([0-9]{1,9})$"));
    const QDir ttyClass(m_folders.sysfsRoot + QStringLiteral("/class/tty"));
    const PortMap portMap = m_folders.portMap();
    for (const QString& name : ttyClass.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = uartName.match(name);
        if (!match.hasMatch()) continue;
        // ttyS0 gives COM1: kernel numbering starts at 0, port numbers at 1.
        const int portNo = match.captured(1).toInt() + 1;
        if (!portMap.hasUart(portNo)) continue;
        // Even a dangling link takes the number over (the port map opens the link).
        const QFileInfo link(portMap.linkPath(portNo));
        if (link.isSymLink() || link.exists()) continue;
        m_ports.append(PortName(portNo));
    }
}

void TCommSerialPortInfo::addLinks() {
    const QDir folder(m_folders.portFolder);
    const PortMap portMap = m_folders.portMap();
    const auto filter = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QString& name : folder.entryList(filter)) {
        const int portNo = PortNo(name);
        // Only the names the port map opens ("com5", not "COM5" or "com05").
        if (portNo <= 0 || QFileInfo(portMap.linkPath(portNo)).fileName() != name) continue;
        const QFileInfo target(folder.filePath(name));
        // exists() follows links, so only an entry leading to an existing non-directory counts,
        // and a dangling link is left out.
        if (target.exists() && !target.isDir()) m_ports.append(PortName(portNo));
    }
}

QString TCommSerialPortInfo::describe(const QString& name) const {
    const int portNo = PortNo(name);
    return portNo > 0 ? m_folders.portMap().describe(portNo) : QString();
}

int TCommSerialPortInfo::PortNo(const QString& name) {
    if (name.left(3).toUpper() != QLatin1String("COM")) return 0;
    long long number = 0;
    for (qsizetype i = 3; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9') break;
        number = number * 10 + (c - u'0');
        // Checked after each digit: long long holds INT_MAX * 10 + 9, so the value never overflows
        // before the test.
        if (number > std::numeric_limits<int>::max()) return 0;
    }
    return static_cast<int>(number);
}

QString TCommSerialPortInfo::PortName(std::int32_t n) {
    return QStringLiteral("COM%1").arg(n);
}

int TCommSerialPortInfo::PortListSortCompare(const QStringList& list, int i, int j) {
    // Both numbers lie in 0..INT_MAX, so the difference fits in an int.
    return PortNo(list[i]) - PortNo(list[j]);
}

} // namespace ZaldoComm32
