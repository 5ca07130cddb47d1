#pragma once

// Starting the program when the user logs on: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<valueName>.desktop, whose Exec line is the quoted program path.
// The desktop starts it at every logon while it exists.

class QString;

// Enabling writes the entry (replacing it whole) and returns whether that worked; disabling
// removes it and always returns true (an absent entry is no error).
bool SetAutoRun(bool enable, const QString& valueName, const QString& programPath);

// The folder the entries live in: $XDG_CONFIG_HOME/autostart (~/.config/autostart).
QString autostartFolder();
