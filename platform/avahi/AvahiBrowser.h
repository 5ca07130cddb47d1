/*
 * Declares a ServiceBrowser driven by the Avahi client library on Qt's event loop through the
 * AvahiQtPoll member. The object holds one client, one service browser for the type passed to
 * browse(), and the list of services found so far. Avahi reaches the object through the static
 * callbacks, which receive it as their userdata argument: clientChanged for daemon state,
 * browserEvent for services appearing or going, and resolved for resolver answers.
 */
#pragma once

#include "platform/ServiceBrowser.h"
#include "platform/avahi/AvahiQtPoll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>

// Browses through the Avahi daemon and resolves each service found to an IPv4 address. Waits
// for a daemon that is not there yet, and starts again when it comes back.
class AvahiBrowser : public ServiceBrowser {
    Q_OBJECT
public:
    AvahiBrowser() = default;
    ~AvahiBrowser() override;

    void browse(const QString& type) override;
    QList<NetworkService> services() const override;

private:
    // One entry per service instance. Interface, protocol, name and domain are the values Avahi
    // reports when browsing, and forget() takes the same four, so these fields identify an entry
    // in m_found.
    struct Found {
        AvahiIfIndex interface;
        AvahiProtocol protocol;
        QString name;
        QString domain;
        NetworkService service;
    };

    // Static because Avahi calls plain C function pointers; the trailing `self` parameter is the
    // userdata pointer given to Avahi when the client, browser or resolver is created.
    static void clientChanged(AvahiClient* client, AvahiClientState state, void* self);
    static void browserEvent(AvahiServiceBrowser* browser, AvahiIfIndex interface,
                             AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                             const char* type, const char* domain, AvahiLookupResultFlags flags,
                             void* self);
    static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                         AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                         const char* type, const char* domain, const char* hostName,
                         const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                         AvahiLookupResultFlags flags, void* self);
    void forget(AvahiIfIndex interface, AvahiProtocol protocol, const QString& name,
                const QString& domain);
    void stop();

    // The Avahi handles must be freed while this poll still exists. Members are destroyed only
    // after the destructor body has run, so freeing m_client and m_browser there is in time.
    AvahiQtPoll m_poll;
    AvahiClient* m_client = nullptr;
    AvahiServiceBrowser* m_browser = nullptr;
    QString m_type;
    QList<Found> m_found;
};
