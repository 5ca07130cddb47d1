#pragma once

#include <QString>

// A session's TLS files and peer rule, as the session file and the TLS dialog hold them (the
// session window's "TLS" box switches TLS on). Empty paths mean the program's own certificate
// and key; with no peer CA and no fingerprint a server session asks clients for nothing and a
// client session checks the server against the system's CAs.
struct TlsSettings {
    QString certificate;     // PEM file presented to the peer
    QString key;             // PEM private key of that certificate
    QString peerCa;          // PEM file the peer's certificate chain must lead to
    QString peerFingerprint; // SHA-256 of the peer's certificate, hex, colons optional

    bool operator==(const TlsSettings&) const = default;
};
