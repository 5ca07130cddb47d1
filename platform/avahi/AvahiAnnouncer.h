#pragma once

#include "platform/ServiceAnnouncer.h"
#include "platform/avahi/AvahiQtPoll.h"

#include <QObject>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>

// Announces through the Avahi daemon, with a client of its own per announcement. A name taken
// by another service on the network is given up for Avahi's next alternative ("... #2").
// Failures reach the handler through the event loop, never from inside a call.
class AvahiAnnouncer : public ServiceAnnouncer {
public:
    AvahiAnnouncer() = default;
    ~AvahiAnnouncer() override;

    void publish(const NetworkService& service, FailureHandler onFailure) override;
    void withdraw() override;

private:
    static void clientChanged(AvahiClient* client, AvahiClientState state, void* self);
    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
    void addService(AvahiClient* client);
    void takeAlternativeName();
    void fail(const QString& reason);

    AvahiQtPoll m_poll;
    QObject m_context;         // deferred reports die with it
    unsigned m_generation = 0; // counts withdrawals, so that a late report is recognised
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    NetworkService m_service;
    FailureHandler m_onFailure;
    bool m_failed = false;
};
