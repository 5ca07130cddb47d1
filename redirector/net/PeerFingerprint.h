#pragma once

#include <QByteArray>
#include <QString>

class QSslCertificate;

// SHA-256 fingerprints of certificates, as people copy them around: 64 hex digits, upper or
// lower case, with or without colons (or blanks) between the pairs.
namespace PeerFingerprint {

// The 32 bytes a text names; empty when it is not a SHA-256 fingerprint.
QByteArray parse(const QString& text);
// "AB:CD:..." in upper case, the form `openssl x509 -fingerprint -sha256` prints.
QString format(const QByteArray& digest);
QByteArray of(const QSslCertificate& certificate);

} // namespace PeerFingerprint
