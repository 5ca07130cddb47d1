// Announcing an active TCP server session on the local network, and taking it back when the
// session ends. Without a daemon to announce through, the session works on unannounced and
// says so once in the error log.
#include "redirector/session/frmDocument.h"

#include "redirector/session/SessionAnnouncement.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSysInfo>

void frmDocument::startAnnouncement() {
    if (Announce == 0 || ServerMode != 1 || UdpMode) return;
    SessionAnnouncement announcement;
    announcement.comPort = ComPortNumber;
    announcement.hostName = QSysInfo::machineHostName();
    announcement.port = static_cast<quint16>(Winsock1[0].localPort());
    announcement.tls = chkTls->isChecked();
    announcement.remotePortControl = chkRemoteControl->isChecked();
    const QString device =
        chkVPort->isChecked() ? VSPort1.devicePath() : MSComm1.portMap().devicePath(ComPortNumber);
    // The device itself (/dev/ttyUSB0), not the port folder's link to it.
    const QString target = QFileInfo(device).canonicalFilePath();
    announcement.device = target.isEmpty() ? device : target;
    m_announcer = ServiceAnnouncer::create();
    m_announcer->publish(announcement.service(), [this](const QString& reason) {
        LogErrors(QStringLiteral("Could not announce the session: ") + reason);
    });
}

void frmDocument::endAnnouncement() {
    m_announcer.reset();
}
