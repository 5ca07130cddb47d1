#pragma once

#include <QString>

// A session's TLS choices as the session file and the TLS dialog hold them. Empty paths mean
// the program's own certificate and key; no peer CA and no fingerprint mean a server session
// asks clients for nothing and a client session checks the server against the system's CAs.
struct TlsSettings {
    bool enabled = false;
    QString certificate;     // PEM file presented to the peer
    QString key;             // PEM private key of that certificate
    QString peerCa;          // PEM file the peer's certificate chain must lead to
    QString peerFingerprint; // SHA-256 of the peer's certificate, hex, colons optional

    bool operator==(const TlsSettings&) const = default;
};
