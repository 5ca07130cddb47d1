#pragma once

#include <QString>

// The program's side of the system's service manager: installing and removing the redirector
// as a service, and telling the manager when a service run has started and is stopping. The
// main window drives it; tests hand in their own folders and commands. GUI thread only.
class ServiceControl {
public:
    virtual ~ServiceControl() = default;

    // The name the messages about the service use.
    virtual QString displayName() const = 0;
    // Off before installing: the service runs without a window on any desktop.
    virtual void setDesktopInteraction(bool interacts) = 0;
    // True only when every step worked: the service is then set to start at boot.
    virtual bool install() = 0;
    // Stops the service, removes it and tells the manager; true only when every step worked.
    virtual bool uninstall() = 0;

    // When the program loads: picks up the manager's channel when the manager started it, and
    // does nothing otherwise.
    virtual void serviceStart() = 0;
    // The start-up has finished: the service is running.
    virtual void reportStarted() = 0;
    // The program has begun to save its state and end.
    virtual void reportStopping() = 0;
};
