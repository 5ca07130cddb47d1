/*
 * Builds the advertised service from the announcement: the stack record puts "ssl," first under
 * TLS, then the telnet layer when remote port control is on, and a device record is added only
 * when a device is named.
 */
#include "redirector/session/SessionAnnouncement.h"

NetworkService SessionAnnouncement::service() const {
    QString stack =
        remotePortControl ? QStringLiteral("telnet(rfc2217),tcp") : QStringLiteral("tcp");
    if (tls) stack.prepend(QStringLiteral("ssl,"));
    NetworkService service;
    service.name = QStringLiteral("norvex COM%1 on %2").arg(comPort).arg(hostName);
    service.type = QStringLiteral("_iostream._tcp");
    service.port = port;
    service.txt = {QStringLiteral("provider=norvex"), QStringLiteral("stack=") + stack};
    if (!device.isEmpty()) service.txt.append(QStringLiteral("device=") + device);
    return service;
}
