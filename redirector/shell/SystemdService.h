#pragma once

#include "redirector/shell/ServiceControl.h"
#include "redirector/shell/SystemdNotifier.h"

#include <QString>
#include <QStringList>

// The redirector as a systemd system service, norvex.service. Installing writes the unit into
// the unit folder and enables it; removing disables and stops it, then deletes the unit. The
// service runs the program without a desktop unless it was installed, without the hidden
// switch, from a desktop it can reach again; either way it keeps its files in its own state
// folder, /var/lib/norvex. GUI thread only: the systemctl calls block until they end.
class SystemdService : public ServiceControl {
public:
    struct Setup {
        QString programPath; // what the service runs
        QString unitFolder = QStringLiteral("/etc/systemd/system");
        QString systemctl = QStringLiteral("systemctl"); // a command line, arguments allowed
        QString display;    // the X display a desktop service shows on; empty for none
        QString xauthority; // the display's authority file, when there is one
    };

    explicit SystemdService(Setup setup);

    // The setup for this process: the unit folder and the systemctl command may come from
    // NORVEX_UNIT_DIR and NORVEX_SYSTEMCTL, the display from DISPLAY and XAUTHORITY when the
    // program reached it.
    static Setup fromEnvironment(const QString& programPath, bool displayReached);

    QString displayName() const override;
    void setDesktopInteraction(bool interacts) override { m_interacts = interacts; }
    bool install() override;
    bool uninstall() override;
    void serviceStart() override { m_notifier.connectToManager(); }
    void reportStarted() override;
    void reportStopping() override;

    QString unitPath() const;

private:
    bool writeUnit(const QString& text);
    bool systemctl(const QStringList& arguments);

    Setup m_setup;
    bool m_interacts = true;
    SystemdNotifier m_notifier;
};
