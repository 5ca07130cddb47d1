/*
 * Maps COMn names to device paths. A link comN in a per-user folder wins, otherwise
 * /dev/ttyS(N-1). When a number has no link, devicePath first gives each unlinked USB adapter
 * found in the by-id folder the lowest number that no link holds and no real UART occupies, by
 * creating a link. The third constructor takes the sysfs and by-id roots; the others use /sys and
 * /dev/serial/by-id. describe and hasUart only read, while devicePath may write links into the
 * folder.
 */
#include "platform/PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <set>

namespace {

QString folderFromEnvironment() {
    const QString explicitFolder = qEnvironmentVariable("COMPORTS_DIR");
    if (!explicitFolder.isEmpty()) return explicitFolder;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // For example, with HOME=/home/u and no XDG_CONFIG_HOME, the folder is
    // /home/u/.config/comports.
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/comports");
}

const QString SystemSysfs = QStringLiteral("/sys");
const QString SystemById = QStringLiteral("/dev/serial/by-id");

bool isAdapter(const QString& device) {
    const QString name = QFileInfo(device).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

} // namespace

PortMap::PortMap() : PortMap(folderFromEnvironment()) {}

PortMap::PortMap(QString folder) : PortMap(std::move(folder), SystemSysfs, SystemById) {}

PortMap::PortMap(QString folder, QString sysfsRoot, QString byIdFolder)
    : m_folder(std::move(folder)), m_sysfsRoot(std::move(sysfsRoot)),
      m_byIdFolder(std::move(byIdFolder)) {}

QString PortMap::linkPath(int portNo) const {
    return m_folder + QStringLiteral("/com%1").arg(portNo);
}

bool PortMap::linkExists(int portNo) const {
    // A dangling link still names the port: opening it fails rather than reaching ttyS.
    const QString link = linkPath(portNo);
    return QFileInfo(link).isSymLink() || QFileInfo::exists(link);
}

QString PortMap::devicePath(int portNo) const {
    if (!linkExists(portNo)) assignUsbPorts();
    if (linkExists(portNo)) return linkPath(portNo);
    // COM1 is ttyS0, so COM4 without a link gives /dev/ttyS3.
    return QStringLiteral("/dev/ttyS%1").arg(portNo - 1);
}

QString PortMap::devicePath(const QString& portName) const {
    const int portNo = portNumber(portName);
    // A name that is not COM plus one to nine digits gives an empty path.
    return portNo > 0 ? devicePath(portNo) : QString();
}

QString PortMap::describe(int portNo) const {
    if (!linkExists(portNo)) return QStringLiteral("/dev/ttyS%1").arg(portNo - 1);
    const QFileInfo link(linkPath(portNo));
    const QString target = link.isSymLink() ? link.symLinkTarget() : link.filePath();
    const QString device = link.canonicalFilePath();
    // A dangling or already canonical target is shown alone; otherwise it reads "target (device)".
    if (device.isEmpty() || device == target) return target;
    return target + QStringLiteral(" (") + device + QLatin1Char(')');
}

bool PortMap::hasUart(int portNo) const {
    // COMn's built-in line is ttyS(n-1); without a device entry there is no hardware behind it.
    const QString entry = m_sysfsRoot + QStringLiteral("/class/tty/ttyS%1").arg(portNo - 1);
    if (!QFileInfo::exists(entry + QStringLiteral("/device"))) return false;
    // The kernel keeps placeholder ttyS lines with no UART behind them; their type reads 0.
    // Lines without the attribute are taken as present.
    QFile type(entry + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly)) return true;
    bool ok = false;
    const int value = type.readAll().trimmed().toInt(&ok);
    return !ok || value != 0;
}

void PortMap::assignUsbPorts() const {
    const auto everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    const QDir byId(m_byIdFolder);
    const QStringList adapters = byId.entryList(everything, QDir::Name);
    if (adapters.isEmpty()) return;

    // The numbers in use and the devices the links lead to, by name and by the device itself.
    std::set<int> taken;
    QSet<QString> linked;
    const QDir ports(m_folder);
    for (const QString& name : ports.entryList(everything)) {
        const int portNo = portNumber(name);
        // portNumber ignores case and accepts leading zeros, so only the exact spelling counts:
        // "com03" gives 3, but linkPath(3) ends in "com3", so it is skipped.
        if (portNo <= 0 || QFileInfo(linkPath(portNo)).fileName() != name) continue;
        taken.insert(portNo);
        const QFileInfo link(ports.filePath(name));
        // Both the literal target and the resolved device are kept, so an adapter is recognised by
        // its by-id path or by its /dev node.
        linked.insert(link.symLinkTarget());
        linked.insert(link.canonicalFilePath());
    }

    for (const QString& name : adapters) {
        const QString idPath = byId.filePath(name);
        const QString device = QFileInfo(idPath).canonicalFilePath();
        // Dangling entries and devices other than ttyUSB or ttyACM are skipped.
        if (device.isEmpty() || !isAdapter(device)) continue;
        if (linked.contains(idPath) || linked.contains(device)) continue;
        int portNo = 1;
        // Lowest free number: with com1 linked and ttyS1 a real UART, the next adapter gets COM3.
        while (portNo <= MaxPortNo && (taken.count(portNo) || hasUart(portNo)))
            ++portNo;
        // Every number up to MaxPortNo is used, so the remaining adapters stay unnumbered.
        if (portNo > MaxPortNo) return;
        // Failing here (a read-only folder, another program was quicker) leaves the adapter
        // without a number this time; it is tried again at the next look.
        if (!QDir().mkpath(m_folder) || !QFile::link(idPath, linkPath(portNo))) return;
        taken.insert(portNo);
        // Recorded so that a second by-id name for the same device gets no second number.
        linked.insert(device);
    }
}

int PortMap::portNumber(const QString& portName) {
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]{1,9})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(portName);
    // Nine digits always fit an int. "COM0" gives 0, which callers treat as no port.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
