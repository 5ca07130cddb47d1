#pragma once

#include <QString>

class Prompts;
class ServiceControl;
class Shell;
class TrayIcon;

// What the main window needs from the system, handed in so that tests can stand in for it.
struct RedirectorServices {
    Prompts& prompts;
    Shell& shell;
    TrayIcon& tray;
    ServiceControl& service;
    QString programFolder; // holds default.vmr; the current folder once the program has started
    QString programPath;   // the executable, as the autostart entry starts it
    QString helpPath;      // the help page, docs/norvex.md
    QString lockPath;      // held while this copy runs, so that a second copy knows of it
    QString commandLine;   // the arguments after the program's name, joined by blanks
    // Nobody sees a message box: a session file that cannot be loaded ends the program, so
    // that a service fails where it can be seen rather than run with sessions of another file.
    bool withoutDisplay = false;
};
