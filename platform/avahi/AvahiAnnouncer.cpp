#include "platform/avahi/AvahiAnnouncer.h"

#include <QTimer>

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace {

QString errorText(int error) {
    return QString::fromUtf8(avahi_strerror(error));
}

} // namespace

AvahiAnnouncer::~AvahiAnnouncer() {
    withdraw();
}

void AvahiAnnouncer::publish(const NetworkService& service, FailureHandler onFailure) {
    withdraw();
    m_service = service;
    m_onFailure = std::move(onFailure);
    m_failed = false;
    int error = 0;
    // The client reports its state at once when the daemon is there (clientChanged).
    m_client = avahi_client_new(m_poll.api(), AvahiClientFlags(0), &clientChanged, this, &error);
    if (m_client == nullptr) fail(errorText(error));
}

void AvahiAnnouncer::withdraw() {
    // Freeing the client frees its entry group, which takes the service off the network.
    if (m_client != nullptr) avahi_client_free(m_client);
    m_client = nullptr;
    m_group = nullptr;
    // A report still on its way belongs to what was just withdrawn.
    ++m_generation;
    m_onFailure = nullptr;
}

void AvahiAnnouncer::clientChanged(AvahiClient* client, AvahiClientState state, void* self) {
    auto* announcer = static_cast<AvahiAnnouncer*>(self);
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        announcer->addService(client);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The daemon's host name changes: the service is registered again once it runs.
        if (announcer->m_group != nullptr) avahi_entry_group_reset(announcer->m_group);
        break;
    case AVAHI_CLIENT_FAILURE:
        announcer->fail(errorText(avahi_client_errno(client)));
        break;
    case AVAHI_CLIENT_CONNECTING:
        break;
    }
}

void AvahiAnnouncer::groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
    auto* announcer = static_cast<AvahiAnnouncer*>(self);
    if (state == AVAHI_ENTRY_GROUP_COLLISION) {
        announcer->takeAlternativeName();
        avahi_entry_group_reset(group);
        announcer->addService(avahi_entry_group_get_client(group));
    } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
        announcer->fail(errorText(avahi_client_errno(avahi_entry_group_get_client(group))));
    }
}

void AvahiAnnouncer::takeAlternativeName() {
    char* next = avahi_alternative_service_name(m_service.name.toUtf8().constData());
    m_service.name = QString::fromUtf8(next);
    avahi_free(next);
}

void AvahiAnnouncer::addService(AvahiClient* client) {
    if (m_group == nullptr) m_group = avahi_entry_group_new(client, &groupChanged, this);
    if (m_group == nullptr) {
        fail(errorText(avahi_client_errno(client)));
        return;
    }
    if (!avahi_entry_group_is_empty(m_group)) return;
    AvahiStringList* txt = nullptr;
    for (const QString& record : m_service.txt)
        txt = avahi_string_list_add(txt, record.toUtf8().constData());
    int error = AVAHI_OK;
    for (int attempt = 0; attempt < 10; ++attempt) {
        error = avahi_entry_group_add_service_strlst(
            m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
            m_service.name.toUtf8().constData(), m_service.type.toUtf8().constData(), nullptr,
            nullptr, m_service.port, txt);
        if (error != AVAHI_ERR_COLLISION) break;
        takeAlternativeName(); // taken by a service of this machine
    }
    avahi_string_list_free(txt);
    if (error == AVAHI_OK) error = avahi_entry_group_commit(m_group);
    if (error != AVAHI_OK) fail(errorText(error));
}

void AvahiAnnouncer::fail(const QString& reason) {
    if (m_failed || !m_onFailure) return;
    m_failed = true;
    // Reported once control is back in the loop, where the handler may withdraw or destroy
    // this announcer without pulling the client out from under Avahi.
    QTimer::singleShot(0, &m_context,
                       [this, generation = m_generation, handler = m_onFailure, reason] {
                           if (generation == m_generation) handler(reason);
                       });
}
