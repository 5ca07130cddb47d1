/*
 * Turns a list of session snapshots into the two answers to a status request: a JSON document
 * built by hand from string pieces, and one human-readable line per session. quoted escapes every
 * string value, member pairs a quoted key with a value that is already formatted, and clientJson
 * and sessionJson nest those into objects. Separators go only between items. Numbers and booleans
 * are written unquoted. Nothing is kept between calls; the caller passes the whole vector each
 * time.
 */
#include "redirector/monitor/StatusReport.h"

#include <cstdio>

namespace StatusReport {

namespace {

const std::string StatusPrefix = "TCP/IP Status: ";

std::string member(const char* key, const std::string& value) {
    // `value` must already be valid JSON: callers pass quoted strings or bare numbers and
    // booleans.
    return quoted(key) + ": " + value;
}

std::string clientJson(const ClientCounters& client) {
    return '{' + member("address", quoted(client.address)) + ", " +
           member("port", std::to_string(client.port)) + ", " +
           member("tls", client.tls ? "true" : "false") + ", " +
           member("bytes_to_client", std::to_string(client.bytesToClient)) + ", " +
           member("bytes_from_client", std::to_string(client.bytesFromClient)) + '}';
}

std::string sessionJson(const SessionStatus& session) {
    std::string clients;
    for (const ClientCounters& client : session.clients)
        clients += (clients.empty() ? "" : ", ") + clientJson(client);
    return '{' + member("number", std::to_string(session.number)) + ", " +
           member("name", quoted(session.name)) + ", " + member("port", quoted(session.port)) +
           ", " + member("mode", quoted(session.mode)) + ", " +
           member("address", quoted(session.address)) + ", " +
           member("active", session.active ? "true" : "false") + ", " +
           member("status", quoted(session.status)) + ", " +
           member("clients", '[' + clients + ']') + ", " +
           member("bytes_to_network", std::to_string(session.bytesToNetwork)) + ", " +
           member("bytes_to_serial", std::to_string(session.bytesToSerial)) + '}';
}

} // namespace

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c; // UTF-8 passes as it is
        }
    }
    return out + '"';
}

std::string json(const std::vector<SessionStatus>& sessions) {
    std::string list;
    for (const SessionStatus& session : sessions)
        list += (list.empty() ? "" : ", ") + sessionJson(session);
    // The document ends in a newline; an empty vector gives {"sessions": []} followed by "\n".
    return "{\"sessions\": [" + list + "]}\n";
}

std::string lines(const std::vector<SessionStatus>& sessions) {
    std::string out;
    for (const SessionStatus& session : sessions) {
        std::string state = session.status;
        // The prefix is dropped only when the status starts with it, so "TCP/IP Status:
        // Listening..." shows as "Listening...".
        if (state.compare(0, StatusPrefix.size(), StatusPrefix) == 0)
            state.erase(0, StatusPrefix.size());
        // This comes after the prefix is stripped, so an inactive session shows "inactive"
        // whatever its status text says.
        if (!session.active) state = "inactive";
        // The name is preferred, then the port. When both are empty, "-" keeps the column from
        // vanishing.
        const std::string& shown = session.name.empty() ? session.port : session.name;
        out += std::to_string(session.number) + "  " + (shown.empty() ? "-" : shown) + "  " +
               session.mode + "  " + session.address + "  " + state + "  clients " +
               std::to_string(session.clients.size()) + "  to network " +
               std::to_string(session.bytesToNetwork) + "  to serial " +
               std::to_string(session.bytesToSerial) + '\n';
    }
    return out;
}

} // namespace StatusReport
