#pragma once

// What `norvex --status` prints: one line a session for people, or JSON for scripts:
//   {"sessions": [{"number": 1, "name": "", "port": "COM5", "mode": "tcp-server",
//    "address": "127.0.0.1:2000", "active": true, "status": "TCP/IP Status: ...",
//    "clients": [{"address": "127.0.0.1", "port": 41234, "tls": false,
//    "bytes_to_client": 10, "bytes_from_client": 3}], "bytes_to_network": 10,
//    "bytes_to_serial": 3}]}
// on one line. Qt-free.

#include "redirector/monitor/SessionStatus.h"

#include <string>
#include <vector>

namespace StatusReport {

std::string json(const std::vector<SessionStatus>& sessions);
// "1  COM5  tcp-server  127.0.0.1:2000  Listening... (port 2000)  clients 0  to network 10  to
// serial 3", the name in place of the port when the session has one; "inactive" as the state
// of a session that is not active.
std::string lines(const std::vector<SessionStatus>& sessions);
// A JSON string literal, quotes included.
std::string quoted(const std::string& text);

} // namespace StatusReport
