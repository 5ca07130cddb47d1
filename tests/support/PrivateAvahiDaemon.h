#pragma once

// An Avahi daemon of the test's own: a private system bus (dbus-daemon with a configuration in
// `folder`) and avahi-daemon on that bus, on the loopback interface only, with its run-time
// folder inside `folder` (it runs in a mount namespace of its own where /run is `folder`'s
// "run"; this needs root). While it runs, DBUS_SYSTEM_BUS_ADDRESS names the private bus, so
// that Avahi's clients in this process and in the programs it starts find it. Stopped, and
// the variable restored, when destroyed.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class PrivateAvahiDaemon {
public:
    explicit PrivateAvahiDaemon(const QString& folder);
    ~PrivateAvahiDaemon();

    // Empty once both daemons run; else why they do not (for GTEST_SKIP).
    const QString& whyNot() const { return m_whyNot; }
    // "avahi-browse -rpt TYPE" against the private daemon: its lines, after the daemon's
    // answers for now are all in.
    QStringList browse(const QString& type) const;

private:
    bool start(QProcess& process, const QString& program, const QStringList& arguments,
               const QByteArray& readyText);

    QString m_folder;
    QByteArray m_savedAddress;
    bool m_hadAddress = false;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_avahi;
    QString m_whyNot;
};
