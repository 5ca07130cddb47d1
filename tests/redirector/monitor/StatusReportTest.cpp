// What `norvex --status` prints for sessions whose texts would break a line or a JSON string.
#include "redirector/monitor/StatusReport.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusReport, TextsAreEscapedForJsonAndInactiveSessionsSayIt) {
    SessionStatus session;
    session.number = 3;
    session.name = "tab\there \"q\" back\\slash \xC3\xA9";
    session.port = "COM7";
    session.mode = "tcp-client";
    session.address = "device.example:4001";
    session.status = "TCP/IP Status: Not Connected";
    EXPECT_EQ(StatusReport::json({session}),
              "{\"sessions\": [{\"number\": 3, \"name\": \"tab\\u0009here \\\"q\\\" "
              "back\\\\slash \xC3\xA9\", \"port\": \"COM7\", \"mode\": \"tcp-client\", "
              "\"address\": \"device.example:4001\", \"active\": false, \"status\": "
              "\"TCP/IP Status: Not Connected\", \"clients\": [], \"bytes_to_network\": 0, "
              "\"bytes_to_serial\": 0}]}\n");
    session.name.clear();
    // With the name empty, lines leaves out the name field, separates fields by two spaces, and
    // ends with a newline.
    EXPECT_EQ(StatusReport::lines({session}),
              "3  COM7  tcp-client  device.example:4001  inactive  clients 0  to network 0  to "
              "serial 0\n");
    // An empty list still gives the sessions key, with an empty array.
    EXPECT_EQ(StatusReport::json({}), "{\"sessions\": []}\n");
}

} // namespace
