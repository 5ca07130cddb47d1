#pragma once

#include <QString>
#include <QStringList>

// A service as DNS-SD names it: published by an announcer, or found by a browser.
struct NetworkService {
    QString name; // "norvex COM3 on bench-pc"
    QString type; // "_iostream._tcp"
    quint16 port = 0;
    QStringList txt; // "key=value" records
    QString address; // found services only: the IPv4 address it resolved to
};
