#pragma once

#include "platform/NetworkService.h"

#include <functional>
#include <memory>

// Announces one service on the local network (mDNS / DNS-SD) until withdrawn or destroyed.
// GUI thread only: results arrive through the event loop.
class ServiceAnnouncer {
public:
    using FailureHandler = std::function<void(const QString& reason)>;

    virtual ~ServiceAnnouncer() = default;

    // Starts announcing `service`, replacing what was announced before. When it cannot be
    // announced (no daemon, the daemon gone, a name nobody would give up) `onFailure` is
    // called once with the reason, possibly before publish() returns.
    virtual void publish(const NetworkService& service, FailureHandler onFailure) = 0;
    virtual void withdraw() = 0;

    // The system's announcer: through the Avahi daemon where the program was built with its
    // client library, else one that fails at once.
    static std::unique_ptr<ServiceAnnouncer> create();
};
