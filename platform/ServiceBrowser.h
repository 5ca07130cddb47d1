#pragma once

#include "platform/NetworkService.h"

#include <QList>
#include <QObject>

#include <memory>

// Follows the services of one type announced on the local network, resolved to an IPv4
// address and a port. GUI thread only.
class ServiceBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts following `type` ("_iostream._tcp"); a browser that cannot (no daemon) finds
    // nothing and says nothing.
    virtual void browse(const QString& type) = 0;
    // What is announced now, in the order found.
    virtual QList<NetworkService> services() const = 0;

    // The system's browser: through the Avahi daemon where the program was built with its
    // client library, else one that finds nothing.
    static std::unique_ptr<ServiceBrowser> create();

Q_SIGNALS:
    void servicesChanged();
};
