#pragma once

#include "platform/ServiceBrowser.h"

// The browser of a program built without a service-discovery library: it finds nothing.
class NoServiceBrowser : public ServiceBrowser {
    Q_OBJECT
public:
    void browse(const QString&) override {}
    QList<NetworkService> services() const override { return {}; }
};
