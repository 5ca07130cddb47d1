#pragma once

#include "platform/NetworkService.h"

// What a server session tells the local network about itself: a `_iostream._tcp` service
// named "norvex COMn on HOST", whose TXT records say who serves it, which layers a client has
// to speak ("tcp", "telnet(rfc2217),tcp", each with "ssl," in front under TLS) and the device
// behind it.
struct SessionAnnouncement {
    int comPort = 0;
    QString hostName;
    quint16 port = 0;
    bool tls = false;
    bool remotePortControl = false;
    QString device; // "/dev/ttyUSB0"; no record when empty

    NetworkService service() const;
};
