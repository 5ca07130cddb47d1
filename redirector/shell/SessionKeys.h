#pragma once

// The keys of a session's section in a session file: one table gives each key's name, its
// default on loading and the control or option of the session window it is stored from and
// loaded into. Saving writes the keys in the table's order; loading assigns them in the same
// order, each through the control as a user would set it, so its handlers run. Keys with a
// range (a list index within its list, a port number, a local address, a time-out that is not
// negative) load only values inside it.

#include <QStringList>

class SessionFileSection;
class frmDocument;

struct LoadedSession {
    bool autoActivate = false; // saved active: AutoActivate exactly 1
    QStringList outOfRange;    // "key=value" of each value left out, in the table's order
};

// Fills a new session window from its section. A value outside its key's range leaves what
// the new window had, and is named in the result.
LoadedSession loadSession(frmDocument& session, const SessionFileSection& stored);
void saveSession(frmDocument& session, SessionFileSection& stored);
