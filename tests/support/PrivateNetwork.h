#pragma once

// A network of the test's own: code run here sits in a fresh network namespace where only the
// loopback interface is up, so nothing it sends can leave the machine, and the namespace's
// network settings (net.ipv4.* under /proc/sys) belong to it alone. Making one needs root;
// where it cannot be made the test skips with the reason.

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>

// Runs `body` in a child process inside a private network and returns what it returned, or
// nothing (with the reason in `whyNot`) when the namespace could not be made or the child did
// not finish within `timeoutMs`.
std::optional<QByteArray> runInPrivateNetwork(const std::function<QByteArray()>& body,
                                              std::string& whyNot, int timeoutMs = 10000);

// Sets one of the private network's settings from inside runInPrivateNetwork's body, for example
// setNetworkSetting("ipv4/icmp_echo_ignore_all", "1"); true when it took.
bool setNetworkSetting(const char* name, const char* value);
