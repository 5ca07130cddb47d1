/*
 * Follows one service type through an Avahi client. browse() creates the client, clientChanged
 * adds a service browser once the daemon runs, browserEvent starts a resolver per new service, and
 * resolved() stores its IPv4 address, port and TXT records in m_found. Entries are keyed by
 * interface, protocol, name and domain. servicesChanged is emitted whenever m_found changes,
 * except in stop(), which drops everything with the client.
 */
#include "platform/avahi/AvahiBrowser.h"

#include <avahi-common/address.h>
#include <avahi-common/strlst.h>

AvahiBrowser::~AvahiBrowser() {
    stop();
}

void AvahiBrowser::browse(const QString& type) {
    // stop() frees any earlier client and clears m_found without emitting servicesChanged.
    stop();
    m_type = type;
    int error = 0;
    // Browsing starts when the client runs (clientChanged); without a daemon it waits.
    m_client = avahi_client_new(m_poll.api(), AVAHI_CLIENT_NO_FAIL, &clientChanged, this, &error);
}

// The list is in discovery order; a re-resolved service moves to the end, since resolved() removes
// it and appends it again.
QList<NetworkService> AvahiBrowser::services() const {
    QList<NetworkService> services;
    for (const Found& found : m_found)
        services.append(found.service);
    return services;
}

void AvahiBrowser::stop() {
    // Freeing the client frees its browser and resolvers.
    if (m_client != nullptr) avahi_client_free(m_client);
    m_client = nullptr;
    m_browser = nullptr;
    m_found.clear();
}

void AvahiBrowser::clientChanged(AvahiClient* client, AvahiClientState state, void* self) {
    auto* browser = static_cast<AvahiBrowser*>(self);
    // The m_browser check keeps a repeated RUNNING report from creating a second browser.
    if (state == AVAHI_CLIENT_S_RUNNING && browser->m_browser == nullptr) {
        // AVAHI_PROTO_INET limits the browser to IPv4 announcements.
        browser->m_browser = avahi_service_browser_new(
            client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, browser->m_type.toUtf8().constData(),
            nullptr, AvahiLookupFlags(0), &browserEvent, self);
    } else if (state == AVAHI_CLIENT_CONNECTING || state == AVAHI_CLIENT_FAILURE) {
        // The daemon went away: what it told is no longer known.
        if (browser->m_browser != nullptr) avahi_service_browser_free(browser->m_browser);
        browser->m_browser = nullptr;
        // The signal is sent only when something was known, so a daemon that never appeared yields
        // no signal.
        if (!browser->m_found.isEmpty()) {
            browser->m_found.clear();
            Q_EMIT browser->servicesChanged();
        }
    }
}

void AvahiBrowser::browserEvent(AvahiServiceBrowser* serviceBrowser, AvahiIfIndex interface,
                                AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                                const char* type, const char* domain, AvahiLookupResultFlags,
                                void* self) {
    auto* browser = static_cast<AvahiBrowser*>(self);
    // The resolver is not stored: its handle comes back as the first argument of resolved().
    if (event == AVAHI_BROWSER_NEW) {
        // Freed in resolved(), or with the client.
        avahi_service_resolver_new(avahi_service_browser_get_client(serviceBrowser), interface,
                                   protocol, name, type, domain, AVAHI_PROTO_INET,
                                   AvahiLookupFlags(0), &resolved, self);
    } else if (event == AVAHI_BROWSER_REMOVE) {
        // A removal with no matching entry changes nothing and emits nothing.
        browser->forget(interface, protocol, QString::fromUtf8(name), QString::fromUtf8(domain));
    }
}

void AvahiBrowser::resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                            AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                            const char* type, const char* domain, const char*,
                            const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                            AvahiLookupResultFlags, void* self) {
    auto* browser = static_cast<AvahiBrowser*>(self);
    // A failed resolution, or one without an address, adds nothing but still frees the resolver
    // below.
    if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        Found found{interface, protocol, QString::fromUtf8(name), QString::fromUtf8(domain), {}};
        found.service = {found.name, QString::fromUtf8(type), port, {}, QString::fromLatin1(text)};
        // Each TXT record is copied with its stored length, since avahi_string_list_get_text is
        // read with an explicit size rather than up to a terminator.
        for (AvahiStringList* record = txt; record != nullptr;
             record = avahi_string_list_get_next(record))
            found.service.txt.append(
                QString::fromUtf8(reinterpret_cast<const char*>(avahi_string_list_get_text(record)),
                                  static_cast<qsizetype>(avahi_string_list_get_size(record))));
        // An update for a known service replaces its old entry; forget() emits as well, so such an
        // update yields two signals.
        browser->forget(interface, protocol, found.name, found.domain);
        browser->m_found.append(found);
        Q_EMIT browser->servicesChanged();
    }
    avahi_service_resolver_free(resolver);
}

void AvahiBrowser::forget(AvahiIfIndex interface, AvahiProtocol protocol, const QString& name,
                          const QString& domain) {
    const qsizetype removed = m_found.removeIf([&](const Found& f) {
        return f.interface == interface && f.protocol == protocol && f.name == name &&
               f.domain == domain;
    });
    if (removed > 0) Q_EMIT servicesChanged();
}
