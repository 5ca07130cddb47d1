#pragma once

#include "platform/ServiceAnnouncer.h"

// The announcer of a program built without a service-discovery library: every publication
// fails at once, so that the caller says so once and goes on.
class NoServiceAnnouncer : public ServiceAnnouncer {
public:
    void publish(const NetworkService&, FailureHandler onFailure) override {
        onFailure(QStringLiteral("built without service announcement"));
    }
    void withdraw() override {}
};
