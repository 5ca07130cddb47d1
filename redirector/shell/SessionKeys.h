#pragma once

// The keys of a session's section in a session file: one table gives each key's name, its
// default on loading and the control or option of the session window it is stored from and
// loaded into. Saving writes the keys in the table's order; loading assigns them in the same
// order, each through the control as a user would set it, so its handlers run.

class SessionFileSection;
class frmDocument;

// Fills a new session window from its section. What a control refuses (a list index beyond
// its list, a value beyond 16 bits) leaves what the window had. True when the session was
// saved active (AutoActivate exactly 1).
bool loadSession(frmDocument& session, const SessionFileSection& stored);
void saveSession(frmDocument& session, SessionFileSection& stored);
