/*
 * Converts SHA-256 fingerprints between text and bytes. parse skips colons and whitespace, accepts
 * ASCII hex digits only, and requires exactly 64 of them. format writes upper-case pairs joined by
 * colons.
 */
#include "redirector/net/PeerFingerprint.h"

#include <QCryptographicHash>
#include <QSslCertificate>

namespace PeerFingerprint {

QByteArray parse(const QString& text) {
    constexpr int DigestSize = 32;
    QByteArray hex;
    for (const QChar c : text) {
        if (c == u':' || c.isSpace()) continue;
        // Any other character, such as "-", makes the whole text invalid.
        if (!isxdigit(c.unicode()) || c.unicode() > 0x7f) return {};
        hex.append(static_cast<char>(c.unicode()));
    }
    if (hex.size() != 2 * DigestSize) return {};
    return QByteArray::fromHex(hex);
}

QString format(const QByteArray& digest) {
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

QByteArray of(const QSslCertificate& certificate) {
    // A null certificate yields an empty array rather than a digest.
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

} // namespace PeerFingerprint
